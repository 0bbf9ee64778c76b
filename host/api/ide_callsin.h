// The calls the IDE is making into packages at this moment, innermost last.
// Each is kept as text made before the call, so that a crash inside a package
// can still say which call it was in and into which package, and with it the
// last lines of the trace, writing nothing but write(2) from the signal handler.
#pragma once

#include <cstddef>
#include <string_view>

namespace ide {

class TTracer;

// One call into a package, from its start to its end (also by an exception).
class TCallInto {
public:
  // Call as the trace names it ("#7 module notifier.Notify(ncModuleDeleted)"),
  // Package the file of the package whose code it runs, read in place until
  // the call ends.
  TCallInto(std::string_view Call, std::string_view Package);
  ~TCallInto();
  TCallInto(const TCallInto &) = delete;
  TCallInto &operator=(const TCallInto &) = delete;
};

// How many calls into packages are in progress.
std::size_t CallsIntoPackages();
// The package of the innermost call into a package in progress; empty when
// none is, or when that call runs no package's code.
std::string_view InnermostCallPackage();

// From now on a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) during a call
// into a package is reported on standard error with the calls in progress and
// the last lines of Tracer's trace; then the signal takes its course (the
// process ends by it, as it would have without the report). Nothing is removed
// or written but standard error. Tracer may be null for no trace lines; it is
// read only while the crash is reported, and must outlive every call into a
// package.
void ReportCrashesInPackages(const TTracer *Tracer);

} // namespace ide
