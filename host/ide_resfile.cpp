#include "ide_resfile.h"

#include "ide_counted.h"
#include "ide_files.h"
#include "vcl_cp1252.h"
#include "vcl_resformat.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace ide {

using ota::ResourceId;
using ota::TResHandle;

// An entry outlives its place in the file for as long as an interface holds
// it, so that a stale interface, and any pointer it handed out, stays safe.
struct TResEntry {
  vcl::TResRecord Rec;
  TResHandle Handle = 0;
  // Null once the entry was deleted or its file closed.
  TResFileCore *Owner = nullptr;
  // The 8-bit forms of string identifiers, made when first asked for. They sit
  // behind pointers so that their addresses survive a change of identifier.
  std::unique_ptr<std::string> TypeText, NameText;
  // Texts and data blocks that were replaced while callers may still point
  // into them: texts for the entry's life, blocks while an interface is held.
  std::vector<std::unique_ptr<std::string>> OldTexts;
  std::vector<std::vector<std::uint8_t>> OldBlocks;
  int Interfaces = 0;
  // Its block was handed out writable; writes into it cannot be seen.
  bool Exposed = false;
};

struct TResFileCore {
  std::string Path;
  bool Exists = false;
  bool Closed = false;
  bool Changed = false;
  int ExposedEntries = 0;
  std::vector<std::shared_ptr<TResEntry>> Entries;
  std::unordered_map<TResHandle, std::shared_ptr<TResEntry>> ByHandle;
  TResHandle NextHandle = 1;
  std::function<void()> Listener;

  void Notify() {
    Changed = true;
    // The listener may replace itself while it runs.
    const std::function<void()> L = Listener;
    if (L)
      L();
  }
  std::shared_ptr<TResEntry> Add(vcl::TResRecord Rec) {
    while (NextHandle == 0 || ByHandle.count(NextHandle))
      ++NextHandle;
    auto E = std::make_shared<TResEntry>();
    E->Rec = std::move(Rec);
    E->Handle = NextHandle++;
    E->Owner = this;
    ByHandle.emplace(E->Handle, E);
    Entries.push_back(E);
    return E;
  }
  void Unexpose(TResEntry &E) {
    if (!E.Exposed)
      return;
    E.Exposed = false;
    --ExposedEntries;
    // Whatever was written into the block is now part of the file.
    Changed = true;
  }
  void Detach(TResEntry &E) {
    Unexpose(E);
    E.Owner = nullptr;
    ByHandle.erase(E.Handle);
  }
  void Close() {
    for (const auto &E : Entries)
      Detach(*E);
    Entries.clear();
    Closed = true;
    Listener = nullptr;
  }
};

namespace {

std::string Ansi(const std::u16string &Name) {
  return vcl::ToAnsi(QString::fromUtf16(Name.data(), qsizetype(Name.size())));
}

const char *TextOf(std::unique_ptr<std::string> &Text, const vcl::TResIdent &Id) {
  if (!Text)
    Text = std::make_unique<std::string>(Ansi(Id.Name));
  return Text->c_str();
}

ResourceId IdOf(std::unique_ptr<std::string> &Text, const vcl::TResIdent &Id) {
  if (Id.IsOrdinal)
    return Id.Ordinal;
  return reinterpret_cast<ResourceId>(TextOf(Text, Id));
}

// Id as stored. A string equal to the current identifier's 8-bit form keeps
// the stored UTF-16 text, so that a name outside Windows-1252 is not lost by
// passing it back unchanged.
vcl::TResIdent IdentFrom(ResourceId Id, const vcl::TResIdent &Current) {
  if (Id <= 0xFFFF)
    return vcl::TResIdent::FromOrdinal(std::uint16_t(Id));
  const std::string Text(reinterpret_cast<const char *>(Id));
  if (!Current.IsOrdinal && Text == Ansi(Current.Name))
    return Current;
  return vcl::TResIdent::FromName(vcl::FromAnsi(Text).toStdU16String());
}

bool Matches(const vcl::TResIdent &Stored, ResourceId Id, const QString &Text) {
  if (Id <= 0xFFFF)
    return Stored.IsOrdinal && Stored.Ordinal == Id;
  return !Stored.IsOrdinal &&
         QStringView(Stored.Name.data(), qsizetype(Stored.Name.size())).compare(Text, Qt::CaseInsensitive) ==
             0;
}

QString QueryText(ResourceId Id) {
  return Id <= 0xFFFF ? QString() : vcl::FromAnsi(reinterpret_cast<const char *>(Id));
}

class TEntryIntf : public TCounted<ota::TIResourceEntry> {
public:
  explicit TEntryIntf(std::shared_ptr<TResEntry> Entry)
      : TCounted("resource entry"), FEntry(std::move(Entry)) {
    ++FEntry->Interfaces;
  }

  ResourceId GetResourceType() override {
    TResEntry *E = Live();
    return E ? IdOf(E->TypeText, E->Rec.Type) : 0;
  }
  ResourceId GetResourceName() override {
    TResEntry *E = Live();
    return E ? IdOf(E->NameText, E->Rec.Name) : 0;
  }
  bool Change(ResourceId NewType, ResourceId NewName) override {
    TResEntry *E = Live();
    if (!E || NewType == 0 || NewName == 0)
      return false;
    vcl::TResIdent Type = IdentFrom(NewType, E->Rec.Type);
    vcl::TResIdent Name = IdentFrom(NewName, E->Rec.Name);
    if (Type == E->Rec.Type && Name == E->Rec.Name)
      return true;
    Replace(E->Rec.Type, E->TypeText, std::move(Type));
    Replace(E->Rec.Name, E->NameText, std::move(Name));
    E->Owner->Notify();
    return true;
  }
  bool GetHeaderValue(ota::TResHeaderValue Kind, std::int32_t &Value) override {
    TResEntry *E = Live();
    if (!E)
      return false;
    const vcl::TResRecord &R = E->Rec;
    switch (Kind) {
    case ota::hvFlags:
      Value = R.MemoryFlags;
      return true;
    case ota::hvLanguage:
      Value = R.LanguageId;
      return true;
    case ota::hvDataVersion:
      Value = std::int32_t(R.DataVersion);
      return true;
    case ota::hvVersion:
      Value = std::int32_t(R.Version);
      return true;
    case ota::hvCharacteristics:
      Value = std::int32_t(R.Characteristics);
      return true;
    default:
      return false;
    }
  }
  bool SetHeaderValue(ota::TResHeaderValue Kind, std::int32_t Value) override {
    TResEntry *E = Live();
    if (!E)
      return false;
    vcl::TResRecord &R = E->Rec;
    const auto Bits = std::uint32_t(Value);
    // The two 16-bit fields refuse what they cannot hold rather than
    // silently keeping part of it.
    switch (Kind) {
    case ota::hvFlags:
      return Bits <= 0xFFFF && Set(R.MemoryFlags, std::uint16_t(Bits));
    case ota::hvLanguage:
      return Bits <= 0xFFFF && Set(R.LanguageId, std::uint16_t(Bits));
    case ota::hvDataVersion:
      return Set(R.DataVersion, Bits);
    case ota::hvVersion:
      return Set(R.Version, Bits);
    case ota::hvCharacteristics:
      return Set(R.Characteristics, Bits);
    default:
      return false;
    }
  }
  void *GetData() override {
    TResEntry *E = Live();
    if (!E || E->Rec.Data.empty())
      return nullptr;
    if (!E->Exposed) {
      E->Exposed = true;
      ++E->Owner->ExposedEntries;
    }
    return E->Rec.Data.data();
  }
  std::int32_t GetDataSize() override {
    TResEntry *E = Live();
    return E ? std::int32_t(E->Rec.Data.size()) : 0;
  }
  bool SetDataSize(std::int32_t NewSize) override {
    TResEntry *E = Live();
    if (!E || NewSize < 0)
      return false;
    std::vector<std::uint8_t> &Data = E->Rec.Data;
    const auto Size = std::size_t(NewSize);
    if (Size == Data.size())
      return true;
    if (Size <= Data.capacity()) {
      // In place: a stream made before still points into allocated memory.
      Data.resize(Size);
    } else {
      std::vector<std::uint8_t> Grown(Size);
      std::copy(Data.begin(), Data.end(), Grown.begin());
      // The old block may still be spanned by a stream made before the change.
      E->OldBlocks.push_back(std::move(Data));
      Data = std::move(Grown);
    }
    E->Owner->Notify();
    return true;
  }
  TResHandle GetEntryHandle() override {
    TResEntry *E = Live();
    return E ? E->Handle : 0;
  }

  // The entry's bookkeeping for its interfaces is done at the last release,
  // however long the object itself is kept afterwards.
  int Release() override {
    if (RefCount() == 1)
      LetGo();
    return TCounted::Release();
  }

protected:
  ~TEntryIntf() override { LetGo(); }

private:
  void LetGo() {
    if (FLetGo)
      return;
    FLetGo = true;
    if (--FEntry->Interfaces > 0)
      return;
    FEntry->OldBlocks.clear();
    if (FEntry->Owner)
      FEntry->Owner->Unexpose(*FEntry);
  }
  TResEntry *Live() const { return FEntry->Owner ? FEntry.get() : nullptr; }
  // A text handed out before goes to the entry's keep, so that its address
  // stays valid while the entry lives.
  void Replace(vcl::TResIdent &Stored, std::unique_ptr<std::string> &Text, vcl::TResIdent New) {
    if (Stored == New)
      return;
    if (Text)
      FEntry->OldTexts.push_back(std::move(Text));
    Stored = std::move(New);
  }
  template <typename T> bool Set(T &Field, T Value) {
    if (Field != Value) {
      Field = Value;
      FEntry->Owner->Notify();
    }
    return true;
  }
  std::shared_ptr<TResEntry> FEntry;
  bool FLetGo = false;
};

class TFileIntf : public TCounted<ota::TIResourceFile> {
public:
  explicit TFileIntf(std::shared_ptr<TResFileCore> Core)
      : TCounted("resource file"), FCore(std::move(Core)) {}

  std::string FileName() override { return FCore->Closed ? std::string() : FCore->Path; }
  std::int32_t GetEntryCount() override { return std::int32_t(FCore->Entries.size()); }
  ota::TIResourceEntry *GetEntry(std::int32_t Index) override {
    if (Index < 0 || std::size_t(Index) >= FCore->Entries.size())
      return nullptr;
    return new TEntryIntf(FCore->Entries[std::size_t(Index)]);
  }
  ota::TIResourceEntry *GetEntryFromHandle(TResHandle Handle) override {
    const auto It = FCore->ByHandle.find(Handle);
    return It == FCore->ByHandle.end() ? nullptr : new TEntryIntf(It->second);
  }
  ota::TIResourceEntry *FindEntry(ResourceId Type, ResourceId Name) override {
    if (Type == 0 || Name == 0)
      return nullptr;
    const QString TypeText = QueryText(Type), NameText = QueryText(Name);
    for (const auto &E : FCore->Entries)
      if (Matches(E->Rec.Type, Type, TypeText) && Matches(E->Rec.Name, Name, NameText))
        return new TEntryIntf(E);
    return nullptr;
  }
  bool DeleteHandle(TResHandle Handle) override {
    const auto It = FCore->ByHandle.find(Handle);
    if (It == FCore->ByHandle.end())
      return false;
    const std::shared_ptr<TResEntry> E = It->second;
    FCore->Detach(*E);
    auto &Entries = FCore->Entries;
    Entries.erase(std::find(Entries.begin(), Entries.end(), E));
    FCore->Notify();
    return true;
  }
  ota::TIResourceEntry *CreateEntry(ResourceId Type, ResourceId Name, std::uint16_t Flags,
                                    std::uint16_t LanguageId, std::int32_t DataVersion, std::int32_t Version,
                                    std::int32_t Characteristics) override {
    if (FCore->Closed || Type == 0 || Name == 0)
      return nullptr;
    vcl::TResRecord Rec;
    Rec.Type = IdentFrom(Type, {});
    Rec.Name = IdentFrom(Name, {});
    Rec.MemoryFlags = Flags;
    Rec.LanguageId = LanguageId;
    Rec.DataVersion = std::uint32_t(DataVersion);
    Rec.Version = std::uint32_t(Version);
    Rec.Characteristics = std::uint32_t(Characteristics);
    auto *Intf = new TEntryIntf(FCore->Add(std::move(Rec)));
    FCore->Notify();
    return Intf;
  }

private:
  std::shared_ptr<TResFileCore> FCore;
};

} // namespace

TProjectResources::TProjectResources() : FCore(std::make_shared<TResFileCore>()) {}

TProjectResources::~TProjectResources() { FCore->Close(); }

std::unique_ptr<TProjectResources> TProjectResources::Open(const std::string &Path, std::string &Error) {
  std::unique_ptr<TProjectResources> Res(new TProjectResources);
  Res->FCore->Path = Path;
  struct stat St {};
  if (::stat(Path.c_str(), &St) != 0 && errno == ENOENT)
    return Res;
  std::string Bytes;
  if (!ReadWholeFile(Path, Bytes, Error))
    return nullptr;
  std::vector<vcl::TResRecord> Records;
  try {
    Records = vcl::ParseResFile(reinterpret_cast<const std::uint8_t *>(Bytes.data()), Bytes.size());
  } catch (const vcl::EResFormatError &E) {
    Error = Path + ": " + E.what();
    return nullptr;
  }
  Res->FCore->Exists = true;
  Res->FCore->Entries.reserve(Records.size());
  Res->FCore->ByHandle.reserve(Records.size());
  for (vcl::TResRecord &Rec : Records) {
    // The API counts data in signed 32 bits.
    if (Rec.Data.size() > std::size_t(std::numeric_limits<std::int32_t>::max())) {
      Error = Path + ": data size " + std::to_string(Rec.Data.size()) + " is too large at offset " +
              std::to_string(Rec.Offset);
      return nullptr;
    }
    Res->FCore->Add(std::move(Rec));
  }
  return Res;
}

const std::string &TProjectResources::Path() const { return FCore->Path; }

bool TProjectResources::Modified() const { return FCore->Changed || FCore->ExposedEntries > 0; }

void TProjectResources::SetChangeListener(std::function<void()> Listener) {
  FCore->Listener = std::move(Listener);
}

ota::TIResourceFile *TProjectResources::NewInterface() { return new TFileIntf(FCore); }

bool TProjectResources::Save(std::string &Error) {
  if (FCore->Exists && !Modified())
    return true;
  std::vector<const vcl::TResRecord *> Records;
  Records.reserve(FCore->Entries.size());
  for (const auto &E : FCore->Entries)
    Records.push_back(&E->Rec);
  std::vector<TFileWrite> Files(1);
  Files[0].Path = FCore->Path;
  try {
    vcl::WriteResFile(Records, Files[0].Bytes);
  } catch (const vcl::Exception &E) {
    Error = FCore->Path + ": " + E.what();
    return false;
  }
  if (!WriteFilesWhole(Files, Error))
    return false;
  FCore->Exists = true;
  // A block still handed out may yet be written; it keeps the file modified.
  FCore->Changed = false;
  return true;
}

} // namespace ide
