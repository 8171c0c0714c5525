#pragma once
// A data set's move to a newer taxonomy, made by the program folder builder
// for Utilities > Update Master Checklist (from update file): "MASTER.UPD",
// the new master checklist built exactly as a new program folder's
// "MASTER.QLO", and the name table "NEWNAMES11.QLO" of the English names
// that change while the bird stays. Nothing else of the data set changes.
#include <filesystem>
#include <string>
#include <vector>

#include "checklists/master_update.h"

namespace quillo::data {

struct MasterUpdateSources {
  std::filesystem::path data_set;  // the data-set folder to update
  std::filesystem::path taxonomy;  // the newer taxonomy CSV (eBird's layout)
  // Optional: the AOS checklist CSV of the newer taxonomy. Without it each
  // species keeps the North American flag of the bird it goes on from.
  std::filesystem::path north_america;
  // Optional: the taxonomy CSV the data set's checklist was made from; with
  // it a bird is followed by its species code as well.
  std::filesystem::path made_from;
  // Optional: the banding-code CSV; with it the program folder's North
  // American band-code files (shared by every data set) are made anew.
  std::filesystem::path banding;
  // Replace an update that is already waiting in the data set.
  bool force = false;
};

struct MasterUpdateReport {
  size_t families = 0;
  size_t species = 0;
  size_t north_american = 0;
  bool north_american_carried = false;  // the flags followed the birds
  size_t listed = 0;                    // species of the data set's checklist
  size_t renames = 0;                   // written to the name table
  // Name changes beyond the table's 150 records, and which of them are of
  // species with sightings ("old -> new").
  size_t renames_left_out = 0;
  std::vector<std::string> renames_left_out_seen;
  // Species of the data set's checklist that the new list has under
  // neither name; those with sightings stop the update until resolved.
  size_t without_counterpart = 0;
  std::vector<std::string> without_counterpart_seen;
  // Species with sightings that the new list has only under the same
  // English name ("name: old scientific name -> new"); the update takes them
  // there, which is right for a bird moved to another genus.
  std::vector<std::string> english_only_seen;
  bool band_codes_written = false;
  std::vector<std::string> notes;
};

// Writes the update into `sources.data_set`. False with a message naming the
// folder, file or line at fault; nothing is written then. Refuses a folder
// that is not a data set and one that already holds an update (or a name
// table) unless `force` is set.
bool WriteMasterUpdate(const MasterUpdateSources& sources, MasterUpdateReport& report,
                       std::string* error);

// What the command says about it, a line each.
std::vector<std::string> MasterUpdateSummary(const MasterUpdateSources& sources,
                                             const MasterUpdateReport& report);

}  // namespace quillo::data
