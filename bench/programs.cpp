// The programs as users start them, each a fresh process, a window program ending when
// its first frame has been drawn: tamsel's window against a minimal Qt window (and, for
// comparison, one holding a label), LumoView's window on 32,767 programs against the one on 3, tamsel --list against the sqlite3 program selecting the same rows
// (and, for comparison, a C++ program doing that select),
// and LumoView --list of 32,767 programs against a C program that reads the file once
// and prints the same lines.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/program_database.h"
#include "bench/ratio.h"
#include "bench/scratch.h"
#include "common/pdb.h"

extern char** environ;

namespace {

using namespace brindle;

// Each figure is a few tenths of a second of runs of a program, by the clock on the wall
// (the child's time is not this process's); the names carry those settings.
#define RUN(name) name "/min_time:0.200/real_time"
BRINDLE_RATIO(RUN("BM_TamselWindow"), RUN("BM_MinimalQtWindow"), 1.5);
BRINDLE_COMPARISON(RUN("BM_OneLabelQtWindow"), RUN("BM_MinimalQtWindow"));
BRINDLE_COMPARISON(RUN("BM_TamselWindow"), RUN("BM_OneLabelQtWindow"));
BRINDLE_RATIO(RUN("BM_LumoViewWindowManyPrograms"), RUN("BM_LumoViewWindow3Programs"), 3);
BRINDLE_RATIO(RUN("BM_TamselList"), RUN("BM_Sqlite3Select"), 1.5);
BRINDLE_COMPARISON(RUN("BM_CppSelect"), RUN("BM_Sqlite3Select"));
BRINDLE_COMPARISON(RUN("BM_TamselList"), RUN("BM_CppSelect"));
BRINDLE_RATIO(RUN("BM_LumoViewList"), RUN("BM_PlainCList"), 1.5);

// The conduit entries and their names, as tamsel --list reads them.
constexpr char kSelect[] =
    "SELECT k.name, v.data FROM keys p JOIN keys k ON k.parent = p.id"
    " LEFT JOIN vals v ON v.key = k.id AND v.name = CAST('Name' AS BLOB)"
    " WHERE p.name = CAST('Pilot Desktop' AS BLOB);";

// Runs a program to its end with its output thrown away and env added to the
// environment; returns its exit status, -1 when it could not be started.
int Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  std::vector<std::string> environment(env);
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Fixture {
  Fixture() {
    hive = (dir / "hive.sqlite").string();
    manyHive = (dir / "many.sqlite").string();
    // Two demo set-ups; the second one's program database holds 32,767 programs.
    demoOk = Run({BRINDLE_DEMO_PATH, (dir / "pilot").string()}, {"BRINDLE_HIVE=" + hive}) == 0 &&
             Run({BRINDLE_DEMO_PATH, (dir / "many").string()}, {"BRINDLE_HIVE=" + manyHive}) == 0;
    database = (dir / "many" / "DemoUser" / "LumoView" / "lumovw.pdb").string();
    bench::WriteBytes(database, bench::BasicProgramFile(32767));
  }
  // The programs' own environment: this hive, an offscreen window.
  std::vector<std::string> Env(const std::string& hivePath) const {
    return {"BRINDLE_HIVE=" + hivePath, "QT_QPA_PLATFORM=offscreen", "BRINDLE_QUIT_WHEN_SHOWN=1"};
  }

  bench::ScratchDir dir{"programs"};
  std::string hive;
  std::string manyHive;
  std::string database;
  bool demoOk = false;
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

void Measure(benchmark::State& state, const std::vector<std::string>& args, bool many = false) {
  Fixture& d = Data();
  if (!d.demoOk || access(args[0].c_str(), X_OK) != 0) {
    state.SkipWithError(("cannot run " + args[0]).c_str());
    return;
  }
  for (auto _ : state) {
    if (Run(args, d.Env(many ? d.manyHive : d.hive)) != 0) {
      state.SkipWithError((args[0] + " failed").c_str());
      return;
    }
  }
}

void BM_MinimalQtWindow(benchmark::State& state) { Measure(state, {BRINDLE_MINIMAL_WINDOW_PATH}); }
BENCHMARK(BM_MinimalQtWindow)->UseRealTime()->MinTime(0.2)->Unit(benchmark::kMillisecond);

// The same window holding one label: what any window with text pays before its first
// frame (the font set-up and the first font).
void BM_OneLabelQtWindow(benchmark::State& state) {
  Measure(state, {BRINDLE_MINIMAL_WINDOW_PATH, "--label"});
}
BENCHMARK(BM_OneLabelQtWindow)->UseRealTime()->MinTime(0.2)->Unit(benchmark::kMillisecond);

void BM_TamselWindow(benchmark::State& state) { Measure(state, {BRINDLE_TAMSEL_PATH}); }
BENCHMARK(BM_TamselWindow)->UseRealTime()->MinTime(0.2)->Unit(benchmark::kMillisecond);

void BM_LumoViewWindow3Programs(benchmark::State& state) { Measure(state, {BRINDLE_LUMOVIEW_PATH}); }
BENCHMARK(BM_LumoViewWindow3Programs)->UseRealTime()->MinTime(0.2)->Unit(benchmark::kMillisecond);

void BM_LumoViewWindowManyPrograms(benchmark::State& state) {
  Measure(state, {BRINDLE_LUMOVIEW_PATH}, true);
}
BENCHMARK(BM_LumoViewWindowManyPrograms)->UseRealTime()->MinTime(0.2)->Unit(benchmark::kMillisecond);

void BM_Sqlite3Select(benchmark::State& state) {
  Measure(state, {"/usr/bin/sqlite3", "-readonly", Data().hive, kSelect});
}
BENCHMARK(BM_Sqlite3Select)->UseRealTime()->MinTime(0.2)->Unit(benchmark::kMillisecond);

// The same select by the least C++ program: what the C++ runtime adds to any program.
void BM_CppSelect(benchmark::State& state) {
  Measure(state, {BRINDLE_CPP_SELECT_PATH, Data().hive, kSelect});
}
BENCHMARK(BM_CppSelect)->UseRealTime()->MinTime(0.2)->Unit(benchmark::kMillisecond);

void BM_TamselList(benchmark::State& state) { Measure(state, {BRINDLE_TAMSEL_PATH, "--list"}); }
BENCHMARK(BM_TamselList)->UseRealTime()->MinTime(0.2)->Unit(benchmark::kMillisecond);

void BM_PlainCList(benchmark::State& state) {
  Measure(state, {BRINDLE_PDB_LIST_PATH, Data().database});
}
BENCHMARK(BM_PlainCList)->UseRealTime()->MinTime(0.2)->Unit(benchmark::kMillisecond);

void BM_LumoViewList(benchmark::State& state) {
  Measure(state, {BRINDLE_LUMOVIEW_PATH, "--list", Data().database});
}
BENCHMARK(BM_LumoViewList)->UseRealTime()->MinTime(0.2)->Unit(benchmark::kMillisecond);

}  // namespace
