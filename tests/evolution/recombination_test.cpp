/*
 * Checks one-point and gene recombination by replaying their random draws. A test copies the
 * generator, takes the partners and then the points or genes from the copy, and works out from
 * them which row each code should come from. The operator then runs on the original generator, and
 * the codes are compared position by position. Comparing the two generator states at the end also
 * catches a draw too many or too few, so the replay has to keep the operator's order of draws.
 */
#include "evolution/recombination.hpp"

#include <gtest/gtest.h>

#include "support/draws.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "chromosome/initial_population.hpp"

namespace stackgep {
namespace {

using testing::seed_where;

const experiment& classic = classic_experiment();
// A compile-time constant so that it can size std::array. It must equal the classic population,
// because it bounds both the partner draws and the loops over rows.
constexpr int population_size = 30;

// Recombination only moves codes, so the cells get values that show where a
// code came from: its population position modulo the prime 251, so that
// cells sharing a value lie 251 apart, never at one position of two rows.
std::vector<stored_code> tagged_codes(const experiment& e = classic) {
  std::vector<stored_code> codes(static_cast<std::size_t>(e.population_length));
  for (int n = 0; n < e.population_length; ++n) {
    // Position 259 gets value 8, as position 8 does, but it is position 16 of row 9, so a code
    // taken from the wrong row at the same position still shows.
    codes[n] = static_cast<stored_code>(n % 251);
  }
  return codes;
}

TEST(recombination, one_point_exchanges_every_position_from_the_crossover_point_on) {
  struct row {
    const char* what;
    int point;
  };
  const row rows[] = {
      {"point 1 keeps only position 0", 1},
      {"point 26 exchanges only position 26", 26},
      {"point 13, inside a tail", 13},
      {"point 20, inside a head", 20},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // The predicate makes the same draws as the operator, two partners and then the point. Drawing
    // the point first would select seeds for a different crossover.
    random_generator random(seed_where([&](random_generator& draws) {
      std::array<int, 2> pair{};
      draw_distinct(draws, population_size - 1, pair);
      return random_between(draws, 1, 26, 0) == r.point;
    }));
    // Copied before the operator draws anything, so both generators start from one state and can
    // be compared at the end.
    random_generator replay = random;
    std::array<int, 2> pair{};
    draw_distinct(replay, population_size - 1, pair);
    EXPECT_EQ(random_between(replay, 1, 26, 0), r.point);

    std::vector<stored_code> codes = tagged_codes();
    const std::vector<stored_code> before = codes;
    breeding_areas areas(classic);
    with_draw_stream(random, [&codes, &areas](draw_stream& draws) {
      recombine_one_point(draws, classic, codes, areas);
    });
    for (int k = 0; k < population_size; ++k) {
      for (int p = 0; p < classic.chromosome_length; ++p) {
        int source_row = k;
        // With point 13, row pair[0] keeps its positions 0 to 12 and takes 13 to 26 from row
        // pair[1], and the other way round. Rows outside the pair must stay as they were.
        if (p >= r.point && k == pair[0]) {
          source_row = pair[1];
        } else if (p >= r.point && k == pair[1]) {
          source_row = pair[0];
        }
        ASSERT_EQ(codes[classic.population_index(k, 0, p)],
                  before[classic.population_index(source_row, 0, p)])
            << "row " << k << ", position " << p;
      }
    }
    EXPECT_EQ(random.state(), replay.state());
  }
}

// Several one-point pairs: all partners drawn first, then a point per pair.
TEST(recombination, one_point_pairs_draw_their_partners_first_then_a_point_each) {
  experiment_settings settings;
  settings.population = 40;
  settings.genes = 2;
  settings.head = 5;
  settings.one_point_pairs = 6;
  const experiment e(settings);
  for (std::uint32_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(seed);
    random_generator random(seed);
    random_generator replay = random;
    // Twelve rows for the six pairs: entries 2k and 2k + 1 form pair k. The size has to follow
    // one_point_pairs.
    std::vector<int> partners(12);
    draw_distinct(replay, e.population - 1, partners);
    std::vector<stored_code> expected = tagged_codes(e);
    for (int k = 0; k < 6; ++k) {
      const int point = random_between(replay, 1, e.chromosome_length - 1, 0);
      stored_code* a = expected.data() + e.population_index(partners[2 * k], 0, 0);
      stored_code* b = expected.data() + e.population_index(partners[2 * k + 1], 0, 0);
      // Starts at the point itself, so the codes before it stay and at least the last one is
      // exchanged, as the point is at most chromosome_length - 1.
      std::swap_ranges(a + point, a + e.chromosome_length, b + point);
    }
    std::vector<stored_code> codes = tagged_codes(e);
    breeding_areas areas(e);
    with_draw_stream(random,
                     [&](draw_stream& draws) { recombine_one_point(draws, e, codes, areas); });
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(random.state(), replay.state());
  }
}

TEST(recombination, twenty_partners_are_drawn_first_and_each_pair_exchanges_one_gene) {
  std::array<int, 3> genes_seen{};
  for (std::uint32_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    random_generator random(seed);
    random_generator replay = random;
    std::array<int, 20> partners{};
    draw_distinct(replay, population_size - 1, partners);
    std::array<int, 10> genes{};
    for (int& gene : genes) {
      gene = random_between(replay, 0, 2, 0);
      ++genes_seen[gene];
    }

    std::vector<stored_code> codes = tagged_codes();
    const std::vector<stored_code> before = codes;
    breeding_areas areas(classic);
    with_draw_stream(random, [&codes, &areas](draw_stream& draws) {
      recombine_genes(draws, classic, codes, areas);
    });

    // Pair (r, s) exchanging gene g: row r = genes of r with gene g of s.
    std::array<int, population_size> partner{};
    std::array<int, population_size> exchanged_gene{};
    // Row 0 is a valid partner, so -1 marks the ten rows that belong to no pair.
    partner.fill(-1);
    for (int k = 0; k < 10; ++k) {
      // Recorded in both directions, so that either row of a pair can look up where its exchanged
      // gene came from.
      partner[partners[2 * k]] = partners[2 * k + 1];
      partner[partners[2 * k + 1]] = partners[2 * k];
      exchanged_gene[partners[2 * k]] = genes[k];
      exchanged_gene[partners[2 * k + 1]] = genes[k];
    }
    for (int k = 0; k < population_size; ++k) {
      for (int j = 0; j < classic.genes; ++j) {
        const int source_row = partner[k] >= 0 && exchanged_gene[k] == j ? partner[k] : k;
        for (int p = 0; p < classic.gene_length; ++p) {
          ASSERT_EQ(codes[classic.population_index(k, j, p)],
                    before[classic.population_index(source_row, j, p)])
              << "row " << k << ", gene " << j << ", position " << p;
        }
      }
    }
    EXPECT_EQ(random.state(), replay.state());
  }
  // Guards the test itself: a gene that these seeds never exchange would leave its boundaries
  // unchecked.
  for (int j = 0; j < classic.genes; ++j) {
    EXPECT_GT(genes_seen[j], 0) << "gene " << j << " never exchanged by these seeds";
  }
}

// With identical rows, an exchange between equal positions changes nothing, whichever partners,
// points and genes are drawn. A change would mean that codes had moved to another position within
// the chromosome.
TEST(recombination, copies_of_one_chromosome_stay_unchanged) {
  for (std::uint32_t seed = 1; seed <= 5; ++seed) {
    random_generator random(seed);
    std::vector<stored_code> codes(static_cast<std::size_t>(classic.population_length));
    draw_population_codes(random, classic, codes);
    for (int k = 1; k < population_size; ++k) {
      std::copy_n(codes.begin(), classic.chromosome_length,
                  codes.begin() + classic.population_index(k, 0, 0));
    }
    const std::vector<stored_code> before = codes;
    breeding_areas areas(classic);
    with_draw_stream(random, [&codes, &areas](draw_stream& draws) {
      recombine_one_point(draws, classic, codes, areas);
      recombine_genes(draws, classic, codes, areas);
    });
    EXPECT_EQ(codes, before) << seed;
  }
}

}  // namespace
}  // namespace stackgep
