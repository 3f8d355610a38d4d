// Every size and event count of the classic experiment, in one place: the
// defaults of the experiment settings (settings/experiment.hpp). A value that
// follows from others is computed from them here; a value that is only tied
// to a classic size without following from it says so.
#pragma once

#include <array>

namespace stackgep::classic {

// A program start: independent runs of at most this many generations.
inline constexpr int run_count = 100;
inline constexpr int generation_count = 100;

// The population: chromosomes of genes, each a head and a tail.
inline constexpr int population_size = 30;
inline constexpr int gene_count = 3;
inline constexpr int head_length = 4;
// Room for every terminal a head of functions of at most two arguments can
// ask for: head_length x (2 - 1) + 1. chromosome/alphabet.hpp checks the
// alphabet's largest arity against it.
inline constexpr int tail_length = head_length + 1;
inline constexpr int gene_length = head_length + tail_length;
inline constexpr int chromosome_length = gene_count * gene_length;
inline constexpr int population_length = population_size * chromosome_length;
inline constexpr int gene_total = population_size * gene_count;

// Fitness cases: random starting stacks and, last, the empty stack.
inline constexpr int case_count = 10;
inline constexpr int random_case_count = case_count - 1;
// Points of a case that ends with the whole word on the stack, the most a
// case scores (evaluation/scoring.hpp).
inline constexpr int solved_case_points = 3;
inline constexpr int max_fitness = solved_case_points * case_count;

// A do-until loop that has not ended after this many iterations fails.
inline constexpr int du_iteration_limit = 20;

// A first generation breeds only with this many chromosomes of positive
// fitness, otherwise it is refilled. Half the classic population; other
// populations default to half theirs (settings/experiment.cpp).
inline constexpr int viable_minimum = 15;

// The roulette wheel's nominal number of slots. Ten per chromosome of the
// classic population; other populations default to ten per chromosome
// (settings/experiment.cpp).
inline constexpr double wheel_size = 300.0;

// Events of one breeding, fixed numbers rather than rates: chromosomes per
// transposition, mutation points over the whole population (two per
// chromosome), the pairs of one-point recombination, and the pairs that
// exchange a gene (20 of the classic 30 chromosomes). Other populations
// default to the same shares (settings/experiment.cpp).
inline constexpr int transposed_chromosomes = 3;
inline constexpr int mutation_points = 60;
inline constexpr int one_point_pairs = 1;
inline constexpr int gene_recombination_pairs = 10;

// Transposon lengths chosen by a draw of 1..3, for root insertion and for
// insertion; every one is a single symbol.
inline constexpr int transposon_length_choices = 3;
using transposon_lengths = std::array<int, transposon_length_choices>;
inline constexpr transposon_lengths root_transposon_lengths = {1, 1, 1};
inline constexpr transposon_lengths insertion_transposon_lengths = {1, 1, 1};

// Limits that the engine's data layout puts on the sizes above.
static_assert(population_size <= 32,
              "distinct chromosomes are drawn as bits of one word (random/draw_stream.hpp)");
static_assert(2 * gene_recombination_pairs <= population_size,
              "every pair of gene recombination takes two distinct chromosomes");
static_assert(transposed_chromosomes <= population_size);
static_assert(random_case_count >= 0);

}  // namespace stackgep::classic
