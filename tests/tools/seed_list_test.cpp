// Seed lists: items in any order, joined into ascending ranges, each seed at
// most once, and told in a few words.
#include "tools/lab/seed_list.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "lab_run.hpp"
#include "tools/lab/arguments.hpp"
#include "tools/lab/generator_cycle.hpp"

namespace stackgep::lab {
namespace {

// Parses seed texts and checks that the printed form, size, description, seed_at and index_of of a
// list agree, so that a seed and its position convert both ways. Overlapping input has to end in a
// usage_error that names the shared seed. The last test takes the printed output of the seeds
// command back through the same parser and measures how far apart the seeds lie on the generator
// cycle.
TEST(seed_list, reads_seeds_and_ranges_in_any_order_into_ascending_ranges) {
  struct row {
    const char* given;
    const char* text;  // the shortest form
    // Needs 64 bits: 0-4294967295 holds 4294967296 seeds, one more than a 32-bit count can tell.
    std::int64_t size;
    std::vector<std::uint32_t> first_seeds;  // seed_at(0), seed_at(1), ...
    // The count in brackets appears once there is more than one range: 100 + 1 + 51 = 152 seeds.
    // Longer lists give way to a summary, which mentions ranges only if some item is more than a
    // single seed.
    const char* description;
  };
  const row rows[] = {
      {"7", "7", 1, {7}, "clock seed 7"},
      {"1-20", "1-20", 20, {1, 2, 3}, "clock seeds 1-20"},
      {"900-950,500,1-100",
       "1-100,500,900-950",
       152,
       {1, 2},
       "clock seeds 1-100,500,900-950 (152 seeds)"},
      {"5,3,4,1-2", "1-5", 5, {1, 2, 3, 4, 5}, "clock seeds 1-5"},
      {"4294967295,0", "0,4294967295", 2, {0, 4294967295u}, "clock seeds 0,4294967295 (2 seeds)"},
      {"0-4294967295", "0-4294967295", 4294967296, {0, 1}, "clock seeds 0-4294967295"},
      {"1,3,5,7,9,11,13,15,17,19,21,23,25,27,29,31,33,35",
       "1,3,5,7,9,11,13,15,17,19,21,23,25,27,29,31,33,35",
       18,
       {1, 3, 5},
       "18 clock seeds from 1 to 35"},
      {"1-10,20-30,40-50,60-70,80-90,100-110,130-140",
       "1-10,20-30,40-50,60-70,80-90,100-110,130-140",
       76,
       {1, 2},
       "76 clock seeds in 7 ranges from 1 to 140"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.given);
    const seed_list list = seed_list::parse(r.given, "--seeds");
    EXPECT_EQ(list.text(), r.text);
    EXPECT_EQ(list.size(), r.size);
    EXPECT_EQ(list.description(), r.description);
    // Equality goes by the seeds and not by the text they came from: "5,3,4,1-2" and its short
    // form "1-5" give equal lists.
    EXPECT_EQ(seed_list::parse(list.text(), "--seeds"), list);
    for (std::size_t i = 0; i < r.first_seeds.size(); ++i) {
      EXPECT_EQ(list.seed_at(static_cast<std::int64_t>(i)), r.first_seeds[i]);
      EXPECT_EQ(list.index_of(r.first_seeds[i]), static_cast<std::int64_t>(i));
    }
  }
}

TEST(seed_list, every_index_and_seed_correspond_and_others_have_no_index) {
  const seed_list list = seed_list::parse("30-32,10,20-21", "--seeds");
  const std::vector<std::uint32_t> seeds = {10, 20, 21, 30, 31, 32};
  ASSERT_EQ(list.size(), 6);
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    EXPECT_EQ(list.seed_at(static_cast<std::int64_t>(i)), seeds[i]);
    EXPECT_EQ(list.index_of(seeds[i]), static_cast<std::int64_t>(i));
  }
  // The numbers just outside the ranges, where a search off by one would return an index, and both
  // ends of the 32-bit range.
  for (const std::uint32_t outside : {0u, 9u, 11u, 22u, 29u, 33u, 4294967295u}) {
    EXPECT_EQ(list.index_of(outside), std::nullopt) << outside;
  }
}

TEST(seed_list, refuses_a_seed_given_twice_naming_it) {
  struct row {
    const char* given;
    const char* message;
  };
  // The clash is found whatever the order given: 5-9 and 1-5 share only their end, while 50-60
  // lies wholly inside 1-100 and is named by its first seed.
  const row rows[] = {
      {"1-10,10", "--seeds: seed 10 is given twice"},
      {"5-9,1-5", "--seeds: seed 5 is given twice"},
      {"3,3", "--seeds: seed 3 is given twice"},
      {"1-100,50-60", "--seeds: seed 50 is given twice"},
  };
  for (const row& r : rows) {
    try {
      (void)seed_list::parse(r.given, "--seeds");
      ADD_FAILURE() << r.given << " was taken";
    } catch (const usage_error& error) {
      EXPECT_NE(std::string(error.what()).find(r.message), std::string::npos) << error.what();
    }
  }
}

TEST(seed_list, spread_seeds_lie_evenly_apart_on_the_generator_cycle) {
  const testing::lab_run run =
      testing::run_tool({"seeds", "--count", "200", "--first", "7", "--draws", "21000000"});
  ASSERT_EQ(run.exit_code, 0) << run.error;
  ASSERT_EQ(run.output.back(), '\n');
  const seed_list list = seed_list::parse(run.output.substr(0, run.output.size() - 1), "seeds");
  ASSERT_EQ(list.size(), 200);
  // In their order around the cycle from the first, each the spacing after
  // the one before.
  std::vector<std::uint64_t> places;
  // The list ascends by seed number, which is not the order around the cycle, so the distances
  // from seed 7 are sorted before they are compared.
  for (std::int64_t i = 0; i < list.size(); ++i) {
    places.push_back(cycle_distance(7, list.seed_at(i)));
  }
  std::sort(places.begin(), places.end());
  for (std::size_t k = 0; k < places.size(); ++k) {
    // Place 0 must be distance 0, which is seed 7 itself, and place 199 must lie 199 spacings on.
    EXPECT_EQ(places[k], k * (cycle_length / 200)) << k;
  }
}

}  // namespace
}  // namespace stackgep::lab
