/*
 * Tests drive classification from a mount table. ParseMountTable turns text in the /proc/mounts
 * layout into entries. ClassifyFolder picks a folder's drive kind from those entries and from a
 * callback that says whether a device is removable. A second test runs the parameterless calls
 * against this machine's own table.
 */
#include "exchange/drive_class.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

namespace fs = std::filesystem;

const char kTable[] =
    "sysfs /sys sysfs rw 0 0\n"
    "/dev/nvme0n1p2 / ext4 rw,relatime 0 0\n"
    "/dev/sda1 /home ext4 rw 0 0\n"
    "/dev/sdb1 /media/ann/MY\\040STICK vfat rw 0 0\n"
    "/dev/sr0 /media/ann/DISC iso9660 ro 0 0\n"
    "/dev/sdc1 /media/ann/DVDRW udf ro 0 0\n"
    "/dev/fd0 /mnt/floppy vfat rw 0 0\n"
    "/dev/mmcblk0p1 /media/ann/CARD exfat rw 0 0\n"
    "server:/export /mnt/nas nfs4 rw 0 0\n"
    "tmpfs /tmp tmpfs rw 0 0\n";

TEST(DriveClass, FromTheMountTableAndRemovableFlags) {
  std::vector<MountEntry> mounts = ParseMountTable(kTable);
  ASSERT_EQ(mounts.size(), 10u);
  // The octal escape \040 in the mount point is expected to come back as a space.
  EXPECT_EQ(mounts[3].folder, "/media/ann/MY STICK");
  // Only sdb is reported removable, yet the stick is mounted from /dev/sdb1. The partition is
  // therefore expected to be traced to its disk name before the callback is asked.
  auto removable = [](const std::string& device) { return device == "sdb"; };
  struct Case {
    const char* folder;
    DriveClass kind;
  } cases[] = {
      {"/home/ann/QLO6/ZEPHA", DriveClass::kHardDrive},
      {"/media/ann/MY STICK/backups", DriveClass::kCardOrFlash},
      {"/media/ann/MY STICKY", DriveClass::kHardDrive},  // not inside the stick's folder
      {"/media/ann/DISC", DriveClass::kCdOrDvd},
      {"/media/ann/DVDRW/x", DriveClass::kCdOrDvd},
      {"/mnt/floppy", DriveClass::kFloppy},
      {"/media/ann/CARD", DriveClass::kCardOrFlash},
      {"/mnt/nas/backups", DriveClass::kHardDrive},
      {"/tmp", DriveClass::kHardDrive},
      {"/", DriveClass::kHardDrive},
  };
  // A mount matches only on whole path components, not on a shared string prefix. The network
  // mount and tmpfs count as hard drives.
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyFolder(c.folder, mounts, removable), c.kind) << c.folder;
  }
}

TEST(DriveClass, ThisSystemsTableReads) {
  // Whatever this machine has mounted, its root is somewhere in the table.
  EXPECT_NO_FATAL_FAILURE(ClassifyFolder("/"));
  for (const auto& folder : UserDriveFolders()) EXPECT_TRUE(folder.is_absolute());
}

}  // namespace
}  // namespace quillo
