// The page of an editor tab whose file has not been shown yet. A desktop of
// hundreds of files opens with one editor view, not hundreds: a tab gets its
// view the first time it comes to the front and keeps it from then on.
#pragma once

#include "ide_document.h"

#include <QWidget>

namespace ide {

class TUnshownTab : public QWidget {
  Q_OBJECT
public:
  explicit TUnshownTab(const TDocument &Doc) : FDoc(Doc) {}
  const TDocument &Document() const { return FDoc; }

private:
  const TDocument &FDoc;
};

} // namespace ide
