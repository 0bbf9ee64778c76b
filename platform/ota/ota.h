// Everything an add-in sees of the IDE.
#pragma once

#include "ota_expert.h"
#include "ota_package.h"
#include "ota_ref.h"
#include "ota_services.h"

#include <functional>

namespace ota {

/// The IDE's services object; the IDE sets it before it calls a package's
/// Register. Borrowed: never released, valid until the IDE ends.
extern TIToolServices *ToolServices;

/// Hands an expert to the IDE, which takes over the reference it was created
/// with (the add-in does not release it) and puts its menu item on the Help
/// menu (see TIExpert). Called from Register; an expert registered later
/// belongs to the package loaded last. False for a null expert, or when no
/// IDE takes experts (a program that is not the IDE): the expert has been
/// released then.
bool RegisterLibraryExpert(TIExpert *Expert);

/// The IDE's side of RegisterLibraryExpert; not for add-ins. With no registrar
/// installed the expert is refused and released, so nothing is left behind.
using TExpertRegistrar = std::function<bool(TIExpert *)>;
void SetExpertRegistrar(TExpertRegistrar Registrar);

/// The IDE's watch on interface objects; not for add-ins. Called with each
/// object of the API as it is destroyed (from TInterface's destructor, when
/// nothing of the derived object is left but its address), so that the IDE
/// hears of a notifier deleted while it is still registered. Null for none.
using TInterfaceGone = void (*)(const TInterface *Object);
void SetInterfaceGoneHook(TInterfaceGone Hook);

} // namespace ota
