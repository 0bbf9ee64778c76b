/*
 * Passes modal runs, message boxes, error reports, beeps, file dialogs and key queries to
 * whichever driver FDriver points at: the built-in Qt one until SetDriver puts another in front.
 * Separately, an event filter on the whole QApplication names and places windows as they show and
 * offers key presses to the page-key handler. Adopted forms are held through weak pointers, so one
 * deleted elsewhere simply drops out. The constructor uses qApp, so a QApplication must exist
 * first.
 */
#include "vcl_application.h"

#include "vcl_accessnames.h"
#include "vcl_classicstyle.h"
#include "vcl_forms.h"
#include "vcl_pagekeys.h"
#include "vcl_placement.h"
#include "vcl_qtdriver.h"
#include "vcl_sysutils.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QWidget>

namespace vcl {

TApplication *Application = nullptr;

namespace {

// What the platform does for every window without the window doing anything.
class TUserInterfaceWatcher : public QObject {
protected:
  bool eventFilter(QObject *Watched, QEvent *Event) override {
    if (!Watched->isWidgetType())
      return false;
    auto *Widget = static_cast<QWidget *>(Watched);
    if (Event->type() == QEvent::Show && Widget->isWindow()) {
      // Runs again at each later show; NameControls skips controls that already have a name, so
      // names given earlier stay.
      NameControls(Widget);
      PlaceOnShow(Widget);
    }
    // Only a key press that PageKeyPressed takes is swallowed; a show event still reaches its
    // window.
    return Event->type() == QEvent::KeyPress && PageKeyPressed(Widget, *static_cast<QKeyEvent *>(Event));
  }
};

} // namespace

TApplication::TApplication()
    : FQtDriver(std::make_unique<TQtDriver>()), FWatcher(std::make_unique<TUserInterfaceWatcher>()),
      FDriver(FQtDriver.get()) {
  // Designs name the platform's dialog font; draw it with whatever sans-serif
  // face this machine has.
  if (!Application)
    Application = this;
  // The platform's own look: flat grey dialogs with bevelled buttons.
  QApplication::setStyle(new TClassicStyle);
  QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans", "Arial", "Helvetica"});
  qApp->installEventFilter(FWatcher.get());
}

// Forms go first, while the global pointer and the drivers, which are members, still exist for
// their destructors.
TApplication::~TApplication() {
  DestroyOwnedForms();
  if (Application == this)
    Application = nullptr;
}

int TApplication::ShowModal(TForm *Form) {
  // The form may be deleted during its own modal run; the guard then turns null and the flag is
  // left alone.
  QPointer<TForm> Guard(Form);
  Form->SetModalRun(true);
  const int Result = FDriver->RunModal(Form);
  if (Guard)
    Guard->SetModalRun(false);
  return Result;
}

int TApplication::MessageBox(const std::string &Text, const std::string &Caption, unsigned Flags) {
  return FDriver->MessageBox(Text, Caption, Flags);
}

void TApplication::ShowException(const std::exception &Error) { ShowException(std::string(Error.what())); }

void TApplication::ShowException(const std::string &Message) { FDriver->ShowException(Title, Message); }

void TApplication::HandleCurrentException() {
  try {
    // Rethrows the exception in flight to sort it by type; with none in flight this would
    // terminate the program.
    throw;
  } catch (const std::exception &Error) {
    ShowException(Error);
  } catch (...) {
    ShowException(std::string("Unknown exception"));
  }
}

void TApplication::Beep(unsigned Type) { FDriver->Beep(Type); }

std::optional<std::string> TApplication::OpenFile(const TOpenDialogRequest &Request) {
  return FDriver->OpenFile(Request);
}

bool TApplication::IsKeyDown(int VirtualKey) { return FDriver->IsKeyDown(VirtualKey); }

unsigned short TApplication::UserDefaultLangID() { return FDriver->UserDefaultLangID(); }

void TApplication::SetDriver(TApplicationDriver *Driver) { FDriver = Driver ? Driver : FQtDriver.get(); }

void TApplication::Adopt(QWidget *Form) {
  std::erase_if(FOwned, [](const QPointer<QWidget> &Owned) { return Owned.isNull(); });
  FOwned.emplace_back(Form);
}

std::vector<QWidget *> TApplication::OwnedForms() const {
  std::vector<QWidget *> Live;
  for (const QPointer<QWidget> &Owned : FOwned)
    if (Owned)
      Live.push_back(Owned.data());
  return Live;
}

void TApplication::DestroyOwnedForms() {
  // Newest first, as the library frees its components.
  while (!FOwned.empty()) {
    // Taken off the list before the delete, so a destructor that calls back here finds a
    // consistent list. With A, B adopted and B already gone, B's null delete does nothing and A
    // follows.
    QPointer<QWidget> Newest = FOwned.back();
    FOwned.pop_back();
    delete Newest.data();
  }
}

} // namespace vcl
