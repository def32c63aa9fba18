// The baseline of the start-up benchmark: the least a Qt Widgets program does to show a
// window, ending at once when its first frame is out (as the programs do with
// BRINDLE_QUIT_WHEN_SHOWN).
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(446, 324);
  window.show();
  QTimer::singleShot(0, [] { std::_Exit(0); });
  return QApplication::exec();
}
