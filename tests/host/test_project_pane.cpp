// The project pane follows the project: units added, removed, renamed and
// created show at once, open and modified files are marked, what the user
// folded stays folded, and activating an item asks for its file. On a project
// of thousands of units the view shows what a fully open tree shows.
#include "host_fixture.h"
#include "ide_projectpane.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QScrollBar>

#include <functional>

namespace {

// The caption as the user sees it, with the " *" of a modified file included, so comparing
// captions also checks that mark.
std::string Text(const QModelIndex &Index) { return Index.data(Qt::DisplayRole).toString().toStdString(); }
bool Bold(const QModelIndex &Index) { return Index.data(Qt::FontRole).value<QFont>().bold(); }

// The tree as text: "caption[children]", children separated by ", ".
std::string Tree(const QAbstractItemModel &M, const QModelIndex &Parent = QModelIndex()) {
  std::string Out;
  for (int I = 0; I < M.rowCount(Parent); ++I) {
    const QModelIndex Item = M.index(I, 0, Parent);
    // No separator goes before the first item; later ones get "; " at the top level and ", " below
    // it, as in "Project1[Project1.cpp, Project1.res]".
    Out += (I ? Parent.isValid() ? ", " : "; " : "") + Text(Item);
    if (M.rowCount(Item) > 0)
      Out += "[" + Tree(M, Item) + "]";
  }
  return Out;
}

std::string Tree(const ide::TProjectPane &Pane) { return Tree(*Pane.model()); }

// The rows of the tree were every item open but the folded ones, in order.
void Flatten(const ide::TProjectPane &Pane, const QModelIndex &Parent, std::vector<QModelIndex> &Rows) {
  // A parent is added before its children, which is the order a tree view shows. IsFolded is asked
  // rather than isExpanded, because the pane may leave an unfolded item unexpanded while it is out
  // of view.
  const QAbstractItemModel &M = *Pane.model();
  for (int I = 0; I < M.rowCount(Parent); ++I) {
    const QModelIndex Item = M.index(I, 0, Parent);
    Rows.push_back(Item);
    if (!Pane.IsFolded(Item))
      Flatten(Pane, Item, Rows);
  }
}

// The rows in view, top to bottom.
std::vector<QModelIndex> Shown(const ide::TProjectPane &Pane) {
  std::vector<QModelIndex> Rows;
  // Starts at the item in the top left corner and walks down until a row begins below the
  // viewport, so a last row cut off by the edge still counts. An empty pane has no item there and
  // gives an empty list.
  for (QModelIndex I = Pane.indexAt(QPoint(0, 0));
       I.isValid() && Pane.visualRect(I).top() < Pane.viewport()->height(); I = Pane.indexBelow(I))
    Rows.push_back(I);
  return Rows;
}

// What is in view is a run of the rows of the open tree; answers where it starts.
long ShownRunOfOpenTree(const ide::TProjectPane &Pane) {
  // Compares the two lists as indexes, not captions. A result of 0 means scrolled to the top; -1
  // means nothing in view or a view that skips or misplaces a row, as it does when a visible item
  // was not yet expanded.
  std::vector<QModelIndex> All;
  Flatten(Pane, QModelIndex(), All);
  const std::vector<QModelIndex> View = Shown(Pane);
  if (View.empty())
    return -1;
  const auto At = std::find(All.begin(), All.end(), View.front());
  // The length is checked first because this form of std::equal reads as many rows from At as View
  // holds, past the end if fewer remain.
  if (At == All.end() || std::size_t(All.end() - At) < View.size() ||
      !std::equal(View.begin(), View.end(), At))
    return -1;
  return At - All.begin();
}

void Press(ide::TProjectPane &Pane, Qt::Key Key) {
  QKeyEvent Event(QEvent::KeyPress, Key, Qt::NoModifier);
  QApplication::sendEvent(&Pane, &Event);
}

// The pane on screen at the size of the main window's.
void Show(ide::TProjectPane &Pane) {
  Pane.resize(220, 400);
  Pane.show();
  QApplication::processEvents();
}

} // namespace

TEST_F(HostTest, TheProjectPaneFollowsUnitsAddedRemovedRenamedAndCreated) {
  ide::TProjectPane Pane(Model);
  Show(Pane);
  EXPECT_EQ(Tree(Pane), "Project1[Project1.cpp, Unit1[Unit1.cpp, Unit1.h, Form1 (Unit1.dfm)], "
                        "Unit2[Unit2.cpp, Unit2.h], Project1.res]");

  // No file or form name is given and cmUnNamed is set, so the host picks them: Unit3 and Form2,
  // the next free after Unit2 and Form1.
  ota::TIModuleInterface *New =
      Services.CreateModuleEx("", "", "TForm", "", nullptr, nullptr,
                              ota::cmNewUnit | ota::cmNewForm | ota::cmUnNamed | ota::cmAddToProject);
  ASSERT_NE(New, nullptr) << Model.MessageLines().back();
  ReleaseLast(New);
  EXPECT_EQ(Tree(Pane),
            "Project1[Project1.cpp, Unit1[Unit1.cpp, Unit1.h, Form1 (Unit1.dfm)], "
            "Unit2[Unit2.cpp, Unit2.h], Unit3[Unit3.cpp, Unit3.h, Form2 (Unit3.dfm)], Project1.res]");
  EXPECT_TRUE(Pane.isExpanded(Pane.FindIndex(P.Path("Unit3.cpp"), ide::TProjectPane::Unit)))
      << "open, as all are";
  EXPECT_GE(ShownRunOfOpenTree(Pane), 0);

  ota::TIModuleInterface *M = Services.GetModuleInterface("Unit1.cpp");
  ASSERT_TRUE(M->Rename("Main"));
  ReleaseLast(M);
  EXPECT_EQ(Tree(Pane),
            "Project1[Project1.cpp, Main[Main.cpp, Main.h, Form1 (Main.dfm)], "
            "Unit2[Unit2.cpp, Unit2.h], Unit3[Unit3.cpp, Unit3.h, Form2 (Unit3.dfm)], Project1.res]");

  ASSERT_TRUE(Model.RemoveFromProject("Unit2.cpp"));
  EXPECT_EQ(Tree(Pane), "Project1[Project1.cpp, Main[Main.cpp, Main.h, Form1 (Main.dfm)], "
                        "Unit3[Unit3.cpp, Unit3.h, Form2 (Unit3.dfm)], Project1.res]");
  // Added again, Unit2 goes behind Unit3 rather than back to its old place, and the resource file
  // stays last.
  ASSERT_TRUE(Model.AddToProject("Unit2.cpp", ""));
  EXPECT_EQ(Tree(Pane),
            "Project1[Project1.cpp, Main[Main.cpp, Main.h, Form1 (Main.dfm)], "
            "Unit3[Unit3.cpp, Unit3.h, Form2 (Unit3.dfm)], Unit2[Unit2.cpp, Unit2.h], Project1.res]");
  EXPECT_EQ(ShownRunOfOpenTree(Pane), 0) << "the whole tree, open";
  // Fourteen rows: the project, its main source and the resource file make 3, Main and Unit3 with
  // forms 4 each, and Unit2 without one 3.
  EXPECT_EQ(Shown(Pane).size(), 14u);

  // The pane outlives the project. With none open its tree must be empty and a lookup must give an
  // invalid index, not one into the old tree.
  ASSERT_TRUE(Services.CloseProject());
  EXPECT_EQ(Tree(Pane), "");
  EXPECT_FALSE(Pane.FindIndex(P.Path("Unit3.cpp"), ide::TProjectPane::Unit).isValid());
  EXPECT_FALSE(Pane.grab().isNull()) << "an empty pane paints";
  ASSERT_TRUE(Services.OpenProject(P.Dir().string()));
  EXPECT_EQ(Pane.model()->rowCount(), 1);
  EXPECT_EQ(ShownRunOfOpenTree(Pane), 0);
}

TEST_F(HostTest, AProjectOfNoUnitsShowsItsMainSourceAndResources) {
  P.Write("Project1.cpp", "#include <vcl.h>\r\nUSERES(\"Project1.res\");\r\nWINAPI WinMain(HINSTANCE, "
                          "HINSTANCE, LPSTR, int)\r\n{\r\n}\r\n");
  ASSERT_TRUE(Services.CloseProject());
  ide::TProjectPane Pane(Model);
  EXPECT_EQ(Tree(Pane), "");
  ASSERT_TRUE(Services.OpenProject(P.Dir().string())) << Model.MessageLines().back();
  Show(Pane);
  EXPECT_EQ(Tree(Pane), "Project1[Project1.cpp, Project1.res]");
  EXPECT_EQ(Shown(Pane).size(), 3u);
  EXPECT_FALSE(Pane.FindIndex(P.Path("Unit1.cpp"), ide::TProjectPane::Unit).isValid());
}

TEST_F(HostTest, TheProjectPaneMarksOpenAndModifiedFilesAndTellsOnlyOfThoseItems) {
  ide::TProjectPane Pane(Model);
  std::vector<std::string> Told;
  // Captions are taken while the signal is being delivered, so Told holds what each item showed at
  // that moment. A range is spelled out row by row, which would expose a signal covering more than
  // the changed item.
  QObject::connect(Pane.model(), &QAbstractItemModel::dataChanged,
                   [&Told](const QModelIndex &From, const QModelIndex &To) {
                     for (int Row = From.row(); Row <= To.row(); ++Row)
                       Told.push_back(Text(From.siblingAtRow(Row)));
                   });
  ASSERT_TRUE(Model.OpenFile("Unit2.cpp"));
  // A plain index like this is good only while no rows are added or removed. Opening, changing and
  // saving files alters item data alone, so it serves to the end of the test.
  const QModelIndex Source = Pane.FindIndex(P.Path("Unit2.cpp"), ide::TProjectPane::Source);
  ASSERT_TRUE(Source.isValid());
  EXPECT_TRUE(Bold(Source)) << "open";
  EXPECT_FALSE(Bold(Pane.FindIndex(P.Path("Unit2.cpp"), ide::TProjectPane::Unit)))
      << "the unit is not a file";
  EXPECT_FALSE(Bold(Pane.FindIndex(P.Path("Unit2.h"), ide::TProjectPane::Header)));
  EXPECT_TRUE(Bold(Pane.FindIndex(P.Path("Project1.cpp"), ide::TProjectPane::Source)))
      << "the project opened it";
  EXPECT_FALSE(Bold(Pane.FindIndex(P.Path("Project1.cpp"), ide::TProjectPane::Project)));
  // One entry shows that neither the unit, the header nor the whole tree was announced along with
  // the source.
  EXPECT_EQ(Told, std::vector<std::string>{"Unit2.cpp"});

  Told.clear();
  Model.ChangeBuffer(*Model.FindBuffer("Unit2.cpp"), "// changed\r\n");
  EXPECT_EQ(Text(Source), "Unit2.cpp *");
  // The buffer is modified already, so this second change alters nothing on show and must send no
  // signal.
  Model.ChangeBuffer(*Model.FindBuffer("Unit2.cpp"), "// changed again\r\n");
  EXPECT_EQ(Told, std::vector<std::string>{"Unit2.cpp *"}) << "once, when the mark came";
  ASSERT_TRUE(Model.SaveFile(*Model.FindBuffer("Unit2.cpp")));
  EXPECT_EQ(Text(Source), "Unit2.cpp");
  EXPECT_TRUE(Bold(Source));

  Told.clear();
  ASSERT_TRUE(Model.OpenFile("Unit1.dfm"));
  EXPECT_TRUE(Bold(Pane.FindIndex(P.Path("Unit1.dfm"), ide::TProjectPane::Form)));
  EXPECT_EQ(Text(Pane.FindIndex(P.Path("Unit1.dfm"), ide::TProjectPane::Form)), "Form1 (Unit1.dfm)");
  ASSERT_TRUE(Model.CloseFile(P.Path("Unit2.cpp")));
  EXPECT_FALSE(Bold(Source)) << "closed";
  EXPECT_EQ(Told, (std::vector<std::string>{"Form1 (Unit1.dfm)", "Unit2.cpp"}));
}

TEST_F(HostTest, WhatTheUserFoldedStaysFoldedWhenTheProjectChanges) {
  ide::TProjectPane Pane(Model);
  Show(Pane);
  // Looked up afresh at each use, since units coming and going would leave a kept index stale.
  const auto UnitItem = [&](const char *File) {
    return Pane.FindIndex(P.Path(File), ide::TProjectPane::Unit);
  };
  ASSERT_TRUE(Pane.isExpanded(UnitItem("Unit1.cpp")));
  Pane.setExpanded(UnitItem("Unit1.cpp"), false);
  ASSERT_TRUE(Model.RemoveFromProject("Unit2.cpp"));
  ASSERT_TRUE(Model.AddToProject("Unit2.cpp", ""));
  QApplication::processEvents();
  EXPECT_FALSE(Pane.isExpanded(UnitItem("Unit1.cpp")));
  EXPECT_TRUE(Pane.IsFolded(UnitItem("Unit1.cpp")));
  EXPECT_TRUE(Pane.isExpanded(UnitItem("Unit2.cpp")));
  EXPECT_TRUE(Pane.isExpanded(Pane.model()->index(0, 0)));
  EXPECT_EQ(ShownRunOfOpenTree(Pane), 0);

  // Opened again, it stays open after the next change.
  Pane.setExpanded(UnitItem("Unit1.cpp"), true);
  // Folding the project hides Unit1 but must not fold it: once the project is open again, Unit1
  // has to be open as it was left.
  Pane.setExpanded(Pane.model()->index(0, 0), false);
  ASSERT_TRUE(Model.RemoveFromProject("Unit2.cpp"));
  QApplication::processEvents();
  EXPECT_EQ(Shown(Pane).size(), 1u) << "the project folded";
  Pane.setExpanded(Pane.model()->index(0, 0), true);
  EXPECT_TRUE(Pane.isExpanded(UnitItem("Unit1.cpp")));
  EXPECT_EQ(ShownRunOfOpenTree(Pane), 0);
  // Seven rows: the project, its main source, Unit1 with its three files, and the resource file.
  // Unit2 is out of the project by now.
  EXPECT_EQ(Shown(Pane).size(), 7u);
}

TEST_F(HostTest, ActivatingAnItemOfTheProjectPaneAsksForItsFile) {
  ide::TProjectPane Pane(Model);
  std::vector<std::pair<std::string, int>> Asked;
  QObject::connect(&Pane, &ide::TProjectPane::Activated,
                   [&Asked](const std::string &File, int Kind) { Asked.emplace_back(File, Kind); });
  Show(Pane);
  // A file name alone does not single out an item: Unit1.cpp belongs both to a Unit item and to
  // the Source item under it. So FindIndex takes a kind, and the signal passes it on.
  for (auto [File, Kind] :
       {std::pair{"Unit1.dfm", ide::TProjectPane::Form}, std::pair{"Unit2.h", ide::TProjectPane::Header},
        std::pair{"Unit1.cpp", ide::TProjectPane::Unit},
        std::pair{"Project1.res", ide::TProjectPane::Resources}}) {
    Pane.setCurrentIndex(Pane.FindIndex(P.Path(File), Kind));
    Press(Pane, Qt::Key_Return);
  }
  using ide::TProjectPane;
  EXPECT_EQ(Asked,
            (std::vector<std::pair<std::string, int>>{{P.Path("Unit1.dfm"), TProjectPane::Form},
                                                      {P.Path("Unit2.h"), TProjectPane::Header},
                                                      {P.Path("Unit1.cpp"), TProjectPane::Unit},
                                                      {P.Path("Project1.res"), TProjectPane::Resources}}));
}

// A project of many units, some with forms.
template <int N, bool Resources = true> class ProjectPaneOf : public HostTest {
protected:
  static constexpr int Units = N;
  // The main source is written before the base SetUp, which opens the project, and the pane comes
  // last so that it finds the project there. The units' own files are not written; the tree shows
  // their names all the same.
  void SetUp() override {
    std::string Main =
        Resources ? "#include <vcl.h>\r\nUSERES(\"Project1.res\");\r\n" : "#include <vcl.h>\r\n";
    // Every third unit has a form. Three units thus take 3 + 3 + 4 = 10 rows of the open tree, and
    // 3000 units 10,000, besides the project, its main source and any resource file.
    for (int I = 1; I <= Units; ++I)
      Main += I % 3 ? "USEUNIT(\"U" + std::to_string(I) + ".cpp\");\r\n"
                    : "USEFORM(\"U" + std::to_string(I) + ".cpp\", F" + std::to_string(I) + ");\r\n";
    P.Write("Project1.cpp", Main + "WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)\r\n{\r\n}\r\n");
    HostTest::SetUp();
    Pane = std::make_unique<ide::TProjectPane>(Model);
    Show(*Pane);
  }
  void Scroll(int Value) {
    Pane->verticalScrollBar()->setValue(Value);
    QApplication::processEvents();
  }
  // The bar counts rows, not pixels, and its value may change by more than a scroll asked for when
  // rows above the view open. So tests read it anew before each relative move.
  int Value() const { return Pane->verticalScrollBar()->value(); }
  std::unique_ptr<ide::TProjectPane> Pane;
};
using LargeProjectPane = ProjectPaneOf<3000>;
// Long enough for many pages, short enough that a tree view opened all along
// (which Qt makes slower the more items are open) is a quick oracle.
using LongProjectPane = ProjectPaneOf<300>;
// Its last row is the last unit's form, not the resource file.
using ProjectPaneWithoutResources = ProjectPaneOf<300, false>;

TEST_F(LargeProjectPane, ShowsWhatAnOpenTreeShowsWhereverItIsScrolled) {
  ASSERT_EQ(Pane->model()->rowCount(Pane->model()->index(0, 0)), Units + 2);
  EXPECT_EQ(ShownRunOfOpenTree(*Pane), 0);
  EXPECT_GT(Shown(*Pane).size(), 10u);

  // Scrolled down a little at a time, every row is there in turn.
  for (int Step = 0; Step < 20; ++Step)
    Scroll(Value() + 3);
  const long Top = ShownRunOfOpenTree(*Pane);
  EXPECT_EQ(Top, 60) << "twenty steps of three rows of the open tree";

  // Far down, and a little way back up: the rows above open without moving
  // what was on show further than the scroll did.
  Scroll(Pane->verticalScrollBar()->maximum() / 2);
  const QModelIndex WasTop = Pane->indexAt(QPoint(0, 0));
  // Where half the range lands depends on how many items were opened so far, so the row is
  // measured, and the checks below are relative to it.
  const long Middle = ShownRunOfOpenTree(*Pane);
  ASSERT_GE(Middle, 0);
  Scroll(Value() - 3);
  EXPECT_EQ(ShownRunOfOpenTree(*Pane), Middle - 3);
  EXPECT_EQ(Pane->visualRect(WasTop).top(), 3 * Pane->visualRect(WasTop).height());

  // The end of the list is the end of the open tree.
  Press(*Pane, Qt::Key_End);
  QApplication::processEvents();
  const std::vector<QModelIndex> End = Shown(*Pane);
  ASSERT_FALSE(End.empty());
  EXPECT_EQ(Text(End.back()), "Project1.res");
  EXPECT_EQ(Pane->currentIndex(), End.back());
  EXPECT_GE(ShownRunOfOpenTree(*Pane), 0);
  Press(*Pane, Qt::Key_Up);
  // 3000 is a multiple of three, so the row above the resource file is a form. The Up key reaches
  // it only if U3000 was expanded when End jumped there; otherwise it would stop at the unit
  // itself.
  EXPECT_EQ(Text(Pane->currentIndex()), "F3000 (U3000.dfm)");
}

TEST_F(LargeProjectPane, OpensOnlyWhatIsInViewAndFollowsTheProject) {
  // Open as far as anyone can tell, expanded in the view only when seen.
  const QModelIndex Far = Pane->FindIndex(P.Path("U2000.cpp"), ide::TProjectPane::Unit);
  ASSERT_TRUE(Far.isValid());
  EXPECT_FALSE(Pane->IsFolded(Far));
  // Not folded and yet not expanded: IsFolded tells what the user chose, isExpanded what the view
  // has done so far.
  EXPECT_FALSE(Pane->isExpanded(Far));
  Pane->scrollTo(Far, QAbstractItemView::PositionAtTop);
  QApplication::processEvents();
  EXPECT_TRUE(Pane->isExpanded(Far));
  EXPECT_GE(ShownRunOfOpenTree(*Pane), 0);

  // Opening a file marks its item wherever it is.
  P.Write("U2997.dfm", "object F2997: TForm\r\nend\r\n");
  ASSERT_TRUE(Model.OpenFile(P.Path("U2997.dfm"), false));
  EXPECT_TRUE(Bold(Pane->FindIndex(P.Path("U2997.dfm"), ide::TProjectPane::Form)));
  EXPECT_EQ(Text(Pane->FindIndex(P.Path("U2999.h"), ide::TProjectPane::Header)), "U2999.h");

  // The project changes: what was at the top stays there, open as before.
  const std::string Top = Text(Pane->indexAt(QPoint(0, 0)));
  ASSERT_TRUE(Model.RemoveFromProject(P.Path("U1.cpp")));
  QApplication::processEvents();
  EXPECT_EQ(Pane->model()->rowCount(Pane->model()->index(0, 0)), Units + 1);
  EXPECT_EQ(Text(Pane->model()->index(1, 0, Pane->model()->index(0, 0))), "U2");
  EXPECT_EQ(Text(Pane->indexAt(QPoint(0, 0))), Top);
  EXPECT_GE(ShownRunOfOpenTree(*Pane), 0);
  // Gone itself, the view starts from the top.
  ASSERT_TRUE(Model.RemoveFromProject(P.Path("U2000.cpp")));
  QApplication::processEvents();
  EXPECT_EQ(ShownRunOfOpenTree(*Pane), 0);
}

TEST_F(LongProjectPane, MovesAsATreeViewOpenAllAlongDoes) {
  // The same model in a plain tree view, every item expanded.
  QTreeView Open;
  Open.setHeaderHidden(true);
  Open.setUniformRowHeights(true);
  Open.setModel(Pane->model());
  Open.expandAll();
  // Page keys move by the height of the view, so both need the same size, as well as the same
  // current item to start from.
  Open.resize(Pane->size());
  Open.show();
  Pane->setCurrentIndex(Pane->model()->index(0, 0));
  Open.setCurrentIndex(Open.model()->index(0, 0));
  QApplication::processEvents();
  const auto Rows = [](const QTreeView &V) {
    std::vector<std::string> Out;
    for (QModelIndex I = V.indexAt(QPoint(0, 0));
         I.isValid() && V.visualRect(I).top() < V.viewport()->height(); I = V.indexBelow(I))
      Out.push_back(Text(I));
    return Out;
  };
  struct TStep {
    const char *Name;
    std::function<void(QTreeView &)> Do;
  };
  const auto Key = [](Qt::Key K) {
    return [K](QTreeView &V) {
      QKeyEvent Event(QEvent::KeyPress, K, Qt::NoModifier);
      QApplication::sendEvent(&V, &Event);
    };
  };
  // Moving the bar leaves the current item where it was, so the page key after two wheel steps
  // starts from an item left behind by a scroll of six rows.
  const auto Wheel = [](QAbstractSlider::SliderAction A) {
    return [A](QTreeView &V) {
      for (int I = 0; I < 3; ++I)
        V.verticalScrollBar()->triggerAction(A);
    };
  };
  const TStep Steps[] = {{"page down", Key(Qt::Key_PageDown)},
                         {"page down", Key(Qt::Key_PageDown)},
                         {"down", Key(Qt::Key_Down)},
                         {"page down", Key(Qt::Key_PageDown)},
                         {"page up", Key(Qt::Key_PageUp)},
                         {"wheel down", Wheel(QAbstractSlider::SliderSingleStepAdd)},
                         {"wheel down", Wheel(QAbstractSlider::SliderSingleStepAdd)},
                         {"page down", Key(Qt::Key_PageDown)},
                         {"wheel up", Wheel(QAbstractSlider::SliderSingleStepSub)},
                         {"up", Key(Qt::Key_Up)},
                         {"page up", Key(Qt::Key_PageUp)},
                         {"end", Key(Qt::Key_End)},
                         {"page up", Key(Qt::Key_PageUp)},
                         {"page up", Key(Qt::Key_PageUp)},
                         {"wheel up", Wheel(QAbstractSlider::SliderSingleStepSub)},
                         {"up", Key(Qt::Key_Up)},
                         {"home", Key(Qt::Key_Home)}};
  // Both views carry their state from step to step, so the comparison is made after each one; the
  // step number tells repeated names apart.
  for (std::size_t I = 0; I < std::size(Steps); ++I) {
    Steps[I].Do(*Pane);
    Steps[I].Do(Open);
    QApplication::processEvents();
    EXPECT_EQ(Rows(*Pane), Rows(Open)) << "after step " << I << ", " << Steps[I].Name;
    EXPECT_EQ(Text(Pane->currentIndex()), Text(Open.currentIndex()))
        << "after step " << I << ", " << Steps[I].Name;
  }
}

TEST_F(ProjectPaneWithoutResources, EndGoesToTheLastRowOfTheOpenTree) {
  QTreeView Open;
  Open.setHeaderHidden(true);
  Open.setModel(Pane->model());
  Open.expandAll();
  Open.resize(Pane->size());
  Open.show();
  for (QTreeView *V : {static_cast<QTreeView *>(Pane.get()), &Open}) {
    V->setCurrentIndex(V->model()->index(0, 0));
    QKeyEvent Event(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(V, &Event);
  }
  QApplication::processEvents();
  EXPECT_EQ(Text(Pane->currentIndex()), Text(Open.currentIndex()));
  // The last unit is U300, a multiple of three, so the last row is F300 (U300.dfm). With no
  // resource file below it, End has to open that unit to reach it.
  EXPECT_EQ(Text(Pane->currentIndex()).substr(0, 4), "F300");
}
