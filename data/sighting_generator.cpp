#include "data/sighting_generator.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "core/files/sighting_block_adder.h"
#include "core/files/states.h"
#include "core/rules/place_helpers.h"
#include "core/rules/regions.h"

namespace quillo::data {

namespace {

// How often the sample observer goes where: the home feeder and the local
// spots most of the time, the coast now and then, trips rarely.
const std::pair<const char*, int> kSiteWeights[] = {
    {"Home Feeder", 30},         {"Great Meadows NWR", 14}, {"Mount Auburn Cemetery", 10},
    {"Fresh Pond", 8},           {"Walden Pond", 6},        {"Plum Island", 9},
    {"Newburyport Harbor", 3},   {"Monomoy NWR", 3},        {"Sweetwater Wetlands", 3},
    {"Madera Canyon", 3},        {"Ramsey Canyon", 2},      {"Monteverde Reserve", 2},
    {"La Selva Station", 2},     {"Minsmere", 2},           {"Kruger National Park", 1},
    {"Kakadu National Park", 1},
};

const char* const kComments[] = {
    "",        "",     "",         "",        "",           "",          "",
    "singing", "pair", "juvenile", "flyover", "heard only", "at feeder", "carrying food"};

struct Site {
  int16_t place_number = 0;
  std::string nation;
  ContSetType regions = 0;
  bool north_american = false;
  int weight = 0;
};

// Species in a fixed random order; the k-th is seen with weight 1/k, so a few
// dominate every list and most are scarce.
struct SpeciesPool {
  std::vector<int16_t> numbers;
  std::vector<double> weights;
};

SpeciesPool MakePool(std::vector<int16_t> numbers, std::mt19937& random) {
  std::shuffle(numbers.begin(), numbers.end(), random);
  SpeciesPool pool;
  pool.numbers = std::move(numbers);
  for (size_t k = 0; k < pool.numbers.size(); ++k)
    pool.weights.push_back(1.0 / std::pow(k + 1.0, 0.9));
  return pool;
}

}  // namespace

bool GenerateSightings(const AppState& state, SightingFile& file, const SightingPlan& plan,
                       int& added, std::string* error) {
  added = 0;
  std::mt19937 random(plan.seed);

  std::vector<Site> sites;
  for (const auto& [name, weight] : kSiteWeights) {
    for (int slot = 1; slot <= 450; ++slot) {
      if (state.Places[slot].Empty() || state.Places[slot].name != name) continue;
      Site site;
      site.place_number = state.Places[slot].place_number;
      site.nation = PlaceNationCode(state, slot);
      site.regions = RegionSetOf(site.nation, StateAbbrev(state, slot), kNoDir);
      site.north_american = site.nation == "US" || site.nation == "CA";
      site.weight = weight;
      sites.push_back(site);
    }
  }
  std::vector<int16_t> north_american, elsewhere;
  for (SpeciesNode* node = state.WorldList.head(); node; node = node->next) {
    if (node->record.IsFamily()) continue;
    (node->record.aba_species ? north_american : elsewhere).push_back(node->record.species_number);
  }
  if (sites.empty() || north_american.empty()) {
    if (error) *error = "No sample sites or no North American species to make sightings with.";
    return false;
  }
  if (elsewhere.empty()) elsewhere = north_american;
  const SpeciesPool pools[2] = {MakePool(elsewhere, random), MakePool(north_american, random)};

  std::vector<int> site_weights;
  for (const auto& site : sites) site_weights.push_back(site.weight);
  std::discrete_distribution<size_t> pick_site(site_weights.begin(), site_weights.end());
  std::uniform_int_distribution<int> pick_year(plan.first_year, plan.last_year);
  std::uniform_int_distribution<int> pick_month(1, 12), pick_day(1, 28);
  std::normal_distribution<double> list_length(30.0, 6.0);
  std::geometric_distribution<int> extra_birds(0.45);
  std::uniform_int_distribution<size_t> pick_comment(0, std::size(kComments) - 1);

  // Outings in date order, as a birder enters them.
  struct Outing {
    DateCodeType date;
    size_t site;
  };
  std::vector<Outing> outings;
  for (int i = 0; i < plan.outings; ++i) {
    DateCodeType date =
        (pick_year(random) - 1930) * 10000 + pick_month(random) * 100 + pick_day(random);
    outings.push_back({date, pick_site(random)});
  }
  std::stable_sort(outings.begin(), outings.end(),
                   [](const Outing& a, const Outing& b) { return a.date < b.date; });

  // One open of the file for the whole run, without a close and its syncs
  // after every record; the records go in blocks of 64 KB. The lists average
  // 30 species, so the indexes know about how many keys come and may take
  // them in one pass at the close.
  if (!file.BeginSightingAdds(int64_t{plan.outings} * 30)) {
    if (error) *error = "The sighting file could not be opened for adding.";
    return false;
  }
  auto stop = [&](const std::string& why) {
    if (error) *error = why;
    file.CloseSF();
    return false;
  };
  // The first record refused ends the run, as it did one by one.
  int64_t refused = -1;
  SightingBlockAdder::Hooks hooks;
  hooks.stored = [&](int64_t, int32_t, const SightingRecType&) { ++added; };
  hooks.refused = [&](int64_t tag, const SightingRecType&) {
    refused = tag;
    return false;
  };
  SightingBlockAdder adder(file, std::move(hooks));
  int64_t next_tag = 0;
  auto refusal = [&] {
    return stop("Adding sighting " + std::to_string(refused + 1) + " failed.");
  };
  for (const auto& outing : outings) {
    const Site& site = sites[outing.site];
    const SpeciesPool& pool = pools[site.north_american ? 1 : 0];
    size_t wanted = static_cast<size_t>(std::clamp(std::lround(list_length(random)), 5L, 60L));
    wanted = std::min(wanted, pool.numbers.size());
    // Weighted draws without repeats: a drawn species' weight goes to zero.
    std::vector<double> weights = pool.weights;
    std::vector<int16_t> chosen;
    while (chosen.size() < wanted) {
      std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
      size_t k = pick(random);
      chosen.push_back(pool.numbers[k]);
      weights[k] = 0;
    }
    std::sort(chosen.begin(), chosen.end());
    for (int16_t species : chosen) {
      SightingRecType record;
      record.species = species;
      record.date = outing.date;
      record.place = site.place_number;
      record.nation = site.nation;
      record.regions = site.regions;
      record.comment = kComments[pick_comment(random)];
      record.quantity = static_cast<uint16_t>(1 + extra_birds(random));
      if (!adder.Add(record, next_tag++)) return refusal();
    }
  }
  if (!adder.Flush()) return refusal();
  if (!file.CloseSF()) return stop("Closing the sighting file failed.");
  return true;
}

}  // namespace quillo::data
