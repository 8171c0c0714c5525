/*
 * Sorts a folder into a drive class from text in /proc/self/mounts form. It parses the entries,
 * decodes their escapes and picks the longest mount folder that contains the folder. It then
 * reduces that mount's device to a block-device name and decides by file-system type, device-name
 * prefix and the removable flag under /sys/block. UserDriveFolders runs the same classifier on
 * each mount by itself to list the mounts a user would pick.
 */
#include "exchange/drive_class.h"

#include <fstream>
#include <sstream>

#include "core/io/safe_replace.h"

namespace quillo {

namespace fs = std::filesystem;

namespace {

// The table writes blanks, tabs, newlines and backslashes as octal escapes.
std::string DecodeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // Three octal digits after a backslash become one character: "/media/ann/MY\040STICK" becomes
    // "/media/ann/MY STICK".
    if (field[i] == '\\' && i + 3 < field.size() &&
        std::isdigit(static_cast<unsigned char>(field[i + 1]))) {
      out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// "/dev/sdb1" -> "sdb", "/dev/mmcblk0p1" -> "mmcblk0", "/dev/sr0" -> "sr0".
std::string BlockDeviceOf(const std::string& device) {
  const std::string prefix = "/dev/";
  if (device.rfind(prefix, 0) != 0) return {};
  std::string name = device.substr(prefix.size());
  // Partitions of these devices are marked with "p". "mmcblk0p1" finds the 'p' at 7 and gives
  // "mmcblk0"; "nvme0n1p2" gives "nvme0n1". A name with no 'p' after the prefix is kept whole.
  if (name.rfind("mmcblk", 0) == 0 || name.rfind("nvme", 0) == 0) {
    size_t part = name.find('p', name.rfind("mmcblk", 0) == 0 ? 6 : 5);
    return part == std::string::npos ? name : name.substr(0, part);
  }
  // Here the number names the device itself, so "sr0" stays "sr0". Other names lose trailing
  // digits: "sdb1" gives "sdb".
  if (name.rfind("sr", 0) == 0 || name.rfind("fd", 0) == 0) return name;
  while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) name.pop_back();
  return name;
}

bool Within(const fs::path& folder, const std::string& mount) {
  std::string path = folder.lexically_normal().generic_string();
  // The root mount contains every absolute path.
  if (mount == "/") return !path.empty() && path[0] == '/';
  // Matching on mount + "/" keeps "/media/usb" from claiming "/media/usb2".
  return path == mount || path.rfind(mount + "/", 0) == 0;
}

const MountEntry* MountOf(const fs::path& folder, const std::vector<MountEntry>& mounts) {
  const MountEntry* best = nullptr;
  for (const MountEntry& mount : mounts) {
    // A later mount over the same folder hides the earlier one.
    if (Within(folder, mount.folder) && (!best || mount.folder.size() >= best->folder.size())) {
      best = &mount;
    }
  }
  return best;
}

}  // namespace

std::vector<MountEntry> ParseMountTable(const std::string& text) {
  std::vector<MountEntry> mounts;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    MountEntry entry;
    // Lines with fewer than three fields are skipped; the fields after the type are ignored.
    if (fields >> entry.device >> entry.folder >> entry.type) {
      entry.device = DecodeMountField(entry.device);
      entry.folder = DecodeMountField(entry.folder);
      mounts.push_back(std::move(entry));
    }
  }
  return mounts;
}

bool BlockDeviceRemovable(const std::string& block_device) {
  std::ifstream flag("/sys/block/" + block_device + "/removable");
  int value = 0;
  // A missing or unreadable flag file counts as not removable.
  return flag >> value && value == 1;
}

DriveClass ClassifyFolder(const fs::path& folder, const std::vector<MountEntry>& mounts,
                          const RemovableQuery& removable) {
  const MountEntry* mount = MountOf(folder, mounts);
  if (!mount) return DriveClass::kHardDrive;
  if (mount->type == "iso9660" || mount->type == "udf") return DriveClass::kCdOrDvd;
  std::string block = BlockDeviceOf(mount->device);
  // A device outside /dev, as on network and memory file systems, is a hard drive.
  if (block.empty()) return DriveClass::kHardDrive;
  if (block.rfind("sr", 0) == 0) return DriveClass::kCdOrDvd;
  if (block.rfind("fd", 0) == 0) return DriveClass::kFloppy;
  if (block.rfind("mmcblk", 0) == 0) return DriveClass::kCardOrFlash;
  return removable(block) ? DriveClass::kCardOrFlash : DriveClass::kHardDrive;
}

DriveClass ClassifyFolder(const fs::path& folder) {
  std::string table;
  ReadWholeFile("/proc/self/mounts", table);
  return ClassifyFolder(folder, ParseMountTable(table));
}

std::vector<fs::path> UserDriveFolders() {
  std::string table;
  ReadWholeFile("/proc/self/mounts", table);
  std::vector<fs::path> folders;
  for (const MountEntry& mount : ParseMountTable(table)) {
    bool user_place = mount.folder.rfind("/media/", 0) == 0 ||
                      mount.folder.rfind("/mnt/", 0) == 0 || mount.folder == "/mnt" ||
                      mount.folder.rfind("/run/media/", 0) == 0;
    // Each mount is classified against a table holding only itself, so it is judged by its own
    // device and type.
    DriveClass kind = ClassifyFolder(mount.folder, {mount});
    if (user_place || kind == DriveClass::kCardOrFlash || kind == DriveClass::kCdOrDvd) {
      folders.emplace_back(mount.folder);
    }
  }
  return folders;
}

}  // namespace quillo
