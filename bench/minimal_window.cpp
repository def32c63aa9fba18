// The baselines of the start-up benchmark: the least a Qt Widgets program does to show a
// window (an empty one), and the same window holding one line of text (with --label:
// what any window with text pays for setting up its fonts). Each ends as soon as its
// first frame has been drawn, as the programs do with BRINDLE_QUIT_WHEN_SHOWN.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>

namespace {

// The window and its children are drawn in one pass; the timer fires after it.
class Window : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QTimer::singleShot(0, [] { std::_Exit(0); });
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Window window;
  window.resize(446, 324);
  if (argc > 1 && std::strcmp(argv[1], "--label") == 0) {
    auto* label = new QLabel("Conduit", &window);
    label->move(8, 8);
  }
  window.show();
  return QApplication::exec();
}
