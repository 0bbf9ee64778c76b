#include "script_keys.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <utility>

namespace script {

namespace {

struct TNamedKey {
  const char *Name;
  Qt::Key Key;
  const char *Text;
};

// Letters and digits are named only with Ctrl or Alt: alone, or with Shift,
// they are typed.
constexpr std::array<TNamedKey, 16> NamedKeys{{
    {"Esc", Qt::Key_Escape, "\x1b"},
    {"Enter", Qt::Key_Return, "\r"},
    {"Tab", Qt::Key_Tab, "\t"},
    {"Backspace", Qt::Key_Backspace, "\b"},
    {"Delete", Qt::Key_Delete, "\x7f"},
    {"Insert", Qt::Key_Insert, ""},
    {"Up", Qt::Key_Up, ""},
    {"Down", Qt::Key_Down, ""},
    {"Left", Qt::Key_Left, ""},
    {"Right", Qt::Key_Right, ""},
    {"Home", Qt::Key_Home, ""},
    {"End", Qt::Key_End, ""},
    {"PageUp", Qt::Key_PageUp, ""},
    {"PageDown", Qt::Key_PageDown, ""},
    {"Space", Qt::Key_Space, " "},
    // A backslash at the end of a quoted word would escape its closing quote,
    // so a script names the key instead.
    {"Backslash", Qt::Key_Backslash, "\\"},
}};

constexpr std::array<std::pair<const char *, Qt::KeyboardModifier>, 3> Modifiers{{
    {"Ctrl", Qt::ControlModifier},
    {"Alt", Qt::AltModifier},
    {"Shift", Qt::ShiftModifier},
}};

bool IsLetterOrDigitKey(int Key) {
  return (Key >= Qt::Key_A && Key <= Qt::Key_Z) || (Key >= Qt::Key_0 && Key <= Qt::Key_9);
}

} // namespace

bool IsModifierKey(int Key) {
  return Key == Qt::Key_Shift || Key == Qt::Key_Control || Key == Qt::Key_Alt || Key == Qt::Key_Meta ||
         Key == Qt::Key_AltGr || Key == Qt::Key_CapsLock || Key == Qt::Key_NumLock;
}

bool IsTypedCharacter(const QString &Text, Qt::KeyboardModifiers With) {
  // With Ctrl, Alt or Meta a key is a command, not a character; AltGr's
  // characters come without them.
  return !Text.isEmpty() &&
         std::all_of(Text.begin(), Text.end(), [](QChar Char) { return Char.isPrint(); }) &&
         !(With & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

TKeyPress TypedKey(QChar Character) {
  // Qt's codes for the Latin-1 characters are their capitals' code points.
  const QChar Upper = Character.toUpper();
  const int Key = Upper.unicode() <= 0xFF ? int(Upper.unicode()) : int(Qt::Key_unknown);
  return {Key, Qt::NoModifier, QString(Character)};
}

std::optional<TKeyPress> ParseKey(const QString &Name) {
  // One character is typed as such, a plus sign included.
  if (Name.size() == 1)
    return Name[0].isPrint() ? std::optional(TypedKey(Name[0])) : std::nullopt;
  QStringList Parts = Name.split('+');
  const QString Base = Parts.takeLast();
  TKeyPress Press;
  for (const QString &Part : Parts) {
    bool Known = false;
    for (const auto &[Word, Modifier] : Modifiers)
      if (Part == Word && !(Press.Modifiers & Modifier)) {
        Press.Modifiers |= Modifier;
        Known = true;
      }
    if (!Known)
      return std::nullopt;
  }
  for (const TNamedKey &Named : NamedKeys)
    if (Base == Named.Name) {
      Press.Key = Named.Key;
      Press.Text = Named.Text;
    }
  if (!Press.Key && Base.size() == 1 && (Press.Modifiers & (Qt::ControlModifier | Qt::AltModifier)) &&
      IsLetterOrDigitKey(Base[0].unicode()))
    Press.Key = Base[0].unicode();
  if (!Press.Key && Base.size() >= 2 && Base[0] == 'F') {
    bool Number = false;
    const int FKey = Base.mid(1).toInt(&Number);
    if (Number && FKey >= 1 && FKey <= 12 && Base.mid(1) == QString::number(FKey))
      Press.Key = Qt::Key_F1 + FKey - 1;
  }
  if (!Press.Key)
    return std::nullopt;
  // Shift+Tab comes from the window system as a back tab.
  if (Press.Key == Qt::Key_Tab && (Press.Modifiers & Qt::ShiftModifier))
    Press.Key = Qt::Key_Backtab;
  // A command types nothing.
  if (Press.Modifiers & (Qt::ControlModifier | Qt::AltModifier))
    Press.Text.clear();
  return Press;
}

std::optional<QString> KeyName(int Key, Qt::KeyboardModifiers With) {
  With &= ~Qt::KeypadModifier;
  if (IsModifierKey(Key) || (With & Qt::MetaModifier))
    return std::nullopt;
  if (Key == Qt::Key_Enter)
    Key = Qt::Key_Return;
  if (Key == Qt::Key_Backtab) {
    Key = Qt::Key_Tab;
    With |= Qt::ShiftModifier;
  }
  QString Base;
  for (const TNamedKey &Named : NamedKeys)
    if (Key == Named.Key)
      Base = Named.Name;
  const bool Command = With & (Qt::ControlModifier | Qt::AltModifier);
  if (Base.isEmpty() && Command && IsLetterOrDigitKey(Key))
    Base = QChar(Key);
  if (Base.isEmpty() && Key >= Qt::Key_F1 && Key <= Qt::Key_F12)
    Base = "F" + QString::number(Key - Qt::Key_F1 + 1);
  if (Base.isEmpty())
    return std::nullopt;
  QString Name;
  for (const auto &[Word, Modifier] : Modifiers)
    if (With & Modifier)
      Name += QString(Word) + '+';
  return Name + Base;
}

} // namespace script
