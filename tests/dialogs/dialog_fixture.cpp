/*
 * Plays scripts on the add-in's own dialogs while recording fakes answer for the IDE. SetUp loads
 * the package and registers Unit1, then Play runs the expert under a script driver. What the
 * dialogs ask for passes from the services to a module, from there to an editor and on to a reader
 * or writer, each made on demand in the shared ledger. The fakes log what they are asked, and
 * tests read those logs after Play returns. TearDown has to destroy the forms before it checks the
 * ledger, because a form that still exists may hold references.
 */
#include "dialog_fixture.h"

#include "vcl_largememo.h"

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace dialogs_test {

// Compares the exact class name from Qt's meta object over all widgets of the application, hidden
// ones and children included. A dialog that is closed but not yet deleted therefore still counts
// as alive.
bool DialogAlive(const char *ClassName) {
  const QWidgetList All = QApplication::allWidgets();
  return std::any_of(All.begin(), All.end(), [ClassName](QWidget *W) {
    return std::strcmp(W->metaObject()->className(), ClassName) == 0;
  });
}

// A fake starts with Refs at 1 for the hand-out that made it, except a module, which starts at 0
// and gains one per lookup. Either way balanced use brings Refs back to 0.
void TLedger::ExpectAllReleased() const {
  for (const auto &F : Fakes) {
    SCOPED_TRACE(F->Name);
    EXPECT_EQ(F->Refs, 0) << "still referenced";
    EXPECT_EQ(F->OverReleases, 0) << "released more often than handed out";
    EXPECT_EQ(F->ReleasesWhileDialogAlive, 0) << "released while " << F->DialogClass << " was alive";
  }
}

// Logs the request before checking it, so a test also sees calls that yield nothing. No
// terminating zero is written; the caller has to go by the returned count.
int TFakeReader::GetText(int Position, char *Buffer, int Count) {
  Calls.emplace_back(Position, Count);
  // The sign is tested before the cast, since a negative int turned into size_t would become a
  // huge position.
  if (Position < 0 || Count <= 0 || std::size_t(Position) >= Text.size())
    return 0;
  // Cuts the count to what is left: with 25 bytes of text, position 23 and count 100 give min(100,
  // 2) = 2.
  const std::size_t N = std::min(std::size_t(Count), Text.size() - std::size_t(Position));
  std::memcpy(Buffer, Text.data() + Position, N);
  return int(N);
}

// The position only moves forward, though staying in place is allowed. A refused call is logged
// too and leaves Pos alone: after CopyTo 10, CopyTo 4 returns false and Pos stays 10.
bool TFakeWriter::CopyTo(int P) {
  Calls.push_back("CopyTo " + std::to_string(P));
  if (P < Pos)
    return false;
  Pos = P;
  return true;
}

// Shares Pos and the forward-only rule with CopyTo, so the two can be mixed in one pass over the
// text.
bool TFakeWriter::DeleteTo(int P) {
  Calls.push_back("DeleteTo " + std::to_string(P));
  if (P < Pos)
    return false;
  Pos = P;
  return true;
}

// Null and the empty text get different log entries, so a test can tell which one the dialog
// passed. Pos does not change, as it counts places in the old text.
bool TFakeWriter::Insert(const char *Text) {
  if (!Text) {
    Calls.push_back("Insert null");
    return false;
  }
  Calls.push_back("Insert \"" + std::string(Text) + "\"");
  return true;
}

ota::TIEditReader *TFakeEditor::CreateReader() {
  if (!HasReader)
    return nullptr;
  // The new reader's initial reference belongs to the caller. It gets its own copy of Text, so
  // later changes to the editor's text do not reach it.
  return Readers.emplace_back(&Ledger.Make<TFakeReader>(Text));
}

ota::TIEditWriter *TFakeEditor::CreateWriter() {
  if (!HasWriter)
    return nullptr;
  return Writers.emplace_back(&Ledger.Make<TFakeWriter>());
}

// Each call makes a fresh editor with its own reference, and Editors keeps them in order of
// creation.
ota::TIEditorInterface *TFakeModule::GetEditorInterface() {
  if (!HasEditor)
    return nullptr;
  TFakeEditor *Editor = Editors.emplace_back(&Ledger.Make<TFakeEditor>());
  // Runs before the editor is handed out, so the dialog never sees the default values a test wants
  // replaced.
  if (OnEditorMade)
    OnEditorMade(*Editor);
  return Editor;
}

ota::TIFormInterface *TFakeModule::GetFormInterface() {
  return HasForm ? &Ledger.Make<TFakeForm>() : nullptr;
}

ota::TIResourceFile *TFakeModule::GetProjectResource() {
  return HasResource ? &Ledger.Make<TFakeResourceFile>() : nullptr;
}

// Keeps the bare pointer and takes no reference. A notifier added twice is listed twice and needs
// two removals.
bool TFakeModule::AddNotifier(ota::TIModuleNotifier *Notifier) {
  Events.push_back("AddNotifier");
  Notifiers.push_back(Notifier);
  return true;
}

bool TFakeModule::RemoveNotifier(ota::TIModuleNotifier *Notifier) {
  Events.push_back("RemoveNotifier");
  const auto It = std::find(Notifiers.begin(), Notifiers.end(), Notifier);
  // An unknown notifier leaves the release flag unset, so the next release is still checked
  // against the dialog.
  if (It == Notifiers.end())
    return false;
  Notifiers.erase(It);
  // A window lets go of its own reference right after unregistering; that
  // one is not the opener's and may come while a module dialog is open.
  FNotifierRelease = true;
  return true;
}

// Reading the flag also clears it, so one unregistering excuses one release. TFake::Release asks
// this before it looks for the dialog, which means the excuse is used up even when no dialog is
// alive.
bool TFakeModule::CheckDialogAtRelease() {
  const bool Window = FNotifierRelease;
  FNotifierRelease = false;
  return !Window;
}

// The copy keeps the loop valid when a notifier unregisters itself or another from inside its
// callback. One that is added during the walk first hears the next notification.
void TFakeModule::Notify(ota::TNotifyCode Code) {
  const auto Snapshot = Notifiers;
  for (ota::TIModuleNotifier *N : Snapshot)
    if (std::find(Notifiers.begin(), Notifiers.end(), N) != Notifiers.end())
      N->Notify(Code);
}

void TFakeModule::NameChanged(const std::string &OldName, const std::string &NewName) {
  const auto Snapshot = Notifiers;
  for (ota::TIModuleNotifier *N : Snapshot)
    if (std::find(Notifiers.begin(), Notifiers.end(), N) != Notifiers.end())
      N->NameChanged(0x1234, OldName, NewName);
}

// The ledger owns the module, and the maps only find it, without counting a reference. Adding a
// second module under the same name redirects the lookup, while the first stays in the ledger and
// is still checked.
TFakeModule &TFakeServices::AddModule(const std::string &FileName, const std::string &FormName) {
  TFakeModule &M = Ledger.Make<TFakeModule>(FileName);
  ByFileName[FileName] = &M;
  if (!FormName.empty())
    ByFormName[FormName] = &M;
  return M;
}

std::string TFakeServices::GetModuleName(int Index) {
  Asked.push_back("module:" + std::to_string(Index));
  return Index >= 0 && std::size_t(Index) < Palette.size() ? Palette[std::size_t(Index)].first : "";
}

// Here -1 means there is no such module, while a known module without components gives 0.
int TFakeServices::GetComponentCount(int ModIndex) {
  Asked.push_back("components:" + std::to_string(ModIndex));
  return ModIndex >= 0 && std::size_t(ModIndex) < Palette.size()
             ? int(Palette[std::size_t(ModIndex)].second.size())
             : -1;
}

std::string TFakeServices::GetComponentName(int ModIndex, int CompIndex) {
  Asked.push_back("component:" + std::to_string(ModIndex) + "," + std::to_string(CompIndex));
  if (ModIndex < 0 || std::size_t(ModIndex) >= Palette.size())
    return "";
  const auto &Components = Palette[std::size_t(ModIndex)].second;
  return CompIndex >= 0 && std::size_t(CompIndex) < Components.size() ? Components[std::size_t(CompIndex)]
                                                                      : "";
}

std::string TFakeServices::GetUnitName(int Index) {
  Asked.push_back("unit:" + std::to_string(Index));
  return THostServices::GetUnitName(Index);
}

bool TFakeServices::IsFileOpen(const std::string &FileName) {
  Asked.push_back("open:" + FileName);
  return THostServices::IsFileOpen(FileName);
}

bool TFakeServices::GetNewModuleName(std::string &UnitIdent, std::string &FormIdent) {
  // Logged first, because the two texts are overwritten next, whatever the answer will be.
  Asked.push_back("new:" + UnitIdent + "|" + FormIdent);
  UnitIdent = NewUnitName;
  FormIdent = NewFormName;
  return NewModuleNameAnswer;
}

// A callback that returns false ends the walk early, but the result is still true.
bool TFakeServices::EnumProjectUnits(ota::TProjectEnumProc EnumProc, void *Param) {
  ++Enumerations;
  for (const auto &[File, Unit, Form] : Units)
    if (!EnumProc(Param, File, Unit, Form))
      break;
  return true;
}

namespace {
// The qualified AddRef call bypasses TFakeModule's override, so Refs grows without an entry in
// Events. An unknown name gives null and counts nothing.
TFakeModule *HandOut(const std::map<std::string, TFakeModule *> &Map, const std::string &Name) {
  const auto It = Map.find(Name);
  if (It == Map.end())
    return nullptr;
  // A hand-out, not one of the module's Events.
  It->second->TFake<ota::TIModuleInterface>::AddRef();
  return It->second;
}
} // namespace

void TFakeServices::TakeStreams(std::initializer_list<ota::TIStream *> Given) {
  for (ota::TIStream *Stream : Given) {
    if (!Stream) {
      Streams.push_back("nil");
      continue;
    }
    std::string Text;
    char Chunk[256];
    // Reads until a call returns 0 or less. Appending by count keeps zero bytes in the text, and a
    // stream longer than the 256-byte chunk is joined from several reads.
    for (int Got; (Got = Stream->Read(Chunk, int(sizeof Chunk))) > 0;)
      Text.append(Chunk, std::size_t(Got));
    Streams.push_back(Text);
    Stream->Release();
  }
}

bool TFakeServices::CreateModule(const std::string &, ota::TIStream *Source, ota::TIStream *Form,
                                 ota::TCreateModuleFlags) {
  TakeStreams({Source, Form});
  return true;
}

// The new module is not made here: a test has to call AddModule under the same name beforehand, or
// the caller gets null.
ota::TIModuleInterface *TFakeServices::CreateModuleEx(const std::string &ModuleName, const std::string &,
                                                      const std::string &, const std::string &,
                                                      ota::TIStream *Source, ota::TIStream *Form,
                                                      ota::TCreateModuleFlags) {
  TakeStreams({Source, Form});
  return HandOut(ByFileName, ModuleName);
}

ota::TIModuleInterface *TFakeServices::CreateCppModule(const std::string &ModuleName, const std::string &,
                                                       const std::string &, const std::string &,
                                                       ota::TIStream *HdrSource, ota::TIStream *Source,
                                                       ota::TIStream *Form, ota::TCreateModuleFlags) {
  TakeStreams({HdrSource, Source, Form});
  return HandOut(ByFileName, ModuleName);
}

ota::TIModuleInterface *TFakeServices::GetModuleInterface(const std::string &FileName) {
  Asked.push_back("file:" + FileName);
  return HandOut(ByFileName, FileName);
}

ota::TIModuleInterface *TFakeServices::GetFormModuleInterface(const std::string &FormName) {
  Asked.push_back("form:" + FormName);
  return HandOut(ByFormName, FormName);
}

void DialogTest::SetUp() {
  ASSERT_TRUE(Model.OpenProject(Project.Dir().string(), true));
  std::string Error;
  // The loader's own message is attached, so a package that does not load explains itself.
  ASSERT_EQ(Loader.Load(OMBREX_PACKAGE_PATH, Error), ide::TLoadOutcome::Loaded) << Error;
  ASSERT_EQ(Loader.Packages().back().Experts.size(), 1u);
  Expert = Loader.Packages().back().Experts[0];
  Unit1 = &Services.AddModule("C:\\P\\Unit1.cpp", "Form1");
}

void DialogTest::TearDown() {
  // Forms go first, then the deletions Qt has queued, which no event loop would carry out here.
  // Only after both is a remaining reference a real leak.
  vcl::Application->DestroyOwnedForms();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Ledger.ExpectAllReleased();
  // This pointer is global and outlives the fixture, so it is cleared before the services object
  // goes.
  ota::ToolServices = nullptr;
}

std::string DialogTest::OpenUnit1() {
  return "page \"Inspect\"\n"
         "set tGetModuleInterface \"C:\\P\\Unit1.cpp\"\n"
         "click GetModuleInterface\n"
         "form \"C:\\P\\Unit1.cpp\"\n";
}

// When a Driver is passed, its own script is played and Script is ignored; tests use this to add
// commands beforehand. A command returns an empty string for success and an error text otherwise.
// Its A[0] is the command word, so two arguments make a size of 3.
void DialogTest::Play(const std::string &Script, testing_support::TRecordingDriver *Driver) {
  testing_support::TRecordingDriver Own(QString::fromStdString(Script));
  testing_support::TRecordingDriver &D = Driver ? *Driver : Own;
  auto Module = [this](const QString &File) {
    // Looks before indexing, because operator[] would add a null entry for an unknown file.
    return Services.ByFileName.count(File.toStdString()) ? Services.ByFileName[File.toStdString()] : nullptr;
  };
  D.AddCommand("notify", [Module](const script::TScriptDriver::TArgs &A) -> QString {
    TFakeModule *M = A.size() == 3 ? Module(A[1]) : nullptr;
    if (!M)
      return "notify takes a known module's file name and a code";
    M->Notify(ota::TNotifyCode(A[2].toInt()));
    return {};
  });
  D.AddCommand("rename", [Module](const script::TScriptDriver::TArgs &A) -> QString {
    TFakeModule *M = A.size() == 4 ? Module(A[1]) : nullptr;
    if (!M)
      return "rename takes a known module's file name, the old name and the new";
    M->NameChanged(A[2].toStdString(), A[3].toStdString());
    return {};
  });
  D.AddCommand("expect-refs", [Module](const script::TScriptDriver::TArgs &A) -> QString {
    TFakeModule *M = A.size() == 3 ? Module(A[1]) : nullptr;
    if (!M)
      return "expect-refs takes a known module's file name and a count";
    if (M->Refs != A[2].toInt())
      return "expected " + A[2] + " references on " + A[1] + " but it has " + QString::number(M->Refs);
    return {};
  });
  // A list's lines, or a memo's text cut at its line feeds.
  auto Find = [](const QString &Name) -> QWidget * {
    // Searches visible windows only, so a hidden form with a control of the same name is passed
    // over. The casts give the three results one common type for the loop.
    for (QWidget *W : QApplication::topLevelWidgets())
      if (W->isVisible())
        for (QWidget *Found : {static_cast<QWidget *>(W->findChild<QListWidget *>(Name)),
                               static_cast<QWidget *>(W->findChild<QPlainTextEdit *>(Name)),
                               static_cast<QWidget *>(W->findChild<vcl::TLargeMemo *>(Name))})
          if (Found)
            return Found;
    return nullptr;
  };
  D.AddCommand("expect-lines", [Find](const script::TScriptDriver::TArgs &A) -> QString {
    QWidget *W = A.size() >= 2 ? Find(A[1]) : nullptr;
    if (!W)
      return "expect-lines takes a list or memo and its lines";
    // An empty list has no lines, but an empty memo has one empty line. Likewise "A\n" splits into
    // "A" and "", so a script must name that last empty line.
    QStringList Lines;
    if (auto *List = qobject_cast<QListWidget *>(W))
      for (int I = 0; I < List->count(); ++I)
        Lines << List->item(I)->text();
    else if (auto *Memo = qobject_cast<QPlainTextEdit *>(W))
      Lines = Memo->toPlainText().split('\n');
    else
      Lines = static_cast<vcl::TLargeMemo *>(W)->PlainText().split('\n');
    const QStringList Expected(A.begin() + 2, A.end());
    if (Lines != Expected)
      return "expected lines \"" + Expected.join("|") + "\" but found \"" + Lines.join("|") + "\"";
    return {};
  });
  {
    // The driver is in force only while the expert runs; its outcome is judged after the scope has
    // ended.
    testing_support::TDriverScope Scope(D);
    Expert->Execute();
  }
  EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
  EXPECT_TRUE(D.Finished()) << "the dialog closed before the script ended";
}

} // namespace dialogs_test
