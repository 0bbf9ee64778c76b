/*
 * Plays dialog scripts against a live IDE session and builds the binary files those scripts feed
 * in. SetUp opens the project and loads the package, Play drives the windows and runs the probes,
 * and TearDown destroys the session before it reads the interface ledger. The script helpers
 * return text to be joined in order: OpenResources, then CreateEntry blocks each ended by a close,
 * then one of the two closing scripts.
 */
#include "resdlg_fixture.h"

#include "ide_failcommand.h"
#include "ide_ledger.h"

#include <QApplication>

#include <cstdlib>

namespace resdlg_test {

void ResDlgTest::SetUp() {
  ::setenv("OMBREX_IDE_CONFIG", Project.Path("config").c_str(), 1);
  // The variable is set first, so the session starts with it in place. A failed ASSERT here skips
  // the test body, but TearDown still runs.
  Session = std::make_unique<ide::TIdeSession>();
  ASSERT_TRUE(Session->Model.OpenProject(Project.Dir().string(), true));
  std::string Error;
  ASSERT_EQ(Session->LoadPackage(OMBREX_PACKAGE_PATH, Error), ide::TLoadOutcome::Loaded) << Error;
}

void ResDlgTest::TearDown() {
  Session.reset();
  // Objects left to deleteLater are destroyed now, since no event loop runs here to do it and the
  // ledger would still count interfaces they hold.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ide::TLedger::Instance().Report(), "") << "interfaces left alive or released twice";
  ide::TLedger::Instance().ClearFaults();
}

void ResDlgTest::Play(const std::string &Script, TDriver *Driver) {
  TDriver Own(QString::fromStdString(Script));
  // Script goes into Own alone, so a caller that passes Driver must have given it a script
  // already.
  TDriver &D = Driver ? *Driver : Own;
  D.SetMainWindow(Session->Window.get());
  D.AddCommand(ide::FailCommand(Session->Api.Faults));
  D.AddCommand("probe", [this](const script::TScriptDriver::TArgs &A) -> QString {
    // A[0] is the command's own name, hence two arguments for one key.
    const auto It = A.size() == 2 ? Probes.find(A[1].toStdString()) : Probes.end();
    if (It == Probes.end())
      return "probe takes the key of a registered check";
    QWidget *Front = QApplication::activeModalWidget();
    if (!Front)
      return "no modal window for probe " + A[1];
    SCOPED_TRACE("probe " + A[1].toStdString());
    It->second(*Front);
    return {};
  });
  {
    testing_support::TDriverScope Scope(D);
    D.Run();
  }
  // A script can stop early without an error, so both states are checked.
  EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
  EXPECT_TRUE(D.Finished()) << "the dialogs closed before the script ended";
}

std::string ResDlgTest::OpenResources() {
  return "menu \"Help|&Ombrex...\"\n"
         "form \"Tool Services\"\n"
         "page \"Inspect\"\n"
         "click EnumProjectUnits\n"
         "double rEnumProjectUnits 0\n"
         "form \"*Project1.cpp\"\n"
         "page \"Inspect\"\n"
         "click GetProjectResource\n"
         "form \"Resource File\"\n";
}

// One step for each of the three forms OpenResources left open.
std::string ResDlgTest::CloseResources() { return "close\nkey Esc\nkey Esc\n"; }

std::string ResDlgTest::CloseResourcesSaving() {
  return "close\n"
         "form \"*Project1.cpp\"\n"
         "page \"General\"\n"
         "click Save\n"
         "expect rSave \"true\"\n"
         "key Esc\n"
         "key Esc\n";
}

std::string ResDlgTest::CreateEntry(const std::string &Name, const std::string &Type) {
  return "page \"Creation\"\n"
         "set eCreateName \"" +
         Name + "\"\nset cbCreateType \"" + Type +
         "\"\n"
         "click btnCreate\n"
         "form \"ResourceEntryForm\"\n"
         "page \"Data\"\n";
}

std::vector<vcl::TResRecord> ResDlgTest::SavedRecords() const {
  const std::string B = Project.Read("Project1.res");
  return vcl::ParseResFile(reinterpret_cast<const std::uint8_t *>(B.data()), B.size());
}

std::string ResDlgTest::File(const std::string &Name, const std::string &Bytes) const {
  Project.Write(Name, Bytes);
  return Project.Path(Name);
}

// Only type and name are compared, and the first match wins.
std::optional<vcl::TResRecord> FindRecord(const std::vector<vcl::TResRecord> &Records, std::uint16_t Type,
                                          const vcl::TResIdent &Name) {
  for (const vcl::TResRecord &R : Records)
    if (R.Type == vcl::TResIdent::FromOrdinal(Type) && R.Name == Name)
      return R;
  return std::nullopt;
}

vcl::TResIdent Named(const char *Name) {
  std::u16string S;
  for (const char *P = Name; *P; ++P)
    S.push_back(char16_t(*P));
  return vcl::TResIdent::FromName(S);
}

std::string Bytes(const std::vector<std::uint8_t> &Data) { return std::string(Data.begin(), Data.end()); }

std::string U16(std::uint16_t V) { return {char(V & 0xFF), char(V >> 8)}; }
std::string U32(std::uint32_t V) { return U16(std::uint16_t(V)) + U16(std::uint16_t(V >> 16)); }

std::string Dib24(int Width, int Height, std::uint32_t Fill, std::uint32_t Corner) {
  // Rows are padded to 4 bytes: a width of 3 takes 9 bytes and is stored as 12.
  const int Row = (Width * 3 + 3) / 4 * 4;
  std::string Bits;
  // Bottom-up: the last row written is the top one.
  for (int Y = Height - 1; Y >= 0; --Y) {
    std::string Line;
    for (int X = 0; X < Width; ++X) {
      const std::uint32_t C = X == 0 && Y == 0 ? Corner : Fill;
      Line += {char(C & 0xFF), char(C >> 8 & 0xFF), char(C >> 16 & 0xFF)};
    }
    Line.resize(std::size_t(Row), '\0');
    Bits += Line;
  }
  return U32(40) + U32(std::uint32_t(Width)) + U32(std::uint32_t(Height)) + U16(1) + U16(24) + U32(0) +
         U32(std::uint32_t(Bits.size())) + U32(0) + U32(0) + U32(0) + U32(0) + Bits;
}

std::string BmpFile(const std::string &Dib) {
  // The bits offset of 54 fits a 40-byte header with no colour table, as Dib24 makes.
  return "BM" + U32(std::uint32_t(14 + Dib.size())) + U16(0) + U16(0) + U32(14 + 40) + Dib;
}

std::string IcoFile(const std::vector<TIconImage> &Images, std::uint16_t Type) {
  std::string Dir = U16(0) + U16(Type) + U16(std::uint16_t(Images.size())), Data;
  // Data starts behind the 6-byte header and 16 bytes per image: at 38 for two images.
  std::uint32_t Offset = std::uint32_t(6 + 16 * Images.size());
  for (const TIconImage &I : Images) {
    Dir += {char(I.Width), char(I.Height), char(I.Colours), char(I.Reserved)};
    Dir += U16(I.Planes) + U16(I.BitCount) + U32(std::uint32_t(I.Data.size())) + U32(Offset);
    Offset += std::uint32_t(I.Data.size());
    Data += I.Data;
  }
  return Dir + Data;
}

} // namespace resdlg_test
