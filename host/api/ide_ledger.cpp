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

void TLedger::OverRelease(TLedgerEntry *Entry) {
  FFaults.push_back("released past zero: " + LedgerName(*Entry) +
                    (Entry->Origin().empty() ? "" : " from " + Entry->Origin()));
}

void TLedger::UseAfterRelease(TLedgerEntry *Entry, const char *Operation) {
  FFaults.push_back(std::string(Operation) + " on a released interface: " + LedgerName(*Entry) +
                    (Entry->Origin().empty() ? "" : " from " + Entry->Origin()));
}

std::vector<TLedger::TLive> TLedger::Live(bool Everything) const {
  std::vector<TLive> Alive;
  for (const auto &[Id, E] : FLive) {
    if (!Everything && E->HolderId() && FLive.count(E->HolderId()))
      continue;
    Alive.push_back({Id, E->Kind(), E->RefCount(), E->Origin()});
  }
  std::sort(Alive.begin(), Alive.end(),
            [](const TLive &Left, const TLive &Right) { return Left.Id < Right.Id; });
  return Alive;
}

std::string TLedger::Report() const {
  std::string Out;
  for (const TLive &Held : Live())
    Out += "leak: #" + std::to_string(Held.Id) + " " + Held.Kind + " with " + std::to_string(Held.Count) +
           " reference(s)" + (Held.Origin.empty() ? "" : ", from " + Held.Origin) + "\n";
  for (const std::string &Fault : FFaults)
    Out += Fault + "\n";
  return Out;
}

void TLedger::EmptyGraveyard() {
  for (TLedgerEntry *Buried : FGraveyard)
    Buried->Destroy();
  FGraveyard.clear();
}

} // namespace ide
