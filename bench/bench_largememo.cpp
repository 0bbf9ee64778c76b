// The large memos in the real host, each run a whole process of the installed
// host on fresh memory, at 1, 16, 64 and 256 MiB, five interleaved rounds:
//   - the Resource Entry dialog's character dump of an entry of that size:
//     from the press on GetData to the dump's first paint (goal: 100 ms), the
//     memory that step adds at its peak per byte of the entry, a copy of
//     everything (Ctrl+A, Ctrl+C: from the key to the clipboard holding it)
//     and a script's expect over the whole text (from the end of the script's
//     line before to the start of the line after), both against GNU tr mapping the same
//     bytes in a process of its own; scrolling to the end (Ctrl+End, the
//     second time) and selecting everything (Ctrl+A), from the key to the
//     paint, against the same at 1 MiB;
//   - the Edit Reader's GetText of a unit of that size, from the press to its
//     memo's first paint, against a copy of as many bytes into fresh memory.
#include "bench_table.h"
#include "bench_texts.h"
#include "host_run.h"

#include <sys/mman.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int Rounds = 5;

void Put16(std::string &Out, unsigned V) {
  Out += char(V & 0xFF);
  Out += char(V >> 8 & 0xFF);
}
void Put32(std::string &Out, unsigned V) {
  Put16(Out, V & 0xFFFF);
  Put16(Out, V >> 16);
}

// A record's header: sizes, numeric type and name, then the fixed fields.
std::string RecordHeader(unsigned DataSize, unsigned Type, unsigned Name) {
  std::string H;
  Put32(H, DataSize);
  Put32(H, 32);
  Put16(H, 0xFFFF);
  Put16(H, Type);
  Put16(H, 0xFFFF);
  Put16(H, Name);
  Put32(H, 0);
  Put16(H, 0x1030);
  Put16(H, 0x0409);
  Put32(H, 0);
  Put32(H, 0);
  return H;
}

// Every byte value, as a binary entry holds them.
std::string EntryBytes(std::size_t Size) {
  std::string B(Size, '\0');
  for (std::size_t I = 0; I < Size; ++I)
    B[I] = char(I * 7 + I / 251);
  return B;
}

// The dump's rule for one line's worth, enough to write the pattern's ends.
std::string Dumped(const std::string &Bytes) {
  std::string Text;
  for (const char C : Bytes) {
    const auto B = static_cast<unsigned char>(C);
    Text += B >= 0x20 && B <= 0x7F ? C : '.';
  }
  return Text;
}

// Text as a script's pattern between quotes matches it: stars and quotes
// escaped.
std::string Literal(const std::string &Text) {
  std::string Out;
  for (const char C : Text) {
    if (C == '*' || C == '"')
      Out += '\\';
    Out += C;
  }
  return Out;
}

// A project whose resource file holds one RCDATA entry of the bytes and whose
// one unit is the source text.
fs::path MakeProject(const fs::path &Dir, const std::string &Bytes, const std::string &Source) {
  fs::create_directories(Dir);
  bench::WriteText(Dir / "Project1.cpp",
                   "#include <vcl.h>\r\n#pragma hdrstop\r\nUSEUNIT(\"Unit1.cpp\");\r\n"
                   "USERES(\"Project1.res\");\r\nWINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, "
                   "int)\r\n{\r\n  return 0;\r\n}\r\n");
  bench::WriteText(Dir / "Unit1.cpp", Source);
  std::string Res = RecordHeader(0, 0, 0);
  Res += RecordHeader(unsigned(Bytes.size()), 10, 1);
  std::ofstream Out(Dir / "Project1.res", std::ios::binary | std::ios::trunc);
  Out.write(Res.data(), std::streamsize(Res.size()));
  Out.write(Bytes.data(), std::streamsize(Bytes.size()));
  Out.write("\0\0\0", std::streamsize((4 - Bytes.size() % 4) % 4));
  bench::WriteText(Dir / "entry.bin", Bytes);
  return Dir;
}

const std::string OpenEntry = bench::ToFirstEntry() + "page \"Data\"\n"
                                                      "click btnGetData\n";

// The first scroll to the end draws characters never drawn before, whichever
// the entry's last bytes are, at any size; the second, timed, is what the
// size of the text may change.
const std::string UseDump = "key Ctrl+End DataMemo\n"
                            "key Ctrl+Home DataMemo\n"
                            "key Ctrl+End DataMemo\n"
                            "key Ctrl+A DataMemo\n"
                            "key Ctrl+C DataMemo\n";

std::string ReadUnit(std::size_t Size) {
  return bench::ToModuleDialog(1) +
         "click GetEditorInterface\n"
         "form \"Editor Interface\"\n"
         "click CreateReader\n"
         "form \"Edit Reader\"\n"
         "set Count \"" +
         std::to_string(Size) +
         "\"\n"
         "click GetText\n"
         "expect rGetText \"" +
         std::to_string(Size) + "\"\n";
}

// GNU tr turning the dump's unprintable bytes into dots, from the file to
// /dev/null, a whole process.
double TimeTr(const fs::path &File) {
  const bench::THostRun Run =
      bench::RunProcess({"/bin/sh", "-c", "exec tr '\\000-\\037\\200-\\377' . <'" + File.string() + "'"});
  if (Run.Status != 0)
    throw std::runtime_error("tr failed");
  return Run.Seconds;
}

// Size bytes copied into memory this process has never touched.
double TimeFreshCopy(const std::string &From) {
  const double Start = bench::MonotonicSeconds();
  void *To = mmap(nullptr, From.size(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (To == MAP_FAILED)
    throw std::runtime_error("no memory for the copy");
  std::memcpy(To, From.data(), From.size());
  asm volatile("" : : "r"(To) : "memory");
  const double Took = bench::MonotonicSeconds() - Start;
  munmap(To, From.size());
  return Took;
}

struct TSizeFigures {
  bench::TSamples Paint, Peak, Copied, Expect, Scroll, Select, Tr, EntryCopy, Reader, ReaderCopy;
};

bench::TTiming Timing(const bench::TSamples &S) { return {S.Min(), S.Median()}; }

} // namespace

int main() {
  bench::THost Host;
  const std::vector<std::size_t> MiBs = {1, 16, 64, 256};
  std::map<std::size_t, TSizeFigures> Figures;
  std::map<std::size_t, fs::path> Projects;
  std::map<std::size_t, std::string> Expects;
  for (const std::size_t MiB : MiBs) {
    const std::string Bytes = EntryBytes(MiB << 20);
    const fs::path Dir =
        MakeProject(Host.Scratch / ("p" + std::to_string(MiB)), Bytes, bench::SourceText(MiB << 20));
    Projects[MiB] = Dir;
    // Its first characters and its last: the whole text is walked to match it.
    const std::size_t Last = (Bytes.size() - 48) % 46;
    Expects[MiB] = "expect DataMemo \"" + Literal(Dumped(Bytes.substr(0, 10))) + "*" +
                   Literal(Dumped(Bytes.substr(Bytes.size() - (Last ? Last : 46)))) + (Last ? "" : "*") +
                   "\"\n";
  }
  const std::vector<std::string> Watch = {"DataMemo", "mBuffer"};
  for (int Round = 0; Round < Rounds; ++Round)
    for (const std::size_t MiB : MiBs) {
      TSizeFigures &F = Figures[MiB];
      const fs::path &Project = Projects[MiB];
      const double Entry = double(MiB << 20);
      // The expect stands between two keys that do nothing here, whose marks
      // are its start and its end.
      const bench::THostRun Used =
          Host.Play(OpenEntry + "key Home DataMemo\n" + Expects[MiB] + "key Home DataMemo\n" + UseDump,
                    Project, Watch, {"OMBREX_PROBE_PEAK=1"});
      const bench::TMark &Press = Used.Need("press", "btnGetData");
      const bench::TMark &Painted = Used.Need("paint-end", "DataMemo", Press.At);
      F.Paint.Values.push_back(Painted.At - Press.At);
      F.Peak.Values.push_back((Painted.Peak - Press.Resident) / Entry);
      const bench::TMark &EndKey =
          Used.Need("key-begin", "DataMemo Ctrl+End", Used.Need("key-begin", "DataMemo Ctrl+Home").At);
      F.Scroll.Values.push_back(Used.Need("paint-end", "DataMemo", EndKey.At).At - EndKey.At);
      const bench::TMark &AllKey = Used.Need("key-begin", "DataMemo Ctrl+A");
      F.Select.Values.push_back(Used.Need("paint-end", "DataMemo", AllKey.At).At - AllKey.At);
      const bench::TMark &CopyKey = Used.Need("key-begin", "DataMemo Ctrl+C");
      F.Copied.Values.push_back(Used.Need("clipboard", "", CopyKey.At).At - CopyKey.At);
      const bench::TMark &Before = Used.Need("key-end", "DataMemo Home");
      F.Expect.Values.push_back(Used.Need("key-begin", "DataMemo Home", Before.At + 1e-9).At - Before.At);
      F.Tr.Values.push_back(TimeTr(Project / "entry.bin"));
      const std::string Bytes = EntryBytes(MiB << 20);
      F.EntryCopy.Values.push_back(TimeFreshCopy(Bytes));
      const bench::THostRun Read = Host.Play(ReadUnit(MiB << 20), Project, Watch);
      F.Reader.Values.push_back(Read.Between({"press", "GetText"}, {"paint-end", "mBuffer"}));
      F.ReaderCopy.Values.push_back(TimeFreshCopy(Bytes));
    }
  const TSizeFigures &Small = Figures[MiBs.front()];
  for (const std::size_t MiB : MiBs) {
    const TSizeFigures &F = Figures[MiB];
    const std::string Size = std::to_string(MiB) + " MiB";
    bench::Row("dump: GetData to its first paint", Size, Timing(F.Paint),
               "a copy of the entry into fresh memory", Timing(F.EntryCopy), 1e3, "ms", "ours <= 100 ms");
    bench::PrintRow("dump: memory GetData adds at its peak", Size,
                    bench::Figure(F.Peak.Min(), "B/B") + " (" + bench::Figure(F.Peak.Median(), "B/B") + ")",
                    "the entry", "1 B/B", F.Peak.Min(), "<= 1.2", 3);
    bench::Row("dump: a script's expect on the whole text", Size, Timing(F.Expect), "tr on the entry's bytes",
               Timing(F.Tr), 1e3, "ms", "<= 1.5");
    bench::Row("dump: copy of everything (Ctrl+A, Ctrl+C)", Size, Timing(F.Copied), "tr on the entry's bytes",
               Timing(F.Tr), 1e3, "ms", "<= 1.5");
    if (MiB != MiBs.front()) {
      bench::Row("dump: scroll to the end (Ctrl+End) to its paint", Size, Timing(F.Scroll),
                 "the same at 1 MiB", Timing(Small.Scroll), 1e3, "ms", "<= 1.5");
      bench::Row("dump: select all (Ctrl+A) to its paint", Size, Timing(F.Select), "the same at 1 MiB",
                 Timing(Small.Select), 1e3, "ms", "<= 1.5");
    }
    bench::Row("edit reader: GetText to its memo's first paint", Size, Timing(F.Reader),
               "a copy of the text into fresh memory", Timing(F.ReaderCopy), 1e3, "ms", "<= 10");
  }
  return 0;
}
