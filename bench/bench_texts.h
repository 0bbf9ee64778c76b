// Texts the benchmarks of large memos give the program, alike in and apart
// from the host.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// Source-like lines, as an editor buffer holds them, Size bytes in all.
inline std::string SourceText(std::size_t Size) {
  static const std::string Line = "    Application->CreateForm(__classid(TForm1), &Form1); // ok\r\n";
  std::string Text;
  Text.reserve(Size);
  while (Text.size() + Line.size() <= Size)
    Text += Line;
  Text.append(Size - Text.size(), 'x');
  return Text;
}

} // namespace bench
