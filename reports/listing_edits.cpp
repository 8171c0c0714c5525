/*
 * Helpers for changing sightings from a listing: the text of a question about one sighting, two
 * ways of rewriting a comment (a "+insert"/"-remove" modifier, or a model comment keeping the
 * record's leading number), and the write of an edited record. WriteEditedRecord moves only the
 * index keys that change, in the order add new keys, write the record, delete old keys, and on any
 * failed step undoes the steps done so that the record and its keys stay as they were.
 */
#include "reports/listing_edits.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "core/text/cp1252.h"
#include "core/text/text_helpers.h"
#include "engine/isam.h"

namespace quillo {
namespace {

using engine::IsamOK;

// Positions are counted from 1 as the rules are written; a position past the
// end of the text reads as a blank.
char At(const std::string& text, size_t position) {
  return position >= 1 && position <= text.size() ? text[position - 1] : ' ';
}

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

}  // namespace

std::string SightingQuestionLines(const std::string& species, const std::string& place,
                                  const std::string& date, uint16_t quantity,
                                  const std::string& comment) {
  constexpr size_t kCommentStart = 40;
  std::string lines = TrimBlanks(species) + "\n\r" + TrimBlanks(place) + "  --  " +
                      TrimBlanks(date) + "  --  quantity " + std::to_string(quantity);
  const std::string trimmed = TrimBlanks(comment);
  if (!trimmed.empty()) {
    // A comment longer than 40 characters is cut to 40 and ends with "...".
    lines += "\n\r\"" + trimmed.substr(0, kCommentStart) +
             (trimmed.size() > kCommentStart ? "...\"" : "\"");
  }
  return lines;
}

std::string ApplyCommentModifier(const std::string& modifier, const std::string& comment) {
  std::string c = comment;
  // The text after the last '+' is inserted and the text after the last '-' removed; each part
  // runs to the other sign when that comes later, else to the end.
  const size_t plus = modifier.rfind('+');
  const size_t minus = modifier.rfind('-');
  const size_t p = plus == std::string::npos ? 0 : plus + 1;  // from 1; 0 = none
  const size_t q = minus == std::string::npos ? 0 : minus + 1;
  if (q > 0) {
    const size_t end = p > q ? p - 1 : modifier.size();  // last character, from 1
    const std::string removal = UpperCp1252(TrimBlanks(modifier.substr(q, end - q)));
    if (!removal.empty()) {
      // The removal is case-insensitive and takes the first match; "-NEST" on "12 nest seen"
      // leaves "12  seen", and the double blank is then collapsed to "12 seen".
      const size_t at = UpperCp1252(c).find(removal);
      if (at != std::string::npos) {
        c.erase(at, removal.size());
        if (at > 0 && at < c.size() && c[at - 1] == ' ' && c[at] == ' ') c.erase(at, 1);
      }
    }
  }
  if (p > 0) {
    const size_t end = q > p ? q - 1 : modifier.size();
    const std::string insertion = modifier.substr(p, end - p);
    size_t i = 1;
    while (i <= c.size() && IsDigit(c[i - 1])) ++i;
    const bool leading_digits = i > 1;
    bool slash = false;
    const size_t scan_end = std::min<size_t>(18, c.size());
    for (size_t j = i; j <= scan_end; ++j) {
      if (c[j - 1] != '/') continue;
      slash = true;
      if (At(c, j + 1) != ' ' && At(c, j + 1) != '/') i = j + 2;
      if (At(c, j + 2) != ' ' && At(c, j + 2) != '/') i = j + 3;
    }
    if (leading_digits || slash) ++i;
    i = std::min(i, c.size() + 1);
    c.insert(i - 1, insertion);
  }
  // The result is cut to 80 characters.
  return c.substr(0, 80);
}

std::string KeepLeadingNumber(const std::string& record_comment, const std::string& model_comment) {
  size_t digits = 0;
  while (digits < record_comment.size() && digits < 6 && IsDigit(record_comment[digits])) ++digits;
  std::string result = record_comment.substr(0, digits);
  if (digits > 0) result += ' ';
  return (result + model_comment).substr(0, 80);
}

bool WriteEditedRecord(SightingFile& file, UiServices& ui, int32_t ref_nr,
                       const SightingRecType& old, const SightingRecType& edited) {
  SightingEngineCalls& calls = file.EngineCalls();
  const engine::IsamFile handle = file.SightFile();
  struct Move {
    int index;
    std::string old_key, new_key;
  };
  std::vector<Move> moves;
  // Only the species, place and date keys are compared, and only those that differ are moved.
  for (int index : {kSpeciesKey, kPlaceKey, kDateKey}) {
    std::string old_key, new_key;
    BuildSightingKey(old, index, old_key);
    BuildSightingKey(edited, index, new_key);
    if (old_key != new_key) moves.push_back({index, old_key, new_key});
  }
  // Takes out the new keys added so far.
  auto take_back = [&](size_t added) {
    for (size_t k = 0; k < added; ++k)
      calls.DeleteKey(handle, moves[k].index, ref_nr, moves[k].new_key);
  };
  // Leaves the error of the step that failed for the caller.
  auto failed = [](int error) {
    // The first failure's error is written back, since the undo calls may have changed IsamOK and
    // IsamError.
    IsamOK = false;
    engine::IsamError = error;
    return false;
  };
  for (size_t k = 0; k < moves.size(); ++k) {
    // New keys go in before the record is written, so a failure here leaves the record and its old
    // keys untouched after the added keys are taken out.
    calls.AddKey(handle, moves[k].index, ref_nr, moves[k].new_key);
    if (!IsamOK) {
      const int error = engine::IsamError;
      take_back(k);
      if (error == engine::kErrShortWrite) {
        ui.ShowMess(DiskFullText("Disk full -- the record is unchanged.",
                                 std::filesystem::path(file.SightFileName()).parent_path().string(),
                                 "write it again"));
      } else {
        ui.ShowMess("Failed AddKey " + std::to_string(moves[k].index) + "-Mod-List " +
                    moves[k].new_key + " (error " + std::to_string(error) +
                    "); the record is unchanged.");
      }
      return failed(error);
    }
  }
  std::array<uint8_t, kSightingRecSize> bytes{};
  SightingRecType record = edited;
  // The link field is written as zero.
  record.link = 0;
  PackSighting(record, bytes.data());
  engine::PutRec(handle, ref_nr, bytes);
  if (!IsamOK) {
    const int error = engine::IsamError;
    // The record write failed, so every new key added is taken out again.
    take_back(moves.size());
    ui.ShowMess("Failed write - modify - list (error " + std::to_string(error) +
                "); the record is unchanged.");
    return failed(error);
  }
  for (size_t k = 0; k < moves.size(); ++k) {
    calls.DeleteKey(handle, moves[k].index, ref_nr, moves[k].old_key);
    if (IsamOK) continue;
    const int error = engine::IsamError;
    // Back to the old record under its old keys.
    for (size_t r = 0; r < k; ++r) calls.AddKey(handle, moves[r].index, ref_nr, moves[r].old_key);
    take_back(moves.size());
    PackSighting(old, bytes.data());
    engine::PutRec(handle, ref_nr, bytes);
    ui.ShowMess("Failed DeleteKey " + std::to_string(moves[k].index) + "-Mod-List " +
                moves[k].old_key + " (error " + std::to_string(error) +
                "); the record is unchanged.");
    return failed(error);
  }
  return true;
}

}  // namespace quillo
