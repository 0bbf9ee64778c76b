// A form file read as the form it describes: the form and its standard
// controls with their kinds, places, sizes and captions, ready to be drawn.
#pragma once

#include "ide_dfm.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace ide {

enum class TControlKind {
  Form,
  Button,
  Label,
  Edit,
  Memo,
  CheckBox,
  RadioButton,
  ComboBox,
  ListBox,
  Panel,
  GroupBox,
  RadioGroup,
  PageControl,
  TabSheet,
  // A control of a class the view does not know, drawn as a labelled box.
  Other,
  // A component without a size of its own (a timer, a dialog), drawn as the
  // designer does: a small box at its place.
  NonVisual,
};

struct TControlDesign {
  TControlKind Kind = TControlKind::Other;
  std::string Name;
  std::string ClassName;
  // In the parent's client area; the form's is its client area's size.
  QRect Bounds;
  QString Caption;   // Caption, or Text for edits and combo boxes
  QStringList Lines; // a memo's lines, a list's or combo box's or radio group's items
  bool Checked = false;
  int ItemIndex = -1;
  // Page control: the name of the sheet on show; panels: the bevel is lowered
  // or absent.
  std::string ActivePage;
  enum TBevel { Raised, Lowered, None } Bevel = Raised;
  // The form's font: its family and height in pixels.
  QString FontName;
  int FontPixels = 11;
  std::vector<TControlDesign> Children;
};

// The kind a class is drawn as (the root object is the form whatever its class).
TControlKind ControlKindOf(const std::string &ClassName);

// False with Error ("Button1: Left ...") when a value the view needs is not
// of its type or out of range.
bool ReadFormDesign(const TDfmObject &Root, TControlDesign &Form, std::string &Error);

// The items of a string list value "( 'One' 'Two' )"; false when it is not one.
bool DfmStringList(const std::string &Value, QStringList &Items);

} // namespace ide
