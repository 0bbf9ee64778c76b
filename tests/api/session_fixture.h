// A real IDE session over a temporary copy of the example project, its
// desktop kept in the copy, with the project open.
#pragma once

#include "ide_session.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

struct IdeSessionTest : ::testing::Test {
  testing_support::TTempProject P;
  std::unique_ptr<ide::TIdeSession> S;
  void SetUp() override {
    ::setenv("OMBREX_IDE_CONFIG", P.Path("config").c_str(), 1);
    S = std::make_unique<ide::TIdeSession>();
    ASSERT_TRUE(S->Model.OpenProject(P.Dir().string(), true));
  }
};
