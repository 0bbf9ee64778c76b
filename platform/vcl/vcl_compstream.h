// Components as the class library streams them: the binary component stream
// ("TPF0"), the component resource that wraps it (a resource header and the
// stream), and the text form that form files use.
#pragma once

#include "vcl_streams.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vcl {

class EComponentStreamError : public Exception {
public:
  EComponentStreamError(const std::string &What, std::size_t Offset);
  std::size_t Offset;
};

struct TPropValue {
  enum TKind {
    Null,
    List,
    Int,
    Extended,
    String,
    Ident,
    False,
    True,
    Binary,
    Set,
    Nil,
    Collection,
    Single,
    Currency,
    Date,
    WString,
    Int64
  };
  TKind Kind = Null;
  std::int64_t Integer = 0;       // Int, Int64
  std::string Text;               // String, Ident, WString (as Windows-1252), Binary bytes
  std::vector<std::uint8_t> Raw;  // Extended (10 bytes), Single, Currency, Date: stored as read
  std::vector<std::string> Names; // Set
  std::vector<TPropValue> Items;  // List
  std::vector<std::vector<std::pair<std::string, TPropValue>>> CollectionItems;

  // Declared here and defaulted below: clang with libstdc++ 12 would otherwise
  // check the implicit ones while the pair of a name and this type is still
  // incomplete, and then refuse every later use of that pair.
  TPropValue();
  TPropValue(const TPropValue &);
  TPropValue(TPropValue &&) noexcept;
  TPropValue &operator=(const TPropValue &);
  TPropValue &operator=(TPropValue &&) noexcept;
  ~TPropValue();
};

inline TPropValue::TPropValue() = default;
inline TPropValue::TPropValue(const TPropValue &) = default;
inline TPropValue::TPropValue(TPropValue &&) noexcept = default;
inline TPropValue &TPropValue::operator=(const TPropValue &) = default;
inline TPropValue &TPropValue::operator=(TPropValue &&) noexcept = default;
inline TPropValue::~TPropValue() = default;

struct TComponentImage {
  std::string ClassName;
  std::string Name;
  std::vector<std::pair<std::string, TPropValue>> Properties;
  std::vector<TComponentImage> Children;

  static TPropValue IntValue(std::int64_t Number);
  static TPropValue StringValue(std::string Text);
  static TPropValue IdentValue(std::string Ident);
};

class EComponentError : public Exception {
public:
  using Exception::Exception;
};

// A new empty form given a class of its own derived from TForm, as the
// library's CreateSubClass makes one, ready to be streamed.
TComponentImage CreateSubClass(const std::string &ClassName);
// Names a component as the library does: empty or an identifier (a letter or
// '_', then letters, digits or '_'); anything else raises EComponentError.
void SetComponentName(TComponentImage &Component, const std::string &Name);

// The binary stream, starting with the "TPF0" signature.
std::vector<std::uint8_t> WriteComponentStream(const TComponentImage &Root);
TComponentImage ReadComponentStream(const std::uint8_t *Bytes, std::size_t Size);

// A component resource: the 16-bit resource header (0xFF, the type word 10
// for RT_RCDATA, ResName upper-cased as a zero-terminated 8-bit string, the
// flags word 0x1030, the 32-bit size of what follows), then the binary stream
// and nothing after it. The reader also takes the record of a 32-bit resource
// file that earlier builds wrote.
void WriteComponentRes(TStream *Stream, const std::string &ResName, const TComponentImage &Root);
TComponentImage ReadComponentRes(const std::uint8_t *Bytes, std::size_t Size);

// The text form: "object Name: TClass" ... "end", strings quoted ('...' with
// '' inside, #nn for control characters). A component, class, property or
// set element name, or an identifier value, that is not an identifier raises
// EComponentError: the text would not read back as the same tree.
std::string ComponentToText(const TComponentImage &Root);

} // namespace vcl
