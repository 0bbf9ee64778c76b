// The page of an editor tab whose file has not been shown yet. A desktop of
// hundreds of files opens with one editor view, not hundreds: a tab gets its
// view the first time it comes to the front and keeps it from then on.
#pragma once

#include "ide_document.h"

#include <QWidget>

namespace ide {

class TUnshownTab : public QWidget {
  Q_OBJECT
  // What a tab's page is asked (its file's name as bytes, and its tab's),
  // kept as the page's own properties: a desktop's pages are named in their
  // hundreds, and a property of its own is found without a pass over every
  // property a widget has.
  Q_PROPERTY(QByteArray file MEMBER FFile)
  Q_PROPERTY(QString tabName MEMBER FTabName)
public:
  explicit TUnshownTab(const TDocument &Doc) : FDoc(Doc) {}
  const TDocument &Document() const { return FDoc; }

private:
  const TDocument &FDoc;
  QByteArray FFile;
  QString FTabName;
};

} // namespace ide
