#include "evaluation/every_state_run.hpp"

#include <algorithm>

#include "blockworld/operations.hpp"
#include "platform/wide_vector_code.hpp"

namespace stackgep {

namespace {

// One state in each byte lane; the states beyond the last and the state
// without a stack are lanes that never run.
constexpr int lane_count = 64;
static_assert(stack_state_count <= lane_count);

// The symbol that reads a sensor.
constexpr char symbol_reading(sensor read) {
  char found = 0;
  for (const alphabet_row& row : alphabet) {
    found = row.reads == read && row.codes > 0 ? row.symbol : found;
  }
  return found;
}

constexpr char current_stack_symbol = symbol_reading(sensor::current_stack);
constexpr char top_correct_symbol = symbol_reading(sensor::top_correct_block);
constexpr char next_needed_symbol = symbol_reading(sensor::next_needed_block);

// Room for a gene's slots in lanes: a gene needing more runs state by state.
// A gene of head h computes at most one value per symbol read in each of at
// most 4 h + 1 walks, (4 h + 1)(2 h + 1): 325 at head 6, 703 at head 9.
constexpr int lane_slot_room = 512;

// A compiled gene's plans as plain arrays, for the lane forms.
struct lane_program {
  const walk_step* steps;
  const compiled_loop* loops;
  int loop_count;
  step_range gene_walk;
  const char* constants;
  int constant_count;
};

// The lanes' stacks before the run, and the state index of a stack's first
// correct run by its height (in each 16-byte part, for a byte shuffle).
struct lane_start {
  alignas(64) std::uint8_t height[lane_count];
  alignas(64) std::uint8_t correct[lane_count];
  alignas(64) std::uint8_t exists[lane_count];
  alignas(64) std::uint8_t first_of_height[lane_count];
};

const lane_start& lanes_at_start() noexcept {
  static const lane_start start = [] {
    static_assert(stack_capacity < 16, "heights index a 16-byte table");
    lane_start table{};
    for (int lane = 0; lane < lane_count; ++lane) {
      const bool state = lane < stack_state_count;
      const state_stack s = stack_in_state(state ? lane : 0);
      table.height[lane] = static_cast<std::uint8_t>(s.height);
      table.correct[lane] = static_cast<std::uint8_t>(s.correct);
      table.exists[lane] = state && representative_worlds()[lane].exists ? 1 : 0;
      const int height = lane % 16;
      table.first_of_height[lane] =
          static_cast<std::uint8_t>(height <= stack_capacity ? state_index(height, 0) : 0);
    }
    return table;
  }();
  return start;
}

STACKGEP_WIDE_VECTORS_BEGIN

namespace wide {

// The 64 lanes in one 512-bit register, masks in a mask register.
using lanes = __m512i;
using lane_mask = __mmask64;

inline lanes load(const std::uint8_t* from) noexcept {
  return _mm512_load_si512(static_cast<const void*>(from));
}
inline void store(std::uint8_t* to, lanes x) noexcept {
  _mm512_store_si512(static_cast<void*>(to), x);
}
inline lanes splat(char value) noexcept { return _mm512_set1_epi8(value); }
inline lane_mask equal(lanes x, lanes y) noexcept { return _mm512_cmpeq_epi8_mask(x, y); }
inline lane_mask both(lane_mask a, lane_mask b) noexcept { return a & b; }
inline lane_mask either(lane_mask a, lane_mask b) noexcept { return a | b; }
inline lane_mask but_not(lane_mask a, lane_mask b) noexcept { return a & ~b; }
inline bool any(lane_mask a) noexcept { return a != 0; }
inline lanes choose(lane_mask where, lanes set, lanes otherwise) noexcept {
  return _mm512_mask_blend_epi8(where, otherwise, set);
}
inline lanes minus_one(lanes x, lane_mask where) noexcept {
  return _mm512_mask_sub_epi8(x, where, x, _mm512_set1_epi8(1));
}
inline lanes plus_one(lanes x, lane_mask where) noexcept {
  return _mm512_mask_add_epi8(x, where, x, _mm512_set1_epi8(1));
}
inline lanes lower(lanes x, lanes y) noexcept { return _mm512_min_epu8(x, y); }
inline lanes plus(lanes x, lanes y) noexcept { return _mm512_add_epi8(x, y); }
inline lanes look_up(lanes table, lanes index) noexcept {
  return _mm512_shuffle_epi8(table, index);
}

#include "evaluation/every_state_lanes.inc"

}  // namespace wide

STACKGEP_WIDE_VECTORS_END

STACKGEP_AVX2_VECTORS_BEGIN

namespace avx2 {

// The 64 lanes in two 256-bit registers, masks as lanes of all ones or
// zeros.
struct lanes {
  __m256i low;
  __m256i high;
};
using lane_mask = lanes;

inline lanes load(const std::uint8_t* from) noexcept {
  return lanes{_mm256_load_si256(reinterpret_cast<const __m256i*>(from)),
               _mm256_load_si256(reinterpret_cast<const __m256i*>(from + 32))};
}
inline void store(std::uint8_t* to, lanes x) noexcept {
  _mm256_store_si256(reinterpret_cast<__m256i*>(to), x.low);
  _mm256_store_si256(reinterpret_cast<__m256i*>(to + 32), x.high);
}
inline lanes splat(char value) noexcept {
  return lanes{_mm256_set1_epi8(value), _mm256_set1_epi8(value)};
}
inline lane_mask equal(lanes x, lanes y) noexcept {
  return lanes{_mm256_cmpeq_epi8(x.low, y.low), _mm256_cmpeq_epi8(x.high, y.high)};
}
inline lane_mask both(lane_mask a, lane_mask b) noexcept {
  return lanes{_mm256_and_si256(a.low, b.low), _mm256_and_si256(a.high, b.high)};
}
inline lane_mask either(lane_mask a, lane_mask b) noexcept {
  return lanes{_mm256_or_si256(a.low, b.low), _mm256_or_si256(a.high, b.high)};
}
inline lane_mask but_not(lane_mask a, lane_mask b) noexcept {
  return lanes{_mm256_andnot_si256(b.low, a.low), _mm256_andnot_si256(b.high, a.high)};
}
inline bool any(lane_mask a) noexcept {
  return _mm256_testz_si256(_mm256_or_si256(a.low, a.high), _mm256_or_si256(a.low, a.high)) == 0;
}
inline lanes choose(lane_mask where, lanes set, lanes otherwise) noexcept {
  return lanes{_mm256_blendv_epi8(otherwise.low, set.low, where.low),
               _mm256_blendv_epi8(otherwise.high, set.high, where.high)};
}
// A mask lane is -1 where set: adding it takes one away.
inline lanes minus_one(lanes x, lane_mask where) noexcept {
  return lanes{_mm256_add_epi8(x.low, where.low), _mm256_add_epi8(x.high, where.high)};
}
inline lanes plus_one(lanes x, lane_mask where) noexcept {
  return lanes{_mm256_sub_epi8(x.low, where.low), _mm256_sub_epi8(x.high, where.high)};
}
inline lanes lower(lanes x, lanes y) noexcept {
  return lanes{_mm256_min_epu8(x.low, y.low), _mm256_min_epu8(x.high, y.high)};
}
inline lanes plus(lanes x, lanes y) noexcept {
  return lanes{_mm256_add_epi8(x.low, y.low), _mm256_add_epi8(x.high, y.high)};
}
inline lanes look_up(lanes table, lanes index) noexcept {
  return lanes{_mm256_shuffle_epi8(table.low, index.low),
               _mm256_shuffle_epi8(table.high, index.high)};
}

#include "evaluation/every_state_lanes.inc"

}  // namespace avx2

STACKGEP_AVX2_VECTORS_END

// The definition: each state's stack run by itself.
void outcomes_state_by_state(compiled_gene& gene, int iteration_limit,
                             state_outcomes outcomes) noexcept {
  for (int state = 0; state < stack_state_count; ++state) {
    if (!representative_worlds()[state].exists) {
      outcomes[state] = unknown_state;
      continue;
    }
    state_stack s = stack_in_state(state);
    outcomes[state] = gene.run(s, iteration_limit, loop_ending::on_repeat)
                          ? static_cast<std::uint8_t>(state_of(s))
                          : failed_state;
  }
}

}  // namespace

bool runs_in_lanes(const compiled_gene& gene) noexcept {
  return constant_slot_room + gene.computed_count() <= lane_slot_room;
}

void outcomes_on_every_state(compiled_gene& gene, int iteration_limit, vector_path path,
                             state_outcomes outcomes) noexcept {
  if (path == vector_path::none || !runs_in_lanes(gene)) {
    outcomes_state_by_state(gene, iteration_limit, outcomes);
    return;
  }
  const lane_program program{gene.steps(),     gene.loops(),     gene.loop_count(),
                             gene.gene_walk(), gene.constants(), gene.constant_count()};
  alignas(64) std::uint8_t lane_outcomes[lane_count];
  if (path == vector_path::avx512) {
    wide::run_on_every_state(program, lanes_at_start(), iteration_limit, lane_outcomes);
  } else {
    avx2::run_on_every_state(program, lanes_at_start(), iteration_limit, lane_outcomes);
  }
  std::copy(lane_outcomes, lane_outcomes + stack_state_count, outcomes.begin());
}

}  // namespace stackgep
