/*
 * Asks its callback for the editor at each use and keeps no pointer to one; with none open, Esc
 * still hides the bar.
 */
#include "ide_editorbar.h"

#include "ide_editor.h"

#include <QKeyEvent>

namespace ide {

TEditorBar::TEditorBar(std::function<TCodeEditor *()> Front, QWidget *Parent)
    : QWidget(Parent), FFront(std::move(Front)) {}

void TEditorBar::Dismiss() {
  hide();
  if (TCodeEditor *Editor = Front())
    Editor->setFocus();
}

void TEditorBar::keyPressEvent(QKeyEvent *Event) {
  if (Event->key() == Qt::Key_Escape)
    Dismiss();
  else
    QWidget::keyPressEvent(Event);
}

} // namespace ide
