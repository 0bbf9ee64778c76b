#include "ide_ledger.h"

#include <algorithm>
#include <cassert>

namespace ide {

namespace {
// Released shells kept to catch late releases; older ones are freed.
constexpr std::size_t GraveyardSize = 100000;
} // namespace

TLedger &TLedger::Instance() {
  static TLedger Ledger;
  return Ledger;
}

// The shells still buried here stay for the system to reclaim: their
// destructors may reach objects that static destruction has already taken
// down. Programs free them with EmptyGraveyard before they end.
TLedger::~TLedger() = default;

std::string LedgerName(const TLedgerEntry &Entry) {
  return "#" + std::to_string(Entry.Id()) + " " + Entry.Kind();
}

void TLedger::Add(TLedgerEntry *Entry) {
  // An object is counted once, from its creation.
  assert(Entry->FId == 0 && !Entry->FReleased);
  Entry->FId = ++FNextId;
  FLive.emplace(Entry->FId, Entry);
}

void TLedger::Number(TLedgerEntry *Entry) {
  assert(Entry->FId == 0);
  Entry->FId = ++FNextId;
}

void TLedger::Bury(TLedgerEntry *Entry) {
  // Only a live object whose last reference went is buried, and only once:
  // a second burial would free it twice when the graveyard moves on.
  assert(!Entry->FReleased && Entry->RefCount() == 0);
  assert(FLive.count(Entry->FId) && FLive.at(Entry->FId) == Entry);
  Entry->FReleased = true;
  FLive.erase(Entry->FId);
  FGraveyard.push_back(Entry);
  if (FGraveyard.size() > GraveyardSize) {
    FGraveyard.front()->Destroy();
    FGraveyard.pop_front();
  }
}

namespace {
std::string NameAndOrigin(const TLedgerEntry &Entry) {
  return LedgerName(Entry) + (Entry.Origin().empty() ? "" : " from " + Entry.Origin());
}
// A call on an object the IDE took back is the package's, made after it was
// removed: said so, since the package never released it itself.
std::string TakenBackUse(const char *Operation, const TLedgerEntry &Entry) {
  return std::string(Operation) +
         " on an interface the IDE released when its package was removed: " + NameAndOrigin(Entry) +
         (Entry.Owner() ? " (held by " + *Entry.Owner() + ")" : "");
}
} // namespace

void TLedger::OverRelease(TLedgerEntry *Entry) {
  if (Entry->TakenBack()) {
    FFaults.push_back(TakenBackUse("Release", *Entry));
    return;
  }
  FFaults.push_back("released past zero: " + NameAndOrigin(*Entry));
}

void TLedger::UseAfterRelease(TLedgerEntry *Entry, const char *Operation) {
  if (Entry->TakenBack()) {
    FFaults.push_back(TakenBackUse(Operation, *Entry));
    return;
  }
  FFaults.push_back(std::string(Operation) + " on a released interface: " + NameAndOrigin(*Entry));
}

const std::string *TLedger::Owner(const std::string &Package) { return &*FOwners.insert(Package).first; }

std::vector<TLedger::TLive> TLedger::HeldBy(const std::string &Package) const {
  std::vector<TLive> Held = Live();
  std::erase_if(Held, [&Package](const TLive &Entry) { return Entry.Owner != Package; });
  return Held;
}

std::vector<std::string> TLedger::TakeBackHeldBy(const std::string &Package, const std::string &When) {
  std::vector<std::string> Lines;
  for (const TLive &Held : HeldBy(Package)) {
    // Giving up one object may release others: only what is still live goes.
    auto Found = FLive.find(Held.Id);
    if (Found == FLive.end())
      continue;
    TLedgerEntry *Entry = Found->second;
    Lines.push_back(LeakLine(Held) + " " + When + "; the IDE released it");
    FFaults.push_back(Lines.back());
    Entry->FTakenBack = true;
    Entry->FReleased = true;
    FLive.erase(Found);
    FTakenBack.push_back(Entry);
    Entry->GiveUp();
  }
  return Lines;
}

std::vector<TLedger::TLive> TLedger::Live(bool Everything) const {
  std::vector<TLive> Alive;
  for (const auto &[Id, Entry] : FLive) {
    if (!Everything && Entry->HolderId() && FLive.count(Entry->HolderId()))
      continue;
    Alive.push_back({Id, Entry->Kind(), Entry->RefCount(), Entry->Origin(),
                     Entry->Owner() ? *Entry->Owner() : std::string()});
  }
  std::sort(Alive.begin(), Alive.end(),
            [](const TLive &Left, const TLive &Right) { return Left.Id < Right.Id; });
  return Alive;
}

std::string TLedger::Report() const {
  std::string Out;
  for (const TLive &Held : Live())
    Out += LeakLine(Held) + "\n";
  for (const std::string &Fault : FFaults)
    Out += Fault + "\n";
  return Out;
}

void TLedger::EmptyGraveyard() {
  for (TLedgerEntry *Buried : FGraveyard)
    Buried->Destroy();
  FGraveyard.clear();
  for (TLedgerEntry *Taken : FTakenBack)
    Taken->Destroy();
  FTakenBack.clear();
}

std::string LeakLine(const TLedger::TLive &Held) {
  return "leak: #" + std::to_string(Held.Id) + " " + Held.Kind + " with " + std::to_string(Held.Count) +
         " reference(s)" + (Held.Origin.empty() ? "" : ", from " + Held.Origin) +
         (Held.Owner.empty() ? "" : ", held by " + Held.Owner);
}

} // namespace ide
