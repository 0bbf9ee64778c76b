/*
 * Turns the parsed description of a form into widgets that draw it, and keeps a pane that switches
 * between that drawing and the form file's text. BuildFormSurface makes the frame, then
 * BuildChildren and BuildControl call each other down the tree of controls, with BuildWidget
 * choosing a widget for each kind. TFormView parses the text it is given, puts the built surface
 * in its scroll area, and falls back to the text page when parsing fails. Changes of what is shown
 * go through UpdateHeader, which derives page, buttons and title from the stored state.
 */
#include "ide_formview.h"

#include "ide_fixedfont.h"
#include "vcl_accessnames.h"
#include "vcl_cp1252.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ide {

namespace {

QWidget *BuildControl(const TControlDesign &Control, QWidget *Parent);

// The parent given here owns the widgets made, so the results need not be kept. Bounds are applied
// relative to that parent, which is why nested controls are built into their own container's
// widget.
void BuildChildren(const TControlDesign &Control, QWidget *Parent) {
  for (const TControlDesign &Child : Control.Children)
    BuildControl(Child, Parent);
}

// Sheets become tabs; a child of another kind is built straight onto the tab widget.
QWidget *BuildPageControl(const TControlDesign &Control, QWidget *Parent) {
  auto *Tabs = new QTabWidget(Parent);
  for (const TControlDesign &Child : Control.Children) {
    if (Child.Kind != TControlKind::TabSheet) {
      BuildControl(Child, Tabs);
      continue;
    }
    // A sheet gets no geometry of its own: addTab hands it to the tab widget, which owns and sizes
    // it from then on.
    auto *Sheet = new QWidget;
    Sheet->setObjectName(QString::fromStdString(Child.Name));
    BuildChildren(Child, Sheet);
    Tabs->addTab(Sheet, Child.Caption);
    // When no sheet bears the active name, the first one added stays in front, since Qt makes the
    // first tab current.
    if (Child.Name == Control.ActivePage)
      Tabs->setCurrentWidget(Sheet);
  }
  return Tabs;
}

QWidget *BuildRadioGroup(const TControlDesign &Control, QWidget *Parent) {
  auto *Box = new QGroupBox(Control.Caption, Parent);
  // The items share the box's height below its caption, one column.
  const int Count = std::max<int>(1, int(Control.Lines.size()));
  // 20 pixels are set aside for the caption and edges: a box 105 high with 4 items gives (105 -
  // 20) / 4 = 21, so the items start at 16, 37, 58 and 79, each 17 high. The lower limit of 1
  // keeps the step positive in a box too low for its items.
  const int Step = std::max(1, (Control.Bounds.height() - 20) / Count);
  for (int I = 0; I < Control.Lines.size(); ++I) {
    auto *Item = new QRadioButton(Control.Lines[I], Box);
    Item->setObjectName(QString::fromStdString(Control.Name) + "_Item" + QString::number(I));
    Item->setGeometry(8, 16 + I * Step, std::max(0, Control.Bounds.width() - 16), std::min(Step, 17));
    // An index of -1 matches no item and leaves the whole group unchecked.
    Item->setChecked(I == Control.ItemIndex);
  }
  BuildChildren(Control, Box);
  return Box;
}

// A label serves as the panel because it draws both a frame and a centred caption; the children
// are then laid over it.
QWidget *BuildPanel(const TControlDesign &Control, QWidget *Parent) {
  auto *Panel = new QLabel(vcl::DrawnCaption(Control.Caption), Parent);
  Panel->setAlignment(Qt::AlignCenter);
  Panel->setAutoFillBackground(true);
  Panel->setFrameShape(Control.Bevel == TControlDesign::None ? QFrame::NoFrame : QFrame::Panel);
  Panel->setFrameShadow(Control.Bevel == TControlDesign::Lowered ? QFrame::Sunken : QFrame::Raised);
  BuildChildren(Control, Panel);
  return Panel;
}

// A control of a class the view does not draw: a box with its name and class.
QWidget *BuildPlaceholder(const TControlDesign &Control, QWidget *Parent) {
  const bool Small = Control.Kind == TControlKind::NonVisual;
  // A non-visual component gets three letters of its class after the first, so "TTimer" shows as
  // "Tim"; the tooltip carries the full name and class.
  auto *Box = new QLabel(Small ? QString::fromStdString(Control.ClassName).mid(1, 3)
                               : QString::fromStdString(Control.Name + ": " + Control.ClassName),
                         Parent);
  Box->setAlignment(Qt::AlignCenter);
  Box->setWordWrap(!Small);
  Box->setFrameShape(Small ? QFrame::Panel : QFrame::Box);
  Box->setFrameShadow(QFrame::Raised);
  Box->setToolTip(QString::fromStdString(Control.Name + ": " + Control.ClassName));
  QPalette Palette = Box->palette();
  Palette.setColor(QPalette::WindowText, QColor(0x60, 0x60, 0x60));
  Box->setPalette(Palette);
  if (!Small)
    BuildChildren(Control, Box);
  return Box;
}

// Containers build their own children inside their case. The kinds that leave the switch, among
// them a tab sheet found outside a page control, end up as placeholders.
QWidget *BuildWidget(const TControlDesign &Control, QWidget *Parent) {
  switch (Control.Kind) {
  case TControlKind::Button:
    return new QPushButton(Control.Caption, Parent);
  case TControlKind::Label: {
    auto *Label = new QLabel(vcl::DrawnCaption(Control.Caption), Parent);
    Label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return Label;
  }
  case TControlKind::Edit: {
    auto *Edit = new QLineEdit(Control.Caption, Parent);
    Edit->setReadOnly(true);
    // Setting the text leaves the cursor at its end, which would scroll a long text so that its
    // beginning is cut off.
    Edit->setCursorPosition(0);
    return Edit;
  }
  case TControlKind::Memo: {
    auto *Memo = new QPlainTextEdit(Control.Lines.join('\n'), Parent);
    Memo->setReadOnly(true);
    return Memo;
  }
  case TControlKind::CheckBox: {
    auto *CheckBox = new QCheckBox(Control.Caption, Parent);
    CheckBox->setChecked(Control.Checked);
    return CheckBox;
  }
  case TControlKind::RadioButton: {
    auto *Radio = new QRadioButton(Control.Caption, Parent);
    // Each is drawn as the file says, not as its neighbours would make it.
    Radio->setAutoExclusive(false);
    Radio->setChecked(Control.Checked);
    return Radio;
  }
  case TControlKind::ComboBox: {
    auto *Combo = new QComboBox(Parent);
    Combo->addItems(Control.Lines);
    // The combo box has a line edit only once it is editable, so this must come before the next
    // line. An editable box can also show a text that is not among its items.
    Combo->setEditable(true);
    Combo->lineEdit()->setReadOnly(true);
    const bool Picked = Control.ItemIndex >= 0 && Control.ItemIndex < Control.Lines.size();
    // The index is set before the edit text, because changing the index rewrites that text. With 3
    // lines and an index of 3, nothing is picked and the caption is shown instead.
    Combo->setCurrentIndex(Picked ? Control.ItemIndex : -1);
    Combo->setEditText(Picked ? Control.Lines[Control.ItemIndex] : Control.Caption);
    return Combo;
  }
  case TControlKind::ListBox: {
    auto *List = new QListWidget(Parent);
    List->addItems(Control.Lines);
    if (Control.ItemIndex >= 0 && Control.ItemIndex < Control.Lines.size())
      List->setCurrentRow(Control.ItemIndex);
    return List;
  }
  case TControlKind::Panel:
    return BuildPanel(Control, Parent);
  case TControlKind::GroupBox: {
    auto *Group = new QGroupBox(Control.Caption, Parent);
    BuildChildren(Control, Group);
    return Group;
  }
  case TControlKind::RadioGroup:
    return BuildRadioGroup(Control, Parent);
  case TControlKind::PageControl:
    return BuildPageControl(Control, Parent);
  case TControlKind::Form:
  case TControlKind::TabSheet:
  case TControlKind::Other:
  case TControlKind::NonVisual:
    break;
  }
  return BuildPlaceholder(Control, Parent);
}

// Name, class and bounds are set here for every kind, after the widget and its children exist. The
// class is kept as a property because the Qt widget's own class says nothing of it.
QWidget *BuildControl(const TControlDesign &Control, QWidget *Parent) {
  QWidget *Widget = BuildWidget(Control, Parent);
  Widget->setObjectName(QString::fromStdString(Control.Name));
  Widget->setProperty("dfmClass", QString::fromStdString(Control.ClassName));
  Widget->setGeometry(Control.Bounds);
  return Widget;
}

} // namespace

std::unique_ptr<QWidget> BuildFormSurface(const TControlDesign &Form) {
  // The form's frame: borders of 4 and a caption bar of 19 around the client.
  auto Frame = std::make_unique<QFrame>();
  Frame->setObjectName(QString::fromStdString(Form.Name));
  Frame->setProperty("dfmClass", QString::fromStdString(Form.ClassName));
  Frame->setFrameShape(QFrame::Panel);
  Frame->setFrameShadow(QFrame::Raised);
  Frame->setLineWidth(2);
  // Its own colours, not those of the pane it sits in.
  Frame->setBackgroundRole(QPalette::Window);
  Frame->setForegroundRole(QPalette::WindowText);
  // The extra 8 is a border of 4 on either side; the extra 27 is 4 + 19 above the client and 4
  // below. A client of 300 by 200 gives a frame of 308 by 227.
  Frame->setFixedSize(Form.Bounds.width() + 8, Form.Bounds.height() + 27);
  QFont Font(Form.FontName.isEmpty() ? QStringLiteral("MS Sans Serif") : Form.FontName);
  Font.setPixelSize(Form.FontPixels);
  Frame->setFont(Font);

  auto *Caption = new QLabel(" " + Form.Caption, Frame.get());
  Caption->setObjectName("FormCaptionBar");
  // 18 high from 4 ends at 22, one pixel short of the client, which starts at 23.
  Caption->setGeometry(4, 4, Form.Bounds.width(), 18);
  Caption->setAutoFillBackground(true);
  QPalette CaptionColours = Caption->palette();
  CaptionColours.setColor(QPalette::Window, QColor(0x00, 0x00, 0x80));
  CaptionColours.setColor(QPalette::WindowText, Qt::white);
  Caption->setPalette(CaptionColours);
  QFont Bold = Font;
  Bold.setBold(true);
  Caption->setFont(Bold);

  auto *Client = new QWidget(Frame.get());
  Client->setObjectName("FormClient");
  Client->setGeometry(4, 23, Form.Bounds.width(), Form.Bounds.height());
  Client->setAutoFillBackground(true);
  BuildChildren(Form, Client);
  // Drawn, not used: no control takes the focus or the keyboard.
  for (QWidget *Child : Frame->findChildren<QWidget *>())
    Child->setFocusPolicy(Qt::NoFocus);
  // Mouse events pass by the frame and everything in it, to whatever lies behind.
  Frame->setAttribute(Qt::WA_TransparentForMouseEvents);
  return Frame;
}

// The widgets are made without a parent; the stacked widget and the layouts give them one further
// down.
TFormView::TFormView(QWidget *Parent)
    : QWidget(Parent), FTitle(new QLabel), FAsForm(new QToolButton), FAsText(new QToolButton),
      FPages(new QStackedWidget), FScroll(new QScrollArea), FText(new QPlainTextEdit) {
  setObjectName("FormView");
  FTitle->setObjectName("FormViewTitle");
  FTitle->setWordWrap(true);
  FAsForm->setObjectName("FormViewAsForm");
  FAsForm->setText("Form");
  FAsForm->setToolTip("Show the form as the form");
  FAsText->setObjectName("FormViewAsText");
  FAsText->setText("Text");
  FAsText->setToolTip("Show the form file's text");
  auto *Group = new QButtonGroup(this);
  for (QToolButton *Button : {FAsForm, FAsText}) {
    Button->setCheckable(true);
    Button->setAutoRaise(true);
    Group->addButton(Button);
  }
  // The signal is clicked, not toggled, so that UpdateHeader can set the check marks without
  // coming back into ShowText.
  connect(FAsForm, &QToolButton::clicked, this, [this] { ShowText(false); });
  connect(FAsText, &QToolButton::clicked, this, [this] { ShowText(true); });
  FScroll->setObjectName("FormViewDrawing");
  FScroll->setAccessibleName("Form drawing");
  FScroll->setAlignment(Qt::AlignCenter);
  FScroll->setBackgroundRole(QPalette::Dark);
  FText->setObjectName("FormViewText");
  FText->setAccessibleName("Form file text");
  FText->setReadOnly(true);
  FText->setLineWrapMode(QPlainTextEdit::NoWrap);
  FText->setFont(FixedWidthFont());
  FText->setPlaceholderText("No form is shown (a module's ShowForm shows its form here)");
  FPages->addWidget(FScroll);
  FPages->addWidget(FText);
  auto *Header = new QHBoxLayout;
  Header->setContentsMargins(4, 2, 4, 2);
  Header->addWidget(FTitle, 1);
  Header->addWidget(FAsForm);
  Header->addWidget(FAsText);
  auto *Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  Layout->addLayout(Header);
  Layout->addWidget(FPages, 1);
  Clear();
}

void TFormView::Clear() {
  FFileName.clear();
  FShownText.clear();
  FReason.clear();
  FText->clear();
  delete FScroll->takeWidget();
  FSurface = nullptr;
  UpdateHeader();
}

// The text page is filled before parsing, so that it is ready whether or not the form can be
// drawn.
void TFormView::ShowFormFile(const std::string &FileName, const std::string &Text) {
  if (FileName == FFileName && Text == FShownText)
    return;
  FFileName = FileName;
  FShownText = Text;
  FText->setPlainText(vcl::FromAnsiLines(Text));
  // takeWidget gives ownership back to the caller, so the old surface must be deleted here; with
  // none there it returns null, which delete accepts.
  delete FScroll->takeWidget();
  FSurface = nullptr;
  FReason.clear();
  TDfmObject Root;
  TControlDesign Form;
  std::string Error;
  if (!ParseDfmText(Text, Root, Error) || !ReadFormDesign(Root, Form, Error)) {
    FReason = QString::fromStdString(Error);
  } else {
    std::unique_ptr<QWidget> Surface = BuildFormSurface(Form);
    FSurface = Surface.get();
    // The scroll area owns the surface from here on; FSurface only points at it and must be reset
    // whenever it is taken out.
    FScroll->setWidget(Surface.release());
  }
  UpdateHeader();
}

// The choice outlives the form shown: a file that cannot be drawn shows its text without changing
// it, and the next one that can is drawn again.
void TFormView::ShowText(bool Text) {
  FWantText = Text;
  UpdateHeader();
}

bool TFormView::ShowsDrawing() const { return FPages->currentWidget() == FScroll; }

void TFormView::UpdateHeader() {
  const bool Drawn = FSurface != nullptr;
  const bool AsText = FWantText || !Drawn;
  FPages->setCurrentWidget(AsText ? static_cast<QWidget *>(FText) : FScroll);
  FAsForm->setEnabled(Drawn);
  FAsText->setEnabled(!FFileName.empty());
  // The checked button of an exclusive group cannot be unchecked directly. When the text comes
  // forward, this call may do nothing, and checking the other button below clears this one.
  FAsForm->setChecked(!AsText);
  FAsText->setChecked(AsText);
  const QString File = QFileInfo(QString::fromStdString(FFileName)).fileName();
  if (FFileName.empty())
    FTitle->setText("No form");
  else if (!FReason.isEmpty())
    FTitle->setText(File + ": cannot show the form (" + FReason + "); this is its text");
  else
    FTitle->setText(File);
}

} // namespace ide
