// The few Win32 calls the add-ins make, over this platform.
#pragma once

#include <cstdint>

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__ *;
struct HICON__;
using HICON = HICON__ *;
using BOOL = int;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using LANGID = std::uint16_t;
using PBYTE = std::uint8_t *;
using LPCSTR = const char *;
using UINT_PTR = std::uintptr_t;

constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_YESNOCANCEL = 0x00000003;
constexpr UINT MB_YESNO = 0x00000004;
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONQUESTION = 0x00000020;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
constexpr UINT MB_ICONASTERISK = 0x00000040;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;

inline LPCSTR MAKEINTRESOURCE(std::uint16_t Id) {
  return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(Id));
}

namespace vcl {
// The instance handle of the loaded module that holds Address (the main program
// or a shared library), or null when Address lies in no module.
HINSTANCE FindModuleInstance(const void *Address);
} // namespace vcl

// Loads an icon from the resources embedded in Instance; only the system's large
// size (32 x 32) is chosen, as the original call does. Null when there is none.
HICON LoadIconA(HINSTANCE Instance, LPCSTR IconName);
// Builds an icon (Icon true) or cursor from one RT_ICON / RT_CURSOR image.
HICON CreateIconFromResource(PBYTE Bits, DWORD Size, BOOL Icon, DWORD Version);
BOOL DestroyIcon(HICON Icon);
BOOL MessageBeep(UINT Type);
// Bit 15 set when the key is down now.
std::int16_t GetAsyncKeyState(int Key);
LANGID GetUserDefaultLangID();
// Nonzero when some of the Size bytes at Address cannot be read (nothing mapped
// there, or no read access). Asking never faults. Zero bytes are always readable.
BOOL IsBadReadPtr(const void *Address, UINT_PTR Size);

class QImage;
namespace vcl {
// The picture behind an icon handle; null for a handle this library did not make.
const QImage *IconImage(HICON Icon);
} // namespace vcl
