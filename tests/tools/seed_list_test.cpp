// Seed lists: items in any order, joined into ascending ranges, each seed at
// most once, and told in a few words.
#include "tools/lab/seed_list.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "tools/lab/arguments.hpp"

namespace stackgep::lab {
namespace {

TEST(seed_list, reads_seeds_and_ranges_in_any_order_into_ascending_ranges) {
  struct row {
    const char* given;
    const char* text;  // the shortest form
    std::int64_t size;
    std::vector<std::uint32_t> first_seeds;  // seed_at(0), seed_at(1), ...
    const char* description;
  };
  const row rows[] = {
      {"7", "7", 1, {7}, "clock seed 7"},
      {"1-20", "1-20", 20, {1, 2, 3}, "clock seeds 1-20"},
      {"900-950,500,1-100", "1-100,500,900-950", 152, {1, 2}, "clock seeds 1-100,500,900-950 (152 seeds)"},
      {"5,3,4,1-2", "1-5", 5, {1, 2, 3, 4, 5}, "clock seeds 1-5"},
      {"4294967295,0", "0,4294967295", 2, {0, 4294967295u}, "clock seeds 0,4294967295 (2 seeds)"},
      {"0-4294967295", "0-4294967295", 4294967296, {0, 1}, "clock seeds 0-4294967295"},
      {"1,3,5,7,9,11,13,15,17,19,21,23,25,27,29,31,33,35", "1,3,5,7,9,11,13,15,17,19,21,23,25,27,29,31,33,35", 18,
       {1, 3, 5}, "18 seeds from 1 to 35 (18 ranges)"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.given);
    const seed_list list = seed_list::parse(r.given, "--seeds");
    EXPECT_EQ(list.text(), r.text);
    EXPECT_EQ(list.size(), r.size);
    EXPECT_EQ(list.description(), r.description);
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
  for (const std::uint32_t outside : {0u, 9u, 11u, 22u, 29u, 33u, 4294967295u}) {
    EXPECT_EQ(list.index_of(outside), std::nullopt) << outside;
  }
}

TEST(seed_list, refuses_a_seed_given_twice_naming_it) {
  struct row {
    const char* given;
    const char* message;
  };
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

}  // namespace
}  // namespace stackgep::lab
