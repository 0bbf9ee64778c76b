/*
 * Answers the application's requests for dialogs, sound, key state and language through Qt.
 * Strings arrive in the 8-bit ANSI form and are converted with FromAnsi on the way in, and a
 * chosen file name goes back through ToAnsi. Flags, button results and language numbers keep their
 * Win32 values, so callers see no Qt types in the answers. The dialogs are modal and each call
 * returns only once its dialog is closed.
 */
#include "vcl_qtdriver.h"

#include "vcl_cp1252.h"
#include "vcl_forms.h"
#include "vcl_win32.h"

#include <QApplication>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QStringList>

namespace vcl {

QString QtFilterFromVcl(const std::string &Filter) {
  // Pairs of "description|patterns", patterns separated by ';'. Qt wants one
  // "description (patterns)" per filter with the patterns separated by spaces,
  // and reads them from the last parenthesized group: a description that
  // already names its patterns ("C++ files (*.cpp;*.h)") has that note replaced
  // by the real list, since Qt would take "*.cpp;*.h" for a single pattern.
  const QStringList Parts = FromAnsi(Filter).split('|');
  QStringList Lines;
  // Steps over whole pairs only: "Text|*.txt|" splits into three parts, and the empty third one,
  // having no partner, is left out.
  for (int I = 0; I + 1 < Parts.size(); I += 2) {
    QString Desc = Parts[I].trimmed();
    QStringList Patterns;
    for (const QString &Pattern : Parts[I + 1].split(';'))
      if (!Pattern.trimmed().isEmpty())
        Patterns << Pattern.trimmed();
    const qsizetype Open = Desc.lastIndexOf('(');
    // Only a closing group with a '*' in it counts as a pattern note. "Text (plain)|*.txt" keeps
    // its words and becomes "Text (plain) (*.txt)".
    if (Desc.endsWith(')') && Open >= 0 && Desc.indexOf('*', Open) >= 0)
      Desc = Desc.left(Open).trimmed();
    Lines << Desc + " (" + Patterns.join(' ') + ")";
  }
  return Lines.join(";;");
}

int TQtDriver::RunModal(TForm *Form) { return Form->exec(); }

int TQtDriver::MessageBox(const std::string &Text, const std::string &Caption, unsigned Flags) {
  QMessageBox Box(QApplication::activeWindow());
  Box.setWindowTitle(FromAnsi(Caption));
  Box.setText(FromAnsi(Text));
  // The flags pack separate choices into one number: the second hex digit picks the icon and the
  // lowest one the buttons. Each is masked out before comparing, so 0x24 is read as icon 0x20 and
  // buttons 0x04.
  switch (Flags & 0xF0) {
  case MB_ICONHAND:
    Box.setIcon(QMessageBox::Critical);
    break;
  case MB_ICONQUESTION:
    Box.setIcon(QMessageBox::Question);
    break;
  case MB_ICONEXCLAMATION:
    Box.setIcon(QMessageBox::Warning);
    break;
  case MB_ICONASTERISK:
    Box.setIcon(QMessageBox::Information);
    break;
  default:
    Box.setIcon(QMessageBox::NoIcon);
  }
  switch (Flags & 0x0F) {
  case MB_OKCANCEL:
    Box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    break;
  case MB_YESNOCANCEL:
    Box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    break;
  case MB_YESNO:
    Box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    break;
  default:
    Box.setStandardButtons(QMessageBox::Ok);
  }
  // Translates Qt's button codes back to the Win32 ones, since the two sets of numbers differ.
  switch (Box.exec()) {
  case QMessageBox::Yes:
    return IDYES;
  case QMessageBox::No:
    return IDNO;
  case QMessageBox::Cancel:
    return IDCANCEL;
  default:
    return IDOK;
  }
}

void TQtDriver::ShowException(const std::string &Title, const std::string &Message) {
  QMessageBox Box(QMessageBox::Critical, FromAnsi(Title), FromAnsi(Message), QMessageBox::Ok,
                  QApplication::activeWindow());
  Box.exec();
}

void TQtDriver::Beep(unsigned) { QApplication::beep(); }

std::optional<std::string> TQtDriver::OpenFile(const TOpenDialogRequest &Request) {
  QFileDialog Dialog(QApplication::activeWindow(), FromAnsi(Request.Title), FromAnsi(Request.InitialDir),
                     QtFilterFromVcl(Request.Filter));
  // Saving must accept a name that does not exist yet; opening insists on an existing file.
  Dialog.setFileMode(Request.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  Dialog.setAcceptMode(Request.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Qt appends this suffix to a chosen name that has none.
  Dialog.setDefaultSuffix(FromAnsi(Request.DefaultExt));
  if (!Request.FileName.empty())
    Dialog.selectFile(FromAnsi(Request.FileName));
  // A cancelled dialog gives no value rather than an empty name, so the caller can tell the two
  // apart.
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty())
    return std::nullopt;
  return ToAnsi(Dialog.selectedFiles().first());
}

bool TQtDriver::IsKeyDown(int VirtualKey) {
  // Asks for the modifiers held at this moment, not those of the last event handled, which may be
  // out of date during long work.
  const Qt::KeyboardModifiers Modifiers = QGuiApplication::queryKeyboardModifiers();
  switch (VirtualKey) {
  case VK_SHIFT:
    return Modifiers & Qt::ShiftModifier;
  case VK_CONTROL:
    return Modifiers & Qt::ControlModifier;
  case VK_MENU:
    return Modifiers & Qt::AltModifier;
  default:
    return false;
  }
}

unsigned short TQtDriver::UserDefaultLangID() {
  // Windows language identifiers for the languages Qt names; the sub-language
  // follows the country where the table knows it, else the primary language's
  // default dialect.
  const QLocale Locale;
  struct TEntry {
    QLocale::Language Language;
    unsigned short Primary;
  };
  static const TEntry Table[] = {
      {QLocale::English, 0x09},    {QLocale::German, 0x07},          {QLocale::French, 0x0C},
      {QLocale::Spanish, 0x0A},    {QLocale::Italian, 0x10},         {QLocale::Dutch, 0x13},
      {QLocale::Portuguese, 0x16}, {QLocale::Swedish, 0x1D},         {QLocale::Danish, 0x06},
      {QLocale::Finnish, 0x0B},    {QLocale::Polish, 0x15},          {QLocale::Czech, 0x05},
      {QLocale::Russian, 0x19},    {QLocale::Japanese, 0x11},        {QLocale::Chinese, 0x04},
      {QLocale::Korean, 0x12},     {QLocale::Hungarian, 0x0E},       {QLocale::Greek, 0x08},
      {QLocale::Turkish, 0x1F},    {QLocale::NorwegianBokmal, 0x14},
  };
  // A language the table lacks is reported as English, so with the default sub-language below the
  // answer is 0x0409.
  unsigned short Primary = 0x09;
  for (const TEntry &Entry : Table)
    if (Entry.Language == Locale.language())
      Primary = Entry.Primary;
  unsigned short Sub = 0x01;
  // The only country told apart is the United Kingdom; German in Austria gets the same 0x0407 as
  // German in Germany.
  if (Locale.language() == QLocale::English && Locale.territory() == QLocale::UnitedKingdom)
    Sub = 0x02;
  if (Locale.language() == QLocale::C)
    Primary = 0x09;
  // The sub-language sits above the ten bits of the primary language: for British English 0x02 <<
  // 10 is 0x0800, and with 0x09 that makes 0x0809.
  return static_cast<unsigned short>((Sub << 10) | Primary);
}

} // namespace vcl
