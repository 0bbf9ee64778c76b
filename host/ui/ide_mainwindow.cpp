#include "ide_mainwindow.h"

#include "ide_dfm.h"
#include "ide_editor.h"
#include "ide_editortabs.h"
#include "ide_files.h"
#include "ide_findbar.h"
#include "ide_formview.h"
#include "ide_gotoline.h"
#include "ide_install.h"
#include "ide_names.h"
#include "ide_projectpane.h"
#include "ide_unshowntab.h"
#include "script_recorder.h"
#include "vcl_application.h"
#include "vcl_cp1252.h"
#include "vcl_win32.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace ide {

TMainWindow::TMainWindow(TIdeModel &Model)
    : FModel(Model), FTabs(new TEditorTabs), FMessages(new QPlainTextEdit), FForm(new TFormView),
      FProjectPane(new TProjectPane(Model)), FFindBar(new TFindBar([this] { return FrontEditor(); })),
      FGoToLine(new TGoToLineBar([this] { return FrontEditor(); })), FStatusPosition(new QLabel),
      FStatusModified(new QLabel) {
  setObjectName("AppBuilder");
  FTabs->setObjectName("EditorTabs");
  FTabs->setDocumentMode(true);
  FMessages->setObjectName("MessagePane");
  FMessages->setReadOnly(true);
  FMessages->setMaximumBlockCount(10000);
  FForm->setObjectName("FormPane");
  auto *EditorArea = new QWidget;
  auto *EditorLayout = new QVBoxLayout(EditorArea);
  EditorLayout->setContentsMargins(0, 0, 0, 0);
  EditorLayout->setSpacing(0);
  EditorLayout->addWidget(FTabs, 1);
  EditorLayout->addWidget(FFindBar);
  EditorLayout->addWidget(FGoToLine);
  auto *Top = new QSplitter(Qt::Horizontal);
  Top->addWidget(FProjectPane);
  Top->addWidget(EditorArea);
  Top->addWidget(FForm);
  Top->setStretchFactor(0, 1);
  Top->setStretchFactor(1, 4);
  Top->setStretchFactor(2, 3);
  Top->setSizes({220, 600, 380});
  auto *Split = new QSplitter(Qt::Vertical);
  Split->addWidget(Top);
  Split->addWidget(FMessages);
  Split->setStretchFactor(0, 4);
  Split->setStretchFactor(1, 1);
  setCentralWidget(Split);
  resize(1200, 720);
  FStatusPosition->setObjectName("StatusPosition");
  FStatusModified->setObjectName("StatusModified");
  FStatusModified->setMinimumWidth(60);
  statusBar()->setObjectName("StatusBar");
  statusBar()->addPermanentWidget(FStatusPosition);
  statusBar()->addPermanentWidget(FStatusModified);
  BuildMenus();

  connect(&FModel, &TIdeModel::BuffersChanged, this, &TMainWindow::SyncTabs);
  connect(&FModel, &TIdeModel::ProjectChanged, this, &TMainWindow::UpdateTitle);
  connect(&FModel, &TIdeModel::MessageAdded, FMessages, &QPlainTextEdit::appendPlainText);
  connect(&FModel, &TIdeModel::FormShown, this, &TMainWindow::ShowFormText);
  connect(&FModel, &TIdeModel::BuffersChanged, this, &TMainWindow::ShowFormText);
  connect(&FModel, &TIdeModel::BuffersChanged, this, &TMainWindow::UpdateStatus);
  connect(
      FProjectPane, &TProjectPane::Activated, this,
      [this](const std::string &File, TProjectPane::TItemKind Kind) { ProjectItemActivated(File, Kind); });
  connect(FTabs, &QTabWidget::currentChanged, this, [this](int Index) {
    const std::vector<TBuffer *> Shown = FModel.VisibleBuffers();
    if (FRebuilding || Index < 0 || Index >= int(Shown.size()))
      return;
    ShowTab(Index);
    FModel.SetFront(Shown[std::size_t(Index)]);
    NameFrontView();
    UpdateStatus();
  });
  for (const std::string &Line : FModel.MessageLines())
    FMessages->appendPlainText(QString::fromStdString(Line));
  UpdateTitle();
  SyncTabs();
  FRecordLabel = new QLabel;
  FRecordLabel->setObjectName("RecordingLabel");
  statusBar()->addPermanentWidget(FRecordLabel);
  ShowRecording();
}

TMainWindow::~TMainWindow() {
  // The recorder hands the application object its driver back before the
  // windows it watches go.
  FRecorder.reset();
  // Tabs and views going away one by one are no changes for the status bar.
  FTabs->blockSignals(true);
  for (TCodeEditor *View : FTabs->findChildren<TCodeEditor *>())
    View->blockSignals(true);
}

QAction *TMainWindow::AddItem(QMenu *Menu, const QString &Name, const QString &Caption, const QString &Hint,
                              const QKeySequence &Shortcut) {
  QAction *A = Menu->addAction(Caption);
  A->setObjectName(Name);
  A->setStatusTip(Hint);
  A->setToolTip(Hint);
  if (!Shortcut.isEmpty())
    A->setShortcut(Shortcut);
  A->setProperty("helpContext", FNextHelpContext);
  FNextHelpContext += 10;
  // Items whose command this IDE does not have stay disabled until one is
  // connected, so nothing pretends to work.
  A->setEnabled(false);
  return A;
}

QMenu *TMainWindow::Menu(const QString &Caption) const {
  for (QMenu *M : FMenus)
    if (M->title() == Caption)
      return M;
  return nullptr;
}

void TMainWindow::BuildMenus() {
  auto Top = [this](const QString &Name, const QString &Caption) {
    QMenu *M = menuBar()->addMenu(Caption);
    M->setObjectName(Name);
    M->menuAction()->setObjectName(Name);
    FMenus.push_back(M);
    return M;
  };
  menuBar()->setObjectName("MainMenu1");
  auto Enable = [](QAction *A, auto &&Slot) {
    A->setEnabled(true);
    A->setProperty("hasAction", true);
    QObject::connect(A, &QAction::triggered, A, [Slot] { Slot(); });
  };

  QMenu *File = Top("FileMenu", "&File");
  AddItem(File, "FileNewItem", "&New...", "Create a new item");
  AddItem(File, "FileNewApplicationItem", "New Application", "Create a new application");
  Enable(AddItem(File, "FileNewFormItem", "New &Form", "Create a new form"), [this] {
    // The next free UnitN and FormN, added to the project and shown.
    FModel.CreateUnit({.Operation = "New Form",
                       .AncestorClass = "TForm",
                       .Flags = std::uint16_t(ota::cmNewUnit | ota::cmNewForm | ota::cmUnNamed |
                                              ota::cmAddToProject | ota::cmShowSource | ota::cmShowForm)});
  });
  File->addSeparator()->setObjectName("FileN1");
  Enable(AddItem(File, "FileOpenItem", "&Open...", "Open a file in the editor", QKeySequence("Ctrl+O")),
         [this] { FileOpenClick(); });
  Enable(AddItem(File, "FileOpenProjectItem", "Open Pro&ject...", "Open a project", QKeySequence("Ctrl+F11")),
         [this] { ProjectOpenClick(); });
  File->addSeparator()->setObjectName("FileN2");
  Enable(AddItem(File, "FileSaveItem", "&Save", "Save the current file", QKeySequence("Ctrl+S")), [this] {
    if (TBuffer *B = FModel.FrontBuffer())
      FModel.SaveFile(*B);
    else
      FModel.Message("Save: no file is open");
  });
  Enable(AddItem(File, "FileSaveAllItem", "Save A&ll", "Save every modified file"),
         [this] { FModel.SaveModified(); });
  Enable(AddItem(File, "FileCloseItem", "&Close", "Close the current file"), [this] {
    if (TBuffer *B = FModel.FrontBuffer())
      FModel.CloseFile(B->FileName);
  });
  Enable(AddItem(File, "FileCloseAllItem", "Close All", "Close the project and its files"),
         [this] { FModel.CloseProject(); });
  File->addSeparator()->setObjectName("FileN3");
  Enable(AddItem(File, "FileExitItem", "E&xit", "Leave the IDE"), [this] { close(); });

  QMenu *Edit = Top("EditMenu", "&Edit");
  Enable(AddItem(Edit, "EditUndoItem", "&Undo", "Undo the last change", QKeySequence("Ctrl+Z")), [this] {
    if (TBuffer *B = FModel.FrontBuffer(); !B || !FModel.Undo(*B))
      FModel.Message("Undo: nothing to undo");
  });
  Enable(AddItem(Edit, "EditRedoItem", "&Redo", "Redo the last undone change", QKeySequence("Shift+Ctrl+Z")),
         [this] {
           if (TBuffer *B = FModel.FrontBuffer(); !B || !FModel.Redo(*B))
             FModel.Message("Redo: nothing to redo");
         });
  Edit->addSeparator()->setObjectName("EditN1");
  Enable(AddItem(Edit, "EditCutItem", "Cu&t", "Cut the selection", QKeySequence("Ctrl+X")),
         [this] { OnFrontEditor("Cut", &TCodeEditor::cut); });
  Enable(AddItem(Edit, "EditCopyItem", "&Copy", "Copy the selection", QKeySequence("Ctrl+C")),
         [this] { OnFrontEditor("Copy", &TCodeEditor::copy); });
  Enable(AddItem(Edit, "EditPasteItem", "&Paste", "Paste", QKeySequence("Ctrl+V")),
         [this] { OnFrontEditor("Paste", &TCodeEditor::paste); });
  Enable(AddItem(Edit, "EditSelectAllItem", "Select &All", "Select everything", QKeySequence("Ctrl+A")),
         [this] { OnFrontEditor("Select All", &TCodeEditor::selectAll); });

  QMenu *Search = Top("SearchMenu", "&Search");
  Enable(AddItem(Search, "SearchFindItem", "&Find...", "Find text", QKeySequence("Ctrl+F")),
         [this] { FFindBar->Open(false); });
  Enable(AddItem(Search, "SearchFindNextItem", "Find &Next", "Find the text again", QKeySequence("F3")),
         [this] { FFindBar->FindNextClick(); });
  Enable(AddItem(Search, "SearchReplaceItem", "&Replace...", "Replace text", QKeySequence("Ctrl+R")),
         [this] { FFindBar->Open(true); });
  Enable(AddItem(Search, "SearchGotoItem", "&Go to Line Number...", "Go to a line", QKeySequence("Alt+G")),
         [this] { FGoToLine->Open(); });

  QMenu *View = Top("ViewMenu", "&View");
  Enable(AddItem(View, "ViewPrjMgrItem", "&Project Manager", "Show the project manager"), [this] {
    // A pane the user dragged shut opens to its first width again.
    auto *Split = qobject_cast<QSplitter *>(FProjectPane->parentWidget());
    if (QList<int> Sizes = Split ? Split->sizes() : QList<int>(); !Sizes.isEmpty() && Sizes[0] == 0) {
      Sizes[0] = 220;
      Split->setSizes(Sizes);
    }
    FProjectPane->setFocus();
  });
  Enable(AddItem(View, "ViewMessagesItem", "&Messages", "Show the message pane"), [this] {
    FMessages->setVisible(true);
    FMessages->setFocus();
  });
  Enable(AddItem(View, "ViewTraceItem", "API &Trace", "Show every call the packages make into the API"),
         [this] {
           if (TTraceWindow *W = TraceWindow())
             W->show();
         });
  Enable(AddItem(View, "ViewLedgerItem", "Live &Interfaces", "Show the interfaces the packages hold"),
         [this] {
           if (TLedgerWindow *W = LedgerWindow()) {
             W->Refresh();
             W->show();
           }
         });
  View->addSeparator()->setObjectName("ViewN2");
  // Where the editor's tabs sit: a pair of radio items.
  auto *TabsGroup = new QActionGroup(View);
  for (auto [Name, Caption, Pos] : {std::tuple{"ViewTabsTopItem", "Tabs at T&op", QTabWidget::North},
                                    std::tuple{"ViewTabsBottomItem", "Tabs at &Bottom", QTabWidget::South}}) {
    QAction *A = AddItem(View, Name, Caption, "Put the editor's tabs here");
    A->setCheckable(true);
    A->setChecked(Pos == QTabWidget::North);
    A->setProperty("groupIndex", 1);
    TabsGroup->addAction(A);
    Enable(A, [this, Pos = Pos] { FTabs->setTabPosition(Pos); });
  }
  View->addSeparator()->setObjectName("ViewN1");
  Enable(AddItem(View, "ViewLoadDesktopItem", "&Load Desktop", "Open the files of the IDE's saved desktop"),
         [this] { FModel.LoadDefaultDesktop(); });
  Enable(AddItem(View, "ViewSaveDesktopItem", "&Save Desktop", "Save the open files as the IDE's desktop"),
         [this] { FModel.SaveDefaultDesktop(); });

  QMenu *Project = Top("ProjectMenu", "&Project");
  Enable(AddItem(Project, "ProjectAddItem", "&Add to Project...", "Add a unit to the project",
                 QKeySequence("Shift+F11")),
         [this] { AddToProjectClick(); });
  Enable(AddItem(Project, "ProjectRemoveItem", "&Remove from Project...", "Remove a unit from the project"),
         [this] { RemoveFromProjectClick(); });
  Project->addSeparator()->setObjectName("ProjectN1");
  Enable(AddItem(Project, "ProjectMakeItem", "&Make", "Check the project", QKeySequence("Ctrl+F9")),
         [this] { FModel.Make(); });

  QMenu *Run = Top("RunMenu", "&Run");
  AddItem(Run, "RunRunItem", "&Run", "Run the program", QKeySequence("F9"));
  AddItem(Run, "RunParametersItem", "&Parameters...", "Set the run parameters");

  QMenu *Component = Top("ComponentMenu", "&Component");
  Enable(AddItem(Component, "ComponentInstallItem", "Install &Package...", "Install a design-time package"),
         [this] { InstallPackageClick(true); });
  Enable(AddItem(Component, "ComponentRemoveItem", "&Remove Package...", "Remove a design-time package"),
         [this] { InstallPackageClick(false); });

  QMenu *Tools = Top("ToolsMenu", "&Tools");
  AddItem(Tools, "ToolsOptionsItem", "&Environment Options...", "Change the IDE's options");
  Enable(AddItem(Tools, "ToolsFaultItem", "&Fault Injection...", "Make chosen API operations fail"), [this] {
    if (TFaultWindow *W = FaultWindow()) {
      W->Refresh();
      W->show();
    }
  });
  FRecordItem = AddItem(Tools, "ToolsRecordItem", "&Record Script...",
                        "Record what you do as a script that replays it");
  FRecordItem->setCheckable(true);
  Enable(FRecordItem, [this] { RecordClick(); });

  QMenu *Help = Top("HelpMenu", "&Help");
  AddItem(Help, "HelpContentsItem", "&Contents", "Open the help");
  Help->addSeparator()->setObjectName("HelpN1");
  Enable(AddItem(Help, "HelpAboutItem", "&About...", "About this IDE"), [this] { AboutClick(); });
}

QAction *TMainWindow::AddExpertItem(ota::TIExpert *Expert) {
  QMenu *Help = Menu("&Help");
  QAction *Before = nullptr;
  for (QAction *A : Help->actions())
    if (A->objectName() == "HelpAboutItem")
      Before = A;
  auto *A = new QAction(vcl::FromAnsi(Expert->GetMenuText()), Help);
  A->setObjectName(vcl::FromAnsi(Expert->GetIDString()).replace('.', '_') + "Item");
  A->setStatusTip(vcl::FromAnsi(Expert->GetComment()));
  const ota::TExpertState State = Expert->GetState();
  A->setEnabled(State & ota::esEnabled);
  A->setCheckable(State & ota::esChecked);
  A->setChecked(State & ota::esChecked);
  if (const QImage *Glyph = vcl::IconImage(Expert->GetGlyph()))
    A->setIcon(QPixmap::fromImage(*Glyph));
  A->setProperty("hasAction", true);
  A->setProperty("helpContext", FNextHelpContext);
  FNextHelpContext += 10;
  Help->insertAction(Before, A);
  FExpertItems.emplace_back(Expert, A);
  connect(A, &QAction::triggered, this, [this, Expert] {
    // An expert that lets an exception out must not take the IDE down.
    try {
      Expert->Execute();
    } catch (const std::exception &E) {
      FModel.Message(Expert->GetName() + ": Execute failed: " + E.what());
    } catch (...) {
      FModel.Message(Expert->GetName() + ": Execute failed");
    }
  });
  return A;
}

TTraceWindow *TMainWindow::TraceWindow() {
  if (!FTrace && FLayer)
    FTrace = new TTraceWindow(*FLayer, this);
  return FTrace;
}

TLedgerWindow *TMainWindow::LedgerWindow() {
  if (!FLedger)
    FLedger = new TLedgerWindow(this);
  return FLedger;
}

TFaultWindow *TMainWindow::FaultWindow() {
  if (!FFaultWindow && FLayer)
    FFaultWindow = new TFaultWindow(FLayer->Faults, this);
  return FFaultWindow;
}

void TMainWindow::RemoveExpertItems(const std::vector<ota::TIExpert *> &Experts) {
  std::erase_if(FExpertItems, [&Experts](const std::pair<ota::TIExpert *, QAction *> &Item) {
    if (std::find(Experts.begin(), Experts.end(), Item.first) == Experts.end())
      return false;
    delete Item.second;
    return true;
  });
}

std::optional<std::string> TMainWindow::AskFile(const std::string &Title, const std::string &Filter,
                                                bool Save) {
  vcl::TOpenDialogRequest R;
  R.Title = Title;
  R.Filter = Filter;
  R.Save = Save;
  if (const TProject *P = FModel.Project())
    R.InitialDir = P->Folder;
  return vcl::Application->OpenFile(R);
}

void TMainWindow::RecordClick() {
  QString Error;
  if (FRecorder) {
    if (!StopRecording(Error))
      FModel.Message("Record Script: " + Error.toStdString());
    return;
  }
  ShowRecording();
  auto Name = AskFile("Record Script", "Scripts (*.ombx)|*.ombx", true);
  if (!Name)
    return;
  QString File = vcl::FromAnsi(*Name);
  if (QFileInfo(File).suffix().isEmpty())
    File += ".ombx";
  if (!StartRecording(File, Error))
    FModel.Message("Record Script: " + Error.toStdString());
}

bool TMainWindow::StartRecording(const QString &FileName, QString &Error, bool Stream) {
  if (FRecorder) {
    Error = "a recording is already on (" + FRecorder->FileName() + ")";
    return false;
  }
  auto Recorder = std::make_unique<script::TScriptRecorder>(FileName, Stream);
  Recorder->SetMainWindow(this);
  Recorder->IgnoreAction(FRecordItem);
  if (LoadedPackages) {
    QStringList Packages;
    for (const std::string &P : LoadedPackages())
      Packages << QString::fromStdString(P);
    Recorder->SetPackages(Packages);
  }
  const TProject *P = FModel.Project();
  Recorder->SetProjectFolder(P ? QString::fromStdString(P->Folder) : QString());
  if (!Recorder->Start(P ? QString::fromStdString(P->MainSource) : QString("no project"), Error))
    return false;
  FRecorder = std::move(Recorder);
  // Files chosen in another project's folder are named relative to that one.
  connect(&FModel, &TIdeModel::ProjectChanged, FRecordLabel, [this] {
    if (const TProject *P = FModel.Project(); P && FRecorder)
      FRecorder->SetProjectFolder(QString::fromStdString(P->Folder));
  });
  ShowRecording();
  return true;
}

bool TMainWindow::StopRecording(QString &Error) {
  if (!FRecorder)
    return true;
  const bool Ok = FRecorder->Stop(Error);
  FRecorder.reset();
  disconnect(&FModel, &TIdeModel::ProjectChanged, FRecordLabel, nullptr);
  ShowRecording();
  return Ok;
}

void TMainWindow::ShowRecording() {
  FRecordItem->setChecked(FRecorder != nullptr);
  FRecordLabel->setVisible(FRecorder != nullptr);
  if (FRecorder)
    FRecordLabel->setText("Recording to " + QFileInfo(FRecorder->FileName()).fileName());
}

void TMainWindow::AddToProjectClick() {
  auto Name = AskFile("Add to Project", "C++ units (*.cpp)|*.cpp");
  if (!Name)
    return;
  // A unit with a form file beside it joins with its form.
  std::string FormName, Text, Error;
  const std::string Dfm = std::filesystem::path(*Name).replace_extension(".dfm").string();
  TDfmObject Form;
  if (ReadWholeFile(Dfm, Text, Error) && ParseDfmText(Text, Form, Error))
    FormName = Form.Name;
  FModel.AddToProject(*Name, FormName);
}

void TMainWindow::RemoveFromProjectClick() {
  if (auto Name = AskFile("Remove from Project", "C++ units (*.cpp)|*.cpp"))
    FModel.RemoveFromProject(*Name);
}

void TMainWindow::InstallPackageClick(bool Install) {
  auto Name = AskFile(Install ? "Install Package" : "Remove Package", "Packages (*.so)|*.so");
  if (!Name)
    return;
  const auto &Act = Install ? InstallPackage : RemovePackage;
  if (!Act || !Act(*Name))
    return;
  // A recording names every package the session had, so that its replay has them.
  if (Install && FRecorder && LoadedPackages)
    for (const std::string &P : LoadedPackages())
      FRecorder->AddPackage(QString::fromStdString(P));
  FModel.FileNotify(Install ? ota::fnPackageInstalled : ota::fnPackageUninstalled, *Name);
}

void TMainWindow::ShowFormText() {
  const std::string &File = FModel.ShownForm();
  const TBuffer *B = File.empty() ? nullptr : FModel.FindBuffer(File);
  if (B)
    FForm->ShowFormFile(B->FileName, B->Text());
  else
    FForm->Clear();
}

void TMainWindow::ProjectItemActivated(const std::string &File, int Kind) {
  switch (Kind) {
  case TProjectPane::Form:
    if (std::shared_ptr<TModule> M = FModel.ModuleFor(File, "Show Form"))
      FModel.ShowForm(*M);
    return;
  case TProjectPane::Resources:
    // Binary: not for the text editor. Packages change it through the API.
    FModel.Message(FileOnly(File) + " holds the project's resources; packages edit it through the project "
                                    "module's resource file");
    return;
  default:
    FModel.OpenFile(File);
  }
}

TCodeEditor *TMainWindow::FrontEditor() const { return qobject_cast<TCodeEditor *>(FTabs->currentWidget()); }

void TMainWindow::OnFrontEditor(const char *Op, void (TCodeEditor::*Act)()) {
  TCodeEditor *E = FrontEditor();
  if (!E) {
    FModel.Message(std::string(Op) + ": no file is open");
    return;
  }
  (E->*Act)();
  E->setFocus();
}

void TMainWindow::UpdateStatus() {
  TCodeEditor *E = FrontEditor();
  const TBuffer *B = E ? FModel.FindBuffer(E->property("file").toByteArray().toStdString()) : nullptr;
  if (!B) {
    FStatusPosition->clear();
    FStatusModified->clear();
    return;
  }
  const bool Modified = B->Modified;
  FStatusPosition->setText(QString("Line %1, Col %2").arg(E->CursorLine()).arg(E->CursorColumn()));
  FStatusModified->setText(Modified ? "Modified" : "");
  // A label set anew, even to itself, lays the whole bar out again.
  const int Index = FTabs->currentIndex();
  const QString Name = E->property("tabName").toString();
  if (const QString Label = Modified ? Name + " *" : Name; FTabs->tabText(Index) != Label)
    FTabs->setTabText(Index, Label);
}

TCodeEditor *TMainWindow::NewEditorView(TBuffer &Buffer) {
  auto *View = new TCodeEditor;
  View->SetDocument(&Buffer.Doc);
  const auto Follow = [this, View] {
    if (!FRebuilding && View == FrontEditor())
      UpdateStatus();
  };
  connect(View, &TCodeEditor::textChanged, this, Follow);
  connect(View, &TCodeEditor::cursorPositionChanged, this, Follow);
  return View;
}

void TMainWindow::AcceptClose(QCloseEvent *Event) {
  // Leaving ends a recording: the file is complete with the close and its answer.
  QString Error;
  if (!StopRecording(Error))
    std::fprintf(stderr, "ide: Record Script: %s\n", Error.toLocal8Bit().constData());
  Event->accept();
}

void TMainWindow::closeEvent(QCloseEvent *Event) {
  std::string Names;
  for (const auto &B : FModel.Buffers())
    if (B->Modified)
      Names += (Names.empty() ? "" : ", ") + std::filesystem::path(B->FileName).filename().string();
  if (FModel.ResourcesModified())
    Names += (Names.empty() ? "" : ", ") + std::string("the project's resources");
  if (Names.empty()) {
    AcceptClose(Event);
    return;
  }
  // Leaving with unsaved changes is the user's choice, never a silent loss.
  switch (vcl::Application->MessageBox("Save changes to " + Names + "?", "IDE",
                                       MB_YESNOCANCEL | MB_ICONQUESTION)) {
  case IDYES:
    // A save that fails keeps the window open; the message pane says why.
    if (FModel.SaveModified()) {
      AcceptClose(Event);
      return;
    }
    break;
  case IDNO:
    FModel.DiscardChanges();
    AcceptClose(Event);
    return;
  default:
    break;
  }
  Event->ignore();
}

void TMainWindow::SyncTabs() {
  FRebuilding = true;
  const std::vector<TBuffer *> Shown = FModel.VisibleBuffers();
  // Only the tabs concerned change: a view whose buffer is no longer shown
  // goes, a new one comes in its place, one out of place moves; the others
  // stay as they are, their cursors and scrolling with them.
  std::unordered_set<const TDocument *> Wanted;
  std::vector<QString> Files, Names;
  std::unordered_map<QString, int> Count;
  for (const TBuffer *B : Shown) {
    Wanted.insert(&B->Doc);
    Files.push_back(QString::fromLocal8Bit(B->FileName));
    Names.push_back(Files.back().mid(Files.back().lastIndexOf('/') + 1));
    ++Count[Names.back()];
  }
  {
    // However many tabs come and go (a desktop, a project closed), the bar
    // is laid out once.
    const TEditorTabs::TBatch Batch(*FTabs);
    std::vector<int> Gone;
    for (int I = 0; I < FTabs->count(); ++I)
      if (const TDocument *Doc = DocumentAt(I); !Doc || !Wanted.count(Doc))
        Gone.push_back(I);
    FTabs->RemoveTabs(std::move(Gone));
    for (int I = 0; I < int(Shown.size()); ++I) {
      const std::size_t At = std::size_t(I);
      TBuffer &B = *Shown[At];
      QWidget *Page = I < FTabs->count() && DocumentAt(I) == &B.Doc ? FTabs->widget(I) : nullptr;
      for (int J = I + 1; !Page && J < FTabs->count(); ++J)
        if (DocumentAt(J) == &B.Doc) {
          FTabs->tabBar()->moveTab(J, I);
          Page = FTabs->widget(I);
        }
      // Two open files of one name (from two projects) show their folders.
      QString Name = Names[At];
      if (Count[Name] > 1)
        Name += " (" + QFileInfo(Files[At]).dir().dirName() + ")";
      const QString Label = B.Modified ? Name + " *" : Name;
      if (!Page) {
        Page = new TUnshownTab(B.Doc);
        FTabs->insertTab(I, Page, Label);
      } else if (FTabs->tabText(I) != Label) {
        FTabs->setTabText(I, Label);
      }
      // The file's own bytes, never a text made of them: two names that show
      // alike are still two files.
      if (const QByteArray Bytes = QByteArray::fromStdString(B.FileName);
          Page->property("file").toByteArray() != Bytes) {
        Page->setProperty("file", Bytes);
        FTabs->setTabToolTip(I, Files[At]);
      }
      if (Page->property("tabName").toString() != Name)
        Page->setProperty("tabName", Name);
    }
    const auto Front = std::find(Shown.begin(), Shown.end(), FModel.FrontBuffer());
    if (const int Index = int(Front - Shown.begin()); Front != Shown.end() && FTabs->currentIndex() != Index)
      FTabs->setCurrentIndex(Index);
    if (FTabs->currentIndex() >= 0)
      ShowTab(FTabs->currentIndex());
  }
  FRebuilding = false;
  NameFrontView();
  UpdateStatus();
}

void TMainWindow::NameFrontView() {
  // A script names the editor a person sees: one name for the front tab's
  // view, whichever tabs were shown before, and none for views out of sight.
  TCodeEditor *Front = FrontEditor();
  for (int I = 0; I < FTabs->count(); ++I)
    if (auto *View = qobject_cast<TCodeEditor *>(FTabs->widget(I)))
      View->setObjectName(View == Front ? "EditorView" : QString());
}

const TDocument *TMainWindow::DocumentAt(int Index) const {
  QWidget *Page = FTabs->widget(Index);
  if (const auto *View = qobject_cast<const TCodeEditor *>(Page))
    return &View->Document();
  if (const auto *Unshown = qobject_cast<const TUnshownTab *>(Page))
    return &Unshown->Document();
  return nullptr;
}

void TMainWindow::ShowTab(int Index) {
  auto *Page = qobject_cast<TUnshownTab *>(FTabs->widget(Index));
  if (!Page)
    return;
  const std::vector<TBuffer *> Shown = FModel.VisibleBuffers();
  const auto Found = std::find_if(Shown.begin(), Shown.end(),
                                  [Page](const TBuffer *B) { return &B->Doc == &Page->Document(); });
  assert(Found != Shown.end() && "every tab is of a shown buffer");
  if (Found == Shown.end())
    return;
  TCodeEditor *View = NewEditorView(**Found);
  for (const char *Name : {"file", "tabName"})
    View->setProperty(Name, Page->property(Name));
  // The page changes under the tab; for those watching, the same tab stays
  // in front, and the focus it had goes to the view.
  const bool HadFocus = window()->focusWidget() == Page;
  const QString Label = FTabs->tabText(Index);
  const QString Tip = FTabs->tabToolTip(Index);
  const bool Rebuilding = std::exchange(FRebuilding, true);
  {
    const QSignalBlocker Quiet(FTabs);
    const TEditorTabs::TBatch Batch(*FTabs);
    FTabs->removeTab(Index);
    FTabs->insertTab(Index, View, Label);
    FTabs->setTabToolTip(Index, Tip);
    FTabs->setCurrentIndex(Index);
  }
  delete Page;
  FRebuilding = Rebuilding;
  if (HadFocus)
    View->setFocus();
}

void TMainWindow::UpdateTitle() {
  const TProject *P = FModel.Project();
  setWindowTitle(P ? QString("IDE - %1").arg(QString::fromStdString(P->Name)) : QString("IDE"));
}

void TMainWindow::FileOpenClick() {
  vcl::TOpenDialogRequest R;
  R.Title = "Open";
  R.Filter = "C++ files (*.cpp;*.h)|*.cpp;*.h|Form files (*.dfm)|*.dfm|Any file (*)|*";
  if (const TProject *P = FModel.Project())
    R.InitialDir = P->Folder;
  if (auto Name = vcl::Application->OpenFile(R))
    FModel.OpenFile(*Name);
}

void TMainWindow::ProjectOpenClick() {
  vcl::TOpenDialogRequest R;
  R.Title = "Open Project";
  R.Filter = "Project sources (*.cpp)|*.cpp";
  if (auto Name = vcl::Application->OpenFile(R))
    FModel.OpenProject(*Name, true);
}

void TMainWindow::AboutClick() {
  vcl::Application->MessageBox(
      "IDE " + Version() + "\n\nAn IDE host for design-time packages and their experts.", "About IDE", 0);
}

} // namespace ide
