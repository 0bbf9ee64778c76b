// The code editor with sources of 10,000 to 1,000,000 lines: taking in the
// file's text against a plain read of the same file, painting against the
// paint of a short file, and typing one character at its top against a plain
// copy of the same text. In this process, apart from the host, with no goals:
// bench_bigsource times the same in the real host.
#include "bench_table.h"
#include "ide_editor.h"
#include "vcl_cp1252.h"

#include <QApplication>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Source(int Lines) {
  std::string Text = "#include <vcl.h>\r\n#pragma hdrstop\r\n";
  for (int I = 1; I <= Lines; ++I)
    Text += "USEUNIT(\"Unit" + std::to_string(I) + ".cpp\"); // unit " + std::to_string(I) + "\r\n";
  return Text;
}

std::string ReadPlain(const std::string &File, std::size_t Size) {
  std::string Bytes(Size, '\0');
  const int Fd = ::open(File.c_str(), O_RDONLY);
  std::size_t Done = 0;
  while (Fd >= 0 && Done < Size) {
    const ssize_t N = ::read(Fd, Bytes.data() + Done, Size - Done);
    if (N <= 0)
      break;
    Done += std::size_t(N);
  }
  if (Fd >= 0)
    ::close(Fd);
  return Bytes;
}

} // namespace

int main(int argc, char **argv) {
  QApplication App(argc, argv);
  const std::string File = "/tmp/bench-editor-" + std::to_string(::getpid()) + ".cpp";
  volatile std::size_t Sink = 0;
  // The first paint of a short file: what drawing a screenful costs.
  ide::TCodeEditor Short;
  Short.resize(800, 600);
  Short.show();
  Short.setPlainText(vcl::FromAnsiLines(Source(100)));
  QApplication::processEvents();
  for (int Lines : {10000, 100000, 1000000}) {
    const std::string Text = Source(Lines);
    std::ofstream(File, std::ios::binary) << Text;
    ide::TCodeEditor Editor;
    Editor.resize(800, 600);
    Editor.show();
    QApplication::processEvents();
    const std::string Size = std::to_string(Lines) + " lines";

    // The file's bytes made into the editor's text: characters and where
    // each line starts.
    std::vector<bench::TTiming> T =
        bench::Interleaved({[&] { Editor.setPlainText(vcl::FromAnsiLines(ReadPlain(File, Text.size()))); },
                            [&] { Sink = Sink + ReadPlain(File, Text.size()).size(); }},
                           9);
    bench::Row("editor: take a file's text, apart from the host", Size, T[0], "a plain read of the file",
               T[1], 1e3, "ms", "-");

    // Only the lines in view are drawn, whatever the file's size.
    T = bench::Interleaved({[&] { Editor.viewport()->repaint(); }, [&] { Short.viewport()->repaint(); }}, 15);
    bench::Row("editor: paint, apart from the host", Size, T[0], "the paint of a 100-line file", T[1], 1e3,
               "ms", "-");

    // Typing at the top moves everything below it, in the text and in the
    // table of line starts; the anchor copies the text once.
    const QString Copied = Editor.toPlainText();
    std::unique_ptr<QChar[]> Into(new QChar[std::size_t(Copied.size())]);
    T = bench::Interleaved({[&] {
                              Editor.SetCursorPosition(0);
                              Editor.InsertText("x");
                            },
                            [&] {
                              std::memcpy(static_cast<void *>(Into.get()), Copied.constData(),
                                          std::size_t(Copied.size()) * sizeof(QChar));
                              Sink = Sink + Into[std::size_t(Copied.size()) - 1].unicode();
                            }},
                           15);
    bench::Row("editor: type at the top, apart from the host", Size, T[0], "memcpy of the text", T[1], 1e3,
               "ms", "-");
  }
  std::remove(File.c_str());
  return 0;
}
