/*
 * Builds three top-level windows over the API layer's diagnostics. The trace and ledger windows
 * poll on timers and skip the work while hidden, while the fault window passes a tick on as soon
 * as it is made. The trace window works in two modes: without a filter the memo reads the tracer
 * through a TTraceText, and with one it receives copies of the matching lines. Changing the filter
 * goes through Rebuild, which forgets the progress of both modes before Refresh picks one.
 */
#include "ide_toolwindows.h"

#include "ide_fixedfont.h"
#include "ide_ledger.h"
#include "ide_tracetext.h"
#include "vcl_logmemo.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace ide {

// The controls are made without a parent; the layout installed on the window hands them to it, and
// they are destroyed with it.
TTraceWindow::TTraceWindow(TApiLayer &Layer, QWidget *Parent)
    : QWidget(Parent, Qt::Window), FLayer(Layer), FRecord(new QCheckBox("&Record calls")),
      FFilter(new QLineEdit), FText(new vcl::TLogMemo) {
  setObjectName("TraceWindow");
  setWindowTitle("API Trace");
  resize(640, 400);
  FFilter->setObjectName("TraceFilter");
  FFilter->setPlaceholderText("Show only lines containing...");
  FText->setObjectName("TraceText");
  FText->setAccessibleName("Calls traced");
  FText->setReadOnly(true);
  FText->SetWordWrap(false);
  FText->setFont(FixedWidthFont());
  auto *Clear = new QPushButton("Clear");
  Clear->setObjectName("TraceClear");
  // Off, a call costs what the host's own does; the faults still apply.
  FRecord->setObjectName("TraceRecord");
  // Set before toggled is connected, so taking over the current state writes nothing back.
  FRecord->setChecked(FLayer.Tracing);
  FRecord->setToolTip(
      "Record every call the packages make (and write it to the trace file, if one is named)");
  connect(FRecord, &QCheckBox::toggled, this, [this](bool On) { FLayer.Tracing = On; });
  auto *Top = new QHBoxLayout;
  Top->addWidget(FRecord);
  auto *FilterLabel = new QLabel("Filter:");
  FilterLabel->setBuddy(FFilter);
  Top->addWidget(FilterLabel);
  Top->addWidget(FFilter);
  Top->addWidget(Clear);
  auto *Layout = new QVBoxLayout(this);
  Layout->addLayout(Top);
  Layout->addWidget(FText);
  // Lines already in the memo were chosen by the previous filter, so the text starts over.
  connect(FFilter, &QLineEdit::textChanged, this, &TTraceWindow::Rebuild);
  connect(Clear, &QPushButton::clicked, this, [this] {
    // The tracer is emptied first, or Rebuild would bring the old lines straight back.
    FLayer.Tracer.Clear();
    Rebuild();
  });
  auto *Timer = new QTimer(this);
  connect(Timer, &QTimer::timeout, this, [this] {
    if (isVisible())
      Refresh();
  });
  // Four polls a second; showEvent catches up on what was skipped while hidden.
  Timer->start(250);
}

void TTraceWindow::showEvent(QShowEvent *Event) {
  // The flag belongs to the layer and may have changed since the box last showed it.
  FRecord->setChecked(FLayer.Tracing);
  Refresh();
  QWidget::showEvent(Event);
}

void TTraceWindow::Rebuild() {
  FText->Clear();
  // The memo owns the text and FTrace merely points at it, so the pointer is dropped with the
  // contents. A null FTrace makes ShowWholeTrace build a new text, and the zeros below make
  // ShowFilteredTrace begin again.
  FTrace = nullptr;
  FShownLines = 0;
  FShownGeneration = 0;
  Refresh();
}

void TTraceWindow::Refresh() {
  if (FFilter->text().isEmpty())
    ShowWholeTrace();
  else
    ShowFilteredTrace();
}

void TTraceWindow::ShowWholeTrace() {
  // Having no text yet is treated like having lost it: both end in a new text, scrolled to its
  // end.
  switch (FTrace ? FTrace->Update() : TTraceText::TChange::Lost) {
  case TTraceText::TChange::Same:
    return;
  case TTraceText::TChange::Grew:
    FText->TextAppended();
    return;
  case TTraceText::TChange::Lost: {
    auto Text = std::make_unique<TTraceText>(FLayer.Tracer);
    // The pointer is taken before the move below, which leaves Text empty.
    FTrace = Text.get();
    FText->SetText(std::move(Text));
    FText->ScrollToEnd();
    return;
  }
  }
}

void TTraceWindow::ShowFilteredTrace() {
  const TTracer &Tracer = FLayer.Tracer;
  // An unchanged generation means nothing to add, so an idle poll ends here.
  if (Tracer.Generation() == FShownGeneration)
    return;
  // The trace only grows, unless it was cleared or lines not shown yet went.
  const std::uint64_t First = Tracer.First(), End = Tracer.End();
  if (FShownLines < First || FShownLines > End ||
      Tracer.Generation() - FShownGeneration != End - FShownLines) {
    FText->Clear();
    FShownLines = First;
  }
  const QString Filter = FFilter->text();
  for (std::uint64_t N = FShownLines; N < End; ++N) {
    const std::string Line = Tracer.Line(N);
    if (QString::fromStdString(Line).contains(Filter, Qt::CaseInsensitive))
      FText->Add(Line);
  }
  // Recorded whether or not lines matched, so rejected lines are not formatted again on the next
  // poll.
  FShownLines = End;
  FShownGeneration = Tracer.Generation();
}

TLedgerWindow::TLedgerWindow(QWidget *Parent)
    : QWidget(Parent, Qt::Window), FTable(new QTableWidget(0, 5)), FFaults(new QPlainTextEdit) {
  setObjectName("LedgerWindow");
  setWindowTitle("Live Interfaces");
  resize(640, 400);
  FTable->setObjectName("LedgerTable");
  FTable->setAccessibleName("Live interfaces");
  // Refresh fills its cells in this order and finds the holder's cell by its position, 3.
  FTable->setHorizontalHeaderLabels({"Id", "Interface", "References", "Held by", "Obtained by"});
  FTable->horizontalHeader()->setStretchLastSection(true);
  FTable->verticalHeader()->hide();
  FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FFaults->setObjectName("LedgerFaults");
  FFaults->setAccessibleName("Releases past zero and calls on released interfaces");
  FFaults->setReadOnly(true);
  FFaults->setMaximumHeight(90);
  FFaults->setPlaceholderText("No release past zero so far");
  auto *Refresh = new QPushButton("Refresh");
  auto *Layout = new QVBoxLayout(this);
  Layout->addWidget(FTable);
  Layout->addWidget(FFaults);
  Layout->addWidget(Refresh, 0, Qt::AlignRight);
  connect(Refresh, &QPushButton::clicked, this, &TLedgerWindow::Refresh);
  auto *Timer = new QTimer(this);
  connect(Timer, &QTimer::timeout, this, [this] {
    // The local button named Refresh hides the method here, hence the explicit this.
    if (isVisible())
      this->Refresh();
  });
  Timer->start(1000);
}

void TLedgerWindow::Refresh() {
  const auto Live = TLedger::Instance().Live();
  // Rows have to exist before setItem can fill them; a shorter list drops the surplus rows.
  FTable->setRowCount(int(Live.size()));
  for (int Row = 0; Row < int(Live.size()); ++Row) {
    const auto &Entry = Live[std::size_t(Row)];
    // The package by its file's name, its whole path on the cell's tip.
    const QString Holder =
        Entry.Owner.empty() ? QString() : QFileInfo(QString::fromStdString(Entry.Owner)).fileName();
    const QStringList Cells = {"#" + QString::number(Entry.Id), QString::fromStdString(Entry.Kind),
                               QString::number(Entry.Count), Holder, QString::fromStdString(Entry.Origin)};
    for (int Column = 0; Column < int(Cells.size()); ++Column)
      FTable->setItem(Row, Column, new QTableWidgetItem(Cells[Column]));
    // Comes after the loop, which creates the cell that item() returns.
    FTable->item(Row, 3)->setToolTip(QString::fromStdString(Entry.Owner));
  }
  QStringList Faults;
  for (const std::string &Fault : TLedger::Instance().Faults())
    Faults << QString::fromStdString(Fault);
  FFaults->setPlainText(Faults.join('\n'));
}

TFaultWindow::TFaultWindow(TFaults &Faults, QWidget *Parent)
    : QWidget(Parent, Qt::Window), FFaults(Faults), FList(new QListWidget) {
  setObjectName("FaultWindow");
  setWindowTitle("Fault Injection");
  resize(320, 480);
  FList->setObjectName("FaultList");
  auto *Layout = new QVBoxLayout(this);
  auto *ListLabel = new QLabel("Ticked operations answer false, zero or no interface:");
  ListLabel->setBuddy(FList);
  Layout->addWidget(ListLabel);
  Layout->addWidget(FList);
  // itemChanged also fires for changes made by code, so FFilling tells a user's tick from the
  // filling in Refresh. The item's text is the operation's name and serves as the key.
  connect(FList, &QListWidget::itemChanged, this, [this](QListWidgetItem *Item) {
    if (!FFilling)
      FFaults.Set(Item->text().toStdString(), Item->checkState() == Qt::Checked);
  });
  Refresh();
}

void TFaultWindow::Refresh() {
  FFilling = true;
  FList->clear();
  for (const std::string &Op : TFaults::Known()) {
    // Passing FList adds the item at once, so the flag and check changes below already raise
    // itemChanged.
    auto *Item = new QListWidgetItem(QString::fromStdString(Op), FList);
    Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
    // A box is drawn once a check state has been set, so the unticked state is set explicitly too.
    Item->setCheckState(FFaults.Fails("", Op) ? Qt::Checked : Qt::Unchecked);
  }
  FFilling = false;
}

} // namespace ide
