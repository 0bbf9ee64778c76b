// Search > Go to Line Number: a bar under the editor pane that puts the front
// editor's cursor on a line.
#pragma once

#include "ide_editorbar.h"

class QLabel;
class QLineEdit;

namespace ide {

class TGoToLineBar : public TEditorBar {
  Q_OBJECT
public:
  explicit TGoToLineBar(std::function<TCodeEditor *()> Front, QWidget *Parent = nullptr);

  // Shows the bar with the current line's number selected.
  void Open();
  // Goes to the typed line and closes; false (and says why) when the front
  // file has no such line.
  bool GoClick();
  QString Result() const;

private:
  QLineEdit *FLine;
  QLabel *FResult;
};

} // namespace ide
