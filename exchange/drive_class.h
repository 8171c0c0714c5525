#pragma once
// What kind of drive a destination folder is on, from the mount table and
// the block devices' removable flags: there are no drive letters here.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quillo {

enum class DriveClass { kHardDrive, kFloppy, kCardOrFlash, kCdOrDvd };

struct MountEntry {
  std::string device;  // "/dev/sdb1"
  std::string folder;  // "/media/user/STICK" (the table's "\040" escapes decoded)
  std::string type;    // "vfat", "iso9660", ...
};

// The lines of a mount table ("/proc/self/mounts" format).
std::vector<MountEntry> ParseMountTable(const std::string& text);

// Whether the block device `name` ("sdb") is removable: reads
// /sys/block/<name>/removable unless a test gives its own answer.
using RemovableQuery = std::function<bool(const std::string& block_device)>;
bool BlockDeviceRemovable(const std::string& block_device);

// The class of the drive that holds `folder`: the mount with the longest
// folder that contains it decides. CD and DVD file systems or an sr device
// are CD or DVD; a floppy device (fd) is a floppy; a removable block device
// or an SD/MMC card is a card or flash drive; anything else (fixed disks,
// network and memory file systems) is a hard drive.
DriveClass ClassifyFolder(const std::filesystem::path& folder,
                          const std::vector<MountEntry>& mounts,
                          const RemovableQuery& removable = BlockDeviceRemovable);
// The same with this system's mount table.
DriveClass ClassifyFolder(const std::filesystem::path& folder);

// The mounted drives a user may back up to or restore from: removable and
// optical media, and the mounts under /media, /mnt and /run/media.
std::vector<std::filesystem::path> UserDriveFolders();

}  // namespace quillo
