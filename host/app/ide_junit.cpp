/*
 * Builds the XML report of a script run as one string and writes it in a single call. The suite
 * has two fixed cases, the script itself and the interfaces left at exit, and each either closes
 * at once or carries one failure. Texts from outside are escaped on their way in.
 */
#include "ide_junit.h"

#include "ide_files.h"

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

namespace ide {

namespace {

// Text as XML takes it, in an attribute or between tags. Control characters
// XML 1.0 cannot carry at all become U+FFFD.
std::string Escaped(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  for (const char Char : Text) {
    switch (Char) {
    case '&':
      Out += "&amp;";
      break;
    case '<':
      Out += "&lt;";
      break;
    case '>':
      Out += "&gt;";
      break;
    case '"':
      Out += "&quot;";
      break;
    default:
      // The cast matters where char is signed: bytes of UTF-8 sequences, 0x80 and up, would be
      // negative and count as control characters. The three bytes put in below are U+FFFD in
      // UTF-8.
      if (static_cast<unsigned char>(Char) < 0x20 && Char != '\t' && Char != '\n' && Char != '\r')
        Out += "\xEF\xBF\xBD";
      else
        Out += Char;
    }
  }
  return Out;
}

// Drops empty lines and keeps a last line without a newline: "a\n\nb" gives "a" and "b". An empty
// result therefore means that nothing was reported.
std::vector<std::string> LinesOf(const std::string &Text) {
  std::vector<std::string> Lines;
  std::size_t Start = 0;
  while (Start < Text.size()) {
    std::size_t End = Text.find('\n', Start);
    if (End == std::string::npos)
      End = Text.size();
    if (End > Start)
      Lines.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  return Lines;
}

std::string Seconds(double Value) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.3f", Value);
  return Text;
}

// 1 gives "1 leak", 0 and 2 give "0 leaks" and "2 leaks"; One must be a word whose plural just
// adds an s.
std::string Counted(std::size_t Count, const char *One) {
  return std::to_string(Count) + " " + One + (Count == 1 ? "" : "s");
}

} // namespace

std::string JunitReport(const TScriptOutcome &Outcome) {
  const std::string Name = std::filesystem::path(Outcome.Script).filename().string();
  const std::vector<std::string> Ledger = LinesOf(Outcome.Ledger);
  std::size_t Leaks = 0;
  // rfind from position 0 tests for the prefix, and its truth adds 1 or 0. Lines that start
  // otherwise are counted as faults further down.
  for (const std::string &Line : Ledger)
    Leaks += Line.rfind("leak:", 0) == 0;
  // Counts failed cases, not leaks, so it is 0, 1 or 2 and must match the failure elements written
  // below.
  const int Failures = int(Outcome.Failed) + int(!Ledger.empty());
  const std::string Time = Seconds(Outcome.Seconds);

  std::string Xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  Xml += "<testsuites name=\"ide --script\" tests=\"2\" failures=\"" + std::to_string(Failures) +
         "\" errors=\"0\" time=\"" + Time + "\">\n";
  Xml += "  <testsuite name=\"" + Escaped(Name) + "\" tests=\"2\" failures=\"" + std::to_string(Failures) +
         "\" errors=\"0\" skipped=\"0\" time=\"" + Time + "\">\n";

  // The tag is left open here: a pass closes it with "/>", a failure adds its line attribute and a
  // child element.
  Xml += "    <testcase classname=\"script\" name=\"" + Escaped(Name) + "\" file=\"" +
         Escaped(Outcome.Script) + "\" time=\"" + Time + "\"";
  if (!Outcome.Failed) {
    Xml += "/>\n";
  } else {
    const std::string Where = Outcome.Script + ":" + std::to_string(Outcome.Line);
    Xml += " line=\"" + std::to_string(Outcome.Line) + "\">\n";
    Xml += "      <failure type=\"script\" message=\"line " + std::to_string(Outcome.Line) + ": " +
           Escaped(Outcome.Message) + "\">" + Escaped(Where + ": " + Outcome.Message) + "</failure>\n";
    Xml += "    </testcase>\n";
  }

  // The whole playing time belongs to the first case, so this one takes none.
  Xml += "    <testcase classname=\"script\" name=\"" + Escaped(Name) + ": interfaces at exit\" file=\"" +
         Escaped(Outcome.Script) + "\" time=\"0.000\"";
  if (Ledger.empty()) {
    Xml += "/>\n";
  } else {
    std::string Body;
    for (const std::string &Line : Ledger)
      Body += Line + "\n";
    // Three ledger lines, two of them starting with "leak:", give "2 leaks, 1 fault: " and the
    // first line. The element's body carries them all.
    Xml += ">\n      <failure type=\"ledger\" message=\"" + Counted(Leaks, "leak") + ", " +
           Counted(Ledger.size() - Leaks, "fault") + ": " + Escaped(Ledger.front()) + "\">" + Escaped(Body) +
           "</failure>\n    </testcase>\n";
  }
  Xml += "  </testsuite>\n</testsuites>\n";
  return Xml;
}

bool WriteJunitReport(const std::string &Path, const TScriptOutcome &Outcome, std::string &Error) {
  return WriteFilesWhole({{Path, JunitReport(Outcome)}}, Error);
}

} // namespace ide
