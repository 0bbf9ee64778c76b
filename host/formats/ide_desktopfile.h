// A desktop file's text: the files a window shows, in their tabs' order, and
// the one in front.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ide {

struct TDesktop {
  std::vector<std::string> Files;
  std::string Front;
  bool operator==(const TDesktop &) const = default;
};

// "File=" and "Front=" lines, each ending at a line feed with a carriage
// return before it taken off; every other line is left alone.
TDesktop ParseDesktop(std::string_view Text);

// The text ParseDesktop reads back as Desktop. A name no line can hold (one
// with a line feed in it, or a carriage return at its end) is left out.
std::string DesktopText(const TDesktop &Desktop);

// Whether a line of a desktop can hold Name as it is.
bool FitsDesktopLine(std::string_view Name);

} // namespace ide
