#pragma once
// What a listing does to the records it shows: comments changed by a
// modifier ("-old+new"), the comment a mass modify gives each record, and the
// write of an edited record with its changed keys, all or nothing.
#include <cstdint>
#include <string>

#include "core/files/sighting_file.h"
#include "core/ui/ui_services.h"

namespace quillo {

// The comment `comment` changed by the modifier `modifier`: the trimmed text
// after the last "-" (up to a later "+") is removed once, in any case; the
// text after the last "+" (up to a later "-") is inserted as typed behind the
// comment's leading number and attribute codes. At most 80 characters.
std::string ApplyCommentModifier(const std::string& modifier, const std::string& comment);

// The comment a mass modify writes: the record's leading digits (at most 6)
// and a blank when it had any, then the model's comment; at most 80 characters.
std::string KeepLeadingNumber(const std::string& record_comment, const std::string& model_comment);

// The lines that name one sighting in a question that deletes or overwrites
// it, so that the user sees which record a Yes acts on: the species, then
// the place, date and quantity, then the comment's start when it has one.
std::string SightingQuestionLines(const std::string& species, const std::string& place,
                                  const std::string& date, uint16_t quantity,
                                  const std::string& comment);

// Writes `edited` over record `ref_nr`, whose stored form is `old`, and moves
// each key that changed. The new keys go in first, then the record, then the
// old keys come out; a step that fails puts back what was done, so every
// index finds the record exactly once, under its old keys or its new ones.
// False after a message naming the step (one that says so when the disk is
// full), with IsamError the step's error. The file must be open.
bool WriteEditedRecord(SightingFile& file, UiServices& ui, int32_t ref_nr,
                       const SightingRecType& old, const SightingRecType& edited);

}  // namespace quillo
