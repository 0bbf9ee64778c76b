/*
 * Turns a parsed form tree into a tree of drawable controls, filling in sizes and other defaults
 * where the file is silent. ReadFormDesign clears the output and the error, then ReadControl reads
 * one object through a TReader and passes it to ReadChildren, which picks a kind for each nested
 * object and calls ReadControl again. All levels share one error string: the first fault stays in
 * it, and a string that is not empty stops the walk. The output is complete only when the result
 * is true.
 */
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
  // Tab sheets and unknown classes end here, with the same size as a panel.
  return {185, 41};
}

// A form's frame around its client area: the borders and the caption bar.
constexpr int FrameWidth = 8;
constexpr int FrameHeight = 27;
// Places and sizes beyond these are no form anyone drew.
constexpr int MaxExtent = 10000;

// Takes an optional minus and one to six digits, nothing else: a plus sign, a space or a hex value
// gives none. Six digits reach 999999 at most, so the sum cannot overflow an int before the caller
// checks its range.
std::optional<int> IntValue(const std::string &Text) {
  // A lone "-" is not skipped as a sign, so it fails the digit test below.
  std::size_t At = Text.size() > 1 && Text[0] == '-' ? 1 : 0;
  if (At == Text.size() || Text.size() - At > 6)
    return std::nullopt;
  int Number = 0;
  for (; At < Text.size(); ++At) {
    if (!std::isdigit(static_cast<unsigned char>(Text[At])))
      return std::nullopt;
    Number = Number * 10 + (Text[At] - '0');
  }
  return Text[0] == '-' ? -Number : Number;
}

std::string Lower(std::string Text) {
  for (char &Char : Text)
    Char = char(std::tolower(static_cast<unsigned char>(Char)));
  return Text;
}

// Reads one object's properties, keeping the first fault.
class TReader {
public:
  TReader(const TDfmObject &Object, std::string &Error) : FObject(Object), FError(Error) {}

  // Tells a property that is absent from one written with an empty value, which Property alone
  // returns alike. Keys are compared with their case.
  bool Has(const std::string &Key) const {
    for (const auto &Property : FObject.Properties)
      if (Property.first == Key)
        return true;
    return false;
  }
  // An absent property gives Default without a range check. A bad one records a fault and also
  // gives Default, so the caller can go on reading and ask Ok once at the end.
  int Int(const std::string &Key, int Default, int Min, int Max) {
    if (!Has(Key))
      return Default;
    const std::string Text = FObject.Property(Key);
    const std::optional<int> Number = IntValue(Text);
    if (!Number || *Number < Min || *Number > Max) {
      // With Left = 20000 on Button1 the error reads "Button1: Left 20000 is out of range"; with
      // Left = abc it reads "Button1: Left is not a number: abc".
      Fault(Key + (Number ? " " + Text + " is out of range" : " is not a number: " + Text));
      return Default;
    }
    return *Number;
  }
  bool Bool(const std::string &Key, bool Default) {
    if (!Has(Key))
      return Default;
    const std::string Text = Lower(FObject.Property(Key));
    if (Text != "true" && Text != "false") {
      Fault(Key + " is not True or False: " + FObject.Property(Key));
      return Default;
    }
    return Text == "true";
  }
  QString String(const std::string &Key) {
    if (!Has(Key))
      return {};
    const std::optional<std::string> Text = DfmStringValue(FObject.Property(Key));
    if (!Text) {
      Fault(Key + " is not a string: " + FObject.Property(Key));
      return {};
    }
    return vcl::FromAnsi(*Text);
  }
  QStringList List(const std::string &Key) {
    QStringList Items;
    // DfmStringList may have added items before it failed; they are returned, but the fault makes
    // Ok false.
    if (Has(Key) && !DfmStringList(FObject.Property(Key), Items))
      Fault(Key + " is not a list of strings");
    return Items;
  }
  std::string Ident(const std::string &Key) const { return FObject.Property(Key); }
  bool Ok() const { return FError.empty(); }

private:
  // Later faults are dropped. An object without a name is reported by its class.
  void Fault(const std::string &What) {
    if (FError.empty())
      FError = (FObject.Name.empty() ? FObject.ClassName : FObject.Name) + ": " + What;
  }
  const TDfmObject &FObject;
  std::string &FError;
};

bool ReadControl(const TDfmObject &Object, TControlKind Kind, TControlDesign &Control, std::string &Error);

bool ReadChildren(const TDfmObject &Object, TControlDesign &Control, std::string &Error) {
  // A component without a size holds no controls the view draws (a menu's items).
  if (Control.Kind == TControlKind::NonVisual)
    return true;
  for (const TDfmObject &Child : Object.Children) {
    TControlKind Kind = ControlKindOf(Child.ClassName);
    // An unknown class with either size written stays a labelled box; with neither it becomes a
    // small fixed box, and its own children are skipped.
    if (Kind == TControlKind::Other && Child.Property("Width").empty() && Child.Property("Height").empty())
      Kind = TControlKind::NonVisual;
    TControlDesign Design;
    if (!ReadControl(Child, Kind, Design, Error))
      return false;
    // The child is read with its whole subtree before it is moved in, so a failed child is never
    // added.
    Control.Children.push_back(std::move(Design));
  }
  return true;
}

bool ReadControl(const TDfmObject &Object, TControlKind Kind, TControlDesign &Control, std::string &Error) {
  TReader Reader(Object, Error);
  Control.Kind = Kind;
  Control.Name = Object.Name;
  Control.ClassName = Object.ClassName;
  const QSize Size = DefaultSize(Kind);
  if (Kind == TControlKind::Form) {
    // The form's controls sit in its client area, which the file gives, or
    // which is the form less its frame.
    const int Width = Reader.Int("Width", Size.width() + FrameWidth, 0, MaxExtent);
    const int Height = Reader.Int("Height", Size.height() + FrameHeight, 0, MaxExtent);
    // The defaults undo each other: with no sizes written, Width is 312 + 8 = 320 and the client
    // width 320 - 8 = 312. A file with only Width = 400 gets 392. The max keeps a form narrower
    // than its frame at 0, not negative.
    Control.Bounds = QRect(0, 0, Reader.Int("ClientWidth", std::max(0, Width - FrameWidth), 0, MaxExtent),
                           Reader.Int("ClientHeight", std::max(0, Height - FrameHeight), 0, MaxExtent));
    Control.FontName = Reader.String("Font.Name");
    // A negative height is in pixels, a positive one counts the line's leading too.
    Control.FontPixels = std::max(1, std::abs(Reader.Int("Font.Height", -11, -200, 200)));
  } else {
    Control.Bounds = QRect(
        Reader.Int("Left", 0, -MaxExtent, MaxExtent), Reader.Int("Top", 0, -MaxExtent, MaxExtent),
        Reader.Int("Width", Size.width(), 0, MaxExtent), Reader.Int("Height", Size.height(), 0, MaxExtent));
  }
  // A size written in the file is still checked above, then replaced by the fixed 28 by 28; only
  // the place is kept.
  if (Kind == TControlKind::NonVisual)
    Control.Bounds.setSize(Size);
  const bool HasText = Kind == TControlKind::Edit || Kind == TControlKind::ComboBox;
  Control.Caption = Reader.String(HasText ? "Text" : "Caption");
  switch (Kind) {
  case TControlKind::Memo:
    Control.Lines = Reader.List("Lines.Strings");
    break;
  case TControlKind::ListBox:
  case TControlKind::ComboBox:
  case TControlKind::RadioGroup:
    Control.Lines = Reader.List("Items.Strings");
    // -1 means no item is selected. The upper bound is the general limit, not the number of items,
    // so a drawer must compare it with Lines.
    Control.ItemIndex = Reader.Int("ItemIndex", -1, -1, MaxExtent);
    break;
  case TControlKind::CheckBox:
    // A grayed box counts as checked, since the design holds only a bool.
    Control.Checked = Reader.Bool("Checked", false) || Reader.Ident("State") == "cbChecked" ||
                      Reader.Ident("State") == "cbGrayed";
    break;
  case TControlKind::RadioButton:
    Control.Checked = Reader.Bool("Checked", false);
    break;
  case TControlKind::PageControl:
    Control.ActivePage = Reader.Ident("ActivePage");
    break;
  case TControlKind::Panel: {
    const std::string Bevel = Reader.Ident("BevelOuter");
    // An absent or unknown bevel name counts as raised.
    Control.Bevel = Bevel == "bvNone"      ? TControlDesign::None
                    : Bevel == "bvLowered" ? TControlDesign::Lowered
                                           : TControlDesign::Raised;
    break;
  }
  default:
    break;
  }
  // Children are read only when this object had no fault, so the error names the outermost faulty
  // object on the path.
  return Reader.Ok() && ReadChildren(Object, Control, Error);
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
  // The lookup is exact, so a class derived from a known one under its own name is Other.
  const auto It = Kinds.find(ClassName);
  return It == Kinds.end() ? TControlKind::Other : It->second;
}

bool ReadFormDesign(const TDfmObject &Root, TControlDesign &Form, std::string &Error) {
  Form = {};
  // Ok takes any text in Error as a fault, so a message left from an earlier call would make this
  // one fail.
  Error.clear();
  return ReadControl(Root, TControlKind::Form, Form, Error);
}

// Splits the text between the brackets into items and decodes each with DfmStringValue. "('a' +
// 'b' 'c')" gives two items, ab and c; "()" gives an empty list and true. On failure Items may
// hold the items before the bad one.
bool DfmStringList(const std::string &Value, QStringList &Items) {
  Items.clear();
  if (Value.size() < 2 || Value.front() != '(' || Value.back() != ')')
    return false;
  // Items stand side by side; an item's parts are joined by '+' (lines that
  // were continued) or touch ('a'#13'b').
  std::string Item;
  bool InQuote = false, Joining = false;
  auto Flush = [&Item, &Items]() {
    // Nothing collected is no fault: this lets an empty list pass at the end.
    if (Item.empty())
      return true;
    const std::optional<std::string> Text = DfmStringValue(Item);
    Item.clear();
    if (!Text)
      return false;
    Items << vcl::FromAnsi(*Text);
    return true;
  };
  for (std::size_t I = 1; I + 1 < Value.size(); ++I) {
    const char Char = Value[I];
    if (InQuote) {
      Item += Char;
      // A doubled quote needs no case of its own: in 'it''s' the second quote ends the run and the
      // third opens a new one, with no space between to split the item.
      InQuote = Char != '\'';
      continue;
    }
    if (Char == ' ') {
      // Spaces before an item are dropped; one after a part is kept as the mark that the next part
      // may start a new item.
      if (!Item.empty())
        Item += Char;
      continue;
    }
    if (Char == '+') {
      Item += Char;
      // Holds across the spaces after the '+', so the next part joins this item although a space
      // precedes it.
      Joining = true;
      continue;
    }
    // A part that follows a space and no '+' starts the next item.
    if (!Item.empty() && Item.back() == ' ' && !Joining && !Flush())
      return false;
    Item += Char;
    Joining = false;
    InQuote = Char == '\'';
  }
  // A quote still open means the closing bracket was inside a string. The last item has no
  // successor to flush it, so it is flushed here.
  return !InQuote && Flush();
}

} // namespace ide
