#include "evolution/transposition.hpp"

#include <gtest/gtest.h>

#include "support/draws.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "chromosome/initial_population.hpp"

namespace stackgep {
namespace {

using testing::seed_where;

using row_codes = std::array<int, chromosome_length>;

// Codes of a chromosome written as its genes separated by blanks ("A" as 4).
row_codes codes_of(std::string_view genes) {
  row_codes codes{};
  int n = 0;
  for (const char symbol : genes) {
    if (symbol != ' ') {
      EXPECT_TRUE(code_of_symbol(symbol, codes.at(n++))) << symbol;
    }
  }
  EXPECT_EQ(n, chromosome_length) << genes;
  return codes;
}

// One draw whose value a seed search has already fixed: only its advance of
// the generator matters.
void consume_draw(random_generator& random, int lo, int hi) {
  static_cast<void>(random_between(random, lo, hi, 0));
}

TEST(transposition, distinct_chromosomes_come_in_draw_order_and_repeats_are_consumed) {
  int repeats = 0;
  for (const int n : {2, 3, 20}) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(::testing::Message() << n << " chromosomes, seed " << seed);
      random_generator random(seed);
      random_generator replay = random;
      std::vector<int> chosen(n);
      with_draw_stream(random,
                       [&chosen](draw_stream& draws) { draw_distinct_chromosomes(draws, chosen); });

      std::vector<int> expected;
      int previous = 0;
      while (static_cast<int>(expected.size()) < n) {
        const int r = random_between(replay, 0, 29, previous);
        previous = r;
        if (std::find(expected.begin(), expected.end(), r) == expected.end()) {
          expected.push_back(r);
        } else {
          ++repeats;
        }
      }
      EXPECT_EQ(chosen, expected);
      EXPECT_EQ(random.state(), replay.state());
    }
  }
  EXPECT_GT(repeats, 0) << "the seeds must include repeated draws";
}

// Every row below starts from this chromosome with the head of one gene
// replaced; the genes differ so that a change in the wrong place shows.
constexpr std::string_view base_row = "NCRuptupt RAutpuptu CCAppuutt";

row_codes with_head(int gene, std::string_view head) {
  row_codes codes = codes_of(base_row);
  for (int p = 0; p < head_length; ++p) {
    code_of_symbol(head[p], codes[gene * gene_length + p]);
  }
  return codes;
}

TEST(transposition, root_insertion_makes_the_first_function_from_the_scan_start_the_root) {
  struct row {
    const char* what;
    int gene;
    int scan_start;  // gene position 1 or 2
    std::string_view head;
    std::string_view new_head;
    bool length_drawn;
  };
  const row rows[] = {
      {"terminals at positions 1 and 2: unchanged, position 3 never scanned", 0, 1, "NutC", "NutC",
       false},
      {"a terminal at scan start 2: unchanged though position 1 holds a function", 1, 2, "CRuA",
       "CRuA", false},
      {"the scan passes u and stops at R", 2, 1, "CuRt", "RCuR", true},
      {"a function at scan start 1 becomes the root", 0, 1, "ANCu", "NANC", true},
      {"a function at scan start 2 becomes the root", 1, 2, "CuAt", "ACuA", true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const int root = r.gene * gene_length;
    random_generator random(seed_where([&](random_generator& draws) {
      return random_between(draws, 0, 2, 0) == r.gene &&
             random_between(draws, root + 1, root + 2, 0) == root + r.scan_start;
    }));
    random_generator replay = random;
    consume_draw(replay, 0, 2);
    consume_draw(replay, root + 1, root + 2);
    if (r.length_drawn) {
      consume_draw(replay, 1, 3);
    }

    const row_codes old_row = with_head(r.gene, r.head);
    row_codes new_row{};
    with_draw_stream(
        random, [&](draw_stream& draws) { transpose_root_insertion_row(draws, old_row, new_row); });
    EXPECT_EQ(new_row, with_head(r.gene, r.new_head));
    EXPECT_EQ(random.state(), replay.state());
  }
}

TEST(transposition, insertion_puts_one_symbol_at_gene_position_one_or_two) {
  struct row {
    const char* what;
    int gene;
    int source;  // transposon start 0..25 in the old row
    int target;  // 9g + 1 or 9g + 2
    std::string_view head;
    std::string_view new_head;
  };
  const row rows[] = {
      {"p from the gene's own tail at position 1", 0, 4, 1, "CuRt", "CpuR"},
      {"p from the gene's own tail at position 2", 0, 4, 2, "CuRt", "CupR"},
      {"the root of another gene, at position 1", 2, 9, 19, "CuRt", "CRuR"},
      {"the last position a transposon starts at, 25", 1, 25, 11, "CuRt", "CutR"},
      {"the symbol that drops out of the head, read from the old row", 0, 3, 1, "CuRt", "CtuR"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const int root = r.gene * gene_length;
    random_generator random(seed_where([&](random_generator& draws) {
      return random_between(draws, 0, 2, 0) == r.gene &&
             random_between(draws, 0, 25, 0) == r.source &&
             random_between(draws, root + 1, root + 2, 0) == r.target;
    }));
    random_generator replay = random;
    consume_draw(replay, 0, 2);
    consume_draw(replay, 0, 25);
    consume_draw(replay, root + 1, root + 2);
    consume_draw(replay, 1, 3);

    const row_codes old_row = with_head(r.gene, r.head);
    row_codes new_row{};
    with_draw_stream(random,
                     [&](draw_stream& draws) { transpose_insertion_row(draws, old_row, new_row); });
    EXPECT_EQ(new_row, with_head(r.gene, r.new_head));
    EXPECT_EQ(random.state(), replay.state());
  }
}

TEST(transposition, gene_transposition_moves_gene_one_or_two_to_the_front) {
  struct row {
    int moved;
    std::string_view after;
  };
  const std::string_view before = "NCRuptupt RAutpuptu CCAppuutt";  // X Y Z
  for (const row r : {row{1, "RAutpuptu NCRuptupt CCAppuutt"},      // Y X Z
                      row{2, "CCAppuutt NCRuptupt RAutpuptu"}}) {   // Z X Y
    SCOPED_TRACE(r.moved);
    random_generator random(seed_where(
        [&](random_generator& draws) { return random_between(draws, 1, 2, 0) == r.moved; }));
    random_generator replay = random;
    consume_draw(replay, 1, 2);
    row_codes new_row{};
    const row_codes old_row = codes_of(before);
    with_draw_stream(random,
                     [&](draw_stream& draws) { transpose_gene_row(draws, old_row, new_row); });
    EXPECT_EQ(new_row, codes_of(r.after));
    EXPECT_EQ(random.state(), replay.state());
  }
}

// The population operators: three distinct chromosomes, each transposed from
// the population as it was, all draws of one before the next; other rows stay
// as they were.
TEST(transposition, population_operators_transpose_three_chosen_rows) {
  using population_operator = void (*)(draw_stream&, population_codes&);
  using row_operator = void (*)(draw_stream&, const_chromosome_codes, chromosome_codes);
  struct row {
    const char* what;
    population_operator transpose;
    row_operator transpose_row;
  };
  const row rows[] = {
      {"root insertion", transpose_root_insertion, transpose_root_insertion_row},
      {"insertion", transpose_insertion, transpose_insertion_row},
      {"gene transposition", transpose_gene, transpose_gene_row},
  };
  for (const row& r : rows) {
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
      SCOPED_TRACE(::testing::Message() << r.what << ", seed " << seed);
      random_generator random(seed);
      population_store population;
      draw_population(random, population);
      const population_codes before = population.codes();

      random_generator replay = random;
      population_codes expected = before;
      with_draw_stream(replay, [&](draw_stream& draws) {
        std::array<int, transposed_chromosomes> chosen{};
        draw_distinct_chromosomes(draws, chosen);
        for (const int c : chosen) {
          r.transpose_row(
              draws,
              const_chromosome_codes(before.data() + population_index(c, 0, 0), chromosome_length),
              chromosome_codes(expected.data() + population_index(c, 0, 0), chromosome_length));
        }
      });

      population_codes codes = before;
      with_draw_stream(random, [&](draw_stream& draws) { r.transpose(draws, codes); });
      EXPECT_EQ(codes, expected);
      EXPECT_EQ(random.state(), replay.state());
    }
  }
}

}  // namespace
}  // namespace stackgep
