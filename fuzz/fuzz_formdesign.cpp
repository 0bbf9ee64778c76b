// The form pane's readers over any text: the text form read as a form, its
// string lists, and the C++ colouring of each line. Whatever they accept keeps
// their promises: controls inside the extents the view draws, components
// without a size holding nothing, colour runs in order inside their line.
#include "ide_formdesign.h"
#include "ide_highlighter.h"

#include <cstdlib>
#include <string>

namespace {

void Check(bool Ok) {
  if (!Ok)
    std::abort();
}

void CheckControl(const ide::TControlDesign &C) {
  Check(C.Bounds.width() >= 0 && C.Bounds.height() >= 0);
  Check(C.Bounds.width() <= 10000 && C.Bounds.height() <= 10000);
  Check(C.Bounds.left() >= -10000 && C.Bounds.left() <= 10000);
  Check(C.Kind != ide::TControlKind::NonVisual || C.Children.empty());
  for (const ide::TControlDesign &Child : C.Children)
    CheckControl(Child);
}

void CheckColouring(const std::string &Text) {
  bool InComment = false;
  std::size_t Start = 0;
  while (Start <= Text.size()) {
    std::size_t End = Text.find('\n', Start);
    if (End == std::string::npos)
      End = Text.size();
    const QString Line = QString::fromLatin1(Text.data() + Start, qsizetype(End - Start));
    int After = 0;
    for (const ide::TCppRun &R : ide::ScanCppLine(Line, InComment)) {
      Check(R.Start >= After && R.Length > 0 && R.Start + R.Length <= Line.size());
      After = R.Start + R.Length;
    }
    Start = End + 1;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *Data, unsigned long Size) {
  const std::string Text(reinterpret_cast<const char *>(Data), Size);
  ide::TDfmObject Root;
  std::string Error;
  if (ide::ParseDfmText(Text, Root, Error)) {
    ide::TControlDesign Form;
    if (ide::ReadFormDesign(Root, Form, Error))
      CheckControl(Form);
    else
      Check(!Error.empty());
  }
  QStringList Items;
  ide::DfmStringList(Text, Items);
  CheckColouring(Text);
  return 0;
}
