#include "forms/qt/view.h"

#include <QApplication>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "forms/qt/bindings.h"
#include "forms/qt/form_window.h"

namespace brindle::forms::qtview {

namespace {

bool HaveWidgets(std::string* error) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) return true;
  if (error != nullptr) *error = "The form view needs a QApplication.";
  return false;
}

bool Finished(const Form& form) { return form.Closed() || form.Ended(); }

}  // namespace

int Run(Form& form) {
  std::string error;
  if (!HaveWidgets(&error)) return 1;
  // The form, not the last window closing, ends the loop: a message box shown while
  // the form loads must not quit the program when it closes.
  const bool quitOnLast = QGuiApplication::quitOnLastWindowClosed();
  QGuiApplication::setQuitOnLastWindowClosed(false);
  form.Load();
  if (!Finished(form)) {
    FormWindow window(form);
    QEventLoop loop;
    window.onFinished = [&loop] { loop.quit(); };
    window.show();
    // Start-up timing: the program ends as soon as its first frame is out, without
    // tearing anything down, so that a run times what the user waits for. Nothing has
    // been changed by then.
    if (std::getenv("BRINDLE_QUIT_WHEN_SHOWN") != nullptr) {
      QTimer::singleShot(0, [] {
        std::fflush(nullptr);
        std::_Exit(0);
      });
    }
    if (!Finished(form)) loop.exec();
  }
  QGuiApplication::setQuitOnLastWindowClosed(quitOnLast);
  return 0;
}

bool SaveScreenshot(Form& form, const std::string& pngPath, std::string* error) {
  if (!HaveWidgets(error)) return false;
  form.Load();
  FormWindow window(form);
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.show();
  window.Flush();
  QCoreApplication::processEvents();
  window.Flush();
  const QPixmap shot = window.grab();
  if (shot.isNull()) {
    if (error != nullptr) *error = "The window could not be drawn.";
    return false;
  }
  if (!shot.save(ToQt(pngPath), "PNG")) {
    if (error != nullptr) *error = "Cannot write " + pngPath;
    return false;
  }
  return true;
}

}  // namespace brindle::forms::qtview
