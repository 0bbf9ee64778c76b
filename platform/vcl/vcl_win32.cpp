#include "vcl_win32.h"

#include "vcl_application.h"
#include "vcl_bitmap.h"
#include "vcl_bytes.h"
#include "vcl_resformat.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

struct HICON__ {
  QImage Image;
  // Loaded from a module's resources: owned by the platform, never destroyed
  // by its users.
  bool Shared = false;
};

namespace vcl {

namespace {

// An icon image: a DIB with its mask, which the platform reads itself, or a
// PNG. The PNG reader is Qt's own, asked for by name: left to find a reader,
// Qt would load every image format plugin first to ask each of them.
QImage DecodeIconImage(const std::uint8_t *Bits, std::size_t Size) {
  static const std::uint8_t Png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (Size >= 8 && std::memcmp(Bits, Png, 8) == 0) {
    QByteArray Bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(Bits), qsizetype(Size));
    QBuffer Device(&Bytes);
    QImageReader Reader(&Device, "png");
    Reader.setAutoDetectImageFormat(false);
    return Reader.read();
  }
  std::string Error;
  return LoadIconImage(Bits, Size, Error);
}

HICON MakeIcon(QImage Image) {
  if (Image.isNull())
    return nullptr;
  return new HICON__{std::move(Image)};
}

const TResRecord *Find(const std::vector<TResRecord> &Records, std::uint16_t Type, const TResIdent &Name) {
  for (const TResRecord &Record : Records)
    if (Record.Type == TResIdent::FromOrdinal(Type) && Record.Name == Name)
      return &Record;
  return nullptr;
}

TResIdent IdentFromName(LPCSTR Name) {
  const auto Value = reinterpret_cast<std::uintptr_t>(Name);
  if (Value <= 0xFFFF)
    return TResIdent::FromOrdinal(std::uint16_t(Value));
  std::u16string Wide;
  for (const char *At = Name; *At; ++At)
    Wide.push_back(char16_t(*At >= 'a' && *At <= 'z' ? *At - 32 : static_cast<unsigned char>(*At)));
  return TResIdent::FromName(std::move(Wide));
}

} // namespace

HINSTANCE FindModuleInstance(const void *Address) {
  Dl_info Info{};
  if (!dladdr(Address, &Info) || !Info.dli_fname)
    return nullptr;
  // The main program's own name does not reopen it; a null name does.
  void *Self = dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD);
  void *Handle = dlopen(Info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  if (!Handle)
    return static_cast<HINSTANCE>(Self);
  // Both calls took a reference on an object that is loaded anyway; the
  // handles stay valid while the objects stay loaded.
  if (Self)
    dlclose(Self);
  dlclose(Handle);
  return static_cast<HINSTANCE>(Handle);
}

const QImage *IconImage(HICON Icon) { return Icon ? &Icon->Image : nullptr; }

} // namespace vcl

namespace {
// Icons loaded from a module are shared, as the system's are: the same module
// and name give the same handle, and the handle lives until the process ends.
// Packages are never unmapped while the process runs, so an instance handle
// keeps naming the same module.
struct TSharedIcons {
  std::mutex Lock;
  std::map<std::pair<HINSTANCE, std::string>, std::unique_ptr<HICON__>> Icons;
};
TSharedIcons &SharedIcons() {
  static TSharedIcons Icons;
  return Icons;
}
std::string IconKey(LPCSTR IconName) {
  const auto Value = reinterpret_cast<std::uintptr_t>(IconName);
  return Value <= 0xFFFF ? "#" + std::to_string(Value) : std::string(IconName);
}
HICON LoadModuleIcon(HINSTANCE Instance, LPCSTR IconName);
} // namespace

HICON LoadIconA(HINSTANCE Instance, LPCSTR IconName) {
  if (!Instance || !IconName)
    return nullptr;
  TSharedIcons &Shared = SharedIcons();
  std::lock_guard<std::mutex> Guard(Shared.Lock);
  std::unique_ptr<HICON__> &Slot = Shared.Icons[{Instance, IconKey(IconName)}];
  if (!Slot) {
    Slot.reset(LoadModuleIcon(Instance, IconName));
    if (Slot)
      Slot->Shared = true;
  }
  return Slot.get();
}

namespace {
HICON LoadModuleIcon(HINSTANCE Instance, LPCSTR IconName) {
  using namespace vcl;
  // A module's resources are the .res image it exports under these names.
  const auto *Bytes = static_cast<const std::uint8_t *>(dlsym(Instance, "vcl_module_resources"));
  const auto *Size = static_cast<const unsigned long *>(dlsym(Instance, "vcl_module_resources_size"));
  if (!Bytes || !Size)
    return nullptr;
  std::vector<TResRecord> Records;
  try {
    Records = ParseResFile(Bytes, *Size);
  } catch (const EResFormatError &) {
    return nullptr;
  }
  const TResRecord *Group = Find(Records, 14, IdentFromName(IconName));
  if (!Group || Group->Data.size() < 6)
    return nullptr;
  const TByteReader Dir(Group->Data);
  const std::uint16_t Count = Dir.U16At(4);
  // The large system icon is 32 x 32; take the entry nearest to it with the
  // most colours.
  int Best = -1, BestScore = 0;
  for (int I = 0; I < Count && Dir.HasAt(6 + 14 * std::size_t(I), 14); ++I) {
    const std::size_t EntryAt = 6 + 14 * std::size_t(I);
    const int Width = Dir.U8At(EntryAt) ? Dir.U8At(EntryAt) : 256;
    const int Bits = Dir.U16At(EntryAt + 6);
    const int Score = 100000 - std::abs(Width - 32) * 100 + Bits;
    if (Best < 0 || Score > BestScore) {
      Best = I;
      BestScore = Score;
    }
  }
  if (Best < 0)
    return nullptr;
  const std::uint16_t Id = Dir.U16At(6 + 14 * std::size_t(Best) + 12);
  const TResRecord *Image = Find(Records, 3, TResIdent::FromOrdinal(Id));
  if (!Image)
    return nullptr;
  return CreateIconFromResource(const_cast<PBYTE>(Image->Data.data()), DWORD(Image->Data.size()), 1,
                                0x00030000);
}
} // namespace

HICON CreateIconFromResource(PBYTE Bits, DWORD Size, BOOL Icon, DWORD) {
  if (!Bits)
    return nullptr;
  // A cursor image starts with its hot spot.
  if (!Icon) {
    if (Size < 4)
      return nullptr;
    Bits += 4;
    Size -= 4;
  }
  return vcl::MakeIcon(vcl::DecodeIconImage(Bits, Size));
}

BOOL DestroyIcon(HICON Icon) {
  if (!Icon || Icon->Shared)
    return 0;
  delete Icon;
  return 1;
}

BOOL MessageBeep(UINT Type) {
  if (vcl::Application)
    vcl::Application->Beep(Type);
  return 1;
}

std::int16_t GetAsyncKeyState(int Key) {
  if (!vcl::Application)
    return 0;
  return vcl::Application->IsKeyDown(Key) ? std::int16_t(0x8000) : 0;
}

LANGID GetUserDefaultLangID() { return vcl::Application ? vcl::Application->UserDefaultLangID() : 0x0409; }

namespace {

// The kernel copies from our address space on a write to a pipe and answers
// EFAULT, instead of raising a signal, when the source is not readable. The
// pipe lives for the process; each probe drains the byte it wrote.
bool CanReadByte(const void *Address) {
  static int Fds[2] = {-1, -1};
  if (Fds[0] < 0 && ::pipe2(Fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    Fds[0] = Fds[1] = -1;
    return false;
  }
  ssize_t Wrote;
  do
    Wrote = ::write(Fds[1], Address, 1);
  while (Wrote < 0 && errno == EINTR);
  if (Wrote != 1)
    return false;
  char Byte;
  while (::read(Fds[0], &Byte, 1) < 0 && errno == EINTR) {
  }
  return true;
}

} // namespace

BOOL IsBadReadPtr(const void *Address, UINT_PTR Size) {
  if (Size == 0)
    return 0;
  const auto Start = reinterpret_cast<std::uintptr_t>(Address);
  if (Start + (Size - 1) < Start)
    return 1;
  // Access is granted page by page, so one byte of each page decides.
  const std::uintptr_t Page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t Last = Start + (Size - 1);
  for (std::uintptr_t Probe = Start;;) {
    if (!CanReadByte(reinterpret_cast<const void *>(Probe)))
      return 1;
    const std::uintptr_t Next = (Probe / Page + 1) * Page;
    if (Next == 0 || Next > Last)
      return 0;
    Probe = Next;
  }
}
