// The text of one editor buffer: the file's Windows-1252 bytes as a piece
// table (the bytes as read, and one store that new text is only appended to),
// with where each line starts, so that a change anywhere in a file of a
// hundred megabytes costs what it costs in a small one. Every change goes
// through Replace, which says what changed; undo and redo are the changes
// taken back and made again, so their memory follows the edits, not the file.
#pragma once

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ide {

// What one Replace did: Removed bytes at Start became Added bytes, and with
// them RemovedBreaks line feeds went and AddedBreaks came, from Line on.
struct TDocumentChange {
  std::size_t Start = 0;
  std::size_t Removed = 0;
  std::size_t Added = 0;
  std::size_t Line = 0;
  std::size_t RemovedBreaks = 0;
  std::size_t AddedBreaks = 0;
};

class TDocument : public QObject {
  Q_OBJECT
public:
  // NewLineBreak is what a line typed into a text with no line break gets.
  explicit TDocument(std::string Bytes = {}, std::string_view NewLineBreak = "\r\n");
  ~TDocument() override;
  TDocument(const TDocument &) = delete;
  TDocument &operator=(const TDocument &) = delete;

  std::size_t Size() const { return FEnds.empty() ? 0 : FEnds.back(); }
  bool Empty() const { return Size() == 0; }
  // Line feeds plus one: an empty text is one empty line, and a text that
  // ends in a line break ends in an empty line.
  std::size_t LineCount() const { return (FBreaks.empty() ? 0 : FBreaks.back()) + 1; }
  std::size_t LineStart(std::size_t Line) const;
  // Where Line's text ends: before its CR LF or LF.
  std::size_t LineEnd(std::size_t Line) const;
  std::size_t LineLength(std::size_t Line) const { return LineEnd(Line) - LineStart(Line); }
  // The line that holds Pos (a place between bytes, 0 to Size()).
  std::size_t LineOf(std::size_t Pos) const;
  char At(std::size_t Pos) const;
  // Count bytes from Start (as many as there are) into Out.
  void Copy(std::size_t Start, std::size_t Count, char *Out) const;
  std::string Bytes(std::size_t Start, std::size_t Count) const;
  std::string Text() const { return Bytes(0, Size()); }
  // The text where it lies, in order: for writing it out without a copy.
  std::vector<std::string_view> Pieces() const;
  bool Equals(std::string_view Text) const;
  // The first Byte at or after From (before To), or To.
  std::size_t Find(char Byte, std::size_t From, std::size_t To) const;
  // The longest of lines From to To - 1, without their line breaks: its
  // length, and Line gets which it is. One walk over their line feeds.
  std::size_t LongestLine(std::size_t From, std::size_t To, std::size_t &Line) const;
  // The last Byte in [From, To), or To when there is none.
  std::size_t FindLast(char Byte, std::size_t From, std::size_t To) const;
  // The line break new lines take: the one most of the text's lines end with.
  std::string_view LineBreak() const;
  // Counts every change, made, undone or redone.
  std::uint64_t Version() const { return FVersion; }

  enum class TKind {
    Edit,   // a step of its own
    Typing, // joins the typing just before it when it goes on from there
  };
  // Puts With in place of Count bytes from Start (both clamped to the text).
  TDocumentChange Replace(std::size_t Start, std::size_t Count, std::string_view With,
                          TKind Kind = TKind::Edit);
  // Makes the text Text by replacing only the part that differs, as one step.
  // False when it already was.
  bool ReplaceAll(std::string_view Text);

  // Changes between BeginStep and EndStep are one step of undo (they nest).
  void BeginStep();
  void EndStep();
  // Typing that follows starts a step of its own (the cursor moved away).
  void EndTyping() { FTypingOpen = false; }
  bool CanUndo() const { return !FUndo.empty(); }
  bool CanRedo() const { return !FRedo.empty(); }
  bool Undo();
  bool Redo();
  // The text as it stands is where undo starts (a reload, a save that
  // rewrote the file elsewhere).
  void ForgetHistory();
  // What undo and redo keep, in bytes of text: follows the edits, not the file.
  std::size_t HistoryBytes() const;

  // The pieces and their sums agree with each other; for tests and asserts.
  bool Consistent() const;

signals:
  void Changed(const ide::TDocumentChange &Change);

private:
  struct TPiece {
    bool Added; // in FAdd, else in FOriginal
    std::size_t Start, Length;
  };
  struct TEdit {
    std::size_t Start;
    std::string Removed, Added;
  };
  struct TStep {
    std::vector<TEdit> Edits;
  };

  const std::string &Store(const TPiece &Piece) const { return Piece.Added ? FAdd : FOriginal; }
  const std::vector<std::size_t> &StoreBreaks(const TPiece &Piece) const {
    return Piece.Added ? FAddBreaks : FOriginalBreaks;
  }
  std::size_t BreaksIn(const TPiece &Piece, std::size_t From, std::size_t Count) const;
  std::size_t PieceStart(std::size_t Index) const { return Index == 0 ? 0 : FEnds[Index - 1]; }
  // The piece holding Pos (Pos < Size()).
  std::size_t PieceAt(std::size_t Pos) const;
  std::size_t BreaksBefore(std::size_t Pos) const;
  // Splits pieces so that one starts at Pos; answers its index.
  std::size_t SplitAt(std::size_t Pos);
  void Resum(std::size_t From);
  TDocumentChange Apply(std::size_t Start, std::size_t Count, std::string_view With, std::string *Removed);
  void CountBreaks(std::string_view Bytes, long Sign);
  void Record(TEdit Edit, TKind Kind);

  std::string FOriginal, FAdd;
  std::vector<std::size_t> FOriginalBreaks, FAddBreaks; // where their line feeds are
  std::vector<TPiece> FPieces;
  std::vector<std::size_t> FEnds;   // where each piece ends in the text
  std::vector<std::size_t> FBreaks; // line feeds up to each piece's end
  std::uint64_t FVersion = 0;
  // Line breaks by kind, for the one new lines take.
  long FCrLfs = 0, FLfs = 0;
  std::string FNewBreak;
  std::vector<TStep> FUndo, FRedo;
  int FStepDepth = 0;
  bool FTypingOpen = false;
};

} // namespace ide
