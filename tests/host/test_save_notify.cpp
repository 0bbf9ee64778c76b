// Whatever saves a module's file, the module hears of it before and after;
// opening a watched source in front tells its module it is selected.
#include "host_fixture.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <map>

namespace fs = std::filesystem;
using namespace ota;

namespace {

// A notifier on a unit's module that also notes what the file on disk held
// at each notification.
struct TWatch {
  // Holding the shared pointer keeps the module alive until the destructor has withdrawn N, even
  // if the model lets go of it first.
  std::shared_ptr<ide::TModule> Module;
  TRecordingModuleNotifier N;
  std::vector<std::string> OnDisk;
  TWatch(ide::TIdeModel &M, const testing_support::TTempProject &P, const std::string &Source,
         const std::string &Watched) {
    Module = M.ModuleFor(Source, "test");
    Module->Notifiers.Add(&N);
    // Every code takes a snapshot, whichever code it is, so OnDisk and N.Codes stay in step as
    // long as both are cleared together. The callback holds this and a reference to P, so the
    // watch must stay where it was built and end before the project folder does.
    N.OnNotify = [this, &P, Watched](int) { OnDisk.push_back(P.Read(Watched)); };
  }
  // The module was given the bare address of N, so N is withdrawn before it is destroyed.
  ~TWatch() { Module->Notifiers.Remove(&N); }
};

// Keeps only the save codes, in the order they came: {ncEditorSelected, ncBeforeSave, ncAfterSave}
// gives {ncBeforeSave, ncAfterSave}. Tests can then compare whole sequences without listing
// unrelated codes.
std::vector<int> Saves(const std::vector<int> &Codes) {
  std::vector<int> S;
  for (int C : Codes)
    if (C == ncBeforeSave || C == ncAfterSave || C == ncFormSaving)
      S.push_back(C);
  return S;
}

} // namespace

TEST_F(HostTest, EverySaveOfAModulesFileTellsTheModuleBeforeAndAfter) {
  struct TCase {
    const char *Name;
    const char *File; // the file changed and saved
    // Takes both the model and the buffer, so that one signature serves a save of a single file
    // and a save of the whole project.
    std::function<bool(ide::TIdeModel &, ide::TBuffer &)> Save;
    std::vector<int> Expected;
  };
  const std::vector<TCase> Cases{
      {"Save of the source",
       "Unit2.cpp",
       [](ide::TIdeModel &M, ide::TBuffer &B) { return M.SaveFile(B); },
       {ncBeforeSave, ncAfterSave}},
      {"Save of the header",
       "Unit2.h",
       [](ide::TIdeModel &M, ide::TBuffer &B) { return M.SaveFile(B); },
       {ncBeforeSave, ncAfterSave}},
      {"SaveProject",
       "Unit2.cpp",
       [](ide::TIdeModel &M, ide::TBuffer &) { return M.SaveProject(); },
       {ncBeforeSave, ncAfterSave}},
      {"Save of a form file",
       "Unit1.dfm",
       [](ide::TIdeModel &M, ide::TBuffer &B) { return M.SaveFile(B); },
       {ncBeforeSave, ncFormSaving, ncAfterSave}},
  };
  // The cases share one model and one folder, so edits pile up: SaveProject starts from a
  // Unit2.cpp that already ends in the line added by the first case.
  for (const TCase &C : Cases) {
    // A module is looked up by its source, so Unit2.h becomes Unit2.cpp and Unit1.dfm becomes
    // Unit1.cpp.
    const std::string Source = fs::path(C.File).replace_extension(".cpp").string();
    TWatch W(Model, P, Source, C.File);
    // Watches whichever unit is not being saved. Its codes are not cleared below, so a save code
    // sent to it at any time since this line fails the case.
    TWatch Other(Model, P, Source == "Unit1.cpp" ? "Unit2.cpp" : "Unit1.cpp", C.File);
    ASSERT_TRUE(Model.OpenFile(C.File, false));
    ide::TBuffer *B = Model.FindBuffer(C.File);
    const std::string Before = P.Read(C.File);
    // The case's name makes the new text differ from what is on disk, so the snapshots can tell
    // before from after.
    const std::string Changed = B->Text() + "// " + C.Name + "\r\n";
    Model.ChangeBuffer(*B, Changed);
    // Drops what opening and changing the file may have sent. From here the first snapshot belongs
    // to the first code of the save.
    W.N.Codes.clear();
    W.OnDisk.clear();
    ASSERT_TRUE(C.Save(Model, *B)) << C.Name;
    EXPECT_EQ(Saves(W.N.Codes), C.Expected) << C.Name;
    // One snapshot per code is what lets front() stand for the first notification and back() for
    // the last. For the form file the one between them, at ncFormSaving, is not compared.
    ASSERT_EQ(W.OnDisk.size(), W.N.Codes.size()) << C.Name;
    EXPECT_EQ(W.OnDisk.front(), Before) << C.Name << ": told before the write";
    EXPECT_EQ(W.OnDisk.back(), Changed) << C.Name << ": told after the write";
    EXPECT_TRUE(Saves(Other.N.Codes).empty()) << C.Name << ": a module whose files were not saved";
  }
}

TEST_F(HostTest, ANotifierMayChangeTheFileBeforeItIsSaved) {
  TWatch W(Model, P, "Unit2.cpp", "Unit2.cpp");
  ASSERT_TRUE(Model.OpenFile("Unit2.cpp"));
  ide::TBuffer *B = Model.FindBuffer("Unit2.cpp");
  Model.ChangeBuffer(*B, "// first\r\n");
  // Replaces the watch's own callback, so no more snapshots are taken. The save has to pick up the
  // buffer's text after sending ncBeforeSave; text taken earlier would put "// first" on disk.
  W.N.OnNotify = [this](int Code) {
    if (Code == ncBeforeSave)
      Model.ChangeBuffer(*Model.FindBuffer("Unit2.cpp"), "// from the notifier\r\n");
  };
  ASSERT_TRUE(Model.SaveFile(*B));
  EXPECT_EQ(P.Read("Unit2.cpp"), "// from the notifier\r\n");
  // The change made during the save was written by it, so it does not leave the buffer modified.
  EXPECT_FALSE(Model.FindBuffer("Unit2.cpp")->Modified);
}

TEST_F(HostTest, AFailedSaveSendsNoAfterSave) {
  TWatch W(Model, P, "Unit2.cpp", "Unit2.cpp");
  ASSERT_TRUE(Model.OpenFile("Unit2.cpp"));
  Model.ChangeBuffer(*Model.FindBuffer("Unit2.cpp"), "// kept\r\n");
  // A folder where the file was: the write cannot land, whoever runs this.
  fs::remove(P.Dir() / "Unit2.cpp");
  fs::create_directory(P.Dir() / "Unit2.cpp");
  W.OnDisk.clear();
  // The watch's callback would try to read Unit2.cpp, which is now a folder.
  W.N.OnNotify = nullptr;
  W.N.Codes.clear();
  EXPECT_FALSE(Model.SaveProject());
  // ncBeforeSave goes out before the write is tried, so a failed save still sends it. The buffer
  // stays modified, which keeps the text for a later save.
  EXPECT_EQ(Saves(W.N.Codes), std::vector<int>{ncBeforeSave});
  EXPECT_TRUE(Model.FindBuffer("Unit2.cpp")->Modified);
}

TEST_F(HostTest, ASaveThatLandsOnlySomeOfAModulesFilesSendsNoAfterSave) {
  TWatch W(Model, P, "Unit2.cpp", "Unit2.cpp");
  // Both files belong to the one module of Unit2.cpp, so a single save covers them.
  for (const char *File : {"Unit2.cpp", "Unit2.h"}) {
    ASSERT_TRUE(Model.OpenFile(File));
    Model.ChangeBuffer(*Model.FindBuffer(File), "// changed\r\n");
  }
  // A folder where the header was: the source lands, the header cannot.
  fs::remove(P.Dir() / "Unit2.h");
  fs::create_directory(P.Dir() / "Unit2.h");
  W.N.OnNotify = nullptr;
  W.N.Codes.clear();
  EXPECT_FALSE(Model.SaveProject());
  ASSERT_EQ(P.Read("Unit2.cpp"), "// changed\r\n") << "the source was saved";
  // The codes speak for the module as a whole: one file out of two on disk is not enough for
  // ncAfterSave.
  EXPECT_EQ(Saves(W.N.Codes), std::vector<int>{ncBeforeSave});
}

TEST_F(HostTest, SaveMessagesCountTheResourceFile) {
  fs::remove(P.Dir() / "Project1.res");
  ASSERT_NE(Model.Resources(), nullptr);
  // No buffer has been changed, so the one file counted is the Project1.res that the save puts
  // back.
  ASSERT_TRUE(Model.SaveProject());
  EXPECT_TRUE(LastMessageHas("SaveProject: 1 file(s) saved")) << Model.MessageLines().back();
  EXPECT_TRUE(fs::exists(P.Dir() / "Project1.res"));

  fs::remove(P.Dir() / "Project1.res");
  ASSERT_TRUE(Model.OpenFile("Unit2.h", false));
  // One changed header and one missing resource file make the count 2. The header is Unit2's, so
  // the codes seen on Project1.cpp come from the resource file alone.
  Model.ChangeBuffer(*Model.FindBuffer("Unit2.h"), "// changed\r\n");
  TWatch Main(Model, P, "Project1.cpp", "Project1.cpp");
  ASSERT_TRUE(Model.SaveProject());
  EXPECT_TRUE(LastMessageHas("SaveProject: 2 file(s) saved")) << Model.MessageLines().back();
  EXPECT_EQ(Saves(Main.N.Codes), (std::vector<int>{ncBeforeSave, ncAfterSave}))
      << "the resources are the project's";

  fs::remove(P.Dir() / "Project1.res");
  auto M = Model.ModuleFor("Project1.cpp", "test");
  ASSERT_TRUE(Model.SaveModule(*M, false));
  EXPECT_TRUE(LastMessageHas("Project1.cpp: 1 file(s) written")) << Model.MessageLines().back();
}

TEST_F(HostTest, OpeningAWatchedSourceInFrontSelectsIt) {
  TRecordingModuleNotifier N;
  auto M = Model.ModuleFor("Unit2.cpp", "test");
  M->Notifiers.Add(&N);
  // Counts over everything N has recorded, and N is never cleared, so the expected totals run 0,
  // 1, 1, 2, 3 through both modules.
  auto Selected = [&N] { return std::count(N.Codes.begin(), N.Codes.end(), int(ncEditorSelected)); };
  ASSERT_TRUE(Model.OpenFile("Unit2.cpp", false));
  EXPECT_EQ(Selected(), 0) << "opened behind";
  ASSERT_TRUE(Model.OpenFile("Unit2.cpp"));
  EXPECT_EQ(Selected(), 1) << "brought to the front";
  ASSERT_TRUE(Model.OpenFile("Unit2.h"));
  EXPECT_EQ(Selected(), 1) << "the header is not the module's source";
  ASSERT_TRUE(Model.CloseFile("Unit2.cpp"));
  // Closing the file closed its module; a new one is watched.
  M->Notifiers.Remove(&N);
  M = Model.ModuleFor("Unit2.cpp", "test");
  M->Notifiers.Add(&N);
  ASSERT_TRUE(Model.OpenFile("Unit2.cpp"));
  EXPECT_EQ(Selected(), 2) << "opened in front";
  ASSERT_TRUE(Model.ShowSource(*M));
  EXPECT_EQ(Selected(), 3) << "already in front: selected again, as ShowSource does";

  // N is local to the test while the model belongs to the fixture, so the module must not keep N's
  // address.
  M->Notifiers.Remove(&N);
}

namespace {

// Watches a unit's module from the moment the project's desktop is loaded.
struct TDesktopWatcher : TIAddInNotifier {
  ide::TIdeModel &Model;
  // The test fills in the keys before the project is opened. Map nodes do not move, so the
  // addresses handed to the modules stay valid.
  std::map<std::string, TRecordingModuleNotifier> Watch;
  std::vector<std::shared_ptr<ide::TModule>> Modules;
  explicit TDesktopWatcher(ide::TIdeModel &M) : Model(M) {}
  ~TDesktopWatcher() override {
    for (std::size_t I = 0; I < Modules.size(); ++I)
      Modules[I]->Notifiers.Remove(&std::next(Watch.begin(), long(I))->second);
  }
  void FileNotify(TFileNotification Code, const std::string &, bool &) override {
    if (Code != fnProjectDesktopLoad)
      return;
    for (auto &[Unit, N] : Watch) {
      Modules.push_back(Model.ModuleFor(Unit, "test"));
      Modules.back()->Notifiers.Add(&N);
    }
  }
  void EventNotify(TEventNotification, bool &) override {}
  // Ask only for units put in Watch beforehand, since indexing the map adds a missing key.
  long Selected(const std::string &Unit) {
    const auto &C = Watch[Unit].Codes;
    return std::count(C.begin(), C.end(), int(ncEditorSelected));
  }
};

} // namespace

TEST_F(HostTest, ADesktopSelectsItsFrontFileOnly) {
  ASSERT_TRUE(Model.CloseProject());
  // Unit1.cpp is listed after the front file, so bringing each file forward as it opens would
  // select it too and fail the test.
  P.Write("Project1.dsk", "[Desktop]\nFile=Unit2.cpp\nFile=Unit1.cpp\nFront=Unit2.cpp\n");
  TDesktopWatcher W(Model);
  W.Watch["Unit1.cpp"];
  W.Watch["Unit2.cpp"];
  Model.AddInNotifiers.Add(&W);
  ASSERT_TRUE(Model.OpenProject(P.Dir().string(), true));
  Model.AddInNotifiers.Remove(&W);
  EXPECT_EQ(W.Selected("Unit2.cpp"), 1);
  EXPECT_EQ(W.Selected("Unit1.cpp"), 0) << "opened in its tab, never in front";
  ASSERT_NE(Model.FrontBuffer(), nullptr);
  EXPECT_EQ(Model.FrontBuffer()->FileName, P.Path("Unit2.cpp"));
  // The desktop names two files; the main source is the third.
  EXPECT_EQ(Model.VisibleBuffers().size(), 3u) << "the main source and both units";
}
