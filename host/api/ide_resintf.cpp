/*
 * Gives packages counted interfaces over a shared resource store: one finds, creates and deletes
 * entries, the other reads and changes a single entry. Both hold shared pointers, so what lies
 * behind an interface stays in memory as long as the package holds it. An entry whose Owner is
 * null answers 0, null or false. Changes go straight into the entry's record and are then reported
 * through the owner's Notify. Texts and data leave as raw pointers but remain the entry's
 * property, and its clean-up waits for the last of its interfaces to let go.
 */
#include "ide_resintf.h"

#include "ide_counted.h"
#include "ide_resstore.h"
#include "vcl_cp1252.h"

#include <new>
#include <vector>

namespace ide {

using ota::ResourceId;
using ota::TResHandle;

namespace {

// Characters the 8-bit code page lacks do not survive this, so a text made here cannot always be
// turned back into the stored name.
std::string Ansi(const std::u16string &Name) {
  return vcl::ToAnsi(QString::fromUtf16(Name.data(), qsizetype(Name.size())));
}

// The text is built at the first request and kept, so repeated calls give the same address until
// Change replaces the name.
const char *TextOf(std::unique_ptr<std::string> &Text, const vcl::TResIdent &Id) {
  if (!Text)
    Text = std::make_unique<std::string>(Ansi(Id.Name));
  return Text->c_str();
}

// Numbers and names share one integer type: ordinal 10 comes back as 10, a name as the address of
// its kept text. The entry owns that text, so the package must not free it.
ResourceId IdOf(std::unique_ptr<std::string> &Text, const vcl::TResIdent &Id) {
  if (Id.IsOrdinal)
    return Id.Ordinal;
  return reinterpret_cast<ResourceId>(TextOf(Text, Id));
}

// Id as stored. A string equal to the current identifier's 8-bit form keeps
// the stored UTF-16 text, so that a name outside Windows-1252 is not lost by
// passing it back unchanged.
vcl::TResIdent IdentFrom(ResourceId Id, const vcl::TResIdent &Current) {
  // Up to 0xFFFF the value is the number itself; from 0x10000 on it is read as the address of a
  // null-terminated string.
  if (Id <= 0xFFFF)
    return vcl::TResIdent::FromOrdinal(std::uint16_t(Id));
  const std::string Text(reinterpret_cast<const char *>(Id));
  if (!Current.IsOrdinal && Text == Ansi(Current.Name))
    return Current;
  return vcl::TResIdent::FromName(vcl::FromAnsi(Text).toStdU16String());
}

// One package's hold on an entry. Several of these can share one TResEntry, so the methods go
// through Live first: the entry may have lost its owner since the interface was handed out.
class TEntryIntf : public TCounted<ota::TIResourceEntry> {
public:
  explicit TEntryIntf(std::shared_ptr<TResEntry> Entry)
      : TCounted("resource entry"), FEntry(std::move(Entry)) {
    ++FEntry->Interfaces;
  }

  ResourceId GetResourceType() override {
    TResEntry *Entry = Live();
    return Entry ? IdOf(Entry->TypeText, Entry->Rec.Type) : 0;
  }
  ResourceId GetResourceName() override {
    TResEntry *Entry = Live();
    return Entry ? IdOf(Entry->NameText, Entry->Rec.Name) : 0;
  }
  bool Change(ResourceId NewType, ResourceId NewName) override {
    TResEntry *Entry = Live();
    if (!Entry || NewType == 0 || NewName == 0)
      return false;
    // Both identifiers become owned values before anything is replaced, because the arguments may
    // be addresses of texts this entry handed out. An exception here also leaves the entry as it
    // was.
    vcl::TResIdent Type = IdentFrom(NewType, Entry->Rec.Type);
    vcl::TResIdent Name = IdentFrom(NewName, Entry->Rec.Name);
    // Asking for what is already there succeeds without marking the header changed or notifying
    // the owner.
    if (Type == Entry->Rec.Type && Name == Entry->Rec.Name)
      return true;
    Replace(Entry->Rec.Type, Entry->TypeText, std::move(Type));
    Replace(Entry->Rec.Name, Entry->NameText, std::move(Name));
    Entry->HeaderChanged = true;
    Entry->Owner->Notify();
    return true;
  }
  bool GetHeaderValue(ota::TResHeaderValue Kind, std::int32_t &Value) override {
    TResEntry *Entry = Live();
    if (!Entry)
      return false;
    const vcl::TResRecord &Record = Entry->Rec;
    switch (Kind) {
    case ota::hvFlags:
      Value = Record.MemoryFlags;
      return true;
    case ota::hvLanguage:
      Value = Record.LanguageId;
      return true;
    case ota::hvDataVersion:
      // The 32-bit fields travel bit for bit through the signed type: a stored 0xFFFFFFFF reads as
      // -1, and setting -1 stores 0xFFFFFFFF again.
      Value = std::int32_t(Record.DataVersion);
      return true;
    case ota::hvVersion:
      Value = std::int32_t(Record.Version);
      return true;
    case ota::hvCharacteristics:
      Value = std::int32_t(Record.Characteristics);
      return true;
    default:
      return false;
    }
  }
  bool SetHeaderValue(ota::TResHeaderValue Kind, std::int32_t Value) override {
    TResEntry *Entry = Live();
    if (!Entry)
      return false;
    vcl::TResRecord &Record = Entry->Rec;
    // Unsigned, a negative value becomes a large one, so a single comparison covers both ends:
    // 65535 passes, while 65536 and -1 (0xFFFFFFFF) are refused.
    const auto Bits = std::uint32_t(Value);
    // The two 16-bit fields refuse what they cannot hold rather than
    // silently keeping part of it.
    switch (Kind) {
    case ota::hvFlags:
      return Bits <= 0xFFFF && Set(Record.MemoryFlags, std::uint16_t(Bits));
    case ota::hvLanguage:
      return Bits <= 0xFFFF && Set(Record.LanguageId, std::uint16_t(Bits));
    case ota::hvDataVersion:
      return Set(Record.DataVersion, Bits);
    case ota::hvVersion:
      return Set(Record.Version, Bits);
    case ota::hvCharacteristics:
      return Set(Record.Characteristics, Bits);
    default:
      return false;
    }
  }
  void *GetData() override {
    TResEntry *Entry = Live();
    if (!Entry || Entry->DataSize() == 0)
      return nullptr;
    // The owner is told before the address leaves, since the package can write through the pointer
    // without making another call.
    Entry->Owner->Expose(*Entry);
    return Entry->Data();
  }
  std::int32_t GetDataSize() override {
    TResEntry *Entry = Live();
    return Entry ? std::int32_t(Entry->DataSize()) : 0;
  }
  bool SetDataSize(std::int32_t NewSize) override {
    TResEntry *Entry = Live();
    if (!Entry || NewSize < 0)
      return false;
    const auto Size = std::size_t(NewSize);
    if (Size == Entry->DataSize())
      return true;
    try {
      Entry->ResizeData(Size);
    } catch (const std::bad_alloc &) {
      // The entry keeps its data; the answer says it was not resized.
      return false;
    }
    Entry->Owner->Notify();
    return true;
  }
  TResHandle GetEntryHandle() override {
    TResEntry *Entry = Live();
    return Entry ? Entry->Handle : 0;
  }

protected:
  // The entry's bookkeeping for its interfaces is done at the last release,
  // however long the object itself is kept afterwards.
  void LastRelease() override { LetGo(); }
  ~TEntryIntf() override { LetGo(); }

private:
  // Reached from both LastRelease and the destructor; FLetGo keeps one interface from being
  // subtracted twice. With two interfaces on an entry, the first brings the count from 2 to 1 and
  // stops, the second reaches 0 and cleans up.
  void LetGo() {
    if (FLetGo)
      return;
    FLetGo = true;
    if (--FEntry->Interfaces > 0)
      return;
    FEntry->OldBlocks.clear();
    if (FEntry->Owner)
      FEntry->Owner->LetGo(*FEntry);
  }
  TResEntry *Live() const { return FEntry->Owner ? FEntry.get() : nullptr; }
  // A text handed out before goes to the entry's keep, so that its address
  // stays valid while the entry lives.
  void Replace(vcl::TResIdent &Stored, std::unique_ptr<std::string> &Text, vcl::TResIdent New) {
    if (Stored == New)
      return;
    // Only the ownership moves, the string itself stays at its address. Text is null afterwards,
    // which makes TextOf build the new name's text at the next request.
    if (Text)
      FEntry->OldTexts.push_back(std::move(Text));
    Stored = std::move(New);
  }
  // True even when the value was already there, so a false from SetHeaderValue means a refusal and
  // never "unchanged".
  template <typename T> bool Set(T &Field, T Value) {
    if (Field != Value) {
      Field = Value;
      FEntry->HeaderChanged = true;
      FEntry->Owner->Notify();
    }
    return true;
  }
  std::shared_ptr<TResEntry> FEntry;
  bool FLetGo = false;
};

// Null passes through, so the lookups below can hand over their result unchecked.
ota::TIResourceEntry *NewEntryIntf(std::shared_ptr<TResEntry> Entry) {
  return Entry ? new TEntryIntf(std::move(Entry)) : nullptr;
}

class TFileIntf : public TCounted<ota::TIResourceFile> {
public:
  explicit TFileIntf(std::shared_ptr<TResStore> Core) : TCounted("resource file"), FCore(std::move(Core)) {}

  std::string FileName() override { return FCore->Closed ? std::string() : FCore->Path; }
  std::int32_t GetEntryCount() override { return std::int32_t(FCore->Count()); }
  ota::TIResourceEntry *GetEntry(std::int32_t Index) override {
    // The negative side must be caught before the cast, which would turn -1 into a huge position.
    return Index < 0 ? nullptr : NewEntryIntf(FCore->At(std::size_t(Index)));
  }
  ota::TIResourceEntry *GetEntryFromHandle(TResHandle Handle) override {
    return NewEntryIntf(FCore->WithHandle(Handle));
  }
  ota::TIResourceEntry *FindEntry(ResourceId Type, ResourceId Name) override {
    if (Type == 0 || Name == 0)
      return nullptr;
    return NewEntryIntf(FCore->Find(TIdentQuery(Type), TIdentQuery(Name)));
  }
  bool DeleteHandle(TResHandle Handle) override { return FCore->Delete(Handle); }
  ota::TIResourceEntry *CreateEntry(ResourceId Type, ResourceId Name, std::uint16_t Flags,
                                    std::uint16_t LanguageId, std::int32_t DataVersion, std::int32_t Version,
                                    std::int32_t Characteristics) override {
    if (FCore->Closed || Type == 0 || Name == 0)
      return nullptr;
    vcl::TResRecord Rec;
    // A new entry has no earlier identifier whose text could be kept, hence the empty one as the
    // current.
    Rec.Type = IdentFrom(Type, {});
    Rec.Name = IdentFrom(Name, {});
    Rec.MemoryFlags = Flags;
    Rec.LanguageId = LanguageId;
    Rec.DataVersion = std::uint32_t(DataVersion);
    Rec.Version = std::uint32_t(Version);
    Rec.Characteristics = std::uint32_t(Characteristics);
    return NewEntryIntf(FCore->Create(std::move(Rec)));
  }

private:
  std::shared_ptr<TResStore> FCore;
};

} // namespace

ota::TIResourceFile *NewResourceFileInterface(const TProjectResources &Resources) {
  return new TFileIntf(Resources.Store());
}

} // namespace ide
