// The trace, the ledger and fault injection, on what packages see.
#include "ide_ledger.h"
#include "ide_session.h"
#include "session_fixture.h"
#include "test_app.h"
#include "vcl_logmemo.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

struct LayerTest : IdeSessionTest {
  ota::TIToolServices *T = nullptr;
  void SetUp() override {
    IdeSessionTest::SetUp();
    if (HasFatalFailure())
      return;
    // The proxy and not the host's own services: calls made through it are the ones traced,
    // counted and open to injected faults.
    T = &S->ServicesProxy;
    // The ledger outlives a session, so faults counted in an earlier test would upset the counts
    // here.
    ide::TLedger::Instance().ClearFaults();
  }
  void TearDown() override {
    // The session goes first, so that faults noted while it is taken down are cleared as well.
    S.reset();
    ide::TLedger::Instance().ClearFaults();
  }
  // The trace must hold at least one line, as back() on an empty list is undefined.
  std::string Last() const { return S->Api.Tracer.Lines().back(); }
};

} // namespace

TEST_F(LayerTest, TraceLinesShowArgumentsAndResults) {
  T->OpenFile("Unit2.cpp");
  EXPECT_EQ(Last(), "ToolServices.OpenFile(\"Unit2.cpp\") -> true");
  // A call with an index out of range is traced like the others, with its empty answer in quotes.
  T->GetUnitName(-1);
  EXPECT_EQ(Last(), "ToolServices.GetUnitName(-1) -> \"\"");
  ota::TIModuleInterface *M = T->GetModuleInterface("Unit2.cpp");
  const std::string Got = Last();
  EXPECT_EQ(Got.rfind("ToolServices.GetModuleInterface(\"Unit2.cpp\") -> #", 0), 0u) << Got;
  EXPECT_NE(Got.find(" module"), std::string::npos) << Got;
  // Skips the three characters of the arrow and its space, leaving the number and the kind, such
  // as #5 module, which is how later lines on this object begin.
  const std::string Id = Got.substr(Got.find("-> ") + 3);
  M->Save(true);
  EXPECT_EQ(Last(), Id + ".Save(true) -> true");
  ota::TIEditorInterface *E = M->GetEditorInterface();
  ota::TIEditWriter *W = E->CreateWriter();
  W->Insert("a\"b");
  // A quote inside an argument is written with a backslash, so the end of the argument stays
  // clear.
  EXPECT_NE(Last().find(".Insert(\"a\\\"b\") -> true"), std::string::npos) << Last();
  // Each release answers 0, which shows that the getters handed out one reference apiece.
  EXPECT_EQ(W->Release(), 0);
  EXPECT_NE(Last().find(".Release() -> 0"), std::string::npos);
  EXPECT_EQ(E->Release(), 0);
  EXPECT_EQ(M->Release(), 0);
  EXPECT_EQ(ide::TLedger::Instance().Report(), "");
}

TEST_F(LayerTest, TheLedgerReportsALeakAndAReleasePastZero) {
  ota::TIModuleInterface *Leaked = T->GetModuleInterface("Unit1.cpp");
  ASSERT_NE(Leaked, nullptr);
  const std::string Report = ide::TLedger::Instance().Report();
  EXPECT_NE(Report.find("leak: #"), std::string::npos) << Report;
  EXPECT_NE(Report.find("module with 1 reference(s), from ToolServices.GetModuleInterface(\"Unit1.cpp\")"),
            std::string::npos)
      << Report;
  // The host's module behind the proxy lives as long as the proxy: one line.
  EXPECT_EQ(Report.find("leak: #", Report.find("leak: #") + 1), std::string::npos) << Report;
  // Two objects are alive, the proxy and the host's module behind it, though the report gives them
  // a single line.
  EXPECT_EQ(ide::TLedger::Instance().Live(true).size(), 2u);

  // Every reference taken and given back is a line with the count it leaves; a release past zero
  // and a call on a released interface are lines at the moment they happen.
  const std::string Obtained = Last();
  ASSERT_NE(Obtained.find("GetModuleInterface"), std::string::npos) << Obtained;
  // The found place plus 3 is the # itself, so Id runs from there to the next space and holds the
  // number without the kind.
  const std::size_t IdAt = Obtained.find("-> #") + 3;
  const std::string Id = Obtained.substr(IdAt, Obtained.find(' ', IdAt) - IdAt);
  EXPECT_EQ(Leaked->AddRef(), 2);
  EXPECT_EQ(Last(), Id + " module.AddRef() -> 2");
  EXPECT_EQ(Leaked->Release(), 1);
  EXPECT_EQ(Last(), Id + " module.Release() -> 1");
  // The last reference goes here; the calls on Leaked after this one are made on a released
  // interface on purpose.
  EXPECT_EQ(Leaked->Release(), 0);
  EXPECT_EQ(Last(), Id + " module.Release() -> 0");
  EXPECT_EQ(Leaked->Release(), 0) << "caught, not a crash";
  EXPECT_EQ(Last(), Id + " module.Release() (released past zero)");
  ASSERT_EQ(ide::TLedger::Instance().Faults().size(), 1u);
  EXPECT_NE(ide::TLedger::Instance().Faults()[0].find("released past zero"), std::string::npos);
  // Calls on what was released are caught too.
  EXPECT_FALSE(Leaked->Save(true));
  EXPECT_EQ(Last(), Id + " module.Save(true) (on a released interface)");
  EXPECT_EQ(Leaked->AddRef(), 0);
  EXPECT_EQ(Last(), Id + " module.AddRef() (on a released interface)");
  // One for the release past zero, one for Save and one for AddRef.
  EXPECT_EQ(ide::TLedger::Instance().Faults().size(), 3u);
  // And with the trace off, when a call takes the short way.
  S->Api.Tracing = false;
  EXPECT_FALSE(Leaked->Save(true));
  // The fault is counted even though no line is written for the call.
  EXPECT_EQ(ide::TLedger::Instance().Faults().size(), 4u);
  S->Api.Tracing = true;
  EXPECT_EQ(ide::TLedger::Instance().LiveCount(), 0u);
}

namespace {

// A host that keeps a reference of its own to every module it hands out.
class TKeepingServices : public ide::THostServices {
public:
  using THostServices::THostServices;
  ota::TIModuleInterface *GetModuleInterface(const std::string &FileName) override {
    ota::TIModuleInterface *Module = THostServices::GetModuleInterface(FileName);
    if (Module) {
      // The added reference is the host's own. It keeps the module alive after the proxy has
      // released the one it was handed.
      Module->AddRef();
      Kept.push_back(Module);
    }
    return Module;
  }
  // Nothing releases these on destruction; the test gives them back itself.
  std::vector<ota::TIModuleInterface *> Kept;
};

} // namespace

TEST_F(LayerTest, AHostObjectThatOutlivesItsProxyIsReportedAsALeak) {
  // Made before the proxy, which refers to it and so has to be destroyed first.
  TKeepingServices Keeping{S->Model};
  ide::TServicesProxy Proxy{Keeping, S->Api};
  ota::TIModuleInterface *Module = Proxy.GetModuleInterface("Unit1.cpp");
  ASSERT_NE(Module, nullptr);
  ASSERT_EQ(Keeping.Kept.size(), 1u);
  // The 0 is the proxy's count. The host's module behind it still has the reference in Kept, and
  // that is the leak reported next.
  EXPECT_EQ(Module->Release(), 0);
  const std::string Report = ide::TLedger::Instance().Report();
  EXPECT_NE(Report.find("module with 1 reference(s), from held by #"), std::string::npos) << Report;
  // Once the kept reference is back the ledger is clear, so the leak came from that reference
  // alone.
  EXPECT_EQ(Keeping.Kept[0]->Release(), 0);
  EXPECT_EQ(ide::TLedger::Instance().Report(), "");
}

TEST_F(LayerTest, FaultsMakeOperationsAnswerNothing) {
  // A bare operation name picks the fault here; further down module.Save names the kind of object
  // as well.
  S->Api.Faults.Set("GetMainMenu", true);
  EXPECT_EQ(T->GetMainMenu(), nullptr);
  EXPECT_EQ(Last(), "ToolServices.GetMainMenu() -> nil (fault)");
  S->Api.Faults.Set("module.Save", true);
  // Taken before GetModuleInterface is made to fail, so that there is a module to call Save on.
  ota::TIModuleInterface *M = T->GetModuleInterface("Unit2.cpp");
  EXPECT_FALSE(M->Save(false));
  // Another operation on the same module still answers for itself while Save is made to fail.
  EXPECT_TRUE(M->IsProjectModule() == false);
  S->Api.Faults.Set("GetModuleInterface", true);
  EXPECT_EQ(T->GetModuleInterface("Unit2.cpp"), nullptr);
  EXPECT_EQ(T->GetUnitCount(), 3) << "only the chosen operations fail";
  // Turns this one fault off; the other two stay set.
  S->Api.Faults.Set("GetMainMenu", false);
  ota::TIMainMenuIntf *Menu = T->GetMainMenu();
  ASSERT_NE(Menu, nullptr);
  EXPECT_EQ(Menu->Release(), 0);
  EXPECT_EQ(M->Release(), 0);
}

TEST_F(LayerTest, TheTraceWindowShowsNewLinesThroughItsFilter) {
  ide::TTraceWindow *W = S->Window->TraceWindow();
  ASSERT_NE(W, nullptr);
  auto *Text = W->findChild<vcl::TLogMemo *>("TraceText");
  auto *Filter = W->findChild<QLineEdit *>("TraceFilter");
  T->GetUnitCount();
  T->OpenFile("Unit2.cpp");
  W->Refresh();
  EXPECT_TRUE(Text->toPlainText().contains("GetUnitCount() -> 3"));
  // The filter ignores case and applies at once to the lines already shown, with no Refresh
  // between.
  Filter->setText("openfile");
  EXPECT_EQ(Text->toPlainText(), "ToolServices.OpenFile(\"Unit2.cpp\") -> true");
  T->OpenFile("Unit2.h");
  T->GetUnitCount();
  W->Refresh();
  // Two of the three calls since Clear or start-up that matter here are OpenFile; the GetUnitCount
  // made after the filter was set is held back.
  EXPECT_EQ(Text->Lines().LineCount(), 2) << Text->toPlainText().toStdString();
  // Empties the tracer as well as the window, so the old lines cannot return with the next
  // Refresh.
  W->findChild<QPushButton *>("TraceClear")->click();
  EXPECT_EQ(Text->toPlainText(), "");
  EXPECT_TRUE(S->Api.Tracer.Lines().empty());
}

TEST_F(LayerTest, TheTraceWindowKeepsTheLinesItShowedAfterTheTracerLetsThemGo) {
  ide::TTraceWindow *W = S->Window->TraceWindow();
  auto *Text = W->findChild<vcl::TLogMemo *>("TraceText");
  // End grows by one with each line recorded, so this marks where the calls below begin.
  const std::uint64_t Before = S->Api.Tracer.End();
  W->Refresh();
  // Half as many calls again as the tracer keeps, so that its oldest lines are sure to be dropped.
  const std::size_t Calls = ide::TTracer::Kept * 3 / 2;
  for (std::size_t I = 0; I < Calls; ++I) {
    T->GetUnitName(int(I % 3));
    // As the window's poll would, a few times while the calls go on.
    if (I % 10000 == 0)
      W->Refresh();
  }
  W->Refresh();
  // The first line still held lies beyond the first calls made here, so what the window shows of
  // those can come only from its own copy.
  ASSERT_GT(S->Api.Tracer.First(), Before + 1) << "the tracer let the oldest lines go";
  const vcl::TMemoText &Lines = Text->Lines();
  ASSERT_GE(Lines.LineCount(), Calls);
  // Takes a single line out of the memo without building its whole text.
  const auto LineAt = [&Lines](std::size_t N) { return Lines.Span({N, 0}, {N, Lines.LineLength(N)}); };
  const std::size_t FirstCall = Lines.LineCount() - Calls;
  for (std::size_t N : {FirstCall, FirstCall + 1, FirstCall + 2, Lines.LineCount() - 1})
    EXPECT_TRUE(
        LineAt(N).startsWith("ToolServices.GetUnitName(" + QString::number((N - FirstCall) % 3) + ")"))
        << N << ": " << LineAt(N).toStdString();
}

TEST_F(LayerTest, TheTraceWindowShowsTheCallsSoFarTheMomentItOpens) {
  T->GetUnitCount();
  // Refresh is not called in this test, so opening the window has to bring in the lines by itself.
  S->Window->findChild<QAction *>("ViewTraceItem")->trigger();
  ide::TTraceWindow *W = S->Window->TraceWindow();
  auto *Text = W->findChild<vcl::TLogMemo *>("TraceText");
  EXPECT_TRUE(W->isVisible());
  EXPECT_TRUE(Text->toPlainText().contains("ToolServices.GetUnitCount() -> 3"))
      << Text->toPlainText().toStdString();
  // Hidden, it is not polled; shown again, it is up to date at once.
  W->hide();
  T->GetUnitName(1);
  S->Window->findChild<QAction *>("ViewTraceItem")->trigger();
  EXPECT_TRUE(Text->toPlainText().contains("ToolServices.GetUnitName(1)"))
      << Text->toPlainText().toStdString();
}

TEST_F(LayerTest, TheTraceWindowsRecordBoxTurnsTheRecordingOffAndOn) {
  ide::TTraceWindow *W = S->Window->TraceWindow();
  ASSERT_NE(W, nullptr);
  auto *Record = W->findChild<QCheckBox *>("TraceRecord");
  ASSERT_NE(Record, nullptr);
  EXPECT_TRUE(Record->isChecked()) << "a host records from its start";
  T->GetUnitCount();
  // The end mark and not the number of lines, as it moves with each line recorded.
  const std::uint64_t Before = S->Api.Tracer.End();
  Record->click();
  EXPECT_FALSE(S->Api.Tracing);
  EXPECT_EQ(T->GetUnitCount(), 3);
  ota::TIModuleInterface *Module = T->GetModuleInterface("Unit2.cpp");
  ASSERT_NE(Module, nullptr);
  EXPECT_EQ(Module->Release(), 0);
  EXPECT_EQ(S->Api.Tracer.End(), Before) << "nothing is recorded with the box off";
  // A fault still answers while nothing is recorded.
  S->Api.Faults.Set("GetUnitCount", true);
  // A failed operation that returns a number answers 0, where one that returns an interface
  // answers null.
  EXPECT_EQ(T->GetUnitCount(), 0);
  S->Api.Faults.Set("GetUnitCount", false);
  EXPECT_EQ(S->Api.Tracer.End(), Before);
  Record->click();
  EXPECT_TRUE(S->Api.Tracing);
  T->GetUnitName(1);
  // Exactly one more: neither the calls made with the box off nor the switching itself adds a
  // line.
  EXPECT_EQ(S->Api.Tracer.End(), Before + 1);
  EXPECT_NE(Last().find("ToolServices.GetUnitName(1)"), std::string::npos) << Last();
}
