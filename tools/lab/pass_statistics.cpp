/*
 * Reduces one evaluated population to a row of figures: spread of fitness, perfect and distinct
 * chromosomes, and the mean number of symbols expressed. The entry point walks the fitness values
 * twice, then hands the same symbols to the distinct count and, gene by gene, to the expression
 * count. The median and the distinct count each take a fast path suited to small whole fitness
 * values and short chromosomes. Two slower functions, a plain expression walk and a count by set,
 * reach the same results directly. The distinct count keeps its working memory per thread, so
 * calls on different threads share nothing.
 */
#include "tools/lab/pass_statistics.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "chromosome/alphabet.hpp"

namespace stackgep::lab {

namespace {

// Values a histogram counts: every fitness of the classic experiment and
// far beyond.
constexpr int histogram_size = 64;

// A hash of a chromosome's symbols, eight at a time; only to sort them into
// the set, where equal hashes are told apart by the symbols.
std::uint64_t symbols_hash(const char* symbols, std::size_t length) noexcept {
  // The length is part of the start value because the last word may overlap the one before it or
  // be padded with zeros, so the words alone do not tell it.
  std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ length;
  const auto mix = [&hash](std::uint64_t word) {
    // Multiplying carries differences only towards the high bits; the shift below brings them back
    // down before the next word comes in.
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
  };
  std::size_t at = 0;
  for (; at + 8 <= length; at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, symbols + at, 8);
    mix(word);
  }
  if (at < length) {
    // The last eight symbols, some of them read before: a whole word, which
    // the processor loads at once.
    std::uint64_t word = 0;
    // With 11 symbols the loop took 0..7 and this word takes 3..10. Below 8 symbols there is
    // nothing earlier to reread, so the rest of the word stays zero.
    if (length >= 8) {
      std::memcpy(&word, symbols + length - 8, 8);
    } else {
      std::memcpy(&word, symbols, length);
    }
    mix(word);
  }
  return hash;
}

}  // namespace

// Counts the arguments still waited for, starting with the root: each symbol fills one place and
// opens as many as its arity. A two-argument function followed by two terminals takes the count 1,
// 2, 1, 0 and gives 3. The size check ends the walk on a gene that runs out first.
int expressed_length(std::span<const char> gene) noexcept {
  int waiting = 1;
  int read = 0;
  while (waiting > 0 && read < static_cast<int>(gene.size())) {
    waiting += arity_of(gene[static_cast<std::size_t>(read)]) - 1;
    ++read;
  }
  return read;
}

// Once nothing is waited for, `open` is 0 for the rest of the head, so later symbols change
// neither count. Three two-argument functions in a head of 3 leave 4 waiting after 3 read, which
// gives 7. The gene must hold at least `head_length` symbols.
int expressed_length_from_head(std::span<const char> gene, int head_length) noexcept {
  int waiting = 1;
  int read = 0;
  for (int i = 0; i < head_length; ++i) {
    const int open = waiting > 0 ? 1 : 0;
    waiting += open * (arity_of(gene[static_cast<std::size_t>(i)]) - 1);
    read += open;
  }
  // Every symbol of the tail is a terminal: each one still waited for is read.
  return read + waiting;
}

double median_of(std::span<const double> values) {
  const std::size_t count = values.size();
  if (count == 0) {
    return 0.0;
  }
  std::array<int, histogram_size> histogram{};
  bool whole = true;
  for (const double value : values) {
    // A value that does not fit is counted in place 0 merely to keep the index in range; `whole`
    // is then false and the histogram goes unused.
    const bool fits = value >= 0 && value < histogram_size && value == std::floor(value);
    whole = whole && fits;
    histogram[fits ? static_cast<std::size_t>(value) : 0] += 1;
  }
  // The values at places `low` and `high` of the sorted order.
  const std::size_t low = (count - 1) / 2;
  // Four values give places 1 and 2, five give place 2 twice, so one formula serves odd and even
  // counts.
  const std::size_t high = count / 2;
  if (whole) {
    double low_value = 0;
    double high_value = 0;
    std::size_t before = 0;
    for (std::size_t v = 0; v < histogram.size(); ++v) {
      const auto here = static_cast<std::size_t>(histogram[v]);
      // The value v fills the sorted places from `before` up to `before + here`. For 3, 3, 5, 9
      // the value 3 fills places 0 and 1 and 5 fills place 2, so the median is 4.
      if (before <= low && low < before + here) {
        low_value = static_cast<double>(v);
      }
      if (before <= high && high < before + here) {
        high_value = static_cast<double>(v);
        break;
      }
      before += here;
    }
    return (low_value + high_value) / 2.0;
  }
  std::vector<double> sorted(values.begin(), values.end());
  std::sort(sorted.begin(), sorted.end());
  return (sorted[low] + sorted[high]) / 2.0;
}

int distinct_chromosomes(std::span<const char> symbols, population_shape shape) {
  const auto length = static_cast<std::size_t>(shape.chromosome_length());
  // A power of two at least twice the chromosomes, so probes stay short.
  const std::size_t slots = std::bit_ceil(static_cast<std::size_t>(shape.chromosomes) * 2 + 2);
  // There are at least 2 slots, even for no chromosomes, so this is at least 1 and the shift below
  // stays under 64 bits. 100 chromosomes give 256 slots and 8 bits.
  const int slot_bits = std::countr_zero(slots);
  // Kept between calls to spare the allocation. The table must be cleared each time, since its
  // pointers lead into the symbols of an earlier call; old hashes may stay, as one is read only
  // where the table has an entry.
  thread_local std::vector<const char*> table_memory;
  thread_local std::vector<std::uint64_t> hash_memory;
  std::vector<const char*>& table = table_memory;
  std::vector<std::uint64_t>& hashes = hash_memory;
  table.assign(slots, nullptr);
  hashes.resize(slots);
  int distinct = 0;
  for (int c = 0; c < shape.chromosomes; ++c) {
    const char* chromosome = symbols.data() + static_cast<std::size_t>(c) * length;
    const std::uint64_t hash = symbols_hash(chromosome, length);
    // The high bits, which every symbol has stirred.
    for (std::size_t slot = static_cast<std::size_t>(hash >> (64 - slot_bits));;
         slot = (slot + 1) & (slots - 1)) {
      // More slots than chromosomes means a free one is always found, which is what ends the
      // probing.
      if (table[slot] == nullptr) {
        table[slot] = chromosome;
        hashes[slot] = hash;
        ++distinct;
        break;
      }
      if (hashes[slot] == hash && std::memcmp(table[slot], chromosome, length) == 0) {
        break;
      }
    }
  }
  return distinct;
}

// Copies each chromosome into a string of its own, so it depends on no hash.
int distinct_chromosomes_by_set(std::span<const char> symbols, population_shape shape) {
  const auto length = static_cast<std::size_t>(shape.chromosome_length());
  std::set<std::string> seen;
  for (int c = 0; c < shape.chromosomes; ++c) {
    seen.emplace(symbols.data() + static_cast<std::size_t>(c) * length, length);
  }
  return static_cast<int>(seen.size());
}

// `fitness` and `symbols` must describe the same population. Without fitness values the result
// stays all zeros, and no division takes place.
pass_statistics statistics_of_pass(std::span<const double> fitness, std::span<const char> symbols,
                                   population_shape shape, double max_fitness) {
  pass_statistics s;
  const auto count = fitness.size();
  if (count == 0) {
    return s;
  }
  double sum = 0.0;
  s.fitness_min = fitness[0];
  s.fitness_max = fitness[0];
  for (const double value : fitness) {
    sum += value;
    s.fitness_min = std::min(s.fitness_min, value);
    s.fitness_max = std::max(s.fitness_max, value);
    // An exact comparison, without tolerance.
    s.perfect_count += value == max_fitness ? 1 : 0;
  }
  const auto n = static_cast<double>(count);
  s.fitness_mean = sum / n;
  double squares = 0.0;
  for (const double value : fitness) {
    squares += (value - s.fitness_mean) * (value - s.fitness_mean);
  }
  s.fitness_sd = std::sqrt(squares / n);
  s.fitness_median = median_of(fitness);
  s.distinct_chromosomes = distinct_chromosomes(symbols, shape);
  std::int64_t expressed = 0;
  const auto gene_length = static_cast<std::size_t>(shape.gene_length);
  // Genes lie without gaps across chromosomes, so one index reaches them all: with 3 genes each,
  // gene 4 is the second gene of the second chromosome.
  for (int g = 0; g < shape.chromosomes * shape.genes; ++g) {
    expressed += expressed_length_from_head(
        symbols.subspan(static_cast<std::size_t>(g) * gene_length, gene_length), shape.head_length);
  }
  s.mean_expressed_size = static_cast<double>(expressed) / static_cast<double>(shape.chromosomes);
  return s;
}

}  // namespace stackgep::lab
