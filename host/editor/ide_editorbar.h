// A bar under the editor pane that works on the front editor (find and
// replace, go to line). Esc closes it and gives the editor the keyboard back.
#pragma once

#include <QWidget>

#include <functional>

namespace ide {

class TCodeEditor;

class TEditorBar : public QWidget {
public:
  // Front answers the editor to work on, or null when none is open.
  explicit TEditorBar(std::function<TCodeEditor *()> Front, QWidget *Parent = nullptr);

protected:
  TCodeEditor *Front() const { return FFront(); }
  // Hides the bar; the front editor takes the keyboard.
  void Dismiss();
  void keyPressEvent(QKeyEvent *Event) override;

private:
  std::function<TCodeEditor *()> FFront;
};

} // namespace ide
