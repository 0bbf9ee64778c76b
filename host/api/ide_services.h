// The IDE's services object over the model. It lives as long as the IDE; an
// add-in's AddRef and Release are counted but never destroy it.
#pragma once

#include "ide_model.h"
#include "ide_operations.h"
#include "ota.h"

#include <QMenuBar>
#include <QPointer>

#include <vector>

namespace ide {

class THostServices : public ota::TIToolServices {
public:
  explicit THostServices(TIdeModel &Model) : FModel(Model) {}
  ~THostServices() override = default;

  // The menu bar that GetMainMenu answers for.
  void SetMenuBar(QMenuBar *Bar) { FMenuBar = Bar; }

  int AddRef() override { return ++FCount; }
  int Release() override { return FCount > 1 ? --FCount : FCount; }

  // Every operation of the interface (ide_operations.h).
  IDE_SERVICES_OVERRIDES

private:
  TIdeModel &FModel;
  QPointer<QMenuBar> FMenuBar;
  int FCount = 1;
};

} // namespace ide
