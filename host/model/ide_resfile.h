// One project's resource file (.res) as the host keeps it: read whole when
// opened, changed through the resource file and entry interfaces it hands out,
// written whole when saved.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ide {

struct TResStore;

class TProjectResources {
public:
  // A missing file gives an empty resource file, created by the first save.
  // A file that cannot be read or is not a well-formed 32-bit resource file
  // gives null, with Error naming the file (and the offset of the fault); no
  // object exists for it, so nothing can later be saved over it.
  static std::unique_ptr<TProjectResources> Open(const std::string &Path, std::string &Error);
  // Interfaces still held afterwards answer empty values.
  ~TProjectResources();
  TProjectResources(const TProjectResources &) = delete;
  TProjectResources &operator=(const TProjectResources &) = delete;

  const std::string &Path() const;
  // Writes the file whole or not at all, when it was modified or does not exist
  // yet; otherwise leaves it alone. False with Error set when it could not.
  bool Save(std::string &Error);
  // Changed since it was read or last saved. A data block handed out by
  // GetData counts as changed, since the caller may write into it.
  bool Modified() const;
  // Called after every change made through the interfaces.
  void SetChangeListener(std::function<void()> Listener);
  // What the interfaces over this file work on.
  const std::shared_ptr<TResStore> &Store() const { return FCore; }

private:
  TProjectResources();
  std::shared_ptr<TResStore> FCore;
};

} // namespace ide
