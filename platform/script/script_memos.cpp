#include "script_memos.h"

#include <QMetaProperty>
#include <QTextEdit>

namespace script {

namespace {

QMetaProperty PlainTextProperty(const QWidget *W) {
  const QMetaProperty P = W ? W->metaObject()->userProperty() : QMetaProperty();
  return P.isValid() && qstrcmp(P.name(), "plainText") == 0 ? P : QMetaProperty();
}

} // namespace

bool IsTextEditor(const QWidget *W) {
  return qobject_cast<const QTextEdit *>(W) || PlainTextProperty(W).isValid();
}

QString TextEditorText(const QWidget *W) {
  if (auto *T = qobject_cast<const QTextEdit *>(W))
    return T->toPlainText();
  return PlainTextProperty(W).read(W).toString();
}

bool IsTextEditorReadOnly(const QWidget *W) { return W->property("readOnly").toBool(); }

void SetTextEditorText(QWidget *W, const QString &Text) {
  if (auto *T = qobject_cast<QTextEdit *>(W)) {
    T->setPlainText(Text);
    return;
  }
  PlainTextProperty(W).write(W, Text);
}

} // namespace script
