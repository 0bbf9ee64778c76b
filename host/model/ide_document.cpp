/*
 * Keeps an editable text as an ordered list of pieces, each naming a run of bytes in one of two
 * stores, and answers position and line questions by binary search over running sums of lengths
 * and line feeds. Readers turn a text position into a piece, then into a store offset. Replace,
 * Undo and Redo all reach the pieces through Apply, which splits at both ends of the range, drops
 * what lies between, puts in the new text and sums again from the first changed piece. Record
 * files Replace's edits into steps, which Undo and Redo pass between their two stacks.
 */
#include "ide_document.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace ide {

namespace {

// Appends the place of each line feed in rising order, shifted by Offset. Out stays sorted as long
// as Offset lies past what it already holds, and the binary searches over the break lists depend
// on that. A feed at byte 3 of text added at store offset 100 goes in as 103.
void FindBreaks(std::string_view Bytes, std::size_t Offset, std::vector<std::size_t> &Out) {
  // The library's search looks at many bytes at a time.
  const char *const Begin = Bytes.data(), *const End = Begin + Bytes.size();
  for (const char *At = Begin; At != End;) {
    const void *Found = std::memchr(At, '\n', std::size_t(End - At));
    if (!Found)
      break;
    const char *Lf = static_cast<const char *>(Found);
    Out.push_back(Offset + std::size_t(Lf - Begin));
    At = Lf + 1;
  }
}

} // namespace

TDocument::TDocument(std::string Bytes, std::string_view NewLineBreak)
    : FOriginal(std::move(Bytes)), FNewBreak(NewLineBreak) {
  FindBreaks(FOriginal, 0, FOriginalBreaks);
  // An empty text gets no piece at all: Consistent rejects a piece of length zero, and Size and
  // LineCount cope with empty sums.
  if (!FOriginal.empty()) {
    FPieces.push_back({false, 0, FOriginal.size()});
    FEnds.push_back(FOriginal.size());
    FBreaks.push_back(FOriginalBreaks.size());
  }
  for (const std::size_t Lf : FOriginalBreaks)
    ++(Lf > 0 && FOriginal[Lf - 1] == '\r' ? FCrLfs : FLfs);
  // A tie, which includes a text with no line breaks, leaves the caller's NewLineBreak in place.
  if (FCrLfs != FLfs)
    FNewBreak = FCrLfs > FLfs ? "\r\n" : "\n";
}

TDocument::~TDocument() = default;

// ---- Reading ---------------------------------------------------------------

std::size_t TDocument::BreaksIn(const TPiece &Piece, std::size_t From, std::size_t Count) const {
  // The count is the distance between two binary searches in the store's sorted list, so the bytes
  // themselves are not read. With feeds at 3, 8 and 12, a piece starting at 4 and a Count of 8,
  // the range runs from 4 up to but not including 12, and the answer is 1.
  const std::vector<std::size_t> &Breaks = StoreBreaks(Piece);
  const std::size_t Begin = Piece.Start + From;
  return std::size_t(std::lower_bound(Breaks.begin(), Breaks.end(), Begin + Count) -
                     std::lower_bound(Breaks.begin(), Breaks.end(), Begin));
}

std::size_t TDocument::PieceAt(std::size_t Pos) const {
  assert(Pos < Size());
  // The first end greater than Pos marks the piece. With ends 5 and 9, Pos 4 is in piece 0 and Pos
  // 5 in piece 1, since an end is the first place past its piece.
  return std::size_t(std::upper_bound(FEnds.begin(), FEnds.end(), Pos) - FEnds.begin());
}

std::size_t TDocument::BreaksBefore(std::size_t Pos) const {
  Pos = std::min(Pos, Size());
  if (Pos == 0)
    return 0;
  // Asking for the byte before Pos lets Pos be Size(), which PieceAt itself does not take.
  const std::size_t Index = PieceAt(Pos - 1);
  const std::size_t Before = Index == 0 ? 0 : FBreaks[Index - 1];
  return Before + BreaksIn(FPieces[Index], 0, Pos - PieceStart(Index));
}

// A place on a line feed still belongs to the line it ends; the place after it belongs to the
// next.
std::size_t TDocument::LineOf(std::size_t Pos) const { return BreaksBefore(Pos); }

std::size_t TDocument::LineStart(std::size_t Line) const {
  if (Line == 0 || FBreaks.empty())
    return 0;
  Line = std::min(Line, LineCount() - 1);
  // The piece that holds the line feed ending the line before.
  const std::size_t Index =
      std::size_t(std::lower_bound(FBreaks.begin(), FBreaks.end(), Line) - FBreaks.begin());
  const std::size_t Nth = Line - 1 - (Index == 0 ? 0 : FBreaks[Index - 1]);
  const TPiece &Piece = FPieces[Index];
  const std::vector<std::size_t> &Breaks = StoreBreaks(Piece);
  const std::size_t Lf = *(std::lower_bound(Breaks.begin(), Breaks.end(), Piece.Start) + std::ptrdiff_t(Nth));
  return PieceStart(Index) + (Lf - Piece.Start) + 1;
}

std::size_t TDocument::LineEnd(std::size_t Line) const {
  if (Line + 1 >= LineCount())
    return Size();
  const std::size_t Lf = LineStart(Line + 1) - 1;
  // The first test keeps an empty line from looking back past its own start. At finds the carriage
  // return even when it lies in another piece than the line feed.
  return Lf > LineStart(Line) && At(Lf - 1) == '\r' ? Lf - 1 : Lf;
}

char TDocument::At(std::size_t Pos) const {
  if (Pos >= Size())
    return 0;
  const std::size_t Index = PieceAt(Pos);
  const TPiece &Piece = FPieces[Index];
  return Store(Piece)[Piece.Start + (Pos - PieceStart(Index))];
}

// Out needs room for Count bytes, or for what is left of the text after Start if that is less.
// Nothing is written when Start is at or past the end.
void TDocument::Copy(std::size_t Start, std::size_t Count, char *Out) const {
  if (Start >= Size())
    return;
  Count = std::min(Count, Size() - Start);
  for (std::size_t I = PieceAt(Start); Count > 0; ++I) {
    const TPiece &Piece = FPieces[I];
    // Nonzero for the first piece at most; from then on Start is the start of the next piece.
    const std::size_t From = Start - PieceStart(I);
    const std::size_t Taken = std::min(Count, Piece.Length - From);
    std::memcpy(Out, Store(Piece).data() + Piece.Start + From, Taken);
    Out += Taken;
    Start += Taken;
    Count -= Taken;
  }
}

std::string TDocument::Bytes(std::size_t Start, std::size_t Count) const {
  if (Start >= Size())
    return {};
  std::string Out(std::min(Count, Size() - Start), '\0');
  Copy(Start, Out.size(), Out.data());
  return Out;
}

// The views point into the stores, so they hold only until the next change: adding text can move
// FAdd's memory.
std::vector<std::string_view> TDocument::Pieces() const {
  std::vector<std::string_view> Out;
  Out.reserve(FPieces.size());
  for (const TPiece &Piece : FPieces)
    Out.emplace_back(Store(Piece).data() + Piece.Start, Piece.Length);
  return Out;
}

bool TDocument::Equals(std::string_view Text) const {
  if (Text.size() != Size())
    return false;
  std::size_t At = 0;
  for (const TPiece &Piece : FPieces) {
    if (std::memcmp(Store(Piece).data() + Piece.Start, Text.data() + At, Piece.Length) != 0)
      return false;
    At += Piece.Length;
  }
  return true;
}

std::size_t TDocument::Find(char Byte, std::size_t From, std::size_t To) const {
  // The clamped To is also the answer for nothing found, so a caller that passes a larger To gets
  // Size() back.
  To = std::min(To, Size());
  if (From >= To)
    return To;
  for (std::size_t I = PieceAt(From); From < To; ++I) {
    const TPiece &Piece = FPieces[I];
    const std::size_t Offset = From - PieceStart(I);
    const std::size_t Taken = std::min(To - From, Piece.Length - Offset);
    const char *Begin = Store(Piece).data() + Piece.Start + Offset;
    if (const void *Found = std::memchr(Begin, Byte, Taken))
      return From + std::size_t(static_cast<const char *>(Found) - Begin);
    From += Taken;
  }
  return To;
}

std::size_t TDocument::LongestLine(std::size_t From, std::size_t To, std::size_t &Line) const {
  To = std::min(To, LineCount());
  std::size_t Longest = 0;
  Line = From;
  if (From >= To)
    return 0;
  std::size_t Start = LineStart(From), Current = From;
  const auto Ends = [&](std::size_t End) {
    // Strictly greater, so the first of equally long lines wins, and Line stays From when all are
    // empty.
    if (End - Start > Longest) {
      Longest = End - Start;
      Line = Current;
    }
    ++Current;
  };
  // The line feeds of each piece in turn, from the piece of the first line's
  // start, until the lines are done.
  for (std::size_t I = Start < Size() ? PieceAt(Start) : FPieces.size(); I < FPieces.size() && Current < To;
       ++I) {
    const TPiece &Piece = FPieces[I];
    const std::vector<std::size_t> &Breaks = StoreBreaks(Piece);
    const std::string &Stored = Store(Piece);
    // Turns a store place into a text place. It may wrap below zero when the piece lies further on
    // in its store than in the text, but the unsigned sum below wraps back: store start 100 at
    // text place 10 takes a feed at 105 to 15.
    const std::size_t Offset = PieceStart(I) - Piece.Start;
    for (auto It = std::lower_bound(Breaks.begin(), Breaks.end(),
                                    Piece.Start + std::max(Start, PieceStart(I)) - PieceStart(I));
         It != Breaks.end() && *It < Piece.Start + Piece.Length && Current < To; ++It) {
      const std::size_t Lf = *It + Offset;
      // The store byte before the feed belongs to this piece only if the feed is not the piece's
      // first byte. Otherwise the byte before it in the text is in the piece before, and At has to
      // fetch it.
      const bool Cr = Lf > Start && (*It > Piece.Start ? Stored[*It - 1] == '\r' : At(Lf - 1) == '\r');
      Ends(Cr ? Lf - 1 : Lf);
      Start = Lf + 1;
    }
  }
  // The text's last line has no line feed to close it, so it ends where the text does.
  if (Current < To)
    Ends(Size());
  return Longest;
}

std::size_t TDocument::FindLast(char Byte, std::size_t From, std::size_t To) const {
  // The answer for nothing found is kept here because To moves down as the walk goes back through
  // the pieces.
  const std::size_t Missing = To = std::min(To, Size());
  if (From >= To)
    return Missing;
  for (std::size_t I = PieceAt(To - 1);; --I) {
    const TPiece &Piece = FPieces[I];
    const std::size_t Begin = std::max(PieceStart(I), From);
    const char *Bytes = Store(Piece).data() + Piece.Start;
    const std::size_t Offset = Begin - PieceStart(I);
    if (const void *Found = memrchr(Bytes + Offset, Byte, To - Begin))
      return PieceStart(I) + std::size_t(static_cast<const char *>(Found) - Bytes);
    To = Begin;
    if (To <= From || I == 0)
      return Missing;
  }
}

std::string_view TDocument::LineBreak() const { return FNewBreak; }

bool TDocument::Consistent() const {
  if (FPieces.size() != FEnds.size() || FPieces.size() != FBreaks.size())
    return false;
  std::size_t End = 0, Breaks = 0;
  for (std::size_t I = 0; I < FPieces.size(); ++I) {
    const TPiece &Piece = FPieces[I];
    if (Piece.Length == 0 || Piece.Start + Piece.Length > Store(Piece).size())
      return false;
    End += Piece.Length;
    Breaks += BreaksIn(Piece, 0, Piece.Length);
    if (FEnds[I] != End || FBreaks[I] != Breaks)
      return false;
  }
  return FOriginalBreaks.size() == std::size_t(std::count(FOriginal.begin(), FOriginal.end(), '\n')) &&
         FAddBreaks.size() == std::size_t(std::count(FAdd.begin(), FAdd.end(), '\n'));
}

// ---- Changing --------------------------------------------------------------

std::size_t TDocument::SplitAt(std::size_t Pos) {
  // A place at the end needs no split; the index past the last piece lets Apply erase up to it or
  // insert there.
  if (Pos >= Size())
    return FPieces.size();
  const std::size_t Index = PieceAt(Pos);
  const std::size_t Offset = Pos - PieceStart(Index);
  if (Offset == 0)
    return Index;
  const TPiece Head{FPieces[Index].Added, FPieces[Index].Start, Offset};
  const TPiece Tail{Head.Added, Head.Start + Offset, FPieces[Index].Length - Offset};
  FPieces[Index] = Head;
  FPieces.insert(FPieces.begin() + std::ptrdiff_t(Index) + 1, Tail);
  // The head's end goes in before the old entry, which now serves the tail and is still right; the
  // same holds for the line feed sums. A piece of 8 bytes at text place 20, split at 23, changes
  // end 28 into ends 23 and 28.
  FEnds.insert(FEnds.begin() + std::ptrdiff_t(Index), Pos);
  FBreaks.insert(FBreaks.begin() + std::ptrdiff_t(Index),
                 (Index == 0 ? 0 : FBreaks[Index - 1]) + BreaksIn(Head, 0, Offset));
  return Index + 1;
}

// Rebuilds both sums from piece From on. The entries before From must be right already, as the
// totals start from them.
void TDocument::Resum(std::size_t From) {
  FEnds.resize(FPieces.size());
  FBreaks.resize(FPieces.size());
  std::size_t End = PieceStart(From), Breaks = From == 0 ? 0 : FBreaks[From - 1];
  for (std::size_t I = From; I < FPieces.size(); ++I) {
    End += FPieces[I].Length;
    Breaks += BreaksIn(FPieces[I], 0, FPieces[I].Length);
    FEnds[I] = End;
    FBreaks[I] = Breaks;
  }
}

void TDocument::CountBreaks(std::string_view Bytes, long Sign) {
  for (std::size_t At = Bytes.find('\n'); At != std::string_view::npos; At = Bytes.find('\n', At + 1))
    (At > 0 && Bytes[At - 1] == '\r' ? FCrLfs : FLfs) += Sign;
}

// Changes the pieces and sums, raises the version and tells listeners, but leaves the history
// alone, so Undo and Redo can use it without recording themselves. Removed may be null; otherwise
// it receives the bytes taken out.
TDocumentChange TDocument::Apply(std::size_t Start, std::size_t Count, std::string_view With,
                                 std::string *Removed) {
  Start = std::min(Start, Size());
  Count = std::min(Count, Size() - Start);
  TDocumentChange Change;
  Change.Start = Start;
  Change.Removed = Count;
  Change.Added = With.size();
  Change.Line = LineOf(Start);
  Change.RemovedBreaks = BreaksBefore(Start + Count) - Change.Line;
  // A change of nothing leaves the version as it is and sends no signal.
  if (Count == 0 && With.empty())
    return Change;
  std::string Gone = Bytes(Start, Count);
  CountBreaks(Gone, -1);
  CountBreaks(With, +1);

  const std::size_t First = SplitAt(Start);
  // This split comes second because it can only add a piece after First, so First stays valid.
  // With Count zero both splits give the same index and the erase takes nothing.
  const std::size_t Past = SplitAt(Start + Count);
  FPieces.erase(FPieces.begin() + std::ptrdiff_t(First), FPieces.begin() + std::ptrdiff_t(Past));
  std::size_t From = First;
  if (!With.empty()) {
    // The store's length is read before the append: it is where With will lie, and the offset its
    // line feeds need.
    const std::size_t At = FAdd.size();
    FindBreaks(With, At, FAddBreaks);
    FAdd.append(With);
    Change.AddedBreaks = std::size_t(std::count(With.begin(), With.end(), '\n'));
    // Typing goes on where the last typed text ends, in the store as in the
    // text: the piece grows instead of a new one coming.
    if (First > 0 && FPieces[First - 1].Added && FPieces[First - 1].Start + FPieces[First - 1].Length == At) {
      FPieces[First - 1].Length += With.size();
      // The grown piece's own sums changed too, so summing starts one piece earlier.
      From = First - 1;
    } else {
      FPieces.insert(FPieces.begin() + std::ptrdiff_t(First), TPiece{true, At, With.size()});
    }
  }
  Resum(std::min(From, FPieces.size()));
  // A line of the kind the text mostly has, and after the last line break
  // went, the kind it had.
  if (FCrLfs != FLfs)
    FNewBreak = FCrLfs > FLfs ? "\r\n" : "\n";
  ++FVersion;
  if (Removed)
    *Removed = std::move(Gone);
  assert(FEnds.size() == FPieces.size() && FBreaks.size() == FPieces.size());
  // Sent last, when pieces, sums and version agree, so a listener can read the new text at once.
  emit Changed(Change);
  return Change;
}

void TDocument::Record(TEdit Edit, TKind Kind) {
  // A new edit makes the undone steps useless, as their places refer to a text that is no longer
  // there.
  FRedo.clear();
  if (FStepDepth > 0) {
    FUndo.back().Edits.push_back(std::move(Edit));
    return;
  }
  // Typing goes on from where it stopped: a character after the last one
  // typed, or a backspace over it.
  if (Kind == TKind::Typing && FTypingOpen && !FUndo.empty()) {
    // An open typing run means the last step holds at least one edit: BeginStep, Undo and
    // ForgetHistory all close the run.
    TEdit &Last = FUndo.back().Edits.back();
    const std::size_t LastEnd = Last.Start + Last.Added.size();
    const bool GoesOn = Edit.Removed.empty() ? Edit.Start == LastEnd
                        : Edit.Added.empty() ? Edit.Start + Edit.Removed.size() == LastEnd
                                             : false;
    // Plain insertions grow one edit instead of piling up: "ab" at 10 ends at 12, so "c" at 12
    // makes it "abc". A backspace over that "b" removes 11 to 12 and also goes on, but as a second
    // edit in the same step.
    if (GoesOn && Edit.Removed.empty() && Last.Removed.empty()) {
      Last.Added += Edit.Added;
      return;
    }
    if (GoesOn) {
      FUndo.back().Edits.push_back(std::move(Edit));
      return;
    }
  }
  FUndo.push_back({{std::move(Edit)}});
  FTypingOpen = Kind == TKind::Typing;
}

TDocumentChange TDocument::Replace(std::size_t Start, std::size_t Count, std::string_view With, TKind Kind) {
  std::string Removed;
  // Listeners hear of the change inside Apply, before Record has put it in the history.
  const TDocumentChange Change = Apply(Start, Count, With, &Removed);
  if (Change.Removed == 0 && Change.Added == 0)
    return Change;
  Record({Change.Start, std::move(Removed), std::string(With)}, Kind);
  return Change;
}

bool TDocument::ReplaceAll(std::string_view Text) {
  if (Equals(Text))
    return false;
  // The same bytes before and after the part that differs stay, and so do
  // the places in them.
  const std::size_t Old = Size(), Shorter = std::min(Old, Text.size());
  std::size_t Same = 0;
  for (std::size_t I = 0; I < FPieces.size() && Same < Shorter; ++I) {
    const char *Bytes = Store(FPieces[I]).data() + FPieces[I].Start;
    const std::size_t Length = std::min(FPieces[I].Length, Shorter - Same);
    const auto Diff = std::mismatch(Bytes, Bytes + Length, Text.data() + Same);
    Same += std::size_t(Diff.first - Bytes);
    if (Diff.first != Bytes + Length)
      break;
  }
  std::size_t SameEnd = 0;
  // Stopping at Shorter - Same keeps the two equal ends from overlapping. From abcXdef to
  // abcYYdef, 3 bytes match in front and 3 behind, so one byte is replaced by two.
  while (SameEnd < Shorter - Same && At(Old - 1 - SameEnd) == Text[Text.size() - 1 - SameEnd])
    ++SameEnd;
  // A line break is not split between what stays and what changes.
  if (Same > 0 && Text[Same - 1] == '\r' && SameEnd + Same < Shorter)
    --Same;
  FTypingOpen = false;
  Replace(Same, Old - SameEnd - Same, Text.substr(Same, Text.size() - SameEnd - Same));
  FTypingOpen = false;
  return true;
}

void TDocument::BeginStep() {
  if (FStepDepth++ == 0) {
    FTypingOpen = false;
    FUndo.push_back({});
  }
}

void TDocument::EndStep() {
  assert(FStepDepth > 0);
  // A step in which nothing changed is dropped, so Undo does not spend a turn on it.
  if (--FStepDepth == 0 && FUndo.back().Edits.empty())
    FUndo.pop_back();
}

bool TDocument::Undo() {
  if (FUndo.empty() || FStepDepth > 0)
    return false;
  TStep Step = std::move(FUndo.back());
  FUndo.pop_back();
  // Last edit first, because each Start is a place in the text as the edits before it left it.
  // Redo goes forward for the same reason.
  for (auto It = Step.Edits.rbegin(); It != Step.Edits.rend(); ++It)
    Apply(It->Start, It->Added.size(), It->Removed, nullptr);
  FRedo.push_back(std::move(Step));
  FTypingOpen = false;
  return true;
}

bool TDocument::Redo() {
  if (FRedo.empty() || FStepDepth > 0)
    return false;
  TStep Step = std::move(FRedo.back());
  FRedo.pop_back();
  for (const TEdit &Edit : Step.Edits)
    Apply(Edit.Start, Edit.Removed.size(), Edit.Added, nullptr);
  FUndo.push_back(std::move(Step));
  FTypingOpen = false;
  return true;
}

void TDocument::ForgetHistory() {
  FUndo.clear();
  FRedo.clear();
  FTypingOpen = false;
}

std::size_t TDocument::HistoryBytes() const {
  std::size_t Bytes = 0;
  for (const auto *Steps : {&FUndo, &FRedo})
    for (const TStep &Step : *Steps)
      for (const TEdit &Edit : Step.Edits)
        Bytes += Edit.Removed.size() + Edit.Added.size();
  return Bytes;
}

} // namespace ide
