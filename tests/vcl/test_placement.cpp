// Fitting a window's frame into a screen's available geometry.
#include "vcl_placement.h"

#include <gtest/gtest.h>

TEST(Placement, AFrameIsCappedToTheScreenThenMovedTheLeastThatPutsItInside) {
  const QRect Available(0, 30, 800, 470); // a panel above
  const struct {
    const char *Case;
    QRect Frame, Fitted;
  } Cases[] = {
      {"inside stays", {100, 100, 300, 200}, {100, 100, 300, 200}},
      {"past the bottom right", {700, 400, 300, 200}, {500, 300, 300, 200}},
      {"above and left", {-50, 0, 300, 200}, {0, 30, 300, 200}},
      {"taller than the screen", {10, 40, 300, 900}, {10, 30, 300, 470}},
      {"larger both ways", {-500, -500, 2400, 1440}, {0, 30, 800, 470}},
      {"on the edge", {500, 300, 300, 200}, {500, 300, 300, 200}},
  };
  for (const auto &C : Cases) {
    SCOPED_TRACE(C.Case);
    EXPECT_EQ(vcl::FitInside(C.Frame, Available), C.Fitted);
  }
  // A screen somewhere else in the virtual desktop.
  EXPECT_EQ(vcl::FitInside({100, 100, 300, 200}, {1600, 0, 1280, 1024}), QRect(1600, 100, 300, 200));
}
