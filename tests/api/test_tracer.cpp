// The trace's ring of records: what it keeps, what it drops, and the file that
// gets every line however many there were.
#include "ide_trace.h"
#include "test_app.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <sstream>

namespace {

// With no name or number given, a line starts with plain "ToolServices." and has no "#7"-style
// prefix.
const ide::TTraceWho Services{};

// Records one OpenFile call: Name becomes the quoted argument and Result the value after the
// arrow.
void RecordOpen(ide::TTracer &T, const std::string &Name, bool Result) {
  T.Record(Services, "OpenFile", ide::TTraceOutcome::Returned, &Result, static_cast<const bool *>(nullptr),
           Name);
}

// Reads the trace file back, one entry per line. A file that can't be opened gives an empty list,
// which the size checks then catch.
std::vector<std::string> FileLines(const std::string &Path) {
  std::ifstream In(Path);
  std::vector<std::string> Out;
  for (std::string L; std::getline(In, L);)
    Out.push_back(L);
  return Out;
}

} // namespace

// Pins the format by argument type: an unsigned long is padded to eight hex digits and a 16-bit
// value to four, a null string reads nil, and an empty event reads {}. Quotes and control
// characters inside strings are escaped.
TEST(Tracer, ValuesReadAsTheirTypesSay) {
  ide::TTracer T;
  const unsigned long Id = 0x0A;
  const int Count = -3;
  const std::uint16_t Flags = 0x1030;
  const char *Text = "a\"b\n";
  const ota::TIMenuClickEvent None{};
  T.Record(ide::TTraceWho{"entry", 7}, "Change", ide::TTraceOutcome::Fault, &Count,
           static_cast<const int *>(nullptr), Id, Flags, Text, static_cast<const char *>(nullptr), true,
           None);
  // A note has a colon instead of parentheses and an arrow. A label is written without quotes and
  // stands directly before the value it names, with no comma between them.
  T.RecordVoid(Services, "GetNewModuleName", ide::TTraceOutcome::Note, ide::TTraceLabel{"unit"},
               std::string("U3"), ide::TTraceLabel{"form"}, std::string("F3"));
  const std::vector<std::string> Lines = T.Lines();
  ASSERT_EQ(Lines.size(), 2u);
  EXPECT_EQ(Lines[0], "#7 entry.Change(0x0000000A, 0x1030, \"a\\\"b\\x0A\", nil, true, {}) -> -3 (fault)");
  EXPECT_EQ(Lines[1], "ToolServices.GetNewModuleName: unit \"U3\", form \"F3\"");
}

TEST(Tracer, KeepsTheNewestLinesAndTheFileGetsEveryOne) {
  testing_support::TTempProject P;
  const std::string File = P.Path("calls.trace");
  ide::TTracer T;
  std::string Error;
  ASSERT_TRUE(T.SetFile(File, Error)) << Error;
  // 50000 more calls than the ring holds, so records 0 to 49999 must drop out and Unit50000
  // becomes the oldest one left. Its index is even, hence the false.
  const std::size_t Calls = ide::TTracer::Kept + 50000;
  for (std::size_t I = 0; I < Calls; ++I)
    RecordOpen(T, "Unit" + std::to_string(I) + ".cpp", I % 2);
  // The file is read back only after a flush, so the check doesn't depend on when lines are
  // written out.
  T.Flush();
  EXPECT_EQ(T.End() - T.First(), ide::TTracer::Kept);
  EXPECT_EQ(T.Line(T.First()), "ToolServices.OpenFile(\"Unit50000.cpp\") -> false");
  const std::vector<std::string> Written = FileLines(File);
  ASSERT_EQ(Written.size(), Calls);
  EXPECT_EQ(Written.front(), "ToolServices.OpenFile(\"Unit0.cpp\") -> false");
  EXPECT_EQ(Written.back(), T.Line(T.End() - 1));
  // Clearing empties what is shown, not the file.
  T.Clear();
  EXPECT_TRUE(T.Lines().empty());
  RecordOpen(T, "After.cpp", true);
  T.Flush();
  EXPECT_EQ(T.Lines(), std::vector<std::string>{"ToolServices.OpenFile(\"After.cpp\") -> true"});
  // One more than before: Clear neither emptied the file nor stopped later lines from reaching it.
  EXPECT_EQ(FileLines(File).size(), Calls + 1);
}

TEST(Tracer, LongStringsKeepTheirStartAndOldLinesGoWhenTheirBytesAreNeeded) {
  ide::TTracer T;
  const std::string Long(ide::TTracer::LongestString + 10, 'x');
  RecordOpen(T, Long, true);
  const std::string Line = T.Line(0);
  // The N in the pattern stands in for the byte count, so its one character is taken off again: a
  // four-digit count adds 4 - 1 = 3 characters to the pattern's length.
  EXPECT_EQ(Line.size(), std::string("ToolServices.OpenFile(\"\"... (N bytes)) -> true").size() +
                             ide::TTracer::LongestString + std::to_string(Long.size()).size() - 1);
  // The count given is that of the whole string, not of the part that was kept.
  EXPECT_NE(Line.find("\"... (" + std::to_string(Long.size()) + " bytes)) -> true"), std::string::npos);
  // Twenty such lines need more bytes than the ring has: the oldest went, the
  // rest read whole.
  for (int I = 0; I < 20; ++I)
    RecordOpen(T, std::string(ide::TTracer::LongestString, char('a' + I)), true);
  // Record 0 is the overlong line and records 1 to 20 are the loop's, so at least record 0 and the
  // first of the twenty must be gone.
  EXPECT_GT(T.First(), 1u);
  EXPECT_LT(T.End() - T.First(), 20u);
  for (std::uint64_t N = T.First(); N < T.End(); ++N) {
    const std::string L = T.Line(N);
    // The text before the string, from "ToolServices." to the opening quote, is 23 characters
    // long, so index 23 is the string's first character. Record N was made with I = N - 1: record
    // 2 is all 'b'. Checking the first and last characters shows that a surviving line was not
    // partly overwritten.
    EXPECT_EQ(L[23], char('a' + int(N) - 1)) << N;
    EXPECT_EQ(L[23 + ide::TTracer::LongestString - 1], char('a' + int(N) - 1)) << N;
  }
}

TEST(Tracer, CallsIntoAPackageAreMarkedAndReadTheSameWhenMadeWithoutAllocating) {
  ide::TTracer T;
  const ide::TTraceWho Notifier{"module notifier", 7}, Expert{"expert", 2};
  // A call into the package is marked "=>"; its return or its exception is marked "<=".
  T.RecordVoid(Notifier, "Notify", ide::TTraceOutcome::Inbound, ide::TTraceLabel{"ncEditorModified"});
  const std::string Text = "&Hello";
  T.Record(Expert, "GetMenuText", ide::TTraceOutcome::InboundReturned, &Text,
           static_cast<const std::string *>(nullptr));
  const std::string What = "no licence";
  T.Record(Expert, "Execute", ide::TTraceOutcome::InboundThrew, &What,
           static_cast<const std::string *>(nullptr));
  // The lowest int has no positive counterpart, so formatting it by negating it as an int would
  // overflow.
  const int Lowest = std::numeric_limits<int>::min();
  // Needs all sixteen hex digits: eight is the least width, not a limit, while the 0u below is
  // still padded to eight.
  const unsigned long Address = 0xFFFFFFFF12345678ul;
  T.Record(Services, "GetUnitName", ide::TTraceOutcome::Returned, &Lowest, static_cast<const int *>(nullptr),
           Address, -1, 0u, std::string(1, '\x01'));
  const std::vector<std::string> Lines = T.Lines();
  ASSERT_EQ(Lines.size(), 4u);
  EXPECT_EQ(Lines[0], "=> #7 module notifier.Notify(ncEditorModified)");
  EXPECT_EQ(Lines[1], "<= #2 expert.GetMenuText() -> \"&Hello\"");
  EXPECT_EQ(Lines[2], "<= #2 expert.Execute() threw \"no licence\"");
  EXPECT_EQ(Lines[3],
            "ToolServices.GetUnitName(0xFFFFFFFF12345678, -1, 0x00000000, \"\\x01\") -> -2147483648");
  // FormatSafely writes into a buffer the caller supplies and must give the same text as Line for
  // each of these records.
  for (std::uint64_t N = T.First(); N < T.End(); ++N) {
    char Buffer[256];
    ide::TFixedText Safe{Buffer, sizeof Buffer};
    T.FormatSafely(N, Safe);
    EXPECT_EQ(std::string(Safe.Data, Safe.Size), T.Line(N));
  }
  // A line longer than the buffer is cut at its end, never past it.
  char Small[10];
  // The ten bytes are all filled with text, leaving no room for a terminator, so the result has to
  // be read through Size and not as a C string.
  ide::TFixedText Cut{Small, sizeof Small};
  T.FormatSafely(T.First(), Cut);
  EXPECT_EQ(std::string(Cut.Data, Cut.Size), "=> #7 modu");
}
