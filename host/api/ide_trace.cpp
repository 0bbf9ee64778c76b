/*
 * Records calls as packed binary in a ring and turns them into text on demand. A recording
 * reserves bytes with Begin, fills them through PutHeader and the Put overloads, and publishes the
 * line with Commit, which advances FEnd. Readers find a record through FStarts and decode it in
 * FormatRecordTo, whose sink decides whether text goes to a string or a fixed buffer. The writer
 * thread follows FEnd and reports progress in FFileNext and FFileBytes, which Begin waits on
 * before reusing memory. Recording itself takes no lock on FBytes or FPending, so two recordings
 * must not overlap. TFaults separately matches operation names against the set chosen to fail.
 */
#include "ide_trace.h"

#include "ide_ledger.h"
#include "ide_operations.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace ide {

namespace {

// Values follow one-byte tags with no padding, so they can sit at unaligned addresses; memcpy
// handles that where a cast pointer would not.
template <typename T> std::uint8_t *Store(std::uint8_t *At, T Value) {
  std::memcpy(At, &Value, sizeof Value);
  return At + sizeof Value;
}
template <typename T> T Load(const std::uint8_t *&At) {
  T Value;
  std::memcpy(&Value, At, sizeof Value);
  At += sizeof Value;
  return Value;
}

// The writers below use nothing but the sink they are given, so that a line
// can be made without allocating (in a signal handler) as well as into a string.
template <typename Sink> void AppendHex(Sink &Out, unsigned long long Value, int Digits) {
  // Digits is a minimum width, not a limit: 0x1F with 4 digits gives 0x001F, while a wider value
  // keeps all of its digits. The do loop gives zero one digit even when Digits is 0.
  char Reversed[20];
  int Count = 0;
  do {
    Reversed[Count++] = "0123456789ABCDEF"[Value & 15];
    Value >>= 4;
  } while (Value && Count < 16);
  while (Count < Digits && Count < 16)
    Reversed[Count++] = '0';
  Out += "0x";
  while (Count)
    Out += Reversed[--Count];
}

template <typename Sink> void AppendDecimal(Sink &Out, std::int64_t Value) {
  char Reversed[24];
  int Count = 0;
  // Digits of the magnitude, taken without negating (the lowest value has no positive).
  const bool Negative = Value < 0;
  // The remainder takes the sign of Value, so each digit is flipped on its own: -42 gives -2 and
  // then -4, stored as "24" and read backwards after the minus sign.
  do {
    const int Digit = int(Value % 10);
    Reversed[Count++] = char('0' + (Digit < 0 ? -Digit : Digit));
    Value /= 10;
  } while (Value);
  if (Negative)
    Out += '-';
  while (Count)
    Out += Reversed[--Count];
}

// Takes an explicit length because a recorded string may contain zero bytes. A line feed comes out
// as \x0A, which keeps a record on one line; bytes from 127 up pass through unchanged.
template <typename Sink> void AppendQuoted(Sink &Out, const char *Text, std::size_t Length) {
  Out += '"';
  for (std::size_t I = 0; I < Length; ++I) {
    const auto Byte = static_cast<unsigned char>(Text[I]);
    if (Byte == '"' || Byte == '\\') {
      Out += '\\';
      Out += char(Byte);
    } else if (Byte < 32) {
      Out += "\\x";
      Out += "0123456789ABCDEF"[Byte >> 4];
      Out += "0123456789ABCDEF"[Byte & 15];
    } else {
      Out += char(Byte);
    }
  }
  Out += '"';
}

template <typename Sink> void AppendWho(Sink &Out, const char *Kind, std::uint64_t Id) {
  if (!Kind) {
    Out += "ToolServices";
    return;
  }
  Out += '#';
  AppendDecimal(Out, std::int64_t(Id));
  Out += ' ';
  Out += Kind;
}

// Takes what it is given and keeps nothing: a value passed over.
struct TNoText {
  TNoText &operator+=(char) { return *this; }
  TNoText &operator+=(const char *) { return *this; }
};

} // namespace

TTracer::TTracer()
    : FArena(new std::uint8_t[ArenaBytes]), // not touched until used
      FStarts(new std::uint64_t[Kept]) {}

TTracer::~TTracer() {
  if (FWriter.joinable()) {
    {
      // FStop changes under FWake so that the writer cannot miss it between testing its condition
      // and going to sleep. The join must come before fclose: the writer still puts the remaining
      // lines into FFile before it returns.
      std::lock_guard<std::mutex> Lock(FWake);
      FStop = true;
    }
    FWakeUp.notify_all();
    FWriter.join();
  }
  if (FFile)
    std::fclose(FFile);
}

// --- recording ------------------------------------------------------------------

TFixedText &TFixedText::operator+=(char Char) {
  // Text past the capacity is dropped silently and no terminating zero is added, so users must go
  // by Size.
  if (Size < Capacity)
    Data[Size++] = Char;
  return *this;
}

TFixedText &TFixedText::operator+=(const char *Text) {
  while (*Text && Size < Capacity)
    Data[Size++] = *Text++;
  return *this;
}

std::uint8_t *TTracer::PutString(std::uint8_t *At, TKind Kind, const char *Text, std::size_t Length) {
  *At++ = Kind;
  // The full length is stored although at most LongestString bytes (32 MiB / 16 = 2 MiB) follow.
  // AppendValue applies the same minimum to find the end of the value, and StringSize must agree
  // with both.
  At = Store<std::uint64_t>(At, Length);
  const std::size_t Kept = std::min(Length, LongestString);
  std::memcpy(At, Text, Kept);
  return At + Kept;
}

std::uint8_t *TTracer::PutWord(std::uint8_t *At, TKind Kind, std::uint64_t Word) {
  *At++ = Kind;
  return Store(At, Word);
}

std::uint8_t *TTracer::Put(std::uint8_t *At, const ota::TInterface *Interface) {
  const auto *Entry = Interface ? dynamic_cast<const TLedgerEntry *>(Interface) : nullptr;
  if (!Entry) {
    // Not one of ours: shown by its address, in the room of an interface.
    At = PutWord(At, kForeign, reinterpret_cast<std::uintptr_t>(Interface));
    // The zero word pads this form to the 17 bytes that ValueSize counts for an interface,
    // whichever branch is taken. A null interface also ends up here and reads back as "nil".
    return Store<std::uint64_t>(At, 0);
  }
  *At++ = kInterface;
  At = Store(At, reinterpret_cast<std::uintptr_t>(Entry->Kind()));
  return Store<std::uint64_t>(At, Entry->Id());
}

std::uint8_t *TTracer::Put(std::uint8_t *At, const ota::TIMenuClickEvent &Event) {
  *At++ = kClick;
  At = Store(At, reinterpret_cast<std::uintptr_t>(Event.Code));
  return Store(At, reinterpret_cast<std::uintptr_t>(Event.Data));
}

std::uint8_t *TTracer::PutHeader(std::uint8_t *At, TTraceWho Who, const char *Op, TTraceOutcome How,
                                 bool HasResult, bool HasAnswered, std::size_t Args) {
  // Op and Kind are kept as addresses, not copied, so their texts must live as long as anyone may
  // format the record. The field order here is the one FormatRecordTo reads.
  At = Store(At, reinterpret_cast<std::uintptr_t>(Op));
  At = Store(At, reinterpret_cast<std::uintptr_t>(Who.Kind));
  At = Store<std::uint64_t>(At, Who.Id);
  At = Store<std::uint32_t>(At, 0); // the size, filled in by Commit
  *At++ = std::uint8_t(How);
  *At++ = std::uint8_t(HasResult);
  *At++ = std::uint8_t(HasAnswered);
  *At++ = std::uint8_t(Args);
  return At;
}

std::uint8_t *TTracer::Begin(std::size_t Size) {
  std::uint64_t Start = FBytes;
  // A record never wraps: one that does not fit before the arena's end starts
  // over at its beginning.
  const std::uint64_t Offset = Start % ArenaBytes;
  // Readers need each record in one piece. With 32 bytes left before the end and a record of 100,
  // Start moves on by 32 and the record begins at arena offset 0; the skipped bytes still count in
  // FBytes.
  if (Offset + Size > ArenaBytes)
    Start += ArenaBytes - Offset;
  if (FFile) {
    // The file's writer reads records in place: wait until it has what this
    // record and its line number would overwrite.
    const auto Clear = [&] {
      // The first test protects record bytes not yet written to the file. The second protects the
      // FStarts slot: line End() takes over the slot of line End() - Kept, which must already be
      // written.
      return Start + Size <= FFileBytes.load(std::memory_order_acquire) + ArenaBytes &&
             End() - FFileNext.load(std::memory_order_acquire) < Kept;
    };
    if (!Clear()) {
      std::unique_lock<std::mutex> Lock(FWake);
      FWakeUp.notify_all();
      FCaughtUp.wait(Lock, Clear);
    }
  }
  FPending = Start;
  // FBytes moves before the record is filled, so First() already leaves out the lines whose bytes
  // are about to be overwritten.
  FBytes = Start + Size;
  return FArena.get() + Start % ArenaBytes;
}

void TTracer::Commit(std::size_t Size) {
  std::uint8_t *RecordAt = FArena.get() + FPending % ArenaBytes;
  // Offset 24 is the size field, behind the three eight-byte words for operation, kind and id.
  // WriteFile and Record read it at the same offset.
  Store<std::uint32_t>(RecordAt + 24, std::uint32_t(Size));
  const std::uint64_t Number = End();
  FStarts[Number % Kept] = FPending;
  // The release store comes last: a thread that sees the new end through an acquire load also sees
  // the finished record and its start.
  FEnd.store(Number + 1, std::memory_order_release);
}

void TTracer::Clear() {
  // Only the lower bound for readers moves. Records stay in the arena, so the writer thread can
  // still put them in the file.
  FCleared = End();
  ++FClears;
}

// --- reading ----------------------------------------------------------------------

std::uint64_t TTracer::First() const { return FirstAfter(0, 0); }

std::uint64_t TTracer::FirstAfter(std::uint64_t MoreLines, std::uint64_t MoreBytes) const {
  const std::uint64_t EndLine = End();
  std::uint64_t Lo =
      std::max(FCleared, EndLine + MoreLines > Kept ? std::min(EndLine, EndLine + MoreLines - Kept) : 0);
  // Lines whose bytes were reused for newer ones are gone too; starts grow
  // with the line number, so the first kept one is found by halving.
  const std::uint64_t Bytes = FBytes + MoreBytes;
  const std::uint64_t Oldest = Bytes > ArenaBytes ? Bytes - ArenaBytes : 0;
  std::uint64_t Hi = EndLine;
  while (Lo < Hi) {
    const std::uint64_t Mid = Lo + (Hi - Lo) / 2;
    if (FStarts[Mid % Kept] >= Oldest)
      Hi = Mid;
    else
      Lo = Mid + 1;
  }
  return Lo;
}

// Decodes one tagged value and returns the address just behind it, which is how callers step
// through a record. Each case must consume exactly what the matching Put wrote, or everything
// after it is misread.
template <typename Sink> const std::uint8_t *TTracer::AppendValue(const std::uint8_t *At, Sink &Out) {
  const auto Kind = TKind(*At++);
  switch (Kind) {
  case kString:
  case kCString: {
    const auto Length = Load<std::uint64_t>(At);
    const std::size_t Stored = std::min<std::uint64_t>(Length, LongestString);
    AppendQuoted(Out, reinterpret_cast<const char *>(At), Stored);
    At += Stored;
    if (Stored < Length) {
      Out += "... (";
      AppendDecimal(Out, std::int64_t(Length));
      Out += " bytes)";
    }
    return At;
  }
  case kNil:
    Out += "nil";
    return At;
  case kForeign: {
    const auto Address = Load<std::uint64_t>(At);
    // Skips the zero word that Put added as padding.
    At += 8;
    if (Address)
      AppendHex(Out, Address, 16);
    else
      Out += "nil";
    return At;
  }
  case kInterface: {
    const auto *IKind = reinterpret_cast<const char *>(Load<std::uintptr_t>(At));
    // The kind is loaded in a statement of its own because both loads advance At and arguments
    // have no fixed evaluation order.
    AppendWho(Out, IKind, Load<std::uint64_t>(At));
    return At;
  }
  case kClick: {
    const auto Code = Load<std::uintptr_t>(At);
    const auto Data = Load<std::uintptr_t>(At);
    if (!Code) {
      Out += "{}";
      return At;
    }
    Out += "{code ";
    AppendHex(Out, Code, 16);
    Out += ", data ";
    if (Data)
      AppendHex(Out, Data, 16);
    else
      Out += "nil";
    Out += '}';
    return At;
  }
  default:
    break;
  }
  // The kinds left over all carry exactly one word, so it is loaded once, before the tag is looked
  // at again.
  const auto Word = Load<std::uint64_t>(At);
  switch (Kind) {
  case kBool:
    Out += Word ? "true" : "false";
    break;
  case kInt:
    AppendDecimal(Out, std::int64_t(Word));
    break;
  case kHex2:
    AppendHex(Out, Word, 2);
    break;
  case kHex4:
    AppendHex(Out, Word, 4);
    break;
  case kHex8:
    AppendHex(Out, Word, 8);
    break;
  case kHexLong:
    // Values that fit in 32 bits get 8 digits, larger ones 16: 0x1234 reads 0x00001234.
    AppendHex(Out, Word, Word > 0xFFFFFFFFull ? 16 : 8);
    break;
  case kPointer:
    if (Word)
      AppendHex(Out, Word, 16);
    else
      Out += "nil";
    break;
  case kLabel:
    Out += reinterpret_cast<const char *>(Word);
    break;
  default:
    break;
  }
  return At;
}

// The view points into the arena and holds only until newer records reuse those bytes; copy it to
// keep it. LineNumber must lie between First() and End(), since the slot may otherwise belong to
// another line.
std::string_view TTracer::Record(std::uint64_t LineNumber) const {
  const std::uint8_t *Start = FArena.get() + FStarts[LineNumber % Kept] % ArenaBytes;
  const std::uint8_t *Size = Start + 24;
  return {reinterpret_cast<const char *>(Start), Load<std::uint32_t>(Size)};
}

template <typename Sink> void TTracer::FormatRecordTo(std::string_view Record, Sink &Out) {
  const auto *At = reinterpret_cast<const std::uint8_t *>(Record.data());
  const auto *Op = reinterpret_cast<const char *>(Load<std::uintptr_t>(At));
  const auto *Kind = reinterpret_cast<const char *>(Load<std::uintptr_t>(At));
  const auto Id = Load<std::uint64_t>(At);
  // Steps over the size field, which the text does not need.
  At += 4;
  const auto How = TTraceOutcome(*At++);
  const bool HasResult = *At++;
  const bool HasAnswered = *At++;
  const int Args = *At++;

  // The result and the answer come first in the record and last in the line.
  TNoText Skipped;
  // Remembers where the result starts, then runs AppendValue into a sink that discards everything,
  // just to reach the next value. The answer is passed in the same way, which leaves At on the
  // first argument.
  const std::uint8_t *Result = At;
  if (HasResult)
    At = AppendValue(At, Skipped);
  const std::uint8_t *Answered = At;
  if (HasAnswered)
    At = AppendValue(At, Skipped);
  const auto Value = [&At, &Out] { At = AppendValue(At, Out); };

  if (How == TTraceOutcome::Inbound)
    Out += "=> ";
  else if (How == TTraceOutcome::InboundReturned || How == TTraceOutcome::InboundThrew)
    Out += "<= ";
  AppendWho(Out, Kind, Id);
  Out += '.';
  Out += Op;
  if (How == TTraceOutcome::Note) {
    Out += ": ";
    // A note's arguments are label and value pairs, so Args must be even; an odd count would make
    // the second Value() read past the record.
    for (int I = 0; I < Args; I += 2) {
      if (I)
        Out += ", ";
      Value();
      Out += ' ';
      Value();
    }
    return;
  }
  Out += '(';
  for (int I = 0; I < Args; ++I) {
    if (I)
      Out += ", ";
    Value();
  }
  Out += ')';
  // Outcomes that print Result must have been recorded with one, and FaultGivenBack with an answer
  // too. Otherwise these pointers stand on the first argument, or on the record's end.
  switch (How) {
  case TTraceOutcome::Returned:
  case TTraceOutcome::InboundReturned:
    Out += " -> ";
    AppendValue(Result, Out);
    break;
  case TTraceOutcome::Done:
  case TTraceOutcome::Inbound:
    break;
  case TTraceOutcome::InboundThrew:
    Out += " threw ";
    AppendValue(Result, Out);
    break;
  case TTraceOutcome::Fault:
    Out += " -> ";
    AppendValue(Result, Out);
    Out += " (fault)";
    break;
  case TTraceOutcome::FaultVoid:
    Out += " (fault)";
    break;
  case TTraceOutcome::FaultGivenBack:
    Out += " -> ";
    AppendValue(Result, Out);
    Out += " (fault; done all the same, the IDE answered ";
    AppendValue(Answered, Out);
    Out += ")";
    break;
  case TTraceOutcome::Note:
    break;
  case TTraceOutcome::PastZero:
    Out += " (released past zero)";
    break;
  case TTraceOutcome::OnReleased:
    Out += " (on a released interface)";
    break;
  }
}

// ArgsText in the header calls this from other source files, which cannot see the template's body,
// so the string version is instantiated here.
template const std::uint8_t *TTracer::AppendValue(const std::uint8_t *P, std::string &Out);

void TTracer::Format(std::uint64_t LineNumber, std::string &Out) const {
  FormatRecordTo(Record(LineNumber), Out);
}

void TTracer::FormatRecord(std::string_view Record, std::string &Out) { FormatRecordTo(Record, Out); }

// Allocates nothing itself: the sink is the caller's buffer, and the arena and FStarts are only
// read.
void TTracer::FormatSafely(std::uint64_t LineNumber, TFixedText &Out) const {
  FormatRecordTo(Record(LineNumber), Out);
}

std::string TTracer::Line(std::uint64_t LineNumber) const {
  std::string Out;
  Format(LineNumber, Out);
  return Out;
}

std::vector<std::string> TTracer::Lines() const {
  std::vector<std::string> Out;
  // The end is read once, so lines recorded after this point are not included.
  const std::uint64_t EndLine = End();
  for (std::uint64_t N = First(); N < EndLine; ++N)
    Out.push_back(Line(N));
  return Out;
}

// --- the trace file -------------------------------------------------------------

bool TTracer::SetFile(const std::string &Path, std::string &Error) {
  // The new file is opened before anything else changes, so a failure leaves the current trace
  // file and its writer running.
  std::FILE *File = std::fopen(Path.c_str(), "w");
  if (!File) {
    Error = Path + ": " + std::strerror(errno);
    return false;
  }
  if (FWriter.joinable()) {
    // Lines recorded so far go to the old file. The writer must then be joined before FFile is
    // replaced, because it uses that pointer without a lock; FStop is reset so that the next
    // thread does not quit at once.
    Flush();
    {
      std::lock_guard<std::mutex> Lock(FWake);
      FStop = true;
    }
    FWakeUp.notify_all();
    FWriter.join();
    FStop = false;
  }
  if (FFile)
    std::fclose(FFile);
  FFile = File;
  std::setvbuf(FFile, nullptr, _IOFBF, 1 << 16);
  // The file starts with the calls that come from now on.
  FFileNext.store(End(), std::memory_order_release);
  // Both positions must be set before the thread starts. Earlier records are thereby released for
  // overwriting, as this file will not need them.
  FFileBytes.store(FBytes, std::memory_order_release);
  FWriter = std::thread([this] { WriteFile(); });
  return true;
}

void TTracer::WriteFile() {
  std::string Text;
  for (;;) {
    bool Stop;
    {
      std::unique_lock<std::mutex> Lock(FWake);
      // Commit does not signal FWakeUp, so recording stays free of the lock and new lines are
      // picked up within about 50 ms. Flush, a full ring or a stop wakes the thread sooner.
      FWakeUp.wait_for(Lock, std::chrono::milliseconds(50), [this] {
        return FStop || FFileNext.load(std::memory_order_relaxed) != FEnd.load(std::memory_order_acquire);
      });
      Stop = FStop;
    }
    const std::uint64_t EndLine = FEnd.load(std::memory_order_acquire);
    for (std::uint64_t N = FFileNext.load(std::memory_order_relaxed); N < EndLine; ++N) {
      Format(N, Text);
      Text += '\n';
      // Lines are gathered into one write until the text reaches 64 KiB or the last line known in
      // this round is in it.
      if (Text.size() < (1 << 16) && N + 1 < EndLine)
        continue;
      // Lines count as written once they are in the file, not in a buffer:
      // Flush promises the file has them.
      std::uint32_t Bytes;
      std::memcpy(&Bytes, FArena.get() + FStarts[N % Kept] % ArenaBytes + 24, sizeof Bytes);
      // Done is the position just behind line N: a record starting at 1000 with 80 bytes gives
      // 1080. Begin may reuse everything before it.
      const std::uint64_t Done = FStarts[N % Kept] + Bytes;
      // A failed write only sets the flag, and progress still advances below; otherwise Begin and
      // Flush would wait forever on a full disk.
      if (std::fwrite(Text.data(), 1, Text.size(), FFile) != Text.size() || std::fflush(FFile) != 0)
        FWriteFailed.store(true, std::memory_order_relaxed);
      Text.clear();
      {
        // Progress changes under FWake so that a waiter in Begin or Flush cannot test its
        // condition, miss the update and then sleep through the notification.
        std::lock_guard<std::mutex> Lock(FWake);
        FFileBytes.store(Done, std::memory_order_release);
        FFileNext.store(N + 1, std::memory_order_release);
      }
      FCaughtUp.notify_all();
    }
    std::fflush(FFile);
    FCaughtUp.notify_all();
    // A stop takes effect only when no line is left; otherwise another round writes the rest.
    if (Stop && FFileNext.load() == FEnd.load())
      return;
  }
}

bool TTracer::Flush() {
  if (!FWriter.joinable())
    return true;
  // Only lines recorded before the call are waited for, so the wait ends even if recording goes
  // on.
  const std::uint64_t Target = End();
  std::unique_lock<std::mutex> Lock(FWake);
  FWakeUp.notify_all();
  FCaughtUp.wait(Lock, [&] { return FFileNext.load(std::memory_order_acquire) >= Target; });
  return !FWriteFailed.load(std::memory_order_relaxed);
}

// --- faults ---------------------------------------------------------------------

void TFaults::Set(const std::string &Operation, bool On) {
  if (On)
    FOps.insert(Operation);
  else
    FOps.erase(Operation);
}

// A plain "Save" fails that operation on every interface, while "module.Save" needs both halves to
// match, split at the first dot.
bool TFaults::Fails(std::string_view Interface, std::string_view Operation) const {
  if (FOps.empty())
    return false;
  for (const std::string &Fault : FOps) {
    if (Fault == Operation)
      return true;
    const std::size_t Dot = Fault.find('.');
    if (Dot != std::string::npos && std::string_view(Fault).substr(0, Dot) == Interface &&
        std::string_view(Fault).substr(Dot + 1) == Operation)
      return true;
  }
  return false;
}

// Built once, on first use. The set folds an operation name shared by several interfaces into one
// entry.
const std::set<std::string> &TFaults::Known() {
  static const std::set<std::string> Names = [] {
    std::set<std::string> All;
    for (const TApiOperation &Op : ApiOperations())
      All.emplace(Op.Name);
    return All;
  }();
  return Names;
}

// Without a dot the name may belong to any interface; with one, a single table entry must match
// both parts, so a real operation under the wrong interface is refused.
bool TFaults::IsOperation(std::string_view Operation) {
  const std::size_t Dot = Operation.find('.');
  if (Dot == std::string_view::npos)
    return Known().count(std::string(Operation)) > 0;
  const std::string_view Interface = Operation.substr(0, Dot), Name = Operation.substr(Dot + 1);
  for (const TApiOperation &Op : ApiOperations())
    if (Op.Interface == Interface && Op.Name == Name)
      return true;
  return false;
}

} // namespace ide
