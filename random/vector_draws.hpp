// Runs of draws made sixteen at a time in 512-bit vector registers or eight
// at a time in 256-bit ones, on processors that have them: every routine
// takes the path (avx2 or avx512, never none) whose form it runs, one of
// those the processor has (platform/wide_vectors.hpp). Each routine starts
// from a generator state, consumes exactly the raw draws that drawing one
// value at a time would consume, and leaves the state right after the last of
// them. The draws that follow it are only looked at, never consumed.
//
// Every coming state is computed from the starting state by a jump, so the
// sixteen lanes are independent; only the decisions that depend on earlier
// accepted draws are made in order, once per accepted value and not once per
// raw draw.
#pragma once

#include <array>
#include <cstdint>

#include "platform/wide_vectors.hpp"
#include "random/sized_order.hpp"

namespace stackgep::vector_draws {

// Fills values[0..count) with draws reduced modulo `magnitude` (10, 100, 1000,
// 10000 or 32768) that lie in lo..hi, skipping the others. lo <= hi, and the
// range must hold a value the magnitude can produce.
void run_between(vector_path path, std::uint32_t& state, int magnitude, int lo, int hi, int* values,
                 int count) noexcept;

// For each k in turn, draws reduced modulo 10 until one lies in the bit set
// sets[places[k]] (bit v for value v, v in 0..9) and differs from
// out[places[k]], and stores it there: a place named again starts from the
// value its last draw stored. Every set must hold a value 0..9 other than the
// one at its place.
void change_runs(vector_path path, std::uint32_t& state, const int* places,
                 const std::uint16_t* sets, std::uint8_t* out, int count) noexcept;

// Fills orders[0..count) with one sized order after another. An order whose
// draws reach beyond the 64 draws after its first is drawn one draw at a
// time.
void sized_orders(vector_path path, std::uint32_t& state, sized_order* orders, int count) noexcept;

// The coming draws of a generator, 64 at a time, for a sequence of single
// draws of different kinds: the state before them and each draw's value reduced
// to each decimal magnitude. A draw is then a search for the first lane from
// `next` on whose value lies in a range, so one draw waits on the one before
// only through that lane number.
struct draw_window {
  static constexpr int size = 64;
  // Magnitude classes: modulo 10, 100, 1000, 10000, and the raw value.
  static constexpr int classes = 5;

  // The values reduced in classes 0..classes_ready - 1. A window starts with
  // the first two classes (opening_classes) and widens when a draw asks for
  // a coarser one; refills then reduce every class asked for so far.
  alignas(64) std::array<std::array<std::uint16_t, size>, classes> reduced;
  // The raw values of the next window's draws, worked out by each refill for
  // the next one: a refill then reduces values it already has, and does not
  // wait for the multiplies that make its states.
  alignas(64) std::array<std::uint16_t, size> raw_ahead;
  int classes_ready;
  // Every stream of a generation draws chromosomes of its population, modulo
  // 100 for populations of more than ten: reducing that class from the start
  // costs less than widening to it at the stream's first such draw.
  static constexpr int opening_classes = 2;
  // For the small runs of different values: the window's draws equal to each
  // value 0..values_seen in magnitude class seen_class, a bit each. Worked out
  // by the first run that asks for them and kept until the next refill, so
  // that the runs sharing a window look for their values once.
  static constexpr int seen_values = 16;
  alignas(64) std::array<std::uint64_t, seen_values> drawn_as;
  int seen_class;  // -1 when none are worked out for this window's draws
  int values_seen;

  std::uint32_t before;  // the state before the first draw of the window
  int next;              // the first draw not yet consumed
  vector_path path;      // whose forms fill and read the window
};

// Starts a window at `state`, read and refilled by the forms of `path`.
void open_window(draw_window& window, vector_path path, std::uint32_t state) noexcept;

// The state after the last draw consumed from the window.
[[nodiscard]] std::uint32_t window_state(const draw_window& window) noexcept;

// The magnitude class (draw_window::reduced) of the draws for an upper bound
// hi <= 32768: the class of magnitude_of(hi), worked out without a branch, so
// that a bound read from an earlier draw costs no mispredicted jump.
[[nodiscard]] constexpr int magnitude_class_of(int hi) noexcept {
  return static_cast<int>(hi > 9) + static_cast<int>(hi > 99) + static_cast<int>(hi > 999) +
         static_cast<int>(hi > 9999);
}

// One draw reduced in magnitude class `magnitude_class` that lies in lo..hi,
// consuming the draws up to it, as random_between does. 0 <= lo <= hi, and
// the range must hold a value the class's magnitude can produce.
int window_between(draw_window& window, int magnitude_class, int lo, int hi) noexcept;

// Fills values[0..count) with the first `count` different values in 0..last
// among the window's draws reduced modulo `magnitude`, in the order drawn; a
// draw outside the range or equal to an earlier value is skipped. last <= 31,
// and count <= last + 1 values must be reachable.
void window_distinct(draw_window& window, int magnitude, int last, int* values, int count) noexcept;

// window_distinct for wider ranges, 32 <= last <= most_distinct_last (the
// window's draws are compared as bytes, the values beyond it saturated).
inline constexpr int most_distinct_last = 254;
void window_distinct_wide(draw_window& window, int magnitude, int last, int* values,
                          int count) noexcept;

}  // namespace stackgep::vector_draws
