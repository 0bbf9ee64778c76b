// The keys a script names: "Esc", "Enter", "Ctrl+End", "Shift+Down",
// "Ctrl+Shift+Left", "Ctrl+A", or one character, typed as such. The runner
// presses what a name stands for and the recorder names what was pressed, so
// the two read one table.
#pragma once

#include <QString>

#include <optional>

namespace script {

struct TKeyPress {
  int Key = 0;
  Qt::KeyboardModifiers Modifiers{};
  // What the key types, as the window system would give it ("\r" for Enter).
  QString Text{};
};

// The press a key's name stands for, or nothing for a name no key has.
std::optional<TKeyPress> ParseKey(const QString &Name);
// The name of a press of Key with Modifiers (the keypad's mark ignored), or
// nothing when a script cannot name it: a modifier alone, a key the table has
// no name for, or a character that is typed (that is text, not a key).
std::optional<QString> KeyName(int Key, Qt::KeyboardModifiers Modifiers);
// Shift, Ctrl, Alt and their like, which a script presses only with a key.
bool IsModifierKey(int Key);
// The press that types Character, as a keyboard would send it.
TKeyPress TypedKey(QChar Character);
// Whether what a key typed with these modifiers is text for a control (not a
// command such as Ctrl+C, nor a control character such as Enter's).
bool IsTypedCharacter(const QString &Text, Qt::KeyboardModifiers Modifiers);

} // namespace script
