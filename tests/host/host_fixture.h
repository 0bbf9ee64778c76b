// A host model over a temporary copy of the example project, with notifiers
// that record what they are told.
#pragma once

#include "ide_model.h"
#include "ide_services.h"
#include "ota.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using testing_support::EventsUntil;

class TRecordingAddIn : public ota::TIAddInNotifier {
public:
  ~TRecordingAddIn() override = default;
  std::vector<std::pair<int, std::string>> Files;
  std::vector<std::pair<int, bool>> Events;
  int CancelCode = -1; // a file code this notifier cancels
  // The code is recorded before the cancel is decided, so cancelled operations show up in Files
  // too. Cancel is only ever set, never cleared.
  void FileNotify(ota::TFileNotification Code, const std::string &FileName, bool &Cancel) override {
    Files.emplace_back(Code, FileName);
    if (Code == CancelCode)
      Cancel = true;
  }
  void EventNotify(ota::TEventNotification Code, bool &Flag) override { Events.emplace_back(Code, Flag); }
  std::vector<int> Codes() const {
    std::vector<int> C;
    for (const auto &F : Files)
      C.push_back(F.first);
    return C;
  }
};

class TRecordingModuleNotifier : public ota::TIModuleNotifier {
public:
  ~TRecordingModuleNotifier() override = default;
  std::vector<int> Codes;
  std::vector<std::pair<std::string, std::string>> Renames;
  std::function<void(int)> OnNotify;
  void Notify(ota::TNotifyCode Code) override {
    Codes.push_back(Code);
    // Calling an empty std::function throws, hence the check. The code is already in Codes when
    // the callback runs.
    if (OnNotify)
      OnNotify(Code);
  }
  void NameChanged(std::uint32_t, const std::string &OldName, const std::string &NewName) override {
    Renames.emplace_back(OldName, NewName);
  }
};

class HostTest : public ::testing::Test {
protected:
  // Order matters: Services refers to Model and is destroyed before it, and the temporary project
  // goes last.
  testing_support::TTempProject P;
  ide::TIdeModel Model;
  ide::THostServices Services{Model};

  void SetUp() override {
    ::setenv("OMBREX_IDE_CONFIG", P.Path("config").c_str(), 1);
    ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  }
  bool LastMessageHas(const std::string &Part) const {
    // Looks at the newest line only; with no messages the answer is false, since back() needs a
    // non-empty list.
    return !Model.MessageLines().empty() && Model.MessageLines().back().find(Part) != std::string::npos;
  }
  // Releases an interface and checks it was the last reference.
  template <typename T> void ReleaseLast(T *&Intf) {
    // The pointer is taken by reference so that the caller's own variable becomes null after the
    // release and can't be used again by mistake.
    ASSERT_NE(Intf, nullptr);
    EXPECT_EQ(Intf->Release(), 0);
    Intf = nullptr;
  }
};
