// The IDE's main menu and its items.
#pragma once

#include "ota_interface.h"

#include <cstdint>
#include <string>

namespace ota {

class TIMenuItemIntf;

using TIMenuFlags = std::uint8_t;
enum : TIMenuFlags {
  mfInvalid = 1 << 0,
  mfEnabled = 1 << 1,
  mfVisible = 1 << 2,
  mfChecked = 1 << 3,
  mfBreak = 1 << 4,
  mfBarBreak = 1 << 5,
  mfRadioItem = 1 << 6,
};

/// A bound method: the code to run and the object it runs on. Empty when the
/// item has no action. An event answered by GetMenuClick may be kept and called
/// for as long as the IDE runs: once its item is gone, calling it does
/// nothing. Sender is passed on to the code; the IDE's own items ignore it.
struct TIMenuClickEvent {
  void (*Code)(void *Data, TIMenuItemIntf *Sender) = nullptr;
  void *Data = nullptr;
  explicit operator bool() const { return Code != nullptr; }
  void operator()(TIMenuItemIntf *Sender) const { Code(Data, Sender); }
};

/// An item of the IDE's main menu, or the menu bar itself (the root, answered
/// by TIMainMenuIntf::GetMenuItems, whose sub-items are the top-level menus).
/// Each item interface is a new reference owned by the caller and may be kept;
/// once its item is removed from the menu (a package's item when the package
/// goes) every operation answers its failure value and GetFlags mfInvalid.
class TIMenuItemIntf : public TInterface {
public:
  /// The item's place among its siblings, from 0; -1 for the root or a removed item.
  virtual int GetIndex() = 0;
  /// The number of sub-items; 0 for a plain item or a removed one.
  virtual int GetItemCount() = 0;
  /// Sub-item Index (from 0): a new reference owned by the caller, or null
  /// when out of range.
  virtual TIMenuItemIntf *GetItem(int Index) = 0;
  /// The item's name, as FindMenuItem finds it ("FileOpenItem"); empty once removed.
  virtual std::string GetName() = 0;
  /// The item that holds this one (the root for a top-level menu): a new
  /// reference owned by the caller, or null for the root or a removed item.
  virtual TIMenuItemIntf *GetParent() = 0;
  /// The caption with its ampersand ("&Open..."), "-" for a separator; empty
  /// for the root or a removed item.
  virtual std::string GetCaption() = 0;
  /// The shortcut in the platform's encoding (virtual key, plus 0x2000 Shift,
  /// 0x4000 Ctrl, 0x8000 Alt); 0 for none.
  virtual int GetShortCut() = 0;
  /// The item's flags (mfEnabled, mfVisible, mfChecked, ...); mfInvalid alone
  /// once it was removed.
  virtual TIMenuFlags GetFlags() = 0;
  virtual int GetGroupIndex() = 0;
  /// The status bar text; empty for none.
  virtual std::string GetHint() = 0;
  /// The help context number; 0 for none.
  virtual int GetContext() = 0;
  /// What choosing the item does; empty for the root, a separator, a submenu
  /// or a removed item.
  virtual TIMenuClickEvent GetMenuClick() = 0;
};

/// The IDE's main menu. Answered by TIToolServices::GetMainMenu: a new
/// reference owned by the caller, which may be kept.
class TIMainMenuIntf : public TInterface {
public:
  /// The menu bar as the root item: a new reference owned by the caller, or
  /// null when the main window is gone.
  virtual TIMenuItemIntf *GetMenuItems() = 0;
  /// The item named Name at any depth (an expert's item is named from its
  /// GetIDString, see TIExpert): a new reference owned by the caller, or null
  /// when no item has that name.
  virtual TIMenuItemIntf *FindMenuItem(const std::string &Name) = 0;
};

} // namespace ota
