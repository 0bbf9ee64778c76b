// Timing and the table rows every benchmark prints: a measure against its
// anchor, both taken in the same run, interleaved and repeated, reported by
// their minimum and median.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct TTiming {
  double Min = 0, Median = 0;
};

inline double Seconds(const std::function<void()> &Run) {
  const auto T0 = std::chrono::steady_clock::now();
  Run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
}

inline TTiming Summary(std::vector<double> Samples) {
  std::sort(Samples.begin(), Samples.end());
  return {Samples.front(), Samples[Samples.size() / 2]};
}

// Samples collected one round at a time, by a benchmark that times several
// things in one loop of its own.
struct TSamples {
  std::vector<double> Values;
  double Min() const { return Summary(Values).Min; }
  double Median() const { return Summary(Values).Median; }
};

// One line of the table, the figures already written out:
// `ROW measure size ours anchor anchor-figure ratio goal`, tab-separated.
inline void PrintRow(const std::string &Measure, const std::string &Size, const std::string &Ours,
                     const std::string &Anchor, const std::string &AnchorFigure, double Ratio,
                     const std::string &Goal, int RatioDigits = 2) {
  std::printf("ROW\t%s\t%s\t%s\t%s\t%s\t%.*f\t%s\n", Measure.c_str(), Size.c_str(), Ours.c_str(),
              Anchor.c_str(), AnchorFigure.c_str(), RatioDigits, Ratio, Goal.c_str());
  std::fflush(stdout);
}

// Runs each candidate once per round, in turn, for Rounds rounds: noise on a
// shared machine then hits all of them alike.
inline std::vector<TTiming> Interleaved(const std::vector<std::function<void()>> &Runs, int Rounds) {
  std::vector<std::vector<double>> Samples(Runs.size());
  for (int R = 0; R < Rounds; ++R)
    for (std::size_t I = 0; I < Runs.size(); ++I)
      Samples[I].push_back(Seconds(Runs[I]));
  std::vector<TTiming> Out;
  for (auto &S : Samples)
    Out.push_back(Summary(std::move(S)));
  return Out;
}

inline std::string Figure(double V, const char *Unit) {
  char B[64];
  std::snprintf(B, sizeof B, V < 10 ? "%.2f %s" : V < 100 ? "%.1f %s" : "%.0f %s", V, Unit);
  return B;
}

inline std::string Figures(TTiming T, double Scale, const char *Unit) {
  return Figure(T.Min * Scale, Unit) + " (" + Figure(T.Median * Scale, Unit) + ")";
}

// One line of the table: `ROW measure size ours anchor anchor-figure ratio goal`,
// tab-separated; Scale turns seconds into Unit.
inline void Row(const std::string &Measure, const std::string &Size, TTiming Ours, const std::string &Anchor,
                TTiming Base, double Scale, const char *Unit, const std::string &Goal) {
  PrintRow(Measure, Size, Figures(Ours, Scale, Unit), Anchor, Figures(Base, Scale, Unit),
           Base.Min > 0 ? Ours.Min / Base.Min : 0.0, Goal);
}

} // namespace bench
