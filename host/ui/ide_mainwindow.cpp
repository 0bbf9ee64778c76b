#include "ide_mainwindow.h"

#include "ide_commands.h"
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
#include <unordered_map>
#include <unordered_set>

namespace ide {

// The find and go-to-line bars get a function rather than an editor, because the front editor
// changes with the tabs and may be missing. The two functions given to FFirstPaint hold the
// model's watches from the moment the window is shown until its first paint is over.
TMainWindow::TMainWindow(TIdeModel &Model)
    : FModel(Model), FTabs(new TEditorTabs), FMessages(new QPlainTextEdit), FForm(new TFormView),
      FProjectPane(new TProjectPane(Model)), FFindBar(new TFindBar([this] { return FrontEditor(); })),
      FGoToLine(new TGoToLineBar([this] { return FrontEditor(); })), FStatusPosition(new QLabel),
      FStatusModified(new QLabel),
      FFirstPaint(
          *this, [this] { FModel.HoldWatches(true); }, [this] { FModel.HoldWatches(false); }) {
  setObjectName("AppBuilder");
  FTabs->setObjectName("EditorTabs");
  FTabs->setAccessibleName("Open files");
  FTabs->setDocumentMode(true);
  FMessages->setObjectName("MessagePane");
  FMessages->setAccessibleName("Messages");
  FMessages->setReadOnly(true);
  // Beyond 10000 lines Qt drops the oldest, so a long session does not let the pane grow without
  // limit.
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
  // The menus must exist before ShowRecording is called at the end, since it sets the check mark
  // of an item that BuildMenus looks up.
  BuildMenus();

  // Slots run in the order they are connected: on BuffersChanged the tabs are brought up to date
  // first, then the form pane, then the status bar, which reads the front tab.
  connect(&FModel, &TIdeModel::BuffersChanged, this, &TMainWindow::SyncTabs);
  connect(&FModel, &TIdeModel::ProjectChanged, this, &TMainWindow::UpdateTitle);
  connect(&FModel, &TIdeModel::MessageAdded, FMessages, &QPlainTextEdit::appendPlainText);
  connect(&FModel, &TIdeModel::FormShown, this, &TMainWindow::ShowFormText);
  connect(&FModel, &TIdeModel::BuffersChanged, this, &TMainWindow::ShowFormText);
  connect(&FModel, &TIdeModel::BuffersChanged, this, &TMainWindow::UpdateStatus);
  connect(
      FProjectPane, &TProjectPane::Activated, this,
      [this](const std::string &File, TProjectPane::TItemKind Kind) { ProjectItemActivated(File, Kind); });
  // Runs when the user brings a tab forward. Changes made by SyncTabs or ShowTab are left out, as
  // is the index of -1 that comes when the last tab goes.
  connect(FTabs, &QTabWidget::currentChanged, this, [this](int Index) {
    const std::vector<TBuffer *> Shown = FModel.VisibleBuffers();
    if (FRebuilding || Index < 0 || Index >= int(Shown.size()))
      return;
    ShowTab(Index);
    FModel.SetFront(Shown[std::size_t(Index)]);
    NameFrontView();
    UpdateStatus();
  });
  // Messages the model gathered before this window was connected are fetched here; later ones
  // arrive by signal.
  for (const std::string &Line : FModel.MessageLines())
    FMessages->appendPlainText(QString::fromStdString(Line));
  // The model may already have a project and files open, for which no signal will come any more,
  // so both are asked for once by hand.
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
  // Blocking the tab widget does not block its pages, so each view is silenced too. The child
  // widgets are destroyed after this window's own members, and a late signal would run a handler
  // that uses those members.
  for (TCodeEditor *View : FTabs->findChildren<TCodeEditor *>())
    View->blockSignals(true);
}

// Finds a menu by its title as written in the table, ampersand included: "&Help", not "Help". Null
// when there is none.
QMenu *TMainWindow::Menu(const QString &Caption) const {
  for (QMenu *Menu : FMenus)
    if (Menu->title() == Caption)
      return Menu;
  return nullptr;
}

// The menus as data, turned into actions by BuildMenus. Ids are looked up elsewhere in this class
// ("ToolsRecordItem", "HelpAboutItem"), so renaming one means changing its lookup as well. The Run
// functions capture this window and ask for the front buffer or editor when they are called, not
// when the table is made.
std::vector<TMenuSpec> TMainWindow::MenuTable() {
  auto Separator = [](const char *Id) { return TCommand{.Id = Id}; };
  return {
      {"FileMenu",
       "&File",
       {
           {.Id = "FileNewItem", .Caption = "&New...", .Hint = "Create a new item", .HelpContext = 100},
           {.Id = "FileNewApplicationItem",
            .Caption = "New Application",
            .Hint = "Create a new application",
            .HelpContext = 110},
           {.Id = "FileNewFormItem",
            .Caption = "New &Form",
            .Hint = "Create a new form",
            .HelpContext = 120,
            .Run =
                [this] {
                  // The next free UnitN and FormN, added to the project and shown.
                  FModel.CreateUnit(
                      {.Operation = "New Form",
                       .AncestorClass = "TForm",
                       .Flags = std::uint16_t(ota::cmNewUnit | ota::cmNewForm | ota::cmUnNamed |
                                              ota::cmAddToProject | ota::cmShowSource | ota::cmShowForm)});
                }},
           Separator("FileN1"),
           {.Id = "FileOpenItem",
            .Caption = "&Open...",
            .Hint = "Open a file in the editor",
            .Shortcut = QKeySequence("Ctrl+O"),
            .HelpContext = 130,
            .Run = [this] { FileOpenClick(); }},
           {.Id = "FileOpenProjectItem",
            .Caption = "Open Pro&ject...",
            .Hint = "Open a project",
            .Shortcut = QKeySequence("Ctrl+F11"),
            .HelpContext = 140,
            .Run = [this] { ProjectOpenClick(); }},
           Separator("FileN2"),
           {.Id = "FileSaveItem",
            .Caption = "&Save",
            .Hint = "Save the current file",
            .Shortcut = QKeySequence("Ctrl+S"),
            .HelpContext = 150,
            .Run =
                [this] {
                  // The buffer comes from the model, not from the tab, so saving does not depend
                  // on which widget has the focus.
                  if (TBuffer *Buffer = FModel.FrontBuffer())
                    FModel.SaveFile(*Buffer);
                  else
                    FModel.Message("Save: no file is open");
                }},
           {.Id = "FileSaveAllItem",
            .Caption = "Save A&ll",
            .Hint = "Save every modified file",
            .HelpContext = 160,
            .Run = [this] { FModel.SaveModified(); }},
           {.Id = "FileCloseItem",
            .Caption = "&Close",
            .Hint = "Close the current file",
            .HelpContext = 170,
            .Run =
                [this] {
                  if (TBuffer *Buffer = FModel.FrontBuffer())
                    FModel.CloseFile(Buffer->FileName);
                }},
           {.Id = "FileCloseAllItem",
            .Caption = "Close All",
            .Hint = "Close the project and its files",
            .HelpContext = 180,
            .Run = [this] { FModel.CloseProject(); }},
           Separator("FileN3"),
           {.Id = "FileExitItem",
            .Caption = "E&xit",
            .Hint = "Leave the IDE",
            .HelpContext = 190,
            .Run = [this] { close(); }},
       }},
      {"EditMenu",
       "&Edit",
       {
           {.Id = "EditUndoItem",
            .Caption = "&Undo",
            .Hint = "Undo the last change",
            .Shortcut = QKeySequence("Ctrl+Z"),
            .HelpContext = 200,
            .Run =
                [this] {
                  // Having no buffer and having nothing to undo end in the same message; the test
                  // for null comes first, so Undo is never called without a buffer.
                  if (TBuffer *Buffer = FModel.FrontBuffer(); !Buffer || !FModel.Undo(*Buffer))
                    FModel.Message("Undo: nothing to undo");
                }},
           {.Id = "EditRedoItem",
            .Caption = "&Redo",
            .Hint = "Redo the last undone change",
            .Shortcut = QKeySequence("Shift+Ctrl+Z"),
            .HelpContext = 210,
            .Run =
                [this] {
                  if (TBuffer *Buffer = FModel.FrontBuffer(); !Buffer || !FModel.Redo(*Buffer))
                    FModel.Message("Redo: nothing to redo");
                }},
           Separator("EditN1"),
           {.Id = "EditCutItem",
            .Caption = "Cu&t",
            .Hint = "Cut the selection",
            .Shortcut = QKeySequence("Ctrl+X"),
            .HelpContext = 220,
            .Run = [this] { OnFrontEditor("Cut", &TCodeEditor::cut); }},
           {.Id = "EditCopyItem",
            .Caption = "&Copy",
            .Hint = "Copy the selection",
            .Shortcut = QKeySequence("Ctrl+C"),
            .HelpContext = 230,
            .Run = [this] { OnFrontEditor("Copy", &TCodeEditor::copy); }},
           {.Id = "EditPasteItem",
            .Caption = "&Paste",
            .Hint = "Paste",
            .Shortcut = QKeySequence("Ctrl+V"),
            .HelpContext = 240,
            .Run = [this] { OnFrontEditor("Paste", &TCodeEditor::paste); }},
           {.Id = "EditSelectAllItem",
            .Caption = "Select &All",
            .Hint = "Select everything",
            .Shortcut = QKeySequence("Ctrl+A"),
            .HelpContext = 250,
            .Run = [this] { OnFrontEditor("Select All", &TCodeEditor::selectAll); }},
       }},
      {"SearchMenu",
       "&Search",
       {
           {.Id = "SearchFindItem",
            .Caption = "&Find...",
            .Hint = "Find text",
            .Shortcut = QKeySequence("Ctrl+F"),
            .HelpContext = 260,
            .Run = [this] { FFindBar->Open(false); }},
           {.Id = "SearchFindNextItem",
            .Caption = "Find &Next",
            .Hint = "Find the text again",
            .Shortcut = QKeySequence("F3"),
            .HelpContext = 270,
            .Run = [this] { FFindBar->FindNextClick(); }},
           {.Id = "SearchReplaceItem",
            .Caption = "&Replace...",
            .Hint = "Replace text",
            .Shortcut = QKeySequence("Ctrl+R"),
            .HelpContext = 280,
            .Run = [this] { FFindBar->Open(true); }},
           {.Id = "SearchGotoItem",
            .Caption = "&Go to Line Number...",
            .Hint = "Go to a line",
            .Shortcut = QKeySequence("Alt+G"),
            .HelpContext = 290,
            .Run = [this] { FGoToLine->Open(); }},
       }},
      {"ViewMenu",
       "&View",
       {
           {.Id = "ViewPrjMgrItem",
            .Caption = "&Project Manager",
            .Hint = "Show the project manager",
            .HelpContext = 300,
            .Run =
                [this] {
                  // A pane the user dragged shut opens to its first width again.
                  auto *Split = qobject_cast<QSplitter *>(FProjectPane->parentWidget());
                  // The project pane was the first widget added to its splitter, so its width is
                  // entry 0, and a pane dragged shut has width 0. With any other width the sizes
                  // are left as the user set them.
                  if (QList<int> Sizes = Split ? Split->sizes() : QList<int>();
                      !Sizes.isEmpty() && Sizes[0] == 0) {
                    Sizes[0] = 220;
                    Split->setSizes(Sizes);
                  }
                  FProjectPane->setFocus();
                }},
           {.Id = "ViewMessagesItem",
            .Caption = "&Messages",
            .Hint = "Show the message pane",
            .HelpContext = 310,
            .Run =
                [this] {
                  FMessages->setVisible(true);
                  FMessages->setFocus();
                }},
           {.Id = "ViewTraceItem",
            .Caption = "API &Trace",
            .Hint = "Show every call the packages make into the API",
            .HelpContext = 320,
            .Run =
                [this] {
                  // There is no window to show as long as no layer is set; the command then does
                  // nothing.
                  if (TTraceWindow *Window = TraceWindow())
                    Window->show();
                }},
           {.Id = "ViewLedgerItem",
            .Caption = "Live &Interfaces",
            .Hint = "Show the interfaces the packages hold",
            .HelpContext = 330,
            .Run =
                [this] {
                  if (TLedgerWindow *Window = LedgerWindow()) {
                    // Filled before it is shown, so that it does not open with what it held last
                    // time.
                    Window->Refresh();
                    Window->show();
                  }
                }},
           Separator("ViewN2"),
           // Where the editor's tabs sit: a pair of radio items.
           {.Id = "ViewTabsTopItem",
            .Caption = "Tabs at T&op",
            .Hint = "Put the editor's tabs here",
            .GroupIndex = 1,
            .RadioItem = true,
            .Checked = true,
            .HelpContext = 340,
            .Run = [this] { FTabs->setTabPosition(QTabWidget::North); }},
           {.Id = "ViewTabsBottomItem",
            .Caption = "Tabs at &Bottom",
            .Hint = "Put the editor's tabs here",
            .GroupIndex = 1,
            .RadioItem = true,
            .HelpContext = 350,
            .Run = [this] { FTabs->setTabPosition(QTabWidget::South); }},
           Separator("ViewN1"),
           {.Id = "ViewLoadDesktopItem",
            .Caption = "&Load Desktop",
            .Hint = "Open the files of the IDE's saved desktop",
            .HelpContext = 360,
            .Run = [this] { FModel.LoadDefaultDesktop(); }},
           {.Id = "ViewSaveDesktopItem",
            .Caption = "&Save Desktop",
            .Hint = "Save the open files as the IDE's desktop",
            .HelpContext = 370,
            .Run = [this] { FModel.SaveDefaultDesktop(); }},
       }},
      {"ProjectMenu",
       "&Project",
       {
           {.Id = "ProjectAddItem",
            .Caption = "&Add to Project...",
            .Hint = "Add a unit to the project",
            .Shortcut = QKeySequence("Shift+F11"),
            .HelpContext = 380,
            .Run = [this] { AddToProjectClick(); }},
           {.Id = "ProjectRemoveItem",
            .Caption = "&Remove from Project...",
            .Hint = "Remove a unit from the project",
            .HelpContext = 390,
            .Run = [this] { RemoveFromProjectClick(); }},
           Separator("ProjectN1"),
           {.Id = "ProjectMakeItem",
            .Caption = "&Make",
            .Hint = "Check the project",
            .Shortcut = QKeySequence("Ctrl+F9"),
            .HelpContext = 400,
            .Run = [this] { FModel.Make(); }},
       }},
      {"RunMenu",
       "&Run",
       {
           {.Id = "RunRunItem",
            .Caption = "&Run",
            .Hint = "Run the program",
            .Shortcut = QKeySequence("F9"),
            .HelpContext = 410},
           {.Id = "RunParametersItem",
            .Caption = "&Parameters...",
            .Hint = "Set the run parameters",
            .HelpContext = 420},
       }},
      {"ComponentMenu",
       "&Component",
       {
           {.Id = "ComponentInstallItem",
            .Caption = "Install &Package...",
            .Hint = "Install a design-time package",
            .HelpContext = 430,
            .Run = [this] { InstallPackageClick(true); }},
           {.Id = "ComponentRemoveItem",
            .Caption = "&Remove Package...",
            .Hint = "Remove a design-time package",
            .HelpContext = 440,
            .Run = [this] { InstallPackageClick(false); }},
       }},
      {"ToolsMenu",
       "&Tools",
       {
           {.Id = "ToolsOptionsItem",
            .Caption = "&Environment Options...",
            .Hint = "Change the IDE's options",
            .HelpContext = 450},
           {.Id = "ToolsFaultItem",
            .Caption = "&Fault Injection...",
            .Hint = "Make chosen API operations fail",
            .HelpContext = 460,
            .Run =
                [this] {
                  if (TFaultWindow *Window = FaultWindow()) {
                    Window->Refresh();
                    Window->show();
                  }
                }},
           {.Id = "ToolsRecordItem",
            .Caption = "&Record Script...",
            .Hint = "Record what you do as a script that replays it",
            .Checkable = true,
            .HelpContext = 470,
            .Run = [this] { RecordClick(); }},
       }},
      {"HelpMenu",
       "&Help",
       {
           {.Id = "HelpContentsItem", .Caption = "&Contents", .Hint = "Open the help", .HelpContext = 480},
           Separator("HelpN1"),
           {.Id = "HelpAboutItem",
            .Caption = "&About...",
            .Hint = "About this IDE",
            .HelpContext = 490,
            .Run = [this] { AboutClick(); }},
       }},
  };
}

// Besides making the menus, this works out where the experts' help contexts begin: 10 past the
// highest in the table. With 490 as the highest, the first expert item gets at least 500.
void TMainWindow::BuildMenus() {
  menuBar()->setObjectName("MainMenu1");
  for (const TMenuSpec &Spec : MenuTable()) {
    FMenus.push_back(AddMenu(menuBar(), Spec));
    for (const TCommand &Command : Spec.Items)
      FNextHelpContext = std::max(FNextHelpContext, Command.HelpContext + 10);
  }
  // Looked up once and kept, because StartRecording and ShowRecording both use it without testing
  // for null.
  FRecordItem = menuBar()->findChild<QAction *>("ToolsRecordItem");
  assert(FRecordItem);
}

// Adds an expert's command to the Help menu, just before About. The action keeps the bare pointer
// to the expert for as long as it exists, so RemoveExpertItems must be called for an expert before
// that expert is destroyed.
QAction *TMainWindow::AddExpertItem(ota::TIExpert *Expert) {
  QMenu *Help = Menu("&Help");
  QAction *Before = nullptr;
  for (QAction *Action : Help->actions())
    if (Action->objectName() == "HelpAboutItem")
      Before = Action;
  // Asked for in the order the expert has always been asked.
  const QString Caption = vcl::FromAnsi(Expert->GetMenuText());
  // The id becomes an object name with its dots replaced: "Sample.Wizard" gives
  // "Sample_WizardItem".
  const QString Id = vcl::FromAnsi(Expert->GetIDString()).replace('.', '_') + "Item";
  const QString Hint = vcl::FromAnsi(Expert->GetComment());
  // The state is read once, here: the item's check mark and whether it is enabled are set from it,
  // and a later change in the expert is not followed by this code.
  const ota::TExpertState State = Expert->GetState();
  auto *Action =
      new TCommandAction({.Id = Id,
                          .Caption = Caption,
                          .Hint = Hint,
                          .Checkable = bool(State & ota::esChecked),
                          .Checked = bool(State & ota::esChecked),
                          .HelpContext = FNextHelpContext,
                          .Run =
                              [this, Expert] {
                                // An expert that lets an exception out must not take the IDE down.
                                try {
                                  Expert->Execute();
                                } catch (const std::exception &Error) {
                                  // The failure is told in the message pane under the expert's
                                  // name, and control goes back to the event loop, through which
                                  // an exception must not pass.
                                  FModel.Message(Expert->GetName() + ": Execute failed: " + Error.what());
                                } catch (...) {
                                  // Packages may throw types that do not derive from
                                  // std::exception; those carry no text that could be shown.
                                  FModel.Message(Expert->GetName() + ": Execute failed");
                                }
                              }},
                         Help);
  Action->setEnabled(State & ota::esEnabled);
  if (const QImage *Glyph = vcl::IconImage(Expert->GetGlyph()))
    Action->setIcon(QPixmap::fromImage(*Glyph));
  // Each expert item moves the number on by 10, the same step as in the menu table, so that no two
  // items share a context.
  FNextHelpContext += 10;
  // With no About item, Before is null and Qt appends the action at the end.
  Help->insertAction(Before, Action);
  // The pair is what lets RemoveExpertItems find the action again from the expert.
  FExpertItems.emplace_back(Expert, Action);
  return Action;
}

// Made at the first request and kept; the window is its parent and deletes it. Callers must be
// ready for null, which is returned until a layer is set. A call made after that creates the
// window.
TTraceWindow *TMainWindow::TraceWindow() {
  if (!FTrace && FLayer)
    FTrace = new TTraceWindow(*FLayer, this);
  return FTrace;
}

// Unlike the trace and fault windows, this one needs no layer and can be made at once.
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

// Experts are compared by address only and none of their methods is called. An expert in the list
// without an item here is passed over.
void TMainWindow::RemoveExpertItems(const std::vector<ota::TIExpert *> &Experts) {
  std::erase_if(FExpertItems, [&Experts](const std::pair<ota::TIExpert *, QAction *> &Item) {
    if (std::find(Experts.begin(), Experts.end(), Item.first) == Experts.end())
      return false;
    // Deleting a QAction also takes it out of the menus it is in. It is done inside the test
    // because erase_if applies that to each entry exactly once, and the entry is dropped right
    // after.
    delete Item.second;
    return true;
  });
}

// Asks for one file, starting in the project's folder when a project is open. Callers take an
// empty result to mean that nothing was chosen and leave without a message.
std::optional<std::string> TMainWindow::AskFile(const std::string &Title, const std::string &Filter,
                                                bool Save) {
  vcl::TOpenDialogRequest Request;
  Request.Title = Title;
  Request.Filter = Filter;
  Request.Save = Save;
  if (const TProject *Project = FModel.Project())
    Request.InitialDir = Project->Folder;
  return vcl::Application->OpenFile(Request);
}

// One command both starts and stops a recording, depending on whether there is a recorder.
void TMainWindow::RecordClick() {
  QString Error;
  if (FRecorder) {
    if (!StopRecording(Error))
      FModel.Message("Record Script: " + Error.toStdString());
    return;
  }
  // Choosing a checkable item flips its mark before any recording exists. The mark is put back
  // here, so that it is right while the dialog is open and stays right if the user cancels.
  ShowRecording();
  auto Name = AskFile("Record Script", "Scripts (*.ombx)|*.ombx", true);
  if (!Name)
    return;
  QString File = vcl::FromAnsi(*Name);
  // Only a name without a suffix is completed: "demo" becomes "demo.ombx", while "demo.txt" stays
  // as it is.
  if (QFileInfo(File).suffix().isEmpty())
    File += ".ombx";
  if (!StartRecording(File, Error))
    FModel.Message("Record Script: " + Error.toStdString());
}

// Returns false with Error set when a recording is already on. The new recorder is held in a local
// pointer until it has started, so a failed start destroys it and leaves the window as if nothing
// had been asked.
bool TMainWindow::StartRecording(const QString &FileName, QString &Error, bool Stream) {
  if (FRecorder) {
    Error = "a recording is already on (" + FRecorder->FileName() + ")";
    return false;
  }
  auto Recorder = std::make_unique<script::TScriptRecorder>(FileName, Stream);
  Recorder->SetMainWindow(this);
  // The command that starts and stops the recording must not become a step of the script, or a
  // replay would run it too.
  Recorder->IgnoreAction(FRecordItem);
  // The function that lists the packages is optional; without it the recorder is told of none.
  if (LoadedPackages) {
    QStringList Packages;
    for (const std::string &Package : LoadedPackages())
      Packages << QString::fromStdString(Package);
    Recorder->SetPackages(Packages);
  }
  const TProject *Project = FModel.Project();
  Recorder->SetProjectFolder(Project ? QString::fromStdString(Project->Folder) : QString());
  if (!Recorder->Start(Project ? QString::fromStdString(Project->MainSource) : QString("no project"), Error))
    return false;
  // A reader of the stream that went away ends the recording, not the session.
  connect(
      Recorder.get(), &script::TScriptRecorder::StreamLost, this,
      [this, Lost = Recorder.get()](const QString &Why) {
        // The call is queued, so the recording may have been stopped, or followed by another,
        // before it arrives. Lost is only compared, never followed, as the recorder it points to
        // may be gone by then.
        if (FRecorder.get() != Lost)
          return;
        QString Ignored;
        // This destroys the recorder that sent the signal, which is the reason for the queued
        // connection: by now the signal's own call has returned. The error from stopping is
        // dropped, since the message below already gives the cause.
        StopRecording(Ignored);
        FModel.Message("Record Script: the recording stopped, since its stream cannot be written (" +
                       Why.toStdString() + "); the session goes on");
      },
      Qt::QueuedConnection);
  FRecorder = std::move(Recorder);
  // Files chosen in another project's folder are named relative to that one.
  connect(&FModel, &TIdeModel::ProjectChanged, FRecordLabel, [this] {
    // When a project closes and none follows, the recorder keeps the last folder it was given. The
    // label stands as receiver so that StopRecording can cut this connection alone.
    if (const TProject *Project = FModel.Project(); Project && FRecorder)
      FRecorder->SetProjectFolder(QString::fromStdString(Project->Folder));
  });
  ShowRecording();
  return true;
}

// Stopping when nothing is being recorded counts as success, so AcceptClose can call this without
// asking first.
bool TMainWindow::StopRecording(QString &Error) {
  if (!FRecorder)
    return true;
  const bool Ok = FRecorder->Stop(Error);
  // The recorder goes even if it could not finish its file; the caller gets false and the error,
  // and a new recording can be started.
  FRecorder.reset();
  // Cuts just the connections from this signal to the label. Naming this window as receiver would
  // also cut the one that keeps the title up to date.
  disconnect(&FModel, &TIdeModel::ProjectChanged, FRecordLabel, nullptr);
  ShowRecording();
  return Ok;
}

// Sets the item and the label from the recorder itself, so it is to be called after each change of
// FRecorder.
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
  // For "Unit1.cpp" this looks for "Unit1.dfm" in the same folder.
  const std::string Dfm = std::filesystem::path(*Name).replace_extension(".dfm").string();
  TDfmObject Form;
  // A form file that is missing or cannot be parsed is no error here: the form name stays empty
  // and the unit joins without a form.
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
  // Both functions are set from outside and may be empty. If the chosen one is empty or returns
  // false, nothing is recorded and no notification goes out.
  const auto &Act = Install ? InstallPackage : RemovePackage;
  if (!Act || !Act(*Name))
    return;
  // A recording names every package the session had, so that its replay has them.
  if (Install && FRecorder && LoadedPackages)
    for (const std::string &Package : LoadedPackages())
      FRecorder->AddPackage(QString::fromStdString(Package));
  // Sent only after the package has really been installed or removed, so that those notified find
  // the new state.
  FModel.FileNotify(Install ? ota::fnPackageInstalled : ota::fnPackageUninstalled, *Name);
}

// Called for a newly shown form and for every change of the buffers, so that the drawing follows
// edits to the form's text. Calling it often is cheap, because the pane returns at once when name
// and text are the same.
void TMainWindow::ShowFormText() {
  const std::string &File = FModel.ShownForm();
  // A form whose buffer is no longer open empties the pane, just as having no form does.
  const TBuffer *Buffer = File.empty() ? nullptr : FModel.FindBuffer(File);
  if (Buffer)
    FForm->ShowFormFile(Buffer->FileName, Buffer->Text());
  else
    FForm->Clear();
}

// Forms are shown through their module, resources only get a message, and everything else opens as
// a file. ModuleFor may return null, in which case no form is shown.
void TMainWindow::ProjectItemActivated(const std::string &File, int Kind) {
  switch (Kind) {
  case TProjectPane::Form:
    if (std::shared_ptr<TModule> Module = FModel.ModuleFor(File, "Show Form"))
      FModel.ShowForm(*Module);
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

// Runs one of the editor's own methods on the front editor; Op is only the name used in the
// message when there is none. The focus goes to the editor afterwards, so that typing continues
// there after a menu command.
void TMainWindow::OnFrontEditor(const char *Op, void (TCodeEditor::*Act)()) {
  TCodeEditor *Editor = FrontEditor();
  if (!Editor) {
    FModel.Message(std::string(Op) + ": no file is open");
    return;
  }
  (Editor->*Act)();
  Editor->setFocus();
}

// Fills the position and modified fields and keeps the star on the front tab's label. The buffer
// is found through the file name kept on the view, as raw bytes, which match the model's name even
// where decoding would alter it.
void TMainWindow::UpdateStatus() {
  TCodeEditor *Editor = FrontEditor();
  const TBuffer *Buffer =
      Editor ? FModel.FindBuffer(Editor->property("file").toByteArray().toStdString()) : nullptr;
  if (!Buffer) {
    FStatusPosition->clear();
    FStatusModified->clear();
    return;
  }
  const bool Modified = Buffer->Modified;
  FStatusPosition->setText(QString("Line %1, Col %2").arg(Editor->CursorLine()).arg(Editor->CursorColumn()));
  FStatusModified->setText(Modified ? "Modified" : "");
  // A label set anew, even to itself, lays the whole bar out again.
  const int Index = FTabs->currentIndex();
  // The name without the star is kept apart from the label, so each update starts from the plain
  // form: "Unit1.cpp" becomes "Unit1.cpp *" when modified and goes back when saved, and stars
  // never pile up.
  const QString Name = Editor->property("tabName").toString();
  if (const QString Label = Modified ? Name + " *" : Name; FTabs->tabText(Index) != Label)
    FTabs->setTabText(Index, Label);
}

// The view works on the buffer's own document, not on a copy, so the buffer must outlive the view.
TCodeEditor *TMainWindow::NewEditorView(TBuffer &Buffer) {
  auto *View = new TCodeEditor;
  View->SetDocument(&Buffer.Doc);
  // Every view is connected, but only the one in front may change the status bar; a text changed
  // in a tab behind it, or during a rebuild, is passed over.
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
  // The window is about to close, so the error goes to the standard error stream rather than to
  // the message pane. It does not hold up the close.
  if (!StopRecording(Error))
    std::fprintf(stderr, "%s: Record Script: %s\n", ProgramName().c_str(), Error.toLocal8Bit().constData());
  Event->accept();
}

// Closes at once if nothing is modified; otherwise it asks, naming what would be lost, such as
// "Unit1.cpp, Unit2.cpp, the project's resources". Every path ends in either AcceptClose or
// ignore.
void TMainWindow::closeEvent(QCloseEvent *Event) {
  std::string Names;
  for (const auto &Buffer : FModel.Buffers())
    if (Buffer->Modified)
      Names += (Names.empty() ? "" : ", ") + std::filesystem::path(Buffer->FileName).filename().string();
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
  // The changes are given up explicitly before the close is accepted, so that the model no longer
  // counts them as unsaved.
  case IDNO:
    FModel.DiscardChanges();
    AcceptClose(Event);
    return;
  default:
    break;
  }
  // Reached after Cancel and after a save that failed: the window stays and a running recording
  // goes on.
  Event->ignore();
}

// Brings the tabs in line with the model's visible buffers: tabs no longer wanted are removed,
// then each place from left to right gets the right page, then the front tab is chosen. Pages are
// matched to buffers by the address of the document, not by file name, so a buffer saved under
// another name keeps its tab.
void TMainWindow::SyncTabs() {
  // While this is set, currentChanged does not write the front buffer back into the model, which
  // would otherwise take every tab Qt brings forward on the way for a choice of the user.
  FRebuilding = true;
  const std::vector<TBuffer *> Shown = FModel.VisibleBuffers();
  // Only the tabs concerned change: a view whose buffer is no longer shown
  // goes, a new one comes in its place, one out of place moves; the others
  // stay as they are, their cursors and scrolling with them.
  std::unordered_set<const TDocument *> Wanted;
  std::vector<QString> Files, Names;
  std::unordered_map<QString, int> Count;
  for (const TBuffer *Buffer : Shown) {
    Wanted.insert(&Buffer->Doc);
    Files.push_back(QString::fromLocal8Bit(Buffer->FileName));
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole name is kept.
    Names.push_back(Files.back().mid(Files.back().lastIndexOf('/') + 1));
    ++Count[Names.back()];
  }
  {
    // However many tabs come and go (a desktop, a project closed), the bar
    // is laid out once.
    const TEditorTabs::TBatch Batch(*FTabs);
    // All places are gathered before any tab goes, since each removal shifts the places after it.
    std::vector<int> Gone;
    for (int I = 0; I < FTabs->count(); ++I)
      if (const TDocument *Doc = DocumentAt(I); !Doc || !Wanted.count(Doc))
        Gone.push_back(I);
    FTabs->RemoveTabs(std::move(Gone));
    for (int I = 0; I < int(Shown.size()); ++I) {
      const std::size_t At = std::size_t(I);
      TBuffer &Buffer = *Shown[At];
      QWidget *Page = I < FTabs->count() && DocumentAt(I) == &Buffer.Doc ? FTabs->widget(I) : nullptr;
      for (int J = I + 1; !Page && J < FTabs->count(); ++J)
        if (DocumentAt(J) == &Buffer.Doc) {
          FTabs->tabBar()->moveTab(J, I);
          Page = FTabs->widget(I);
        }
      // Two open files of one name (from two projects) show their folders.
      QString Name = Names[At];
      if (Count[Name] > 1)
        Name += " (" + QFileInfo(Files[At]).dir().dirName() + ")";
      const QString Label = Buffer.Modified ? Name + " *" : Name;
      if (!Page) {
        Page = new TUnshownTab(Buffer.Doc);
        FTabs->insertTab(I, Page, Label);
      } else if (FTabs->tabText(I) != Label) {
        FTabs->setTabText(I, Label);
      }
      // The file's own bytes, never a text made of them: two names that show
      // alike are still two files.
      if (const QByteArray Bytes = QByteArray::fromStdString(Buffer.FileName);
          Page->property("file").toByteArray() != Bytes) {
        // Set only when it differs, so the tooltip is renewed just when the tab is new or its file
        // has been renamed.
        Page->setProperty("file", Bytes);
        FTabs->setTabToolTip(I, Files[At]);
      }
      if (Page->property("tabName").toString() != Name)
        Page->setProperty("tabName", Name);
      // A screen reader says which file an editor holds.
      if (const QString Said = "Editor: " + Name; Page->accessibleName() != Said)
        Page->setAccessibleName(Said);
    }
    const auto Front = std::find(Shown.begin(), Shown.end(), FModel.FrontBuffer());
    // When the front buffer is not among those shown, or there is none, the tab that is current
    // stays so.
    if (const int Index = int(Front - Shown.begin()); Front != Shown.end() && FTabs->currentIndex() != Index)
      FTabs->setCurrentIndex(Index);
    // The currentChanged handler is switched off here, so the front tab's editor has to be put in
    // place by hand. The batch that ShowTab opens lies within this one and lays nothing out by
    // itself.
    if (FTabs->currentIndex() >= 0)
      ShowTab(FTabs->currentIndex());
  }
  // Cleared only after the batch has ended, because putting the bar back may still raise signals.
  // The naming and the status follow once the tabs are settled.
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

// Gives the document of a tab whichever of the two kinds of page it holds, so that SyncTabs need
// not know if its editor was made yet. A page of neither kind gives null, and SyncTabs removes it.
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
  const auto Found = std::find_if(Shown.begin(), Shown.end(), [Page](const TBuffer *Buffer) {
    return &Buffer->Doc == &Page->Document();
  });
  assert(Found != Shown.end() && "every tab is of a shown buffer");
  if (Found == Shown.end())
    return;
  TCodeEditor *View = NewEditorView(**Found);
  // UpdateStatus and SyncTabs read these properties from whatever page the tab holds, so the
  // editor has to take them over.
  for (const char *Name : {"file", "tabName"})
    View->setProperty(Name, Page->property(Name));
  View->setAccessibleName(Page->accessibleName());
  // The page changes under the tab; for those watching, the same tab stays
  // in front, and the focus it had goes to the view.
  const bool HadFocus = window()->focusWidget() == Page;
  // Label and tooltip belong to the tab, not to the page, and are lost when it is removed; they
  // are read now and set again on the new one.
  const QString Label = FTabs->tabText(Index);
  const QString Tip = FTabs->tabToolTip(Index);
  // The earlier value is restored at the end instead of false: called from SyncTabs, this runs in
  // the middle of a rebuild that has to stay marked as one.
  const bool Rebuilding = std::exchange(FRebuilding, true);
  {
    const QSignalBlocker Quiet(FTabs);
    const TEditorTabs::TBatch Batch(*FTabs);
    FTabs->removeTab(Index);
    FTabs->insertTab(Index, View, Label);
    FTabs->setTabToolTip(Index, Tip);
    // Taking out the front tab made Qt bring a neighbour forward, so the tab must be made current
    // again.
    FTabs->setCurrentIndex(Index);
  }
  // removeTab only takes the page out and does not delete it. It is deleted after its document,
  // properties and accessible name have been read for the last time.
  delete Page;
  FRebuilding = Rebuilding;
  if (HadFocus)
    View->setFocus();
}

void TMainWindow::UpdateTitle() {
  const TProject *Project = FModel.Project();
  setWindowTitle(Project ? QString("IDE - %1").arg(QString::fromStdString(Project->Name)) : QString("IDE"));
}

void TMainWindow::FileOpenClick() {
  vcl::TOpenDialogRequest Request;
  Request.Title = "Open";
  Request.Filter = "C++ files (*.cpp;*.h)|*.cpp;*.h|Form files (*.dfm)|*.dfm|Any file (*)|*";
  if (const TProject *Project = FModel.Project())
    Request.InitialDir = Project->Folder;
  // The result is empty when the dialog is cancelled, and nothing is opened then.
  if (auto Name = vcl::Application->OpenFile(Request))
    FModel.OpenFile(*Name);
}

void TMainWindow::ProjectOpenClick() {
  vcl::TOpenDialogRequest Request;
  Request.Title = "Open Project";
  Request.Filter = "Project sources (*.cpp)|*.cpp";
  if (auto Name = vcl::Application->OpenFile(Request))
    FModel.OpenProject(*Name, true);
}

void TMainWindow::AboutClick() {
  vcl::Application->MessageBox(
      "IDE " + Version() + "\n\nAn IDE host for design-time packages and their experts.", "About IDE", 0);
}

} // namespace ide
