// A file someone else changed while it is open here: another program writes
// it, in place or by a rename, and this host notices. An unmodified buffer
// takes the file in; a modified one is never saved over it unasked.
#include "host_fixture.h"

#include "ide_files.h"

#include <spawn.h>
#include <sys/wait.h>

#include <functional>

extern char **environ;

namespace {

// The other program: a shell that writes the file in place, or writes a new
// one beside it and renames it over, as editors and a second IDE do.
enum class TWriter { InPlace, ByRename };

bool WriteInAnotherProcess(TWriter How, const std::string &Path, const std::string &Bytes) {
  const char *Script = How == TWriter::InPlace
                           ? "printf %s \"$1\" > \"$2\""
                           : "printf %s \"$1\" > \"$2.theirs\" && mv \"$2.theirs\" \"$2\"";
  const char *Argv[] = {"sh", "-c", Script, "sh", Bytes.c_str(), Path.c_str(), nullptr};
  pid_t Child = 0;
  if (::posix_spawnp(&Child, "sh", nullptr, nullptr, const_cast<char **>(Argv), environ) != 0)
    return false;
  int Status = 0;
  return ::waitpid(Child, &Status, 0) == Child && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

// The project's desktop, bringing back these files.
void WriteDesktop(const testing_support::TTempProject &P, const std::vector<std::string> &Files,
                  const std::string &Front = {}) {
  std::string Desktop = "[Desktop]\n";
  for (const std::string &F : Files)
    Desktop += "File=" + F + "\n";
  if (!Front.empty())
    Desktop += "Front=" + Front + "\n";
  P.Write("Project1.dsk", Desktop);
}

} // namespace

TEST_F(HostTest, AnUnmodifiedBufferTakesInWhatAnotherProgramWrote) {
  ASSERT_TRUE(Model.OpenFile("Unit2.cpp"));
  ide::TBuffer *B = Model.FindBuffer("Unit2.cpp");
  int Round = 0;
  for (const TWriter How : {TWriter::InPlace, TWriter::ByRename, TWriter::InPlace}) {
    const std::string Theirs = "// theirs, round " + std::to_string(++Round) + "\r\n";
    ASSERT_TRUE(WriteInAnotherProcess(How, P.Path("Unit2.cpp"), Theirs));
    EXPECT_TRUE(EventsUntil([&] { return B->Text() == Theirs; })) << Round << ": " << B->Text();
    EXPECT_FALSE(B->Modified);
  }
  EXPECT_TRUE(LastMessageHas("Unit2.cpp was changed on disk and read again")) << Model.MessageLines().back();
  // What was taken in is what a save now starts from.
  Model.ChangeBuffer(*B, "// mine, after theirs\r\n");
  ASSERT_TRUE(Model.SaveFile(*B)) << Model.MessageLines().back();
  EXPECT_EQ(P.Read("Unit2.cpp"), "// mine, after theirs\r\n");
}

TEST_F(HostTest, EveryFileADesktopBringsBackIsWatched) {
  // A desktop's files are watched together once all of them are open.
  ASSERT_TRUE(Services.CloseProject());
  const std::vector<std::string> Files = {"Unit1.cpp", "Unit1.h", "Unit2.cpp", "Unit2.h"};
  WriteDesktop(P, Files);
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  for (const std::string &F : Files) {
    ide::TBuffer *B = Model.FindBuffer(P.Path(F));
    ASSERT_NE(B, nullptr) << F;
    const std::string Theirs = "// theirs: " + F + "\r\n";
    ASSERT_TRUE(WriteInAnotherProcess(TWriter::InPlace, P.Path(F), Theirs));
    EXPECT_TRUE(EventsUntil([&] { return B->Text() == Theirs; })) << F << ": " << B->Text();
  }
}

TEST_F(HostTest, WhatAnotherProgramWroteBeforeTheDesktopsWatchBeganIsTakenIn) {
  // The watch of a desktop's files may wait (for the window to be drawn
  // first): a write in between is one no watch tells of, and must not be
  // lost. In place, so that the folder's watch (the project's main source
  // was watched with it) sees nothing come or go either.
  ASSERT_TRUE(Services.CloseProject());
  const std::vector<std::string> Files = {"Unit1.cpp", "Unit1.h", "Unit2.cpp", "Unit2.h"};
  WriteDesktop(P, Files, "Unit2.cpp");
  Model.HoldWatches(true);
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  std::vector<std::pair<ide::TBuffer *, std::string>> Written;
  for (const std::string &F : Files) {
    ide::TBuffer *B = Model.FindBuffer(P.Path(F));
    ASSERT_NE(B, nullptr) << F;
    Written.emplace_back(B, "// theirs, before the watch: " + F + "\r\n");
    ASSERT_TRUE(WriteInAnotherProcess(TWriter::InPlace, P.Path(F), Written.back().second));
  }
  Model.HoldWatches(false);
  for (const auto &Write : Written) {
    const ide::TBuffer *B = Write.first;
    EXPECT_TRUE(EventsUntil([&] { return B->Text() == Write.second; })) << B->FileName << ": " << B->Text();
    EXPECT_FALSE(B->Modified) << B->FileName;
  }
  EXPECT_EQ(Model.FrontBuffer(), Model.FindBuffer(P.Path("Unit2.cpp")));
  // The watch stands from then on.
  ide::TBuffer *Unit1 = Written.front().first;
  ASSERT_TRUE(WriteInAnotherProcess(TWriter::InPlace, P.Path("Unit1.cpp"), "// theirs, later\r\n"));
  EXPECT_TRUE(EventsUntil([&] { return Unit1->Text() == "// theirs, later\r\n"; })) << Unit1->Text();
}

TEST_F(HostTest, ASaveOverAnotherProgramsChangeAsksFirst) {
  using TAnswer = ide::TIdeModel::TDiskAnswer;
  struct TCase {
    const char *Name;
    bool Asker;
    TAnswer Answer;
    bool Saved;
    const char *Buffer, *File;
  } Cases[] = {
      {"cancel", true, TAnswer::Cancel, false, "mine", "theirs"},
      {"nobody to ask", false, TAnswer::Cancel, false, "mine", "theirs"},
      {"reload", true, TAnswer::Reload, true, "theirs", "theirs"},
      {"keep mine", true, TAnswer::Overwrite, true, "mine", "mine"},
  };
  for (const TCase &C : Cases) {
    for (const TWriter How : {TWriter::InPlace, TWriter::ByRename}) {
      const std::string Label = std::string(C.Name) + (How == TWriter::InPlace ? " in place" : " by rename");
      P.Write("Unit2.cpp", "// as it was\r\n");
      ASSERT_TRUE(Model.OpenFile("Unit2.cpp"));
      ide::TBuffer *B = Model.FindBuffer("Unit2.cpp");
      ASSERT_TRUE(Model.ReloadFile("Unit2.cpp"));
      Model.ChangeBuffer(*B, "mine");
      // Saved at once: the check before the write sees it, whether the
      // watcher has told of it yet or not.
      ASSERT_TRUE(WriteInAnotherProcess(How, P.Path("Unit2.cpp"), "theirs"));
      int Asked = 0;
      Model.AskAboutDiskChange = nullptr;
      if (C.Asker)
        Model.AskAboutDiskChange = [&](const ide::TBuffer &About) {
          EXPECT_EQ(&About, B) << Label;
          ++Asked;
          return C.Answer;
        };
      EXPECT_EQ(Model.SaveFile(*B), C.Saved) << Label << ": " << Model.MessageLines().back();
      EXPECT_EQ(Asked, C.Asker ? 1 : 0) << Label;
      EXPECT_EQ(B->Text(), C.Buffer) << Label;
      EXPECT_EQ(B->Modified, std::string(C.Buffer) == "mine" && !C.Saved) << Label;
      EXPECT_EQ(P.Read("Unit2.cpp"), C.File) << Label;
      if (!C.Saved) {
        EXPECT_TRUE(LastMessageHas("was changed on disk since it was read; nothing saved"))
            << Label << ": " << Model.MessageLines().back();
        // The project's save holds back the same way.
        EXPECT_FALSE(Model.SaveProject()) << Label;
        EXPECT_EQ(P.Read("Unit2.cpp"), "theirs") << Label;
      }
      Model.AskAboutDiskChange = nullptr;
      Model.DiscardChanges();
      ASSERT_TRUE(Model.CloseFile("Unit2.cpp")) << Label;
    }
  }
}

TEST_F(HostTest, TheWatcherAsksOnceAboutAModifiedBufferAndAKeptChoiceHolds) {
  ASSERT_TRUE(Model.OpenFile("Unit2.cpp"));
  ide::TBuffer *B = Model.FindBuffer("Unit2.cpp");
  Model.ChangeBuffer(*B, "mine");
  int Asked = 0;
  Model.AskAboutDiskChange = [&](const ide::TBuffer &) {
    ++Asked;
    return ide::TIdeModel::TDiskAnswer::Overwrite;
  };
  ASSERT_TRUE(WriteInAnotherProcess(TWriter::ByRename, P.Path("Unit2.cpp"), "theirs"));
  ASSERT_TRUE(EventsUntil([&] { return Asked > 0; }));
  // More news of the folder (this save's own temporary) asks nothing more.
  ASSERT_TRUE(Model.SaveFile(*B)) << Model.MessageLines().back();
  EXPECT_EQ(Asked, 1);
  EXPECT_EQ(P.Read("Unit2.cpp"), "mine");
  Model.AskAboutDiskChange = nullptr;
}
