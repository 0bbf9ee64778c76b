// The ledger of live interfaces: every counted object the host makes, its
// count, where it was obtained and for which package, and any release past
// zero.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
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
  // The file of the package on whose behalf the object was handed out (see
  // TLedger::Owner), or null when it was handed out to no package.
  const std::string *Owner() const { return FOwner; }
  void SetOwner(const std::string *Owner) { FOwner = Owner; }
  // The IDE took the object back from a package that went while it still
  // held it (see TLedger::TakeBackHeldBy); it counts as released from then on.
  bool TakenBack() const { return FTakenBack; }
  virtual int RefCount() const = 0;

private:
  friend class TLedger;
  virtual void Destroy() = 0;
  // What the object does when the IDE takes it back: what its last release
  // would have done.
  virtual void GiveUp() {}
  const char *FKind;
  std::uint64_t FId = 0;
  std::string FOrigin;
  std::uint64_t FHolderId = 0;
  const std::string *FOwner = nullptr;
  bool FReleased = false;
  bool FTakenBack = false;
};

class TLedger {
public:
  static TLedger &Instance();

  struct TLive {
    std::uint64_t Id;
    std::string Kind;
    int Count;
    std::string Origin;
    std::string Owner; // the package it was handed out to, or empty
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

  // The one copy of a package's file name that objects handed out to it
  // point at: it stays for the ledger's life, as reports may name it after
  // the package went.
  const std::string *Owner(const std::string &Package);
  // The live objects handed out to Package, oldest first.
  std::vector<TLive> HeldBy(const std::string &Package) const;
  // Every object still handed out to Package, which is going (When says
  // how: "when it was removed"): each is a leak, reported as a fault, and
  // taken back (it lets go of what it holds, and any later call on it is a
  // fault answered with nothing, since the package's code may still run from
  // forms it left open). Answers the report lines, one for each.
  std::vector<std::string> TakeBackHeldBy(const std::string &Package, const std::string &When);

  ~TLedger();

private:
  TLedger() = default;
  std::unordered_map<std::uint64_t, TLedgerEntry *> FLive;
  std::deque<TLedgerEntry *> FGraveyard;
  // Shells taken back from removed packages: never freed before the end, as
  // a package that went holding them may still hold them.
  std::vector<TLedgerEntry *> FTakenBack;
  std::vector<std::string> FFaults;
  std::unordered_set<std::string> FOwners;
  std::uint64_t FNextId = 0;
};

// "#12 module" for reports and the trace.
std::string LedgerName(const TLedgerEntry &Entry);
// "leak: #12 module with 1 reference(s), from ..., held by ...": what the
// reports say of an object still live.
std::string LeakLine(const TLedger::TLive &Held);

} // namespace ide
