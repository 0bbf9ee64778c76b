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
  bool Add(Notifier *Listener) {
    if (!Listener || Contains(Listener))
      return false;
    FEntries.push_back({++FNextId, Listener});
    return true;
  }
  bool Remove(Notifier *Listener) {
    auto It = std::find_if(FEntries.begin(), FEntries.end(),
                           [Listener](const TEntry &Entry) { return Entry.Ptr == Listener; });
    if (It == FEntries.end())
      return false;
    FEntries.erase(It);
    return true;
  }
  bool Contains(Notifier *Listener) const {
    return std::any_of(FEntries.begin(), FEntries.end(),
                       [Listener](const TEntry &Entry) { return Entry.Ptr == Listener; });
  }
  std::size_t Size() const { return FEntries.size(); }
  std::vector<Notifier *> All() const {
    std::vector<Notifier *> Out;
    for (const TEntry &Entry : FEntries)
      Out.push_back(Entry.Ptr);
    return Out;
  }

  // Calls Visit(notifier) for each one registered when the walk began and
  // still registered when its turn comes.
  template <typename F> void ForEach(F &&Visit) const {
    const std::vector<TEntry> Snapshot = FEntries;
    for (const TEntry &Kept : Snapshot) {
      const bool Still = std::any_of(FEntries.begin(), FEntries.end(),
                                     [&Kept](const TEntry &Entry) { return Entry.Id == Kept.Id; });
      if (Still)
        Visit(Kept.Ptr);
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
