// The IDE's tool windows for add-in authors: the live call trace, the ledger of
// live interfaces and the fault injection switches.
#pragma once

#include "ide_proxies.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTableWidget;
class QTimer;

namespace vcl {
class TLogMemo;
}

namespace ide {

class TTraceText;

// Shows the trace as it grows. It looks for new lines a few times a second
// rather than repainting on every call, so tracing costs the API nothing
// visible; a line is formatted only once it is in view (or about to leave
// the tracer), so the window opens on a million calls as on a few. Its
// Record calls box turns the recording itself off and on.
class TTraceWindow : public QWidget {
  Q_OBJECT
public:
  explicit TTraceWindow(TApiLayer &Layer, QWidget *Parent = nullptr);
  // Brings the text up to date now (the timer does it otherwise).
  Q_INVOKABLE void Refresh();

protected:
  // Opening shows the calls so far at once, not at the next poll.
  void showEvent(QShowEvent *Event) override;

private:
  void Rebuild();
  // Every kept line, formatted only where it is looked at.
  void ShowWholeTrace();
  // The lines the filter lets through, formatted as they come.
  void ShowFilteredTrace();
  TApiLayer &FLayer;
  QCheckBox *FRecord;
  QLineEdit *FFilter;
  vcl::TLogMemo *FText;
  TTraceText *FTrace = nullptr; // the text FText shows while no filter is set

  std::uint64_t FShownGeneration = 0;
  std::uint64_t FShownLines = 0; // the next line to show
};

class TLedgerWindow : public QWidget {
  Q_OBJECT
public:
  explicit TLedgerWindow(QWidget *Parent = nullptr);
  void Refresh();

private:
  QTableWidget *FTable;
  QPlainTextEdit *FFaults;
};

class TFaultWindow : public QWidget {
  Q_OBJECT
public:
  explicit TFaultWindow(TFaults &Faults, QWidget *Parent = nullptr);
  void Refresh();

private:
  TFaults &FFaults;
  QListWidget *FList;
  bool FFilling = false;
};

} // namespace ide
