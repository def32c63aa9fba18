#include "forms/qt/view.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "forms/qt/bindings.h"
#include "forms/qt/form_window.h"

namespace brindle::forms {

namespace {

bool HaveWidgets() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

bool Finished(const Form& form) { return form.Closed() || form.Ended(); }

using qt::FormWindow;

// Ends the program once the window it watches has been drawn for the first time: the
// paint of the window and its controls is one pass, and the timer fires after it.
class QuitWhenDrawn : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !quitting_) {
      quitting_ = true;
      QTimer::singleShot(0, [] {
        std::fflush(nullptr);
        std::_Exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool quitting_ = false;
};

}  // namespace

struct WindowSystem::Impl {
  explicit Impl(int& argc, char** argv) : app(argc, argv) {}
  QApplication app;
  qt::QtDesktop desktop;
};

WindowSystem::WindowSystem(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {}
WindowSystem::~WindowSystem() = default;
Services& WindowSystem::services() { return impl_->desktop.services(); }

int Run(Form& form) {
  if (!HaveWidgets()) return 1;
  // The form, not the last window closing, ends the loop: a message box shown while
  // the form loads must not quit the program when it closes.
  const bool quitOnLast = QGuiApplication::quitOnLastWindowClosed();
  QGuiApplication::setQuitOnLastWindowClosed(false);
  form.Load();
  if (!Finished(form)) {
    FormWindow window(form);
    QEventLoop loop;
    window.onFinished = [&loop] { loop.quit(); };
    // Start-up timing: the program ends as soon as its first frame is out, without
    // tearing anything down, so that a run times what the user waits for. Nothing has
    // been changed by then.
    QuitWhenDrawn quit;
    if (std::getenv("BRINDLE_QUIT_WHEN_SHOWN") != nullptr) window.installEventFilter(&quit);
    window.show();
    if (!Finished(form)) loop.exec();
  }
  QGuiApplication::setQuitOnLastWindowClosed(quitOnLast);
  return 0;
}

Status SaveScreenshot(Form& form, const std::string& pngPath) {
  if (!HaveWidgets()) return Status::Error("The form view needs a QApplication.");
  form.Load();
  FormWindow window(form);
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.show();
  window.Flush();
  QCoreApplication::processEvents();
  window.Flush();
  const QPixmap shot = window.grab();
  if (shot.isNull()) return Status::Error("The window could not be drawn.");
  if (!shot.save(qt::ToQt(pngPath), "PNG")) return Status::Error("Cannot write " + pngPath);
  return {};
}

}  // namespace brindle::forms
