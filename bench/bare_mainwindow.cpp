// The anchor of the host's start: a bare Qt 6 program that shows one main
// window, lets it paint and leaves, as the host does when a script that only
// checks its window has run. Built with the host's flags.
#include <QApplication>
#include <QMainWindow>

int main(int Argc, char **Argv) {
  QApplication App(Argc, Argv);
  QMainWindow Window;
  Window.setWindowTitle("IDE");
  Window.resize(800, 600);
  Window.show();
  QApplication::processEvents();
  return 0;
}
