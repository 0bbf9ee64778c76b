// The text form reader over a form with one long value, at 1, 4 and 16 times
// a base length: a binary property of hex lines between braces (a picture)
// and a string continued with '+' over as many lines. Each read is timed
// beside a memchr scan for the line breaks of the same bytes; the reader's
// cost per byte must stay flat as the value grows.
//
//   bench_dfm           a table for people
//   bench_dfm --table   also one ROW line per measure and size
#include "bench_table.h"
#include "ide_dfm.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t BaseLines = 20000;
constexpr int Repeats = 7;

std::string BinaryForm(std::size_t Lines) {
  std::string Text = "object Form1: TForm1\r\n  Picture.Data = {\r\n";
  for (std::size_t I = 0; I < Lines; ++I)
    Text += "    0A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20212223242526272829\r\n";
  return Text + "  }\r\nend\r\n";
}

std::string ContinuedForm(std::size_t Lines) {
  std::string Text = "object Form1: TForm1\r\n  Hint = ";
  for (std::size_t I = 0; I < Lines; ++I)
    Text += std::string(I ? "    " : "") + "'a line of the hint, one of many that follow' +\r\n";
  return Text + "    'the end'\r\nend\r\n";
}

std::size_t LineBreaks(const std::string &Text) {
  std::size_t N = 0;
  for (const char *P = Text.data(), *End = P + Text.size();
       (P = static_cast<const char *>(std::memchr(P, '\n', std::size_t(End - P)))); ++P)
    ++N;
  return N;
}

std::string Figure(const bench::TSamples &T) {
  char B[64];
  std::snprintf(B, sizeof B, "%.3f ms (%.3f ms)", T.Min() * 1e3, T.Median() * 1e3);
  return B;
}

struct TMeasure {
  const char *Name;
  std::string (*Make)(std::size_t Lines);
};

struct TResult {
  std::string Measure, Size;
  std::size_t Bytes;
  bench::TSamples Ours, Anchor;
};

} // namespace

int main(int Argc, char **Argv) {
  const bool Table = Argc == 2 && std::string(Argv[1]) == "--table";
  const TMeasure Measures[] = {{"dfm read, binary {...}", BinaryForm},
                               {"dfm read, '+' string", ContinuedForm}};
  const std::size_t Factors[] = {1, 4, 16};
  std::vector<TResult> Results;
  std::vector<std::string> Texts;
  for (const TMeasure &M : Measures)
    for (std::size_t F : Factors) {
      Texts.push_back(M.Make(BaseLines * F));
      Results.push_back({M.Name, std::to_string(F) + "x", Texts.back().size(), {}, {}});
    }
  // Interleaved: every round times each text once with the anchor and once
  // with the reader, so that a slow moment of the machine hits all alike.
  std::size_t Sink = 0;
  for (int R = 0; R < Repeats; ++R)
    for (std::size_t I = 0; I < Texts.size(); ++I) {
      Results[I].Anchor.Values.push_back(bench::Seconds([&] { Sink += LineBreaks(Texts[I]); }));
      Results[I].Ours.Values.push_back(bench::Seconds([&] {
        ide::TDfmObject Root;
        std::string Error;
        if (!ide::ParseDfmText(Texts[I], Root, Error)) {
          std::fprintf(stderr, "bench_dfm: the form does not read: %s\n", Error.c_str());
          std::exit(1);
        }
        Sink += Root.Properties.front().second.size();
      }));
    }

  std::printf("%-24s %5s %10s %24s %24s %8s %10s\n", "measure", "size", "bytes", "reader min (median)",
              "memchr min (median)", "ratio", "vs 1x");
  double Base = 0;
  for (const TResult &R : Results) {
    const double Ratio = R.Ours.Min() / R.Anchor.Min();
    if (R.Size == "1x")
      Base = Ratio;
    std::printf("%-24s %5s %10zu %24s %24s %8.2f %10.2f\n", R.Measure.c_str(), R.Size.c_str(), R.Bytes,
                Figure(R.Ours).c_str(), Figure(R.Anchor).c_str(), Ratio, Ratio / Base);
  }
  if (Table) {
    // Cost per byte against memchr's, which grows with the bytes alone: flat
    // is what to look for. Read in this process, apart from the host, the
    // rows carry no goal.
    for (const TResult &R : Results)
      bench::PrintRow(R.Measure + ", apart from the host",
                      R.Size + " (" + std::to_string(R.Bytes) + " bytes)", Figure(R.Ours), "memchr scan",
                      Figure(R.Anchor), R.Ours.Min() / R.Anchor.Min(), "-");
  }
  return Sink == 0;
}
