// The add-in loaded by the host's loader, over a services object that hands
// out recording fakes of the module, editor, reader, writer, form and resource
// file interfaces. Every fake counts its references; the fixture checks at the
// end that each was released exactly as often as it was handed out, and never
// while the dialog that borrowed it was still alive.
#pragma once

#include "ide_model.h"
#include "ide_packages.h"
#include "ide_services.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace dialogs_test {

// True while a widget of the named class exists.
bool DialogAlive(const char *ClassName);

// What every fake records about its references.
class TFakeState {
public:
  TFakeState(std::string Name, const char *DialogClass) : Name(std::move(Name)), DialogClass(DialogClass) {}
  virtual ~TFakeState() = default;
  std::string Name;
  // The dialog that borrows the interface; it must be gone at each release.
  const char *DialogClass;
  int Refs = 1;
  int Releases = 0;
  int OverReleases = 0;
  int ReleasesWhileDialogAlive = 0;
};

class TLedger;

template <typename Interface> class TFake : public Interface, public TFakeState {
public:
  TFake(TLedger &Ledger, std::string Name, const char *DialogClass)
      : TFakeState(std::move(Name), DialogClass), Ledger(Ledger) {}
  ~TFake() override = default;
  int AddRef() override { return ++Refs; }
  int Release() override {
    ++Releases;
    if (Refs == 0) {
      ++OverReleases;
      return 0;
    }
    if (CheckDialogAtRelease() && DialogAlive(DialogClass))
      ++ReleasesWhileDialogAlive;
    return --Refs;
  }

protected:
  virtual bool CheckDialogAtRelease() { return true; }
  TLedger &Ledger;
};

// Every fake made during a test, kept until its end.
class TLedger {
public:
  template <typename T, typename... Args> T &Make(Args &&...A) {
    auto Fake = std::make_unique<T>(*this, std::forward<Args>(A)...);
    T &Ref = *Fake;
    Fakes.push_back(std::move(Fake));
    return Ref;
  }
  // Fails the test for any fake still referenced, released too often or
  // released under its dialog.
  void ExpectAllReleased() const;
  std::vector<std::unique_ptr<TFakeState>> Fakes;
};

class TFakeReader : public TFake<ota::TIEditReader> {
public:
  TFakeReader(TLedger &L, std::string Text) : TFake(L, "reader", "TEReaderForm"), Text(std::move(Text)) {}
  int GetText(int Position, char *Buffer, int Count) override;
  std::string Text;
  std::vector<std::pair<int, int>> Calls; // position, count
};

class TFakeWriter : public TFake<ota::TIEditWriter> {
public:
  explicit TFakeWriter(TLedger &L) : TFake(L, "writer", "TEWriterForm") {}
  bool CopyTo(int Pos) override;
  bool DeleteTo(int Pos) override;
  bool Insert(const char *Text) override;
  int Position() override { return Pos; }
  int Pos = 0;
  std::vector<std::string> Calls;
};

class TFakeEditor : public TFake<ota::TIEditorInterface> {
public:
  explicit TFakeEditor(TLedger &L) : TFake(L, "editor", "TEditorForm") {}
  ota::TIEditReader *CreateReader() override;
  ota::TIEditWriter *CreateWriter() override;
  std::string FileName() override { return Name_; }
  int LinesInBuffer() override { return Lines; }
  bool MarkModified() override { return Modified; }
  int GetViewCount() override { return Views; }
  std::string Name_ = "C:\\P\\Unit1.cpp";
  std::string Text = "//---\n#include <vcl.h>\n";
  int Lines = 2, Views = 1;
  bool Modified = true, HasReader = true, HasWriter = true;
  std::vector<TFakeReader *> Readers;
  std::vector<TFakeWriter *> Writers;
};

class TFakeForm : public TFake<ota::TIFormInterface> {
public:
  explicit TFakeForm(TLedger &L) : TFake(L, "form", "TFormForm") {}
  std::string GetFileName() override { return FileName; }
  std::string FileName = "C:\\P\\Unit1.dfm";
};

class TFakeResourceFile : public TFake<ota::TIResourceFile> {
public:
  explicit TFakeResourceFile(TLedger &L) : TFake(L, "resource file", "TResourceFileForm") {}
  std::string FileName() override { return "C:\\P\\Project1.res"; }
  std::int32_t GetEntryCount() override { return 0; }
  ota::TIResourceEntry *GetEntry(std::int32_t) override { return nullptr; }
  ota::TIResourceEntry *GetEntryFromHandle(ota::TResHandle) override { return nullptr; }
  ota::TIResourceEntry *FindEntry(ota::ResourceId, ota::ResourceId) override { return nullptr; }
  bool DeleteHandle(ota::TResHandle) override { return false; }
  ota::TIResourceEntry *CreateEntry(ota::ResourceId, ota::ResourceId, std::uint16_t, std::uint16_t,
                                    std::int32_t, std::int32_t, std::int32_t) override {
    return nullptr;
  }
};

// A module as the IDE keeps it: one object, referenced once per hand-out.
class TFakeModule : public TFake<ota::TIModuleInterface> {
public:
  TFakeModule(TLedger &L, std::string Name) : TFake(L, std::move(Name), "TModuleForm") { Refs = 0; }
  ota::TIEditorInterface *GetEditorInterface() override;
  ota::TIFormInterface *GetFormInterface() override;
  ota::TIResourceFile *GetProjectResource() override;
  bool IsProjectModule() override { return Record("IsProjectModule"); }
  bool Close() override { return Record("Close"); }
  bool Save(bool ForceSave) override { return Record(std::string("Save ") + (ForceSave ? "true" : "false")); }
  bool Rename(const std::string &NewName) override { return Record("Rename \"" + NewName + "\""); }
  bool ShowSource() override { return Record("ShowSource"); }
  bool ShowForm() override { return Record("ShowForm"); }
  bool AddNotifier(ota::TIModuleNotifier *Notifier) override;
  bool RemoveNotifier(ota::TIModuleNotifier *Notifier) override;

  // As the IDE sends them: to a snapshot of the notifiers, skipping any that
  // is removed during the walk.
  void Notify(ota::TNotifyCode Code);
  void NameChanged(const std::string &OldName, const std::string &NewName);

  // The answer of the bool operations, and what they were asked.
  bool Answer = true;
  std::vector<std::string> Calls;
  bool HasEditor = true, HasForm = true, HasResource = true;
  std::vector<TFakeEditor *> Editors;
  // Sets up each editor as it is made.
  std::function<void(TFakeEditor &)> OnEditorMade;
  std::vector<ota::TIModuleNotifier *> Notifiers;
  // AddRef, Release, AddNotifier and RemoveNotifier, in order.
  std::vector<std::string> Events;
  // Called on each release; the notifier window's tests look at the log then.
  std::function<void()> OnRelease;

protected:
  bool CheckDialogAtRelease() override;

private:
  bool Record(const std::string &Call) {
    Calls.push_back(Call);
    return Answer;
  }
  bool FNotifierRelease = false;

public:
  int AddRef() override {
    Events.push_back("AddRef");
    return TFake::AddRef();
  }
  int Release() override {
    Events.push_back("Release");
    if (OnRelease)
      OnRelease();
    return TFake::Release();
  }
};

class TFakeServices : public ide::THostServices {
public:
  TFakeServices(ide::TIdeModel &Model, TLedger &Ledger) : THostServices(Model), Ledger(Ledger) {}

  // The units EnumProjectUnits reports: file, unit and form names.
  std::vector<std::tuple<std::string, std::string, std::string>> Units;
  int Enumerations = 0;
  // Modules by the file name or the form name that finds them.
  std::map<std::string, TFakeModule *> ByFileName, ByFormName;
  // Every question asked, with what it was asked: "file:NAME", "form:NAME",
  // "unit:INDEX", "module:INDEX", "components:INDEX", "component:M,C", "open:NAME",
  // "new:UNIT|FORM" (the texts as they came in).
  std::vector<std::string> Asked;

  TFakeModule &AddModule(const std::string &FileName, const std::string &FormName = {});

  // The palette as this test sets it: module names, each with its components.
  std::vector<std::pair<std::string, std::vector<std::string>>> Palette;
  bool NewModuleNameAnswer = false;
  std::string NewUnitName, NewFormName;

  int GetModuleCount() override { return int(Palette.size()); }
  std::string GetModuleName(int Index) override;
  int GetComponentCount(int ModIndex) override;
  std::string GetComponentName(int ModIndex, int CompIndex) override;
  std::string GetUnitName(int Index) override;
  bool IsFileOpen(const std::string &FileName) override;
  bool GetNewModuleName(std::string &UnitIdent, std::string &FormIdent) override;
  bool EnumProjectUnits(ota::TProjectEnumProc EnumProc, void *Param) override;
  ota::TIModuleInterface *GetModuleInterface(const std::string &FileName) override;
  ota::TIModuleInterface *GetFormModuleInterface(const std::string &FormName) override;

  // The creation operations read each stream they are given into Streams
  // ("nil" for none), then release it as some IDEs do; CreateModule answers
  // true, the others the module added under the new module's name.
  std::vector<std::string> Streams;
  bool CreateModule(const std::string &ModuleName, ota::TIStream *Source, ota::TIStream *Form,
                    ota::TCreateModuleFlags CreateFlags) override;
  ota::TIModuleInterface *CreateModuleEx(const std::string &ModuleName, const std::string &FormName,
                                         const std::string &AncestorClass, const std::string &FileSystem,
                                         ota::TIStream *Source, ota::TIStream *Form,
                                         ota::TCreateModuleFlags CreateFlags) override;
  ota::TIModuleInterface *CreateCppModule(const std::string &ModuleName, const std::string &FormName,
                                          const std::string &AncestorClass, const std::string &FileSystem,
                                          ota::TIStream *HdrSource, ota::TIStream *Source,
                                          ota::TIStream *Form, ota::TCreateModuleFlags CreateFlags) override;

private:
  void TakeStreams(std::initializer_list<ota::TIStream *> Given);
  TLedger &Ledger;
};

class DialogTest : public ::testing::Test {
protected:
  testing_support::TTempProject Project;
  ide::TIdeModel Model;
  TLedger Ledger;
  TFakeServices Services{Model, Ledger};
  ide::TPackageLoader Loader{&Services};
  ota::TIExpert *Expert = nullptr;
  TFakeModule *Unit1 = nullptr;

  void SetUp() override;
  void TearDown() override;

  // Opens the Tool Services dialog and plays Script on it; the script must
  // play to its end. Besides the driver's commands it knows
  //   notify FILE CODE, rename FILE OLD NEW: the module sends a notification;
  //   expect-refs FILE N: the module is referenced N times now;
  //   expect-lines NAME "line" ...: a list's lines, or a memo's text cut at
  //   its line feeds, are exactly these; set-lines MEMO "line" ...: types them.
  void Play(const std::string &Script, testing_support::TRecordingDriver *Driver = nullptr);
  // The lines that open Unit1's Module Interface dialog from the Inspect page.
  static std::string OpenUnit1();
};

} // namespace dialogs_test
