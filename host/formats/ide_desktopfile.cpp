/*
 * Turns a desktop's file list into lines of text and back. Both directions rest on the line rules
 * in FitsDesktopLine, so a name that would not read back unchanged is not written.
 */
#include "ide_desktopfile.h"

namespace ide {

TDesktop ParseDesktop(std::string_view Text) {
  TDesktop Desktop;
  std::size_t Start = 0;
  while (Start < Text.size()) {
    std::size_t End = Text.find('\n', Start);
    // A last line without a line feed ends at the text's size; Start then lands one past it, which
    // ends the loop.
    End = End == std::string_view::npos ? Text.size() : End;
    std::string_view Line = Text.substr(Start, End - Start);
    Start = End + 1;
    if (Line.ends_with('\r'))
      Line.remove_suffix(1);
    if (Line.starts_with("File="))
      Desktop.Files.emplace_back(Line.substr(5));
    else if (Line.starts_with("Front="))
      Desktop.Front = Line.substr(6);
  }
  return Desktop;
}

bool FitsDesktopLine(std::string_view Name) {
  return Name.find('\n') == std::string_view::npos && !Name.ends_with('\r');
}

std::string DesktopText(const TDesktop &Desktop) {
  std::string Text = "[Desktop]\n";
  for (const std::string &File : Desktop.Files)
    if (FitsDesktopLine(File))
      Text.append("File=").append(File).append("\n");
  if (!Desktop.Front.empty() && FitsDesktopLine(Desktop.Front))
    Text.append("Front=").append(Desktop.Front).append("\n");
  return Text;
}

} // namespace ide
