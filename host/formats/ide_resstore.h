// The records of one project resource file as the host keeps them: the file's
// bytes read once into one block, untouched records referring into it, and an
// entry object of its own only for a record that an interface reached.
#pragma once

#include "ide_result.h"
#include "ota_resource.h"
#include "vcl_resformat.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ide {

// The file as it was read, in one block of its size.
struct TResImage {
  std::unique_ptr<std::uint8_t[]> Bytes;
  std::size_t Size = 0;
};

struct TResStore;

// A record that an interface reached. It outlives its place in the file for as
// long as an interface holds it, so that a stale interface, and any pointer it
// handed out, stays safe.
struct TResEntry {
  // The header's fields; Rec.Data holds the data only once it is the entry's own.
  vcl::TResRecord Rec;
  ota::TResHandle Handle = 0;
  // Null once the entry was deleted or its file closed.
  TResStore *Owner = nullptr;
  // Until its size changes the data is the image's bytes, which this keeps alive.
  std::shared_ptr<TResImage> Image;
  std::uint8_t *ImageData = nullptr;
  std::uint32_t ImageDataSize = 0;
  bool OwnData = false;
  // The header differs from the image's, so the record is written anew.
  bool HeaderChanged = false;
  // The 8-bit forms of string identifiers, made when first asked for. They sit
  // behind pointers so that their addresses survive a change of identifier.
  std::unique_ptr<std::string> TypeText, NameText;
  // Texts and data blocks that were replaced while callers may still point
  // into them: texts for the entry's life, blocks while an interface is held.
  std::vector<std::unique_ptr<std::string>> OldTexts;
  std::vector<std::vector<std::uint8_t>> OldBlocks;
  int Interfaces = 0;
  // Its block was handed out writable; the hash is of its bytes as they were
  // then (or at the last save), so that a real write can be told from a look.
  bool Exposed = false;
  std::uint64_t ExposedHash = 0;

  std::uint8_t *Data() { return OwnData ? Rec.Data.data() : ImageData; }
  std::size_t DataSize() const { return OwnData ? Rec.Data.size() : ImageDataSize; }
  // Data of its own, of Size bytes: what fits is kept, the rest zero-filled.
  void ResizeData(std::size_t Size);
  // Whether the data differs from what it was when handed out.
  bool WrittenSinceExposed();
};

// A type or name being looked for, matched against stored ones: numbers
// exactly, strings without regard to case.
struct TIdentQuery {
  explicit TIdentQuery(ota::ResourceId Id);
  bool operator()(const vcl::TResIdent &Stored) const;
  bool operator()(const vcl::TResIdentView &Stored) const;
  ota::ResourceId Id;
  QString Text;
};

struct TResStore {
  std::string Path;
  bool Exists = false;
  bool Closed = false;
  bool Changed = false;
  std::function<void()> Listener;

  // Reads the file (a missing one is an empty store). Fails when it cannot be
  // read or is not a well-formed resource file.
  TResult<void> Load();
  // Marks the store changed and tells the listener.
  void Notify();
  std::size_t Count() const { return FOrder.size(); }
  // The entry at Index in file order, or of Handle; null when there is none.
  std::shared_ptr<TResEntry> At(std::size_t Index);
  std::shared_ptr<TResEntry> WithHandle(ota::TResHandle Handle);
  std::shared_ptr<TResEntry> Find(const TIdentQuery &Type, const TIdentQuery &Name);
  bool Delete(ota::TResHandle Handle);
  // A new entry at the end; null when no handle is left to give it.
  std::shared_ptr<TResEntry> Create(vcl::TResRecord Rec);
  // Hands out an entry's data block.
  void Expose(TResEntry &Entry);
  // The last interface on Entry went: a handed-out block is taken back.
  void LetGo(TResEntry &Entry);
  // Changed, or a handed-out block was written into.
  bool Modified() const;
  // The file's bytes as pieces in order: untouched runs of records straight
  // from the image, changed records from their headers (built into Headers)
  // and data. Raises vcl::Exception when a record cannot be stored.
  void Pieces(std::string &Headers, std::vector<std::string_view> &Out) const;
  // After the pieces landed: unmodified, blocks still handed out compared
  // from now on against what was saved.
  void Saved();
  void Close();

private:
  // A record in file order: its handle, where it lies in the image (in 4-byte
  // units, since records begin on such boundaries; NoOffset for a new one) and
  // its entry object (index + 1 in FObjects, 0 for none yet).
  struct TSlot {
    ota::TResHandle Handle;
    std::uint32_t Offset4;
    std::uint32_t Object;
  };
  static constexpr std::uint32_t NoOffset = 0xFFFFFFFF;
  TResult<void> ReadImage(int Fd, std::size_t Size);
  std::shared_ptr<TResEntry> Materialize(TSlot &Slot);
  vcl::TResRecordView View(const TSlot &Slot) const;
  std::size_t SlotIndex(ota::TResHandle Handle) const;
  void Detach(TResEntry &Entry);
  void DropExposure(TResEntry &Entry);

  std::shared_ptr<TResImage> FImage;
  std::size_t FLeadingEnd = 0;
  std::vector<TSlot> FOrder;
  std::vector<std::shared_ptr<TResEntry>> FObjects;
  std::vector<std::uint32_t> FFreeObjects;
  std::vector<TResEntry *> FExposed;
  ota::TResHandle FNextHandle = 1;
};

} // namespace ide
