// Recovery copies of modified buffers: kept once the changes stop, gone with
// the changes, left alone while their host lives and offered once it is gone.
// A host that is gone is a second model destroyed without closing its
// project, which leaves the folder as a kill does: its lock released, its
// copies in place (the process tests kill a real host).
#include "host_fixture.h"

#include "ide_recoverycopy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

using TAnswer = ide::TIdeModel::TRecoveryAnswer;
using TWhose = ide::TIdeModel::TRecoveryOf;
using testing_support::OneRecoveryCopyHolds;
using testing_support::RecoveryCopiesIn;
using testing_support::RecoveryCopiesUnder;

} // namespace

// Each time the model asks about copies left behind, the fixture notes the files in Asked and
// their owner in AskedOf, one entry each per question, and replies with Answer. A test sets Answer
// before Reopen, as opening the project is what brings the question up.
class RecoveryTest : public HostTest {
protected:
  std::vector<std::vector<std::string>> Asked;
  std::vector<TWhose> AskedOf;
  TAnswer Answer = TAnswer::Restore;

  void SetUp() override {
    HostTest::SetUp();
    Model.AskAboutRecovery = [this](const std::vector<std::string> &Files, TWhose Whose) {
      Asked.push_back(Files);
      AskedOf.push_back(Whose);
      return Answer;
    };
  }
  void TearDown() override {
    // The callback refers to this fixture, so the model must not keep it past the test. Discarding
    // the changes also takes away the copies still kept for them.
    Model.AskAboutRecovery = nullptr;
    Model.DiscardChanges();
  }
  // Another host edits these files of the project and is killed once its
  // copies are written.
  void AnotherHostIsKilledWhileEditing(const std::vector<std::pair<std::string, std::string>> &Edits) {
    // Other goes out of scope at the end with its changes unsaved and its project open, which is
    // the kill. An ASSERT that fails in here ends only this helper, not the test that called it.
    auto Other = std::make_unique<ide::TIdeModel>();
    ASSERT_TRUE(Other->OpenProject(P.Dir().string(), true));
    for (const auto &[File, Text] : Edits) {
      ASSERT_TRUE(Other->OpenFile(File));
      Other->ChangeBuffer(*Other->FindBuffer(File), Text);
    }
    // Copies are written only after the changes stop, so the host has to live until there is one
    // for each edit. The count takes for granted that the project had no copies before.
    ASSERT_TRUE(EventsUntil([&] { return RecoveryCopiesIn(P.Dir()).size() == Edits.size(); }));
  }
  void Reopen() {
    // Unsaved changes would make CloseProject refuse, so they are dropped first. Opening then
    // looks for copies of hosts that are gone.
    Model.DiscardChanges();
    ASSERT_TRUE(Services.CloseProject()) << Model.MessageLines().back();
    ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  }
};

TEST_F(RecoveryTest, ACopyIsKeptOnceTheChangesStopAndGoesWhenTheChangesDo) {
  struct TCase {
    const char *Name;
    // One way for the changes to end, true if it worked; Saved tells whether the file on disk then
    // holds the new text or the old.
    std::function<bool(ide::TBuffer &)> End;
    bool Saved;
  };
  const TCase Cases[] = {
      {"File > Save", [&](ide::TBuffer &B) { return Model.SaveFile(B); }, true},
      {"Save Project", [&](ide::TBuffer &) { return Model.SaveProject(); }, true},
      {"discarded", [&](ide::TBuffer &) { return Model.DiscardChanges(), true; }, false},
      {"read again", [&](ide::TBuffer &) { return Model.ReloadFile("Unit2.cpp"); }, false},
  };
  for (const TCase &C : Cases) {
    // An earlier case may have saved its own text, so the file is put back and read again before
    // it is changed.
    P.Write("Unit2.cpp", "// as it was\r\n");
    ASSERT_TRUE(Model.OpenFile("Unit2.cpp"));
    ide::TBuffer *B = Model.FindBuffer("Unit2.cpp");
    ASSERT_TRUE(Model.ReloadFile("Unit2.cpp"));
    const std::string Mine = std::string("// mine, to be ") + C.Name + "\r\n";
    Model.ChangeBuffer(*B, Mine);
    EXPECT_TRUE(EventsUntil([&] { return OneRecoveryCopyHolds(P.Dir(), Mine); })) << C.Name;
    // Typing on rewrites the one copy.
    Model.ChangeBuffer(*B, Mine + "// more\r\n");
    EXPECT_TRUE(EventsUntil([&] { return OneRecoveryCopyHolds(P.Dir(), Mine + "// more\r\n"); })) << C.Name;
    EXPECT_EQ(P.Read("Unit2.cpp"), "// as it was\r\n") << C.Name;
    ASSERT_TRUE(C.End(*B)) << C.Name << ": " << Model.MessageLines().back();
    EXPECT_TRUE(RecoveryCopiesIn(P.Dir()).empty()) << C.Name;
    EXPECT_FALSE(fs::exists(P.Dir() / ".ide-recovery")) << C.Name << ": nothing is left behind";
    EXPECT_EQ(P.Read("Unit2.cpp"), C.Saved ? Mine + "// more\r\n" : "// as it was\r\n") << C.Name;
    ASSERT_TRUE(Model.CloseFile("Unit2.cpp")) << C.Name;
  }
}

TEST_F(RecoveryTest, ACleanCloseTakesTheCopiesAway) {
  ASSERT_TRUE(Model.OpenFile("Unit2.cpp"));
  Model.ChangeBuffer(*Model.FindBuffer("Unit2.cpp"), "// mine\r\n");
  ASSERT_TRUE(EventsUntil([&] { return OneRecoveryCopyHolds(P.Dir(), "// mine\r\n"); }));
  // A close refused for the unsaved change keeps the copy.
  EXPECT_FALSE(Services.CloseProject());
  EXPECT_EQ(RecoveryCopiesIn(P.Dir()).size(), 1u);
  Model.DiscardChanges();
  ASSERT_TRUE(Services.CloseProject());
  EXPECT_FALSE(fs::exists(P.Dir() / ".ide-recovery"));
}

TEST_F(RecoveryTest, AnotherHostsCopiesStayItsOwnWhileItLivesAndAreOfferedOnceItIsGone) {
  const std::string Before = P.Read("Unit2.cpp");
  auto Other = std::make_unique<ide::TIdeModel>();
  ASSERT_TRUE(Other->OpenProject(P.Dir().string(), true));
  ASSERT_TRUE(Other->OpenFile("Unit2.cpp"));
  Other->ChangeBuffer(*Other->FindBuffer("Unit2.cpp"), "// the other host's work\r\n");
  ASSERT_TRUE(EventsUntil([&] { return OneRecoveryCopyHolds(P.Dir(), "// the other host's work\r\n"); }));
  const fs::path OthersCopy = RecoveryCopiesIn(P.Dir())[0];
  Reopen();
  EXPECT_TRUE(Asked.empty()) << "a living host's copies are offered to nobody";
  EXPECT_TRUE(fs::exists(OthersCopy));

  // Destroying the model releases its lock but leaves the copy, so the next opening finds work
  // that no living host holds.
  Other.reset();
  Reopen();
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], std::vector<std::string>{"Unit2.cpp"});
  ide::TBuffer *B = Model.FindBuffer("Unit2.cpp");
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(B->Text(), "// the other host's work\r\n");
  EXPECT_TRUE(B->Modified) << "restored, not saved";
  EXPECT_EQ(P.Read("Unit2.cpp"), Before);
  // The restored text is this host's to keep now; the gone host's folder went.
  EXPECT_FALSE(fs::exists(OthersCopy.parent_path()));
  // No waiting for events here: the new copy must exist by the time the project is open, since the
  // old one is gone already and a kill would otherwise lose the work.
  EXPECT_TRUE(OneRecoveryCopyHolds(P.Dir(), "// the other host's work\r\n"));
  // One step of undo back to the file as it stands.
  ASSERT_TRUE(Model.Undo(*B));
  EXPECT_EQ(B->Text(), Before);
}

TEST_F(RecoveryTest, KeptCopiesAreOfferedAgainAndDiscardedOnesNever) {
  AnotherHostIsKilledWhileEditing({{"Unit2.cpp", "// lost work\r\n"}});
  const std::string Before = P.Read("Unit2.cpp");
  Answer = TAnswer::Keep;
  Reopen();
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_TRUE(LastMessageHas("kept in their recovery copies")) << Model.MessageLines().back();
  const ide::TBuffer *B = Model.FindBuffer("Unit2.cpp");
  EXPECT_TRUE(!B || !B->Modified);
  EXPECT_EQ(RecoveryCopiesIn(P.Dir()).size(), 1u);

  Answer = TAnswer::Discard;
  Reopen();
  ASSERT_EQ(Asked.size(), 2u);
  EXPECT_TRUE(RecoveryCopiesIn(P.Dir()).empty());
  EXPECT_FALSE(fs::exists(P.Dir() / ".ide-recovery"));
  Reopen();
  EXPECT_EQ(Asked.size(), 2u);
  EXPECT_EQ(P.Read("Unit2.cpp"), Before);
}

TEST_F(RecoveryTest, FilesWhoseNamesShowAlikeAreRestoredEachIntoItsOwn) {
  // Both names show as the same text; only their bytes tell them apart.
  const std::string Latin = "\xe9t\xe9.cpp", Replaced = "\xef\xbf\xbdt\xef\xbf\xbd.cpp";
  P.Write(Latin, "// latin-1 name\n");
  P.Write(Replaced, "// replacement characters\n");
  AnotherHostIsKilledWhileEditing({{Latin, "// latin-1, changed\n"}, {Replaced, "// replaced, changed\n"}});
  Reopen();
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].size(), 2u);
  const ide::TBuffer *L = Model.FindBuffer(Latin), *R = Model.FindBuffer(Replaced);
  ASSERT_TRUE(L && R && L != R);
  EXPECT_EQ(L->Text(), "// latin-1, changed\n");
  EXPECT_EQ(R->Text(), "// replaced, changed\n");
  EXPECT_EQ(P.Read(Latin), "// latin-1 name\n");
}

TEST_F(RecoveryTest, ARestoredBufferSavesOverNoChangeMadeAfterTheKillUnasked) {
  AnotherHostIsKilledWhileEditing({{"Unit2.cpp", "// lost work\r\n"}});
  // Someone changed the file after the host was gone.
  P.Write("Unit2.cpp", "// theirs, later\r\n");
  Reopen();
  ide::TBuffer *B = Model.FindBuffer("Unit2.cpp");
  ASSERT_NE(B, nullptr);
  EXPECT_EQ(B->Text(), "// lost work\r\n");
  int AskedAboutDisk = 0;
  // The callback counts in a local variable, so it is taken out again before that goes out of
  // scope. Cancel makes SaveFile fail and leaves the later text on disk untouched.
  Model.AskAboutDiskChange = [&](const ide::TBuffer &) {
    ++AskedAboutDisk;
    return ide::TIdeModel::TDiskAnswer::Cancel;
  };
  // The file did not change after the restore, only between the kill and the restore. SaveFile can
  // notice that only if the buffer goes by the state of the file the gone host knew.
  EXPECT_FALSE(Model.SaveFile(*B));
  Model.AskAboutDiskChange = nullptr;
  EXPECT_EQ(AskedAboutDisk, 1);
  EXPECT_EQ(P.Read("Unit2.cpp"), "// theirs, later\r\n");
}

TEST_F(RecoveryTest, NothingIsWrittenThroughALinkAndOnlyRegularCopiesAreRead) {
  // The copies' folder a link to somewhere else: nothing goes there.
  const fs::path Elsewhere = P.Dir() / "config" / "elsewhere";
  fs::create_directories(Elsewhere);
  fs::create_directory_symlink(Elsewhere, P.Dir() / ".ide-recovery");
  ASSERT_TRUE(Model.OpenFile("Unit2.cpp"));
  Model.ChangeBuffer(*Model.FindBuffer("Unit2.cpp"), "// mine\r\n");
  Model.KeepRecoveryCopies();
  EXPECT_TRUE(LastMessageHas("Recovery copies cannot be kept")) << Model.MessageLines().back();
  EXPECT_TRUE(fs::is_empty(Elsewhere));
  Model.DiscardChanges();
  // Removes the link, not the folder it leads to, which is needed again below.
  fs::remove(P.Dir() / ".ide-recovery");

  // A gone host's folder with a copy that is a link, one that is no copy,
  // and one that is a folder: none is offered, and none is taken away.
  const fs::path Gone = P.Dir() / ".ide-recovery" / "1-dead";
  fs::create_directories(Gone);
  // An empty lock file that no process holds makes this folder look like that of a host that is
  // gone.
  P.Write(".ide-recovery/1-dead/lock", "");
  // A well-formed copy of a real file of the project, so that being reached through a link is the
  // one ground left to refuse it.
  ide::TRecoveryCopy Copy{"Unit2.cpp", P.Path("Unit2.cpp"), {}, "// planted\r\n"};
  std::ofstream(Elsewhere / "planted.copy", std::ios::binary)
      << ide::RecoveryCopyHeading(Copy, Copy.Text.size()) << Copy.Text;
  fs::create_symlink(Elsewhere / "planted.copy", Gone / "1.copy");
  // Starts as a copy does and goes wrong only after that, so a check of the first line alone would
  // let it pass.
  P.Write(".ide-recovery/1-dead/2.copy", "IDE-RECOVERY\n\x01garbage");
  fs::create_directory(Gone / "3.copy");
  Reopen();
  EXPECT_TRUE(Asked.empty());
  // symlink_status looks at the link itself. Plain exists on the path would follow it and tell
  // about the planted file instead.
  for (const char *Name : {"1.copy", "2.copy", "3.copy"})
    EXPECT_TRUE(fs::exists(fs::symlink_status(Gone / Name))) << Name;
  const auto Said = [&](const std::string &Part) {
    return std::any_of(Model.MessageLines().begin(), Model.MessageLines().end(),
                       [&](const std::string &L) { return L.find(Part) != std::string::npos; });
  };
  EXPECT_TRUE(Said("1.copy: not a file")) << Model.MessageLines().back();
  EXPECT_TRUE(Said("2.copy: not a recovery copy")) << Model.MessageLines().back();
  EXPECT_NE(P.Read("Unit2.cpp"), "// planted\r\n");
}

// Files of no project: their copies are in a folder of the user's data, and
// a host offers what a gone host left of them once, as it starts.
class LooseRecoveryTest : public RecoveryTest {
protected:
  testing_support::TTempProject Loose{""};
  fs::path Data = P.Dir() / "config" / "data" / "recovery";

  void SetUp() override {
    RecoveryTest::SetUp();
    Model.KeepLooseRecoveryIn(Data.string());
    Loose.Write("Note.cpp", "// as it was\n");
  }
  std::string File(const std::string &Name) const { return Loose.Path(Name); }
  // Another host, on no project, edits these files and is killed once its
  // copies are written.
  void AnotherHostIsKilledWhileEditing(const std::vector<std::pair<std::string, std::string>> &Edits) {
    // Hides the base's helper of the same name; this one opens no project and takes full names.
    // Copies of other hosts may be there already, so it waits for Before plus its own: with one
    // living host's copy and two edits, for three.
    const std::size_t Before = RecoveryCopiesUnder(Data).size();
    auto Other = std::make_unique<ide::TIdeModel>();
    Other->KeepLooseRecoveryIn(Data.string());
    for (const auto &[Name, Text] : Edits) {
      ASSERT_TRUE(Other->OpenFile(Name)) << Other->MessageLines().back();
      Other->ChangeBuffer(*Other->FindBuffer(Name), Text);
    }
    ASSERT_TRUE(EventsUntil([&] { return RecoveryCopiesUnder(Data).size() == Before + Edits.size(); }));
  }
};

TEST_F(LooseRecoveryTest, ACopyIsKeptInTheDataFolderWithOrWithoutAProjectAndGoesWithTheChanges) {
  struct TCase {
    const char *Name;
    bool WithProject;
    std::function<bool(ide::TBuffer &)> End;
    bool Saved;
  };
  const TCase Cases[] = {
      {"saved, a project open", true, [&](ide::TBuffer &B) { return Model.SaveFile(B); }, true},
      {"saved with the rest, no project", false, [&](ide::TBuffer &) { return Model.SaveModified(); }, true},
      {"discarded, no project", false, [&](ide::TBuffer &) { return Model.DiscardChanges(), true; }, false},
      {"read again, a project open", true, [&](ide::TBuffer &) { return Model.ReloadFile(File("Note.cpp")); },
       false},
  };
  for (const TCase &C : Cases) {
    // The fixture starts with the project open. Only a case that needs the other state switches:
    // the second closes the project, the third leaves it closed, the fourth opens it again.
    if (C.WithProject != bool(Model.Project())) {
      ASSERT_TRUE(C.WithProject ? Services.OpenProject(P.Dir().string()) : Services.CloseProject()) << C.Name;
    }
    Loose.Write("Note.cpp", "// as it was\n");
    ASSERT_TRUE(Model.OpenFile(File("Note.cpp"))) << C.Name;
    ide::TBuffer *B = Model.FindBuffer(File("Note.cpp"));
    ASSERT_TRUE(Model.ReloadFile(File("Note.cpp")));
    const std::string Mine = std::string("// mine, to be ") + C.Name + "\n";
    Model.ChangeBuffer(*B, Mine);
    EXPECT_TRUE(EventsUntil([&] { return testing_support::OneRecoveryCopyUnderHolds(Data, Mine); }))
        << C.Name;
    EXPECT_TRUE(RecoveryCopiesIn(P.Dir()).empty()) << C.Name << ": no file of the project's";
    EXPECT_EQ(Loose.Read("Note.cpp"), "// as it was\n") << C.Name;
    ASSERT_TRUE(C.End(*B)) << C.Name << ": " << Model.MessageLines().back();
    EXPECT_FALSE(fs::exists(Data)) << C.Name << ": nothing is left behind";
    EXPECT_EQ(Loose.Read("Note.cpp"), C.Saved ? Mine : "// as it was\n") << C.Name;
    ASSERT_TRUE(Model.CloseFile(File("Note.cpp"))) << C.Name;
  }
}

TEST_F(LooseRecoveryTest, WhatAGoneHostLeftIsOfferedOnceAtTheStartIntoTheFileItWasOf) {
  // A name that is no UTF-8, and a link that leads elsewhere by the time
  // the copy is offered: each copy goes back into the file it was made of.
  const std::string Latin = File("\xe9t\xe9.cpp");
  Loose.Write("\xe9t\xe9.cpp", "// latin-1 name\n");
  Loose.Write("Real.cpp", "// the link's file\n");
  Loose.Write("Other.cpp", "// where the link leads later\n");
  fs::create_symlink("Real.cpp", File("Link.cpp"));
  // A living host's copies are its own.
  auto Living = std::make_unique<ide::TIdeModel>();
  Living->KeepLooseRecoveryIn(Data.string());
  ASSERT_TRUE(Living->OpenFile(File("Note.cpp")));
  Living->ChangeBuffer(*Living->FindBuffer(File("Note.cpp")), "// the living host's\n");
  ASSERT_TRUE(EventsUntil([&] { return RecoveryCopiesUnder(Data).size() == 1; }));
  AnotherHostIsKilledWhileEditing(
      {{Latin, "// latin-1, changed\n"}, {File("Link.cpp"), "// through the link\n"}});
  // The copy was made while the link led to Real.cpp; now it leads to Other.cpp. The restore must
  // go by the real path kept in the copy, so the text is looked for under Real.cpp and Other.cpp
  // must not even be opened.
  fs::remove(File("Link.cpp"));
  fs::create_symlink("Other.cpp", File("Link.cpp"));

  Model.OfferLooseRecovery();
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(AskedOf[0], TWhose::LooseFiles);
  // Two and not three: the living host's lock keeps Note.cpp out of the list.
  EXPECT_EQ(Asked[0].size(), 2u);
  const ide::TBuffer *L = Model.FindBuffer(Latin), *R = Model.FindBuffer(File("Real.cpp"));
  ASSERT_TRUE(L && R);
  EXPECT_EQ(L->Text(), "// latin-1, changed\n");
  EXPECT_EQ(R->Text(), "// through the link\n");
  EXPECT_TRUE(L->Modified && R->Modified) << "restored, not saved";
  EXPECT_EQ(Model.FindBuffer(File("Other.cpp")), nullptr);
  EXPECT_EQ(Loose.Read("\xe9t\xe9.cpp"), "// latin-1 name\n");
  EXPECT_EQ(Loose.Read("Other.cpp"), "// where the link leads later\n");
  const ide::TBuffer *N = Model.FindBuffer(File("Note.cpp"));
  EXPECT_TRUE(!N || !N->Modified) << "the living host's work is not taken";
  // The restored text is this host's now, beside the living host's copy.
  EXPECT_EQ(RecoveryCopiesUnder(Data).size(), 3u);

  // Asked once a host, whatever project opens later.
  Model.OfferLooseRecovery();
  Reopen();
  EXPECT_EQ(Asked.size(), 1u);
  Model.DiscardChanges();
  Living.reset();
}

TEST_F(LooseRecoveryTest, KeptCopiesAreOfferedAtTheNextStartAndDiscardedOnesNever) {
  AnotherHostIsKilledWhileEditing({{File("Note.cpp"), "// lost work\n"}});
  // Each call stands for one start of a host: a new model, a single offer, then gone as the
  // function ends. It answers how often the question came up.
  const auto NextStart = [&](TAnswer Given) {
    auto Next = std::make_unique<ide::TIdeModel>();
    Next->KeepLooseRecoveryIn(Data.string());
    int Times = 0;
    Next->AskAboutRecovery = [&](const std::vector<std::string> &Files, TWhose Whose) {
      ++Times;
      EXPECT_EQ(Files, std::vector<std::string>{File("Note.cpp")});
      EXPECT_EQ(Whose, TWhose::LooseFiles);
      return Given;
    };
    Next->OfferLooseRecovery();
    const ide::TBuffer *B = Next->FindBuffer(File("Note.cpp"));
    EXPECT_TRUE(!B || !B->Modified);
    // Next was declared before Times and so outlives it; without this line its callback could
    // refer to a variable that is gone.
    Next->AskAboutRecovery = nullptr;
    return Times;
  };
  EXPECT_EQ(NextStart(TAnswer::Keep), 1);
  EXPECT_EQ(RecoveryCopiesUnder(Data).size(), 1u);
  EXPECT_EQ(NextStart(TAnswer::Discard), 1);
  EXPECT_FALSE(fs::exists(Data));
  // With Restore as the answer, a copy that had survived the discard would also turn up as a
  // modified buffer and fail the check inside NextStart.
  EXPECT_EQ(NextStart(TAnswer::Restore), 0);
  EXPECT_EQ(Loose.Read("Note.cpp"), "// as it was\n");
}

TEST_F(LooseRecoveryTest, ACopyMovesWithItsFileIntoTheProjectAndOutWithNothingLostOnTheWay) {
  // A file in a subfolder is the project's while it is open, and stays open
  // when it closes.
  fs::create_directories(P.Dir() / "sub");
  P.Write("sub/Note.cpp", "// as it was\n");
  const std::string Name = P.Path("sub/Note.cpp");
  ASSERT_TRUE(Model.OpenFile(Name));
  Model.ChangeBuffer(*Model.FindBuffer(Name), "// mine\n");
  ASSERT_TRUE(EventsUntil([&] { return OneRecoveryCopyHolds(P.Dir(), "// mine\n"); }));
  EXPECT_FALSE(fs::exists(Data));
  // An unsaved change to Unit2.cpp would have stopped this close. Note.cpp is in the project's
  // folder but no unit of it, so its buffer stays open and only its copy has to move.
  ASSERT_TRUE(Services.CloseProject()) << Model.MessageLines().back();
  ASSERT_NE(Model.FindBuffer(Name), nullptr);
  // At once, not a moment later: a kill now would find it.
  EXPECT_TRUE(testing_support::OneRecoveryCopyUnderHolds(Data, "// mine\n"));
  EXPECT_FALSE(fs::exists(P.Dir() / ".ide-recovery"));
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  // Opening may take the event loop a moment to move the copy back, so both conditions are awaited
  // together: the copy under the project and the data folder gone.
  ASSERT_TRUE(EventsUntil([&] { return OneRecoveryCopyHolds(P.Dir(), "// mine\n") && !fs::exists(Data); }));
}

TEST(RecoveryCopyFile, WhatIsWrittenReadsBackAndAnythingElseIsRefusedWithWhy) {
  // The text holds a zero byte, so its length of 6 is given: a, NUL, b, CR, LF, c. Without it the
  // string would end after the a.
  ide::TRecoveryCopy Copy{"sub/\xe9t\xe9.cpp", "/p/sub/\xe9t\xe9.cpp", {}, std::string("a\0b\r\nc", 6)};
  // The numbers are all different, so two swapped fields would show. The first fills eight bytes
  // with eight values, and the negative one checks that the sign survives.
  Copy.Disk = {true, false, 0x0102030405060708, 77, 123, -5};
  const std::string Heading = ide::RecoveryCopyHeading(Copy, Copy.Text.size());
  const std::string File = Heading + Copy.Text;
  ide::TResult<ide::TRecoveryCopy> Back = ide::ReadRecoveryCopy("x", File);
  ASSERT_TRUE(Back.Ok()) << Back.Error();
  EXPECT_EQ(Back.Value(), Copy);

  // Fourteen bytes are the 13 of "IDE-RECOVERY\n" and the format byte behind it. The four bytes a
  // case adds to them are read as a name's length, far more than the file holds.
  const std::string Names = Heading.substr(0, 14);
  struct TCase {
    std::string Bytes;
    const char *Why;
  } Cases[] = {
      {"", "it does not start as one"},
      {"IDE-RECOVERY\n", "a format this host does not know"},
      {"IDE-RECOVERY\n\x02", "a format this host does not know"},
      {Names + std::string("\xff\xff\xff\x7f", 4), "a name runs past its end"},
      {File.substr(0, Heading.size() - 3), "cut short"},
      {File.substr(0, File.size() - 1), "its text is not as long as it says"},
      {File + "x", "its text is not as long as it says"},
  };
  for (const TCase &C : Cases) {
    const ide::TResult<ide::TRecoveryCopy> R = ide::ReadRecoveryCopy("x", C.Bytes);
    ASSERT_FALSE(R.Ok()) << C.Why;
    EXPECT_EQ(R.Error(), std::string("x: not a recovery copy (") + C.Why + ")");
  }
  // A name no file has: relative where a full path belongs, or too long.
  ide::TRecoveryCopy Relative = Copy;
  Relative.RealPath = "p/x.cpp";
  EXPECT_FALSE(
      ide::ReadRecoveryCopy("x", ide::RecoveryCopyHeading(Relative, Copy.Text.size()) + Copy.Text).Ok());
  ide::TRecoveryCopy Long = Copy;
  // One character over the limit. The refusal is an empty heading, so a caller has to check for
  // that before it writes a copy.
  Long.Entry.assign(ide::RecoveryNameLimit + 1, 'a');
  EXPECT_TRUE(ide::RecoveryCopyHeading(Long, 0).empty());
}
