/*
 * Puts a layer between the packages and the host's own objects: calls are forwarded to the host
 * and can be traced or made to fail on the way. A package starts at the services object; an
 * interface that comes back from a call is wrapped in a counted proxy, whose own calls wrap what
 * they hand out in turn, from module to editor to reader. The proxies share one TApiLayer, which
 * holds the tracer, the faults and the notifier stubs and must outlive them. A proxy owns one
 * reference to its inner interface and gives it back at its own last release. Notifiers go the
 * other way: the host is given a stub in place of the package's object.
 */
#include "ide_proxies.h"

#include "ide_callsin.h"
#include "ide_modules.h"
#include "ide_operations.h"

#include <cstdio>
#include <string_view>
#include <type_traits>

// The code that called the operation running now: the address it returns to.
// Taken in the body of the operation a package calls, never in a helper or a
// lambda, where it would name the operation itself. Only operations that hand
// out an interface take it, so that no other call pays for it.
#define CALLER_CODE __builtin_return_address(0)

namespace ide {

// Settles which package an interface handed out is charged to. The return address is tried first;
// when it lies in no package, or no PackageOf is set, the package whose call is innermost at the
// moment is taken, and with neither the answer is null.
const std::string *TApiLayer::OwnerFor(const void *Caller) const {
  if (const std::string *Package = PackageOf ? PackageOf(Caller) : nullptr)
    return Package;
  // The ledger's Owner gives a pointer for the name, so the owner does not hang on the text behind
  // this view.
  const std::string_view Called = InnermostCallPackage();
  return Called.empty() ? nullptr : TLedger::Instance().Owner(std::string(Called));
}

// Unlike OwnerFor this does not fall back to the running call: an address outside the packages
// gives an empty string. The name is returned as a copy.
std::string TApiLayer::PackageNameAt(const void *Address) const {
  const std::string *Package = PackageOf ? PackageOf(Address) : nullptr;
  return Package ? *Package : std::string();
}

namespace {

// The answer a package sees in place of a real one: null for a pointer, otherwise a
// value-initialised R, so false for bool, 0 for int and an empty std::string.
template <typename R> R FaultValue() {
  if constexpr (std::is_pointer_v<R>)
    return nullptr;
  else
    return R{};
}

// Operations that hand something back to the IDE: once the add-in has called
// one it may delete what it handed back, so a fault may change the answer but
// never keep the IDE holding the object.
bool GivesBack(std::string_view Op) { return Op == "RemoveNotifier"; }

// One traced, possibly faulted call to Who. The arguments are only looked at
// when the trace is on or a fault is set: otherwise the call costs what the
// host's own does.
template <typename F, typename... A>
auto Traced(TApiLayer &Layer, TTraceWho Who, const char *Iface, const char *Op, F &&Do, const A &...Args) {
  using R = decltype(Do());
  // With nothing to trace or fail, the operation runs before any fault lookup or formatting of
  // arguments.
  if (Layer.Quiet()) [[likely]]
    return Do();
  // The fault is looked up before Do runs, since for most operations a fault means that the host
  // is not called at all. A faulted CreateReader thus makes neither a reader nor a proxy that
  // someone would have to release.
  if (Layer.Faults.Fails(Iface, Op)) {
    if constexpr (std::is_void_v<R>) {
      if (Layer.Tracing)
        Layer.Tracer.RecordVoid(Who, Op, TTraceOutcome::FaultVoid, Args...);
      return;
    } else {
      // Here the host does its work first and only the answer is replaced. If RemoveNotifier
      // succeeds, Done is true while the package gets false; the trace is given both values.
      if (GivesBack(Op)) {
        const R Done = Do();
        const R Answer = FaultValue<R>();
        if (Layer.Tracing)
          Layer.Tracer.Record(Who, Op, TTraceOutcome::FaultGivenBack, &Answer, &Done, Args...);
        return Answer;
      }
      // Do is not run on this path, so variables that its lambda would set keep their earlier
      // values. AddNotifier relies on this: its Added stays false.
      const R Answer = FaultValue<R>();
      if (Layer.Tracing)
        Layer.Tracer.Record(Who, Op, TTraceOutcome::Fault, &Answer, static_cast<const R *>(nullptr), Args...);
      return Answer;
    }
  }
  // A void operation has no result to store, hence the separate branch. In both branches the line
  // is recorded after Do returns, so calls nested inside Do are traced ahead of the call that
  // caused them, and a call that throws leaves no line here.
  if constexpr (std::is_void_v<R>) {
    Do();
    if (Layer.Tracing)
      Layer.Tracer.RecordVoid(Who, Op, TTraceOutcome::Done, Args...);
  } else {
    const R Result = Do();
    if (Layer.Tracing)
      Layer.Tracer.Record(Who, Op, TTraceOutcome::Returned, &Result, static_cast<const R *>(nullptr),
                          Args...);
    return Result;
  }
}

// --- proxies over counted interfaces -------------------------------------------

// Operation is the interface's list of operations, which names the proxy's
// kind and its calls.
template <typename Interface, typename Operation> class TProxy : public TCounted<Interface> {
public:
  // Takes over the reference that the host's call returned: there is no AddRef here, and
  // LastRelease gives back exactly one. Adding an AddRef would leak the inner object.
  TProxy(Interface *Inner, TApiLayer &Layer)
      : TCounted<Interface>(InterfaceName(Operation{})), FInner(Inner), FLayer(Layer) {
    // The host's object may be on the ledger itself. It is then marked as held by this proxy, so
    // that a leak can be followed to the interface the package holds. An inner object that is no
    // ledger entry is left unmarked.
    if (auto *Entry = dynamic_cast<TLedgerEntry *>(Inner)) {
      Entry->SetOrigin("held by " + LedgerName(*this));
      Entry->SetHolder(*this);
    }
  }

protected:
  // Calls on a proxy whose last reference went are the caller's fault: they are
  // reported and answered with nothing.
  template <typename F, typename... A> auto Call(Operation Which, F &&Do, const A &...Args) {
    using R = decltype(Do());
    const char *Op = OperationName(Which);
    // The common case first, in as few loads as can be: nothing to record or
    // fail, on an interface still referenced.
    if (FLayer.Quiet() && !this->Released()) [[likely]]
      return Do();
    // This test has to come before Do is run, because LastRelease sets FInner to null and the
    // lambdas dereference it. The misuse goes to the ledger even when tracing is off, and the
    // caller gets the same empty value that a fault would give.
    if (this->Released()) {
      if (FLayer.Tracing)
        FLayer.Tracer.RecordVoid(Who(), Op, TTraceOutcome::OnReleased, Args...);
      TLedger::Instance().UseAfterRelease(this, Op);
      if constexpr (!std::is_void_v<R>)
        return FaultValue<R>();
      else
        return;
    }
    // Reached by a proxy still referenced while a trace or a fault is active. Kind serves twice:
    // as part of the identity on the trace line and as the interface name under which the fault is
    // looked up.
    return Traced(FLayer, TTraceWho{this->Kind(), this->Id()}, this->Kind(), Op, std::forward<F>(Do),
                  Args...);
  }
  // The proxy for what a call handed out, with the call it came from and the
  // package it is for (Caller: CALLER_CODE of the operation).
  template <typename P, typename I, typename... A>
  I *Wrap(I *Inner, const void *Caller, Operation Which, const A &...Args) {
    // A null from the host stays null, so a package can still test for failure; wrapping it would
    // give a proxy that looks valid and crashes on its first call.
    if (!Inner)
      return nullptr;
    auto *Proxy = new P(Inner, FLayer);
    // The origin joins the ledger name of this proxy, the operation and its arguments. Because a
    // child's name starts from its parent's, a leaked reader can be followed back to its editor.
    Proxy->SetOrigin(LedgerName(*this) + "." + OperationName(Which) + "(" + TTracer::ArgsText(Args...) + ")");
    // The owner is settled while the package's call is still running, as OwnerFor may have to fall
    // back on the innermost call.
    Proxy->SetOwner(FLayer.OwnerFor(Caller));
    return Proxy;
  }
  // Every reference taken and given back is a line with the count it leaves, so that a trace
  // shows an interface released exactly once; a release past zero, or a call on a released
  // interface, is a line at the moment it happens as well as a fault in the ledger.
  int AddRef() override {
    // Released is tested before the base class changes the count, as the new count would no longer
    // tell whether the proxy was alive when the call came. The base is called in both cases, so
    // its own accounting sees the misuse too.
    if (this->Released())
      return Misused("AddRef", TTraceOutcome::OnReleased, TCounted<Interface>::AddRef());
    return Counted("AddRef", TCounted<Interface>::AddRef());
  }
  // Three cases by the count before the call. At 2 the base returns 1 and that is recorded here;
  // at 1 the last reference goes and LastRelease writes the line with 0; on a proxy already
  // released the line says the release went past zero.
  int Release() override {
    if (this->Released())
      return Misused("Release", TTraceOutcome::PastZero, TCounted<Interface>::Release());
    // The last release is traced by LastRelease, before the host lets go of what it held.
    if (this->RefCount() == 1)
      return TCounted<Interface>::Release();
    return Counted("Release", TCounted<Interface>::Release());
  }
  // Passes Count through unchanged, so that AddRef and Release can record and return in one
  // expression. Faults are not looked up here: reference counting through a proxy cannot be made
  // to fail.
  int Counted(const char *Op, int Count) {
    if (FLayer.Tracing)
      FLayer.Tracer.Record(Who(), Op, TTraceOutcome::Returned, &Count, static_cast<const int *>(nullptr));
    return Count;
  }
  // Answer is worked out before this function is entered, so the base class has already dealt with
  // the misuse by the time the trace line is written.
  int Misused(const char *Op, TTraceOutcome How, int Answer) {
    if (FLayer.Tracing)
      FLayer.Tracer.RecordVoid(Who(), Op, How);
    return Answer;
  }
  TTraceWho Who() const { return TTraceWho{this->Kind(), this->Id()}; }
  // Runs as the count reaches zero and writes the closing trace line. When the IDE takes the
  // interface back because its package was removed, the line says so, so that it is not read as a
  // release by the package.
  void LastRelease() override {
    if (this->TakenBack()) {
      if (FLayer.Tracing)
        FLayer.Tracer.RecordVoid(Who(), "Release", TTraceOutcome::Note, TTraceLabel{"-> 0"},
                                 TTraceLabel{"by the IDE, as its package was removed"});
    } else {
      Counted("Release", 0);
    }
    // The line above is written before this, so whatever the host traces while letting go comes
    // after it. Setting the pointer to null drops the proxy's claim: the host's object may be gone
    // once its reference is returned.
    FInner->Release();
    FInner = nullptr;
  }

  // The host's interface, with one reference owned by this proxy; null once the last reference to
  // the proxy has gone.
  Interface *FInner;
  // Held by reference and read on every call, including the final Release, so the layer has to
  // outlive its proxies.
  TApiLayer &FLayer;

  friend class ide::TServicesProxy;
};

class TReaderProxy : public TProxy<ota::TIEditReader, TReaderOp> {
public:
  TReaderProxy(ota::TIEditReader *Inner, TApiLayer &Layer) : TProxy(Inner, Layer) {}
  // Buffer is passed to the trace as a plain address. As a char pointer it could be taken for
  // text, but it is output that need not end in a zero, and a faulted call leaves it unfilled.
  int GetText(int Position, char *Buffer, int Count) override {
    return Call(
        TReaderOp::GetText, [&] { return FInner->GetText(Position, Buffer, Count); }, Position,
        static_cast<const void *>(Buffer), Count);
  }
};

class TWriterProxy : public TProxy<ota::TIEditWriter, TWriterOp> {
public:
  TWriterProxy(ota::TIEditWriter *Inner, TApiLayer &Layer) : TProxy(Inner, Layer) {}
  bool CopyTo(int Pos) override {
    return Call(
        TWriterOp::CopyTo, [&] { return FInner->CopyTo(Pos); }, Pos);
  }
  bool DeleteTo(int Pos) override {
    return Call(
        TWriterOp::DeleteTo, [&] { return FInner->DeleteTo(Pos); }, Pos);
  }
  bool Insert(const char *Text) override {
    return Call(
        TWriterOp::Insert, [&] { return FInner->Insert(Text); }, Text);
  }
  int Position() override {
    return Call(TWriterOp::Position, [&] { return FInner->Position(); });
  }
};

class TEditorProxy : public TProxy<ota::TIEditorInterface, TEditorOp> {
public:
  TEditorProxy(ota::TIEditorInterface *Inner, TApiLayer &Layer) : TProxy(Inner, Layer) {}
  // The wrapping happens inside the lambda given to Call, so a faulted call, or one on a released
  // proxy, does not ask the host for a reader and has nothing to undo.
  ota::TIEditReader *CreateReader() override {
    const void *const Caller = CALLER_CODE;
    return Call(TEditorOp::CreateReader,
                [&] { return Wrap<TReaderProxy>(FInner->CreateReader(), Caller, TEditorOp::CreateReader); });
  }
  ota::TIEditWriter *CreateWriter() override {
    const void *const Caller = CALLER_CODE;
    return Call(TEditorOp::CreateWriter,
                [&] { return Wrap<TWriterProxy>(FInner->CreateWriter(), Caller, TEditorOp::CreateWriter); });
  }
  std::string FileName() override {
    return Call(TEditorOp::FileName, [&] { return FInner->FileName(); });
  }
  int LinesInBuffer() override {
    return Call(TEditorOp::LinesInBuffer, [&] { return FInner->LinesInBuffer(); });
  }
  bool MarkModified() override {
    return Call(TEditorOp::MarkModified, [&] { return FInner->MarkModified(); });
  }
  int GetViewCount() override {
    return Call(TEditorOp::GetViewCount, [&] { return FInner->GetViewCount(); });
  }
};

class TFormProxy : public TProxy<ota::TIFormInterface, TFormOp> {
public:
  TFormProxy(ota::TIFormInterface *Inner, TApiLayer &Layer) : TProxy(Inner, Layer) {}
  std::string GetFileName() override {
    return Call(TFormOp::GetFileName, [&] { return FInner->GetFileName(); });
  }
};

class TEntryProxy : public TProxy<ota::TIResourceEntry, TEntryOp> {
public:
  TEntryProxy(ota::TIResourceEntry *Inner, TApiLayer &Layer) : TProxy(Inner, Layer) {}
  ota::ResourceId GetResourceType() override {
    return Call(TEntryOp::GetResourceType, [&] { return FInner->GetResourceType(); });
  }
  ota::ResourceId GetResourceName() override {
    return Call(TEntryOp::GetResourceName, [&] { return FInner->GetResourceName(); });
  }
  bool Change(ota::ResourceId NewType, ota::ResourceId NewName) override {
    return Call(
        TEntryOp::Change, [&] { return FInner->Change(NewType, NewName); }, NewType, NewName);
  }
  // Value is an output and so is left out of the traced arguments, where Kind alone appears. When
  // a fault or a released proxy stops the call, Value is not written and the caller keeps what it
  // held before.
  bool GetHeaderValue(ota::TResHeaderValue Kind, std::int32_t &Value) override {
    return Call(
        TEntryOp::GetHeaderValue,
        [&] {
          const bool Ok = FInner->GetHeaderValue(Kind, Value);
          return Ok;
        },
        Kind);
  }
  // The host gets the signed Value; the conversion is for the trace alone, where a header field
  // reads better as bits. A Value of -1 is passed to the tracer as 4294967295.
  bool SetHeaderValue(ota::TResHeaderValue Kind, std::int32_t Value) override {
    return Call(
        TEntryOp::SetHeaderValue, [&] { return FInner->SetHeaderValue(Kind, Value); }, Kind, unsigned(Value));
  }
  // The host's pointer is returned as it is, so reads and writes of the data through it do not
  // pass this proxy and leave no trace.
  void *GetData() override {
    return Call(TEntryOp::GetData, [&] { return FInner->GetData(); });
  }
  std::int32_t GetDataSize() override {
    return Call(TEntryOp::GetDataSize, [&] { return FInner->GetDataSize(); });
  }
  bool SetDataSize(std::int32_t NewSize) override {
    return Call(
        TEntryOp::SetDataSize, [&] { return FInner->SetDataSize(NewSize); }, NewSize);
  }
  ota::TResHandle GetEntryHandle() override {
    return Call(TEntryOp::GetEntryHandle, [&] { return FInner->GetEntryHandle(); });
  }
};

class TResFileProxy : public TProxy<ota::TIResourceFile, TResourceFileOp> {
public:
  TResFileProxy(ota::TIResourceFile *Inner, TApiLayer &Layer) : TProxy(Inner, Layer) {}
  std::string FileName() override {
    return Call(TResourceFileOp::FileName, [&] { return FInner->FileName(); });
  }
  std::int32_t GetEntryCount() override {
    return Call(TResourceFileOp::GetEntryCount, [&] { return FInner->GetEntryCount(); });
  }
  // Index is passed on twice: to Wrap, for the origin of the new proxy, and to Call, for the trace
  // line. The same holds for the other operations that take arguments and hand out an interface.
  ota::TIResourceEntry *GetEntry(std::int32_t Index) override {
    const void *const Caller = CALLER_CODE;
    return Call(
        TResourceFileOp::GetEntry,
        [&] { return Wrap<TEntryProxy>(FInner->GetEntry(Index), Caller, TResourceFileOp::GetEntry, Index); },
        Index);
  }
  ota::TIResourceEntry *GetEntryFromHandle(ota::TResHandle Handle) override {
    const void *const Caller = CALLER_CODE;
    return Call(
        TResourceFileOp::GetEntryFromHandle,
        [&] {
          return Wrap<TEntryProxy>(FInner->GetEntryFromHandle(Handle), Caller,
                                   TResourceFileOp::GetEntryFromHandle, Handle);
        },
        Handle);
  }
  // A new proxy is made for each successful call, even for an entry found before. Two lookups of
  // one entry therefore give two pointers that differ, each to be released once; comparing them
  // does not tell whether the entries are the same.
  ota::TIResourceEntry *FindEntry(ota::ResourceId ResType, ota::ResourceId ResName) override {
    const void *const Caller = CALLER_CODE;
    return Call(
        TResourceFileOp::FindEntry,
        [&] {
          return Wrap<TEntryProxy>(FInner->FindEntry(ResType, ResName), Caller, TResourceFileOp::FindEntry,
                                   ResType, ResName);
        },
        ResType, ResName);
  }
  bool DeleteHandle(ota::TResHandle Handle) override {
    return Call(
        TResourceFileOp::DeleteHandle, [&] { return FInner->DeleteHandle(Handle); }, Handle);
  }
  // The argument list stands three times: for the host, for the origin and for the trace. A
  // parameter added to one has to be added to all, as nothing makes the compiler notice a shorter
  // trace list.
  ota::TIResourceEntry *CreateEntry(ota::ResourceId ResType, ota::ResourceId ResName, std::uint16_t Flags,
                                    std::uint16_t Lang, std::int32_t DataVersion, std::int32_t Version,
                                    std::int32_t Characteristics) override {
    const void *const Caller = CALLER_CODE;
    return Call(
        TResourceFileOp::CreateEntry,
        [&] {
          return Wrap<TEntryProxy>(
              FInner->CreateEntry(ResType, ResName, Flags, Lang, DataVersion, Version, Characteristics),
              Caller, TResourceFileOp::CreateEntry, ResType, ResName, Flags, Lang, unsigned(DataVersion),
              unsigned(Version), unsigned(Characteristics));
        },
        ResType, ResName, Flags, Lang, unsigned(DataVersion), unsigned(Version), unsigned(Characteristics));
  }
};

class TModuleProxy : public TProxy<ota::TIModuleInterface, TModuleOp> {
public:
  TModuleProxy(ota::TIModuleInterface *Inner, TApiLayer &Layer) : TProxy(Inner, Layer) {}
  ota::TIEditorInterface *GetEditorInterface() override {
    const void *const Caller = CALLER_CODE;
    return Call(TModuleOp::GetEditorInterface, [&] {
      return Wrap<TEditorProxy>(FInner->GetEditorInterface(), Caller, TModuleOp::GetEditorInterface);
    });
  }
  ota::TIFormInterface *GetFormInterface() override {
    const void *const Caller = CALLER_CODE;
    return Call(TModuleOp::GetFormInterface, [&] {
      return Wrap<TFormProxy>(FInner->GetFormInterface(), Caller, TModuleOp::GetFormInterface);
    });
  }
  ota::TIResourceFile *GetProjectResource() override {
    const void *const Caller = CALLER_CODE;
    return Call(TModuleOp::GetProjectResource, [&] {
      return Wrap<TResFileProxy>(FInner->GetProjectResource(), Caller, TModuleOp::GetProjectResource);
    });
  }
  bool IsProjectModule() override {
    return Call(TModuleOp::IsProjectModule, [&] { return FInner->IsProjectModule(); });
  }
  bool Close() override {
    return Call(TModuleOp::Close, [&] { return FInner->Close(); });
  }
  bool Save(bool Force) override {
    return Call(
        TModuleOp::Save, [&] { return FInner->Save(Force); }, Force);
  }
  bool Rename(const std::string &NewName) override {
    return Call(
        TModuleOp::Rename, [&] { return FInner->Rename(NewName); }, NewName);
  }
  bool ShowSource() override {
    return Call(TModuleOp::ShowSource, [&] { return FInner->ShowSource(); });
  }
  bool ShowForm() override {
    return Call(TModuleOp::ShowForm, [&] { return FInner->ShowForm(); });
  }
  // The host's list holds a stub of the IDE's for the package's notifier.
  bool AddNotifier(ota::TIModuleNotifier *Notifier) override {
    // After the last release FInner is null, and dynamic_cast of null gives null, so these lines
    // are harmless on a released proxy; Call then reports the misuse. An inner object that is not
    // a THostModule gives an empty Module.
    auto *Host = dynamic_cast<THostModule *>(FInner);
    const std::shared_ptr<TModule> Module = Host ? Host->Module() : nullptr;
    ota::TIModuleNotifier *Stub =
        Notifier ? FLayer.Notifiers.ModuleStub(Notifier, Module, LedgerName(*this) + ".AddNotifier")
                 : nullptr;
    auto *Entry = dynamic_cast<TLedgerEntry *>(Stub);
    // Taken before the call, since afterwards a stub that was already registered could not be told
    // from one that was refused.
    const bool Before = Entry && FLayer.Notifiers.OnList(Entry);
    bool Added = false;
    // Added is set inside the lambda, so it is true only if the host was really called and
    // accepted the stub. The bookkeeping below goes by it, whatever Answer says.
    const bool Answer = Call(
        TModuleOp::AddNotifier, [&] { return Added = FInner->AddNotifier(Stub); },
        static_cast<const ota::TInterface *>(Stub));
    // Hands over the way to take the stub off again later. It goes to the module's own list, not
    // through this proxy, which the package may have released by then. The weak pointer keeps the
    // registration from holding a closed module alive; once the module is gone the function
    // returns false. A refused stub is dropped below, unless it was on the list before: a second,
    // failed registration must not undo the first.
    if (Entry && Added)
      FLayer.Notifiers.Registered(Entry, [Place = std::weak_ptr<TModule>(Module)](TLedgerEntry *Held) {
        const std::shared_ptr<TModule> Alive = Place.lock();
        return Alive && Alive->Notifiers.Remove(dynamic_cast<ota::TIModuleNotifier *>(Held));
      });
    else if (Entry && !Before)
      FLayer.Notifiers.Unregistered(Entry);
    return Answer;
  }
  // The package passes its own notifier, while the host's list holds stubs, so the stubs are
  // looked up first. The trace shows the first of them, to match the object that AddNotifier
  // showed.
  bool RemoveNotifier(ota::TIModuleNotifier *Notifier) override {
    const std::vector<TLedgerEntry *> Stubs = FLayer.Notifiers.StubsOf(Notifier);
    const ota::TInterface *Shown = Notifier;
    if (!Stubs.empty())
      Shown = dynamic_cast<const ota::TIModuleNotifier *>(Stubs.front());
    return Call(
        TModuleOp::RemoveNotifier,
        [&] {
          // Stops at the first stub the host lets go, so one call undoes at most one registration.
          // The stub is struck off only after the host has removed it. As this runs inside the
          // lambda, a fault set on RemoveNotifier still removes the stub and changes just the
          // answer.
          for (TLedgerEntry *Stub : Stubs)
            if (FInner->RemoveNotifier(dynamic_cast<ota::TIModuleNotifier *>(Stub))) {
              FLayer.Notifiers.Unregistered(Stub);
              return true;
            }
          // The package's own pointer goes to the host only when no stub is known for it. If stubs
          // exist but none was removed, the answer is false.
          return Stubs.empty() && FInner->RemoveNotifier(Notifier);
        },
        Shown);
  }
};

class TMenuItemProxy : public TProxy<ota::TIMenuItemIntf, TMenuItemOp> {
public:
  TMenuItemProxy(ota::TIMenuItemIntf *Inner, TApiLayer &Layer) : TProxy(Inner, Layer) {}
  int GetIndex() override {
    return Call(TMenuItemOp::GetIndex, [&] { return FInner->GetIndex(); });
  }
  int GetItemCount() override {
    return Call(TMenuItemOp::GetItemCount, [&] { return FInner->GetItemCount(); });
  }
  // Items come back wrapped in this same class, as do parents, so a walk up or down the menu stays
  // inside the layer. Each step yields a new proxy with a reference of its own to release.
  ota::TIMenuItemIntf *GetItem(int Index) override {
    const void *const Caller = CALLER_CODE;
    return Call(
        TMenuItemOp::GetItem,
        [&] { return Wrap<TMenuItemProxy>(FInner->GetItem(Index), Caller, TMenuItemOp::GetItem, Index); },
        Index);
  }
  std::string GetName() override {
    return Call(TMenuItemOp::GetName, [&] { return FInner->GetName(); });
  }
  ota::TIMenuItemIntf *GetParent() override {
    const void *const Caller = CALLER_CODE;
    return Call(TMenuItemOp::GetParent,
                [&] { return Wrap<TMenuItemProxy>(FInner->GetParent(), Caller, TMenuItemOp::GetParent); });
  }
  std::string GetCaption() override {
    return Call(TMenuItemOp::GetCaption, [&] { return FInner->GetCaption(); });
  }
  int GetShortCut() override {
    return Call(TMenuItemOp::GetShortCut, [&] { return FInner->GetShortCut(); });
  }
  ota::TIMenuFlags GetFlags() override {
    return Call(TMenuItemOp::GetFlags, [&] { return FInner->GetFlags(); });
  }
  int GetGroupIndex() override {
    return Call(TMenuItemOp::GetGroupIndex, [&] { return FInner->GetGroupIndex(); });
  }
  std::string GetHint() override {
    return Call(TMenuItemOp::GetHint, [&] { return FInner->GetHint(); });
  }
  int GetContext() override {
    return Call(TMenuItemOp::GetContext, [&] { return FInner->GetContext(); });
  }
  // The event is returned as the host gave it, so invoking it does not go through Call and is not
  // traced by this proxy.
  ota::TIMenuClickEvent GetMenuClick() override {
    return Call(TMenuItemOp::GetMenuClick, [&] { return FInner->GetMenuClick(); });
  }
};

class TMainMenuProxy : public TProxy<ota::TIMainMenuIntf, TMainMenuOp> {
public:
  TMainMenuProxy(ota::TIMainMenuIntf *Inner, TApiLayer &Layer) : TProxy(Inner, Layer) {}
  ota::TIMenuItemIntf *GetMenuItems() override {
    const void *const Caller = CALLER_CODE;
    return Call(TMainMenuOp::GetMenuItems, [&] {
      return Wrap<TMenuItemProxy>(FInner->GetMenuItems(), Caller, TMainMenuOp::GetMenuItems);
    });
  }
  ota::TIMenuItemIntf *FindMenuItem(const std::string &Name) override {
    const void *const Caller = CALLER_CODE;
    return Call(
        TMainMenuOp::FindMenuItem,
        [&] {
          return Wrap<TMenuItemProxy>(FInner->FindMenuItem(Name), Caller, TMainMenuOp::FindMenuItem, Name);
        },
        Name);
  }
};

// The services object is not a TProxy and has no ledger name, so this text stands in for one:
// faults are looked up under it and origins start with it.
const char *const Services = InterfaceName(TServicesOp{});

// Does for the services object what Wrap does inside a proxy: null stays null, the new proxy takes
// over the host's reference, and origin and owner are set before the package sees it.
template <typename P, typename I, typename... A>
I *WrapService(I *Inner, TApiLayer &Layer, const void *Caller, TServicesOp Which, const A &...Args) {
  if (!Inner)
    return nullptr;
  auto *Proxy = new P(Inner, Layer);
  Proxy->SetOrigin(std::string(Services) + "." + OperationName(Which) + "(" + TTracer::ArgsText(Args...) +
                   ")");
  Proxy->SetOwner(Layer.OwnerFor(Caller));
  return Proxy;
}

} // namespace

// --- the services object --------------------------------------------------------

// Nothing to record or fail is the common case: the host's call, no more.
#define SERVICE_TRACED(Op, Expr, ...)                                                                        \
  (FLayer.Quiet() ? (Expr) : Traced(FLayer, TTraceWho{}, Services, Op, [&] {                                 \
    return Expr;                                                                                             \
  } __VA_OPT__(, ) __VA_ARGS__))
// Op is a bare enumerator, qualified here: OpenFile becomes OperationName(TServicesOp::OpenFile).
// Expr is written out twice in the expansion but only one copy runs. A comma in Expr outside round
// parentheses would split it into two macro arguments, so a template with two arguments needs the
// whole expression in parentheses.
#define SERVICE_CALL(Op, Expr, ...)                                                                          \
  SERVICE_TRACED(OperationName(TServicesOp::Op), Expr __VA_OPT__(, ) __VA_ARGS__)

int TServicesProxy::AddRef() { return SERVICE_TRACED("AddRef", ++FCount); }
// The count does not go below 1 through this call: from 2 it drops to 1, and from 1 it stays at 1.
// Surplus releases by a package therefore do not end the services object, and are not reported as
// misuse as they are on a proxy.
int TServicesProxy::Release() { return SERVICE_TRACED("Release", FCount > 1 ? --FCount : FCount); }
bool TServicesProxy::CloseProject() { return SERVICE_CALL(CloseProject, FInner.CloseProject()); }
bool TServicesProxy::OpenProject(const std::string &ProjName) {
  return SERVICE_CALL(OpenProject, FInner.OpenProject(ProjName), ProjName);
}
bool TServicesProxy::OpenProjectInfo(const std::string &ProjName) {
  return SERVICE_CALL(OpenProjectInfo, FInner.OpenProjectInfo(ProjName), ProjName);
}
bool TServicesProxy::SaveProject() { return SERVICE_CALL(SaveProject, FInner.SaveProject()); }
bool TServicesProxy::CloseFile(const std::string &FileName) {
  return SERVICE_CALL(CloseFile, FInner.CloseFile(FileName), FileName);
}
bool TServicesProxy::OpenFile(const std::string &FileName) {
  return SERVICE_CALL(OpenFile, FInner.OpenFile(FileName), FileName);
}
bool TServicesProxy::ReloadFile(const std::string &FileName) {
  return SERVICE_CALL(ReloadFile, FInner.ReloadFile(FileName), FileName);
}
// The streams are shown in the trace as addresses; their contents are not read for it, which would
// move the position the host reads from.
bool TServicesProxy::CreateModule(const std::string &ModuleName, ota::TIStream *Source, ota::TIStream *Form,
                                  ota::TCreateModuleFlags Flags) {
  return SERVICE_CALL(CreateModule, FInner.CreateModule(ModuleName, Source, Form, Flags), ModuleName,
                      static_cast<const void *>(Source), static_cast<const void *>(Form), Flags);
}
ota::TIModuleInterface *TServicesProxy::CreateModuleEx(const std::string &ModuleName,
                                                       const std::string &FormName,
                                                       const std::string &AncestorClass,
                                                       const std::string &FileSystem, ota::TIStream *Source,
                                                       ota::TIStream *Form, ota::TCreateModuleFlags Flags) {
  const void *const Caller = CALLER_CODE;
  return SERVICE_CALL(
      CreateModuleEx,
      WrapService<TModuleProxy>(
          FInner.CreateModuleEx(ModuleName, FormName, AncestorClass, FileSystem, Source, Form, Flags), FLayer,
          Caller, TServicesOp::CreateModuleEx, ModuleName, FormName, AncestorClass, FileSystem,
          static_cast<const void *>(Source), static_cast<const void *>(Form), Flags),
      ModuleName, FormName, AncestorClass, FileSystem, static_cast<const void *>(Source),
      static_cast<const void *>(Form), Flags);
}
std::string TServicesProxy::GetProjectName() { return SERVICE_CALL(GetProjectName, FInner.GetProjectName()); }
int TServicesProxy::GetUnitCount() { return SERVICE_CALL(GetUnitCount, FInner.GetUnitCount()); }
std::string TServicesProxy::GetUnitName(int Index) {
  return SERVICE_CALL(GetUnitName, FInner.GetUnitName(Index), Index);
}
// EnumProc goes to the host unwrapped, so its callbacks are not traced here. Services calls made
// from inside a callback get their lines before the line of this call, which is written once the
// enumeration ends.
bool TServicesProxy::EnumProjectUnits(ota::TProjectEnumProc EnumProc, void *Param) {
  return SERVICE_CALL(EnumProjectUnits, FInner.EnumProjectUnits(EnumProc, Param),
                      reinterpret_cast<const void *>(EnumProc), static_cast<const void *>(Param));
}
int TServicesProxy::GetFormCount() { return SERVICE_CALL(GetFormCount, FInner.GetFormCount()); }
std::string TServicesProxy::GetFormName(int Index) {
  return SERVICE_CALL(GetFormName, FInner.GetFormName(Index), Index);
}
std::string TServicesProxy::GetCurrentFile() { return SERVICE_CALL(GetCurrentFile, FInner.GetCurrentFile()); }
bool TServicesProxy::IsFileOpen(const std::string &FileName) {
  return SERVICE_CALL(IsFileOpen, FInner.IsFileOpen(FileName), FileName);
}
bool TServicesProxy::GetNewModuleName(std::string &UnitIdent, std::string &FormIdent) {
  const bool Ok = SERVICE_CALL(GetNewModuleName, FInner.GetNewModuleName(UnitIdent, FormIdent));
  // The two names are outputs and are missing from the call's own line, so a note follows with
  // what they hold. It is written whatever Ok is: after a failed or faulted call it may show just
  // the strings the caller passed in.
  if (FLayer.Tracing)
    FLayer.Tracer.RecordVoid(TTraceWho{}, OperationName(TServicesOp::GetNewModuleName), TTraceOutcome::Note,
                             TTraceLabel{"unit"}, UnitIdent, TTraceLabel{"form"}, FormIdent);
  return Ok;
}
int TServicesProxy::GetModuleCount() { return SERVICE_CALL(GetModuleCount, FInner.GetModuleCount()); }
std::string TServicesProxy::GetModuleName(int Index) {
  return SERVICE_CALL(GetModuleName, FInner.GetModuleName(Index), Index);
}
int TServicesProxy::GetComponentCount(int ModIndex) {
  return SERVICE_CALL(GetComponentCount, FInner.GetComponentCount(ModIndex), ModIndex);
}
std::string TServicesProxy::GetComponentName(int ModIndex, int CompIndex) {
  return SERVICE_CALL(GetComponentName, FInner.GetComponentName(ModIndex, CompIndex), ModIndex, CompIndex);
}
// As with entries, asking twice for the same file gives two proxies, each with its own reference
// to release.
ota::TIModuleInterface *TServicesProxy::GetModuleInterface(const std::string &FileName) {
  const void *const Caller = CALLER_CODE;
  return SERVICE_CALL(GetModuleInterface,
                      WrapService<TModuleProxy>(FInner.GetModuleInterface(FileName), FLayer, Caller,
                                                TServicesOp::GetModuleInterface, FileName),
                      FileName);
}
ota::TIModuleInterface *TServicesProxy::GetFormModuleInterface(const std::string &FormName) {
  const void *const Caller = CALLER_CODE;
  return SERVICE_CALL(GetFormModuleInterface,
                      WrapService<TModuleProxy>(FInner.GetFormModuleInterface(FormName), FLayer, Caller,
                                                TServicesOp::GetFormModuleInterface, FormName),
                      FormName);
}
ota::TIMainMenuIntf *TServicesProxy::GetMainMenu() {
  const void *const Caller = CALLER_CODE;
  return SERVICE_CALL(GetMainMenu, WrapService<TMainMenuProxy>(FInner.GetMainMenu(), FLayer, Caller,
                                                               TServicesOp::GetMainMenu));
}
bool TServicesProxy::AddNotifier(ota::TIAddInNotifier *AddInNotifier) {
  // The host's list holds a stub of the IDE's for the package's notifier.
  ota::TIAddInNotifier *Stub =
      AddInNotifier ? FLayer.Notifiers.AddInStub(AddInNotifier, "ToolServices.AddNotifier") : nullptr;
  auto *Entry = dynamic_cast<TLedgerEntry *>(Stub);
  // Guards an earlier registration of the same notifier: if the host refuses the stub this time,
  // it is dropped only when it was not on the list already.
  const bool Before = Entry && FLayer.Notifiers.OnList(Entry);
  bool Added = false;
  const bool Answer = SERVICE_CALL(AddNotifier, (Added = FInner.AddNotifier(Stub)),
                                   static_cast<const ota::TInterface *>(Stub));
  // The removal function keeps a reference to the host's services and has no check that they are
  // still alive, unlike the one for modules. The host's services must therefore outlive the
  // registrations.
  if (Entry && Added)
    FLayer.Notifiers.Registered(Entry, [&Inner = FInner](TLedgerEntry *Held) {
      return Inner.RemoveNotifier(dynamic_cast<ota::TIAddInNotifier *>(Held));
    });
  else if (Entry && !Before)
    FLayer.Notifiers.Unregistered(Entry);
  return Answer;
}
bool TServicesProxy::RemoveNotifier(ota::TIAddInNotifier *AddInNotifier) {
  const std::vector<TLedgerEntry *> Stubs = FLayer.Notifiers.StubsOf(AddInNotifier);
  const ota::TInterface *Shown = AddInNotifier;
  if (!Stubs.empty())
    Shown = dynamic_cast<const ota::TIAddInNotifier *>(Stubs.front());
  // A named lambda, because the macro takes a single expression and this needs a loop. It runs
  // when the macro evaluates Remove(), so a fault on this operation still takes the stub off the
  // host's list.
  const auto Remove = [&] {
    for (TLedgerEntry *Stub : Stubs)
      if (FInner.RemoveNotifier(dynamic_cast<ota::TIAddInNotifier *>(Stub))) {
        FLayer.Notifiers.Unregistered(Stub);
        return true;
      }
    return Stubs.empty() && FInner.RemoveNotifier(AddInNotifier);
  };
  return SERVICE_CALL(RemoveNotifier, Remove(), Shown);
}
// Differs from CreateModuleEx in taking HdrSource ahead of Source and Form. The three share one
// type, so swapping two of them in the host's call or in a trace list would still compile.
ota::TIModuleInterface *TServicesProxy::CreateCppModule(const std::string &ModuleName,
                                                        const std::string &FormName,
                                                        const std::string &AncestorClass,
                                                        const std::string &FileSystem,
                                                        ota::TIStream *HdrSource, ota::TIStream *Source,
                                                        ota::TIStream *Form, ota::TCreateModuleFlags Flags) {
  const void *const Caller = CALLER_CODE;
  return SERVICE_CALL(
      CreateCppModule,
      WrapService<TModuleProxy>(FInner.CreateCppModule(ModuleName, FormName, AncestorClass, FileSystem,
                                                       HdrSource, Source, Form, Flags),
                                FLayer, Caller, TServicesOp::CreateCppModule, ModuleName, FormName,
                                AncestorClass, FileSystem, static_cast<const void *>(HdrSource),
                                static_cast<const void *>(Source), static_cast<const void *>(Form), Flags),
      ModuleName, FormName, AncestorClass, FileSystem, static_cast<const void *>(HdrSource),
      static_cast<const void *>(Source), static_cast<const void *>(Form), Flags);
}

} // namespace ide
