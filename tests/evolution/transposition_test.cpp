/*
 * Checks the transposition operators for both the rows they produce and the random draws they
 * consume. The row tests search for a seed whose first draws pick the wanted table case, run the
 * operator on it, and repeat the same draws on a copy of the generator. Equal generator states at
 * the end then mean that no draw was added or left out. The population test builds its expected
 * result from draw_distinct_chromosomes and the row operators, so it relies on what the earlier
 * tests establish about them.
 */
#include "evolution/transposition.hpp"

#include <gtest/gtest.h>

#include "support/draws.hpp"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chromosome/initial_population.hpp"

namespace stackgep {
namespace {

using testing::seed_where;

const experiment& classic = classic_experiment();

using row_codes = std::vector<stored_code>;

// Codes of a chromosome written as its genes separated by blanks ("A" as 4).
row_codes codes_of(std::string_view genes) {
  row_codes codes;
  for (const char symbol : genes) {
    if (symbol != ' ') {
      int code = 0;
      // A symbol without a code fails the test but does not stop it; a code is still pushed, so
      // later symbols keep their positions.
      EXPECT_TRUE(code_of_symbol(symbol, code)) << symbol;
      codes.push_back(static_cast<stored_code>(code));
    }
  }
  return codes;
}

// One draw whose value a seed search has already fixed: only its advance of
// the generator matters.
void consume_draw(random_generator& random, int lo, int hi) {
  static_cast<void>(random_between(random, lo, hi, 0));
}

TEST(transposition, distinct_chromosomes_come_in_draw_order_and_repeats_are_consumed) {
  int repeats = 0;
  // Populations whose indices are bits of one word, and larger ones.
  for (const auto& [n, population] :
       {std::pair{2, 30}, std::pair{3, 30}, std::pair{20, 30}, std::pair{32, 32}, std::pair{5, 33},
        std::pair{66, 100}, std::pair{40, 1000}, std::pair{3, 10000}}) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(::testing::Message()
                   << n << " chromosomes of " << population << ", seed " << seed);
      random_generator random(seed);
      // The copy starts from the same state and advances on its own, so it can replay the draws
      // independently.
      random_generator replay = random;
      std::vector<int> chosen(static_cast<std::size_t>(n));
      // Before C++20 a lambda cannot capture a structured binding by name, hence the init-capture
      // for population.
      with_draw_stream(random, [&chosen, population = population](draw_stream& draws) {
        draw_distinct_chromosomes(draws, population, chosen);
      });

      std::vector<int> expected;
      int previous = 0;
      // Reference version: draw until n different indices have come, skipping repeats. For n = 3
      // the draws 4, 9, 4, 2 give 4, 9, 2 after four draws. When n equals the population, as with
      // 32 of 32, it runs until the last missing index turns up.
      while (static_cast<int>(expected.size()) < n) {
        const int r = random_between(replay, 0, population - 1, previous);
        // Updated for repeats too, because the next call takes the latest draw, not the latest
        // index kept.
        previous = r;
        if (std::find(expected.begin(), expected.end(), r) == expected.end()) {
          expected.push_back(r);
        } else {
          ++repeats;
        }
      }
      EXPECT_EQ(chosen, expected);
      // The chosen indices alone would not show a surplus draw after the last one; the state does.
      EXPECT_EQ(random.state(), replay.state());
    }
  }
  EXPECT_GT(repeats, 0) << "the seeds must include repeated draws";
}

// Every row below starts from this chromosome with the head of one gene
// replaced; the genes differ so that a change in the wrong place shows.
constexpr std::string_view base_row = "NCRuptupt RAutpuptu CCAppuutt";

// Only the head changes; the gene's tail and the other genes stay as in base_row. For gene 2 and
// "CuRt", positions 18 to 21 are replaced and the row reads NCRuptupt RAutpuptu CuRtpuutt.
row_codes with_head(int gene, std::string_view head) {
  row_codes codes = codes_of(base_row);
  for (int p = 0; p < classic.head; ++p) {
    int code = codes[gene * classic.gene_length + p];
    code_of_symbol(head[p], code);
    codes[gene * classic.gene_length + p] = static_cast<stored_code>(code);
  }
  return codes;
}

// The scan looks at gene positions from its start up to 2 and stops at the first function. That
// symbol is put in front and the old head moves back one place, losing its last symbol: in "CuRt"
// the scan from 1 passes u, finds R, and the head becomes R + CuR. The tail does not move.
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
    const int root = r.gene * classic.gene_length;
    // The predicate must make its draws in the operator's order, gene first and then scan start;
    // && keeps that order by evaluating from left to right. The length draw is left open, as the
    // expected heads hold one inserted symbol whatever it gives.
    random_generator random(seed_where([&](random_generator& draws) {
      return random_between(draws, 0, 2, 0) == r.gene &&
             random_between(draws, root + 1, root + 2, 0) == root + r.scan_start;
    }));
    random_generator replay = random;
    consume_draw(replay, 0, 2);
    consume_draw(replay, root + 1, root + 2);
    // When the scan finds no function there is nothing to insert, and the operator must not draw a
    // length either.
    if (r.length_drawn) {
      consume_draw(replay, 1, 3);
    }

    const row_codes old_row = with_head(r.gene, r.head);
    // Starts as zeros and is compared whole, so the operator has to copy the unchanged genes and
    // the tail as well.
    row_codes new_row(old_row.size());
    with_draw_stream(random, [&](draw_stream& draws) {
      transpose_root_insertion_row(draws, classic, old_row, new_row);
    });
    EXPECT_EQ(new_row, with_head(r.gene, r.new_head));
    EXPECT_EQ(random.state(), replay.state());
  }
}

// The source symbol is read from the old row and placed at the target, and the head behind it
// moves back one place. With source 4 the symbol is p, so target 1 turns "CuRt" into C + p + uR
// and t drops out. The root is not a target, so it keeps its symbol.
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
    const int root = r.gene * classic.gene_length;
    // Source and target are positions in the whole chromosome, not in the gene: for gene 2 the
    // root is 18 and the targets are 19 and 20.
    random_generator random(seed_where([&](random_generator& draws) {
      return random_between(draws, 0, 2, 0) == r.gene &&
             random_between(draws, 0, 25, 0) == r.source &&
             random_between(draws, root + 1, root + 2, 0) == r.target;
    }));
    random_generator replay = random;
    consume_draw(replay, 0, 2);
    consume_draw(replay, 0, 25);
    consume_draw(replay, root + 1, root + 2);
    // Unlike root insertion, this operator draws a length in each of the cases here, so the replay
    // consumes it without a condition.
    consume_draw(replay, 1, 3);

    const row_codes old_row = with_head(r.gene, r.head);
    row_codes new_row(old_row.size());
    with_draw_stream(random, [&](draw_stream& draws) {
      transpose_insertion_row(draws, classic, old_row, new_row);
    });
    EXPECT_EQ(new_row, with_head(r.gene, r.new_head));
    EXPECT_EQ(random.state(), replay.state());
  }
}

TEST(transposition, gene_transposition_moves_gene_one_or_two_to_the_front) {
  struct row {
    // Index of the gene that goes to the front; the genes that stood before it move back one place
    // and keep their order.
    int moved;
    std::string_view after;
  };
  const std::string_view before = "NCRuptupt RAutpuptu CCAppuutt";  // X Y Z
  for (const row r : {row{1, "RAutpuptu NCRuptupt CCAppuutt"},      // Y X Z
                      row{2, "CCAppuutt NCRuptupt RAutpuptu"}}) {   // Z X Y
    SCOPED_TRACE(r.moved);
    // Gene 0 is already in front, so the draw covers 1 and 2 only.
    random_generator random(seed_where(
        [&](random_generator& draws) { return random_between(draws, 1, 2, 0) == r.moved; }));
    random_generator replay = random;
    consume_draw(replay, 1, 2);
    const row_codes old_row = codes_of(before);
    row_codes new_row(old_row.size());
    with_draw_stream(
        random, [&](draw_stream& draws) { transpose_gene_row(draws, classic, old_row, new_row); });
    EXPECT_EQ(new_row, codes_of(r.after));
    EXPECT_EQ(random.state(), replay.state());
  }
}

// Transpositions in other experiments: the insertion points follow the head
// (1..max(1, head - 2)), the insertion source the longest transposon, and a
// transposon longer than the head's rest is cut at the head's end.
TEST(transposition, other_heads_and_lengths_insert_within_the_head) {
  struct row {
    const char* what;
    int head;
    std::vector<int> lengths;
    std::string_view gene;  // the chromosome's one gene
    int length_draw;        // 1-based choice among the lengths
    int source;             // insertion's transposon start
    int target;             // gene position
    std::string_view after;
  };
  // In the third case the second of the lengths {1, 3} is drawn, so the transposon is the three
  // symbols from position 6, "tpu". Target 4 leaves only head positions 4 and 5, so "tp" is
  // written and the tail from position 6 on stays: CNRA + tp + tpuptut.
  const row rows[] = {
      {"a head of 2 inserts at position 1 only", 2, {1}, "CRupt", 1, 3, 1, "Cpupt"},
      {"a head of 6: one symbol at position 2, the head's last drops out",
       6,
       {1},
       "CNRAuutpuptut",
       1,
       7,
       2,
       "CNpRAutpuptut"},
      {"a head of 6: a transposon of 3 at position 4 is cut to the two places left",
       6,
       {1, 3},
       "CNRAuutpuptut",
       2,
       6,
       4,
       "CNRAtptpuptut"},
      {"a head of 6: a transposon of 3 at position 3 fills the head's rest",
       6,
       {3},
       "CNRAuutpuptut",
       1,
       0,
       3,
       "CNRCNRtpuptut"},
      {"a head of 5: a transposon of 4 at position 3 is cut to 2",
       5,
       {4},
       "CNRARtpuptp",
       1,
       5,
       3,
       "CNRtptpuptp"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    experiment_settings settings;
    settings.genes = 1;
    settings.head = r.head;
    settings.is_lengths = r.lengths;
    const experiment e(settings);
    // The row must be reachable by the draws, since seed_where would otherwise look for a
    // combination that cannot occur.
    ASSERT_GE(r.target, 1);
    ASSERT_LE(r.target, e.insertion_last);
    ASSERT_LE(r.source, e.insertion_source_last);
    const int count = static_cast<int>(r.lengths.size());
    random_generator random(seed_where([&](random_generator& draws) {
      // With one gene the gene draw has a single outcome, but it still comes first, so the
      // predicate makes it to keep the later draws in line.
      return random_between(draws, 0, 0, 0) == 0 &&
             random_between(draws, 0, e.insertion_source_last, 0) == r.source &&
             random_between(draws, 1, e.insertion_last, 0) == r.target &&
             random_between(draws, 1, count, 0) == r.length_draw;
    }));
    const row_codes old_row = codes_of(r.gene);
    row_codes new_row(old_row.size());
    with_draw_stream(
        random, [&](draw_stream& draws) { transpose_insertion_row(draws, e, old_row, new_row); });
    EXPECT_EQ(new_row, codes_of(r.after));
  }
}

// The population operators: their number of distinct chromosomes, each
// transposed from the population as it was, all draws of one before the next;
// other rows stay as they were.
TEST(transposition, population_operators_transpose_their_chosen_rows) {
  using population_operator =
      void (*)(draw_stream&, const experiment&, population_codes, breeding_areas&);
  using row_operator =
      void (*)(draw_stream&, const experiment&, const_chromosome_codes, chromosome_codes);
  // Pairs a population operator, which changes the codes in place, with the row operator it must
  // agree with; the member pointer says which setting holds its number of chromosomes.
  struct row {
    const char* what;
    population_operator transpose;
    row_operator transpose_row;
    int experiment::*count;
  };
  const row rows[] = {
      {"root insertion", transpose_root_insertion, transpose_root_insertion_row,
       &experiment::ris_chromosomes},
      {"insertion", transpose_insertion, transpose_insertion_row, &experiment::is_chromosomes},
      {"gene transposition", transpose_gene, transpose_gene_row,
       &experiment::gene_transposition_chromosomes},
  };
  experiment_settings other;
  other.population = 50;
  other.genes = 4;
  other.head = 7;
  other.ris_chromosomes = 40;
  other.is_chromosomes = 7;
  // Equal to the population, so each row gets chosen once and none is left unchanged by selection.
  other.gene_transposition_chromosomes = 50;
  other.is_lengths = {1, 2, 3, 6};
  other.ris_lengths = {5, 2};
  for (const experiment& e : {classic_experiment(), experiment(other)}) {
    for (const row& r : rows) {
      for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(::testing::Message()
                     << r.what << ", seed " << seed << ", " << differing_settings(e));
        random_generator random(seed);
        population_store population(e);
        draw_population(random, e, population);
        const std::vector<stored_code> before(population.codes().begin(), population.codes().end());
        const auto length = static_cast<std::size_t>(e.chromosome_length);

        // Copied only after the population is drawn, so that the replay and the operator start
        // from the same state.
        random_generator replay = random;
        std::vector<stored_code> expected = before;
        with_draw_stream(replay, [&](draw_stream& draws) {
          std::vector<int> chosen(static_cast<std::size_t>(e.*r.count));
          // The whole choice is drawn before the first row is transposed; mixing the two would
          // give each transposition different draws.
          draw_distinct_chromosomes(draws, e.population, chosen);
          for (const int c : chosen) {
            // Reads from the untouched copy and writes to expected, so no transposition sees the
            // result of another. The chosen indices are distinct, so no row is written twice, and
            // rows not chosen keep their copied codes.
            r.transpose_row(draws, e, const_chromosome_codes(before).subspan(c * length, length),
                            chromosome_codes(expected).subspan(c * length, length));
          }
        });

        std::vector<stored_code> codes = before;
        breeding_areas areas(e);
        with_draw_stream(random, [&](draw_stream& draws) { r.transpose(draws, e, codes, areas); });
        EXPECT_EQ(codes, expected);
        EXPECT_EQ(random.state(), replay.state());
      }
    }
  }
}

}  // namespace
}  // namespace stackgep
