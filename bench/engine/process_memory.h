#pragma once
// The process's resident memory, to tell how much a workload needed at its
// peak. Linux keeps a high-water mark (VmHWM) that a process may reset.
#include <cstdint>

namespace quillo::bench {

// Resident memory now, in kB (VmRSS).
int64_t ResidentKb();
// Highest resident memory since the last ResetPeakResident, in kB (VmHWM).
int64_t PeakResidentKb();
// The part of the resident memory that maps files (RssFile), in kB: pages
// shared with the operating system's file cache.
int64_t ResidentFileKb();
// Starts a new high-water mark at the present resident size.
void ResetPeakResident();

}  // namespace quillo::bench
