#include "ide_trace.h"

#include "ide_ledger.h"
#include "ide_operations.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace ide {

namespace {

template <typename T> std::uint8_t *Store(std::uint8_t *P, T V) {
  std::memcpy(P, &V, sizeof V);
  return P + sizeof V;
}
template <typename T> T Load(const std::uint8_t *&P) {
  T V;
  std::memcpy(&V, P, sizeof V);
  P += sizeof V;
  return V;
}

// The writers below use nothing but the sink they are given, so that a line
// can be made without allocating (in a signal handler) as well as into a string.
template <typename Sink> void AppendHex(Sink &Out, unsigned long long V, int Digits) {
  char B[20];
  int N = 0;
  do {
    B[N++] = "0123456789ABCDEF"[V & 15];
    V >>= 4;
  } while (V && N < 16);
  while (N < Digits && N < 16)
    B[N++] = '0';
  Out += "0x";
  while (N)
    Out += B[--N];
}

template <typename Sink> void AppendDecimal(Sink &Out, std::int64_t V) {
  char B[24];
  int N = 0;
  // Digits of the magnitude, taken without negating (the lowest value has no positive).
  const bool Negative = V < 0;
  do {
    const int Digit = int(V % 10);
    B[N++] = char('0' + (Digit < 0 ? -Digit : Digit));
    V /= 10;
  } while (V);
  if (Negative)
    Out += '-';
  while (N)
    Out += B[--N];
}

template <typename Sink> void AppendQuoted(Sink &Out, const char *S, std::size_t N) {
  Out += '"';
  for (std::size_t I = 0; I < N; ++I) {
    const auto C = static_cast<unsigned char>(S[I]);
    if (C == '"' || C == '\\') {
      Out += '\\';
      Out += char(C);
    } else if (C < 32) {
      Out += "\\x";
      Out += "0123456789ABCDEF"[C >> 4];
      Out += "0123456789ABCDEF"[C & 15];
    } else {
      Out += char(C);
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
      std::lock_guard<std::mutex> L(FWake);
      FStop = true;
    }
    FWakeUp.notify_all();
    FWriter.join();
  }
  if (FFile)
    std::fclose(FFile);
}

// --- recording ------------------------------------------------------------------

TFixedText &TFixedText::operator+=(char C) {
  if (Size < Capacity)
    Data[Size++] = C;
  return *this;
}

TFixedText &TFixedText::operator+=(const char *S) {
  while (*S && Size < Capacity)
    Data[Size++] = *S++;
  return *this;
}

std::uint8_t *TTracer::PutString(std::uint8_t *P, TKind K, const char *S, std::size_t N) {
  *P++ = K;
  P = Store<std::uint64_t>(P, N);
  const std::size_t Kept = std::min(N, LongestString);
  std::memcpy(P, S, Kept);
  return P + Kept;
}

std::uint8_t *TTracer::PutWord(std::uint8_t *P, TKind K, std::uint64_t V) {
  *P++ = K;
  return Store(P, V);
}

std::uint8_t *TTracer::Put(std::uint8_t *P, const ota::TInterface *I) {
  const auto *E = I ? dynamic_cast<const TLedgerEntry *>(I) : nullptr;
  if (!E) {
    // Not one of ours: shown by its address, in the room of an interface.
    P = PutWord(P, kForeign, reinterpret_cast<std::uintptr_t>(I));
    return Store<std::uint64_t>(P, 0);
  }
  *P++ = kInterface;
  P = Store(P, reinterpret_cast<std::uintptr_t>(E->Kind()));
  return Store<std::uint64_t>(P, E->Id());
}

std::uint8_t *TTracer::Put(std::uint8_t *P, const ota::TIMenuClickEvent &E) {
  *P++ = kClick;
  P = Store(P, reinterpret_cast<std::uintptr_t>(E.Code));
  return Store(P, reinterpret_cast<std::uintptr_t>(E.Data));
}

std::uint8_t *TTracer::PutHeader(std::uint8_t *P, TTraceWho Who, const char *Op, TTraceOutcome How,
                                 bool HasResult, bool HasAnswered, std::size_t Args) {
  P = Store(P, reinterpret_cast<std::uintptr_t>(Op));
  P = Store(P, reinterpret_cast<std::uintptr_t>(Who.Kind));
  P = Store<std::uint64_t>(P, Who.Id);
  P = Store<std::uint32_t>(P, 0); // the size, filled in by Commit
  *P++ = std::uint8_t(How);
  *P++ = std::uint8_t(HasResult);
  *P++ = std::uint8_t(HasAnswered);
  *P++ = std::uint8_t(Args);
  return P;
}

std::uint8_t *TTracer::Begin(std::size_t Size) {
  std::uint64_t Start = FBytes;
  // A record never wraps: one that does not fit before the arena's end starts
  // over at its beginning.
  const std::uint64_t Offset = Start % ArenaBytes;
  if (Offset + Size > ArenaBytes)
    Start += ArenaBytes - Offset;
  if (FFile) {
    // The file's writer reads records in place: wait until it has what this
    // record and its line number would overwrite.
    const auto Clear = [&] {
      return Start + Size <= FFileBytes.load(std::memory_order_acquire) + ArenaBytes &&
             End() - FFileNext.load(std::memory_order_acquire) < Kept;
    };
    if (!Clear()) {
      std::unique_lock<std::mutex> L(FWake);
      FWakeUp.notify_all();
      FCaughtUp.wait(L, Clear);
    }
  }
  FPending = Start;
  FBytes = Start + Size;
  return FArena.get() + Start % ArenaBytes;
}

void TTracer::Commit(std::size_t Size) {
  std::uint8_t *P = FArena.get() + FPending % ArenaBytes;
  Store<std::uint32_t>(P + 24, std::uint32_t(Size));
  const std::uint64_t N = End();
  FStarts[N % Kept] = FPending;
  FEnd.store(N + 1, std::memory_order_release);
}

void TTracer::Clear() {
  FCleared = End();
  ++FClears;
}

// --- reading ----------------------------------------------------------------------

std::uint64_t TTracer::First() const { return FirstAfter(0, 0); }

std::uint64_t TTracer::FirstAfter(std::uint64_t MoreLines, std::uint64_t MoreBytes) const {
  const std::uint64_t E = End();
  std::uint64_t Lo = std::max(FCleared, E + MoreLines > Kept ? std::min(E, E + MoreLines - Kept) : 0);
  // Lines whose bytes were reused for newer ones are gone too; starts grow
  // with the line number, so the first kept one is found by halving.
  const std::uint64_t Bytes = FBytes + MoreBytes;
  const std::uint64_t Oldest = Bytes > ArenaBytes ? Bytes - ArenaBytes : 0;
  std::uint64_t Hi = E;
  while (Lo < Hi) {
    const std::uint64_t Mid = Lo + (Hi - Lo) / 2;
    if (FStarts[Mid % Kept] >= Oldest)
      Hi = Mid;
    else
      Lo = Mid + 1;
  }
  return Lo;
}

template <typename Sink> const std::uint8_t *TTracer::AppendValue(const std::uint8_t *P, Sink &Out) {
  const auto K = TKind(*P++);
  switch (K) {
  case kString:
  case kCString: {
    const auto Length = Load<std::uint64_t>(P);
    const std::size_t Stored = std::min<std::uint64_t>(Length, LongestString);
    AppendQuoted(Out, reinterpret_cast<const char *>(P), Stored);
    P += Stored;
    if (Stored < Length) {
      Out += "... (";
      AppendDecimal(Out, std::int64_t(Length));
      Out += " bytes)";
    }
    return P;
  }
  case kNil:
    Out += "nil";
    return P;
  case kForeign: {
    const auto Address = Load<std::uint64_t>(P);
    P += 8;
    if (Address)
      AppendHex(Out, Address, 16);
    else
      Out += "nil";
    return P;
  }
  case kInterface: {
    const auto *IKind = reinterpret_cast<const char *>(Load<std::uintptr_t>(P));
    AppendWho(Out, IKind, Load<std::uint64_t>(P));
    return P;
  }
  case kClick: {
    const auto Code = Load<std::uintptr_t>(P);
    const auto Data = Load<std::uintptr_t>(P);
    if (!Code) {
      Out += "{}";
      return P;
    }
    Out += "{code ";
    AppendHex(Out, Code, 16);
    Out += ", data ";
    if (Data)
      AppendHex(Out, Data, 16);
    else
      Out += "nil";
    Out += '}';
    return P;
  }
  default:
    break;
  }
  const auto V = Load<std::uint64_t>(P);
  switch (K) {
  case kBool:
    Out += V ? "true" : "false";
    break;
  case kInt:
    AppendDecimal(Out, std::int64_t(V));
    break;
  case kHex2:
    AppendHex(Out, V, 2);
    break;
  case kHex4:
    AppendHex(Out, V, 4);
    break;
  case kHex8:
    AppendHex(Out, V, 8);
    break;
  case kHexLong:
    AppendHex(Out, V, V > 0xFFFFFFFFull ? 16 : 8);
    break;
  case kPointer:
    if (V)
      AppendHex(Out, V, 16);
    else
      Out += "nil";
    break;
  case kLabel:
    Out += reinterpret_cast<const char *>(V);
    break;
  default:
    break;
  }
  return P;
}

std::string_view TTracer::Record(std::uint64_t N) const {
  const std::uint8_t *P = FArena.get() + FStarts[N % Kept] % ArenaBytes;
  const std::uint8_t *Size = P + 24;
  return {reinterpret_cast<const char *>(P), Load<std::uint32_t>(Size)};
}

template <typename Sink> void TTracer::FormatRecordTo(std::string_view Record, Sink &Out) {
  const auto *P = reinterpret_cast<const std::uint8_t *>(Record.data());
  const auto *Op = reinterpret_cast<const char *>(Load<std::uintptr_t>(P));
  const auto *Kind = reinterpret_cast<const char *>(Load<std::uintptr_t>(P));
  const auto Id = Load<std::uint64_t>(P);
  P += 4;
  const auto How = TTraceOutcome(*P++);
  const bool HasResult = *P++;
  const bool HasAnswered = *P++;
  const int Args = *P++;

  // The result and the answer come first in the record and last in the line.
  TNoText Skipped;
  const std::uint8_t *Result = P;
  if (HasResult)
    P = AppendValue(P, Skipped);
  const std::uint8_t *Answered = P;
  if (HasAnswered)
    P = AppendValue(P, Skipped);
  const auto Value = [&P, &Out] { P = AppendValue(P, Out); };

  if (How == TTraceOutcome::Inbound)
    Out += "=> ";
  else if (How == TTraceOutcome::InboundReturned || How == TTraceOutcome::InboundThrew)
    Out += "<= ";
  AppendWho(Out, Kind, Id);
  Out += '.';
  Out += Op;
  if (How == TTraceOutcome::Note) {
    Out += ": ";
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

template const std::uint8_t *TTracer::AppendValue(const std::uint8_t *P, std::string &Out);

void TTracer::Format(std::uint64_t N, std::string &Out) const { FormatRecordTo(Record(N), Out); }

void TTracer::FormatRecord(std::string_view Record, std::string &Out) { FormatRecordTo(Record, Out); }

void TTracer::FormatSafely(std::uint64_t N, TFixedText &Out) const { FormatRecordTo(Record(N), Out); }

std::string TTracer::Line(std::uint64_t N) const {
  std::string Out;
  Format(N, Out);
  return Out;
}

std::vector<std::string> TTracer::Lines() const {
  std::vector<std::string> Out;
  const std::uint64_t E = End();
  for (std::uint64_t N = First(); N < E; ++N)
    Out.push_back(Line(N));
  return Out;
}

// --- the trace file -------------------------------------------------------------

bool TTracer::SetFile(const std::string &Path, std::string &Error) {
  std::FILE *F = std::fopen(Path.c_str(), "w");
  if (!F) {
    Error = Path + ": " + std::strerror(errno);
    return false;
  }
  if (FWriter.joinable()) {
    Flush();
    {
      std::lock_guard<std::mutex> L(FWake);
      FStop = true;
    }
    FWakeUp.notify_all();
    FWriter.join();
    FStop = false;
  }
  if (FFile)
    std::fclose(FFile);
  FFile = F;
  std::setvbuf(FFile, nullptr, _IOFBF, 1 << 16);
  // The file starts with the calls that come from now on.
  FFileNext.store(End(), std::memory_order_release);
  FFileBytes.store(FBytes, std::memory_order_release);
  FWriter = std::thread([this] { WriteFile(); });
  return true;
}

void TTracer::WriteFile() {
  std::string Text;
  for (;;) {
    bool Stop;
    {
      std::unique_lock<std::mutex> L(FWake);
      FWakeUp.wait_for(L, std::chrono::milliseconds(50), [this] {
        return FStop || FFileNext.load(std::memory_order_relaxed) != FEnd.load(std::memory_order_acquire);
      });
      Stop = FStop;
    }
    const std::uint64_t E = FEnd.load(std::memory_order_acquire);
    for (std::uint64_t N = FFileNext.load(std::memory_order_relaxed); N < E; ++N) {
      Format(N, Text);
      Text += '\n';
      if (Text.size() < (1 << 16) && N + 1 < E)
        continue;
      // Lines count as written once they are in the file, not in a buffer:
      // Flush promises the file has them.
      std::uint32_t Bytes;
      std::memcpy(&Bytes, FArena.get() + FStarts[N % Kept] % ArenaBytes + 24, sizeof Bytes);
      const std::uint64_t Done = FStarts[N % Kept] + Bytes;
      if (std::fwrite(Text.data(), 1, Text.size(), FFile) != Text.size() || std::fflush(FFile) != 0)
        FWriteFailed.store(true, std::memory_order_relaxed);
      Text.clear();
      {
        std::lock_guard<std::mutex> L(FWake);
        FFileBytes.store(Done, std::memory_order_release);
        FFileNext.store(N + 1, std::memory_order_release);
      }
      FCaughtUp.notify_all();
    }
    std::fflush(FFile);
    FCaughtUp.notify_all();
    if (Stop && FFileNext.load() == FEnd.load())
      return;
  }
}

bool TTracer::Flush() {
  if (!FWriter.joinable())
    return true;
  const std::uint64_t Target = End();
  std::unique_lock<std::mutex> L(FWake);
  FWakeUp.notify_all();
  FCaughtUp.wait(L, [&] { return FFileNext.load(std::memory_order_acquire) >= Target; });
  return !FWriteFailed.load(std::memory_order_relaxed);
}

// --- faults ---------------------------------------------------------------------

void TFaults::Set(const std::string &Operation, bool On) {
  if (On)
    FOps.insert(Operation);
  else
    FOps.erase(Operation);
}

bool TFaults::Fails(std::string_view Interface, std::string_view Operation) const {
  if (FOps.empty())
    return false;
  for (const std::string &F : FOps) {
    if (F == Operation)
      return true;
    const std::size_t Dot = F.find('.');
    if (Dot != std::string::npos && std::string_view(F).substr(0, Dot) == Interface &&
        std::string_view(F).substr(Dot + 1) == Operation)
      return true;
  }
  return false;
}

const std::set<std::string> &TFaults::Known() {
  static const std::set<std::string> Names = [] {
    std::set<std::string> All;
    for (const TApiOperation &Op : ApiOperations())
      All.emplace(Op.Name);
    return All;
  }();
  return Names;
}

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
