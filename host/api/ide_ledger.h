// The ledger of live interfaces: every counted object the host makes, its
// count, where it was obtained, and any release past zero.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace ide {

class TLedgerEntry {
public:
  explicit TLedgerEntry(const char *Kind) : FKind(Kind) {}
  virtual ~TLedgerEntry() = default;
  TLedgerEntry(const TLedgerEntry &) = delete;
  TLedgerEntry &operator=(const TLedgerEntry &) = delete;

  const char *Kind() const { return FKind; }
  std::uint64_t Id() const { return FId; }
  const std::string &Origin() const { return FOrigin; }
  void SetOrigin(std::string Origin) { FOrigin = std::move(Origin); }
  bool Released() const { return FReleased; }
  // The proxy that holds this object for a package, if any: the object lives
  // exactly as long as its holder, so reports show the holder alone.
  void SetHolder(const TLedgerEntry &Holder) { FHolderId = Holder.Id(); }
  std::uint64_t HolderId() const { return FHolderId; }
  virtual int RefCount() const = 0;

private:
  friend class TLedger;
  virtual void Destroy() = 0;
  const char *FKind;
  std::uint64_t FId = 0;
  std::string FOrigin;
  std::uint64_t FHolderId = 0;
  bool FReleased = false;
};

class TLedger {
public:
  static TLedger &Instance();

  struct TLive {
    std::uint64_t Id;
    std::string Kind;
    int Count;
    std::string Origin;
  };
  // The live objects, oldest first; those held by a live proxy are left out
  // unless Everything is set.
  std::vector<TLive> Live(bool Everything = false) const;
  // Every live object, held ones included.
  std::size_t LiveCount() const { return FLive.size(); }
  // Releases past zero and calls on released objects, as report lines.
  const std::vector<std::string> &Faults() const { return FFaults; }
  void ClearFaults() { FFaults.clear(); }
  // The report printed at exit: one line per live object and per fault.
  std::string Report() const;

  void Add(TLedgerEntry *Entry);
  // Gives E an id from the same count as the objects tracked here, without
  // tracking it: a package's object the IDE calls is named like an interface.
  void Number(TLedgerEntry *Entry);
  // A fault found elsewhere (a notifier left registered), reported with the rest.
  void AddFault(std::string Line) { FFaults.push_back(std::move(Line)); }
  void Bury(TLedgerEntry *Entry);
  void OverRelease(TLedgerEntry *Entry);
  void UseAfterRelease(TLedgerEntry *Entry, const char *Operation);
  // Frees every released shell (at exit).
  void EmptyGraveyard();

  ~TLedger();

private:
  TLedger() = default;
  std::unordered_map<std::uint64_t, TLedgerEntry *> FLive;
  std::deque<TLedgerEntry *> FGraveyard;
  std::vector<std::string> FFaults;
  std::uint64_t FNextId = 0;
};

// "#12 module" for reports and the trace.
std::string LedgerName(const TLedgerEntry &Entry);

} // namespace ide
