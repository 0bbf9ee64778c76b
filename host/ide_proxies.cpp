/*
 * Stands between an add-in and the IDE's tool API, passing each call on while tracing it and,
 * where a fault is set, answering with an empty value instead. Calls on the services object go
 * through SERVICE_CALL and those on counted interfaces through TProxy::Call, which first turns
 * away a proxy already released; both end in Traced. An interface the IDE returns is wrapped in a
 * new proxy whose origin records the call that produced it. Each proxy owns one reference to its
 * inner object and gives it up on its own last release.
 */
#include "ide_proxies.h"

#include <cstdio>
#include <string_view>
#include <type_traits>

namespace ide {

namespace {

// --- how values look in the trace ---------------------------------------------

std::string Show(const std::string &S) {
  // Quotes, backslashes and control characters are escaped, so a value stays on one trace line:
  // the text a"b followed by a newline shows as "a\"b\x0A".
  std::string Q = "\"";
  // The unsigned type matters: where char is signed, bytes from 0x80 up would be negative, pass
  // the test for less than 32 and be escaped. As it is, UTF-8 text goes through unchanged.
  for (unsigned char C : S) {
    if (C == '"' || C == '\\') {
      Q += '\\';
      Q += char(C);
    } else if (C < 32) {
      char B[8];
      std::snprintf(B, sizeof B, "\\x%02X", C);
      Q += B;
    } else {
      Q += char(C);
    }
  }
  return Q + "\"";
}
// A null pointer shows as nil without quotes, which tells it from an empty string and from the
// text "nil".
std::string Show(const char *S) { return S ? Show(std::string(S)) : std::string("nil"); }
std::string Show(bool B) { return B ? "true" : "false"; }
std::string Show(int N) { return std::to_string(N); }
// Digits is a minimum width that leaves out the 0x: Hex(0x1F, 4) gives 0x001F. The longest result,
// sixteen digits with the prefix and the closing null, takes 19 of the 24 bytes.
std::string Hex(unsigned long long V, int Digits) {
  char B[24];
  std::snprintf(B, sizeof B, "0x%0*llX", Digits, V);
  return B;
}
// Handles, header values and flags are 32-bit values shown in hex; resource
// identifiers and addresses too, never read through.
std::string Show(unsigned int V) { return Hex(V, 8); }
// unsigned long is 32 or 64 bits wide depending on the platform. A value that fits in 32 bits
// shows eight digits on both, so traces agree.
std::string Show(unsigned long V) { return Hex(V, V > 0xFFFFFFFFul ? 16 : 8); }
// Without the two narrow overloads these types would promote to int and show in decimal.
std::string Show(std::uint8_t V) { return Hex(V, 2); }
std::string Show(std::uint16_t V) { return Hex(V, 4); }
// Shows the address and does not read what it points to. A char pointer prefers the string
// overload, so callers cast a buffer to const void * to end up here.
std::string Show(const void *P) {
  return P ? Hex(reinterpret_cast<std::uintptr_t>(P), 16) : std::string("nil");
}
// An object known to the ledger shows by its ledger name, so a proxy returned by one call can be
// followed through later trace lines; other objects show by address.
std::string Show(const ota::TInterface *I) {
  if (!I)
    return "nil";
  if (const auto *E = dynamic_cast<const TLedgerEntry *>(I))
    return LedgerName(*E);
  return Show(static_cast<const void *>(I));
}
// An event with no handler shows as {}, otherwise both its code and data pointers are shown as
// addresses.
std::string Show(const ota::TIMenuClickEvent &E) {
  return E ? "{code " + Show(reinterpret_cast<const void *>(E.Code)) + ", data " + Show(E.Data) + "}" : "{}";
}

// Joins the arguments from left to right, each through the Show overload for its type: Args(3,
// true) gives 3, true. An empty string argument still adds its two quotes, so the S.empty() test
// for the separator holds after it.
template <typename... A> std::string Args(const A &...V) {
  std::string S;
  ((S += (S.empty() ? "" : ", ") + Show(V)), ...);
  return S;
}

// The answer of a faulted or refused call: null for a pointer, otherwise the type's empty value,
// such as false, 0 or an empty string.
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

// One traced, possibly faulted call on behalf of Who.
template <typename F>
auto Traced(TApiLayer &L, const std::string &Who, const char *Iface, const char *Op,
            const std::string &ArgText, F &&Do) {
  using R = decltype(Do());
  // The hook runs ahead of the fault check, so it sees calls that are then faulted too.
  if (L.BeforeCall)
    L.BeforeCall();
  if constexpr (!std::is_void_v<R>) {
    if (GivesBack(Op) && L.Faults.Fails(Iface, Op)) {
      // The real call runs first and its answer goes only into the trace; the add-in gets the
      // empty value. For a removal the IDE answered with true, the add-in sees false and the line
      // ends with "the IDE answered true".
      const R Done = Do();
      R V = FaultValue<R>();
      if (L.Tracing)
        L.Tracer.Record(Who + "." + Op + "(" + ArgText + ") -> " + Show(V) +
                        " (fault; done all the same, the IDE answered " + Show(Done) + ")");
      return V;
    }
  }
  // Do is not run on a fault: the inner object learns nothing of the call, and no proxy is made
  // for a result. The void case is split off because there is no value to show or return.
  if (L.Faults.Fails(Iface, Op)) {
    if constexpr (std::is_void_v<R>) {
      if (L.Tracing)
        L.Tracer.Record(Who + "." + Op + "(" + ArgText + ") (fault)");
      return;
    } else {
      R V = FaultValue<R>();
      if (L.Tracing)
        L.Tracer.Record(Who + "." + Op + "(" + ArgText + ") -> " + Show(V) + " (fault)");
      return V;
    }
  }
  if constexpr (std::is_void_v<R>) {
    Do();
    if (L.Tracing)
      L.Tracer.Record(Who + "." + Op + "(" + ArgText + ")");
  } else {
    // The line is recorded after the call so that it can show the answer. Calls made from within
    // it, as by a callback, therefore stand before it in the trace. ArgText was built earlier and
    // shows the arguments as they were passed in.
    R V = Do();
    if (L.Tracing)
      L.Tracer.Record(Who + "." + Op + "(" + ArgText + ") -> " + Show(V));
    return V;
  }
}

// --- proxies over counted interfaces -------------------------------------------

template <typename Interface> class TProxy : public TCounted<Interface> {
public:
  // Takes over the reference that came with Inner, without an AddRef; LastRelease gives it back.
  // If Inner is itself in the ledger, it is marked as held by this proxy, which ties a leaked
  // inner object to the proxy that kept it.
  TProxy(const char *Kind, Interface *Inner, TApiLayer &Layer)
      : TCounted<Interface>(Kind), FInner(Inner), FLayer(Layer) {
    if (auto *E = dynamic_cast<TLedgerEntry *>(Inner)) {
      E->SetOrigin("held by " + LedgerName(*this));
      E->SetHolder(*this);
    }
  }

protected:
  // Calls on a proxy whose last reference went are the caller's fault: they are
  // reported and answered with nothing.
  template <typename F> auto Call(const char *Op, const std::string &ArgText, F &&Do) {
    using R = decltype(Do());
    // This must come before Do: LastRelease has set FInner to null, and the lambdas call straight
    // through it.
    if (this->Released()) {
      TLedger::Instance().UseAfterRelease(this, Op);
      if constexpr (!std::is_void_v<R>)
        return FaultValue<R>();
      else
        return;
    }
    // Faults are looked up by kind, such as "editor", so a fault set for an operation is not tied
    // to one object; the trace uses the proxy's own ledger name.
    return Traced(FLayer, LedgerName(*this), this->Kind(), Op, ArgText, std::forward<F>(Do));
  }
  // The origin repeats the text of the traced call, so a proxy can be matched to the trace line
  // that made it. Wrap is called inside the lambda given to Call, so a fault that skips the lambda
  // creates no proxy.
  template <typename P, typename I> I *Wrap(I *Inner, const char *Op, const std::string &ArgText) {
    return WrapIn<P>(Inner, FLayer, LedgerName(*this) + "." + Op + "(" + ArgText + ")");
  }
  template <typename P, typename I> static I *WrapIn(I *Inner, TApiLayer &Layer, std::string Origin) {
    if (!Inner)
      return nullptr;
    // A new proxy is made even when Inner was wrapped before. Two calls that return the same
    // object give two proxies, and the add-in has to release each of them.
    auto *Proxy = new P(Inner, Layer);
    Proxy->SetOrigin(std::move(Origin));
    return Proxy;
  }
  // Passes on the single reference taken at construction. Faults are not consulted here, since
  // skipping the inner Release would leak the object.
  void LastRelease() override {
    if (FLayer.BeforeCall)
      FLayer.BeforeCall();
    // Recorded before the inner Release, so that whatever the release sets off follows this line
    // in the trace.
    if (FLayer.Tracing)
      FLayer.Tracer.Record(LedgerName(*this) + ".Release() -> 0");
    FInner->Release();
    FInner = nullptr;
  }

  Interface *FInner;
  TApiLayer &FLayer;

  friend class ide::TServicesProxy;
};

class TReaderProxy : public TProxy<ota::TIEditReader> {
public:
  TReaderProxy(ota::TIEditReader *I, TApiLayer &L) : TProxy("reader", I, L) {}
  int GetText(int Position, char *Buffer, int Count) override {
    // The cast selects the address form of Show. As a char pointer the buffer would be read as a
    // string before GetText has filled it.
    return Call("GetText", Args(Position, static_cast<const void *>(Buffer), Count),
                [&] { return FInner->GetText(Position, Buffer, Count); });
  }
};

class TWriterProxy : public TProxy<ota::TIEditWriter> {
public:
  TWriterProxy(ota::TIEditWriter *I, TApiLayer &L) : TProxy("writer", I, L) {}
  bool CopyTo(int Pos) override {
    return Call("CopyTo", Args(Pos), [&] { return FInner->CopyTo(Pos); });
  }
  bool DeleteTo(int Pos) override {
    return Call("DeleteTo", Args(Pos), [&] { return FInner->DeleteTo(Pos); });
  }
  bool Insert(const char *Text) override {
    // Text is shown whole as a quoted string, or as nil when null.
    return Call("Insert", Args(Text), [&] { return FInner->Insert(Text); });
  }
  int Position() override {
    return Call("Position", "", [&] { return FInner->Position(); });
  }
};

class TEditorProxy : public TProxy<ota::TIEditorInterface> {
public:
  TEditorProxy(ota::TIEditorInterface *I, TApiLayer &L) : TProxy("editor", I, L) {}
  ota::TIEditReader *CreateReader() override {
    // The proxy is made inside the traced call, so the trace shows the proxy as the result and not
    // the inner reader.
    return Call("CreateReader", "",
                [&] { return Wrap<TReaderProxy>(FInner->CreateReader(), "CreateReader", ""); });
  }
  ota::TIEditWriter *CreateWriter() override {
    return Call("CreateWriter", "",
                [&] { return Wrap<TWriterProxy>(FInner->CreateWriter(), "CreateWriter", ""); });
  }
  std::string FileName() override {
    return Call("FileName", "", [&] { return FInner->FileName(); });
  }
  int LinesInBuffer() override {
    return Call("LinesInBuffer", "", [&] { return FInner->LinesInBuffer(); });
  }
  bool MarkModified() override {
    return Call("MarkModified", "", [&] { return FInner->MarkModified(); });
  }
  int GetViewCount() override {
    return Call("GetViewCount", "", [&] { return FInner->GetViewCount(); });
  }
};

class TFormProxy : public TProxy<ota::TIFormInterface> {
public:
  TFormProxy(ota::TIFormInterface *I, TApiLayer &L) : TProxy("form", I, L) {}
  std::string GetFileName() override {
    return Call("GetFileName", "", [&] { return FInner->GetFileName(); });
  }
};

class TEntryProxy : public TProxy<ota::TIResourceEntry> {
public:
  TEntryProxy(ota::TIResourceEntry *I, TApiLayer &L) : TProxy("entry", I, L) {}
  ota::ResourceId GetResourceType() override {
    return Call("GetResourceType", "", [&] { return FInner->GetResourceType(); });
  }
  ota::ResourceId GetResourceName() override {
    return Call("GetResourceName", "", [&] { return FInner->GetResourceName(); });
  }
  bool Change(ota::ResourceId NewType, ota::ResourceId NewName) override {
    return Call("Change", Args(NewType, NewName), [&] { return FInner->Change(NewType, NewName); });
  }
  bool GetHeaderValue(ota::TResHeaderValue Kind, std::int32_t &Value) override {
    // Value is filled by the call, so it is left out of the arguments, and the trace shows only
    // whether the call succeeded. On a fault the caller's variable keeps what it held.
    return Call("GetHeaderValue", Args(Kind), [&] {
      const bool Ok = FInner->GetHeaderValue(Kind, Value);
      return Ok;
    });
  }
  bool SetHeaderValue(ota::TResHeaderValue Kind, std::int32_t Value) override {
    // The cast selects the hexadecimal form: -1 shows as 0xFFFFFFFF.
    return Call("SetHeaderValue", Args(Kind, unsigned(Value)),
                [&] { return FInner->SetHeaderValue(Kind, Value); });
  }
  void *GetData() override {
    // Only the address of the data is traced. The add-in gets the inner object's own pointer, so
    // what it reads or writes there passes no proxy.
    return Call("GetData", "", [&] { return FInner->GetData(); });
  }
  std::int32_t GetDataSize() override {
    return Call("GetDataSize", "", [&] { return FInner->GetDataSize(); });
  }
  bool SetDataSize(std::int32_t NewSize) override {
    return Call("SetDataSize", Args(NewSize), [&] { return FInner->SetDataSize(NewSize); });
  }
  ota::TResHandle GetEntryHandle() override {
    return Call("GetEntryHandle", "", [&] { return FInner->GetEntryHandle(); });
  }
};

class TResFileProxy : public TProxy<ota::TIResourceFile> {
public:
  TResFileProxy(ota::TIResourceFile *I, TApiLayer &L) : TProxy("resource file", I, L) {}
  std::string FileName() override {
    return Call("FileName", "", [&] { return FInner->FileName(); });
  }
  std::int32_t GetEntryCount() override {
    return Call("GetEntryCount", "", [&] { return FInner->GetEntryCount(); });
  }
  ota::TIResourceEntry *GetEntry(std::int32_t Index) override {
    // Built once, because the same text serves the trace line and the new proxy's origin. The
    // lambda may capture it by reference, as it runs before Call returns.
    const std::string A = Args(Index);
    return Call("GetEntry", A, [&] { return Wrap<TEntryProxy>(FInner->GetEntry(Index), "GetEntry", A); });
  }
  ota::TIResourceEntry *GetEntryFromHandle(ota::TResHandle H) override {
    const std::string A = Args(H);
    return Call("GetEntryFromHandle", A,
                [&] { return Wrap<TEntryProxy>(FInner->GetEntryFromHandle(H), "GetEntryFromHandle", A); });
  }
  ota::TIResourceEntry *FindEntry(ota::ResourceId T, ota::ResourceId N) override {
    const std::string A = Args(T, N);
    return Call("FindEntry", A, [&] { return Wrap<TEntryProxy>(FInner->FindEntry(T, N), "FindEntry", A); });
  }
  bool DeleteHandle(ota::TResHandle H) override {
    return Call("DeleteHandle", Args(H), [&] { return FInner->DeleteHandle(H); });
  }
  ota::TIResourceEntry *CreateEntry(ota::ResourceId T, ota::ResourceId N, std::uint16_t Flags,
                                    std::uint16_t Lang, std::int32_t DataVersion, std::int32_t Version,
                                    std::int32_t Characteristics) override {
    // Flags and Lang are 16-bit and show four digits, while the casts give the signed values
    // eight: flags of 48 show as 0x0030, a version of 1 as 0x00000001.
    const std::string A =
        Args(T, N, Flags, Lang, unsigned(DataVersion), unsigned(Version), unsigned(Characteristics));
    return Call("CreateEntry", A, [&] {
      return Wrap<TEntryProxy>(FInner->CreateEntry(T, N, Flags, Lang, DataVersion, Version, Characteristics),
                               "CreateEntry", A);
    });
  }
};

// The editor, form and resource file reached from a module are wrapped in their own proxies, each
// with its own reference to the inner object. Releasing the module proxy does not release them.
class TModuleProxy : public TProxy<ota::TIModuleInterface> {
public:
  TModuleProxy(ota::TIModuleInterface *I, TApiLayer &L) : TProxy("module", I, L) {}
  ota::TIEditorInterface *GetEditorInterface() override {
    return Call("GetEditorInterface", "",
                [&] { return Wrap<TEditorProxy>(FInner->GetEditorInterface(), "GetEditorInterface", ""); });
  }
  ota::TIFormInterface *GetFormInterface() override {
    return Call("GetFormInterface", "",
                [&] { return Wrap<TFormProxy>(FInner->GetFormInterface(), "GetFormInterface", ""); });
  }
  ota::TIResourceFile *GetProjectResource() override {
    return Call("GetProjectResource", "",
                [&] { return Wrap<TResFileProxy>(FInner->GetProjectResource(), "GetProjectResource", ""); });
  }
  bool IsProjectModule() override {
    return Call("IsProjectModule", "", [&] { return FInner->IsProjectModule(); });
  }
  bool Close() override {
    // Only forwards: the proxy keeps its reference after a successful Close, and the add-in still
    // has to release it.
    return Call("Close", "", [&] { return FInner->Close(); });
  }
  bool Save(bool Force) override {
    return Call("Save", Args(Force), [&] { return FInner->Save(Force); });
  }
  bool Rename(const std::string &N) override {
    return Call("Rename", Args(N), [&] { return FInner->Rename(N); });
  }
  bool ShowSource() override {
    return Call("ShowSource", "", [&] { return FInner->ShowSource(); });
  }
  bool ShowForm() override {
    return Call("ShowForm", "", [&] { return FInner->ShowForm(); });
  }
  bool AddNotifier(ota::TIModuleNotifier *N) override {
    // The notifier is passed on unwrapped, so the IDE's calls into it are not traced here. Shown
    // as a bare address, it is not looked into for the trace either.
    return Call("AddNotifier", Args(static_cast<const void *>(N)), [&] { return FInner->AddNotifier(N); });
  }
  bool RemoveNotifier(ota::TIModuleNotifier *N) override {
    // The name must stay spelled exactly so, since GivesBack compares it to decide whether a
    // faulted call is still carried out.
    return Call("RemoveNotifier", Args(static_cast<const void *>(N)),
                [&] { return FInner->RemoveNotifier(N); });
  }
};

// Walking the menu gives a new proxy at each step, in either direction. Going to an item and back
// by GetParent yields a different pointer from the one started with, so items cannot be told apart
// by comparing proxies.
class TMenuItemProxy : public TProxy<ota::TIMenuItemIntf> {
public:
  TMenuItemProxy(ota::TIMenuItemIntf *I, TApiLayer &L) : TProxy("menu item", I, L) {}
  int GetIndex() override {
    return Call("GetIndex", "", [&] { return FInner->GetIndex(); });
  }
  int GetItemCount() override {
    return Call("GetItemCount", "", [&] { return FInner->GetItemCount(); });
  }
  ota::TIMenuItemIntf *GetItem(int Index) override {
    const std::string A = Args(Index);
    return Call("GetItem", A, [&] { return Wrap<TMenuItemProxy>(FInner->GetItem(Index), "GetItem", A); });
  }
  std::string GetName() override {
    return Call("GetName", "", [&] { return FInner->GetName(); });
  }
  ota::TIMenuItemIntf *GetParent() override {
    return Call("GetParent", "", [&] { return Wrap<TMenuItemProxy>(FInner->GetParent(), "GetParent", ""); });
  }
  std::string GetCaption() override {
    return Call("GetCaption", "", [&] { return FInner->GetCaption(); });
  }
  int GetShortCut() override {
    return Call("GetShortCut", "", [&] { return FInner->GetShortCut(); });
  }
  ota::TIMenuFlags GetFlags() override {
    return Call("GetFlags", "", [&] { return FInner->GetFlags(); });
  }
  int GetGroupIndex() override {
    return Call("GetGroupIndex", "", [&] { return FInner->GetGroupIndex(); });
  }
  std::string GetHint() override {
    return Call("GetHint", "", [&] { return FInner->GetHint(); });
  }
  int GetContext() override {
    return Call("GetContext", "", [&] { return FInner->GetContext(); });
  }
  ota::TIMenuClickEvent GetMenuClick() override {
    // The event is returned as it is. An add-in that calls through it reaches the handler
    // directly, without a trace line or a fault.
    return Call("GetMenuClick", "", [&] { return FInner->GetMenuClick(); });
  }
};

class TMainMenuProxy : public TProxy<ota::TIMainMenuIntf> {
public:
  TMainMenuProxy(ota::TIMainMenuIntf *I, TApiLayer &L) : TProxy("main menu", I, L) {}
  // The result is a reference of its own, to be released apart from the main menu's.
  ota::TIMenuItemIntf *GetMenuItems() override {
    return Call("GetMenuItems", "",
                [&] { return Wrap<TMenuItemProxy>(FInner->GetMenuItems(), "GetMenuItems", ""); });
  }
  ota::TIMenuItemIntf *FindMenuItem(const std::string &Name) override {
    const std::string A = Args(Name);
    return Call("FindMenuItem", A,
                [&] { return Wrap<TMenuItemProxy>(FInner->FindMenuItem(Name), "FindMenuItem", A); });
  }
};

// Names the services object in trace lines and in the origins of the proxies it hands out.
const char *const Services = "ToolServices";

// Does for the services object what WrapIn does for a proxy, with the fixed name Services in the
// origin in place of a ledger name: "ToolServices.GetMainMenu()", for instance. A null result
// stays null and gets no proxy.
template <typename P, typename I>
I *WrapService(I *Inner, TApiLayer &L, const char *Op, const std::string &A) {
  if (!Inner)
    return nullptr;
  auto *Proxy = new P(Inner, L);
  Proxy->SetOrigin(std::string(Services) + "." + Op + "(" + A + ")");
  return Proxy;
}

} // namespace

// --- the services object --------------------------------------------------------

#define SERVICE_CALL(Op, ArgText, Expr)                                                                      \
  Traced(FLayer, Services, "ToolServices", Op, ArgText, [&] { return Expr; })

// The macro puts its expression inside a lambda, so it is evaluated only if Traced runs it: under
// a fault the count stays as it is and the add-in gets 0. The count is kept here and is not passed
// to FInner.
int TServicesProxy::AddRef() { return SERVICE_CALL("AddRef", "", ++FCount); }
// The count stops at 1: from 2, two releases answer 1 and 1. Surplus releases by an add-in
// therefore neither end the services object nor bring the count to zero.
int TServicesProxy::Release() { return SERVICE_CALL("Release", "", FCount > 1 ? --FCount : FCount); }
bool TServicesProxy::CloseProject() { return SERVICE_CALL("CloseProject", "", FInner.CloseProject()); }
bool TServicesProxy::OpenProject(const std::string &N) {
  return SERVICE_CALL("OpenProject", Args(N), FInner.OpenProject(N));
}
bool TServicesProxy::OpenProjectInfo(const std::string &N) {
  return SERVICE_CALL("OpenProjectInfo", Args(N), FInner.OpenProjectInfo(N));
}
bool TServicesProxy::SaveProject() { return SERVICE_CALL("SaveProject", "", FInner.SaveProject()); }
bool TServicesProxy::CloseFile(const std::string &N) {
  return SERVICE_CALL("CloseFile", Args(N), FInner.CloseFile(N));
}
bool TServicesProxy::OpenFile(const std::string &N) {
  return SERVICE_CALL("OpenFile", Args(N), FInner.OpenFile(N));
}
bool TServicesProxy::ReloadFile(const std::string &N) {
  return SERVICE_CALL("ReloadFile", Args(N), FInner.ReloadFile(N));
}
bool TServicesProxy::CreateModule(const std::string &M, ota::TIStream *S, ota::TIStream *F,
                                  ota::TCreateModuleFlags Flags) {
  // The streams go to FInner unwrapped, so reads from them leave no trace; only their addresses
  // are shown.
  return SERVICE_CALL("CreateModule",
                      Args(M, static_cast<const void *>(S), static_cast<const void *>(F), Flags),
                      FInner.CreateModule(M, S, F, Flags));
}
ota::TIModuleInterface *TServicesProxy::CreateModuleEx(const std::string &M, const std::string &Fn,
                                                       const std::string &A, const std::string &Fs,
                                                       ota::TIStream *S, ota::TIStream *F,
                                                       ota::TCreateModuleFlags Flags) {
  // One text for both the trace line and the module's origin, with the arguments in parameter
  // order.
  const std::string T = Args(M, Fn, A, Fs, static_cast<const void *>(S), static_cast<const void *>(F), Flags);
  return SERVICE_CALL("CreateModuleEx", T,
                      WrapService<TModuleProxy>(FInner.CreateModuleEx(M, Fn, A, Fs, S, F, Flags), FLayer,
                                                "CreateModuleEx", T));
}
std::string TServicesProxy::GetProjectName() {
  return SERVICE_CALL("GetProjectName", "", FInner.GetProjectName());
}
int TServicesProxy::GetUnitCount() { return SERVICE_CALL("GetUnitCount", "", FInner.GetUnitCount()); }
std::string TServicesProxy::GetUnitName(int I) {
  return SERVICE_CALL("GetUnitName", Args(I), FInner.GetUnitName(I));
}
bool TServicesProxy::EnumProjectUnits(ota::TProjectEnumProc P, void *Param) {
  // A function pointer does not convert to const void * by itself; without the cast it would turn
  // into a bool and show as true. The callback is passed on unwrapped, and any service calls it
  // makes are recorded before this call's own line.
  return SERVICE_CALL("EnumProjectUnits",
                      Args(reinterpret_cast<const void *>(P), static_cast<const void *>(Param)),
                      FInner.EnumProjectUnits(P, Param));
}
int TServicesProxy::GetFormCount() { return SERVICE_CALL("GetFormCount", "", FInner.GetFormCount()); }
std::string TServicesProxy::GetFormName(int I) {
  return SERVICE_CALL("GetFormName", Args(I), FInner.GetFormName(I));
}
std::string TServicesProxy::GetCurrentFile() {
  return SERVICE_CALL("GetCurrentFile", "", FInner.GetCurrentFile());
}
bool TServicesProxy::IsFileOpen(const std::string &N) {
  return SERVICE_CALL("IsFileOpen", Args(N), FInner.IsFileOpen(N));
}
bool TServicesProxy::GetNewModuleName(std::string &U, std::string &F) {
  // The names come back through U and F, which the traced line cannot show, so a second line gives
  // them after the call. Under a fault they show whatever the caller had in them, as FInner was
  // not asked.
  const bool Ok = SERVICE_CALL("GetNewModuleName", "", FInner.GetNewModuleName(U, F));
  if (FLayer.Tracing)
    FLayer.Tracer.Record(std::string(Services) + ".GetNewModuleName: unit " + Show(U) + ", form " + Show(F));
  return Ok;
}
int TServicesProxy::GetModuleCount() { return SERVICE_CALL("GetModuleCount", "", FInner.GetModuleCount()); }
std::string TServicesProxy::GetModuleName(int I) {
  return SERVICE_CALL("GetModuleName", Args(I), FInner.GetModuleName(I));
}
int TServicesProxy::GetComponentCount(int M) {
  return SERVICE_CALL("GetComponentCount", Args(M), FInner.GetComponentCount(M));
}
std::string TServicesProxy::GetComponentName(int M, int C) {
  return SERVICE_CALL("GetComponentName", Args(M, C), FInner.GetComponentName(M, C));
}
ota::TIModuleInterface *TServicesProxy::GetModuleInterface(const std::string &N) {
  const std::string A = Args(N);
  // When FInner returns null the add-in gets null too, and the trace shows nil.
  return SERVICE_CALL(
      "GetModuleInterface", A,
      WrapService<TModuleProxy>(FInner.GetModuleInterface(N), FLayer, "GetModuleInterface", A));
}
ota::TIModuleInterface *TServicesProxy::GetFormModuleInterface(const std::string &N) {
  const std::string A = Args(N);
  // Yields the same kind of proxy as GetModuleInterface; the operation's name in the origin tells
  // which of the two lookups made it.
  return SERVICE_CALL(
      "GetFormModuleInterface", A,
      WrapService<TModuleProxy>(FInner.GetFormModuleInterface(N), FLayer, "GetFormModuleInterface", A));
}
ota::TIMainMenuIntf *TServicesProxy::GetMainMenu() {
  // Each call makes another main menu proxy, and each needs its own release.
  return SERVICE_CALL("GetMainMenu", "",
                      WrapService<TMainMenuProxy>(FInner.GetMainMenu(), FLayer, "GetMainMenu", ""));
}
bool TServicesProxy::AddNotifier(ota::TIAddInNotifier *N) {
  // FInner gets the add-in's own pointer here and in RemoveNotifier, so it can match the two
  // without any mapping in between.
  return SERVICE_CALL("AddNotifier", Args(static_cast<const void *>(N)), FInner.AddNotifier(N));
}
bool TServicesProxy::RemoveNotifier(ota::TIAddInNotifier *N) {
  // Among the operations GivesBack names: under a fault the IDE can let go of the notifier while
  // the add-in is told false.
  return SERVICE_CALL("RemoveNotifier", Args(static_cast<const void *>(N)), FInner.RemoveNotifier(N));
}
ota::TIModuleInterface *TServicesProxy::CreateCppModule(const std::string &M, const std::string &Fn,
                                                        const std::string &A, const std::string &Fs,
                                                        ota::TIStream *H, ota::TIStream *S, ota::TIStream *F,
                                                        ota::TCreateModuleFlags Flags) {
  // This text too is used twice, for the trace line and the origin. All three streams are cast so
  // that they show as addresses, and a null one shows as nil.
  const std::string T = Args(M, Fn, A, Fs, static_cast<const void *>(H), static_cast<const void *>(S),
                             static_cast<const void *>(F), Flags);
  return SERVICE_CALL("CreateCppModule", T,
                      WrapService<TModuleProxy>(FInner.CreateCppModule(M, Fn, A, Fs, H, S, F, Flags), FLayer,
                                                "CreateCppModule", T));
}

} // namespace ide
