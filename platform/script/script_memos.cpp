/*
 * Reads and replaces the text of multi-line editors, a QTextEdit through its own calls and other
 * widgets through a Qt user property named plainText.
 */
#include "script_memos.h"

#include <QMetaProperty>
#include <QTextEdit>

namespace script {

namespace {

QMetaProperty PlainTextProperty(const QWidget *Control) {
  const QMetaProperty Property = Control ? Control->metaObject()->userProperty() : QMetaProperty();
  return Property.isValid() && qstrcmp(Property.name(), "plainText") == 0 ? Property : QMetaProperty();
}

} // namespace

bool IsTextEditor(const QWidget *Control) {
  // QTextEdit needs the cast because its user property is html; a null Control fails both tests
  // and gives false.
  return qobject_cast<const QTextEdit *>(Control) || PlainTextProperty(Control).isValid();
}

QString TextEditorText(const QWidget *Control) {
  if (auto *Rich = qobject_cast<const QTextEdit *>(Control))
    return Rich->toPlainText();
  return PlainTextProperty(Control).read(Control).toString();
}

bool IsTextEditorReadOnly(const QWidget *Control) { return Control->property("readOnly").toBool(); }

void SetTextEditorText(QWidget *Control, const QString &Text) {
  if (auto *Rich = qobject_cast<QTextEdit *>(Control)) {
    Rich->setPlainText(Text);
    return;
  }
  // On a control IsTextEditor refuses, the property is invalid and this changes nothing.
  PlainTextProperty(Control).write(Control, Text);
}

} // namespace script
