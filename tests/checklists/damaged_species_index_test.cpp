// The seen marks and the checklists' seen marks are recomputed by a walk of
// the sighting file's species index. When that index is damaged halfway
// along, each recomputation says which index of which file failed and leaves
// the marks as they were: never the half before the damage as if it were all.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "checklists/checklist_fills.h"
#include "core/rules/seen_marks.h"
#include "tests/checklists/checklist_fixture.h"
#include "tests/support/sighting_index_pages.h"

namespace quillo {
namespace {

namespace fs = std::filesystem;

constexpr int kSightings = 250;  // two levels in the species index

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DamagedSpeciesIndex : public test::ChecklistData {
 protected:
  void SetUp() override {
    ChecklistData::SetUp();
    for (int species : {10, 20, 30, 40}) AddSpecies(species, "Bird " + std::to_string(species));
    Ready();
    state.CheckSlots[1] = {static_cast<int16_t>(StatePlace("TX")), 1 << 1};
    state.CheckSlots[2] = {test::kCanadaNation, 1 << 2};
    // No sighting counts for an area or the Z-LIST, so each walk steps
    // through every key and meets the damage.
    const int places[] = {StatePlace("TX"), test::kCanadaNation, test::kKenyaNation};
    for (int i = 0; i < kSightings; ++i) {
      AddSighting(10 * (1 + i % 4), places[i % 3], ContSetType{1} << kAbaArea);
      ASSERT_FALSE(HasFatalFailure());
    }
    state.ZListCodes = {"JA"};
    ASSERT_TRUE(sightings->CloseSF());
    DamageHalfway();
  }

  fs::path Index() const { return state.DataDir / "SIGHTING.IX"; }

  // The leaf page a walk of the species index meets halfway can no longer be
  // read: its item count is more than a page holds.
  void DamageHalfway() {
    std::string bytes = Bytes(Index());
    const test::SightingIndexPages pages(bytes);
    ASSERT_EQ(pages.Depth(kSpeciesKey), 2);
    const int32_t leaf = pages.MiddlePage(kSpeciesKey, 2);
    ASSERT_NE(leaf, pages.Child(kSpeciesKey, pages.Root(kSpeciesKey), 0));
    bytes[test::SightingIndexPages::PageOffset(kSpeciesKey, leaf)] = 63;
    std::ofstream(Index(), std::ios::binary | std::ios::trunc) << bytes;
  }

  // Every mark the walks recompute, of both lists.
  std::vector<int> Marks() const {
    std::vector<int> marks;
    for (const SpeciesList* list : {&state.WorldList, &state.NAList}) {
      for (SpeciesNode* node = list->head(); node; node = node->next)
        marks.insert(marks.end(), {node->record.seen_mark, node->record.seen_in_checklist,
                                   node->record.aba_seen});
    }
    return marks;
  }
};

TEST_F(DamagedSpeciesIndex, EveryMarkWalkSaysWhichIndexFailedAndKeepsTheMarks) {
  struct Case {
    const char* what;
    std::function<bool(AppState&, test::ScriptedUi&, SightingFile&)> run;
    const char* kept;
  };
  const Case cases[] = {
      {"the seen marks",
       [](AppState& s, test::ScriptedUi& ui, SightingFile& f) { return SetSighted(s, ui, f); },
       "The seen marks would be incomplete"},
      {"every checklist's marks",
       [](AppState& s, test::ScriptedUi& ui, SightingFile& f) {
         return SetSubListSighted(s, ui, f, 16);
       },
       "The checklist marks would be incomplete"},
      {"one checklist's marks",
       [](AppState& s, test::ScriptedUi& ui, SightingFile& f) {
         return SetSubListSighted(s, ui, f, 2);
       },
       "The checklist marks would be incomplete"},
      {"an area checklist's seen marks",
       [](AppState& s, test::ScriptedUi& ui, SightingFile& f) {
         return SetAreaSighted(s, ui, f, kCanada, 3);
       },
       "The checklist's seen marks would be incomplete"},
      {"the Z-LIST's seen marks",
       [](AppState& s, test::ScriptedUi& ui, SightingFile& f) {
         return SetZSights(s, ui, f, 3, 0);
       },
       "The checklist's seen marks would be incomplete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Marks from an earlier, sound walk: some seen, some not.
    int k = 0;
    for (SpeciesList* list : {&state.WorldList, &state.NAList}) {
      for (SpeciesNode* node = list->head(); node; node = node->next, ++k) {
        node->record.seen_mark = k % 2 ? '*' : ' ';
        node->record.seen_in_checklist = static_cast<uint16_t>(k % 3 ? 0b1010 : 0b0110);
        node->record.aba_seen = static_cast<uint8_t>(k % 2);
      }
    }
    const std::vector<int> before = Marks();
    ui.shown.clear();
    EXPECT_FALSE(c.run(state, ui, *sightings));
    EXPECT_EQ(Marks(), before);
    EXPECT_FALSE(sightings->IsOpen());
    EXPECT_EQ(ui.shown.size(), 1u) << ui.LastText();
    const std::string told = ui.shown.empty() ? std::string() : ui.LastText();
    EXPECT_NE(told.find("The species index of " + Index().string() +
                        " is damaged: it could not be read "),
              std::string::npos)
        << told;
    EXPECT_NE(told.find("(error 10170)."), std::string::npos) << told;
    EXPECT_NE(told.find(c.kept), std::string::npos) << told;
    EXPECT_NE(told.find("Utilities > Rebuild Sighting File Indexes repairs the file."),
              std::string::npos)
        << told;
  }
}

}  // namespace
}  // namespace quillo
