/*
 * Holds the bytes of a text in one buffer with the breaks taken out, plus the offset where each
 * line starts, so a line ends where the next one begins. New text goes through Replace, which cuts
 * it at its breaks, or through AppendToLast, which takes a line without any. Both ways keep the
 * longest length and the high-byte mark up to date. Reading puts breaks back: CR LF in the whole
 * text, a single LF in a span.
 */
#include "vcl_linestore.h"

#include "vcl_cp1252.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace vcl {

namespace {

bool HasHighBytes(std::string_view Bytes) {
  return std::any_of(Bytes.begin(), Bytes.end(),
                     [](char Char) { return static_cast<unsigned char>(Char) >= 0x80; });
}

void Put(const char *Bytes, std::size_t Count, QChar *Out) { FromAnsi(Bytes, Count, Out); }
void Put(const char *Bytes, std::size_t Count, char *Out) { std::memcpy(Out, Bytes, Count); }

} // namespace

TLineStore::TLineStore(std::string_view Text) { Replace({}, {}, Text); }

// The mark only rises until Clear: deleting the last high byte leaves it set, so IsAscii may deny
// a text that has become ASCII, but does not claim it of one that is not.
void TLineStore::Noted(std::string_view Bytes) {
  if (!FHighBytes && HasHighBytes(Bytes))
    FHighBytes = true;
}

void TLineStore::Add(std::string_view Line) {
  if (FindBreak(Line.data(), Line.data() + Line.size()) != Line.data() + Line.size()) {
    // Asked before Replace changes the text. A last line with content is ended by the extra LF:
    // adding b, LF, c to the text a gives the lines a, b and c.
    const bool Fill = LineLength(LineCount() - 1) == 0;
    Replace(End(), End(), Fill ? std::string(Line) : "\n" + std::string(Line));
    return;
  }
  // The common case, a line without breaks: nothing but the end is touched.
  if (LineLength(LineCount() - 1) != 0)
    FStarts.push_back(FBytes.size());
  AppendToLast(Line);
}

void TLineStore::AddAfter(std::string_view Line) {
  assert(FindBreak(Line.data(), Line.data() + Line.size()) == Line.data() + Line.size());
  // The start goes in before the bytes, while the buffer's size is still the end of the old last
  // line.
  FStarts.push_back(FBytes.size());
  AppendToLast(Line);
}

void TLineStore::AppendToLast(std::string_view Bytes) {
  FBytes.append(Bytes);
  Noted(Bytes);
  FLongest = std::max(FLongest, LineLength(LineCount() - 1));
}

TTextPos TLineStore::Replace(TTextPos From, TTextPos To, std::string_view Text) {
  assert(From <= To && To <= End());
  // The new text without its breaks, and where each of its lines after the
  // first starts in it.
  std::string Joined;
  Joined.reserve(Text.size());
  std::vector<std::size_t> Starts;
  for (const char *At = Text.data(), *Stop = At + Text.size();;) {
    const char *Break = FindBreak(At, Stop);
    Joined.append(At, Break);
    if (Break == Stop)
      break;
    Starts.push_back(Joined.size());
    At = Break + (*Break == '\r' && Break + 1 < Stop && Break[1] == '\n' ? 2 : 1);
  }
  // Both offsets come from the old starts, so they are taken before anything changes.
  const std::size_t Begin = Offset(From), Finish = Offset(To);
  FBytes.replace(Begin, Finish - Begin, Joined);
  Noted(Joined);
  // The breaks between From and To go, the new ones come in, and the lines
  // after To move by what the bytes grew or shrank.
  const std::size_t Removed = To.Line - From.Line;
  const auto Gone = FStarts.begin() + std::ptrdiff_t(From.Line + 1);
  const std::size_t Grown = Joined.size(), Shrunk = Finish - Begin;
  for (auto At = Gone + std::ptrdiff_t(Removed); At != FStarts.end(); ++At)
    *At = *At + Grown - Shrunk;
  for (std::size_t &Start : Starts)
    Start += Begin;
  if (Starts.size() == Removed) {
    std::copy(Starts.begin(), Starts.end(), Gone);
  } else {
    const auto After = FStarts.erase(Gone, Gone + std::ptrdiff_t(Removed));
    FStarts.insert(After, Starts.begin(), Starts.end());
  }
  for (std::size_t Line = From.Line; Line <= From.Line + Starts.size(); ++Line)
    FLongest = std::max(FLongest, LineLength(Line));
  if (Starts.empty())
    return {From.Line, From.Column + Joined.size()};
  return {From.Line + Starts.size(), Begin + Joined.size() - Starts.back()};
}

void TLineStore::Clear() {
  FBytes.clear();
  FBytes.shrink_to_fit();
  FStarts.assign(1, 0);
  FStarts.shrink_to_fit();
  FLongest = 0;
  FHighBytes = false;
}

void TLineStore::Chars(std::size_t Line, std::size_t From, std::size_t Count, char *Out) const {
  std::memcpy(Out, FBytes.data() + FStarts[Line] + From, Count);
}

std::string TLineStore::Text() const {
  std::string Out;
  Out.reserve(FBytes.size() + 2 * (LineCount() - 1));
  WholeText([&Out](const char *Piece, std::size_t Size) { Out.append(Piece, Size); });
  return Out;
}

void TLineStore::WholeText(const std::function<void(const char *Piece, std::size_t Size)> &Take) const {
  // In pieces of some size: a piece a line would call Take millions of times.
  constexpr std::size_t Piece = std::size_t(1) << 16;
  std::string Buffer;
  Buffer.reserve(Piece + 2);
  for (std::size_t Line = 0; Line < LineCount(); ++Line) {
    if (Line > 0)
      Buffer += "\r\n";
    for (std::size_t At = FStarts[Line], Stop = LineEnd(Line); At < Stop;) {
      // A run of empty lines can fill Buffer past Piece with breaks alone. Count is then 0, the
      // buffer is handed over and the next round goes on with an empty one.
      const std::size_t Count = std::min(Stop - At, Piece - std::min(Piece, Buffer.size()));
      Buffer.append(FBytes, At, Count);
      At += Count;
      if (Buffer.size() >= Piece) {
        Take(Buffer.data(), Buffer.size());
        Buffer.clear();
      }
    }
  }
  if (!Buffer.empty())
    Take(Buffer.data(), Buffer.size());
}

template <typename Out> Out TLineStore::SpanOf(TTextPos From, TTextPos To) const {
  // One unit for each byte and one for each break, exactly what the loop fills, so nothing stays
  // uninitialized.
  Out Text(qsizetype(Offset(To) - Offset(From) + (To.Line - From.Line)), Qt::Uninitialized);
  auto *At = Text.data();
  for (std::size_t Line = From.Line; Line <= To.Line; ++Line) {
    const std::size_t Begin = Line == From.Line ? Offset(From) : FStarts[Line];
    const std::size_t Stop = Line == To.Line ? Offset(To) : LineEnd(Line);
    Put(FBytes.data() + Begin, Stop - Begin, At);
    At += Stop - Begin;
    if (Line != To.Line)
      *At++ = '\n';
  }
  return Text;
}

QString TLineStore::Span(TTextPos From, TTextPos To) const { return SpanOf<QString>(From, To); }

QByteArray TLineStore::AnsiSpan(TTextPos From, TTextPos To) const { return SpanOf<QByteArray>(From, To); }

} // namespace vcl
