#pragma once
// Work stopped as a kill or a power cut stops it: the work runs in a child
// process that dies by SIGKILL, most often once its meter passes half-way,
// and the test looks at what the child left behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/support/meter_log.h"

namespace quillo::test {

// Runs `work` in a child process and expects the child to have been killed.
inline void KilledInAChild(const std::function<void()>& work) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    work();
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

// Dialogs that kill their own process once the busy window's meter shows
// half-way; questions are answered from `answers`.
inline void DieAtHalfWay(MeterLog& dying, std::deque<bool> answers = {}) {
  dying.FormsReady = true;
  dying.answers = std::move(answers);
  dying.on_meter = [](const MeterLog::Presented& shown) {
    if (shown.visible && shown.percent >= 50) ::raise(SIGKILL);
  };
}

// Runs `work` in a child with dialogs that die half-way.
inline void KilledHalfWay(const std::function<void(MeterLog&)>& work,
                          std::deque<bool> answers = {}) {
  KilledInAChild([&] {
    MeterLog dying;
    DieAtHalfWay(dying, std::move(answers));
    work(dying);
  });
}

// The half-written file a killed write of `target` left beside it, under
// the work's own staging name "<target>.<mark>.new~"; empty when none is.
inline std::filesystem::path HalfWrittenFileOf(const std::filesystem::path& target) {
  const std::string prefix = target.filename().string() + ".";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > prefix.size() + 5 && name.rfind(prefix, 0) == 0 &&
        name.compare(name.size() - 5, 5, ".new~") == 0)
      return entry.path();
  }
  return {};
}

}  // namespace quillo::test
