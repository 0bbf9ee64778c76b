// The up-down control: two arrows bound to an edit, stepping the number that
// the edit shows. The edit's text stays the value that handlers read.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace vcl {

class TUpDown : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString associate READ AssociateName WRITE SetAssociateName)
  Q_PROPERTY(int min READ Min WRITE SetMin)
  Q_PROPERTY(int max READ Max WRITE SetMax)
  Q_PROPERTY(int position READ Position WRITE SetPosition)
  Q_PROPERTY(bool wrap READ Wrap WRITE SetWrap)
public:
  explicit TUpDown(QWidget *Parent = nullptr);

  QString AssociateName() const { return FAssociateName; }
  // Binds to the sibling edit of that name (resolved when first shown, or now
  // if it already exists) and moves beside it.
  void SetAssociateName(const QString &Name);
  void SetAssociate(QLineEdit *Edit);
  QLineEdit *Associate() const { return FAssociate; }

  int Min() const { return FMin; }
  void SetMin(int Value) { FMin = Value; }
  int Max() const { return FMax; }
  void SetMax(int Value) { FMax = Value; }
  int Position() const { return FPosition; }
  void SetPosition(int Value);
  bool Wrap() const { return FWrap; }
  void SetWrap(bool Value) { FWrap = Value; }

  // The names the form compiler calls for the design's properties.
  void setAssociate(const QString &Name) { SetAssociateName(Name); }
  void setMin(int Value) { SetMin(Value); }
  void setMax(int Value) { SetMax(Value); }
  void setPosition(int Value) { SetPosition(Value); }
  void setWrap(bool Value) { SetWrap(Value); }

  // One arrow click.
  void StepUp() { Step(+1); }
  void StepDown() { Step(-1); }

protected:
  void showEvent(QShowEvent *Event) override;

private:
  void Step(int Delta);
  void Attach();
  QString FAssociateName;
  QPointer<QLineEdit> FAssociate;
  QToolButton *FUp;
  QToolButton *FDown;
  int FMin = 0;
  int FMax = 100;
  int FPosition = 0;
  bool FWrap = false;
};

} // namespace vcl
