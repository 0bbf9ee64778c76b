// TRef: one counted reference to an API interface, released when it goes.
#pragma once

#include "ota_interface.h"

#include <type_traits>
#include <utility>

namespace ota {

/// One reference to an interface, released once when the TRef goes (also by an
/// exception). Every operation that hands out an interface hands out a new
/// reference that is the caller's to release: adopt it into a TRef and the
/// release is never forgotten nor done twice.
///
/// \code
/// ota::TRef<ota::TIModuleInterface> Module(ToolServices->GetModuleInterface(Name));
/// if (!Module)
///   return; // the operation failed; there is nothing to release
/// ota::TRef<ota::TIEditorInterface> Editor(Module->GetEditorInterface());
/// \endcode
///
/// Copying a TRef adds a reference (AddRef), moving it hands the one it holds
/// over. A TRef may be empty (null); releasing an empty one does nothing.
///
/// Interfaces that the IDE lends for the length of a call (the services object,
/// the menu item passed to a click event) are not adopted; keep one of those
/// beyond the call with TRef::Share, which takes a reference of its own.
/// The services object is never released; do not adopt it.
template <typename TIntf> class TRef {
  static_assert(std::is_base_of_v<TInterface, TIntf>, "TRef holds API interfaces");

public:
  TRef() noexcept = default;
  /// Adopts the reference that Intf carries: the one an operation handed out.
  explicit TRef(TIntf *Intf) noexcept : FIntf(Intf) {}
  /// A reference of its own (AddRef) on an interface the caller only borrows.
  static TRef Share(TIntf *Borrowed) {
    if (Borrowed)
      Borrowed->AddRef();
    return TRef(Borrowed);
  }

  TRef(const TRef &Other) : FIntf(Other.FIntf) {
    if (FIntf)
      FIntf->AddRef();
  }
  TRef(TRef &&Other) noexcept : FIntf(std::exchange(Other.FIntf, nullptr)) {}
  TRef &operator=(TRef Other) noexcept {
    std::swap(FIntf, Other.FIntf);
    return *this;
  }
  ~TRef() { Reset(); }

  /// The interface, still referenced by this TRef: borrowed, do not release it.
  TIntf *Get() const noexcept { return FIntf; }
  TIntf *operator->() const noexcept { return FIntf; }
  TIntf &operator*() const noexcept { return *FIntf; }
  explicit operator bool() const noexcept { return FIntf != nullptr; }

  /// Releases the reference held, if any, and adopts Intf's instead.
  void Reset(TIntf *Intf = nullptr) noexcept {
    TIntf *Old = std::exchange(FIntf, Intf);
    if (Old)
      Old->Release();
  }
  /// Hands the reference over to the caller, who releases it from now on; the
  /// TRef is left empty.
  [[nodiscard]] TIntf *Detach() noexcept { return std::exchange(FIntf, nullptr); }

  friend bool operator==(const TRef &Left, const TRef &Right) noexcept { return Left.FIntf == Right.FIntf; }
  friend bool operator==(const TRef &Left, const TIntf *Right) noexcept { return Left.FIntf == Right; }

private:
  TIntf *FIntf = nullptr;
};

} // namespace ota
