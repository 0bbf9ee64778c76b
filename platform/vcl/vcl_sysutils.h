// Number and file-name helpers with the class library's semantics.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace vcl {

// The class library's exception base: every error it raises carries a message
// that the default error report shows as it stands.
class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string &Msg)
      : std::runtime_error(Msg), FMessage(std::make_shared<const std::string>(Msg)) {}
  // The whole message, zero bytes included, where what() stops at the first.
  std::string Message() const { return *FMessage; }

private:
  // Shared, so that copying the exception cannot throw.
  std::shared_ptr<const std::string> FMessage;
};

// Raised by StrToInt for a text that is not a whole 32-bit number.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// Strict conversion: an optional sign and decimal digits in the signed 32-bit
// range, or "0x" (either case) and one to eight hexadecimal digits, taken as
// the 32 bits of the result (so "0xFFFFFFFF" is -1). Nothing may stand before
// or after, not even a space. Anything else raises EConvertError naming the
// text: "'abc' is not a valid integer value".
int StrToInt(const std::string &Text);
std::string IntToStr(long long Value);
// Upper-case hexadecimal, at least Digits digits, zero-padded on the left.
// Negative values are shown in two's complement over 32 bits.
std::string IntToHex(long long Value, int Digits);

bool FileExists(const std::string &FileName);
// The extension with its dot (".cpp"), or "" when the last path element has none.
std::string ExtractFileExt(const std::string &FileName);

} // namespace vcl
