// The application object: the one place through which anything that blocks,
// pops up or reaches outside the program passes, so that a driver can stand in
// for the user.
#pragma once

#include <QObject>
#include <QPointer>

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

namespace vcl {

class TForm;

struct TOpenDialogRequest {
  std::string Title;
  std::string Filter;     // "Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico"
  std::string DefaultExt; // without the dot
  std::string FileName;   // proposed
  std::string InitialDir;
  // Asks for a file to write, which need not exist yet.
  bool Save = false;
};

// What the user would do. The GUI uses the Qt driver; tests and scripts install
// their own.
class TApplicationDriver {
public:
  virtual ~TApplicationDriver() = default;
  // Runs Form modally and answers its modal result.
  virtual int RunModal(TForm *Form) = 0;
  // Answers the button pressed (IDOK, ...).
  virtual int MessageBox(const std::string &Text, const std::string &Caption, unsigned Flags) = 0;
  // The default error report for an exception that escaped a handler.
  virtual void ShowException(const std::string &Title, const std::string &Message) = 0;
  virtual void Beep(unsigned Type) = 0;
  // The chosen file, or nothing when the dialog was cancelled.
  virtual std::optional<std::string> OpenFile(const TOpenDialogRequest &Request) = 0;
  virtual bool IsKeyDown(int VirtualKey) = 0;
  virtual unsigned short UserDefaultLangID() = 0;
};

class TApplication : public QObject {
  Q_OBJECT
public:
  TApplication();
  ~TApplication() override;

  // Caption of the default error report.
  std::string Title = "IDE";

  int ShowModal(TForm *Form);
  int MessageBox(const std::string &Text, const std::string &Caption, unsigned Flags);
  void ShowException(const std::exception &Error);
  void ShowException(const std::string &Message);
  // Reports the exception in flight; call only inside a catch block.
  void HandleCurrentException();
  void Beep(unsigned Type);
  std::optional<std::string> OpenFile(const TOpenDialogRequest &Request);
  bool IsKeyDown(int VirtualKey);
  unsigned short UserDefaultLangID();

  // Borrowed; null restores the Qt driver.
  void SetDriver(TApplicationDriver *Driver);
  TApplicationDriver *Driver() const { return FDriver; }

  // Forms owned by the application are destroyed with it, unless they went first.
  void Adopt(QWidget *Form);
  // The owned forms still alive, oldest first.
  std::vector<QWidget *> OwnedForms() const;
  // Destroys every owned form now (an IDE closing its windows).
  void DestroyOwnedForms();

private:
  std::unique_ptr<TApplicationDriver> FQtDriver;
  // Watches every window's show (to place it on its screen and name its
  // controls for screen readers) and the page controls' keys.
  std::unique_ptr<QObject> FWatcher;
  TApplicationDriver *FDriver;
  std::vector<QPointer<QWidget>> FOwned;
};

// The application object; the host creates it after QApplication.
extern TApplication *Application;

// Runs a handler and hands anything that escapes it to the default error report.
template <typename F> void Guarded(F &&Handler) {
  try {
    Handler();
  } catch (...) {
    if (Application)
      Application->HandleCurrentException();
  }
}

} // namespace vcl
