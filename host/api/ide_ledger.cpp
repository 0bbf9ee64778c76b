#include "ide_ledger.h"

#include <algorithm>
#include <cassert>

namespace ide {

namespace {
// Released shells kept to catch late releases; older ones are freed.
constexpr std::size_t GraveyardSize = 100000;
} // namespace

TLedger &TLedger::Instance() {
  static TLedger L;
  return L;
}

// The shells still buried here stay for the system to reclaim: their
// destructors may reach objects that static destruction has already taken
// down. Programs free them with EmptyGraveyard before they end.
TLedger::~TLedger() = default;

std::string LedgerName(const TLedgerEntry &E) { return "#" + std::to_string(E.Id()) + " " + E.Kind(); }

void TLedger::Add(TLedgerEntry *E) {
  // An object is counted once, from its creation.
  assert(E->FId == 0 && !E->FReleased);
  E->FId = ++FNextId;
  FLive.emplace(E->FId, E);
}

void TLedger::Number(TLedgerEntry *E) {
  assert(E->FId == 0);
  E->FId = ++FNextId;
}

void TLedger::Bury(TLedgerEntry *E) {
  // Only a live object whose last reference went is buried, and only once:
  // a second burial would free it twice when the graveyard moves on.
  assert(!E->FReleased && E->RefCount() == 0);
  assert(FLive.count(E->FId) && FLive.at(E->FId) == E);
  E->FReleased = true;
  FLive.erase(E->FId);
  FGraveyard.push_back(E);
  if (FGraveyard.size() > GraveyardSize) {
    FGraveyard.front()->Destroy();
    FGraveyard.pop_front();
  }
}

void TLedger::OverRelease(TLedgerEntry *E) {
  FFaults.push_back("released past zero: " + LedgerName(*E) +
                    (E->Origin().empty() ? "" : " from " + E->Origin()));
}

void TLedger::UseAfterRelease(TLedgerEntry *E, const char *Operation) {
  FFaults.push_back(std::string(Operation) + " on a released interface: " + LedgerName(*E) +
                    (E->Origin().empty() ? "" : " from " + E->Origin()));
}

std::vector<TLedger::TLive> TLedger::Live(bool Everything) const {
  std::vector<TLive> V;
  for (const auto &[Id, E] : FLive) {
    if (!Everything && E->HolderId() && FLive.count(E->HolderId()))
      continue;
    V.push_back({Id, E->Kind(), E->RefCount(), E->Origin()});
  }
  std::sort(V.begin(), V.end(), [](const TLive &A, const TLive &B) { return A.Id < B.Id; });
  return V;
}

std::string TLedger::Report() const {
  std::string Out;
  for (const TLive &L : Live())
    Out += "leak: #" + std::to_string(L.Id) + " " + L.Kind + " with " + std::to_string(L.Count) +
           " reference(s)" + (L.Origin.empty() ? "" : ", from " + L.Origin) + "\n";
  for (const std::string &F : FFaults)
    Out += F + "\n";
  return Out;
}

void TLedger::EmptyGraveyard() {
  for (TLedgerEntry *E : FGraveyard)
    E->Destroy();
  FGraveyard.clear();
}

} // namespace ide
