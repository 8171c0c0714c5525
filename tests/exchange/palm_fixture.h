/*
 * Builds on the entry-road fixture a data set with the handheld exchange wired up. It adds places
 * whose chains end at Eurasia or Oceania or at the base fixture's places, nation and state tables,
 * and folders for the outside programs, the user and the archive. It also sets up a PalmExchange
 * bound to the fake bridge and to hooks that only count calls. Static helpers write rows in the
 * converted-checklist layout: every field quoted, fields joined by commas, and each line ended by
 * CR LF. SetUp must run first, because palm's settings and hooks and the user path are all filled
 * in there.
 */
#pragma once
// The small entry data set with the handheld exchange set up: places in
// Hawaii, Alaska, Russia, Canada and St Pierre besides the fixture's, the
// folders of the outside programs and the user folder, the fake bridge, and
// a writer of converted files as the handheld gives them back.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exchange/palm_exchange.h"
#include "tests/support/entry_road_fixture.h"
#include "tests/support/fake_palm_bridge.h"

namespace quillo::test {

class PalmFixture : public EntryRoadFixture {
 protected:
  // Place numbers used below. Each of the first six is passed one of the larger numbers as its
  // last argument, and those in turn are given Eurasia, Oceania, or the base fixture's
  // kUnitedStates and kNorthAmericaPlace.
  static constexpr int kKona = 4, kNome = 5, kMoscow = 6, kWaikiki = 7, kToronto = 8, kMiquelon = 9,
                       kHawaiiStatePlace = 1352, kAlaskaPlace = 1353, kRussiaPlace = 1803,
                       kHawaiiNationPlace = 1804, kCanadaPlace = 1805, kStPierrePlace = 1806,
                       kEurasiaPlace = 2252, kOceaniaPlace = 2253;

  void SetUp() override {
    EntryRoadFixture::SetUp();
    state.DataSetName = "SET";
    // Hawaii appears twice, once as a place under kUnitedStates and once as the Hawaiian Islands
    // under Oceania, so Kona and Waikiki end their chains differently.
    Place(kKona, kKona, "Kona", kHawaiiStatePlace);
    Place(kNome, kNome, "Nome", kAlaskaPlace);
    Place(kMoscow, kMoscow, "Moscow", kRussiaPlace);
    Place(kWaikiki, kWaikiki, "Waikiki", kHawaiiNationPlace);
    Place(kToronto, kToronto, "Toronto", kCanadaPlace);
    Place(kMiquelon, kMiquelon, "Miquelon", kStPierrePlace);
    Place(kHawaiiStatePlace, kHawaiiStatePlace, "Hawaii", kUnitedStates);
    Place(kAlaskaPlace, kAlaskaPlace, "Alaska", kUnitedStates);
    Place(kRussiaPlace, kRussiaPlace, "Russia", kEurasiaPlace);
    Place(kHawaiiNationPlace, kHawaiiNationPlace, "Hawaiian Islands", kOceaniaPlace);
    Place(kCanadaPlace, kCanadaPlace, "Canada", kNorthAmericaPlace);
    Place(kStPierrePlace, kStPierrePlace, "St Pierre", kNorthAmericaPlace);
    // Eurasia and Oceania get 0 as their last argument, which ends the chains.
    Place(kEurasiaPlace, kEurasiaPlace, "Eurasia", 0);
    Place(kOceaniaPlace, kOceaniaPlace, "Oceania", 0);
    // Each code is paired with the name of one of the places above and appended to NationTable.
    for (auto [code, name] : {std::pair{"RS", "Russia"}, std::pair{"UH", "Hawaiian Islands"},
                              std::pair{"CA", "Canada"}, std::pair{"PM", "St Pierre"}}) {
      NationRecType nation;
      nation.code = code;
      nation.name = name;
      state.NationTable.push_back(nation);
    }
    // BuildStateIndex is called only after both state names are set.
    state.StateNames[StateCodeIndex("HI")] = "Hawaii";
    state.StateNames[StateCodeIndex("AK")] = "Alaska";
    BuildStateIndex(state);

    // backup_path is the user folder itself, so synced databases and converted files land in the
    // same place.
    user = dir / "USER";
    for (const char* folder : {"USER", "DESK", "JFILE", "ARCHIVE", "PALM"})
      std::filesystem::create_directories(dir / folder);
    palm.Settings().palm_path = dir / "DESK";
    palm.Settings().jfile_path = dir / "JFILE";
    palm.Settings().backup_path = user;
    palm.Settings().archive_path = dir / "ARCHIVE";
    // The tests read journal_shown and rebuilds to see which hooks fired. this_year is fixed
    // rather than taken from the clock.
    palm.SetBridge(&bridge);
    palm.this_year = 2026;
    palm.Hooks().sightings = &sightings;
    palm.Hooks().nations = &nations;
    palm.Hooks().ShowJournal = [this] { ++journal_shown; };
    palm.Hooks().RebuildIndexes = [this] { ++rebuilds; };
  }

  // Fields are wrapped in quotes with no escaping, so a field must not hold a quote. No line end
  // is added.
  static std::string Row(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) line += (i ? ",\"" : "\"") + fields[i] + "\"";
    return line;
  }
  static std::string Header() {
    return Row({" 1", " 2", " 3", "   Species", " Comment 1", " Comment 2", " Comment 3", "Date 1",
                "Date 2", "Date 3", "Place 1", "Place 2", "Place 3", "Code", "Seq"});
  }
  // Outing-info row k (1-3) with its own date, place and comment.
  std::string Outing(int k, const std::string& date, const std::string& place,
                     const std::string& comment = " ", const std::string& code = "") const {
    // Outing k sets flag k-1 to "1" and puts its comment, date and place at 3+k, 6+k and 9+k. For
    // example, k=2 fills columns 1, 5, 8 and 11 and leaves #### in the other outings' slots. Only
    // row 2 carries the data set name, or the given code, in the Code column.
    static const char* const kMarkers[] = {"!!! FIRST OUTING INFO", "!!! SECOND OUTING INFO",
                                           "!!! THIRD OUTING INFO"};
    std::vector<std::string> f = {"0",    "0",    "0",    kMarkers[k - 1], "####", "####", "####",
                                  "####", "####", "####", "####",          "####", "####"};
    f[k - 1] = "1";
    f[3 + k] = comment;
    f[6 + k] = date;
    f[9 + k] = place;
    f.push_back(k == 2 ? (code.empty() ? state.DataSetName : code) : "credit");
    f.push_back(std::to_string(k));
    return Row(f);
  }
  struct Sight {
    std::string comment, date, place;
  };
  // A species row ticked on the outings given a sighting (nullopt-like: a
  // flag of "0" when the outing's entry is absent).
  static std::string Species(const std::string& name, const Sight* one, const Sight* two = nullptr,
                             const Sight* three = nullptr) {
    // Columns follow Header: three flags, the name, three comments, three dates, three places,
    // then "code" and sequence 201. An absent outing gets flag 0, an empty comment and date, and a
    // one-blank place.
    const Sight* s[3] = {one, two, three};
    std::vector<std::string> f;
    for (const Sight* x : s) f.push_back(x ? "1" : "0");
    f.push_back(name);
    for (const Sight* x : s) f.push_back(x ? x->comment : "");
    for (const Sight* x : s) f.push_back(x ? x->date : "");
    for (const Sight* x : s) f.push_back(x ? x->place : " ");
    f.push_back("code");
    f.push_back("201");
    return Row(f);
  }
  static std::string FamilyRow(const std::string& name) {
    // The name gets a ** prefix and sequence 200, and no outing is ticked.
    return Row({"0", "0", "0", "**" + name, "", "", "", "", "", "", " ", " ", " ", " ", "200"});
  }
  // Every line, the last included, ends in CR LF.
  static std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }
  std::filesystem::path WriteCsv(const std::vector<std::string>& lines,
                                 const std::string& name = "BIRDS") {
    // Binary mode keeps CR LF exactly as written, and trunc drops any earlier content. The file
    // goes where the import looks for its converted file: the user folder, under name.CSV.
    const std::filesystem::path file = user / (name + ".CSV");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << Lines(lines);
    return file;
  }

  std::filesystem::path user;
  FakePalmBridge bridge;
  // Built with state and ui at construction, but its settings, bridge and hooks are only filled in
  // by SetUp.
  PalmExchange palm{state, ui, {}};
  int journal_shown = 0;
  int rebuilds = 0;
};

}  // namespace quillo::test
