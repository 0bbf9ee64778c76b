// The form pane: the form on show drawn as the form, its controls at their
// places with their captions, read-only; its text one click away. A form
// file that cannot be drawn is shown as text with the reason.
#pragma once

#include "ide_formdesign.h"

#include <QWidget>

#include <memory>
#include <string>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace ide {

// Builds the widgets that draw a form: a frame with the caption bar and the
// client area holding the controls, each named as in the form file. The
// widgets take no input.
std::unique_ptr<QWidget> BuildFormSurface(const TControlDesign &Form);

class TFormView : public QWidget {
  Q_OBJECT
public:
  explicit TFormView(QWidget *Parent = nullptr);

  // Shows a form file's text; nothing is redrawn when it is what is shown.
  void ShowFormFile(const std::string &FileName, const std::string &Text);
  void Clear();
  // The text page instead of the drawing, or back.
  void ShowText(bool Text);

  bool ShowsDrawing() const;
  // Why the form is shown as text; empty when it is drawn.
  QString Reason() const { return FReason; }
  // The drawn form, or null.
  QWidget *Surface() const { return FSurface; }
  QPlainTextEdit *TextView() const { return FText; }

private:
  void UpdateHeader();

  QLabel *FTitle;
  QToolButton *FAsForm;
  QToolButton *FAsText;
  QStackedWidget *FPages;
  QScrollArea *FScroll;
  QPlainTextEdit *FText;
  QWidget *FSurface = nullptr; // owned by the scroll area
  std::string FFileName;
  std::string FShownText;
  QString FReason;
  bool FWantText = false;
};

} // namespace ide
