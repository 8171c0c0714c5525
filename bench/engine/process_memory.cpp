#include "bench/engine/process_memory.h"

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace quillo::bench {
namespace {

int64_t StatusField(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
  }
  return -1;
}

}  // namespace

int64_t ResidentKb() {
  return StatusField("VmRSS");
}

int64_t ResidentFileKb() {
  return StatusField("RssFile");
}

int64_t PeakResidentKb() {
  int64_t peak = StatusField("VmHWM");
  if (peak >= 0) return peak;
  // Without /proc: the peak of the whole run.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void ResetPeakResident() {
  // "5" resets the high-water mark (Linux 4.0 and later).
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace quillo::bench
