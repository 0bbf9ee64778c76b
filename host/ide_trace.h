// The call trace: one line for every call a package makes into the API, and
// the faults a user asked for, which make chosen operations fail on purpose.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <set>
#include <string>
#include <string_view>

namespace ide {

class TTracer {
public:
  TTracer() = default;
  ~TTracer();
  TTracer(const TTracer &) = delete;
  TTracer &operator=(const TTracer &) = delete;

  // Also write every line to this file (buffered). False when it cannot be made.
  bool SetFile(const std::string &Path, std::string &Error);
  void Record(std::string Line);
  void Clear();
  void Flush();

  // The most recent lines, oldest first; the oldest go beyond this many.
  static constexpr std::size_t Kept = 200000;
  const std::deque<std::string> &Lines() const { return FLines; }
  // Changes with every line or clear; a window compares it to repaint only
  // when something happened.
  std::uint64_t Generation() const { return FGeneration; }

private:
  std::deque<std::string> FLines;
  std::uint64_t FGeneration = 0;
  std::FILE *FFile = nullptr;
};

class TFaults {
public:
  // Operation as named in the API ("GetMainMenu"), or qualified with its
  // interface ("module.Save") to fail it there only.
  void Set(const std::string &Operation, bool On);
  bool Fails(std::string_view Interface, std::string_view Operation) const;
  const std::set<std::string> &Active() const { return FOps; }
  // Every operation that can be made to fail, for the dialog.
  static const std::set<std::string> &Known();

private:
  std::set<std::string> FOps;
};

} // namespace ide
