/*
 * Checks how parents are chosen and how the previous best is put back. Fitness values become
 * statistics, these become a wheel of rising bounds, a spin is matched to the first bound that
 * reaches it, and that chromosome is copied into the row being filled. Each stage is compared with
 * a plain loop or a table written here, and building and selecting are repeated on every vector
 * path the processor has, which must all agree exactly. Elitism is tested apart from the wheel, on
 * a fixture with its own population and recorded best chromosomes.
 */
#include "evolution/selection.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chromosome/initial_population.hpp"

namespace stackgep {
namespace {

const experiment& classic = classic_experiment();
// Must equal the classic experiment's population, because lists and wheels of this length are used
// with it.
constexpr int population_size = 30;
using fitness_list = std::vector<double>;
using roulette_wheel = std::vector<int>;

// Fills in the fitness values only; the best index and best fitness stay as the default
// constructor leaves them.
fitness_scores scores_of(const fitness_list& fitness_values) {
  fitness_scores scores;
  scores.fitness_values = fitness_values;
  return scores;
}

// Fitness 1 for chromosomes 0..19 and 3 for 20..29.
fitness_list ones_then_threes() {
  fitness_list values(population_size);
  for (int k = 0; k < population_size; ++k) {
    values[k] = k < 20 ? 1.0 : 3.0;
  }
  return values;
}

fitness_list only_first(double fitness) {
  fitness_list values(population_size);
  values[0] = fitness;
  return values;
}

fitness_list all_equal(double fitness) {
  return fitness_list(population_size, fitness);
}

// The wheel of a generation with these fitness values, on 300 slots.
roulette_wheel wheel_of(const fitness_list& values, vector_path path) {
  // The average times the sum of relative fitness is the divisor of the shares, in effect the
  // total fitness. For thirty chromosomes of fitness 4 it is 120, and each gets 4 * 300 / 120 = 10
  // slots.
  const generation_statistics statistics = compute_statistics(scores_of(values), classic);
  // Working space for the build, one share per chromosome; only the wheel is returned.
  std::vector<double> shares(values.size());
  roulette_wheel wheel(values.size());
  build_roulette_wheel(values, statistics.average_fitness, statistics.relative_fitness_sum, 300.0,
                       shares, wheel, path);
  return wheel;
}

// Entry i is the last slot of chromosome i, which owns the slots after entry i - 1 up to its own.
// Equal entries therefore mean a chromosome without slots.
TEST(selection, wheels_give_each_chromosome_slots_by_its_fitness) {
  struct row {
    const char* what;
    fitness_list fitness_values;
    std::function<int(int)> bound;  // expected entry i
  };
  const row rows[] = {
      {"equal fitness: ten slots each", all_equal(4.0), [](int i) { return 10 * (i + 1); }},
      {"only chromosome 0 scores: it owns the whole wheel", only_first(30.0),
       [](int) { return 300; }},
      // The divisor 50.00000000000001 puts each quotient just below 6 or 18; the
      // previous bound is added before truncating, so chromosome 0 owns 5
      // slots, 1..19 six each, 20..29 eighteen each, and the total is 299.
      {"fitness 1 then 3: truncation loses one slot", ones_then_threes(),
       [](int i) { return i < 20 ? 5 + 6 * i : 119 + 18 * (i - 19); }},
  };
  for (const vector_path path : processor_paths()) {
    for (const row& r : rows) {
      SCOPED_TRACE(r.what);
      const roulette_wheel wheel = wheel_of(r.fitness_values, path);
      for (int i = 0; i < population_size; ++i) {
        // For fitness 1 then 3, entry 0 is 5, entry 19 is 119 and entry 29 is 119 + 18 * 10 = 299.
        EXPECT_EQ(wheel[i], r.bound(i)) << vector_path_name(path) << ", entry " << i;
      }
    }
  }
}

// The wheel as the chain of its definition: each bound truncates its share
// plus the bound before.
roulette_wheel wheel_bound_by_bound(const fitness_list& fitness_values, double divisor,
                                    double wheel_size) {
  roulette_wheel wheel(fitness_values.size());
  int bound = 0;
  for (std::size_t i = 0; i < fitness_values.size(); ++i) {
    // The bound is added before truncating, which matters when a share lies just below a whole
    // number. A share barely under 6 alone gives 5, but added to a bound of 5 it rounds to 11, so
    // the second chromosome gets six slots. The multiplication comes before the division, and
    // another grouping could round differently and move a bound.
    bound = static_cast<int>(fitness_values[i] * wheel_size / divisor + static_cast<double>(bound));
    wheel[i] = bound;
  }
  return wheel;
}

// Compares each path with the chain on thousands of random populations, where a single wrong
// rounding would move a bound.
TEST(selection, wheels_equal_the_chain_bound_by_bound_for_many_populations) {
  // Whole fitness values as scoring gives them, and fractions besides; among
  // them are wheels where a sum rounds up across a whole number, as in the
  // table above.
  random_generator random(31);
  // Counts the entries where adding up shares truncated one by one misses the chain's bound. If it
  // stayed 0, the populations would never have tested the carried fractions.
  int carried = 0;
  // The classic population and wheel, and others (populations that leave
  // one to three chromosomes past the last block of four).
  struct shape {
    int population;
    // A double because the build takes one; it must be whole, since the settings store it as an
    // int.
    double wheel_size;
  };
  for (const shape sh : {shape{30, 300.0}, shape{10, 100.0}, shape{100, 1000.0}, shape{77, 32768.0},
                         shape{30, 31.0}, shape{31, 300.0}}) {
    experiment_settings settings;
    settings.population = sh.population;
    settings.wheel_size = static_cast<int>(sh.wheel_size);
    const experiment e(settings);
    for (int n = 0; n < 4000; ++n) {
      fitness_list values(static_cast<std::size_t>(sh.population));
      for (double& value : values) {
        // Even rounds use whole values 0..30, odd ones sevenths up to 99 / 7, whose shares rarely
        // come out whole.
        const int draw = random_between(random, 0, 99, 0);
        value = n % 2 == 0 ? draw % 31 : draw / 7.0;
      }
      const generation_statistics statistics = compute_statistics(scores_of(values), e);
      // A population of zeros would make the divisor 0, so it gets no wheel. Written as a
      // negation, the test also skips an average that is not a number.
      if (!(statistics.average_fitness > 0.0)) {
        continue;
      }
      const double divisor = statistics.average_fitness * statistics.relative_fitness_sum;
      const roulette_wheel expected = wheel_bound_by_bound(values, divisor, sh.wheel_size);
      int truncated_sum = 0;
      for (int i = 0; i < sh.population; ++i) {
        truncated_sum += static_cast<int>(values[i] * sh.wheel_size / divisor);
        carried += truncated_sum != expected[i] ? 1 : 0;
      }
      for (const vector_path path : processor_paths()) {
        // New for each path, so that no path can pass on values another one left behind.
        std::vector<double> shares(values.size());
        roulette_wheel wheel(values.size());
        build_roulette_wheel(values, statistics.average_fitness, statistics.relative_fitness_sum,
                             sh.wheel_size, shares, wheel, path);
        ASSERT_EQ(wheel, expected)
            << vector_path_name(path) << ", population " << n << " of " << sh.population;
        // The tightest shape has 31 slots for 30 chromosomes. Its largest share is at least 31 /
        // 30, so even truncated it leaves one slot.
        ASSERT_GE(wheel.back(), 1) << "a wheel of more slots than chromosomes has one to spin";
      }
    }
  }
  EXPECT_GT(carried, 0) << "no wheel had a sum rounded across a whole number";
  // A share outside 0 <= share < 1e7 (of a negative fitness, which scoring
  // never gives) leaves the wheel to the chain.
  const fitness_list odd = {3.0, -1.0, 2.0, 5.0, 1.0, 4.0, 2.0};
  for (const vector_path path : processor_paths()) {
    std::vector<double> shares(odd.size());
    roulette_wheel wheel(odd.size());
    // The divisor is 2 * 8 = 16. The first share, 56.25, gives the bound 56; the second, -18.75,
    // lowers it to 37, so these bounds do not always rise.
    build_roulette_wheel(odd, 2.0, 8.0, 300.0, shares, wheel, path);
    EXPECT_EQ(wheel, wheel_bound_by_bound(odd, 16.0, 300.0)) << vector_path_name(path);
  }
}

// Counting the bounds below a spin on small wheels and bisecting large ones
// find the same chromosome.
TEST(selection, a_spin_finds_its_chromosome_on_wheels_of_every_size) {
  random_generator random(5);
  for (const int population : {1, 30, 64, 65, 100, 1000}) {
    roulette_wheel wheel(static_cast<std::size_t>(population));
    int bound = 0;
    for (int& entry : wheel) {
      // A step of 0 repeats the bound before it, which makes a chromosome that no spin may find.
      bound += random_between(random, 0, 3, 0);
      entry = bound;
    }
    // Tries every slot. A wheel that ends at 0 has none, and the loop is skipped.
    for (int spin = 1; spin <= wheel.back(); ++spin) {
      int first = 0;
      // The plain search for the first bound that reaches the spin; stopping at the last
      // chromosome keeps the index in range.
      while (first < population - 1 && wheel[static_cast<std::size_t>(first)] < spin) {
        ++first;
      }
      ASSERT_EQ(chromosome_at(wheel, spin), first) << "spin " << spin << " of " << population;
    }
  }
}

TEST(selection, a_spin_selects_the_first_chromosome_whose_bound_reaches_it) {
  roulette_wheel mixed(population_size);  // the wheel of fitness 1 then 3
  for (int i = 0; i < population_size; ++i) {
    mixed[i] = i < 20 ? 5 + 6 * i : 119 + 18 * (i - 19);
  }
  // Chromosome 10 owns slots 1..15 and chromosome 29 ends the wheel at 300.
  roulette_wheel zeros_first(population_size);  // chromosomes 0..9 own no slot
  for (int i = 10; i < population_size; ++i) {
    zeros_first[i] = 15 * (i - 9);
  }
  roulette_wheel gap = mixed;  // chromosome 3 owns no slot
  // Both bounds are now 17 and the next stays 29, so chromosome 4 takes over its neighbour's slots
  // and owns 18..29.
  gap[3] = gap[2];
  struct row {
    const char* what;
    // A reference, so the wheels above must be finished before the table is made and must outlive
    // it.
    const roulette_wheel& wheel;
    int spin;
    int chromosome;
  };
  const row rows[] = {
      {"spin 1 selects the first owner", mixed, 1, 0},
      {"a spin equal to a bound selects that bound's chromosome", mixed, 5, 0},
      {"one past a bound selects the next chromosome", mixed, 6, 1},
      {"bound of chromosome 1", mixed, 11, 1},
      {"bound of chromosome 19", mixed, 119, 19},
      {"first slot of chromosome 20", mixed, 120, 20},
      {"the last slot", mixed, 299, 29},
      {"spin 1 skips chromosomes without slots", zeros_first, 1, 10},
      {"upper bound of the first owner", zeros_first, 15, 10},
      {"after the first owner", zeros_first, 16, 11},
      {"a chromosome without slots is never selected", gap, gap[2], 2},
      {"the slot after an empty share", gap, gap[2] + 1, 4},
  };
  for (const row& r : rows) {
    EXPECT_EQ(chromosome_at(r.wheel, r.spin), r.chromosome) << r.what;
  }
}

TEST(selection, every_row_becomes_a_copy_of_the_chromosome_its_spin_selected) {
  struct row {
    const char* what;
    fitness_list fitness_values;
  };
  const row rows[] = {
      {"fitness 1 then 3", ones_then_threes()},
      {"only chromosome 0 scores", only_first(30.0)},
  };
  for (const vector_path path : processor_paths()) {
    for (const row& r : rows) {
      SCOPED_TRACE(std::string(r.what) + ", " + std::string(vector_path_name(path)));
      // Seeded alike for every path and row of the table, so all start from the same codes and the
      // same generator state.
      random_generator random(41);
      std::vector<stored_code> codes(static_cast<std::size_t>(classic.population_length));
      draw_population_codes(random, classic, codes);
      const std::vector<stored_code> before = codes;
      const fitness_scores scores = scores_of(r.fitness_values);
      const generation_statistics statistics = compute_statistics(scores, classic);

      // All thirty spins are drawn before any row is filled.
      random_generator replay = random;
      // Built without a vector path, so the expected rows do not rest on the path being tested.
      const roulette_wheel wheel = wheel_of(r.fitness_values, vector_path::none);
      std::array<int, population_size> spins{};
      int previous = 0;
      for (int& spin : spins) {
        // The upper end is the wheel's last bound, not 300: for fitness 1 then 3 that is 299, and
        // a spin of 300 would reach no bound.
        spin = random_between(replay, 1, wheel[population_size - 1], previous);
        previous = spin;
      }

      breeding_areas areas(classic);
      // Parents are read from the copy and written to the other array, because a row already
      // filled may still be the parent of a later one.
      select_by_roulette(scores, statistics, random, classic, before, codes, areas, path);
      for (int k = 0; k < population_size; ++k) {
        const int selected = chromosome_at(wheel, spins[k]);
        // True only for the table's second row, where chromosome 0 owns every slot. This pins the
        // expected parent without relying on the search alone.
        if (r.fitness_values[1] == 0.0) {
          ASSERT_EQ(selected, 0);
        }
        for (int p = 0; p < classic.chromosome_length; ++p) {
          ASSERT_EQ(codes[classic.population_index(k, 0, p)],
                    before[classic.population_index(selected, 0, p)])
              << "row " << k << ", position " << p;
        }
      }
      // Selection must draw the thirty spins and nothing else, or every later operator would see
      // other numbers.
      EXPECT_EQ(random.state(), replay.state());
    }
  }
}

// Populations of other sizes, where the vector forms end on a part group of
// spins and the largest bisect: every path gives
// every row the chromosome chromosome_at finds for its spin.
TEST(selection, every_path_selects_as_chromosome_at_on_wheels_of_other_populations) {
  for (const int population : {65, 100, 333, 512, 513}) {
    experiment_settings settings;
    settings.population = population;
    const experiment e(settings);
    random_generator fitness_draws(static_cast<std::uint32_t>(population));
    fitness_list values(static_cast<std::size_t>(population));
    for (double& value : values) {
      value = random_between(fitness_draws, 0, 30, 0);
    }
    // Guarantees a positive total, so that the wheel has slots whatever the other draws were.
    values[0] = 30.0;
    const fitness_scores scores = scores_of(values);
    const generation_statistics statistics = compute_statistics(scores, e);
    for (const vector_path path : processor_paths()) {
      SCOPED_TRACE("population " + std::to_string(population) + ", " +
                   std::string(vector_path_name(path)));
      random_generator random(43);
      std::vector<stored_code> codes(static_cast<std::size_t>(e.population_length));
      draw_population_codes(random, e, codes);
      const std::vector<stored_code> before = codes;
      breeding_areas areas(e);
      select_by_roulette(scores, statistics, random, e, before, codes, areas, path);
      // The wheel and spins are those the selection left in its areas. The test shows that the
      // rows follow from them on each path; that wheels and spins are right in themselves is left
      // to the tests above.
      const std::span<const int> wheel(areas.wheel.data(), static_cast<std::size_t>(population));
      for (int k = 0; k < population; ++k) {
        const int selected = chromosome_at(wheel, areas.spins[static_cast<std::size_t>(k)]);
        // Compares the whole of row k, up to where row k + 1 would begin.
        ASSERT_TRUE(std::equal(codes.begin() + e.population_index(k, 0, 0),
                               codes.begin() + e.population_index(k + 1, 0, 0),
                               before.begin() + e.population_index(selected, 0, 0)))
            << "row " << k;
      }
    }
  }
}

// The first code of a symbol, counted along the alphabet's rows: "A" is 4.
int first_code(char symbol) {
  int code = 1;
  for (const alphabet_row& row : alphabet) {
    if (row.symbol == symbol) {
      return code;
    }
    // A symbol can have several codes: "A" has 5 as well as 4, so each row moves the count on by
    // all its codes.
    code += row.codes;
  }
  // Codes start at 1, so 0 equals none of them and a symbol outside the alphabet fails the
  // comparison.
  return 0;
}

// Gives each test a drawn population and recorded best chromosomes for generations 0 to 2, all
// different, so that a row taken from the wrong generation shows.
class elitism : public ::testing::Test {
 protected:
  void SetUp() override {
    random_generator random(43);
    draw_population(random, classic, population_);
    record(0, "AACRuputu ARNuuuuuu Atuuuuuuu");
    record(1, "Cpuuuuuuu NARuuuuuu AANCtpppp");
    record(2, "RRuuuuuuu CRpuuuuuu ACNpppppp");
  }
  // Writes a chromosome into the records, skipping the spaces that part its genes for the reader.
  // The text must have exactly as many symbols as a chromosome: more would run past the record,
  // fewer would leave its end unwritten.
  void record(int generation, std::string_view genes) {
    int n = 0;
    for (const char symbol : genes) {
      if (symbol != ' ') {
        records_.best_chromosome(generation)[n++] = symbol;
      }
    }
  }

  population_store population_{classic};
  run_records records_{classic};
};

TEST_F(elitism, the_previous_best_returns_as_row_zero_with_a_as_code_four) {
  struct row {
    int generation;
    int recorded_row;
  };
  // The recorded row is one less than the generation. The generations are not taken in order, so
  // an elite left from the call before cannot pass for the right one.
  for (const row r : {row{1, 0}, row{3, 2}, row{2, 1}}) {
    SCOPED_TRACE(r.generation);
    // Row 0 as breeding left it, with "A" carried as code 5.
    population_.change_codes(
        [](population_codes codes) { std::fill_n(codes.begin(), classic.chromosome_length, 5); });
    // Taken after row 0 was overwritten, for comparing the rows that must not change.
    const population_store before = population_;
    insert_elite(r.generation, records_, population_);
    const chromosome_symbols best = std::as_const(records_).best_chromosome(r.recorded_row);
    for (int p = 0; p < classic.chromosome_length; ++p) {
      EXPECT_EQ(population_.symbols()[p], best[p]) << p;
      // No symbol has 5 as its first code, so a position whose code was not rewritten fails here,
      // even where the symbol is "A".
      EXPECT_EQ(population_.codes()[p], first_code(best[p])) << p;
    }
    // Starts at row 1: only row 0 may be replaced, in codes and symbols alike.
    for (int n = classic.chromosome_length; n < classic.population_length; ++n) {
      ASSERT_EQ(population_.codes()[n], before.codes()[n]) << n;
      ASSERT_EQ(population_.symbols()[n], before.symbols()[n]) << n;
    }
  }
}

// Generation 0 has no generation before it to take a best from, so the whole store must stay
// equal, although records exist.
TEST_F(elitism, generation_zero_keeps_its_row_zero) {
  const population_store before = population_;
  insert_elite(0, records_, population_);
  EXPECT_EQ(population_, before);
}

}  // namespace
}  // namespace stackgep
