// A memo for logs: lines are added at its end at the same cost whether it
// holds ten lines or millions, the view keeps to the end while it shows the
// end, and only the rows in view are ever drawn. Unless read-only, the user
// types into it as into any memo; scripts and the recorder read and set it
// by its plain text.
#pragma once

#include "vcl_largememo.h"
#include "vcl_linestore.h"

#include <QString>

#include <string>
#include <string_view>

namespace vcl {

class TLogMemo : public TLargeMemo {
  Q_OBJECT
  Q_PROPERTY(QString plainText READ toPlainText WRITE setPlainText NOTIFY textChanged USER true)
  Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
public:
  explicit TLogMemo(QWidget *Parent = nullptr);

  // As the library's Lines.Add (8-bit text).
  void Add(std::string_view Line);
  void Clear();
  // The whole 8-bit text; line breaks may be CR LF, LF or CR.
  void SetAnsiText(std::string_view Text);

  QString toPlainText() const { return PlainText(); }
  void setPlainText(const QString &Text);
  bool isReadOnly() const { return FReadOnly; }
  void setReadOnly(bool On);

  // Where typing goes: the selection's moving end.
  TTextPos Caret() const { return Cursor(); }
  // Replaces the selection with Text, as typing or pasting it does.
  void Insert(const QString &Text);

signals:
  void textChanged();

protected:
  void paintEvent(QPaintEvent *Event) override;
  void keyPressEvent(QKeyEvent *Event) override;
  void inputMethodEvent(QInputMethodEvent *Event) override;
  void focusInEvent(QFocusEvent *Event) override;
  void focusOutEvent(QFocusEvent *Event) override;

private:
  enum class TMove { Left, Right, WordLeft, WordRight, Up, Down, PageUp, PageDown, Home, End, Top, Bottom };
  // The store the memo shows, or null when someone gave it another text.
  TLineStore *Store();
  bool Editable() { return !FReadOnly && Store(); }
  TTextPos Moved(TTextPos From, TMove How) const;
  // Moves the caret, with the anchor too unless Extend.
  void MoveCaret(TTextPos To, bool Extend);
  // Scrolls as little as brings At into view.
  void ShowPos(TTextPos At);
  void Edited(TTextPos Caret);
  void DeleteOr(TMove How);

  bool FReadOnly = false;
};

} // namespace vcl
