/*
 * Records, checks and restores a point of a record file so that a run of additions can be undone.
 * TakeAdditionPoint reads the header, follows the free chain as far as the run may reuse it, and
 * hashes the records additions leave alone. AdditionsSincePoint and PointFitsFile later compare
 * the file with the point. UndoAdditions rewrites the chain links, cuts the file and writes the
 * header back. The point also travels as one line of text. All file access is by absolute offset
 * through pread and pwrite on a descriptor opened per call.
 */
#include "engine/addition_point.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "engine/byte_order.h"
#include "engine/data_file.h"

namespace quillo::engine {

namespace {

// Ties the point's header array to the engine's header size, so the fixed offsets in Unpack and
// the memcmp in SameHeader stay within it.
static_assert(std::tuple_size_v<decltype(AdditionPoint::header)> == kDataHeaderSize);

// The first word of the text form; ParseAdditionPoint refuses any other.
constexpr char kTextTag[] = "POINT1";

// Writes "file: why", and nothing when `error` is null.
void Fail(std::string* error, const std::string& file, const std::string& why) {
  if (error) *error = file + ": " + why;
}

// Reads errno, so it must be called right after the failing call, before anything else can set
// errno.
std::string SystemText() {
  return std::strerror(errno);
}

// A file descriptor closed at the end of its scope.
class OpenFile {
 public:
  // O_CLOEXEC keeps the descriptor out of programs started by exec. On failure fd_ is negative and
  // errno is left for SystemText.
  OpenFile(const std::string& path, int flags) : fd_(::open(path.c_str(), flags | O_CLOEXEC)) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// pread may return fewer bytes than asked, so it loops, and it retries on EINTR. An end of file
// before `length` bytes sets EIO, so SystemText has a reason to give.
bool ReadExactly(int fd, int64_t at, void* buffer, size_t length) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  while (length > 0) {
    const ssize_t got = ::pread(fd, bytes, length, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got == 0) errno = EIO;
      return false;
    }
    bytes += got;
    at += got;
    length -= static_cast<size_t>(got);
  }
  return true;
}

bool WriteExactly(int fd, int64_t at, const void* buffer, size_t length) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  while (length > 0) {
    const ssize_t put = ::pwrite(fd, bytes, length, static_cast<off_t>(at));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    at += put;
    length -= static_cast<size_t>(put);
  }
  return true;
}

// fsync is retried on EINTR; any other error fails.
bool Sync(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Records 1..last follow the header, and a first_free of -1 means an empty chain. The defaults
// describe a file with no records.
struct Header {
  int32_t first_free = -1;
  int32_t free_count = 0;
  int32_t last = 0;
  int32_t rec_len = 0;
  bool changed = false;
};

Header Unpack(const std::array<uint8_t, kDataHeaderSize>& bytes) {
  Header h;
  h.first_free = LoadI32(bytes.data());
  h.free_count = LoadI32(bytes.data() + 4);
  h.last = LoadI32(bytes.data() + 8);
  h.rec_len = LoadI32(bytes.data() + 12);
  h.changed = bytes[kChangedFlagOffset] != 0;
  return h;
}

// The header and the file's length.
bool ReadHeader(int fd, const std::string& file, std::array<uint8_t, kDataHeaderSize>& bytes,
                int64_t& size, std::string* error) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    Fail(error, file, SystemText());
    return false;
  }
  size = static_cast<int64_t>(info.st_size);
  // A file shorter than the header, or a short read, is reported as too short.
  if (size < kDataHeaderSize || !ReadExactly(fd, 0, bytes.data(), bytes.size())) {
    Fail(error, file, "too short for its header");
    return false;
  }
  return true;
}

// The file opened for reading with its header and length read; false with
// `error` when it cannot be.
bool OpenWithHeader(const std::string& file, OpenFile& in,
                    std::array<uint8_t, kDataHeaderSize>& header, int64_t& size,
                    std::string* error) {
  if (!in.ok()) {
    Fail(error, file, SystemText());
    return false;
  }
  return ReadHeader(in.fd(), file, header, size, error);
}

// The header of the point without its changed flag, which the run's own
// first change sets.
bool SameHeader(const std::array<uint8_t, kDataHeaderSize>& a,
                const std::array<uint8_t, kDataHeaderSize>& b) {
  // Compares only the bytes before the changed flag's offset.
  return std::memcmp(a.data(), b.data(), kChangedFlagOffset) == 0;
}

int64_t PointLength(const Header& h) {
  // Record 0 holds the header, so the file has last + 1 records: last 10 and rec_len 64 give 704
  // bytes. The int64 cast keeps the product from overflowing int32.
  return (static_cast<int64_t>(h.last) + 1) * h.rec_len;
}

constexpr int32_t kFingerprintRecords = 128;

// The hash of the records at the two ends of the file at the point that
// additions leave as they are; false when they cannot be read.
bool Fingerprint(int fd, const Header& then, const std::vector<int32_t>& chain, uint64_t& hash) {
  hash = 14695981039346656037ull;
  std::vector<uint8_t> record(static_cast<size_t>(then.rec_len));
  auto take = [&](int32_t ref) {
    if (std::find(chain.begin(), chain.end(), ref) != chain.end()) return true;
    if (!ReadExactly(fd, static_cast<int64_t>(ref) * then.rec_len, record.data(), record.size()))
      return false;
    // FNV-1a step: xor the byte in, then multiply by the prime.
    for (uint8_t byte : record) hash = (hash ^ byte) * 1099511628211ull;
    return true;
  };
  // The top range starts after the bottom one, so no record is hashed twice. With last 200 this
  // covers records 1..128 and 129..200; with last 1000, records 1..128 and 873..1000.
  const int32_t low_end = std::min(then.last, kFingerprintRecords);
  for (int32_t ref = 1; ref <= low_end; ++ref)
    if (!take(ref)) return false;
  for (int32_t ref = std::max(low_end + 1, then.last - kFingerprintRecords + 1); ref <= then.last;
       ++ref)
    if (!take(ref)) return false;
  return true;
}

}  // namespace

bool TakeAdditionPoint(const std::string& data_file, int32_t reuse, AdditionPoint& point,
                       std::string* error) {
  const std::string& file = data_file;
  OpenFile in(file, O_RDONLY);
  AdditionPoint taken;
  int64_t size = 0;
  // The work goes into `taken`, which is moved into `point` only on success, so `point` is
  // untouched on any failure.
  if (!OpenWithHeader(file, in, taken.header, size, error)) return false;
  const Header h = Unpack(taken.header);
  // Its header on disk is only whole while no one is changing it.
  if (h.changed) {
    Fail(error, file, "it is marked as being changed (open for changes elsewhere, or left so)");
    return false;
  }
  // rec_len must be at least the header size so that record 0 can hold it, and the length must
  // equal exactly (last + 1) * rec_len.
  if (h.rec_len < kDataHeaderSize || h.last < 0 || size != PointLength(h)) {
    Fail(error, file, "its header does not describe it (the file needs a rebuild first)");
    return false;
  }
  // Only records 1..last can be deleted, so the count lies in 0..last.
  if (h.free_count < 0 || h.free_count > h.last) {
    Fail(error, file, "its count of deleted records is damaged");
    return false;
  }
  // The records of the chain additions would take, in the order they take
  // them; the chain is checked as the engine checks it when it hands one out.
  const int32_t wanted = reuse < 0 ? h.free_count : std::min(reuse, h.free_count);
  int32_t at = h.first_free;
  // The loop is bounded by `wanted`, which is at most free_count, so a looping chain cannot run
  // forever.
  while (static_cast<int32_t>(taken.chain.size()) < wanted && at != -1) {
    if (at < 1 || at > h.last) {
      Fail(error, file, "its chain of deleted records is damaged");
      return false;
    }
    uint8_t link_bytes[4];
    if (!ReadExactly(in.fd(), static_cast<int64_t>(at) * h.rec_len, link_bytes, 4)) {
      Fail(error, file, SystemText());
      return false;
    }
    const int32_t link = LoadI32(link_bytes);
    // A link is -1 at the chain's end or a record in 1..last. Zero, a link below -1, a link beyond
    // last, or a link to itself is refused.
    if (link == 0 || link < -1 || link > h.last || link == at) {
      Fail(error, file, "its chain of deleted records is damaged");
      return false;
    }
    taken.chain.push_back(at);
    at = link;
  }
  // This is the link after the last record taken, or -1 when the chain ended. With wanted 0 it is
  // first_free itself.
  taken.chain_rest = at;
  if (!Fingerprint(in.fd(), h, taken.chain, taken.fingerprint)) {
    Fail(error, file, SystemText());
    return false;
  }
  point = std::move(taken);
  return true;
}

bool AdditionsSincePoint(const std::string& data_file, const AdditionPoint& point,
                         AdditionsSince& since, std::string* error) {
  OpenFile in(data_file, O_RDONLY);
  std::array<uint8_t, kDataHeaderSize> now{};
  int64_t size = 0;
  if (!OpenWithHeader(data_file, in, now, size, error)) return false;
  // A set flag wins over everything else. Otherwise only identical header bytes and the exact
  // point length count as nothing written; any other difference is kClosed. The fingerprint is not
  // checked here.
  if (now[kChangedFlagOffset] != 0) {
    since = AdditionsSince::kLeftOpen;
  } else if (SameHeader(now, point.header) && size == PointLength(Unpack(point.header))) {
    since = AdditionsSince::kNone;
  } else {
    since = AdditionsSince::kClosed;
  }
  return true;
}

bool PointFitsFile(const std::string& data_file, const AdditionPoint& point, std::string* error) {
  const std::string& file = data_file;
  OpenFile in(file, O_RDONLY);
  std::array<uint8_t, kDataHeaderSize> now{};
  int64_t size = 0;
  if (!OpenWithHeader(file, in, now, size, error)) return false;
  const Header then = Unpack(point.header);
  // One message for every mismatch.
  const std::string other = "it is not the file the additions were made to (it was replaced since)";
  if (then.rec_len < kDataHeaderSize || Unpack(now).rec_len != then.rec_len ||
      size < PointLength(then)) {
    Fail(error, file, other);
    return false;
  }
  // Chain refs are checked before Fingerprint reads them, since a parsed point may carry any
  // numbers.
  for (int32_t ref : point.chain) {
    if (ref < 1 || ref > then.last) {
      Fail(error, file, other);
      return false;
    }
  }
  uint64_t fingerprint = 0;
  if (!Fingerprint(in.fd(), then, point.chain, fingerprint)) {
    Fail(error, file, SystemText());
    return false;
  }
  if (fingerprint != point.fingerprint) {
    Fail(error, file, other);
    return false;
  }
  return true;
}

bool UndoAdditions(const std::string& data_file, const AdditionPoint& point, bool mark_changed,
                   std::string* error) {
  if (!PointFitsFile(data_file, point, error)) return false;
  const std::string& file = data_file;
  OpenFile out(file, O_RDWR);
  if (!out.ok()) {
    Fail(error, file, SystemText());
    return false;
  }
  const Header then = Unpack(point.header);
  // The chain's links first: the records additions took from it are deleted
  // again, in the order they were.
  for (size_t i = 0; i < point.chain.size(); ++i) {
    uint8_t link[4];
    // Each chain record links to the next; the last one links to chain_rest. A chain {7, 3} with
    // rest 12 writes 3 into record 7 and 12 into record 3.
    StoreI32(link, i + 1 < point.chain.size() ? point.chain[i + 1] : point.chain_rest);
    if (!WriteExactly(out.fd(), static_cast<int64_t>(point.chain[i]) * then.rec_len, link, 4)) {
      Fail(error, file, SystemText());
      return false;
    }
  }
  // Truncating drops the appended records. The sync puts links and length on disk before the
  // header is written.
  if (::ftruncate(out.fd(), static_cast<off_t>(PointLength(then))) != 0 || !Sync(out.fd())) {
    Fail(error, file, SystemText());
    return false;
  }
  std::array<uint8_t, kDataHeaderSize> header = point.header;
  // The point's header is written back, with the flag set only when mark_changed asks for it.
  header[kChangedFlagOffset] = mark_changed ? 1 : 0;
  if (!WriteExactly(out.fd(), 0, header.data(), header.size()) || !Sync(out.fd())) {
    Fail(error, file, SystemText());
    return false;
  }
  return true;
}

int64_t LiveRecords(const AdditionPoint& point) {
  const Header h = Unpack(point.header);
  // last 50 with free_count 5 gives 45.
  return int64_t{h.last} - h.free_count;
}

std::string AdditionPointText(const AdditionPoint& point) {
  static constexpr char kHex[] = "0123456789abcdef";
  // The line holds the tag, the fingerprint in decimal, the header as two lowercase hex digits per
  // byte, chain_rest, the chain count and the refs. A chain {7, 3} with rest 12 ends in "12 2 7
  // 3".
  std::string text = std::string(kTextTag) + " " + std::to_string(point.fingerprint) + " ";
  for (uint8_t byte : point.header) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  text += " " + std::to_string(point.chain_rest) + " " + std::to_string(point.chain.size());
  for (int32_t ref : point.chain) text += " " + std::to_string(ref);
  return text;
}

bool ParseAdditionPoint(const std::string& text, AdditionPoint& point) {
  std::istringstream in(text);
  std::string tag, hex;
  AdditionPoint read;
  size_t count = 0;
  // The hex must have exactly two digits per header byte. Only lowercase digits are accepted,
  // matching AdditionPointText.
  if (!(in >> tag >> read.fingerprint >> hex >> read.chain_rest >> count) || tag != kTextTag ||
      hex.size() != 2 * read.header.size())
    return false;
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < read.header.size(); ++i) {
    const int high = nibble(hex[2 * i]);
    const int low = nibble(hex[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    read.header[i] = static_cast<uint8_t>(high * 16 + low);
  }
  // A count the text cannot hold is refused before anything is reserved.
  if (count > text.size()) return false;
  read.chain.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    int32_t ref = 0;
    if (!(in >> ref)) return false;
    read.chain.push_back(ref);
  }
  std::string more;
  // Any word after the last ref makes the text not a point.
  if (in >> more) return false;
  // `point` changes only when the whole text parsed.
  point = std::move(read);
  return true;
}

}  // namespace quillo::engine
