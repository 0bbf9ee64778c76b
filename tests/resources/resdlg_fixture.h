// The resource dialogs in a real IDE session over a copy of examples/, with the
// add-in loaded by the host's loader and played from scripts through the main
// menu. Besides the driver's commands a script knows
//   fail OPERATION [off]: the API operation answers false, zero or none;
//   probe KEY: runs the check registered under KEY on the front window.
// Each test ends with no interface alive and none released twice.
#pragma once

#include "ide_session.h"
#include "test_app.h"
#include "vcl_resformat.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace resdlg_test {

// Records each file dialog it answers.
class TDriver : public testing_support::TRecordingDriver {
public:
  using TRecordingDriver::TRecordingDriver;
  std::optional<std::string> OpenFile(const vcl::TOpenDialogRequest &Request) override {
    Requests.push_back(Request);
    return TRecordingDriver::OpenFile(Request);
  }
  std::vector<vcl::TOpenDialogRequest> Requests;
};

class ResDlgTest : public ::testing::Test {
protected:
  testing_support::TTempProject Project;
  std::unique_ptr<ide::TIdeSession> Session;
  // Checks a script runs by "probe KEY", on the front window.
  std::map<std::string, std::function<void(QWidget &Front)>> Probes;

  void SetUp() override;
  void TearDown() override;

  // Plays Script from the IDE's main window; it must play to its end.
  void Play(const std::string &Script, TDriver *Driver = nullptr);

  // From the IDE's menu to the Resource File dialog of Project1, through the
  // Inspect pages; and from there back to the IDE.
  static std::string OpenResources();
  static std::string CloseResources();
  // The same, saving the project module (and so its resources) on the way.
  static std::string CloseResourcesSaving();
  // On the Resource File dialog: creates an RT_RCDATA (or Type) entry Name and
  // opens it on its Data tab.
  static std::string CreateEntry(const std::string &Name, const std::string &Type = "RT_RCDATA");

  // The records of Project1.res as it is on disk now.
  std::vector<vcl::TResRecord> SavedRecords() const;
  // A file in the project's folder holding Bytes; its full path.
  std::string File(const std::string &Name, const std::string &Bytes) const;
};

// A copy of the record of that type and name, if there is one.
std::optional<vcl::TResRecord> FindRecord(const std::vector<vcl::TResRecord> &Records, std::uint16_t Type,
                                          const vcl::TResIdent &Name);
vcl::TResIdent Named(const char *Name);

std::string Bytes(const std::vector<std::uint8_t> &Data);
std::string U16(std::uint16_t V);
std::string U32(std::uint32_t V);
// A 24-bit bottom-up DIB (no file header), every pixel Fill but the top-left
// one, which is Corner. Colours as 0xRRGGBB.
std::string Dib24(int Width, int Height, std::uint32_t Fill, std::uint32_t Corner);
// A bitmap file: the 14-byte file header, then Dib.
std::string BmpFile(const std::string &Dib);
struct TIconImage {
  std::uint8_t Width, Height, Colours, Reserved;
  std::uint16_t Planes, BitCount;
  std::string Data;
};
// An icon file of these images, laid out one after another behind the
// directory; Type is the directory's resource type word.
std::string IcoFile(const std::vector<TIconImage> &Images, std::uint16_t Type = 1);

} // namespace resdlg_test
