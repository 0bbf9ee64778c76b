#include "ide_formdesign.h"

#include "vcl_cp1252.h"

#include <QSize>

#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>

namespace ide {

namespace {

// The class library's own sizes of a control dropped on a form, for a form
// file that leaves them out.
QSize DefaultSize(TControlKind Kind) {
  switch (Kind) {
  case TControlKind::Form:
    return {312, 173};
  case TControlKind::Button:
    return {75, 25};
  case TControlKind::Label:
    return {32, 13};
  case TControlKind::Edit:
    return {121, 21};
  case TControlKind::Memo:
    return {185, 89};
  case TControlKind::CheckBox:
    return {97, 17};
  case TControlKind::RadioButton:
    return {113, 17};
  case TControlKind::ComboBox:
    return {145, 21};
  case TControlKind::ListBox:
    return {121, 97};
  case TControlKind::Panel:
    return {185, 41};
  case TControlKind::GroupBox:
  case TControlKind::RadioGroup:
    return {185, 105};
  case TControlKind::PageControl:
    return {289, 193};
  case TControlKind::NonVisual:
    return {28, 28};
  case TControlKind::TabSheet:
  case TControlKind::Other:
    break;
  }
  return {185, 41};
}

// A form's frame around its client area: the borders and the caption bar.
constexpr int FrameWidth = 8;
constexpr int FrameHeight = 27;
// Places and sizes beyond these are no form anyone drew.
constexpr int MaxExtent = 10000;

std::optional<int> IntValue(const std::string &V) {
  std::size_t I = V.size() > 1 && V[0] == '-' ? 1 : 0;
  if (I == V.size() || V.size() - I > 6)
    return std::nullopt;
  int N = 0;
  for (; I < V.size(); ++I) {
    if (!std::isdigit(static_cast<unsigned char>(V[I])))
      return std::nullopt;
    N = N * 10 + (V[I] - '0');
  }
  return V[0] == '-' ? -N : N;
}

std::string Lower(std::string S) {
  for (char &C : S)
    C = char(std::tolower(static_cast<unsigned char>(C)));
  return S;
}

// Reads one object's properties, keeping the first fault.
class TReader {
public:
  TReader(const TDfmObject &O, std::string &Error) : FObject(O), FError(Error) {}

  bool Has(const std::string &Key) const {
    for (const auto &P : FObject.Properties)
      if (P.first == Key)
        return true;
    return false;
  }
  int Int(const std::string &Key, int Default, int Min, int Max) {
    if (!Has(Key))
      return Default;
    const std::string V = FObject.Property(Key);
    const std::optional<int> N = IntValue(V);
    if (!N || *N < Min || *N > Max) {
      Fault(Key + (N ? " " + V + " is out of range" : " is not a number: " + V));
      return Default;
    }
    return *N;
  }
  bool Bool(const std::string &Key, bool Default) {
    if (!Has(Key))
      return Default;
    const std::string V = Lower(FObject.Property(Key));
    if (V != "true" && V != "false") {
      Fault(Key + " is not True or False: " + FObject.Property(Key));
      return Default;
    }
    return V == "true";
  }
  QString String(const std::string &Key) {
    if (!Has(Key))
      return {};
    const std::optional<std::string> S = DfmStringValue(FObject.Property(Key));
    if (!S) {
      Fault(Key + " is not a string: " + FObject.Property(Key));
      return {};
    }
    return vcl::FromAnsi(*S);
  }
  QStringList List(const std::string &Key) {
    QStringList Items;
    if (Has(Key) && !DfmStringList(FObject.Property(Key), Items))
      Fault(Key + " is not a list of strings");
    return Items;
  }
  std::string Ident(const std::string &Key) const { return FObject.Property(Key); }
  bool Ok() const { return FError.empty(); }

private:
  void Fault(const std::string &What) {
    if (FError.empty())
      FError = (FObject.Name.empty() ? FObject.ClassName : FObject.Name) + ": " + What;
  }
  const TDfmObject &FObject;
  std::string &FError;
};

bool ReadControl(const TDfmObject &O, TControlKind Kind, TControlDesign &C, std::string &Error);

bool ReadChildren(const TDfmObject &O, TControlDesign &C, std::string &Error) {
  // A component without a size holds no controls the view draws (a menu's items).
  if (C.Kind == TControlKind::NonVisual)
    return true;
  for (const TDfmObject &Child : O.Children) {
    TControlKind Kind = ControlKindOf(Child.ClassName);
    if (Kind == TControlKind::Other && Child.Property("Width").empty() && Child.Property("Height").empty())
      Kind = TControlKind::NonVisual;
    TControlDesign D;
    if (!ReadControl(Child, Kind, D, Error))
      return false;
    C.Children.push_back(std::move(D));
  }
  return true;
}

bool ReadControl(const TDfmObject &O, TControlKind Kind, TControlDesign &C, std::string &Error) {
  TReader R(O, Error);
  C.Kind = Kind;
  C.Name = O.Name;
  C.ClassName = O.ClassName;
  const QSize Size = DefaultSize(Kind);
  if (Kind == TControlKind::Form) {
    // The form's controls sit in its client area, which the file gives, or
    // which is the form less its frame.
    const int Width = R.Int("Width", Size.width() + FrameWidth, 0, MaxExtent);
    const int Height = R.Int("Height", Size.height() + FrameHeight, 0, MaxExtent);
    C.Bounds = QRect(0, 0, R.Int("ClientWidth", std::max(0, Width - FrameWidth), 0, MaxExtent),
                     R.Int("ClientHeight", std::max(0, Height - FrameHeight), 0, MaxExtent));
    C.FontName = R.String("Font.Name");
    // A negative height is in pixels, a positive one counts the line's leading too.
    C.FontPixels = std::max(1, std::abs(R.Int("Font.Height", -11, -200, 200)));
  } else {
    C.Bounds =
        QRect(R.Int("Left", 0, -MaxExtent, MaxExtent), R.Int("Top", 0, -MaxExtent, MaxExtent),
              R.Int("Width", Size.width(), 0, MaxExtent), R.Int("Height", Size.height(), 0, MaxExtent));
  }
  if (Kind == TControlKind::NonVisual)
    C.Bounds.setSize(Size);
  const bool HasText = Kind == TControlKind::Edit || Kind == TControlKind::ComboBox;
  C.Caption = R.String(HasText ? "Text" : "Caption");
  switch (Kind) {
  case TControlKind::Memo:
    C.Lines = R.List("Lines.Strings");
    break;
  case TControlKind::ListBox:
  case TControlKind::ComboBox:
  case TControlKind::RadioGroup:
    C.Lines = R.List("Items.Strings");
    C.ItemIndex = R.Int("ItemIndex", -1, -1, MaxExtent);
    break;
  case TControlKind::CheckBox:
    C.Checked = R.Bool("Checked", false) || R.Ident("State") == "cbChecked" || R.Ident("State") == "cbGrayed";
    break;
  case TControlKind::RadioButton:
    C.Checked = R.Bool("Checked", false);
    break;
  case TControlKind::PageControl:
    C.ActivePage = R.Ident("ActivePage");
    break;
  case TControlKind::Panel: {
    const std::string Bevel = R.Ident("BevelOuter");
    C.Bevel = Bevel == "bvNone"      ? TControlDesign::None
              : Bevel == "bvLowered" ? TControlDesign::Lowered
                                     : TControlDesign::Raised;
    break;
  }
  default:
    break;
  }
  return R.Ok() && ReadChildren(O, C, Error);
}

} // namespace

TControlKind ControlKindOf(const std::string &ClassName) {
  static const std::map<std::string, TControlKind> Kinds = {
      {"TButton", TControlKind::Button},           {"TBitBtn", TControlKind::Button},
      {"TSpeedButton", TControlKind::Button},      {"TLabel", TControlKind::Label},
      {"TStaticText", TControlKind::Label},        {"TEdit", TControlKind::Edit},
      {"TMaskEdit", TControlKind::Edit},           {"TMemo", TControlKind::Memo},
      {"TRichEdit", TControlKind::Memo},           {"TCheckBox", TControlKind::CheckBox},
      {"TRadioButton", TControlKind::RadioButton}, {"TComboBox", TControlKind::ComboBox},
      {"TListBox", TControlKind::ListBox},         {"TPanel", TControlKind::Panel},
      {"TGroupBox", TControlKind::GroupBox},       {"TRadioGroup", TControlKind::RadioGroup},
      {"TPageControl", TControlKind::PageControl}, {"TTabSheet", TControlKind::TabSheet},
  };
  const auto It = Kinds.find(ClassName);
  return It == Kinds.end() ? TControlKind::Other : It->second;
}

bool ReadFormDesign(const TDfmObject &Root, TControlDesign &Form, std::string &Error) {
  Form = {};
  Error.clear();
  return ReadControl(Root, TControlKind::Form, Form, Error);
}

bool DfmStringList(const std::string &Value, QStringList &Items) {
  Items.clear();
  if (Value.size() < 2 || Value.front() != '(' || Value.back() != ')')
    return false;
  // Items stand side by side; an item's parts are joined by '+' (lines that
  // were continued) or touch ('a'#13'b').
  std::string Item;
  bool InQuote = false, Joining = false;
  auto Flush = [&Item, &Items]() {
    if (Item.empty())
      return true;
    const std::optional<std::string> S = DfmStringValue(Item);
    Item.clear();
    if (!S)
      return false;
    Items << vcl::FromAnsi(*S);
    return true;
  };
  for (std::size_t I = 1; I + 1 < Value.size(); ++I) {
    const char C = Value[I];
    if (InQuote) {
      Item += C;
      InQuote = C != '\'';
      continue;
    }
    if (C == ' ') {
      if (!Item.empty())
        Item += C;
      continue;
    }
    if (C == '+') {
      Item += C;
      Joining = true;
      continue;
    }
    // A part that follows a space and no '+' starts the next item.
    if (!Item.empty() && Item.back() == ' ' && !Joining && !Flush())
      return false;
    Item += C;
    Joining = false;
    InQuote = C == '\'';
  }
  return !InQuote && Flush();
}

} // namespace ide
