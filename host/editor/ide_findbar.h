// Search > Find and Replace: a bar under the editor pane that finds and
// replaces in the front editor.
#pragma once

#include "ide_editor.h"
#include "ide_editorbar.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ide {

class TFindBar : public TEditorBar {
  Q_OBJECT
public:
  // Front answers the editor to search, or null when none is open.
  explicit TFindBar(std::function<TCodeEditor *()> Front, QWidget *Parent = nullptr);

  // Shows the bar with the find text selected; Replace also shows the
  // replace row. The text starts as the front editor's selection, if any.
  void Open(bool Replace);
  // Search > Find Next: the last search again; opens the bar when there was none.
  void FindNextClick();
  void ReplaceClick();
  void ReplaceAllClick();
  TFindOptions Options() const;
  // What the last action found, for the user ("not found").
  QString Result() const;

signals:
  // The front editor's text was changed by a replace.
  void Edited();

private:
  void Say(const QString &Text);

  QLineEdit *FFind;
  QLineEdit *FReplace;
  QCheckBox *FMatchCase;
  QCheckBox *FWholeWords;
  QCheckBox *FBackwards;
  QWidget *FReplaceRow;
  QLabel *FResult;
};

} // namespace ide
