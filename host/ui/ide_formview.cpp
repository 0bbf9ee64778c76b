#include "ide_formview.h"

#include "ide_fixedfont.h"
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

// A label's caption as the class library shows it: '&' marks the next
// character, '&&' is one ampersand.
QString WithoutAccelerator(const QString &Caption) {
  QString Out;
  for (qsizetype I = 0; I < Caption.size(); ++I) {
    if (Caption[I] == u'&' && I + 1 < Caption.size())
      ++I;
    Out += Caption[I];
  }
  return Out;
}

QWidget *BuildControl(const TControlDesign &C, QWidget *Parent);

void BuildChildren(const TControlDesign &C, QWidget *Parent) {
  for (const TControlDesign &Child : C.Children)
    BuildControl(Child, Parent);
}

QWidget *BuildPageControl(const TControlDesign &C, QWidget *Parent) {
  auto *Tabs = new QTabWidget(Parent);
  for (const TControlDesign &Child : C.Children) {
    if (Child.Kind != TControlKind::TabSheet) {
      BuildControl(Child, Tabs);
      continue;
    }
    auto *Sheet = new QWidget;
    Sheet->setObjectName(QString::fromStdString(Child.Name));
    BuildChildren(Child, Sheet);
    Tabs->addTab(Sheet, Child.Caption);
    if (Child.Name == C.ActivePage)
      Tabs->setCurrentWidget(Sheet);
  }
  return Tabs;
}

QWidget *BuildRadioGroup(const TControlDesign &C, QWidget *Parent) {
  auto *Box = new QGroupBox(C.Caption, Parent);
  // The items share the box's height below its caption, one column.
  const int Count = std::max<int>(1, int(C.Lines.size()));
  const int Step = std::max(1, (C.Bounds.height() - 20) / Count);
  for (int I = 0; I < C.Lines.size(); ++I) {
    auto *Item = new QRadioButton(C.Lines[I], Box);
    Item->setObjectName(QString::fromStdString(C.Name) + "_Item" + QString::number(I));
    Item->setGeometry(8, 16 + I * Step, std::max(0, C.Bounds.width() - 16), std::min(Step, 17));
    Item->setChecked(I == C.ItemIndex);
  }
  BuildChildren(C, Box);
  return Box;
}

QWidget *BuildPanel(const TControlDesign &C, QWidget *Parent) {
  auto *Panel = new QLabel(WithoutAccelerator(C.Caption), Parent);
  Panel->setAlignment(Qt::AlignCenter);
  Panel->setAutoFillBackground(true);
  Panel->setFrameShape(C.Bevel == TControlDesign::None ? QFrame::NoFrame : QFrame::Panel);
  Panel->setFrameShadow(C.Bevel == TControlDesign::Lowered ? QFrame::Sunken : QFrame::Raised);
  BuildChildren(C, Panel);
  return Panel;
}

// A control of a class the view does not draw: a box with its name and class.
QWidget *BuildPlaceholder(const TControlDesign &C, QWidget *Parent) {
  const bool Small = C.Kind == TControlKind::NonVisual;
  auto *Box = new QLabel(Small ? QString::fromStdString(C.ClassName).mid(1, 3)
                               : QString::fromStdString(C.Name + ": " + C.ClassName),
                         Parent);
  Box->setAlignment(Qt::AlignCenter);
  Box->setWordWrap(!Small);
  Box->setFrameShape(Small ? QFrame::Panel : QFrame::Box);
  Box->setFrameShadow(QFrame::Raised);
  Box->setToolTip(QString::fromStdString(C.Name + ": " + C.ClassName));
  QPalette P = Box->palette();
  P.setColor(QPalette::WindowText, QColor(0x60, 0x60, 0x60));
  Box->setPalette(P);
  if (!Small)
    BuildChildren(C, Box);
  return Box;
}

QWidget *BuildWidget(const TControlDesign &C, QWidget *Parent) {
  switch (C.Kind) {
  case TControlKind::Button:
    return new QPushButton(C.Caption, Parent);
  case TControlKind::Label: {
    auto *L = new QLabel(WithoutAccelerator(C.Caption), Parent);
    L->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return L;
  }
  case TControlKind::Edit: {
    auto *E = new QLineEdit(C.Caption, Parent);
    E->setReadOnly(true);
    E->setCursorPosition(0);
    return E;
  }
  case TControlKind::Memo: {
    auto *M = new QPlainTextEdit(C.Lines.join('\n'), Parent);
    M->setReadOnly(true);
    return M;
  }
  case TControlKind::CheckBox: {
    auto *B = new QCheckBox(C.Caption, Parent);
    B->setChecked(C.Checked);
    return B;
  }
  case TControlKind::RadioButton: {
    auto *B = new QRadioButton(C.Caption, Parent);
    // Each is drawn as the file says, not as its neighbours would make it.
    B->setAutoExclusive(false);
    B->setChecked(C.Checked);
    return B;
  }
  case TControlKind::ComboBox: {
    auto *B = new QComboBox(Parent);
    B->addItems(C.Lines);
    B->setEditable(true);
    B->lineEdit()->setReadOnly(true);
    const bool Picked = C.ItemIndex >= 0 && C.ItemIndex < C.Lines.size();
    B->setCurrentIndex(Picked ? C.ItemIndex : -1);
    B->setEditText(Picked ? C.Lines[C.ItemIndex] : C.Caption);
    return B;
  }
  case TControlKind::ListBox: {
    auto *L = new QListWidget(Parent);
    L->addItems(C.Lines);
    if (C.ItemIndex >= 0 && C.ItemIndex < C.Lines.size())
      L->setCurrentRow(C.ItemIndex);
    return L;
  }
  case TControlKind::Panel:
    return BuildPanel(C, Parent);
  case TControlKind::GroupBox: {
    auto *G = new QGroupBox(C.Caption, Parent);
    BuildChildren(C, G);
    return G;
  }
  case TControlKind::RadioGroup:
    return BuildRadioGroup(C, Parent);
  case TControlKind::PageControl:
    return BuildPageControl(C, Parent);
  case TControlKind::Form:
  case TControlKind::TabSheet:
  case TControlKind::Other:
  case TControlKind::NonVisual:
    break;
  }
  return BuildPlaceholder(C, Parent);
}

QWidget *BuildControl(const TControlDesign &C, QWidget *Parent) {
  QWidget *W = BuildWidget(C, Parent);
  W->setObjectName(QString::fromStdString(C.Name));
  W->setProperty("dfmClass", QString::fromStdString(C.ClassName));
  W->setGeometry(C.Bounds);
  return W;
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
  Frame->setFixedSize(Form.Bounds.width() + 8, Form.Bounds.height() + 27);
  QFont Font(Form.FontName.isEmpty() ? QStringLiteral("MS Sans Serif") : Form.FontName);
  Font.setPixelSize(Form.FontPixels);
  Frame->setFont(Font);

  auto *Caption = new QLabel(" " + Form.Caption, Frame.get());
  Caption->setObjectName("FormCaptionBar");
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
  for (QWidget *W : Frame->findChildren<QWidget *>())
    W->setFocusPolicy(Qt::NoFocus);
  Frame->setAttribute(Qt::WA_TransparentForMouseEvents);
  return Frame;
}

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
  for (QToolButton *B : {FAsForm, FAsText}) {
    B->setCheckable(true);
    B->setAutoRaise(true);
    Group->addButton(B);
  }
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
  auto *L = new QVBoxLayout(this);
  L->setContentsMargins(0, 0, 0, 0);
  L->setSpacing(0);
  L->addLayout(Header);
  L->addWidget(FPages, 1);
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

void TFormView::ShowFormFile(const std::string &FileName, const std::string &Text) {
  if (FileName == FFileName && Text == FShownText)
    return;
  FFileName = FileName;
  FShownText = Text;
  FText->setPlainText(vcl::FromAnsiLines(Text));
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
    FScroll->setWidget(Surface.release());
  }
  UpdateHeader();
}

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
