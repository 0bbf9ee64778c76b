// The trace of a scripted session: every AddRef and Release of an interface
// the add-in holds is a line with the count it leaves, so that the lines of
// each interface count down to one release to zero, as the ledger counts.
#include "menudlg_fixture.h"

using namespace menudlg_test;

TEST_F(SessionTest, EveryAddRefAndReleaseIsTracedWithTheCountTheLedgerKeeps) {
  // A module notifier window takes a reference of its own on the module, and gives it back
  // when it closes; the dialogs release what they were handed once each.
  Play(OpenPage("Inspect") + "click EnumProjectUnits\n"
                             "double rEnumProjectUnits 1\n"
                             "form \"Form1\"\n"
                             "page \"Notify\"\n"
                             "click btnAddNotifier\n"
                             // The ledger's counts mid-session are the ones the lines add up to.
                             "expect-traced-counts\n"
                             "window \"Form1\"\n"
                             "close\n"
                             "expect-traced-counts\n"
                             "window\n"
                             "page \"Inspect\"\n"
                             "click GetEditorInterface\n"
                             "form \"Editor Interface\"\n"
                             "expect-traced-counts\n"
                             "key Esc\n"
                             "key Esc\n"
                             "form \"Tool Services\"\n"
                             "expect-trace \"#* module.AddRef() -> 2\"\n"
                             "expect-trace \"#* module.Release() -> 1\"\n"
                             "expect-trace \"#* module.Release() -> 0\"\n"
                             "key Esc\n");
  const std::map<std::string, TTracedCount> Counts = TracedCounts(Session->Api.Tracer.Lines());
  ASSERT_FALSE(Counts.empty());
  for (const auto &[Id, C] : Counts) {
    EXPECT_TRUE(C.Steady) << Id << ": a traced count is not the one its lines add up to";
    EXPECT_EQ(C.Count, 0) << Id;
    EXPECT_EQ(C.ToZero, 1) << Id << " is released to zero once";
  }
}
