// The gene outcome tables must agree with the interpreter on every stack: a
// gene's effect may depend only on the stack's height and correct bottom run,
// and giving up a repeating loop early must fail exactly where running it to
// the iteration limit fails.
#include "evaluation/outcome_table/gene_outcomes.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "blockworld/fitness_cases.hpp"
#include "chromosome/initial_population.hpp"
#include "evaluation/interpreter.hpp"
#include "evaluation/single_run.hpp"
#include "expression/do_until.hpp"

namespace stackgep {
namespace {

// Genes of the worked interpreter examples and others that exercise nesting,
// terminal roots and loops that fail.
const char* const example_genes[] = {
    "ARNuuuuuu", "ACNpppppp", "Cuuuuuuuu", "Atuuuuuuu", "AANCtpppp", "AACRuputu",
    "Cpuuuuuuu", "utpRuutpu", "RRARtttpt", "AAARtuuup", "AAAAuuuuu", "ANtAtpupu",
    "NAAAtuput", "NNNNtuuuu", "ARuNtuuuu", "ACpRuuutp", "AuAutpupt", "ARtApuupt",
};

// A random gene of the shape the operators keep: any symbol in the head, the
// root included, and terminals in the tail.
std::string random_gene(std::mt19937& rng) {
  static const std::string head_symbols = "NRCAAutp";
  static const std::string tail_symbols = "utp";
  std::string gene;
  for (int p = 0; p < gene_length; ++p) {
    const std::string& from = p < head_length ? head_symbols : tail_symbols;
    gene += from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
  }
  return gene;
}

// A random stack of the given height whose correct bottom run is exactly
// `correct` blocks long, or false when no such stack exists.
bool random_stack(int height, int correct, std::mt19937& rng, stack_cells& stack) {
  std::string rest(target_word.substr(correct));
  if (correct < height && rest.size() < 2) {
    return false;
  }
  do {
    std::shuffle(rest.begin(), rest.end(), rng);
  } while (correct < height && rest[0] == target_word[correct]);
  const std::string letters = std::string(target_word.substr(0, correct)) + rest;
  stack = stack_of(std::string_view(letters).substr(0, height));
  return true;
}

TEST(gene_outcomes, every_state_of_every_gene_matches_the_interpreter_on_varied_stacks) {
  std::mt19937 rng(20261213);
  std::vector<std::string> genes(std::begin(example_genes), std::end(example_genes));
  for (int i = 0; i < 1500; ++i) {
    genes.push_back(random_gene(rng));
  }
  int compared = 0;
  for (const std::string& gene : genes) {
    const gene_symbols symbols(gene.data(), gene_length);
    const expressed_gene expressed = express_gene(symbols);
    for (int height = 0; height <= stack_capacity; ++height) {
      for (int correct = 0; correct <= height; ++correct) {
        const int state = state_index(height, correct);
        const std::uint8_t tabled = gene_outcome(symbols, state);
        for (int sample = 0; sample < 4; ++sample) {
          stack_cells stack;
          if (!random_stack(height, correct, rng, stack)) {
            continue;
          }
          ASSERT_EQ(state_of_stack(stack), state);
          world w = make_world(stack);
          const bool finished = run_expressed_gene(expressed, w);
          const std::uint8_t direct =
              finished ? static_cast<std::uint8_t>(state_of_stack(w.stack)) : failed_state;
          ASSERT_EQ(tabled, direct)
              << "gene " << gene << " on " << std::string(stack.begin(), stack.end());
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 1500 * 50);
}

// Genes that move no block, whose rows are filled whole at once.
const char* const still_genes[] = {
    "uuuuuuuuu", "Attuuuuuu", "ANtpuuuuu", "AAuptuuup", "NANtuputu", "ANNAuptpu",
    "AuNputtpu", "NNNNpuuuu", "AAAAtpupt", "ApAtuuutp", "AtNNpuuuu", "ANupuuuuu",
};

// Rows filled through the cache, a few states at a time as a pass asks for
// them, must hold the interpreter's outcome on every state.
TEST(gene_outcomes, rows_filled_through_the_cache_hold_the_interpreter_s_outcomes) {
  std::mt19937 rng(31);
  std::vector<std::string> genes(std::begin(example_genes), std::end(example_genes));
  genes.insert(genes.end(), std::begin(still_genes), std::end(still_genes));
  for (int i = 0; i < 1500; ++i) {
    genes.push_back(random_gene(rng));
  }
  std::vector<int> all_states(stack_state_count);
  std::iota(all_states.begin(), all_states.end(), 0);
  int still = 0;
  for (const std::string& gene : genes) {
    const gene_symbols symbols(gene.data(), gene_length);
    gene_outcome_row row;
    row.next.fill(unknown_state);
    row.next[failed_state] = failed_state;
    std::shuffle(all_states.begin(), all_states.end(), rng);
    for (std::size_t first = 0; first < all_states.size(); first += case_count) {
      case_states states{};
      for (int c = 0; c < case_count; ++c) {
        states[c] = static_cast<std::uint8_t>(all_states[(first + c) % all_states.size()]);
      }
      gene_outcome_cache::fill(row, symbols, states);
      if (first == 0 && gene.find_first_of("RC") == std::string::npos) {
        const auto known = std::count_if(row.next.begin(), row.next.begin() + stack_state_count,
                                         [](std::uint8_t next) { return next != unknown_state; });
        EXPECT_EQ(known, stack_state_count - 1) << "still gene " << gene << " filled at once";
        ++still;
      }
    }
    for (int state = 0; state < stack_state_count; ++state) {
      ASSERT_EQ(row.next[state], gene_outcome(symbols, state))
          << "gene " << gene << " on state " << state;
    }
  }
  EXPECT_GE(still, static_cast<int>(std::size(still_genes)));
}

TEST(gene_outcomes, points_of_a_state_are_the_points_of_its_stacks) {
  std::mt19937 rng(7);
  for (int height = 0; height <= stack_capacity; ++height) {
    for (int correct = 0; correct <= height; ++correct) {
      stack_cells stack;
      for (int sample = 0; sample < 8 && random_stack(height, correct, rng, stack); ++sample) {
        EXPECT_EQ(points_of_states()[state_index(height, correct)], score_case(stack))
            << std::string(stack.begin(), stack.end());
      }
    }
  }
  stack_cells failed;
  failed.fill(failure_marker);
  EXPECT_EQ(points_of_states()[failed_state], score_case(failed));
}

// The key by the plain walk: read symbols while arguments are outstanding,
// three bits of symbol number each, then four bits of length.
std::uint32_t key_by_walk(const std::array<int, gene_length>& codes) {
  constexpr std::string_view numbered = "NRCAutp";
  std::uint32_t packed = 0;
  std::uint32_t length = 0;
  for (int demand = 1; demand > 0 && length < gene_length; ++length) {
    const int code = codes[length];
    char symbol = 0;
    const bool valid = symbol_of_code(code, symbol) && code >= 1;
    packed |= static_cast<std::uint32_t>(valid ? numbered.find(symbol) : 0) << (3 * length);
    demand += (valid ? arity_of(symbol) : 0) - 1;
  }
  return packed << 4 | length;
}

// Mostly codes 1..8; now and then one just outside them, or far outside a
// byte either way.
int mostly_valid_code(random_generator& random) {
  constexpr std::array<int, 6> far = {255, 256, 300, 1 << 20, -1, -70000};
  const int draw = random_between(random, 0, 99, 0);
  if (draw < 88) {
    return 1 + draw % symbol_count;
  }
  return draw < 94 ? draw % 12 - 2 : far[static_cast<std::size_t>(draw - 94)];
}

template <std::size_t length>
std::array<int, length> mostly_valid_codes(random_generator& random) {
  std::array<int, length> codes{};
  for (int& code : codes) {
    code = mostly_valid_code(random);
  }
  return codes;
}

TEST(gene_outcomes, keys_equal_the_plain_walk_for_random_genes_with_stray_codes) {
  random_generator random(2024);
  for (int n = 0; n < 20000; ++n) {
    const std::array<int, gene_length> codes = mostly_valid_codes<gene_length>(random);
    ASSERT_EQ(expressed_key(codes), key_by_walk(codes)) << "gene " << n;
  }
}

TEST(gene_outcomes, a_population_s_keys_equal_the_keys_gene_by_gene) {
  random_generator random(77);
  for (int n = 0; n < 300; ++n) {
    const std::array<int, population_length> codes = mostly_valid_codes<population_length>(random);
    std::array<std::uint32_t, gene_total> keys{};
    expressed_keys(codes, keys);
    for (int g = 0; g < gene_total; ++g) {
      ASSERT_EQ(keys[static_cast<std::size_t>(g)],
                expressed_key(
                    std::span<const int, gene_length>(codes.data() + g * gene_length, gene_length)))
          << "population " << n << ", gene " << g;
    }
  }
}

TEST(gene_outcomes, the_key_holds_the_expressed_symbols_only) {
  struct row {
    const char* shows;
    std::array<int, gene_length> a;
    std::array<int, gene_length> b;
    bool same;
  };
  const row rows[] = {
      {"unread positions do not matter",
       {3, 6, 6, 6, 6, 6, 6, 6, 6},
       {3, 6, 1, 4, 8, 7, 6, 7, 8},
       true},
      {"both codes of A are one symbol",
       {4, 6, 7, 6, 6, 6, 6, 6, 6},
       {5, 6, 7, 6, 6, 6, 6, 6, 6},
       true},
      {"a read position matters", {4, 6, 7, 6, 6, 6, 6, 6, 6}, {4, 6, 8, 6, 6, 6, 6, 6, 6}, false},
      {"a terminal root reads one position",
       {6, 1, 1, 1, 6, 6, 6, 6, 6},
       {6, 7, 8, 2, 7, 7, 7, 7, 7},
       true},
      {"roots of different symbols differ",
       {6, 6, 6, 6, 6, 6, 6, 6, 6},
       {7, 6, 6, 6, 6, 6, 6, 6, 6},
       false},
      {"a shape read further differs",
       {1, 6, 6, 6, 6, 6, 6, 6, 6},
       {1, 1, 6, 6, 6, 6, 6, 6, 6},
       false},
  };
  for (const row& r : rows) {
    EXPECT_EQ(expressed_key(r.a) == expressed_key(r.b), r.same) << r.shows;
  }
}

// Scores populations both ways: by running the interpreter on every chromosome
// and case, and through the outcome cache.
TEST(gene_outcomes, population_scores_equal_those_of_running_every_chromosome_on_every_case) {
  random_generator random(4242);
  auto exact = std::make_unique<fitness_case_areas>();
  auto expression = std::make_unique<expression_areas>();
  auto do_until = std::make_unique<do_until_areas>();
  gene_outcome_cache cache;
  std::mt19937 rng(99);
  for (int round = 0; round < 40; ++round) {
    population_store population;
    draw_population(random, population);
    // Terminal roots and other shapes that only mutation makes.
    for (int n = 0; n < 200; ++n) {
      const int position = std::uniform_int_distribution<int>(0, population_length - 1)(rng);
      const bool head = position % gene_length < head_length;
      population.codes[position] = std::uniform_int_distribution<int>(head ? 1 : 6, 8)(rng);
    }
    rebuild_symbols(population);

    express_population(population, *expression);
    decompose_population(*expression, *do_until);
    build_fitness_cases(random, *exact);
    execute_population(*expression, *do_until, *exact);
    fitness_scores expected;
    score_population(*exact, expected);

    fitness_scores tabled;
    score_population_by_outcomes(population, states_of_cases(exact->cases), cache, tabled);
    ASSERT_EQ(tabled.fitness_values, expected.fitness_values) << "round " << round;
    ASSERT_EQ(tabled.best_index, expected.best_index);
    ASSERT_EQ(tabled.best_fitness, expected.best_fitness);
  }
}

TEST(gene_outcomes, the_cache_empties_itself_before_it_overflows_and_keeps_handed_out_rows) {
  gene_outcome_cache cache;
  for (std::uint32_t key = 1; cache.size() < gene_outcome_cache::fill_limit; ++key) {
    cache.row_for(key << 4 | 1).next[0] = 7;
  }
  EXPECT_EQ(cache.clears(), 0);
  cache.make_room(gene_total);
  EXPECT_EQ(cache.clears(), 1);
  EXPECT_EQ(cache.size(), 0);
  gene_outcome_row& row = cache.row_for(1 << 4 | 1);
  EXPECT_EQ(row.next[0], unknown_state) << "an emptied cache hands out fresh rows";
  row.next[0] = 3;
  EXPECT_EQ(&cache.row_for(1 << 4 | 1), &row);
  EXPECT_EQ(cache.row_for(1 << 4 | 1).next[0], 3);
}

}  // namespace
}  // namespace stackgep
