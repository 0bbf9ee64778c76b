/*
 * Copies bitmap and icon files into the current project's resources, and runs the dialog that
 * finds, creates and deletes the entries of a resource file. An import checks the file, has the
 * project's resource file create an entry, sets the entry's size and then fills its block through
 * a TResourceDataStream, which must be made after the resize. The buttons work on
 * ResourceFileIntf, which has to be set before the first click, while the imports look up the
 * project's resource file themselves through ota::ToolServices. The entry found or made goes to
 * InspectEntry with its one reference, and a null goes there too, to be shown as a failure text.
 */
#include "ombrex3_f_resourcefile.h"

#include "ombrex3_dialogs.h"
#include "ombrex3_f_rentry.h"
#include "ota.h"
#include "vcl_bytes.h"
#include "vcl_sysutils.h"
#include "vcl_win32.h"

#include <cassert>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

// A null Entry gives an empty stream of size 0, so each Write to it answers 0 instead of touching
// memory.
TResourceDataStream::TResourceDataStream(ota::TIResourceEntry *Entry) {
  const int Size = Entry ? Entry->GetDataSize() : 0;
  void *Data = Entry ? Entry->GetData() : nullptr;
  // Without a block there is nothing to read or write, whatever size is claimed.
  if (!Data || Size < 0)
    SetPointer(nullptr, 0);
  else
    SetPointer(Data, Size);
}

// A position at or past the end, or a count that is not positive, writes nothing and leaves the
// position alone.
int TResourceDataStream::Write(const void *Buffer, int Count) {
  if (Count <= 0 || FPosition >= FSize)
    return 0;
  // The sum is taken in 64 bits, so a large Count cannot overflow it. In a block of 10 bytes at
  // position 8, a Count of 5 gives 13 > 10, and 10 - 8 = 2 bytes are written.
  const int Written = FPosition + static_cast<long long>(Count) > FSize ? FSize - FPosition : Count;
  assert(FPosition >= 0 && Written > 0 && FMemory && Written <= FSize - FPosition);
  std::memcpy(static_cast<char *>(FMemory) + FPosition, Buffer, static_cast<std::size_t>(Written));
  FPosition += Written;
  return Written;
}

namespace {

constexpr ota::ResourceId RtBitmap = 2, RtIcon = 3, RtGroupIcon = 14;
// A bitmap resource begins at the info header, so these leading bytes of a .bmp file are left out
// of the entry.
constexpr int BitmapFileHeaderSize = 14;
// The smallest bitmap header, the core one.
constexpr std::size_t IconDirSize = 6, IconFileEntrySize = 16, IconGroupEntrySize = 14;

using ota::TRef;

// The project's module and its resource file, released in that order's
// reverse when the import ends.
struct TProjectResource {
  TRef<ota::TIModuleInterface> Module;
  TRef<ota::TIResourceFile> File;
};

// On false, Project may already hold the module; the caller's TProjectResource releases it when it
// goes out of scope.
bool FindProjectResource(const std::string &FileName, TProjectResource &Project) {
  if (!vcl::FileExists(FileName) || !ota::ToolServices)
    return false;
  // Reset adopts the reference the call hands out without adding one. The module comes first
  // because the resource file is asked of it.
  Project.Module.Reset(ota::ToolServices->GetModuleInterface(ota::ToolServices->GetProjectName()));
  if (!Project.Module)
    return false;
  Project.File.Reset(Project.Module->GetProjectResource());
  return Project.File != nullptr;
}

// Why continues a sentence that starts with the file name, so it begins with a verb. The null
// answer lets a caller report and leave in one statement.
ota::TIResourceEntry *Refuse(const std::string &FileName, const std::string &Why) {
  vcl::Application->MessageBox(FileName + " " + Why, "Error", 0);
  return nullptr;
}

// Beeps and answers false for a text that is not an integer.
bool ReadInteger(const QLineEdit *Edit, int &Value) {
  try {
    // StrToInt throws before the assignment, so Value keeps what it had when the text does not
    // convert.
    Value = vcl::StrToInt(vcl::TextOf(Edit));
    return true;
  } catch (const vcl::EConvertError &) {
    MessageBeep(MB_OK);
    return false;
  }
}

} // namespace

ota::TIResourceEntry *CreateBitmapResource(const std::string &FileName, ota::ResourceId Name,
                                           std::uint16_t Flags, std::uint16_t LanguageId,
                                           std::int32_t DataVersion, std::int32_t Version,
                                           std::int32_t Characteristics) {
  TProjectResource Project;
  if (!FindProjectResource(FileName, Project))
    return nullptr;
  // The file is opened before any entry is made, so that a file that cannot be opened leaves the
  // project's resources as they were. Its bytes past the file header are copied unread: whether
  // they are a bitmap that can be shown is the Data tab's to say.
  vcl::TFileStream File(FileName, vcl::fmOpenRead);
  const int Size = File.GetSize();
  // A file of exactly 14 bytes is refused as well, since it would leave an empty entry.
  if (Size <= BitmapFileHeaderSize)
    return Refuse(FileName,
                  "is not a bitmap file: its headers do not fit in its " + vcl::IntToStr(Size) + " bytes");
  TRef<ota::TIResourceEntry> Entry(
      Project.File->CreateEntry(RtBitmap, Name, Flags, LanguageId, DataVersion, Version, Characteristics));
  if (!Entry)
    return nullptr;
  // A file of 1078 bytes gives an entry of 1064.
  Entry->SetDataSize(Size - BitmapFileHeaderSize);
  File.SetPosition(BitmapFileHeaderSize);
  // Made after the resize: the stream spans the size the entry has when made.
  TResourceDataStream Data(Entry.Get());
  Data.CopyFrom(&File, Size - BitmapFileHeaderSize);
  // Detach passes the entry's reference to the caller; without it the TRef would release the entry
  // on return.
  return Entry.Detach();
}

// Works in passes over a copy of the file in memory: check every range, find the highest icon
// number in use, create the images while building the group's bytes, and create the group last,
// when the images it names exist.
ota::TIResourceEntry *CreateIconResource(const std::string &FileName, ota::ResourceId Name,
                                         std::uint16_t Flags, std::uint16_t LanguageId,
                                         std::int32_t DataVersion, std::int32_t Version,
                                         std::int32_t Characteristics, ota::TIResourceEntry **GroupEntry) {
  // Cleared before anything can fail, so that each early return leaves the caller a null and not a
  // stale pointer.
  if (GroupEntry)
    *GroupEntry = nullptr;
  TProjectResource Project;
  if (!FindProjectResource(FileName, Project))
    return nullptr;
  vcl::TMemoryStream Copy;
  Copy.LoadFromFile(FileName);
  const std::size_t Size = std::size_t(Copy.GetSize());
  // The reader looks into Copy's memory, which must stay in place and unchanged in size for as
  // long as File is used.
  const vcl::TByteReader File({static_cast<const std::uint8_t *>(Copy.Memory()), Size});
  // Every range the import copies is checked before the first entry is made.
  const std::size_t Count = Size >= IconDirSize ? File.U16At(4) : 0;
  // The count is read only from a file that has the 6 bytes of the directory header. A count of 2
  // then asks for 6 + 16 * 2 = 38 bytes.
  if (Size < IconDirSize || Size < IconDirSize + IconFileEntrySize * Count)
    return Refuse(FileName,
                  "is not an icon file: its directory does not fit in its " + vcl::IntToStr(Size) + " bytes");
  for (std::size_t J = 0; J < Count; ++J) {
    const std::size_t EntryAt = IconDirSize + IconFileEntrySize * J;
    // In a 16-byte directory entry, the image's length stands at offset 8 and its place in the
    // file at offset 12. For image 1 the entry starts at 22, so these are read at 30 and 34.
    if (!File.HasAt(File.U32At(EntryAt + 12), File.U32At(EntryAt + 8)))
      return Refuse(FileName, "is not an icon file: image " + vcl::IntToStr(static_cast<long long>(J)) +
                                  " runs past the end of the file");
  }

  // Stays 0 when the project has no numbered icons, which makes 1 the first name given.
  std::size_t Highest = 0;
  for (int I = 0; I < Project.File->GetEntryCount(); ++I) {
    TRef<ota::TIResourceEntry> Entry(Project.File->GetEntry(I));
    if (!Entry)
      return nullptr;
    if (Entry->GetResourceType() != RtIcon)
      continue;
    // Names that are text and not numbers take no part in the numbering.
    const ota::ResourceId Id = Entry->GetResourceName();
    if (ota::IsIntResource(Id) && Id > Highest)
      Highest = Id;
  }
  // Names are 16 bits: numbering past 65535 would wrap to names in use.
  if (Highest + Count > 0xFFFF)
    return Refuse(FileName, "has " + vcl::IntToStr(static_cast<long long>(Count)) +
                                " images, more than the icon names left after " +
                                vcl::IntToStr(static_cast<long long>(Highest)));

  // The size is exact: two images need 6 + 14 * 2 = 34 bytes, and the assert below checks that the
  // writer filled them all.
  std::vector<std::uint8_t> Group(IconDirSize + IconGroupEntrySize * Count);
  vcl::TByteWriter GroupOut(Group);
  GroupOut.U16(0);
  // The reserved word before it is written as 0, but the type word is carried over from the file.
  GroupOut.U16(File.U16At(2));
  GroupOut.U16(std::uint16_t(Count));
  TRef<ota::TIResourceEntry> First;
  for (std::size_t J = 0; J < Count; ++J) {
    const std::size_t EntryAt = IconDirSize + IconFileEntrySize * J;
    // With 7 as the highest name and three images, the names are 8, 9 and 10. The cast loses
    // nothing, as Highest + Count was held to 65535 above.
    const auto Id = std::uint16_t(Highest + 1 + J);
    // The file's entry as it is, but for its last field: the image's name
    // in the place of its offset in the file.
    const std::size_t GroupEntryAt = GroupOut.Pos();
    // The 14 bytes are the 12 that both layouts share and the low half of the file offset, which
    // the next line overwrites with Id. GroupEntryAt was taken beforehand because this call moves
    // the writer on.
    GroupOut.Bytes(File.SpanAt(EntryAt, IconGroupEntrySize));
    GroupOut.U16At(GroupEntryAt + 12, Id);
    TRef<ota::TIResourceEntry> Image(
        Project.File->CreateEntry(RtIcon, Id, Flags, LanguageId, DataVersion, Version, Characteristics));
    if (!Image)
      return nullptr;
    // The same two fields were checked with HasAt above, so the span lies inside the file.
    const std::span<const std::uint8_t> Bits = File.SpanAt(File.U32At(EntryAt + 12), File.U32At(EntryAt + 8));
    Image->SetDataSize(std::int32_t(Bits.size()));
    {
      // The inner scope ends the stream, which holds no reference, before Image is moved or
      // released.
      TResourceDataStream Data(Image.Get());
      Data.WriteBuffer(Bits.data(), int(Bits.size()));
    }
    // First keeps the first image alive for the answer; the references to later images are
    // released at the end of their pass.
    if (!First)
      First = std::move(Image);
  }
  TRef<ota::TIResourceEntry> GroupIcon(
      Project.File->CreateEntry(RtGroupIcon, Name, Flags, LanguageId, DataVersion, Version, Characteristics));
  if (!GroupIcon)
    return nullptr;
  assert(GroupOut.Left() == 0);
  GroupIcon->SetDataSize(std::int32_t(Group.size()));
  {
    TResourceDataStream Data(GroupIcon.Get());
    Data.WriteBuffer(Group.data(), int(Group.size()));
  }
  if (GroupEntry)
    *GroupEntry = GroupIcon.Detach();
  return First.Detach();
}

// What sets one import apart from the other, filled by position in this order. Extension has its
// dot, to compare with ExtractFileExt, and DefaultExt has none. Create is a plain function
// pointer, so a lambda given for it cannot capture.
struct TResourceFileForm::TImport {
  const char *TypeText, *Extension, *DefaultExt, *Filter, *Failure;
  ota::TIResourceEntry *(*Create)(const std::string &FileName, ota::ResourceId Name, std::uint16_t Flags,
                                  std::uint16_t LanguageId, std::int32_t DataVersion, std::int32_t Version,
                                  std::int32_t Characteristics);
};

TResourceFileForm::TResourceFileForm(QObject *AOwner) : vcl::TForm(AOwner) {
  ui.setupUi(this);
  InitDesign();
  // ReadHeaderFields converts this text back with StrToInt, hence the 0x. A language of 0x0409
  // shows as 0x00000409.
  vcl::SetCaption(ui.eCreateLang, "0x" + vcl::IntToHex(GetUserDefaultLangID(), 8));
  // Starting values only: Import sets the extension and the filter again before it opens the
  // dialog.
  CreateDialog1.DefaultExt = "bmp";
  CreateDialog1.Filter = "Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico";
  using vcl::OnEvent;
  OnEvent(ui.btnFileName, &QPushButton::clicked, this, &TResourceFileForm::btnFileNameClick);
  OnEvent(ui.btnGetEntryCount, &QPushButton::clicked, this, &TResourceFileForm::btnGetEntryCountClick);
  OnEvent(ui.btnGetEntry, &QPushButton::clicked, this, &TResourceFileForm::btnGetEntryClick);
  OnEvent(ui.btnGetEntryFromHandle, &QPushButton::clicked, this,
          &TResourceFileForm::btnGetEntryFromHandleClick);
  OnEvent(ui.btnDeleteHandle, &QPushButton::clicked, this, &TResourceFileForm::btnDeleteHandleClick);
  OnEvent(ui.btnFindEntry, &QPushButton::clicked, this, &TResourceFileForm::btnFindEntryClick);
  OnEvent(ui.btnCreate, &QPushButton::clicked, this, &TResourceFileForm::btnCreateClick);
  OnEvent(ui.btnCreateBitmap, &QPushButton::clicked, this, &TResourceFileForm::btnCreateBitmapClick);
  OnEvent(ui.btnCreateIcon, &QPushButton::clicked, this, &TResourceFileForm::btnCreateIconClick);
  // Called directly, and after setupUi, because it needs the page control to exist.
  FormCreate(this);
}

void TResourceFileForm::FormCreate(QObject *) { ui.PageControl->setCurrentWidget(ui.tsGeneral); }

void TResourceFileForm::InspectEntry(ota::TIResourceEntry *Entry, const char *Failure) {
  InspectModally(this, Entry, &TResourceEntryForm::ResourceEntryIntf, Failure);
}

void TResourceFileForm::btnFileNameClick(QObject *) {
  vcl::SetCaption(ui.tFileName, ResourceFileIntf->FileName());
}

void TResourceFileForm::btnGetEntryCountClick(QObject *) {
  vcl::SetCaption(ui.tGetEntryCount, vcl::IntToStr(ResourceFileIntf->GetEntryCount()));
}

// The index goes to the resource file as typed, and a null answer becomes the failure text. A text
// that is no integer only beeps.
void TResourceFileForm::btnGetEntryClick(QObject *) {
  int Index;
  if (ReadInteger(ui.eGetEntry, Index))
    InspectEntry(ResourceFileIntf->GetEntry(Index), "Resource entry not found");
}

void TResourceFileForm::btnGetEntryFromHandleClick(QObject *) {
  int Handle;
  if (ReadInteger(ui.eGetEntryFromHandle, Handle))
    InspectEntry(ResourceFileIntf->GetEntryFromHandle(ota::TResHandle(Handle)),
                 "Resource entry handle not found");
}

void TResourceFileForm::btnDeleteHandleClick(QObject *) {
  int Handle;
  if (ReadInteger(ui.eDeleteHandle, Handle))
    ResourceFileIntf->DeleteHandle(ota::TResHandle(Handle));
}

void TResourceFileForm::btnFindEntryClick(QObject *) {
  const ota::ResourceId Name = StrToResName(vcl::TextOf(ui.eFindEntry));
  const ota::ResourceId Type = StrToResType(vcl::TextOf(ui.cbFindEntry));
  // Zero from either conversion means that the text gives no usable name or type, so the resource
  // file is not asked.
  if (!Name || !Type) {
    MessageBeep(MB_OK);
    return;
  }
  InspectEntry(ResourceFileIntf->FindEntry(Type, Name), "Resource entry not found");
}

// Unlike ReadInteger this does not beep. The fields are filled in order, so on false some are set
// and others are not, and the caller must use none of them.
bool TResourceFileForm::ReadHeaderFields(THeaderFields &Fields) {
  try {
    // The cast keeps the low 16 bits: 0x10030 becomes 0x0030.
    Fields.Flags = std::uint16_t(vcl::StrToInt(vcl::TextOf(ui.eCreateFlags)));
    Fields.LanguageId = std::uint16_t(vcl::StrToInt(vcl::TextOf(ui.eCreateLang)));
    Fields.DataVersion = vcl::StrToInt(vcl::TextOf(ui.eCreateDataVersion));
    Fields.Version = vcl::StrToInt(vcl::TextOf(ui.eCreateVersion));
    Fields.Characteristics = vcl::StrToInt(vcl::TextOf(ui.eCreateCharacteristics));
    return true;
  } catch (const vcl::EConvertError &) {
    return false;
  }
}

ota::TIResourceEntry *TResourceFileForm::CreateEntryFromFields() {
  const ota::ResourceId Type = StrToResType(vcl::TextOf(ui.cbCreateType));
  const ota::ResourceId Name = StrToResName(vcl::TextOf(ui.eCreateName));
  THeaderFields Fields;
  // Fields starts out uninitialized and may be read only once ReadHeaderFields has answered true.
  if (!Type || !Name || !ReadHeaderFields(Fields))
    return nullptr;
  return ResourceFileIntf->CreateEntry(Type, Name, Fields.Flags, Fields.LanguageId, Fields.DataVersion,
                                       Fields.Version, Fields.Characteristics);
}

void TResourceFileForm::btnCreateClick(QObject *) {
  // A field that does not convert and an entry that was not created both arrive here as null and
  // share one message.
  InspectEntry(CreateEntryFromFields(), "Failed to create resource entry");
}

// The fields are read before the file dialog opens, so a bad one ends the import without asking
// for a file. Type serves only as a check here, as How.Create uses resource types of its own.
void TResourceFileForm::Import(const TImport &How) {
  vcl::SetCaption(ui.cbCreateType, How.TypeText);
  const ota::ResourceId Type = StrToResType(vcl::TextOf(ui.cbCreateType));
  const ota::ResourceId Name = StrToResName(vcl::TextOf(ui.eCreateName));
  THeaderFields Fields;
  if (!Type || !Name || !ReadHeaderFields(Fields))
    return;
  // A file of the other kind, chosen for the other import, is not offered.
  if (vcl::ExtractFileExt(CreateDialog1.FileName) != How.Extension)
    CreateDialog1.FileName.clear();
  CreateDialog1.DefaultExt = How.DefaultExt;
  CreateDialog1.Filter = How.Filter;
  const std::optional<std::string> Chosen = vcl::Application->OpenFile(CreateDialog1);
  // On cancel the entry fields stay as they are and nothing is created.
  if (!Chosen)
    return;
  // Kept so that the next import of the same kind starts from this file.
  CreateDialog1.FileName = *Chosen;
  InspectEntry(How.Create(*Chosen, Name, Fields.Flags, Fields.LanguageId, Fields.DataVersion, Fields.Version,
                          Fields.Characteristics),
               How.Failure);
}

void TResourceFileForm::btnCreateBitmapClick(QObject *) {
  Import({"RT_BITMAP", ".bmp", "bmp", "Bitmaps (*.bmp)|*.bmp", "Failed to create bitmap resource",
          CreateBitmapResource});
}

void TResourceFileForm::btnCreateIconClick(QObject *) {
  Import({"RT_ICON", ".ico", "ico", "Icons (*.ico)|*.ico", "Failed to create icon resource",
          [](const std::string &FileName, ota::ResourceId Name, std::uint16_t Flags, std::uint16_t LanguageId,
             std::int32_t DataVersion, std::int32_t Version, std::int32_t Characteristics) {
            // A default argument is not part of a function's type, so CreateIconResource with its
            // eighth parameter does not fit TImport::Create. The lambda drops GroupEntry, and the
            // group's reference is released inside.
            return CreateIconResource(FileName, Name, Flags, LanguageId, DataVersion, Version,
                                      Characteristics);
          }});
}
