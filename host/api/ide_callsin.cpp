#include "ide_callsin.h"

#include "ide_trace.h"

#include <csignal>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace ide {

namespace {

// Deeper calls are counted but not kept: the innermost few say enough.
constexpr std::size_t KeptCalls = 16;
constexpr std::size_t CallText = 1024;

struct TCallSlot {
  char Text[CallText];
  std::size_t Size;
};

TCallSlot Calls[KeptCalls];
// Written by the one thread that calls packages, read by the handler on it.
volatile std::sig_atomic_t Depth = 0;
// The package of every call in progress, however deep, for whoever asks on
// whose behalf the IDE works now; never read by the handler.
std::vector<std::string_view> &CallPackages() {
  static std::vector<std::string_view> Packages;
  return Packages;
}
std::atomic<const TTracer *> CrashTracer{nullptr};

constexpr std::size_t TraceLinesShown = 12;
constexpr std::size_t TraceLineText = 600;
char LineBuffer[TraceLineText];

// The handler runs on a stack of its own, so that a package that ran out of
// stack is reported too.
alignas(16) char HandlerStack[64 * 1024];

void Put(const char *Text, std::size_t Size) {
  while (Size) {
    const ssize_t Written = ::write(STDERR_FILENO, Text, Size);
    if (Written < 0 && errno == EINTR)
      continue;
    if (Written <= 0)
      return;
    Text += Written;
    Size -= std::size_t(Written);
  }
}
void Put(const char *Text) { Put(Text, std::strlen(Text)); }

const char *SignalName(int Signal) {
  switch (Signal) {
  case SIGSEGV:
    return "SIGSEGV (a bad memory access)";
  case SIGBUS:
    return "SIGBUS (a bad memory access)";
  case SIGFPE:
    return "SIGFPE (an arithmetic fault)";
  case SIGILL:
    return "SIGILL (an illegal instruction)";
  case SIGABRT:
    return "SIGABRT (the program aborted)";
  default:
    return "a fatal signal";
  }
}

void PutTrace() {
  const TTracer *Tracer = CrashTracer.load(std::memory_order_acquire);
  if (!Tracer)
    return;
  const std::uint64_t End = Tracer->End();
  const std::uint64_t First = Tracer->First();
  if (First == End) {
    Put("ide: the trace has no lines (it is off, or was cleared)\n");
    return;
  }
  Put("ide: the last lines of the trace:\n");
  for (std::uint64_t N = End - std::min<std::uint64_t>(End - First, TraceLinesShown); N < End; ++N) {
    TFixedText Line{LineBuffer, sizeof LineBuffer};
    Tracer->FormatSafely(N, Line);
    Put("ide:   ");
    Put(Line.Data, Line.Size);
    if (Line.Size == Line.Capacity)
      Put("...");
    Put("\n");
  }
}

void OnCrash(int Signal) {
  // SA_RESETHAND has put the default action back: once this returns, the
  // fault happens again (or the signal raised below arrives) and ends the process.
  const int SavedErrno = errno;
  const std::size_t InProgress = std::size_t(Depth);
  if (InProgress > 0) {
    Put("ide: ");
    Put(SignalName(Signal));
    Put(" while the IDE was calling into a package:\n");
    const std::size_t Kept = std::min(InProgress, KeptCalls);
    for (std::size_t I = Kept; I-- > 0;) {
      Put(I + 1 == Kept ? "ide:   in " : "ide:   called from ");
      Put(Calls[I].Text, Calls[I].Size);
      Put("\n");
    }
    PutTrace();
    Put("ide: the IDE ends here; files it has not saved are as they were on disk\n");
  }
  errno = SavedErrno;
  // A signal sent (abort, kill) is not sent again by returning: send it now,
  // to arrive once the handler is done.
  ::raise(Signal);
}

void CopyInto(TCallSlot &Slot, std::string_view Call, std::string_view Package) {
  std::size_t Size = 0;
  const auto Add = [&](std::string_view Part) {
    const std::size_t Taken = std::min(Part.size(), CallText - Size);
    std::memcpy(Slot.Text + Size, Part.data(), Taken);
    Size += Taken;
  };
  Add(Call);
  Add(Package.empty() ? std::string_view(", not a package's code") : std::string_view(", package "));
  Add(Package);
  Slot.Size = Size;
}

} // namespace

TCallInto::TCallInto(std::string_view Call, std::string_view Package) {
  const std::size_t At = std::size_t(Depth);
  if (At < KeptCalls)
    CopyInto(Calls[At], Call, Package);
  CallPackages().push_back(Package);
  // The slot is whole before the handler may read it.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  Depth = std::sig_atomic_t(At + 1);
}

TCallInto::~TCallInto() {
  Depth = Depth - 1;
  CallPackages().pop_back();
}

std::size_t CallsIntoPackages() { return std::size_t(Depth); }

std::string_view InnermostCallPackage() {
  return CallPackages().empty() ? std::string_view() : CallPackages().back();
}

void ReportCrashesInPackages(const TTracer *Tracer) {
  CrashTracer.store(Tracer, std::memory_order_release);
  static bool Installed = false;
  if (Installed)
    return;
  Installed = true;
  stack_t Stack{};
  Stack.ss_sp = HandlerStack;
  Stack.ss_size = sizeof HandlerStack;
  ::sigaltstack(&Stack, nullptr);
  struct sigaction Action {};
  Action.sa_handler = OnCrash;
  Action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&Action.sa_mask);
  for (int Signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    ::sigaction(Signal, &Action, nullptr);
}

} // namespace ide
