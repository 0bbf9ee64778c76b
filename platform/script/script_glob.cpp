#include "script_glob.h"

#include "vcl_cp1252.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace script {

namespace {

constexpr std::size_t StartShown = 1001;

// Where Run first lies in [Begin, Begin + Size), or npos.
std::size_t Find(const char *Begin, std::size_t Size, const std::string &Run) {
  const std::string_view Text(Begin, Size);
  return Text.find(Run);
}

} // namespace

TPieceGlob TPieceGlob::Pattern(const QString &Pattern) {
  std::vector<QString> Runs(1);
  bool Starred = false;
  for (qsizetype I = 0; I < Pattern.size(); ++I) {
    if (Pattern[I] == '\\' && I + 1 < Pattern.size() && Pattern[I + 1] == '*') {
      Runs.back() += '*';
      ++I;
    } else if (Pattern[I] == '*') {
      Runs.emplace_back();
      Starred = true;
    } else {
      Runs.back() += Pattern[I];
    }
  }
  return TPieceGlob(Runs, Starred);
}

TPieceGlob TPieceGlob::Containing(const QString &Part) {
  return TPieceGlob({QString(), Part, QString()}, true);
}

TPieceGlob::TPieceGlob(const std::vector<QString> &Runs, bool Starred) : FStarred(Starred) {
  for (const QString &Run : Runs) {
    FRuns.push_back(vcl::ToAnsi(Run));
    if (vcl::FromAnsi(FRuns.back()) != Run)
      FImpossible = true;
  }
  FSearchFrom = FRuns.front().size();
}

void TPieceGlob::Feed(const char *Piece, std::size_t Size) {
  if (FStart.size() < StartShown)
    FStart.append(Piece, std::min(Size, StartShown - FStart.size()));
  const std::string &First = FRuns.front();
  std::size_t At = 0;
  // The first run, or without a star the whole text, character by character.
  const std::size_t Exact = FStarred ? First.size() : std::string::npos;
  for (; At < Size && FFed < Exact && !FFailed; ++At, ++FFed)
    FFailed = FFed >= First.size() || First[FFed] != Piece[At];
  if (!FStarred || FFailed || FImpossible)
    return;
  FeedMiddle(Piece, Size, At);
  FFed += Size - At;
  const std::size_t Last = FRuns.back().size();
  if (Size >= Last) {
    FTail.assign(Piece + Size - Last, Last);
  } else {
    FTail.append(Piece, Size);
    FTail.erase(0, FTail.size() > Last ? FTail.size() - Last : 0);
  }
}

void TPieceGlob::FeedMiddle(const char *Piece, std::size_t Size, std::size_t From) {
  // Each run of the middle is taken where it first lies after the one before:
  // the earliest end leaves the most room for what follows.
  const std::size_t Base = FFed - From; // the offset of Piece[0] in the text
  while (FMiddle + 1 < FRuns.size() && From <= Size) {
    const std::string &Run = FRuns[FMiddle];
    if (Run.empty()) {
      ++FMiddle;
      continue;
    }
    // A run that begins in the piece before and ends in this one.
    if (!FCarry.empty()) {
      const std::string Joined = FCarry + std::string(Piece + From, std::min(Size - From, Run.size() - 1));
      if (const std::size_t At = Find(Joined.data(), Joined.size(), Run); At != std::string::npos) {
        const std::size_t End = At + Run.size() - FCarry.size(); // in the piece, past From
        FCarry.clear();
        From += End;
        FSearchFrom = Base + From;
        ++FMiddle;
        continue;
      }
    }
    if (const std::size_t At = Find(Piece + From, Size - From, Run); At != std::string::npos) {
      FCarry.clear();
      From += At + Run.size();
      FSearchFrom = Base + From;
      ++FMiddle;
      continue;
    }
    // Not here: what may still begin a match crosses into the next piece.
    FCarry.append(Piece + From, Size - From);
    FCarry.erase(0, FCarry.size() > Run.size() - 1 ? FCarry.size() - (Run.size() - 1) : 0);
    return;
  }
}

bool TPieceGlob::Matched() const {
  if (FImpossible || FFailed)
    return false;
  if (!FStarred)
    return FFed == FRuns.front().size();
  const std::size_t Last = FRuns.back().size();
  return FFed >= FRuns.front().size() && FMiddle + 1 >= FRuns.size() && FFed >= FSearchFrom + Last &&
         FTail == FRuns.back();
}

} // namespace script
