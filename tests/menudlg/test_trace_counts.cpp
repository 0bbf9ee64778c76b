// The trace of a scripted session: every AddRef and Release of an interface
// the add-in holds is a line with the count it leaves, so that the lines of
// each interface count down to one release to zero, as the ledger counts.
#include "menudlg_fixture.h"

#include <map>
#include <regex>

using namespace menudlg_test;

namespace {

struct TCounts {
  int Count = 1; // an interface comes with one reference
  int ToZero = 0;
  bool Steady = true;
};

// The count each interface of the trace is left with, from its AddRef and Release lines.
std::map<std::string, TCounts> CountsOf(const std::vector<std::string> &Lines) {
  static const std::regex Line(R"(^(#\d+) [a-z ]+\.(AddRef|Release)\(\) -> (-?\d+)$)");
  std::map<std::string, TCounts> Out;
  for (const std::string &L : Lines) {
    std::smatch M;
    if (!std::regex_match(L, M, Line))
      continue;
    TCounts &C = Out[M[1]];
    C.Count += M[2] == "AddRef" ? 1 : -1;
    C.Steady = C.Steady && std::stoi(M[3]) == C.Count;
    C.ToZero += C.Count == 0;
  }
  return Out;
}

} // namespace

TEST_F(SessionTest, EveryAddRefAndReleaseIsTracedWithTheCountTheLedgerKeeps) {
  // A module notifier window takes a reference of its own on the module, and gives it back
  // when it closes; the dialogs release what they were handed once each.
  Play(OpenPage("Inspect") + "click EnumProjectUnits\n"
                             "double rEnumProjectUnits 1\n"
                             "form \"Form1\"\n"
                             "page \"Notify\"\n"
                             "click btnAddNotifier\n"
                             "window \"Form1\"\n"
                             "close\n"
                             "window\n"
                             "page \"Inspect\"\n"
                             "click GetEditorInterface\n"
                             "form \"Editor Interface\"\n"
                             "key Esc\n"
                             "key Esc\n"
                             "form \"Tool Services\"\n"
                             "expect-trace \"#* module.AddRef() -> 2\"\n"
                             "expect-trace \"#* module.Release() -> 1\"\n"
                             "expect-trace \"#* module.Release() -> 0\"\n"
                             "key Esc\n");
  const std::map<std::string, TCounts> Counts = CountsOf(Session->Api.Tracer.Lines());
  ASSERT_FALSE(Counts.empty());
  for (const auto &[Id, C] : Counts) {
    EXPECT_TRUE(C.Steady) << Id << ": a traced count is not the one its lines add up to";
    EXPECT_EQ(C.Count, 0) << Id;
    EXPECT_EQ(C.ToZero, 1) << Id << " is released to zero once";
  }
}
