/*
 * Turns a tree of TComponentImage into bytes or text, and bytes back into a tree. TOut appends to
 * a byte vector and TIn reads the same grammar back, each recursing through components, property
 * lists and values. In that grammar a zero byte closes property lists, child lists, sets, lists
 * and collections, so the two classes must change together. The resource functions wrap the binary
 * stream in a header or find it behind one, then hand it to the same reader. Text goes one way
 * only here: ComponentToText writes it, checking each name first, and nothing parses it.
 */
#include "vcl_compstream.h"

#include "vcl_bytes.h"
#include "vcl_cp1252.h"
#include "vcl_resformat.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vcl {

EComponentStreamError::EComponentStreamError(const std::string &What, std::size_t At)
    : Exception("component stream: " + What + " at offset " + std::to_string(At)), Offset(At) {}

TPropValue TComponentImage::IntValue(std::int64_t Number) {
  TPropValue Result;
  Result.Kind = TPropValue::Int;
  Result.Integer = Number;
  return Result;
}
TPropValue TComponentImage::StringValue(std::string Text) {
  TPropValue Result;
  Result.Kind = TPropValue::String;
  Result.Text = std::move(Text);
  return Result;
}
// Shares the Text field with StringValue; only Kind decides that this is written bare, while a
// string is written in quotes.
TPropValue TComponentImage::IdentValue(std::string Ident) {
  TPropValue Result;
  Result.Kind = TPropValue::Ident;
  Result.Text = std::move(Ident);
  return Result;
}

namespace {

// The position in this list is the byte in the stream, from vaNull = 0 to vaUTF8String = 20, so an
// entry inserted or moved would make existing streams unreadable. vaNull must stay 0 because it
// also closes lists and collections.
enum : std::uint8_t {
  vaNull,
  vaList,
  vaInt8,
  vaInt16,
  vaInt32,
  vaExtended,
  vaString,
  vaIdent,
  vaFalse,
  vaTrue,
  vaBinary,
  vaSet,
  vaLString,
  vaNil,
  vaCollection,
  vaSingle,
  vaCurrency,
  vaDate,
  vaWString,
  vaInt64,
  vaUTF8String
};

// Only ever appends, so a length has to be known before the bytes it counts are written. Value,
// Props and Component call each other for nested data.
class TOut {
public:
  std::vector<std::uint8_t> Written;
  void U8(std::uint8_t Byte) { Written.push_back(Byte); }
  void LE(std::uint64_t Number, std::size_t Width) { AppendLE(Written, Number, Width); }
  // The length goes into a single byte, hence the limit of 255. An empty text becomes one zero
  // byte, the same byte that closes a property list or a set.
  void Short(const std::string &Text) {
    if (Text.size() > 255)
      throw Exception("component stream: the name or text '" + Text.substr(0, 40) +
                      "...' is longer than 255 bytes");
    U8(std::uint8_t(Text.size()));
    Written.insert(Written.end(), Text.begin(), Text.end());
  }
  void Value(const TPropValue &PropValue);
  void Props(const std::vector<std::pair<std::string, TPropValue>> &Props) {
    for (const auto &[Name, Val] : Props) {
      // An empty name would be written as the zero that ends the list, and the reader would take
      // the value's bytes for child components.
      if (Name.empty())
        throw Exception("component stream: a property without a name");
      Short(Name);
      Value(Val);
    }
    U8(0);
  }
  // The closing zero stands where the length of the next child's class name would be. A TForm
  // named Form1 with no properties or children gives 5 "TForm" 5 "Form1" 0 0: the first zero ends
  // the properties, the second the children.
  void Component(const TComponentImage &Image) {
    Short(Image.ClassName);
    Short(Image.Name);
    Props(Image.Properties);
    for (const TComponentImage &Child : Image.Children)
      Component(Child);
    U8(0);
  }
};

// Writes the type byte, then a payload whose layout that byte alone determines, since the reader
// has nothing else to go by.
void TOut::Value(const TPropValue &PropValue) {
  switch (PropValue.Kind) {
  case TPropValue::Null:
    U8(vaNull);
    return;
  case TPropValue::List:
    U8(vaList);
    for (const TPropValue &Item : PropValue.Items)
      Value(Item);
    U8(vaNull);
    return;
  case TPropValue::Int:
    // Takes the narrowest type that holds the number: 100 becomes vaInt8 64, while 200 needs
    // vaInt16 C8 00 because the bytes are signed. A number beyond 32 bits goes out as vaInt64 and
    // so reads back as kind Int64, not Int.
    if (PropValue.Integer >= -128 && PropValue.Integer <= 127) {
      U8(vaInt8);
      LE(std::uint64_t(PropValue.Integer), 1);
    } else if (PropValue.Integer >= -32768 && PropValue.Integer <= 32767) {
      U8(vaInt16);
      LE(std::uint64_t(PropValue.Integer), 2);
    } else if (PropValue.Integer >= INT32_MIN && PropValue.Integer <= INT32_MAX) {
      U8(vaInt32);
      LE(std::uint64_t(PropValue.Integer), 4);
    } else {
      U8(vaInt64);
      LE(std::uint64_t(PropValue.Integer), 8);
    }
    return;
  case TPropValue::Int64:
    U8(vaInt64);
    LE(std::uint64_t(PropValue.Integer), 8);
    return;
  case TPropValue::Extended:
  case TPropValue::Single:
  case TPropValue::Currency:
  case TPropValue::Date: {
    const std::size_t Need = PropValue.Kind == TPropValue::Extended ? 10
                             : PropValue.Kind == TPropValue::Single ? 4
                                                                    : 8;
    // The reader takes a fixed count of bytes for each of these types, so a Raw of another size
    // would shift everything that follows it.
    if (PropValue.Raw.size() != Need)
      throw Exception("component stream: a floating-point value of the wrong size");
    U8(PropValue.Kind == TPropValue::Extended   ? vaExtended
       : PropValue.Kind == TPropValue::Single   ? vaSingle
       : PropValue.Kind == TPropValue::Currency ? vaCurrency
                                                : vaDate);
    Written.insert(Written.end(), PropValue.Raw.begin(), PropValue.Raw.end());
    return;
  }
  case TPropValue::String:
    // 255 bytes still fit the one-byte length; from 256 on the 32-bit length is used. Both forms
    // read back as kind String.
    if (PropValue.Text.size() <= 255) {
      U8(vaString);
      Short(PropValue.Text);
    } else {
      U8(vaLString);
      LE(PropValue.Text.size(), 4);
      Written.insert(Written.end(), PropValue.Text.begin(), PropValue.Text.end());
    }
    return;
  case TPropValue::WString: {
    // Text holds Windows-1252 bytes, but the stream wants UTF-16. The length written counts 16-bit
    // units, not bytes.
    const QString Wide = FromAnsi(PropValue.Text);
    U8(vaWString);
    LE(std::uint64_t(Wide.size()), 4);
    for (QChar Char : Wide)
      LE(Char.unicode(), 2);
    return;
  }
  case TPropValue::Ident:
    U8(vaIdent);
    Short(PropValue.Text);
    return;
  case TPropValue::False:
    U8(vaFalse);
    return;
  case TPropValue::True:
    U8(vaTrue);
    return;
  case TPropValue::Nil:
    U8(vaNil);
    return;
  case TPropValue::Binary:
    U8(vaBinary);
    LE(PropValue.Text.size(), 4);
    Written.insert(Written.end(), PropValue.Text.begin(), PropValue.Text.end());
    return;
  case TPropValue::Set:
    U8(vaSet);
    for (const std::string &Name : PropValue.Names)
      Short(Name);
    U8(0);
    return;
  case TPropValue::Collection:
    U8(vaCollection);
    for (const auto &Item : PropValue.CollectionItems) {
      // vaList only opens the item here: the zero that Props writes closes it, and the vaNull
      // after the loop closes the whole collection. An empty collection is therefore just the type
      // byte and a zero.
      U8(vaList);
      Props(Item);
    }
    U8(vaNull);
    return;
  }
}

// Given to the byte reader as its handler, so running out of bytes surfaces as the same exception
// type as every other format error, with its offset.
[[noreturn]] void UnexpectedEnd(std::size_t At, std::uint64_t) {
  throw EComponentStreamError("unexpected end of the stream", At);
}

class TIn {
public:
  // Reads the stream that ends at End from Start on; offsets count from Bytes.
  TIn(const std::uint8_t *Bytes, std::size_t End, std::size_t Start)
      : Reader({Bytes, End}, Start, UnexpectedEnd) {}
  TByteReader Reader;
  std::size_t Pos() const { return Reader.Pos(); }
  // The next byte, left to be read.
  std::uint8_t Peek() const { return Reader.U8At(Reader.Pos()); }
  std::uint8_t U8() { return Reader.U8(); }
  std::uint64_t LE(std::size_t Width) { return Reader.LE(Width); }
  std::string Chars(std::uint64_t Count) {
    const std::span<const std::uint8_t> Taken = Reader.Take(Count);
    return std::string(Taken.begin(), Taken.end());
  }
  std::string Short() { return Chars(U8()); }
  TPropValue Value(int Depth);
  // Ends at the empty name that TOut::Props leaves as a terminator. Depth is passed on unchanged,
  // so the values of a deeply nested component start counting from that component's level.
  std::vector<std::pair<std::string, TPropValue>> Props(int Depth) {
    std::vector<std::pair<std::string, TPropValue>> Properties;
    for (;;) {
      std::string Name = Short();
      if (Name.empty())
        return Properties;
      TPropValue PropValue = Value(Depth);
      Properties.emplace_back(std::move(Name), std::move(PropValue));
    }
  }
  TComponentImage Component(int Depth) {
    // The input decides how far this recurses, so the limit keeps a malformed stream from
    // exhausting the stack. The root is depth 0, which allows 65 levels.
    if (Depth > 64)
      throw EComponentStreamError("components nested too deeply", Pos());
    TComponentImage Image;
    // A prefix marks inherited or ordered children; its bits only matter to
    // the designer.
    if ((Peek() & 0xF0) == 0xF0) {
      // The high four bits mark the prefix and the low four are the flags. The byte sits where the
      // length of the class name would be, so it has to be consumed before Short can read that
      // name.
      const std::uint8_t Flags = U8() & 0x0F;
      // With this bit set an integer follows, as a type byte and its payload: F2 02 05 is a
      // prefix, vaInt8 and the number 5. It is read only to reach the class name and is not kept.
      if (Flags & 2) {
        const std::uint8_t Kind = U8();
        LE(Kind == vaInt8 ? 1 : Kind == vaInt16 ? 2 : Kind == vaInt32 ? 4 : 0);
      }
    }
    Image.ClassName = Short();
    Image.Name = Short();
    Image.Properties = Props(Depth);
    for (;;) {
      // Peeks because a nonzero byte already belongs to the next child, as its prefix or the
      // length of its class name.
      if (Peek() == 0) {
        Reader.Skip(1);
        return Image;
      }
      Image.Children.push_back(Component(Depth + 1));
    }
  }
};

TPropValue TIn::Value(int Depth) {
  // Lists and collections recurse as components do, and the count continues from the component's
  // depth, so both kinds of nesting draw on one limit.
  if (Depth > 64)
    throw EComponentStreamError("values nested too deeply", Pos());
  // Remembered before the type byte is read, so that an error can point at the start of the value.
  const std::size_t At = Pos();
  TPropValue Result;
  const std::uint8_t Type = U8();
  switch (Type) {
  case vaNull:
    Result.Kind = TPropValue::Null;
    return Result;
  case vaList:
    Result.Kind = TPropValue::List;
    for (;;) {
      // A nonzero byte is the type byte of the next item, which Value has to read itself, so it is
      // only peeked at.
      if (Peek() == vaNull) {
        Reader.Skip(1);
        return Result;
      }
      Result.Items.push_back(Value(Depth + 1));
    }
  case vaInt8:
    Result.Kind = TPropValue::Int;
    // The cast to the signed type of the same width restores the sign: FF becomes -1, not 255. The
    // wider cases below rely on the same step.
    Result.Integer = std::int8_t(LE(1));
    return Result;
  case vaInt16:
    Result.Kind = TPropValue::Int;
    Result.Integer = std::int16_t(LE(2));
    return Result;
  case vaInt32:
    Result.Kind = TPropValue::Int;
    Result.Integer = std::int32_t(LE(4));
    return Result;
  case vaInt64:
    // Keeps a kind of its own, so that even a small number is written back in eight bytes.
    Result.Kind = TPropValue::Int64;
    Result.Integer = std::int64_t(LE(8));
    return Result;
  case vaExtended:
  case vaSingle:
  case vaCurrency:
  case vaDate: {
    const std::size_t Size = Type == vaExtended ? 10 : Type == vaSingle ? 4 : 8;
    Result.Kind = Type == vaExtended   ? TPropValue::Extended
                  : Type == vaSingle   ? TPropValue::Single
                  : Type == vaCurrency ? TPropValue::Currency
                                       : TPropValue::Date;
    // The bytes are kept undecoded, so reading and writing again cannot round the number.
    // FloatText decodes them when text is wanted.
    const std::span<const std::uint8_t> Raw = Reader.Take(Size);
    Result.Raw.assign(Raw.begin(), Raw.end());
    return Result;
  }
  case vaString:
    Result.Kind = TPropValue::String;
    Result.Text = Short();
    return Result;
  case vaLString:
  case vaUTF8String: {
    Result.Kind = TPropValue::String;
    const std::uint64_t Length = LE(4);
    Result.Text = Chars(Length);
    // Text is Windows-1252 throughout the tree. A character without a byte there becomes '?', and
    // the value is later written as vaString or vaLString, not as UTF-8.
    if (Type == vaUTF8String)
      Result.Text = ToAnsi(QString::fromUtf8(Result.Text.data(), qsizetype(Result.Text.size())));
    return Result;
  }
  case vaWString: {
    Result.Kind = TPropValue::WString;
    const std::uint64_t Length = LE(4);
    // Length counts units of two bytes, so 7 bytes left hold at most 3. Checking before the loop
    // lets the error name the start of the value instead of the place where the bytes ran out.
    if (Length > Reader.Left() / 2)
      throw EComponentStreamError("a wide string runs past the end of the stream", At);
    QString Wide;
    for (std::uint64_t I = 0; I < Length; ++I)
      Wide += QChar(char16_t(LE(2)));
    Result.Text = ToAnsi(Wide);
    return Result;
  }
  case vaIdent:
    Result.Kind = TPropValue::Ident;
    Result.Text = Short();
    return Result;
  case vaFalse:
    Result.Kind = TPropValue::False;
    return Result;
  case vaTrue:
    Result.Kind = TPropValue::True;
    return Result;
  case vaNil:
    Result.Kind = TPropValue::Nil;
    return Result;
  case vaBinary: {
    Result.Kind = TPropValue::Binary;
    Result.Text = Chars(LE(4));
    return Result;
  }
  case vaSet:
    Result.Kind = TPropValue::Set;
    for (;;) {
      std::string Name = Short();
      if (Name.empty())
        return Result;
      Result.Names.push_back(std::move(Name));
    }
  case vaCollection:
    Result.Kind = TPropValue::Collection;
    for (;;) {
      const std::uint8_t Mark = U8();
      if (Mark == vaNull)
        return Result;
      // An item may carry an integer in front of its list, as in 02 05 01: vaInt8, 5, vaList. The
      // number is read and dropped; TOut never writes one.
      if (Mark == vaInt8 || Mark == vaInt16 || Mark == vaInt32) {
        LE(Mark == vaInt8 ? 1 : Mark == vaInt16 ? 2 : 4);
        if (U8() != vaList)
          throw EComponentStreamError("a collection item without its list", Pos() - 1);
      } else if (Mark != vaList) {
        throw EComponentStreamError("a collection item without its list", Pos() - 1);
      }
      // Props consumes the zero that closes the item, so the next byte is again a marker: another
      // item or the end of the collection.
      Result.CollectionItems.push_back(Props(Depth + 1));
    }
  default:
    // The length of an unknown type cannot be known either, so there is no way to skip it and go
    // on.
    throw EComponentStreamError("unknown value type " + std::to_string(Type), At);
  }
}

// The text "It's" followed by CR and LF gives 'It''s'#13#10. Bytes from 128 up count as printable
// and stay as they are, in Windows-1252.
std::string Quoted(const std::string &Text) {
  // Printable runs in quotes, anything else as #code, as form files write it.
  if (Text.empty())
    return "''";
  std::string Out;
  bool InQuote = false;
  for (unsigned char Byte : Text) {
    if (Byte >= 32 && Byte != 127) {
      if (!InQuote) {
        Out += '\'';
        InQuote = true;
      }
      Out += Byte == '\'' ? std::string("''") : std::string(1, char(Byte));
    } else {
      if (InQuote) {
        // Inside quotes a '#' is plain text, so the run has to be closed before a code is written.
        Out += '\'';
        InQuote = false;
      }
      Out += '#' + std::to_string(Byte);
    }
  }
  if (InQuote)
    Out += '\'';
  return Out;
}

std::string HexOf(const std::string &Bytes) {
  static const char *Digits = "0123456789ABCDEF";
  std::string Hex;
  for (unsigned char Byte : Bytes) {
    Hex += Digits[Byte >> 4];
    Hex += Digits[Byte & 15];
  }
  return Hex;
}

// The shortest text that reads back as the same number, whatever the locale:
// a form file must carry its values unchanged.
template <typename T> std::string Shortest(T Number, const char *What) {
  // For these std::to_chars would write words such as "inf" or "nan", which are not numbers in the
  // text form.
  if (!std::isfinite(Number))
    throw EComponentError(std::string("a ") + What +
                          " value that is not a finite number cannot be written as text");
  char Digits[64];
  const auto Written = std::to_chars(Digits, Digits + sizeof Digits, Number);
  return std::string(Digits, Written.ptr);
}

std::string FloatText(const TPropValue &PropValue) {
  const TByteReader Raw(PropValue.Raw);
  if (PropValue.Kind == TPropValue::Single)
    return Shortest(std::bit_cast<float>(Raw.U32At(0)), "single");
  if (PropValue.Kind == TPropValue::Currency) {
    // A count of ten-thousandths: written exactly, never through a double.
    const std::uint64_t Bits = Raw.U64At(0);
    // The signed view only supplies the sign; the digits come from the unsigned magnitude, because
    // the lowest 64-bit value has no positive counterpart to negate to.
    const auto Signed = static_cast<std::int64_t>(Bits);
    const std::uint64_t Magnitude = Signed < 0 ? ~Bits + 1 : Bits;
    // The sign is written separately because the whole part can be zero: -5000 is "-0.5", and its
    // quotient 0 would lose the minus.
    std::string Text = (Signed < 0 ? "-" : "") + std::to_string(Magnitude / 10000);
    std::string Fraction = std::to_string(Magnitude % 10000);
    // Leading zeros count in a fraction: 10500 leaves 500, padded to "0500" and then trimmed to
    // "05", which gives "1.05". For 20000 nothing remains after trimming and the result is "2".
    Fraction.insert(0, 4 - Fraction.size(), '0');
    while (!Fraction.empty() && Fraction.back() == '0')
      Fraction.pop_back();
    return Fraction.empty() ? Text : Text + "." + Fraction;
  }
  if (PropValue.Kind == TPropValue::Date)
    return Shortest(std::bit_cast<double>(Raw.U64At(0)), "date");
  // An 80-bit extended: sign, 15-bit exponent, 64-bit mantissa with explicit one.
  const std::uint64_t Mant = Raw.U64At(0);
  const int SignExp = Raw.U16At(8);
  // An exponent of all ones marks infinities and NaNs, which must be caught before the bits are
  // taken for a number.
  if ((SignExp & 0x7FFF) == 0x7FFF)
    throw EComponentError("an extended value that is not a finite number cannot be written as text");
  // 16383 is the exponent bias; the further 63 is there because Mant is taken as an integer
  // although its binary point lies after the top bit. For 1.0, Mant is 2^63 and the exponent
  // 16383, so the scale is -63 and the result 1.
  long double Number = std::ldexp(static_cast<long double>(Mant), (SignExp & 0x7FFF) - 16383 - 63);
  if (SignExp & 0x8000)
    Number = -Number;
  return Shortest(Number, "extended");
}

// Compares with ASCII ranges only, so accented Windows-1252 letters are refused whatever the
// locale.
bool IsLetter(char Char) {
  return (Char >= 'A' && Char <= 'Z') || (Char >= 'a' && Char <= 'z') || Char == '_';
}

// A letter or '_', then letters, digits or '_'; with Dotted, several such
// joined by dots ("Font.Style", "Form2.PopupMenu1").
bool IsIdent(const std::string &Text, bool Dotted) {
  // True when a new part must begin: at the start and after each dot. That rejects ".A" and "A..B"
  // in the loop, and the empty text and "Font." at the final return, where a part is still due.
  bool Start = true;
  for (char Char : Text) {
    if (Start && !IsLetter(Char))
      return false;
    if (!Start && Char == '.' && Dotted) {
      Start = true;
      continue;
    }
    if (!Start && !IsLetter(Char) && !(Char >= '0' && Char <= '9'))
      return false;
    Start = false;
  }
  return !Start;
}

// A name the text form cannot carry would change what the text reads back
// as: a space or line break ends it early, a reserved word starts an object.
const std::string &CheckedName(const std::string &Name, const char *What, bool Dotted = false) {
  static const char *const Reserved[] = {"object", "inherited", "inline", "end"};
  const bool IsReserved =
      std::any_of(std::begin(Reserved), std::end(Reserved), [&](const char *Word) { return Name == Word; });
  if (!IsIdent(Name, Dotted) || IsReserved)
    throw EComponentError(std::string("the ") + What + " " + Quoted(Name) +
                          " is not an identifier, so the form cannot be written as text");
  // Hands back its own argument so that the check can sit inside a concatenation; the reference
  // lives only as long as the caller's string.
  return Name;
}

// Declared ahead because the two functions call each other: a property has a value, and a
// collection value holds property lists.
void ValueText(const TPropValue &PropValue, const std::string &Indent, std::string &Out);

void PropsText(const std::vector<std::pair<std::string, TPropValue>> &Props, const std::string &Indent,
               std::string &Out) {
  for (const auto &[Name, PropValue] : Props) {
    Out += Indent + CheckedName(Name, "property name", true) + " = ";
    ValueText(PropValue, Indent, Out);
    Out += "\r\n";
  }
}

void ValueText(const TPropValue &PropValue, const std::string &Indent, std::string &Out) {
  switch (PropValue.Kind) {
  case TPropValue::Null:
    Out += "()";
    return;
  case TPropValue::List:
    // Each item goes on a line of its own, two spaces deeper, and the closing parenthesis follows
    // the last item directly. An empty list gives "()", the same as Null.
    Out += "(";
    for (const TPropValue &Item : PropValue.Items) {
      Out += "\r\n" + Indent + "  ";
      ValueText(Item, Indent + "  ", Out);
    }
    Out += ")";
    return;
  case TPropValue::Int:
  case TPropValue::Int64:
    Out += std::to_string(PropValue.Integer);
    return;
  case TPropValue::Extended:
  case TPropValue::Single:
  case TPropValue::Currency:
  case TPropValue::Date:
    Out += FloatText(PropValue);
    return;
  case TPropValue::String:
  case TPropValue::WString:
    Out += Quoted(PropValue.Text);
    return;
  case TPropValue::Ident:
    Out += CheckedName(PropValue.Text, "identifier value", true);
    return;
  case TPropValue::False:
    Out += "False";
    return;
  case TPropValue::True:
    Out += "True";
    return;
  case TPropValue::Nil:
    Out += "nil";
    return;
  case TPropValue::Binary:
    Out += "{" + HexOf(PropValue.Text) + "}";
    return;
  case TPropValue::Set: {
    Out += "[";
    for (std::size_t I = 0; I < PropValue.Names.size(); ++I)
      Out += (I ? ", " : "") + CheckedName(PropValue.Names[I], "set element");
    Out += "]";
    return;
  }
  case TPropValue::Collection:
    Out += "<";
    for (const auto &Item : PropValue.CollectionItems) {
      // The line break comes before each item, not after its "end", so ">" lands right behind the
      // last "end" and an empty collection is "<>".
      Out += "\r\n" + Indent + "  item\r\n";
      PropsText(Item, Indent + "    ", Out);
      Out += Indent + "  end";
    }
    Out += ">";
    return;
  }
}

void ComponentText(const TComponentImage &Image, const std::string &Indent, std::string &Out) {
  // An unnamed component fails here, since the empty text is not an identifier, although the
  // binary stream can carry it.
  Out += Indent + "object " + CheckedName(Image.Name, "component name") + ": " +
         CheckedName(Image.ClassName, "class name") + "\r\n";
  PropsText(Image.Properties, Indent + "  ", Out);
  for (const TComponentImage &Child : Image.Children)
    ComponentText(Child, Indent + "  ", Out);
  Out += Indent + "end\r\n";
}

// The stream that starts at Start and ends at End.
TComponentImage ReadComponentAt(const std::uint8_t *Bytes, std::size_t End, std::size_t Start) {
  // The length is tested first so that memcmp stays within the data. Start must not exceed End,
  // because the subtraction is unsigned.
  if (End - Start < 4 || std::memcmp(Bytes + Start, "TPF0", 4) != 0)
    throw EComponentStreamError("not a component stream (no TPF0 signature)", Start);
  // Passes Bytes rather than Bytes + Start, so that error offsets keep counting from the caller's
  // first byte. Reading stops at the zero that closes the root; what follows it is not looked at.
  TIn In(Bytes, End, Start + 4);
  return In.Component(0);
}

// Upper case as the library stores resource names: each Windows-1252 letter
// whose capital is one Windows-1252 byte too; any other byte stays.
std::string UpperAnsi(const std::string &Text) {
  std::string Upper;
  Upper.reserve(Text.size());
  for (char Char : Text) {
    const QString Up = FromAnsi(std::string(1, Char)).toUpper();
    // A capital of two letters, as for sharp s, leaves the byte alone, and so does one outside
    // Windows-1252, which ToAnsi turns into '?': the micro sign B5 stays B5. A y with diaeresis,
    // FF, does become 9F.
    const std::string Back = Up.size() == 1 ? ToAnsi(Up) : std::string();
    Upper += Back.size() == 1 && (Back[0] != '?' || Char == '?') ? Back[0] : Char;
  }
  return Upper;
}

constexpr std::uint16_t RtRcData = 10;

// The header streams have always carried: 0xFF and the type word, the name
// (0xFF and a word, or a zero-terminated 8-bit string), the flags word and
// the 32-bit size of the data that follows.
TComponentImage ReadComponentRes16(const std::uint8_t *Bytes, std::size_t Size) {
  // Starts at 1 because ReadComponentRes has already seen the 0xFF in byte 0.
  TIn In(Bytes, Size, 1);
  if (In.LE(2) != RtRcData)
    throw EComponentStreamError("the resource is not of type RCDATA", 1);
  if (In.Peek() == 0xFF) {
    In.Reader.Skip(1);
    In.LE(2);
  } else {
    const std::span<const std::uint8_t> Rest = In.Reader.Rest();
    const auto End = std::find(Rest.begin(), Rest.end(), std::uint8_t(0));
    if (End == Rest.end())
      throw EComponentStreamError("the resource name has no terminating zero", In.Pos());
    In.Reader.Skip(std::size_t(End - Rest.begin()) + 1);
  }
  In.LE(2);
  const std::size_t SizeAt = In.Pos();
  const std::uint64_t DataSize = In.LE(4);
  // Must come before the end of the data is computed below, so that this end cannot lie beyond the
  // bytes given.
  if (!In.Reader.Has(DataSize))
    throw EComponentStreamError("the resource's data runs past the end of the stream", SizeAt);
  // Offsets in errors count from the start of the resource.
  return ReadComponentAt(Bytes, In.Pos() + std::size_t(DataSize), In.Pos());
}

// The layout of a record in a 32-bit resource file, which earlier builds
// wrote; told apart by its header size and its ordinal type in place.
bool IsResFileRecord(const std::uint8_t *Bytes, std::size_t Size) {
  // A record starts with its data size, so one with 511 bytes of data begins FF 01 and looks like
  // the 16-bit header at its first byte. Hence the later fields are compared, up to byte 11, which
  // needs 12 bytes.
  if (Size < 12)
    return false;
  const std::uint32_t HeaderSize = TByteReader({Bytes, Size}).U32At(4);
  return HeaderSize >= 0x20 && HeaderSize % 4 == 0 && Bytes[8] == 0xFF && Bytes[9] == 0xFF &&
         Bytes[10] == RtRcData && Bytes[11] == 0;
}

TComponentImage ReadComponentRes32(const std::uint8_t *Bytes, std::size_t Size) {
  // One record of a resource file: read it as a file that has its leading
  // empty entry.
  std::vector<std::uint8_t> File = WriteResFile({});
  File.insert(File.end(), Bytes, Bytes + Size);
  std::vector<TResRecord> Records;
  try {
    Records = ParseResFile(File.data(), File.size());
  } catch (const EResFormatError &Error) {
    // The 32 bytes of the entry put in front are taken off again, so an error at 40 is reported at
    // 8; one inside that entry is reported at 0.
    throw EComponentStreamError("bad resource header: " + std::string(Error.what()),
                                Error.Offset >= 32 ? Error.Offset - 32 : 0);
  }
  if (Records.empty())
    throw EComponentStreamError("no resource in the component resource", 0);
  const TResRecord &Record = Records.front();
  if (!(Record.Type == TResIdent::FromOrdinal(RtRcData)))
    throw EComponentStreamError("the resource is not of type RCDATA", 0);
  // Offsets in errors from here on count from the start of the record's data, not from the start
  // of the record.
  return ReadComponentStream(Record.Data.data(), Record.Data.size());
}

} // namespace

std::vector<std::uint8_t> WriteComponentStream(const TComponentImage &Root) {
  TOut Out;
  Out.Written = {'T', 'P', 'F', '0'};
  Out.Component(Root);
  // Written is a member, so without std::move the return would copy the whole stream.
  return std::move(Out.Written);
}

TComponentImage ReadComponentStream(const std::uint8_t *Bytes, std::size_t Size) {
  return ReadComponentAt(Bytes, Size, 0);
}

void WriteComponentRes(TStream *Stream, const std::string &ResName, const TComponentImage &Root) {
  // The name ends at its first zero, so the rest of such a name would be read as the flags and the
  // size.
  if (ResName.find('\0') != std::string::npos)
    throw EComponentError("a resource name cannot hold a zero byte");
  const std::vector<std::uint8_t> Data = WriteComponentStream(Root);
  const std::string Name = UpperAnsi(ResName);
  // WriteBuffer takes its count as an int. The header has 10 bytes besides the name, so the 16 set
  // aside here cover it.
  if (Data.size() > std::size_t(INT32_MAX) - Name.size() - 16)
    throw EComponentError("the component stream is too large for a component resource");
  TOut Res;
  Res.U8(0xFF);
  Res.LE(RtRcData, 2);
  Res.Written.insert(Res.Written.end(), Name.begin(), Name.end());
  Res.U8(0);
  Res.LE(0x1030, 2); // moveable, pure, discardable
  Res.LE(Data.size(), 4);
  Res.Written.insert(Res.Written.end(), Data.begin(), Data.end());
  assert(Res.Written.size() == 1 + 2 + Name.size() + 1 + 2 + 4 + Data.size() &&
         Res.Written.size() <= INT32_MAX);
  // The resource is built completely in memory and written in one call, so an exception while
  // building it leaves Stream untouched.
  Stream->WriteBuffer(Res.Written.data(), int(Res.Written.size()));
}

TComponentImage ReadComponentRes(const std::uint8_t *Bytes, std::size_t Size) {
  // Without a leading 0xFF the bytes can only be a 32-bit record. Empty input goes that way too.
  if (Size >= 1 && Bytes[0] == 0xFF && !IsResFileRecord(Bytes, Size))
    return ReadComponentRes16(Bytes, Size);
  return ReadComponentRes32(Bytes, Size);
}

std::string ComponentToText(const TComponentImage &Root) {
  std::string Out;
  ComponentText(Root, "", Out);
  return Out;
}

// Sets only the class name. Name stays empty, so SetComponentName has to give it one before
// ComponentToText will accept the form.
TComponentImage CreateSubClass(const std::string &ClassName) {
  TComponentImage Form;
  Form.ClassName = ClassName;
  return Form;
}

void SetComponentName(TComponentImage &Component, const std::string &Name) {
  // Checked before the assignment, so a refused name leaves the component as it was. Dots are not
  // allowed here, unlike in property names.
  if (!Name.empty() && !IsIdent(Name, false))
    throw EComponentError("\"" + Name + "\" is not a valid component name");
  Component.Name = Name;
}

} // namespace vcl
