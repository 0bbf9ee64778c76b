/*
 * Forwards each call to one store held by shared pointer, so interfaces that share it can outlive
 * this object, whose destructor closes the store. Opening hands out an object only once the load
 * succeeded. Saving gathers the store's pieces, writes them as one file and then marks the store
 * saved.
 */
#include "ide_resfile.h"

#include "ide_files.h"
#include "ide_resstore.h"

#include <new>
#include <vector>

namespace ide {

TProjectResources::TProjectResources() : FCore(std::make_shared<TResStore>()) {}

TProjectResources::~TProjectResources() { FCore->Close(); }

std::unique_ptr<TProjectResources> TProjectResources::Open(const std::string &Path, std::string &Error) {
  std::unique_ptr<TProjectResources> Res(new TProjectResources);
  Res->FCore->Path = Path;
  if (const TResult<void> Loaded = Res->FCore->Load(); !Loaded) {
    Error = Loaded.Error();
    return nullptr;
  }
  return Res;
}

const std::string &TProjectResources::Path() const { return FCore->Path; }

bool TProjectResources::Modified() const { return FCore->Modified(); }

void TProjectResources::SetChangeListener(std::function<void()> Listener) {
  FCore->Listener = std::move(Listener);
}

bool TProjectResources::Save(std::string &Error) {
  if (FCore->Exists && !Modified())
    return true;
  std::vector<TFileWrite> Files(1);
  Files[0].Path = FCore->Path;
  // Declared outside the try so that it lives through the write, as the pieces may point into it.
  std::string Headers;
  try {
    FCore->Pieces(Headers, Files[0].Pieces);
  } catch (const vcl::Exception &Failure) {
    Error = FCore->Path + ": " + Failure.what();
    return false;
  } catch (const std::bad_alloc &) {
    Error = FCore->Path + ": not enough memory to save it";
    return false;
  }
  if (!WriteFilesWhole(Files, Error))
    return false;
  FCore->Saved();
  return true;
}

} // namespace ide
