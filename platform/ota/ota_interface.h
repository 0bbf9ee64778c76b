// The reference-counted base of every Open Tools API interface.
#pragma once

namespace ota {

class TInterface {
public:
  TInterface() = default;
  TInterface(const TInterface &) = delete;
  TInterface &operator=(const TInterface &) = delete;

  virtual int AddRef();
  // Deletes the object when the last reference goes.
  virtual int Release();
  virtual int GetVersion();

protected:
  // Only Release (or the owner of a non-counted object) may destroy it.
  virtual ~TInterface();

private:
  int RefCount = 1;
};

} // namespace ota
