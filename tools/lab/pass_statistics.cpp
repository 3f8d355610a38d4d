#include "tools/lab/pass_statistics.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "chromosome/alphabet.hpp"

namespace stackgep::lab {

namespace {

// FNV-1a over a chromosome's symbols: only to order them; equal hashes are
// told apart by the symbols.
std::uint64_t symbols_hash(const char* symbols, int length) noexcept {
  std::uint64_t hash = 14695981039346656037ull;
  for (int i = 0; i < length; ++i) {
    hash = (hash ^ static_cast<unsigned char>(symbols[i])) * 1099511628211ull;
  }
  return hash;
}

}  // namespace

int expressed_length(std::span<const char> gene) noexcept {
  int waiting = 1;
  int read = 0;
  while (waiting > 0 && read < static_cast<int>(gene.size())) {
    waiting += arity_of(gene[static_cast<std::size_t>(read)]) - 1;
    ++read;
  }
  return read;
}

int distinct_chromosomes(std::span<const char> symbols, population_shape shape) {
  const int length = shape.chromosome_length();
  struct entry {
    std::uint64_t hash;
    const char* symbols;
  };
  std::vector<entry> entries(static_cast<std::size_t>(shape.chromosomes));
  for (int c = 0; c < shape.chromosomes; ++c) {
    const char* first = symbols.data() + static_cast<std::ptrdiff_t>(c) * length;
    entries[static_cast<std::size_t>(c)] = {symbols_hash(first, length), first};
  }
  const auto size = static_cast<std::size_t>(length);
  std::sort(entries.begin(), entries.end(), [size](const entry& a, const entry& b) {
    return a.hash != b.hash ? a.hash < b.hash : std::memcmp(a.symbols, b.symbols, size) < 0;
  });
  int distinct = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i == 0 || entries[i].hash != entries[i - 1].hash ||
        std::memcmp(entries[i].symbols, entries[i - 1].symbols, size) != 0) {
      ++distinct;
    }
  }
  return distinct;
}

int distinct_chromosomes_by_set(std::span<const char> symbols, population_shape shape) {
  const auto length = static_cast<std::size_t>(shape.chromosome_length());
  std::set<std::string> seen;
  for (int c = 0; c < shape.chromosomes; ++c) {
    seen.emplace(symbols.data() + static_cast<std::size_t>(c) * length, length);
  }
  return static_cast<int>(seen.size());
}

pass_statistics statistics_of_pass(std::span<const double> fitness, std::span<const char> symbols,
                                   population_shape shape, double max_fitness) {
  pass_statistics s;
  const auto count = fitness.size();
  if (count == 0) {
    return s;
  }
  std::vector<double> sorted(fitness.begin(), fitness.end());
  std::sort(sorted.begin(), sorted.end());
  s.fitness_min = sorted.front();
  s.fitness_max = sorted.back();
  s.fitness_median =
      count % 2 == 1 ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2.0;
  double sum = 0.0;
  for (const double value : fitness) {
    sum += value;
    s.perfect_count += value == max_fitness ? 1 : 0;
  }
  const auto n = static_cast<double>(count);
  s.fitness_mean = sum / n;
  double squares = 0.0;
  for (const double value : fitness) {
    squares += (value - s.fitness_mean) * (value - s.fitness_mean);
  }
  s.fitness_sd = std::sqrt(squares / n);
  s.distinct_chromosomes = distinct_chromosomes(symbols, shape);
  std::int64_t expressed = 0;
  for (int g = 0; g < shape.chromosomes * shape.genes; ++g) {
    expressed += expressed_length(symbols.subspan(
        static_cast<std::size_t>(g) * static_cast<std::size_t>(shape.gene_length),
        static_cast<std::size_t>(shape.gene_length)));
  }
  s.mean_expressed_size = static_cast<double>(expressed) / static_cast<double>(shape.chromosomes);
  return s;
}

}  // namespace stackgep::lab
