#include "vcl_sysutils.h"

#include <cstdint>
#include <sys/stat.h>

namespace vcl {

namespace {

[[noreturn]] void RaiseNotInteger(const std::string &Text) {
  throw EConvertError("'" + Text + "' is not a valid integer value");
}

int HexDigit(char Char) {
  if (Char >= '0' && Char <= '9')
    return Char - '0';
  if (Char >= 'a' && Char <= 'f')
    return Char - 'a' + 10;
  if (Char >= 'A' && Char <= 'F')
    return Char - 'A' + 10;
  return -1;
}

} // namespace

int StrToInt(const std::string &Text) {
  const std::size_t Length = Text.size();
  if (Length > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X')) {
    // Only the value's range limits a number: leading zeros never make it too long.
    std::uint64_t Bits = 0;
    for (std::size_t I = 2; I < Length; ++I) {
      const int Digit = HexDigit(Text[I]);
      if (Digit < 0)
        RaiseNotInteger(Text);
      Bits = Bits << 4 | static_cast<std::uint64_t>(Digit);
      if (Bits > 0xFFFFFFFFu)
        RaiseNotInteger(Text);
    }
    return static_cast<int>(static_cast<std::uint32_t>(Bits));
  }

  std::size_t At = 0;
  bool Negative = false;
  if (At < Length && (Text[At] == '+' || Text[At] == '-')) {
    Negative = Text[At] == '-';
    ++At;
  }
  if (At == Length)
    RaiseNotInteger(Text);
  // The magnitude of INT_MIN is one more than INT_MAX, so the limit depends on the sign.
  const std::int64_t Limit = Negative ? std::int64_t{INT32_MAX} + 1 : INT32_MAX;
  std::int64_t Magnitude = 0;
  for (; At < Length; ++At) {
    if (Text[At] < '0' || Text[At] > '9')
      RaiseNotInteger(Text);
    Magnitude = Magnitude * 10 + (Text[At] - '0');
    if (Magnitude > Limit)
      RaiseNotInteger(Text);
  }
  return static_cast<int>(Negative ? -Magnitude : Magnitude);
}

std::string IntToStr(long long Value) { return std::to_string(Value); }

std::string IntToHex(long long Value, int Digits) {
  // Values that fit a 32-bit int show as its bits; anything more negative
  // needs all 64 bits to stay distinguishable.
  std::uint64_t Bits = static_cast<std::uint64_t>(Value);
  if (Value < 0 && Value >= INT32_MIN)
    Bits &= 0xFFFFFFFFu;
  static constexpr char HexChars[] = "0123456789ABCDEF";
  char Buf[16];
  int Len = 0;
  do {
    Buf[Len++] = HexChars[Bits & 0xF];
    Bits >>= 4;
  } while (Bits != 0);
  std::string Result;
  if (Digits > Len)
    Result.assign(static_cast<std::size_t>(Digits - Len), '0');
  while (Len > 0)
    Result += Buf[--Len];
  return Result;
}

bool FileExists(const std::string &FileName) {
  struct stat St;
  return ::stat(FileName.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

std::string ExtractFileExt(const std::string &FileName) {
  const std::size_t Pos = FileName.find_last_of("./\\");
  if (Pos == std::string::npos || FileName[Pos] != '.')
    return {};
  return FileName.substr(Pos);
}

} // namespace vcl
