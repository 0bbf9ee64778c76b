// Controls that hold lines of text a user types into: the platform's memos
// and any widget whose user property is its plain text, as the IDE's code
// editor has it. Scripts read and set them alike, and the recorder sees them.
#pragma once

#include <QString>

class QWidget;

namespace script {

bool IsTextEditor(const QWidget *Control);
// Both only for a text editor.
QString TextEditorText(const QWidget *Control);
bool IsTextEditorReadOnly(const QWidget *Control);
// Replaces the whole text, as a user's select-all and typing would.
void SetTextEditorText(QWidget *Control, const QString &Text);

} // namespace script
