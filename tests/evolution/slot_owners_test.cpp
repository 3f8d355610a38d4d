#include "evolution/slot_owners.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "evolution/selection.hpp"
#include "platform/wide_vectors.hpp"
#include "random/generator.hpp"

namespace stackgep {
namespace {

using roulette_wheel = std::vector<int>;

// A wheel whose shares are `shares` in turn.
roulette_wheel wheel_of_shares(const std::vector<int>& shares) {
  roulette_wheel wheel;
  int bound = 0;
  for (const int share : shares) {
    bound += share;
    wheel.push_back(bound);
  }
  return wheel;
}

// A table of `entries` slots that no chromosome owns, so that a slot the fill
// leaves out shows.
std::vector<std::uint16_t> unowned(std::size_t entries) {
  return std::vector<std::uint16_t>(entries, 0xFFFF);
}

// Shares of every size around the vector form's pieces of sixteen and its
// first 32 slots, with runs of empty shares at the start, in the middle and
// at the end; and random wheels of the sizes selection keeps tables for.
TEST(slot_owners, every_slot_is_owned_as_chromosome_at_finds_it) {
  std::vector<roulette_wheel> wheels = {
      wheel_of_shares({0, 0, 1, 15, 16, 17, 0, 31, 32, 33, 0, 0, 47, 48, 49, 64, 65, 100, 1, 0, 0}),
      wheel_of_shares({5}),
      wheel_of_shares({0, 0, 0, 1}),
      wheel_of_shares({200, 0, 3}),
  };
  random_generator random(11);
  for (const int population : {65, 100, 1000}) {
    std::vector<int> shares(static_cast<std::size_t>(population));
    for (int& share : shares) {
      share = random_between(random, 0, 20, 0) < 4 ? 0 : random_between(random, 1, 40, 0);
    }
    wheels.push_back(wheel_of_shares(shares));
  }
  for (const vector_path path : processor_paths()) {
    for (std::size_t w = 0; w < wheels.size(); ++w) {
      const roulette_wheel& wheel = wheels[w];
      SCOPED_TRACE("wheel " + std::to_string(w) + ", " + std::string(vector_path_name(path)));
      // The least table that holds the wheel.
      std::vector<std::uint16_t> owners = unowned(static_cast<std::size_t>(wheel.back()) + 33);
      ASSERT_TRUE(fill_slot_owners(wheel, owners, path));
      for (int spin = 1; spin <= wheel.back(); ++spin) {
        ASSERT_EQ(owners[static_cast<std::size_t>(spin)], chromosome_at(wheel, spin))
            << "slot " << spin;
      }
    }
  }
}

TEST(slot_owners, a_wheel_the_table_cannot_hold_is_declined) {
  struct row {
    const char* what;
    roulette_wheel wheel;
    std::size_t entries;
  };
  const row rows[] = {
      {"no slot at all", {0, 0, 0}, 100},
      {"a bound below the one before", {10, 20, 15, 30}, 100},
      {"a bound below zero", {-3, 10}, 100},
      {"one entry short of the last bound and the pieces past it", {10, 20, 40}, 40 + 32},
      {"no wheel", {}, 100},
  };
  for (const vector_path path : processor_paths()) {
    for (const row& r : rows) {
      std::vector<std::uint16_t> owners = unowned(r.entries);
      EXPECT_FALSE(fill_slot_owners(r.wheel, owners, path))
          << r.what << ", " << vector_path_name(path);
    }
  }
}

// Selection keeps a table only where filling it costs less than counting,
// and one large enough for a wheel of its nominal size.
TEST(slot_owners, tables_are_kept_for_wheels_of_many_chromosomes_and_few_slots_each) {
  EXPECT_EQ(slot_owner_entries(30, 300.0), 0u);
  EXPECT_EQ(slot_owner_entries(64, 640.0), 0u);
  EXPECT_EQ(slot_owner_entries(100, 32768.0), 0u);
  EXPECT_GE(slot_owner_entries(65, 650.0), 650u + 1 + 32);
  EXPECT_GE(slot_owner_entries(100, 1000.0), 1000u + 1 + 32);
  EXPECT_GE(slot_owner_entries(1000, 10000.0), 10000u + 1 + 32);
}

}  // namespace
}  // namespace stackgep
