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

TPropValue TComponentImage::IntValue(std::int64_t V) {
  TPropValue P;
  P.Kind = TPropValue::Int;
  P.Integer = V;
  return P;
}
TPropValue TComponentImage::StringValue(std::string S) {
  TPropValue P;
  P.Kind = TPropValue::String;
  P.Text = std::move(S);
  return P;
}
TPropValue TComponentImage::IdentValue(std::string S) {
  TPropValue P;
  P.Kind = TPropValue::Ident;
  P.Text = std::move(S);
  return P;
}

namespace {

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

class TOut {
public:
  std::vector<std::uint8_t> B;
  void U8(std::uint8_t V) { B.push_back(V); }
  void LE(std::uint64_t V, std::size_t N) { AppendLE(B, V, N); }
  void Short(const std::string &S) {
    if (S.size() > 255)
      throw Exception("component stream: the name or text '" + S.substr(0, 40) +
                      "...' is longer than 255 bytes");
    U8(std::uint8_t(S.size()));
    B.insert(B.end(), S.begin(), S.end());
  }
  void Value(const TPropValue &V);
  void Props(const std::vector<std::pair<std::string, TPropValue>> &Props) {
    for (const auto &[Name, Val] : Props) {
      if (Name.empty())
        throw Exception("component stream: a property without a name");
      Short(Name);
      Value(Val);
    }
    U8(0);
  }
  void Component(const TComponentImage &C) {
    Short(C.ClassName);
    Short(C.Name);
    Props(C.Properties);
    for (const TComponentImage &Child : C.Children)
      Component(Child);
    U8(0);
  }
};

void TOut::Value(const TPropValue &V) {
  switch (V.Kind) {
  case TPropValue::Null:
    U8(vaNull);
    return;
  case TPropValue::List:
    U8(vaList);
    for (const TPropValue &I : V.Items)
      Value(I);
    U8(vaNull);
    return;
  case TPropValue::Int:
    if (V.Integer >= -128 && V.Integer <= 127) {
      U8(vaInt8);
      LE(std::uint64_t(V.Integer), 1);
    } else if (V.Integer >= -32768 && V.Integer <= 32767) {
      U8(vaInt16);
      LE(std::uint64_t(V.Integer), 2);
    } else if (V.Integer >= INT32_MIN && V.Integer <= INT32_MAX) {
      U8(vaInt32);
      LE(std::uint64_t(V.Integer), 4);
    } else {
      U8(vaInt64);
      LE(std::uint64_t(V.Integer), 8);
    }
    return;
  case TPropValue::Int64:
    U8(vaInt64);
    LE(std::uint64_t(V.Integer), 8);
    return;
  case TPropValue::Extended:
  case TPropValue::Single:
  case TPropValue::Currency:
  case TPropValue::Date: {
    const std::size_t Need = V.Kind == TPropValue::Extended ? 10 : V.Kind == TPropValue::Single ? 4 : 8;
    if (V.Raw.size() != Need)
      throw Exception("component stream: a floating-point value of the wrong size");
    U8(V.Kind == TPropValue::Extended   ? vaExtended
       : V.Kind == TPropValue::Single   ? vaSingle
       : V.Kind == TPropValue::Currency ? vaCurrency
                                        : vaDate);
    B.insert(B.end(), V.Raw.begin(), V.Raw.end());
    return;
  }
  case TPropValue::String:
    if (V.Text.size() <= 255) {
      U8(vaString);
      Short(V.Text);
    } else {
      U8(vaLString);
      LE(V.Text.size(), 4);
      B.insert(B.end(), V.Text.begin(), V.Text.end());
    }
    return;
  case TPropValue::WString: {
    const QString W = FromAnsi(V.Text);
    U8(vaWString);
    LE(std::uint64_t(W.size()), 4);
    for (QChar C : W)
      LE(C.unicode(), 2);
    return;
  }
  case TPropValue::Ident:
    U8(vaIdent);
    Short(V.Text);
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
    LE(V.Text.size(), 4);
    B.insert(B.end(), V.Text.begin(), V.Text.end());
    return;
  case TPropValue::Set:
    U8(vaSet);
    for (const std::string &N : V.Names)
      Short(N);
    U8(0);
    return;
  case TPropValue::Collection:
    U8(vaCollection);
    for (const auto &Item : V.CollectionItems) {
      U8(vaList);
      Props(Item);
    }
    U8(vaNull);
    return;
  }
}

[[noreturn]] void UnexpectedEnd(std::size_t At, std::uint64_t) {
  throw EComponentStreamError("unexpected end of the stream", At);
}

class TIn {
public:
  // Reads the stream that ends at End from Start on; offsets count from Bytes.
  TIn(const std::uint8_t *Bytes, std::size_t End, std::size_t Start)
      : R({Bytes, End}, Start, UnexpectedEnd) {}
  TByteReader R;
  std::size_t Pos() const { return R.Pos(); }
  // The next byte, left to be read.
  std::uint8_t Peek() const { return R.U8At(R.Pos()); }
  std::uint8_t U8() { return R.U8(); }
  std::uint64_t LE(std::size_t N) { return R.LE(N); }
  std::string Chars(std::uint64_t N) {
    const std::span<const std::uint8_t> Taken = R.Take(N);
    return std::string(Taken.begin(), Taken.end());
  }
  std::string Short() { return Chars(U8()); }
  TPropValue Value(int Depth);
  std::vector<std::pair<std::string, TPropValue>> Props(int Depth) {
    std::vector<std::pair<std::string, TPropValue>> P;
    for (;;) {
      std::string Name = Short();
      if (Name.empty())
        return P;
      TPropValue V = Value(Depth);
      P.emplace_back(std::move(Name), std::move(V));
    }
  }
  TComponentImage Component(int Depth) {
    if (Depth > 64)
      throw EComponentStreamError("components nested too deeply", Pos());
    TComponentImage C;
    // A prefix marks inherited or ordered children; its bits only matter to
    // the designer.
    if ((Peek() & 0xF0) == 0xF0) {
      const std::uint8_t Flags = U8() & 0x0F;
      if (Flags & 2) {
        const std::uint8_t Kind = U8();
        LE(Kind == vaInt8 ? 1 : Kind == vaInt16 ? 2 : Kind == vaInt32 ? 4 : 0);
      }
    }
    C.ClassName = Short();
    C.Name = Short();
    C.Properties = Props(Depth);
    for (;;) {
      if (Peek() == 0) {
        R.Skip(1);
        return C;
      }
      C.Children.push_back(Component(Depth + 1));
    }
  }
};

TPropValue TIn::Value(int Depth) {
  if (Depth > 64)
    throw EComponentStreamError("values nested too deeply", Pos());
  const std::size_t At = Pos();
  TPropValue V;
  const std::uint8_t Type = U8();
  switch (Type) {
  case vaNull:
    V.Kind = TPropValue::Null;
    return V;
  case vaList:
    V.Kind = TPropValue::List;
    for (;;) {
      if (Peek() == vaNull) {
        R.Skip(1);
        return V;
      }
      V.Items.push_back(Value(Depth + 1));
    }
  case vaInt8:
    V.Kind = TPropValue::Int;
    V.Integer = std::int8_t(LE(1));
    return V;
  case vaInt16:
    V.Kind = TPropValue::Int;
    V.Integer = std::int16_t(LE(2));
    return V;
  case vaInt32:
    V.Kind = TPropValue::Int;
    V.Integer = std::int32_t(LE(4));
    return V;
  case vaInt64:
    V.Kind = TPropValue::Int64;
    V.Integer = std::int64_t(LE(8));
    return V;
  case vaExtended:
  case vaSingle:
  case vaCurrency:
  case vaDate: {
    const std::size_t N = Type == vaExtended ? 10 : Type == vaSingle ? 4 : 8;
    V.Kind = Type == vaExtended   ? TPropValue::Extended
             : Type == vaSingle   ? TPropValue::Single
             : Type == vaCurrency ? TPropValue::Currency
                                  : TPropValue::Date;
    const std::span<const std::uint8_t> Raw = R.Take(N);
    V.Raw.assign(Raw.begin(), Raw.end());
    return V;
  }
  case vaString:
    V.Kind = TPropValue::String;
    V.Text = Short();
    return V;
  case vaLString:
  case vaUTF8String: {
    V.Kind = TPropValue::String;
    const std::uint64_t N = LE(4);
    V.Text = Chars(N);
    if (Type == vaUTF8String)
      V.Text = ToAnsi(QString::fromUtf8(V.Text.data(), qsizetype(V.Text.size())));
    return V;
  }
  case vaWString: {
    V.Kind = TPropValue::WString;
    const std::uint64_t N = LE(4);
    if (N > R.Left() / 2)
      throw EComponentStreamError("a wide string runs past the end of the stream", At);
    QString W;
    for (std::uint64_t I = 0; I < N; ++I)
      W += QChar(char16_t(LE(2)));
    V.Text = ToAnsi(W);
    return V;
  }
  case vaIdent:
    V.Kind = TPropValue::Ident;
    V.Text = Short();
    return V;
  case vaFalse:
    V.Kind = TPropValue::False;
    return V;
  case vaTrue:
    V.Kind = TPropValue::True;
    return V;
  case vaNil:
    V.Kind = TPropValue::Nil;
    return V;
  case vaBinary: {
    V.Kind = TPropValue::Binary;
    V.Text = Chars(LE(4));
    return V;
  }
  case vaSet:
    V.Kind = TPropValue::Set;
    for (;;) {
      std::string N = Short();
      if (N.empty())
        return V;
      V.Names.push_back(std::move(N));
    }
  case vaCollection:
    V.Kind = TPropValue::Collection;
    for (;;) {
      const std::uint8_t Mark = U8();
      if (Mark == vaNull)
        return V;
      if (Mark == vaInt8 || Mark == vaInt16 || Mark == vaInt32) {
        LE(Mark == vaInt8 ? 1 : Mark == vaInt16 ? 2 : 4);
        if (U8() != vaList)
          throw EComponentStreamError("a collection item without its list", Pos() - 1);
      } else if (Mark != vaList) {
        throw EComponentStreamError("a collection item without its list", Pos() - 1);
      }
      V.CollectionItems.push_back(Props(Depth + 1));
    }
  default:
    throw EComponentStreamError("unknown value type " + std::to_string(Type), At);
  }
}

std::string Quoted(const std::string &S) {
  // Printable runs in quotes, anything else as #code, as form files write it.
  if (S.empty())
    return "''";
  std::string Out;
  bool InQuote = false;
  for (unsigned char C : S) {
    if (C >= 32 && C != 127) {
      if (!InQuote) {
        Out += '\'';
        InQuote = true;
      }
      Out += C == '\'' ? std::string("''") : std::string(1, char(C));
    } else {
      if (InQuote) {
        Out += '\'';
        InQuote = false;
      }
      Out += '#' + std::to_string(C);
    }
  }
  if (InQuote)
    Out += '\'';
  return Out;
}

std::string HexOf(const std::string &Bytes) {
  static const char *Digits = "0123456789ABCDEF";
  std::string H;
  for (unsigned char C : Bytes) {
    H += Digits[C >> 4];
    H += Digits[C & 15];
  }
  return H;
}

// The shortest text that reads back as the same number, whatever the locale:
// a form file must carry its values unchanged.
template <typename T> std::string Shortest(T V, const char *What) {
  if (!std::isfinite(V))
    throw EComponentError(std::string("a ") + What +
                          " value that is not a finite number cannot be written as text");
  char B[64];
  const auto R = std::to_chars(B, B + sizeof B, V);
  return std::string(B, R.ptr);
}

std::string FloatText(const TPropValue &V) {
  const TByteReader Raw(V.Raw);
  if (V.Kind == TPropValue::Single)
    return Shortest(std::bit_cast<float>(Raw.U32At(0)), "single");
  if (V.Kind == TPropValue::Currency) {
    // A count of ten-thousandths: written exactly, never through a double.
    const std::uint64_t Bits = Raw.U64At(0);
    const auto C = static_cast<std::int64_t>(Bits);
    const std::uint64_t Magnitude = C < 0 ? ~Bits + 1 : Bits;
    std::string Text = (C < 0 ? "-" : "") + std::to_string(Magnitude / 10000);
    std::string Fraction = std::to_string(Magnitude % 10000);
    Fraction.insert(0, 4 - Fraction.size(), '0');
    while (!Fraction.empty() && Fraction.back() == '0')
      Fraction.pop_back();
    return Fraction.empty() ? Text : Text + "." + Fraction;
  }
  if (V.Kind == TPropValue::Date)
    return Shortest(std::bit_cast<double>(Raw.U64At(0)), "date");
  // An 80-bit extended: sign, 15-bit exponent, 64-bit mantissa with explicit one.
  const std::uint64_t Mant = Raw.U64At(0);
  const int SignExp = Raw.U16At(8);
  if ((SignExp & 0x7FFF) == 0x7FFF)
    throw EComponentError("an extended value that is not a finite number cannot be written as text");
  long double X = std::ldexp(static_cast<long double>(Mant), (SignExp & 0x7FFF) - 16383 - 63);
  if (SignExp & 0x8000)
    X = -X;
  return Shortest(X, "extended");
}

bool IsLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }

// A letter or '_', then letters, digits or '_'; with Dotted, several such
// joined by dots ("Font.Style", "Form2.PopupMenu1").
bool IsIdent(const std::string &S, bool Dotted) {
  bool Start = true;
  for (char C : S) {
    if (Start && !IsLetter(C))
      return false;
    if (!Start && C == '.' && Dotted) {
      Start = true;
      continue;
    }
    if (!Start && !IsLetter(C) && !(C >= '0' && C <= '9'))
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
      std::any_of(std::begin(Reserved), std::end(Reserved), [&](const char *R) { return Name == R; });
  if (!IsIdent(Name, Dotted) || IsReserved)
    throw EComponentError(std::string("the ") + What + " " + Quoted(Name) +
                          " is not an identifier, so the form cannot be written as text");
  return Name;
}

void ValueText(const TPropValue &V, const std::string &Indent, std::string &Out);

void PropsText(const std::vector<std::pair<std::string, TPropValue>> &Props, const std::string &Indent,
               std::string &Out) {
  for (const auto &[Name, V] : Props) {
    Out += Indent + CheckedName(Name, "property name", true) + " = ";
    ValueText(V, Indent, Out);
    Out += "\r\n";
  }
}

void ValueText(const TPropValue &V, const std::string &Indent, std::string &Out) {
  switch (V.Kind) {
  case TPropValue::Null:
    Out += "()";
    return;
  case TPropValue::List:
    Out += "(";
    for (const TPropValue &I : V.Items) {
      Out += "\r\n" + Indent + "  ";
      ValueText(I, Indent + "  ", Out);
    }
    Out += ")";
    return;
  case TPropValue::Int:
  case TPropValue::Int64:
    Out += std::to_string(V.Integer);
    return;
  case TPropValue::Extended:
  case TPropValue::Single:
  case TPropValue::Currency:
  case TPropValue::Date:
    Out += FloatText(V);
    return;
  case TPropValue::String:
  case TPropValue::WString:
    Out += Quoted(V.Text);
    return;
  case TPropValue::Ident:
    Out += CheckedName(V.Text, "identifier value", true);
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
    Out += "{" + HexOf(V.Text) + "}";
    return;
  case TPropValue::Set: {
    Out += "[";
    for (std::size_t I = 0; I < V.Names.size(); ++I)
      Out += (I ? ", " : "") + CheckedName(V.Names[I], "set element");
    Out += "]";
    return;
  }
  case TPropValue::Collection:
    Out += "<";
    for (const auto &Item : V.CollectionItems) {
      Out += "\r\n" + Indent + "  item\r\n";
      PropsText(Item, Indent + "    ", Out);
      Out += Indent + "  end";
    }
    Out += ">";
    return;
  }
}

void ComponentText(const TComponentImage &C, const std::string &Indent, std::string &Out) {
  Out += Indent + "object " + CheckedName(C.Name, "component name") + ": " +
         CheckedName(C.ClassName, "class name") + "\r\n";
  PropsText(C.Properties, Indent + "  ", Out);
  for (const TComponentImage &Child : C.Children)
    ComponentText(Child, Indent + "  ", Out);
  Out += Indent + "end\r\n";
}

// The stream that starts at Start and ends at End.
TComponentImage ReadComponentAt(const std::uint8_t *Bytes, std::size_t End, std::size_t Start) {
  if (End - Start < 4 || std::memcmp(Bytes + Start, "TPF0", 4) != 0)
    throw EComponentStreamError("not a component stream (no TPF0 signature)", Start);
  TIn In(Bytes, End, Start + 4);
  return In.Component(0);
}

// Upper case as the library stores resource names: each Windows-1252 letter
// whose capital is one Windows-1252 byte too; any other byte stays.
std::string UpperAnsi(const std::string &S) {
  std::string U;
  U.reserve(S.size());
  for (char C : S) {
    const QString Up = FromAnsi(std::string(1, C)).toUpper();
    const std::string Back = Up.size() == 1 ? ToAnsi(Up) : std::string();
    U += Back.size() == 1 && (Back[0] != '?' || C == '?') ? Back[0] : C;
  }
  return U;
}

constexpr std::uint16_t RtRcData = 10;

// The header streams have always carried: 0xFF and the type word, the name
// (0xFF and a word, or a zero-terminated 8-bit string), the flags word and
// the 32-bit size of the data that follows.
TComponentImage ReadComponentRes16(const std::uint8_t *Bytes, std::size_t Size) {
  TIn In(Bytes, Size, 1);
  if (In.LE(2) != RtRcData)
    throw EComponentStreamError("the resource is not of type RCDATA", 1);
  if (In.Peek() == 0xFF) {
    In.R.Skip(1);
    In.LE(2);
  } else {
    const std::span<const std::uint8_t> Rest = In.R.Rest();
    const auto End = std::find(Rest.begin(), Rest.end(), std::uint8_t(0));
    if (End == Rest.end())
      throw EComponentStreamError("the resource name has no terminating zero", In.Pos());
    In.R.Skip(std::size_t(End - Rest.begin()) + 1);
  }
  In.LE(2);
  const std::size_t SizeAt = In.Pos();
  const std::uint64_t DataSize = In.LE(4);
  if (!In.R.Has(DataSize))
    throw EComponentStreamError("the resource's data runs past the end of the stream", SizeAt);
  // Offsets in errors count from the start of the resource.
  return ReadComponentAt(Bytes, In.Pos() + std::size_t(DataSize), In.Pos());
}

// The layout of a record in a 32-bit resource file, which earlier builds
// wrote; told apart by its header size and its ordinal type in place.
bool IsResFileRecord(const std::uint8_t *Bytes, std::size_t Size) {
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
  } catch (const EResFormatError &E) {
    throw EComponentStreamError("bad resource header: " + std::string(E.what()),
                                E.Offset >= 32 ? E.Offset - 32 : 0);
  }
  if (Records.empty())
    throw EComponentStreamError("no resource in the component resource", 0);
  const TResRecord &R = Records.front();
  if (!(R.Type == TResIdent::FromOrdinal(RtRcData)))
    throw EComponentStreamError("the resource is not of type RCDATA", 0);
  return ReadComponentStream(R.Data.data(), R.Data.size());
}

} // namespace

std::vector<std::uint8_t> WriteComponentStream(const TComponentImage &Root) {
  TOut O;
  O.B = {'T', 'P', 'F', '0'};
  O.Component(Root);
  return std::move(O.B);
}

TComponentImage ReadComponentStream(const std::uint8_t *Bytes, std::size_t Size) {
  return ReadComponentAt(Bytes, Size, 0);
}

void WriteComponentRes(TStream *Stream, const std::string &ResName, const TComponentImage &Root) {
  if (ResName.find('\0') != std::string::npos)
    throw EComponentError("a resource name cannot hold a zero byte");
  const std::vector<std::uint8_t> Data = WriteComponentStream(Root);
  const std::string Name = UpperAnsi(ResName);
  if (Data.size() > std::size_t(INT32_MAX) - Name.size() - 16)
    throw EComponentError("the component stream is too large for a component resource");
  TOut Res;
  Res.U8(0xFF);
  Res.LE(RtRcData, 2);
  Res.B.insert(Res.B.end(), Name.begin(), Name.end());
  Res.U8(0);
  Res.LE(0x1030, 2); // moveable, pure, discardable
  Res.LE(Data.size(), 4);
  Res.B.insert(Res.B.end(), Data.begin(), Data.end());
  assert(Res.B.size() == 1 + 2 + Name.size() + 1 + 2 + 4 + Data.size() && Res.B.size() <= INT32_MAX);
  Stream->WriteBuffer(Res.B.data(), int(Res.B.size()));
}

TComponentImage ReadComponentRes(const std::uint8_t *Bytes, std::size_t Size) {
  if (Size >= 1 && Bytes[0] == 0xFF && !IsResFileRecord(Bytes, Size))
    return ReadComponentRes16(Bytes, Size);
  return ReadComponentRes32(Bytes, Size);
}

std::string ComponentToText(const TComponentImage &Root) {
  std::string Out;
  ComponentText(Root, "", Out);
  return Out;
}

TComponentImage CreateSubClass(const std::string &ClassName) {
  TComponentImage Form;
  Form.ClassName = ClassName;
  return Form;
}

void SetComponentName(TComponentImage &Component, const std::string &Name) {
  if (!Name.empty() && !IsIdent(Name, false))
    throw EComponentError("\"" + Name + "\" is not a valid component name");
  Component.Name = Name;
}

} // namespace vcl
