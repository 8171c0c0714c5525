/*
 * Builds small record files through the engine's own calls and hands back their raw bytes, to be
 * used as fuzz seeds. Each sample is created in the given folder, filled with records and keys
 * derived from the record number, optionally thinned by deleting every n-th record, closed, read
 * back from its .DAT and .IX files and then deleted from disk. MakeCompanionLogs assembles log
 * byte streams from a sighting sample's data header and index pages. The engine must already be
 * started.
 */
#include "bench/fuzz/sample_files.h"

#include <cstdio>
#include <string>

#include "bench/fuzz/fuzz_input.h"
#include "engine/isam.h"
#include "engine/var_records.h"

namespace quillo::fuzz {
namespace {

using namespace quillo::engine;

// Right-aligns the value in `width` characters, padding with spaces, so Number(42, 5) gives "
// 42".
std::string Number(int value, int width) {
  char text[40];
  std::snprintf(text, sizeof text, "%*d", width, value);
  return text;
}

// Creates the file, adds `records` records whose keys `key_of` gives, deletes
// every `delete_every`-th again, closes and returns the bytes of its files.
template <typename KeyOf>
SampleFiles Make(const std::filesystem::path& folder, int rec_len, const IsamKeyDescr& descr,
                 int keys, int records, int delete_every, KeyOf key_of) {
  std::filesystem::create_directories(folder);
  std::string name = (folder / "SAMPLE").string();
  CreateIsamFile(name, rec_len, keys, descr);
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, name, false);
  std::vector<uint8_t> record(static_cast<size_t>(rec_len));
  for (int i = 1; i <= records; ++i) {
    // Bytes 0 to 3 stay zero; the rest follow a letter pattern shifted by the record number, so
    // record 1's byte 4 is 'a' + 5 = 'f'.
    for (size_t b = 4; b < record.size(); ++b) record[b] = static_cast<uint8_t>('a' + (i + b) % 26);
    int32_t ref_nr = 0;
    // AddRec fills ref_nr with the new record's number, and every key of that record points at it.
    AddRec(f, ref_nr, record);
    for (int k = 1; k <= keys; ++k) AddKey(f, k, ref_nr, key_of(i, k));
  }
  // The loop passes i itself as the record number, so it relies on the records having been
  // numbered 1, 2, … in order; 150 records with delete_every 4 lose records 4, 8, …, 148, which is
  // 37 of them.
  for (int i = delete_every; delete_every > 0 && i <= records; i += delete_every) {
    for (int k = 1; k <= keys; ++k) DeleteKey(f, k, i, key_of(i, k));
    DeleteRec(f, i);
  }
  CloseIsamFile(f);
  // The files are read only after CloseIsamFile; with no keys the index stays empty.
  SampleFiles files{ReadWholeFile(name + ".DAT"), {}};
  if (keys > 0) files.index = ReadWholeFile(name + ".IX");
  // Removing the files lets the next sample reuse the SAMPLE name in the same folder.
  DeleteIsamFile(name);
  return files;
}

// Both helpers append little-endian, so Put16(2000) adds 0xD0, 0x07 and Put32(-2) adds 0xFE, 0xFF,
// 0xFF, 0xFF.
void Put16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void Put32(std::vector<uint8_t>& out, int32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}
// The caller must keep at + n within from.size().
void PutBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& from, size_t at, size_t n) {
  out.insert(out.end(), from.begin() + static_cast<ptrdiff_t>(at),
             from.begin() + static_cast<ptrdiff_t>(at + n));
}

}  // namespace

// For record 2 the keys are "  238" (15838 % 600), "  62" and "209458".
SampleFiles MakeSightingSample(const std::filesystem::path& folder, int records, int delete_every) {
  IsamKeyDescr descr;
  descr[1] = {5, true};
  descr[2] = {4, true};
  descr[3] = {6, true};
  return Make(folder, 111, descr, 3, records, delete_every, [](int i, int k) {
    if (k == 1) return Number(i * 7919 % 600, 5);
    if (k == 2) return Number(i * 31 % 97, 4);
    return Number(i * 104729 % 999999, 6);
  });
}

// For record 65, key 1 is "A" and key 2 is "CCC"; record 31 gets an empty key 2.
SampleFiles MakeMixedSample(const std::filesystem::path& folder, int records) {
  IsamKeyDescr descr;
  descr[1] = {1, false};
  descr[2] = {30, true};
  return Make(folder, 21, descr, 2, records, 0, [](int i, int k) {
    if (k == 1) return std::string(1, static_cast<char>(i));
    return std::string(static_cast<size_t>(i % 31), static_cast<char>('A' + i % 7));
  });
}

// Record i is 10 + (i * 397 % 3000) bytes long, so record 1 has 407 bytes; refs keeps each
// record's number for the deletes instead of assuming the numbers run 1, 2, ….
SampleFiles MakeNoteSample(const std::filesystem::path& folder, int records, int delete_every) {
  std::filesystem::create_directories(folder);
  std::string name = (folder / "NOTES").string();
  IsamKeyDescr descr;
  descr[1] = {5, false};
  CreateIsamFile(name, 512, 1, descr);
  IsamFile f = IsamFile::Nil;
  OpenIsamFile(f, name, false);
  CreateVarRecBuffer(f);
  std::vector<int32_t> refs;
  for (int i = 1; i <= records; ++i) {
    std::vector<uint8_t> note(static_cast<size_t>(10 + i * 397 % 3000));
    for (size_t b = 4; b < note.size(); ++b) note[b] = static_cast<uint8_t>('a' + (i + b) % 26);
    int32_t ref_nr = 0;
    AddVarRec(f, ref_nr, note);
    AddKey(f, 1, ref_nr, Number(i, 5));
    refs.push_back(ref_nr);
  }
  for (int i = delete_every; delete_every > 0 && i <= records; i += delete_every) {
    DeleteKey(f, 1, refs[static_cast<size_t>(i - 1)], Number(i, 5));
    DeleteVarRec(f, refs[static_cast<size_t>(i - 1)]);
  }
  CloseIsamFile(f);
  SampleFiles files{ReadWholeFile(name + ".DAT"), ReadWholeFile(name + ".IX")};
  DeleteIsamFile(name);
  return files;
}

// Zero keys means the key function is never called and no .IX file is read; every 3rd record is
// deleted.
SampleFiles MakeUnindexedSample(const std::filesystem::path& folder, int records) {
  return Make(folder, 40, IsamKeyDescr{}, 0, records, 3, [](int, int) { return std::string(); });
}

std::vector<std::vector<uint8_t>> MakeCompanionLogs(const SampleFiles& sighting) {
  // Index 1 (key length 5) comes first in every row; a row holds the pages of
  // the three indexes: 62 * (5 + 9) + 6, 62 * (4 + 9) + 6, 62 * (6 + 9) + 6.
  const size_t page_lengths[] = {62 * 14 + 6, 62 * 13 + 6, 62 * 15 + 6};
  // A row of the three page sizes is 874 + 812 + 936 = 2622 bytes.
  const size_t row_length = page_lengths[0] + page_lengths[1] + page_lengths[2];
  const int end = 2000, header = 1000;
  std::vector<std::vector<uint8_t>> logs;

  // Every log starts with a zero byte; the first log holds nothing more.
  logs.push_back({0});                             // an empty log
  logs.push_back({0, 2000 & 0xFF, 2000 >> 8, 0});  // a station table

  // Holds the header word, a zero word, the data file's first 21 bytes, 7 zero bytes, a 32-bit -2
  // and the end word.
  std::vector<uint8_t> data_header{0};
  Put16(data_header, header);
  Put16(data_header, 0);
  PutBytes(data_header, sighting.data, 0, 21);
  data_header.resize(data_header.size() + 7, 0);
  Put32(data_header, -2);
  Put16(data_header, end);
  logs.push_back(data_header);

  std::vector<uint8_t> pages{0};
  // For each index, this copies the first 28 bytes of its page in row 0, then rewrites page 1 in
  // place if that page is readable.
  for (int key_nr = 1; key_nr <= 3; ++key_nr) {
    Put16(pages, header);
    Put16(pages, key_nr);
    size_t offset = 0;
    for (int k = 1; k < key_nr; ++k) offset += page_lengths[k - 1];
    PutBytes(pages, sighting.index, offset, 28);
    Put32(pages, -2);
    // Page 1 of this index as it stands, rewritten in place.
    size_t at = row_length + offset;
    // Page 1 lies one row after the index's first page, and it is skipped when the file is too
    // short to hold it.
    if (sighting.index.size() < at + page_lengths[key_nr - 1]) continue;
    int items = sighting.index[at] | sighting.index[at + 1] << 8;
    // Page 1 is also skipped unless its little-endian item count lies between 1 and 62.
    if (items < 1 || items > 62) continue;
    Put16(pages, items);
    Put16(pages, key_nr);
    Put16(pages, 0);
    // Only the used items are copied; 10 items of index 1 take 10 * 868 / 62 = 140 bytes.
    PutBytes(pages, sighting.index, at + 6,
             static_cast<size_t>(items) * (page_lengths[key_nr - 1] - 6) / 62);
    Put32(pages, 1);
    PutBytes(pages, sighting.index, at + 2, 4);
  }
  Put16(pages, end);
  logs.push_back(pages);

  // The same log cut short: it ends without its end record.
  logs.emplace_back(pages.begin(), pages.begin() + static_cast<ptrdiff_t>(pages.size() / 2));
  return logs;
}

}  // namespace quillo::fuzz
