// The call trace: one line for every call a package makes into the API, and
// the faults a user asked for, which make chosen operations fail on purpose.
//
// A call is recorded as a compact record in a preallocated ring: the operation,
// who was called, and the arguments and result as raw values (strings copied as
// bytes). Text is made only when somebody reads a line: the trace window, a
// test, or the trace file, which a thread of its own formats and writes.
#pragma once

#include "ota.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <vector>

namespace ide {

class TLedgerEntry;

// Who a call went to: the services object, or an interface by its ledger id.
struct TTraceWho {
  const char *Kind = nullptr; // null for the services object
  std::uint64_t Id = 0;
};

// A word of a note's text, kept as the address of a literal.
struct TTraceLabel {
  const char *Text;
};

// How a recorded call ended.
enum class TTraceOutcome : std::uint8_t {
  Returned,       // "Who.Op(args) -> result"
  Done,           // a call without a result: "Who.Op(args)"
  Fault,          // answered on purpose: "-> result (fault)"
  FaultVoid,      // "Who.Op(args) (fault)"
  FaultGivenBack, // carried out, answer changed: "-> result (fault; ... answered X)"
  Note,           // "Who.Op: " then pairs of a label and a value: "unit \"Unit3\", form ..."
  PastZero,       // a release of an interface whose count went: "Who.Release() (released past zero)"
  OnReleased,     // any other call on it: "Who.Op(args) (on a released interface)"
  // Calls the IDE makes into a package's objects (its experts, its notifiers):
  Inbound,         // as it begins: "=> Who.Op(args)"
  InboundReturned, // what it answered: "<= Who.Op(args) -> result"
  InboundThrew,    // an exception came out of it: "<= Who.Op(args) threw \"what\""
};

// Text made into a buffer given to it, cut at its capacity: what a line is
// made into where nothing may allocate.
struct TFixedText {
  char *Data;
  std::size_t Capacity;
  std::size_t Size = 0;
  TFixedText &operator+=(char Char);
  TFixedText &operator+=(const char *Text);
};

class TTracer {
public:
  TTracer();
  ~TTracer();
  TTracer(const TTracer &) = delete;
  TTracer &operator=(const TTracer &) = delete;

  // Also write every line to this file, from a thread of its own. False when
  // it cannot be made.
  bool SetFile(const std::string &Path, std::string &Error);
  // Forgets the lines shown so far (the trace file keeps them).
  void Clear();
  // Waits until the trace file has every line recorded so far; false when
  // writing it failed (a full disk, say) at any time.
  bool Flush();

  // The most recent lines are kept; the oldest go beyond this many, or when the
  // bytes of the strings they carry are needed for newer ones.
  static constexpr std::size_t Kept = 200000;
  static constexpr std::size_t ArenaBytes = std::size_t(32) << 20;
  // A string longer than this is kept as its start and its length.
  static constexpr std::size_t LongestString = ArenaBytes / 16;

  // Lines by sequence number, First() <= N < End().
  std::uint64_t First() const;
  // What First() would be once MoreLines further lines carrying MoreBytes
  // bytes of strings were recorded: a reader that wants to keep lines must
  // have read those before it by then.
  std::uint64_t FirstAfter(std::uint64_t MoreLines, std::uint64_t MoreBytes) const;
  std::uint64_t End() const { return FEnd.load(std::memory_order_relaxed); }
  std::string Line(std::uint64_t LineNumber) const;
  // Line N made without allocating, with nothing but reads of the records:
  // what a crash report can still call.
  void FormatSafely(std::uint64_t LineNumber, TFixedText &Out) const;
  // Line N as it is kept, a few dozen bytes that FormatRecord makes into its
  // text at any later time: what a reader copies to keep a line past the
  // tracer for less than formatting it would cost.
  std::string_view Record(std::uint64_t LineNumber) const;
  static void FormatRecord(std::string_view Record, std::string &Out);
  // Bytes of records made so far, for FirstAfter.
  std::uint64_t BytesRecorded() const { return FBytes; }
  // Every kept line, oldest first (for tests and small traces).
  std::vector<std::string> Lines() const;
  // Changes with every line or clear; a window compares it to repaint only
  // when something happened.
  std::uint64_t Generation() const { return End() + FClears; }

  // One call. Values are shown as their types say: strings quoted, numbers in
  // decimal, handles and identifiers in hex, interfaces by their ledger name.
  template <typename R, typename... A>
  void Record(TTraceWho Who, const char *Op, TTraceOutcome How, const R *Result, const R *Answered,
              const A &...Args) {
    std::size_t Size = HeaderSize;
    if (Result)
      Size += ValueSize(*Result);
    if (Answered)
      Size += ValueSize(*Answered);
    ((Size += ValueSize(Args)), ...);
    std::uint8_t *At = Begin(Size);
    At = PutHeader(At, Who, Op, How, Result != nullptr, Answered != nullptr, sizeof...(A));
    if (Result)
      At = Put(At, *Result);
    if (Answered)
      At = Put(At, *Answered);
    ((At = Put(At, Args)), ...);
    Commit(Size);
  }
  // Values as a call's arguments read in the trace: "\"Unit2.cpp\", 3".
  template <typename... A> static std::string ArgsText(const A &...Args) {
    std::vector<std::uint8_t> Bytes((ValueSize(Args) + ... + 0));
    std::uint8_t *At = Bytes.data();
    ((At = Put(At, Args)), ...);
    (void)At;
    std::string Out;
    const std::uint8_t *ReadAt = Bytes.data();
    for (std::size_t I = 0; I < sizeof...(A); ++I) {
      if (I)
        Out += ", ";
      ReadAt = AppendValue(ReadAt, Out);
    }
    return Out;
  }
  template <typename... A>
  void RecordVoid(TTraceWho Who, const char *Op, TTraceOutcome How, const A &...Args) {
    Record<bool>(Who, Op, How, nullptr, nullptr, Args...);
  }

private:
  enum TKind : std::uint8_t {
    kString,
    kCString,
    kNil,
    kBool,
    kInt,
    kHex2,
    kHex4,
    kHex8,
    kHexLong,
    kPointer,
    kInterface,
    kForeign,
    kClick,
    kLabel
  };
  // Operation, who (kind and id), the record's size, outcome, whether result
  // and answer follow, the number of arguments.
  static constexpr std::size_t HeaderSize = 8 + 8 + 8 + 4 + 4;

  static std::size_t StringSize(std::size_t Length) { return 1 + 8 + std::min(Length, LongestString); }
  template <typename T> static std::size_t ValueSize(const T &Value) {
    if constexpr (std::is_same_v<T, std::string>)
      return StringSize(Value.size());
    else if constexpr (std::is_convertible_v<T, const char *>)
      return Value ? StringSize(std::strlen(Value)) : 1;
    else if constexpr (std::is_same_v<T, TTraceLabel>)
      return 1 + 8;
    else if constexpr (std::is_same_v<T, ota::TIMenuClickEvent> ||
                       std::is_convertible_v<T, const ota::TInterface *>)
      return 1 + 16;
    else
      return 1 + 8;
  }

  static std::uint8_t *PutString(std::uint8_t *At, TKind Kind, const char *Text, std::size_t Length);
  static std::uint8_t *PutWord(std::uint8_t *At, TKind Kind, std::uint64_t Word);
  static std::uint8_t *Put(std::uint8_t *At, const std::string &Text) {
    return PutString(At, kString, Text.data(), Text.size());
  }
  static std::uint8_t *Put(std::uint8_t *At, const char *Text) {
    return Text ? PutString(At, kCString, Text, std::strlen(Text)) : (*At = kNil, At + 1);
  }
  static std::uint8_t *Put(std::uint8_t *At, bool Flag) { return PutWord(At, kBool, Flag); }
  static std::uint8_t *Put(std::uint8_t *At, int Number) {
    return PutWord(At, kInt, std::uint64_t(std::int64_t(Number)));
  }
  // Handles, header values and flags are 32-bit values shown in hex; resource
  // identifiers and addresses too, never read through.
  static std::uint8_t *Put(std::uint8_t *At, unsigned int Value) { return PutWord(At, kHex8, Value); }
  static std::uint8_t *Put(std::uint8_t *At, unsigned long Value) { return PutWord(At, kHexLong, Value); }
  static std::uint8_t *Put(std::uint8_t *At, std::uint8_t Value) { return PutWord(At, kHex2, Value); }
  static std::uint8_t *Put(std::uint8_t *At, std::uint16_t Value) { return PutWord(At, kHex4, Value); }
  static std::uint8_t *Put(std::uint8_t *At, const void *Value) {
    return PutWord(At, kPointer, reinterpret_cast<std::uintptr_t>(Value));
  }
  static std::uint8_t *Put(std::uint8_t *At, const ota::TInterface *Interface);
  static std::uint8_t *Put(std::uint8_t *At, TTraceLabel Label) {
    return PutWord(At, kLabel, reinterpret_cast<std::uintptr_t>(Label.Text));
  }
  static std::uint8_t *Put(std::uint8_t *At, const ota::TIMenuClickEvent &Event);

  // Room for a record of Size bytes, waiting for the file's writer when it
  // still needs what the record would overwrite.
  std::uint8_t *Begin(std::size_t Size);
  std::uint8_t *PutHeader(std::uint8_t *At, TTraceWho Who, const char *Op, TTraceOutcome How, bool HasResult,
                          bool HasAnswered, std::size_t Args);
  void Commit(std::size_t Size);
  void Format(std::uint64_t LineNumber, std::string &Out) const;
  template <typename Sink> static void FormatRecordTo(std::string_view Record, Sink &Out);
  template <typename Sink> static const std::uint8_t *AppendValue(const std::uint8_t *At, Sink &Out);
  void WriteFile();

  std::unique_ptr<std::uint8_t[]> FArena;
  std::unique_ptr<std::uint64_t[]> FStarts; // where line N starts, at N % Kept
  std::uint64_t FBytes = 0;                 // bytes ever reserved (arena positions grow without end)
  std::uint64_t FPending = 0;               // where the record being written starts
  std::atomic<std::uint64_t> FEnd{0};
  std::uint64_t FCleared = 0;
  std::uint64_t FClears = 0;

  // The trace file and its writer.
  std::FILE *FFile = nullptr;
  std::thread FWriter;
  std::mutex FWake;
  std::condition_variable FWakeUp, FCaughtUp;
  bool FStop = false;
  std::atomic<std::uint64_t> FFileNext{0};  // the first line not written yet
  std::atomic<std::uint64_t> FFileBytes{0}; // where that line's bytes start
  std::atomic<bool> FWriteFailed{false};
};

class TFaults {
public:
  // Operation as named in the API ("GetMainMenu"), or qualified with its
  // interface ("module.Save") to fail it there only.
  void Set(const std::string &Operation, bool On);
  bool Any() const { return !FOps.empty(); }
  bool Fails(std::string_view Interface, std::string_view Operation) const;
  const std::set<std::string> &Active() const { return FOps; }
  // Every operation that can be made to fail, for the dialog.
  static const std::set<std::string> &Known();
  // Whether Set would name an operation of the API: one of Known(), or one
  // qualified with an interface that has it ("module.Save").
  static bool IsOperation(std::string_view Operation);

private:
  std::set<std::string> FOps;
};

} // namespace ide
