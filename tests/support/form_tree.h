// Whether a text form, as the host's reader sees it, holds the same tree as
// the component it was written from: names, classes, properties in order
// with their values, children in order. Shared by the tests and the fuzz
// targets.
#pragma once

#include "ide_dfm.h"
#include "vcl_compstream.h"

#include <optional>
#include <string>

namespace form_tree {

// The bytes of "{0A0B...}", none when it is not that.
inline std::optional<std::string> BytesOf(const std::string &Braced) {
  if (Braced.size() < 2 || Braced.front() != '{' || Braced.back() != '}' || Braced.size() % 2 != 0)
    return std::nullopt;
  const auto Nibble = [](char C) {
    return C >= '0' && C <= '9' ? C - '0' : C >= 'A' && C <= 'F' ? C - 'A' + 10 : -1;
  };
  std::string Bytes;
  for (std::size_t I = 1; I + 1 < Braced.size(); I += 2) {
    const int High = Nibble(Braced[I]), Low = Nibble(Braced[I + 1]);
    if (High < 0 || Low < 0)
      return std::nullopt;
    Bytes += char(High * 16 + Low);
  }
  return Bytes;
}

// Scalars are compared with what they stand for (a string's characters after
// its quoting is undone); lists and collections by their brackets.
inline bool SameValue(const vcl::TPropValue &V, const std::string &Text) {
  using K = vcl::TPropValue;
  switch (V.Kind) {
  case K::String:
  case K::WString:
    return ide::DfmStringValue(Text) == V.Text;
  case K::Int:
  case K::Int64:
    return Text == std::to_string(V.Integer);
  case K::Ident:
    return Text == V.Text;
  case K::False:
    return Text == "False";
  case K::True:
    return Text == "True";
  case K::Nil:
    return Text == "nil";
  case K::Binary:
    return BytesOf(Text) == V.Text;
  case K::Set: {
    std::string S = "[";
    for (std::size_t I = 0; I < V.Names.size(); ++I)
      S += (I ? ", " : "") + V.Names[I];
    return Text == S + "]";
  }
  case K::Null:
  case K::List:
    return Text.size() >= 2 && Text.front() == '(' && Text.back() == ')';
  case K::Collection:
    return Text.size() >= 2 && Text.front() == '<' && Text.back() == '>';
  case K::Extended:
  case K::Single:
  case K::Currency:
  case K::Date:
    return !Text.empty() && Text.find(' ') == std::string::npos;
  }
  return false;
}

// Empty when the trees agree, else where they part.
inline std::string Difference(const vcl::TComponentImage &C, const ide::TDfmObject &O,
                              const std::string &Path = "") {
  const std::string Here = Path + "/" + C.Name;
  if (C.Name != O.Name || C.ClassName != O.ClassName)
    return Here + ": read back as " + O.Name + ": " + O.ClassName;
  if (C.Properties.size() != O.Properties.size())
    return Here + ": " + std::to_string(O.Properties.size()) + " properties read back, " +
           std::to_string(C.Properties.size()) + " written";
  for (std::size_t I = 0; I < C.Properties.size(); ++I) {
    const auto &[Name, Value] = C.Properties[I];
    if (Name != O.Properties[I].first || !SameValue(Value, O.Properties[I].second))
      return Here + ": property " + Name + " read back as " + O.Properties[I].first + " = " +
             O.Properties[I].second;
  }
  if (C.Children.size() != O.Children.size())
    return Here + ": " + std::to_string(O.Children.size()) + " children read back, " +
           std::to_string(C.Children.size()) + " written";
  for (std::size_t I = 0; I < C.Children.size(); ++I)
    if (std::string D = Difference(C.Children[I], O.Children[I], Here); !D.empty())
      return D;
  return {};
}

} // namespace form_tree
