// Starts a program again and again and times each run from process start to
// its end. quillo is started with --quit-when-shown, so a run ends right
// after the species list was painted; empty_window ends after its first
// paint. Peak memory is the child's maximum resident set.
//
//   startup_bench --quillo PATH --empty PATH --home NAME=FOLDER [--home ...]
//                 [benchmark flags]
//
// The display is Qt's offscreen platform with a 1280 x 1024 screen.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// The spawned child gets an environment built from this process's own, which comes from the C
// runtime's environ array.
extern char** environ;

namespace {

// One child run. ok is false when the spawn fails or the child ends other than by exiting with 0.
struct RunResult {
  double seconds = 0;
  long peak_kib = 0;
  bool ok = false;
};

// Path of the screen description file that main writes before any benchmark runs; every child's
// QT_QPA_PLATFORM names it.
std::string g_screen_config;

// Starts `program` with `args` and waits for it. The time covers spawning as well as the child's
// own run.
RunResult RunOnce(const std::string& program, const std::vector<std::string>& args,
                  const std::string& home) {
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    // Inherited QT_QPA_PLATFORM and QUILLO_HOME entries are dropped, so the values set below are
    // the only ones the child sees. The numbers 16 and 12 are the lengths of those two prefixes.
    if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) && std::strncmp(*e, "QUILLO_HOME=", 12))
      env_strings.push_back(*e);
  }
  // Every child draws on the same offscreen 1280 x 1024 screen.
  env_strings.push_back("QT_QPA_PLATFORM=offscreen:configfile=" + g_screen_config);
  // An empty home leaves QUILLO_HOME unset, as for empty_window.
  if (!home.empty()) env_strings.push_back("QUILLO_HOME=" + home);
  std::vector<char*> env;
  for (auto& s : env_strings) env.push_back(s.data());
  env.push_back(nullptr);
  std::vector<std::string> argv_strings = {program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  RunResult result;
  // Taken before posix_spawn, so the child's process creation is part of the measured time.
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  // No search of PATH is done, so `program` must be a path to the executable.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), env.data()) != 0)
    return result;
  int status = 0;
  rusage usage{};
  // wait4 fills `usage` with the resources of this one child, so peak memory is never mixed across
  // runs.
  wait4(pid, &status, 0, &usage);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.peak_kib = usage.ru_maxrss;
  // A child that was killed by a signal or exited non-zero fails the whole benchmark in Run.
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

// Each iteration is a separate child run, timed by RunOnce rather than by the benchmark's own
// clock.
void Run(benchmark::State& state, const std::string& program, const std::vector<std::string>& args,
         const std::string& home) {
  long peak = 0;
  for (auto _ : state) {
    RunResult run = RunOnce(program, args, home);
    if (!run.ok) {
      state.SkipWithError(("the run of " + program + " failed").c_str());
      return;
    }
    // Reports the child's time as the iteration time; this works only with the UseManualTime set
    // at registration.
    state.SetIterationTime(run.seconds);
    // Keeps the largest peak over all runs, not an average.
    peak = std::max(peak, run.peak_kib);
  }
  // ru_maxrss is taken as KiB, so dividing by 1024 gives MiB.
  state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string quillo, empty;
  std::vector<std::pair<std::string, std::string>> homes;
  // Flags are read as name/value pairs; a trailing flag with no value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--quillo")
      quillo = value;
    else if (flag == "--empty")
      empty = value;
    else if (flag == "--home" && value.find('=') != std::string::npos)
      homes.emplace_back(value.substr(0, value.find('=')), value.substr(value.find('=') + 1));
  }
  // All three kinds of flag are required, and there must be at least one --home.
  if (quillo.empty() || empty.empty() || homes.empty()) {
    std::fprintf(stderr,
                 "usage: startup_bench --quillo PATH --empty PATH --home NAME=FOLDER ...\n");
    return 2;
  }
  // mkstemp replaces the X's in place, so the array must be writable and not a string literal.
  char config[] = "/tmp/quillo-screen-XXXXXX";
  const int fd = mkstemp(config);
  if (fd < 0) return 1;
  close(fd);
  g_screen_config = config;
  // The temporary ofstream is flushed and closed at the end of this statement, before any child
  // reads the file.
  std::ofstream(g_screen_config)
      << R"({"screens":[{"name":"s","x":0,"y":0,"width":1280,"height":1024,)"
      << R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";

  // The lambda captures `empty` by value, because main's locals are left behind once registration
  // is done.
  benchmark::RegisterBenchmark("empty_window",
                               [empty](benchmark::State& s) { Run(s, empty, {}, ""); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  for (const auto& [name, folder] : homes) {
    // Registers one quillo benchmark per --home, named after its NAME part. For example, --home
    // big=/data/big gives "quillo/big".
    benchmark::RegisterBenchmark(("quillo/" + name).c_str(),
                                 [quillo, folder = folder](benchmark::State& s) {
                                   Run(s, quillo, {"--quit-when-shown"}, folder);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Removes the screen file once every benchmark has finished.
  std::remove(g_screen_config.c_str());
  return 0;
}
