// Registered notifiers. A notifier may unregister itself, or be deleted, from
// inside its own call: dispatch walks a snapshot of registration ids and skips
// any that went during the walk.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace ide {

template <typename Notifier> class TNotifierList {
public:
  bool Add(Notifier *N) {
    if (!N || Contains(N))
      return false;
    FEntries.push_back({++FNextId, N});
    return true;
  }
  bool Remove(Notifier *N) {
    auto It = std::find_if(FEntries.begin(), FEntries.end(), [N](const TEntry &E) { return E.Ptr == N; });
    if (It == FEntries.end())
      return false;
    FEntries.erase(It);
    return true;
  }
  bool Contains(Notifier *N) const {
    return std::any_of(FEntries.begin(), FEntries.end(), [N](const TEntry &E) { return E.Ptr == N; });
  }
  std::size_t Size() const { return FEntries.size(); }
  std::vector<Notifier *> All() const {
    std::vector<Notifier *> V;
    for (const TEntry &E : FEntries)
      V.push_back(E.Ptr);
    return V;
  }

  // Calls Visit(notifier) for each one registered when the walk began and
  // still registered when its turn comes.
  template <typename F> void ForEach(F &&Visit) const {
    const std::vector<TEntry> Snapshot = FEntries;
    for (const TEntry &S : Snapshot) {
      const bool Still =
          std::any_of(FEntries.begin(), FEntries.end(), [&S](const TEntry &E) { return E.Id == S.Id; });
      if (Still)
        Visit(S.Ptr);
    }
  }

private:
  struct TEntry {
    std::uint64_t Id;
    Notifier *Ptr;
  };
  std::vector<TEntry> FEntries;
  std::uint64_t FNextId = 0;
};

} // namespace ide
