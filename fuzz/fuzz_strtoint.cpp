// StrToInt against its contract, worked out here a second way: a text is
// either a sign and decimal digits inside the 32-bit range, or "0x" and one to
// eight hexadecimal digits taken as the 32 bits; anything else raises
// EConvertError with the message that names the text. What is accepted also
// shows back through IntToStr and IntToHex as the same number.
#include "vcl_sysutils.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

bool IsDecimalDigit(char C) { return C >= '0' && C <= '9'; }

bool IsHexDigit(char C) { return IsDecimalDigit(C) || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); }

unsigned HexValue(char C) {
  if (IsDecimalDigit(C))
    return unsigned(C - '0');
  return unsigned((C | 0x20) - 'a' + 10);
}

std::optional<int> ExpectedHex(const std::string &S) {
  const std::string Digits = S.substr(2);
  if (Digits.empty())
    return std::nullopt;
  // Leading zeros never make a number too long; only the value's range does.
  std::size_t Significant = 0;
  std::uint32_t Bits = 0;
  for (char C : Digits) {
    if (!IsHexDigit(C))
      return std::nullopt;
    if (Significant == 0 && C == '0')
      continue;
    if (++Significant > 8)
      return std::nullopt;
    Bits = Bits * 16 + HexValue(C);
  }
  return static_cast<int>(Bits);
}

std::optional<int> ExpectedDecimal(const std::string &S) {
  const bool Signed = !S.empty() && (S[0] == '+' || S[0] == '-');
  const bool Negative = Signed && S[0] == '-';
  std::string Digits = S.substr(Signed ? 1 : 0);
  if (Digits.empty())
    return std::nullopt;
  for (char C : Digits)
    if (!IsDecimalDigit(C))
      return std::nullopt;
  // Leading zeros carry no value; past ten digits no number is in range.
  const std::size_t First = Digits.find_first_not_of('0');
  Digits = First == std::string::npos ? "0" : Digits.substr(First);
  if (Digits.size() > 10)
    return std::nullopt;
  const long long Magnitude = std::stoll(Digits);
  const long long Value = Negative ? -Magnitude : Magnitude;
  if (Value < INT32_MIN || Value > INT32_MAX)
    return std::nullopt;
  return static_cast<int>(Value);
}

std::optional<int> Expected(const std::string &S) {
  if (S.size() >= 2 && S[0] == '0' && (S[1] == 'x' || S[1] == 'X'))
    return ExpectedHex(S);
  return ExpectedDecimal(S);
}

void Check(bool Holds) {
  if (!Holds)
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Bytes, std::size_t Size) {
  const std::string Text(reinterpret_cast<const char *>(Bytes), Size);
  const std::optional<int> Want = Expected(Text);
  std::optional<int> Got;
  try {
    Got = vcl::StrToInt(Text);
  } catch (const vcl::EConvertError &E) {
    Check(E.Message() == "'" + Text + "' is not a valid integer value");
  }
  Check(Got == Want);
  if (!Got)
    return 0;
  // A number shown in decimal or as eight hexadecimal digits reads back as itself.
  Check(vcl::StrToInt(vcl::IntToStr(*Got)) == *Got);
  const std::string Hex = vcl::IntToHex(*Got, 8);
  Check(Hex.size() == 8 && Hex.find_first_not_of("0123456789ABCDEF") == std::string::npos);
  Check(vcl::StrToInt("0x" + Hex) == *Got);
  return 0;
}
