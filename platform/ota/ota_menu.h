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

// A bound method: the code to run and the object it runs on. Empty when the
// item has no action.
struct TIMenuClickEvent {
  void (*Code)(void *Data, TIMenuItemIntf *Sender) = nullptr;
  void *Data = nullptr;
  explicit operator bool() const { return Code != nullptr; }
  void operator()(TIMenuItemIntf *Sender) const { Code(Data, Sender); }
};

class TIMenuItemIntf : public TInterface {
public:
  virtual int GetIndex() = 0;
  virtual int GetItemCount() = 0;
  virtual TIMenuItemIntf *GetItem(int Index) = 0;
  virtual std::string GetName() = 0;
  virtual TIMenuItemIntf *GetParent() = 0;
  virtual std::string GetCaption() = 0;
  virtual int GetShortCut() = 0;
  virtual TIMenuFlags GetFlags() = 0;
  virtual int GetGroupIndex() = 0;
  virtual std::string GetHint() = 0;
  virtual int GetContext() = 0;
  virtual TIMenuClickEvent GetMenuClick() = 0;
};

class TIMainMenuIntf : public TInterface {
public:
  virtual TIMenuItemIntf *GetMenuItems() = 0;
  virtual TIMenuItemIntf *FindMenuItem(const std::string &Name) = 0;
};

} // namespace ota
