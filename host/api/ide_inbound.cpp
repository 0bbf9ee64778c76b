/*
 * Puts a stub in front of each expert and notifier that comes from a package. A stub method that
 * reaches the object hands the work to CallIn as a lambda, which traces it, marks it as in
 * progress and lets exceptions through. TNotifierRegistry pairs a notifier's stub with its object:
 * AddInStub or ModuleStub makes the entry, Registered marks it as on a host list, and Unregistered
 * cuts it off from the object and retires it. A hook shared by the registries drops the stubs of
 * an object that goes.
 */
#include "ide_inbound.h"

#include "ide_callsin.h"
#include "ide_proxies.h"

#include <algorithm>
#include <cassert>
#include <exception>

namespace ide {

std::string WhatEscaped() {
  try {
    // Throws the current exception again to learn its type, so this must run inside a handler:
    // with no exception active, a bare throw ends the program.
    throw;
  } catch (const std::exception &Error) {
    return Error.what();
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

namespace {

const char *const FileCodes[] = {"fnFileOpening",        "fnFileOpened",         "fnFileClosing",
                                 "fnProjectOpening",     "fnProjectOpened",      "fnProjectClosing",
                                 "fnAddedToProject",     "fnRemovedFromProject", "fnDefaultDesktopLoad",
                                 "fnDefaultDesktopSave", "fnProjectDesktopLoad", "fnProjectDesktopSave",
                                 "fnPackageInstalled",   "fnPackageUninstalled"};
const char *const EventCodes[] = {"enBeforeCompile", "enAfterCompile"};
const char *const ModuleCodes[] = {
    "ncModuleDeleted", "ncModuleRenamed", "ncEditorModified", "ncFormModified", "ncEditorSelected",
    "ncFormSelected",  "ncBeforeSave",    "ncAfterSave",      "ncFormSaving",   "ncProjResModified"};

// A notification's code by its name; one the API has no name for, as a number.
template <std::size_t N> TTraceLabel CodeName(const char *const (&Names)[N], std::uint8_t Code) {
  // The bound keeps a code past the table from reading beyond it: of the two EventCodes, 1 gives
  // enAfterCompile and 2 gives "(an unknown code)".
  return TTraceLabel{Code < N ? Names[Code] : "(an unknown code)"};
}

} // namespace

TInboundStub::TInboundStub(const char *Kind, TApiLayer &Layer, std::string Package)
    : TLedgerEntry(Kind), FLayer(Layer), FPackage(std::move(Package)) {
  // Number gives an id without listing the stub as live, so reports can name it and yet it does
  // not show up as a leak.
  TLedger::Instance().Number(this);
}

// Do is the call itself; Args serve the trace and the progress mark alone. They are held by
// reference, so one that the callee changes shows its new value in lines recorded after the call.
// The deduced return type needs this body to stand before the stubs.
template <typename F, typename... A>
auto TInboundStub::CallIn(const char *Op, bool ShowResult, F &&Do, const A &...Args) {
  using R = decltype(Do());
  const TTraceWho Who{Kind(), Id()};
  if (FLayer.Tracing)
    FLayer.Tracer.RecordVoid(Who, Op, TTraceOutcome::Inbound, Args...);
  // Declared outside the try, so that the mark still stands while the handler below records what
  // was thrown.
  const TCallInto InProgress(LedgerName(*this) + "." + Op + "(" + TTracer::ArgsText(Args...) + ")", FPackage);
  try {
    if constexpr (std::is_void_v<R>) {
      Do();
    } else {
      const R Result = Do();
      if (FLayer.Tracing && ShowResult)
        FLayer.Tracer.Record(Who, Op, TTraceOutcome::InboundReturned, &Result,
                             static_cast<const R *>(nullptr), Args...);
      return Result;
    }
  } catch (...) {
    if (FLayer.Tracing) {
      const std::string What = WhatEscaped();
      FLayer.Tracer.Record(Who, Op, TTraceOutcome::InboundThrew, &What,
                           static_cast<const std::string *>(nullptr), Args...);
    }
    // WhatEscaped has finished with its own rethrow by now, so this passes on the exception that
    // came from Do to the stub's caller.
    throw;
  }
}

// --- experts --------------------------------------------------------------------

namespace {

// Keeps a count of its own and holds a single reference on the package's expert, however often the
// IDE calls AddRef on the stub.
class TExpertStub final : public ota::TIExpert, public TInboundStub {
public:
  TExpertStub(ota::TIExpert *Inner, TApiLayer &Layer, std::string Package)
      : TInboundStub("expert", Layer, std::move(Package)), FInner(Inner) {}

  int AddRef() override { return ++FCount; }
  int Release() override {
    // From 2 this answers 1 and the package hears nothing; from 1 it reaches 0, and the one
    // reference held on FInner is given back.
    const int Count = --FCount;
    if (Count > 0)
      return Count;
    // The loader's reference goes back to the package's expert; the expert's
    // destructor is the package's code, and may call the IDE.
    CallIn("Release", true, [this] { return FInner->Release(); });
    // Comes after CallIn, which uses the stub's id, kind and package while it runs.
    delete this;
    return 0;
  }
  std::string GetName() override {
    return CallIn("GetName", true, [this] { return FInner->GetName(); });
  }
  std::string GetAuthor() override {
    return CallIn("GetAuthor", true, [this] { return FInner->GetAuthor(); });
  }
  std::string GetComment() override {
    return CallIn("GetComment", true, [this] { return FInner->GetComment(); });
  }
  std::string GetPage() override {
    return CallIn("GetPage", true, [this] { return FInner->GetPage(); });
  }
  HICON GetGlyph() override {
    return CallIn("GetGlyph", true, [this] { return FInner->GetGlyph(); });
  }
  ota::TExpertStyle GetStyle() override {
    return CallIn("GetStyle", true, [this] { return FInner->GetStyle(); });
  }
  ota::TExpertState GetState() override {
    return CallIn("GetState", true, [this] { return FInner->GetState(); });
  }
  std::string GetIDString() override {
    return CallIn("GetIDString", true, [this] { return FInner->GetIDString(); });
  }
  std::string GetMenuText() override {
    return CallIn("GetMenuText", true, [this] { return FInner->GetMenuText(); });
  }
  void Execute() override {
    CallIn("Execute", false, [this] { FInner->Execute(); });
  }

private:
  ~TExpertStub() override = default;
  ota::TIExpert *FInner;
  // Starts at 1 for the caller of NewExpertStub, matching the reference on FInner that the stub
  // takes over without an AddRef.
  int FCount = 1;
};

} // namespace

ota::TIExpert *NewExpertStub(ota::TIExpert *Expert, TApiLayer &Layer, std::string Package) {
  assert(Expert);
  return new TExpertStub(Expert, Layer, std::move(Package));
}

// --- notifiers ------------------------------------------------------------------

namespace {

// A notifier's stub stops calling the package's object once that is gone, or
// no longer registered: the host's list may still hold the stub for a while.
class TNotifierStub : public TInboundStub {
public:
  using TInboundStub::TInboundStub;
  virtual void Forget() = 0;
};

class TAddInNotifierStub final : public ota::TIAddInNotifier, public TNotifierStub {
public:
  TAddInNotifierStub(ota::TIAddInNotifier *Inner, TApiLayer &Layer, std::string Package)
      : TNotifierStub("add-in notifier", Layer, std::move(Package)), FInner(Inner) {}
  void Forget() override { FInner = nullptr; }
  void FileNotify(ota::TFileNotification Code, const std::string &FileName, bool &Cancel) override {
    if (!FInner)
      return;
    const bool Before = Cancel;
    CallIn(
        "FileNotify", false,
        [&] {
          FInner->FileNotify(Code, FileName, Cancel);
          // The answer gives CallIn a bool result, but ShowResult is false, so it goes untraced
          // there; a change from false to true gets its own line below, as "Cancel true".
          return Cancel;
        },
        CodeName(FileCodes, Code), FileName);
    // The answer is worth a line only when the notifier changed it.
    if (Cancel != Before && FLayer.Tracing)
      FLayer.Tracer.Record(TTraceWho{Kind(), Id()}, "FileNotify", TTraceOutcome::InboundReturned,
                           &(Cancel ? CancelSet : CancelCleared), static_cast<const TTraceLabel *>(nullptr),
                           CodeName(FileCodes, Code), FileName);
  }
  void EventNotify(ota::TEventNotification Code, bool &Cancel) override {
    if (!FInner)
      return;
    const bool Before = Cancel;
    // Before goes to the trace instead of Cancel: CallIn keeps a reference, and Cancel might have
    // changed by the time a throw is recorded.
    CallIn(
        "EventNotify", false,
        [&] {
          FInner->EventNotify(Code, Cancel);
          return Cancel;
        },
        CodeName(EventCodes, Code), Before);
    if (Cancel != Before && FLayer.Tracing)
      FLayer.Tracer.Record(TTraceWho{Kind(), Id()}, "EventNotify", TTraceOutcome::InboundReturned,
                           &(Cancel ? CancelSet : CancelCleared), static_cast<const TTraceLabel *>(nullptr),
                           CodeName(EventCodes, Code), Before);
  }

private:
  static constexpr TTraceLabel CancelSet{"Cancel true"}, CancelCleared{"Cancel false"};
  ota::TIAddInNotifier *FInner;
};

class TModuleNotifierStub final : public ota::TIModuleNotifier, public TNotifierStub {
public:
  TModuleNotifierStub(ota::TIModuleNotifier *Inner, TApiLayer &Layer, std::string Package)
      : TNotifierStub("module notifier", Layer, std::move(Package)), FInner(Inner) {}
  void Forget() override { FInner = nullptr; }
  void Notify(ota::TNotifyCode Code) override {
    if (FInner)
      CallIn(
          "Notify", false, [&] { FInner->Notify(Code); }, CodeName(ModuleCodes, Code));
  }
  void NameChanged(std::uint32_t Handle, const std::string &OldName, const std::string &NewName) override {
    if (FInner)
      CallIn(
          "NameChanged", false, [&] { FInner->NameChanged(Handle, OldName, NewName); }, Handle, OldName,
          NewName);
  }

private:
  ota::TIModuleNotifier *FInner;
};

// Every registry of a running IDE (tests make several in turn), for the hook.
std::vector<TNotifierRegistry *> &Registries() {
  static std::vector<TNotifierRegistry *> All;
  return All;
}

void AnObjectWent(const ota::TInterface *Object) {
  for (TNotifierRegistry *Registry : Registries())
    Registry->ObjectGone(Object);
}

// The code an object runs is where its table of virtual functions lies.
const void *CodeOf(const void *Object) { return *static_cast<const void *const *>(Object); }

} // namespace

// One stub and what it stands for. Object is compared here and never followed, so the pointer may
// outlast the notifier.
struct TNotifierRegistry::TEntry {
  std::unique_ptr<TLedgerEntry> Stub;
  const ota::TInterface *Object;
  std::string Origin;
  std::weak_ptr<const void> Place;
  TUnregister Unregister;
  bool OnList = false;
};

namespace {
// Two weak pointers mean the same place when neither owner sorts before the other. This compares
// what they share ownership of, so it needs no lock and works for expired ones too.
bool SamePlace(const std::weak_ptr<const void> &Left, const std::weak_ptr<const void> &Right) {
  return !Left.owner_before(Right) && !Right.owner_before(Left);
}
} // namespace

TNotifierRegistry::TNotifierRegistry(TApiLayer &Layer) : FLayer(Layer) {
  Registries().push_back(this);
  ota::SetInterfaceGoneHook(AnObjectWent);
}

TNotifierRegistry::~TNotifierRegistry() {
  // Takes each stub off its host list before FEntries frees it, or the list would keep a dangling
  // pointer.
  for (const auto &Entry : FEntries)
    if (Entry->OnList && Entry->Unregister)
      Entry->Unregister(Entry->Stub.get());
  std::erase(Registries(), this);
  if (Registries().empty())
    ota::SetInterfaceGoneHook(nullptr);
}

TNotifierRegistry::TEntry *TNotifierRegistry::Find(const TLedgerEntry *Stub) {
  auto It = std::find_if(FEntries.begin(), FEntries.end(),
                         [Stub](const auto &Entry) { return Entry->Stub.get() == Stub; });
  return It == FEntries.end() ? nullptr : It->get();
}

ota::TIAddInNotifier *TNotifierRegistry::AddInStub(ota::TIAddInNotifier *Notifier,
                                                   const std::string &Origin) {
  // A second registration of a listed object shares its stub. The cast tells the kinds apart, as
  // one object may have both module and add-in notifier entries.
  for (const auto &Entry : FEntries)
    if (Entry->Object == Notifier && Entry->OnList)
      if (auto *Stub = dynamic_cast<TAddInNotifierStub *>(Entry->Stub.get()))
        return Stub;
  FreeRetired();
  // CodeOf reads the pointer at the start of the object, which leads to its class's function
  // table, so the package found is the one whose code holds that table.
  auto Stub = std::make_unique<TAddInNotifierStub>(Notifier, FLayer, FLayer.PackageNameAt(CodeOf(Notifier)));
  ota::TIAddInNotifier *Answer = Stub.get();
  // Not on a list yet: until Registered is called the entry is neither reused nor counted, and a
  // registration that fails must be ended with Unregistered.
  FEntries.push_back(std::make_unique<TEntry>(TEntry{std::move(Stub), Notifier, Origin, {}, nullptr}));
  return Answer;
}

ota::TIModuleNotifier *TNotifierRegistry::ModuleStub(ota::TIModuleNotifier *Notifier,
                                                     const std::weak_ptr<const void> &Place,
                                                     const std::string &Origin) {
  // The same notifier on two modules gets two stubs, one for each Place. An expired Place never
  // matches, and an empty weak pointer counts as expired, so a notifier given without a place gets
  // a new stub each time.
  for (const auto &Entry : FEntries)
    if (Entry->Object == Notifier && Entry->OnList && !Entry->Place.expired() &&
        SamePlace(Entry->Place, Place))
      if (auto *Stub = dynamic_cast<TModuleNotifierStub *>(Entry->Stub.get()))
        return Stub;
  FreeRetired();
  auto Stub = std::make_unique<TModuleNotifierStub>(Notifier, FLayer, FLayer.PackageNameAt(CodeOf(Notifier)));
  ota::TIModuleNotifier *Answer = Stub.get();
  FEntries.push_back(std::make_unique<TEntry>(TEntry{std::move(Stub), Notifier, Origin, Place, nullptr}));
  return Answer;
}

bool TNotifierRegistry::OnList(const TLedgerEntry *Stub) const {
  return std::any_of(FEntries.begin(), FEntries.end(),
                     [Stub](const auto &Entry) { return Entry->Stub.get() == Stub && Entry->OnList; });
}

std::vector<TLedgerEntry *> TNotifierRegistry::StubsOf(const ota::TInterface *Notifier) const {
  std::vector<TLedgerEntry *> Out;
  for (const auto &Entry : FEntries)
    if (Entry->Object == Notifier)
      Out.push_back(Entry->Stub.get());
  return Out;
}

void TNotifierRegistry::Registered(TLedgerEntry *Stub, TUnregister Unregister) {
  if (TEntry *Entry = Find(Stub)) {
    Entry->OnList = true;
    Entry->Unregister = std::move(Unregister);
  }
}

void TNotifierRegistry::Unregistered(TLedgerEntry *Stub) {
  auto It = std::find_if(FEntries.begin(), FEntries.end(),
                         [Stub](const auto &Entry) { return Entry->Stub.get() == Stub; });
  if (It == FEntries.end())
    return;
  // Forget comes first, so that a stub still held somewhere no longer reaches the package. The
  // cast holds because AddInStub and ModuleStub alone fill FEntries, both with notifier stubs.
  static_cast<TNotifierStub *>(Stub)->Forget();
  // A call into the package may be on the stack inside this very stub.
  FRetired.push_back(std::move((*It)->Stub));
  FEntries.erase(It);
}

// Runs when a new stub is made, so retired stubs wait at least until then, or until the registry
// goes.
void TNotifierRegistry::FreeRetired() {
  if (CallsIntoPackages() == 0)
    FRetired.clear();
}

void TNotifierRegistry::Fault(const std::string &Line) {
  TLedger::Instance().AddFault(Line);
  if (Message)
    Message(Line);
}

std::size_t TNotifierRegistry::ReportStillRegistered(const std::string &Package, const std::string &When) {
  std::vector<TLedgerEntry *> Left;
  for (const auto &Entry : FEntries) {
    const auto *Stub = static_cast<const TInboundStub *>(Entry->Stub.get());
    if (Entry->OnList && (Package.empty() || Stub->Package() == Package))
      Left.push_back(Entry->Stub.get());
  }
  // The stubs were gathered first because Unregistered erases from FEntries, which would
  // invalidate a loop over it.
  for (TLedgerEntry *Stub : Left) {
    TEntry *Entry = Find(Stub);
    const auto *Inbound = static_cast<const TInboundStub *>(Stub);
    // The line is made before Unregistered, which destroys Entry and the Origin named here.
    Fault("notifier still registered " + When + ": " + LedgerName(*Stub) + " from " + Entry->Origin +
          (Inbound->Package().empty() ? "" : " in " + Inbound->Package()) + "; the IDE unregistered it");
    if (Entry->Unregister)
      Entry->Unregister(Stub);
    Unregistered(Stub);
  }
  return Left.size();
}

std::size_t TNotifierRegistry::Count() const {
  return std::size_t(
      std::count_if(FEntries.begin(), FEntries.end(), [](const auto &Entry) { return Entry->OnList; }));
}

void TNotifierRegistry::ObjectGone(const ota::TInterface *Object) {
  if (FEntries.empty())
    return;
  for (TLedgerEntry *Stub : StubsOf(Object)) {
    TEntry *Entry = Find(Stub);
    // An entry made but not registered is dropped without a fault. It must still go: StubsOf would
    // otherwise take a later object at the same address for this one.
    if (Entry->OnList) {
      const auto *Inbound = static_cast<const TInboundStub *>(Stub);
      Fault("notifier deleted while still registered: " + LedgerName(*Stub) + " from " + Entry->Origin +
            (Inbound->Package().empty() ? "" : " in " + Inbound->Package()) +
            "; the IDE unregistered it instead of calling what is gone");
      if (Entry->Unregister)
        Entry->Unregister(Stub);
    }
    Unregistered(Stub);
  }
}

} // namespace ide
