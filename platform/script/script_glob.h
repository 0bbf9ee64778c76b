// A script's text pattern matched against a text that comes in pieces, so
// that a memo of hundreds of megabytes is matched as it is made, a piece at a
// time, and never held whole. "*" matches any run of characters, "\*" is a
// star; the text is 8-bit (Windows-1252), the pattern the script's own.
#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

namespace script {

class TPieceGlob {
public:
  // The pattern as expect reads it.
  static TPieceGlob Pattern(const QString &Pattern);
  // Text that holds Part anywhere, as expect-contains reads it.
  static TPieceGlob Containing(const QString &Part);

  // The next piece of the text.
  void Feed(const char *Piece, std::size_t Size);
  // Whether the text fed so far matches, as a whole.
  bool Matched() const;
  // The first characters fed, for a report of what was found.
  const std::string &Start() const { return FStart; }

private:
  // The pattern's runs between stars, in 8-bit characters; a single run when
  // the pattern holds no star.
  TPieceGlob(const std::vector<QString> &Runs, bool Starred);
  void FeedMiddle(const char *Piece, std::size_t Size, std::size_t From);

  std::vector<std::string> FRuns;
  bool FStarred = false;
  // A run holds a character no 8-bit text can: nothing matches.
  bool FImpossible = false;
  bool FFailed = false;
  std::size_t FFed = 0;
  // The run of the middle looked for next, from which offset, and the end of
  // the text before this piece that such a run may still begin in.
  std::size_t FMiddle = 1;
  std::size_t FSearchFrom = 0;
  std::string FCarry;
  // The last characters fed, as many as the last run holds.
  std::string FTail;
  std::string FStart;
};

} // namespace script
