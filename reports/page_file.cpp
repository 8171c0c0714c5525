/*
 * Writes and reads the page file. The writer builds each page body in memory with Bytes, then
 * writes a 12-byte head holding the body's length, so blocks can be skipped; Finish adds the
 * trailer with the page count. The reader's Open walks those heads once, indexing each block's
 * offset and checking the trailer. ReadPage seeks to one block and decodes it with Reader, whose
 * overruns only set a flag tested at the end.
 */
#include "reports/page_file.h"

#include <bit>
#include <cstring>

#include "core/text/path_text.h"

namespace quillo {

namespace {

constexpr char kMagic[8] = {'Q', 'L', 'O', 'P', 'A', 'G', 'E', 'S'};
// Magic 8, version 2, six zero bytes and two 8-byte doubles add up to 32.
constexpr size_t kHeaderSize = 32;
// A page block longer than this is damage, not a page.
constexpr uint32_t kMaxBlock = 64u << 20;
// Going through the index of a long file, the user may stop it this often.
constexpr size_t kPagesBetweenStopAsks = 512;

// Appends values lowest byte first, the file's little-endian order; doubles go as their IEEE bits.
class Bytes {
 public:
  void U8(uint8_t v) { data.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void F64(double v) {
    const uint64_t bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(bits >> (8 * i)));
  }
  // The length is clamped before it is written, so a longer text is cut: a 300-character font
  // name, with its length byte, keeps its first 255 characters.
  void Text(const std::string& s, bool short_length) {
    const size_t n = std::min<size_t>(s.size(), short_length ? 255 : 65535);
    if (short_length)
      U8(static_cast<uint8_t>(n));
    else
      U16(static_cast<uint16_t>(n));
    data.insert(data.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
  }
  std::vector<uint8_t> data;
};

// Holds a reference to the buffer, which must outlive it.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& d) : data_(d) {}
  bool ok() const { return ok_; }
  // Reads `n` bytes, lowest first. Past the end it returns 0 and clears ok_ without moving on, and
  // ok_ never returns to true, so a whole page can be read and ok() tested once.
  uint64_t Take(int n) {
    if (pos_ + static_cast<size_t>(n) > data_.size()) {
      ok_ = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += static_cast<size_t>(n);
    return v;
  }
  double F64() { return std::bit_cast<double>(Take(8)); }
  std::string Text(bool short_length) {
    const size_t n = static_cast<size_t>(Take(short_length ? 1 : 2));
    // The length itself must have been read, and the text must lie inside the buffer.
    if (!ok_ || pos_ + n > data_.size()) {
      ok_ = false;
      return {};
    }
    std::string s(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                  data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    return s;
  }

 private:
  const std::vector<uint8_t>& data_;
  size_t pos_ = 0;
  bool ok_ = true;
};

uint32_t U32At(const char* p) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(p[i])) << (8 * i);
  return v;
}

std::string Damaged(const std::filesystem::path& file, const std::string& what) {
  return "The page file " + PathText(file) + " " + what;
}

}  // namespace

// pages_ is reset so a reused writer counts afresh. A file that cannot be opened shows up only as
// the failed header write.
bool PageFileWriter::Create(const std::filesystem::path& file, double width, double height,
                            std::string& error) {
  file_ = file;
  pages_ = 0;
  out_.open(file, std::ios::binary | std::ios::trunc);
  Bytes header;
  for (char c : kMagic) header.U8(static_cast<uint8_t>(c));
  header.U16(kPageFileVersion);
  for (int i = 0; i < 6; ++i) header.U8(0);
  header.F64(width);
  header.F64(height);
  out_.write(reinterpret_cast<const char*>(header.data.data()),
             static_cast<std::streamsize>(header.data.size()));
  if (!out_) {
    error = "Could not write the page file " + PathText(file);
    return false;
  }
  return true;
}

// The body is built first because its length goes into the 12-byte head: tag, printed page number,
// body size.
bool PageFileWriter::AddPage(const PageImage& page, std::string& error) {
  Bytes body;
  body.F64(page.width);
  body.F64(page.height);
  body.U16(static_cast<uint16_t>(page.fonts.size()));
  for (const PageFont& font : page.fonts) {
    body.Text(font.name, true);
    body.F64(font.size);
    body.U8(static_cast<uint8_t>((font.bold ? 1 : 0) | (font.italic ? 2 : 0)));
  }
  body.U32(static_cast<uint32_t>(page.lines.size()));
  for (const LineItem& line : page.lines) {
    body.F64(line.x1);
    body.F64(line.y1);
    body.F64(line.x2);
    body.F64(line.y2);
    body.F64(line.width);
  }
  body.U32(static_cast<uint32_t>(page.texts.size()));
  for (const TextItem& text : page.texts) {
    body.F64(text.x);
    body.F64(text.y);
    body.U16(text.font);
    body.Text(text.text, false);
  }
  Bytes head;
  for (char c : {'P', 'A', 'G', 'E'}) head.U8(static_cast<uint8_t>(c));
  head.U32(static_cast<uint32_t>(page.number));
  head.U32(static_cast<uint32_t>(body.data.size()));
  out_.write(reinterpret_cast<const char*>(head.data.data()), 12);
  out_.write(reinterpret_cast<const char*>(body.data.data()),
             static_cast<std::streamsize>(body.data.size()));
  if (!out_) {
    error = "Could not write the page file " + PathText(file_);
    return false;
  }
  ++pages_;
  return true;
}

// The stream's failure state sticks, so this check after close also catches an earlier failed
// write.
bool PageFileWriter::Finish(std::string& error) {
  Bytes tail;
  for (char c : {'D', 'O', 'N', 'E'}) tail.U8(static_cast<uint8_t>(c));
  tail.U32(static_cast<uint32_t>(pages_));
  out_.write(reinterpret_cast<const char*>(tail.data.data()), 8);
  out_.close();
  if (out_.fail()) {
    error = "Could not write the page file " + PathText(file_);
    return false;
  }
  return true;
}

// Finish closes the stream so the file can be removed; its error no longer matters, and removal
// reports through ec instead of throwing.
void PageFileSink::Abandon() {
  std::string ignored;
  writer_.Finish(ignored);
  std::error_code ec;
  std::filesystem::remove(file_, ec);
}

// Closing and clearing first lets one reader open file after file.
bool PageFileReader::Open(const std::filesystem::path& file, std::string& error,
                          const std::function<bool()>& stopped) {
  file_ = file;
  offsets_.clear();
  in_.close();
  in_.clear();
  in_.open(file, std::ios::binary);
  if (!in_) {
    error = "Could not open the page file " + PathText(file);
    return false;
  }
  char header[kHeaderSize];
  if (!in_.read(header, kHeaderSize) || std::memcmp(header, kMagic, 8) != 0) {
    error = Damaged(file, "is not a page file of this program.");
    return false;
  }
  const uint16_t version = static_cast<uint16_t>(static_cast<uint8_t>(header[8]) |
                                                 (static_cast<uint8_t>(header[9]) << 8));
  if (version != kPageFileVersion) {
    error = Damaged(file, "was written by another version of the program (version " +
                              std::to_string(version) + ").");
    return false;
  }
  uint64_t bits = 0;
  std::memcpy(&bits, header + 16, 8);
  width_ = std::bit_cast<double>(bits);
  std::memcpy(&bits, header + 24, 8);
  height_ = std::bit_cast<double>(bits);
  for (;;) {
    char tag[12];
    // Taken before the tag, so each stored offset points at a block's "PAGE".
    const std::streamoff at = in_.tellg();
    if (!in_.read(tag, 8)) {
      error = Damaged(file, "was not finished.");
      return false;
    }
    if (std::memcmp(tag, "DONE", 4) == 0) {
      if (U32At(tag + 4) != offsets_.size()) {
        error = Damaged(file, "is damaged: its page count does not match its pages.");
        return false;
      }
      // Asked once more at the end, so that a stop asked for after the last
      // ask of the work before holds, however short the file.
      if (stopped && stopped()) {
        offsets_.clear();
        error.clear();
        return false;
      }
      return true;
    }
    // Only 8 tag bytes were read; a page block needs 4 more for its length. A length above
    // kMaxBlock (64 MiB) counts as damage, so ReadPage never allocates more.
    if (std::memcmp(tag, "PAGE", 4) != 0 || !in_.read(tag + 8, 4) || U32At(tag + 8) > kMaxBlock) {
      error = Damaged(file, "is damaged.");
      return false;
    }
    offsets_.push_back(at);
    // Asked at the 512th page, the 1024th and so on.
    if (stopped && offsets_.size() % kPagesBetweenStopAsks == 0 && stopped()) {
      offsets_.clear();
      error.clear();
      return false;
    }
    // Skips the body, landing on the next tag.
    in_.seekg(U32At(tag + 8), std::ios::cur);
  }
}

bool PageFileReader::ReadPage(int index, PageImage& page, std::string& error) {
  // The message counts from 1, so index 0 is "page 1".
  if (index < 0 || index >= PageCount()) {
    error = Damaged(file_, "has no page " + std::to_string(index + 1) + ".");
    return false;
  }
  // A failure state left by an earlier read would make the seek fail.
  in_.clear();
  in_.seekg(offsets_[static_cast<size_t>(index)]);
  char head[12];
  if (!in_.read(head, 12)) {
    error = Damaged(file_, "is damaged.");
    return false;
  }
  std::vector<uint8_t> body(U32At(head + 8));
  if (!in_.read(reinterpret_cast<char*>(body.data()), static_cast<std::streamsize>(body.size()))) {
    error = Damaged(file_, "is damaged.");
    return false;
  }
  Reader r(body);
  page = PageImage{};
  page.number = static_cast<int>(U32At(head + 4));
  page.width = r.F64();
  page.height = r.F64();
  const size_t fonts = static_cast<size_t>(r.Take(2));
  for (size_t i = 0; i < fonts && r.ok(); ++i) {
    PageFont font;
    font.name = r.Text(true);
    font.size = r.F64();
    const uint64_t flags = r.Take(1);
    font.bold = flags & 1;
    font.italic = flags & 2;
    page.fonts.push_back(font);
  }
  const uint64_t lines = r.Take(4);
  for (uint64_t i = 0; i < lines && r.ok(); ++i) {
    LineItem line;
    line.x1 = r.F64();
    line.y1 = r.F64();
    line.x2 = r.F64();
    line.y2 = r.F64();
    line.width = r.F64();
    page.lines.push_back(line);
  }
  const uint64_t texts = r.Take(4);
  for (uint64_t i = 0; i < texts && r.ok(); ++i) {
    TextItem text;
    text.x = r.F64();
    text.y = r.F64();
    text.font = static_cast<uint16_t>(r.Take(2));
    text.text = r.Text(false);
    // A text must name one of the fonts already read for this page.
    if (text.font >= page.fonts.size()) {
      error = Damaged(file_, "is damaged.");
      return false;
    }
    page.texts.push_back(std::move(text));
  }
  if (!r.ok()) {
    error = Damaged(file_, "is damaged.");
    return false;
  }
  return true;
}

}  // namespace quillo
