// A keystroke in LumoView's program text on a database of 32,767 programs (the model
// change, its push to the one list row, the frame after it) against a list just as full,
// and against its budget of 5 ms. The window's start is timed in bench_programs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/program_database.h"
#include "bench/ratio.h"
#include "bench/scratch.h"
#include "common/layout.h"
#include "common/pdb.h"
#include "common/registry.h"
#include "forms/qt/form_window.h"
#include "forms/qt/view.h"
#include "lumoview/form1.h"
#include "platform/winreg/hive.h"
#include "platform/winreg/winreg.h"

namespace {

using namespace brindle;

// The same rows on screen: the list of 50 is as full as the one of 32,767.
BRINDLE_RATIO("BM_KeystrokeManyPrograms", "BM_Keystroke50Programs", 2);
BRINDLE_RATIO("BM_KeystrokeManyPrograms", "BM_FiveMilliseconds/manual_time", 1);

constexpr int kManyPrograms = 32767;

// A hive of its own and two user folders, each with its database; LastUserDir picks one.
struct Fixture {
  Fixture() {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "bench_lumoview_window";
    static char* argv[] = {name, nullptr};
    // Never deleted: Qt's own static objects go after it at exit.
    new QApplication(argc, argv);
    for (int programs : {50, kManyPrograms}) {
      const auto db = dir / std::to_string(programs) / "lumoview" / "lumovw.pdb";
      std::filesystem::create_directories(db.parent_path());
      bench::WriteBytes(db, bench::BasicProgramFile(programs));
    }
    setenv("BRINDLE_HIVE", (dir / "hive.sqlite").c_str(), 1);
    if (!hive::Open().ok()) std::abort();
  }
  void UseDatabaseOf(int programs) const {
    const std::string key = layout::KeyPath(layout::kPreferencesKey);
    HKEY hKey = nullptr;
    DWORD disposition = 0;
    RegCreateKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                   layout::kKeyAccess, nullptr, &hKey, &disposition);
    SetValueEx(hKey, std::string(layout::kLastUserDir), 1,
               RegValue((dir / std::to_string(programs)).string()));
    RegCloseKey(hKey);
  }

  bench::ScratchDir dir{"lumoview"};
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

// One key typed into the program text, alternately a letter and Backspace, with the frame
// drawn after it.
void Keystroke(benchmark::State& state, int programs) {
  Data().UseDatabaseOf(programs);
  forms::qt::QtDesktop desktop;
  lumoview::Form1 form(desktop.services());
  form.Load();
  forms::qt::FormWindow window(form);
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.show();
  form.List1.UserClickLine(form.List1.ListCount() / 2);
  window.Flush();
  QCoreApplication::processEvents();
  auto* edit = qobject_cast<QPlainTextEdit*>(window.WidgetFor(form.Text1));
  if (edit == nullptr) {
    state.SkipWithError("no program text");
    return;
  }
  edit->setFocus();
  edit->moveCursor(QTextCursor::End);
  bool letter = true;
  for (auto _ : state) {
    QKeyEvent key(QEvent::KeyPress, letter ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
                  letter ? QStringLiteral("X") : QString());
    QApplication::sendEvent(edit, &key);
    window.Flush();
    QCoreApplication::processEvents();
    letter = !letter;
  }
}

void BM_Keystroke50Programs(benchmark::State& state) { Keystroke(state, 50); }
BENCHMARK(BM_Keystroke50Programs)->Unit(benchmark::kMillisecond);

void BM_KeystrokeManyPrograms(benchmark::State& state) { Keystroke(state, kManyPrograms); }
BENCHMARK(BM_KeystrokeManyPrograms)->Unit(benchmark::kMillisecond);

// The keystroke's budget as a baseline: 5 ms per iteration, taken as stated.
void BM_FiveMilliseconds(benchmark::State& state) {
  for (auto _ : state) state.SetIterationTime(0.005);
}
BENCHMARK(BM_FiveMilliseconds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
