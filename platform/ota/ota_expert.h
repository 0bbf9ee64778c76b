// Experts: what an add-in registers with the IDE.
#pragma once

#include "ota_interface.h"
#include "vcl_win32.h"

#include <cstdint>
#include <string>

namespace ota {

/// The kind of an expert. The IDE gives every expert a menu item, whatever
/// its style.
enum TExpertStyle : int { esStandard, esForm, esProject, esAddIn };

/// The state of an expert's menu item: a set of the bits below.
using TExpertState = std::uint8_t;
enum : TExpertState { esEnabled = 1 << 0, esChecked = 1 << 1 };

/// What an add-in implements and hands to the IDE with RegisterLibraryExpert,
/// which takes over the reference the expert was created with: the add-in does
/// not release it. The IDE releases it when the package is removed (Component >
/// Remove Package) or when the IDE is left, after its menu item is gone.
///
/// **The menu item.** When the package has registered, the IDE asks the expert
/// once for its menu text, identifier, comment, state and glyph and adds an item
/// to the **Help** menu, above "About...":
///
/// | item's property | taken from |
/// |---|---|
/// | caption | GetMenuText (an ampersand marks the accelerator) |
/// | name (what TIMainMenuIntf::FindMenuItem finds) | GetIDString, each `.` made `_`, followed by `Item`:
/// "EXAMPLE.HELLO" gives "EXAMPLE_HELLOItem" | | hint (status bar) | GetComment | | enabled, checked |
/// GetState: esEnabled, esChecked | | icon | GetGlyph, when it is an icon the class library made (LoadIconA)
/// |
///
/// The item stays as it was made: the state is not asked again. A script
/// chooses it as `menu "Help|CAPTION"`.
///
/// **Execute** runs when the user chooses the item, on the IDE's one thread.
/// An exception that escapes it is caught by the IDE and reported in the
/// message pane as "NAME: Execute failed: WHAT" (NAME from GetName); the IDE
/// goes on.
///
/// Every string operation answers a new string, owned by the caller.
class TIExpert : public TInterface {
public:
  /// The expert's name, as the IDE's messages about it say it.
  virtual std::string GetName() = 0;
  virtual std::string GetAuthor() = 0;
  /// The hint of the menu item.
  virtual std::string GetComment() = 0;
  /// The gallery page of a form or project expert; not used by this IDE.
  virtual std::string GetPage() = 0;
  /// The menu item's icon, or null for none. The expert keeps it: the IDE
  /// copies the picture and never frees the handle.
  virtual HICON GetGlyph() = 0;
  virtual TExpertStyle GetStyle() = 0;
  /// Whether the menu item is enabled and checked.
  virtual TExpertState GetState() = 0;
  /// A unique identifier, "VENDOR.NAME" by custom; it names the menu item.
  virtual std::string GetIDString() = 0;
  /// The menu item's caption.
  virtual std::string GetMenuText() = 0;
  /// What choosing the menu item does.
  virtual void Execute() = 0;
};

} // namespace ota
