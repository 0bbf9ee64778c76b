// A large source in the real host, at 10,000, 100,000 and 1,000,000 lines of
// 100 bytes (1 MB to 100 MB), each run a whole process of the installed host
// started afresh with the source on its desktop:
// - opening it (the process from its start to leaving), against vim -es
//   opening the same file, going to its end and inserting a line; and what
//   the file's lines add to that, above the same open of a one-line source,
//   against what they add to vim's, above vim on a one-line file: a Qt
//   program's start is tens of milliseconds, vim's a few, so that below a
//   million lines the whole runs compare the two starts more than the opens;
//   and the same above a source of a hundred lines, which fills the window:
//   vim -es draws nothing, while the host's first paint draws a window of
//   text whatever the size past it, so above one line the smaller sizes
//   compare that paint with nothing;
// - the memory it costs: the host's peak above the same host with a source of
//   one line, against the file's size;
// - a key typed at the top, and Ctrl+End, each from the key to the end of the
//   editor's paint after it, against the same in a source of one line;
// - ten keys typed, each followed by a pause: what the process holds more.
// `--lines N` (again for more) runs those sizes alone.
#include "bench_project.h"
#include "bench_table.h"
#include "host_run.h"

#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

bench::fs::path ProjectWithSource(const bench::fs::path &Root, int Lines) {
  const bench::fs::path Dir = bench::MakeProject(Root / ("s" + std::to_string(Lines)), 1);
  std::string Source;
  Source.reserve(std::size_t(Lines) * 100);
  for (int I = 0; I < Lines; ++I) {
    std::string Line =
        "    Value" + std::to_string(I) + " = Compute(Value" + std::to_string(I) + ", 42); // a line";
    Line.resize(98, ' ');
    Source += Line + "\r\n";
  }
  bench::WriteFile(Dir / "Unit1.cpp", Source);
  bench::WriteFile(Dir / "Project1.dsk", "[Desktop]\nFile=Unit1.cpp\nFront=Unit1.cpp\n");
  return Dir;
}

// Keys on the editor, each followed by a picture of the window, which paints
// it at once (the paint a user waits for comes no sooner); the file is saved
// at the end, so that leaving asks nothing.
std::string EditsScript(const bench::fs::path &Scratch) {
  const std::string Paint = "shot \"" + (Scratch / "shot.png").string() + "\"\n";
  std::string S = "key Ctrl+Home EditorView\n" + Paint + "key x EditorView\n" + Paint +
                  "key Ctrl+End EditorView\n" + Paint;
  for (int I = 0; I < 10; ++I)
    S += "key y EditorView\n" + Paint;
  return S + "menu \"&File|&Save\"\n";
}

struct TKeys {
  double TopKey = 0, End = 0, EditsGrowth = 0;
};

TKeys Keys(const bench::THost &Host, const bench::fs::path &Project) {
  const bench::THostRun Run = Host.Play(EditsScript(Host.Scratch), Project, {"EditorView"});
  const bench::TMark &Key = Run.Need("key-begin", "EditorView X");
  const bench::TMark &KeyPaint = Run.Need("paint-end", "EditorView", Key.At);
  const bench::TMark &End = Run.Need("key-begin", "EditorView Ctrl+End");
  const bench::TMark &EndPaint = Run.Need("paint-end", "EditorView", End.At);
  const bench::TMark &FirstEdit = Run.Need("key-begin", "EditorView Y", End.At);
  double Last = FirstEdit.Resident;
  for (const bench::TMark &M : Run.Marks)
    if (M.At >= FirstEdit.At && M.Kind == "paint-end")
      Last = M.Resident;
  return {KeyPaint.At - Key.At, EndPaint.At - End.At, Last - FirstEdit.Resident};
}

bench::THostRun Vim(const bench::fs::path &File) {
  return bench::RunProcess({"/usr/bin/vim", "-es", "-u", "NONE", "-i", "NONE", "-N", "-n", "-c", "normal! G",
                            "-c", "normal! ox", "-c", "q!", File.string()});
}

// The sizes to run: every one, or those `--lines` names.
std::vector<int> Sizes(int Argc, char **Argv) {
  std::vector<int> Asked;
  for (int I = 1; I < Argc; ++I)
    if (std::strcmp(Argv[I], "--lines") == 0) {
      if (I + 1 >= Argc || std::atoi(Argv[I + 1]) < 1)
        throw std::runtime_error("--lines needs a number of lines");
      Asked.push_back(std::atoi(Argv[++I]));
    }
  if (Asked.empty())
    return {10000, 100000, 1000000};
  return Asked;
}

} // namespace

int main(int Argc, char **Argv) {
  bench::THost Host;
  const std::vector<int> Sizes = ::Sizes(Argc, Argv);
  const bench::fs::path Small = ProjectWithSource(Host.Scratch, 1);
  // More lines than the window shows: its first paint is a whole window's.
  constexpr int WindowLines = 100;
  const bench::fs::path Window = ProjectWithSource(Host.Scratch, WindowLines);
  std::vector<bench::fs::path> Projects;
  for (const int Lines : Sizes)
    Projects.push_back(ProjectWithSource(Host.Scratch, Lines));
  const auto Timing = [](const bench::TSamples &S) { return bench::TTiming{S.Min(), S.Median()}; };
  const std::size_t N = Sizes.size();
  bench::TSamples SmallPeak, SmallKey, SmallEnd;
  std::vector<bench::TSamples> Open(N), VimOpen(N), Peak(N), Key(N), End(N), Growth(N);
  // The one-line and window-full opens each size is taken above, run beside it.
  std::vector<bench::TSamples> SmallOpen(N), VimSmallOpen(N), WindowOpen(N), VimWindowOpen(N);
  const auto VimSeconds = [](const bench::fs::path &File) {
    const bench::THostRun V = Vim(File);
    if (V.Status != 0)
      throw std::runtime_error("vim failed");
    return V.Seconds;
  };
  // The opens, many rounds: what the lines add is a difference of two whole
  // processes, below a million lines a millisecond or two against a start
  // that a shared machine moves by several; minima of fifteen rounds came
  // out below zero. The smaller sizes' runs are short, and run longest.
  const auto OpenRounds = [&Sizes](std::size_t I) { return Sizes[I] >= 1000000 ? 41 : 101; };
  for (int Round = 0; Round < 101; ++Round)
    for (std::size_t I = 0; I < N; ++I) {
      if (Round >= OpenRounds(I))
        continue;
      VimSmallOpen[I].Values.push_back(VimSeconds(Small / "Unit1.cpp"));
      VimWindowOpen[I].Values.push_back(VimSeconds(Window / "Unit1.cpp"));
      VimOpen[I].Values.push_back(VimSeconds(Projects[I] / "Unit1.cpp"));
      SmallOpen[I].Values.push_back(Host.StartAndLeave(Small).Seconds);
      WindowOpen[I].Values.push_back(Host.StartAndLeave(Window).Seconds);
      const bench::THostRun Ours = Host.StartAndLeave(Projects[I]);
      Open[I].Values.push_back(Ours.Seconds);
      Peak[I].Values.push_back(Ours.PeakBytes);
    }
  for (int Round = 0; Round < 5; ++Round) {
    SmallPeak.Values.push_back(Host.StartAndLeave(Small).PeakBytes);
    const TKeys S = Keys(Host, Small);
    SmallKey.Values.push_back(S.TopKey);
    SmallEnd.Values.push_back(S.End);
    for (std::size_t I = 0; I < N; ++I) {
      const TKeys K = Keys(Host, Projects[I]);
      Key[I].Values.push_back(K.TopKey);
      End[I].Values.push_back(K.End);
      Growth[I].Values.push_back(K.EditsGrowth);
      // The edits' run saves the source: its write-back is no run's.
      ::sync();
    }
  }
  for (std::size_t I = 0; I < N; ++I) {
    const std::string Size = std::to_string(Sizes[I] / 1000) + "k lines";
    const double FileBytes = double(bench::fs::file_size(Projects[I] / "Unit1.cpp"));
    // The goal is the 100 MB source's; below it the row shows the starts.
    const bool Largest = Sizes[I] >= 1000000;
    bench::Row("open a source from the desktop, and leave", Size, Timing(Open[I]),
               "vim -es: open, go to the end, insert", Timing(VimOpen[I]), 1e3, "ms", Largest ? "<= 1" : "-");
    // What the lines add, each program above itself on a one-line file:
    // minimum less minimum, median less median.
    const auto Above = [](const bench::TSamples &Big, const bench::TSamples &One) {
      return bench::TTiming{Big.Min() - One.Min(), Big.Median() - One.Median()};
    };
    // Above one line, the host's figure holds the first paint of a window
    // full of text, which vim's has no part of: shown, without a goal.
    bench::Row("open a source from the desktop, and leave: what its lines add above a 1-line source", Size,
               Above(Open[I], SmallOpen[I]), "vim -es: the same above a 1-line file",
               Above(VimOpen[I], VimSmallOpen[I]), 1e3, "ms", "-");
    bench::Row("open a source from the desktop, and leave: what its lines add above a " +
                   std::to_string(WindowLines) + "-line source (a window full)",
               Size, Above(Open[I], WindowOpen[I]),
               "vim -es: the same above a " + std::to_string(WindowLines) + "-line file",
               Above(VimOpen[I], VimWindowOpen[I]), 1e3, "ms", "<= 1");
    // What the file costs the host: its peak above the host with a one-line
    // source, as a share of the file.
    const double PeakAbove = Peak[I].Min() - SmallPeak.Min();
    bench::PrintRow("open a source: peak memory above a 1-line source", Size,
                    bench::Figure(PeakAbove / (1 << 20), "MiB"), "the file's size",
                    bench::Figure(FileBytes / (1 << 20), "MiB"), PeakAbove / FileBytes, "<= 1.5");
    bench::Row("a key typed at the top, to its paint", Size, Timing(Key[I]), "the same, 1-line source",
               Timing(SmallKey), 1e3, "ms", "<= 2 ms");
    bench::Row("Ctrl+End, to its paint", Size, Timing(End[I]), "the same, 1-line source", Timing(SmallEnd),
               1e3, "ms", "<= 16 ms");
    bench::PrintRow("ten keys, each with a pause: memory the process grew", Size,
                    bench::Figure(Growth[I].Median() / (1 << 20), "MiB"), "the file's size",
                    bench::Figure(FileBytes / (1 << 20), "MiB"), Growth[I].Median() / FileBytes, "<= 0.2");
  }
  return 0;
}
