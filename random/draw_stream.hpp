// A sequence of single draws of different kinds taken from the generator: the
// same values and the same raw draws as calling random_between and making
// runs of different values on it one after another. With vectors the
// coming draws are looked at 64 at a time (vector_draws::draw_window), so that
// one draw waits on the one before only through the position it stopped at.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "platform/wide_vectors.hpp"
#include "random/draw_runs.hpp"
#include "random/generator.hpp"
#include "random/vector_draws.hpp"

namespace stackgep {

class draw_stream;

// Opens a stream of draws on `random`, hands it to `draw` and closes it: the
// generator then resumes right after the last draw the stream consumed. This
// is the only way to open a stream, and what runs on it is handed the stream
// alone: a draw from the generator itself while the stream is open would be
// overwritten when the stream closes (on the vector path), so the code that
// runs inside a stream has no generator to draw from.
template <typename Draw>
void with_draw_stream(random_generator& random, Draw&& draw);

class draw_stream {
 public:
  ~draw_stream() {
    if (wide_) {
      random_.seed_random(vector_draws::window_state(window_));
    }
  }

  draw_stream(const draw_stream&) = delete;
  draw_stream& operator=(const draw_stream&) = delete;

  // random_between(random, lo, hi, 0): lo <= hi, and the range must hold a
  // value that the decimal magnitude of hi can produce.
  int between(int lo, int hi) noexcept {
    if (hi > largest_drawn_bound) {
      return 0;
    }
    if (wide_) {
      // Reduced draws are never negative, so a negative lower bound admits
      // exactly what 0 does.
      return vector_draws::window_between(window_, vector_draws::magnitude_class_of(hi),
                                          std::max(lo, 0), hi);
    }
    return random_between(random_, lo, hi, 0);
  }

  // Fills `values` with the first values.size() different values in 0..last
  // that random_between(random, 0, last, ...) draws in turn, in that order.
  // 0 <= last < 32768 and values.size() <= last + 1.
  void distinct(int last, std::span<int> values) noexcept {
    if (last >= word_bits) {
      distinct_beyond_a_word(last, values);
      return;
    }
    if (wide_) {
      vector_draws::window_distinct(window_, magnitude_of(last), last, values.data(),
                                    static_cast<int>(values.size()));
      return;
    }
    scalar_draws::distinct(random_, last, values);
  }

 private:
  explicit draw_stream(random_generator& random) noexcept
      : random_(random), wide_(vectors_in_use() != vector_path::none) {
    if (wide_) {
      vector_draws::open_window(window_, vectors_in_use(), random.state());
    }
  }

  template <typename Draw>
  friend void with_draw_stream(random_generator& random, Draw&& draw);

  // The runs of different values for a range of up to 32 values keep the
  // values taken as the bits of one word.
  static constexpr int word_bits = 32;

  // Runs of different values in ranges beyond one word: with vectors, from
  // the window as far as its draws compared as bytes reach; without them, by
  // scalar_draws; otherwise by their definition, one draw of 0..last after
  // another from the window, each new value kept, in a set of bits as large
  // as the range.
  void distinct_beyond_a_word(int last, std::span<int> values) noexcept {
    if (!wide_) {
      scalar_draws::distinct_beyond_a_word(random_, last, values);
      return;
    }
    if (last <= vector_draws::most_distinct_last) {
      vector_draws::window_distinct_wide(window_, magnitude_of(last), last, values.data(),
                                         static_cast<int>(values.size()));
      return;
    }
    std::array<std::uint64_t, largest_drawn_bound / 64> taken;
    std::fill_n(taken.begin(), last / 64 + 1, std::uint64_t{0});
    for (std::size_t count = 0; count < values.size();) {
      const int r = between(0, last);
      std::uint64_t& word = taken[static_cast<std::size_t>(r / 64)];
      const std::uint64_t bit = std::uint64_t{1} << (r % 64);
      if ((word & bit) == 0) {
        word |= bit;
        values[count++] = r;
      }
    }
  }

  random_generator& random_;
  bool wide_;  // whether the draws come from the window
  vector_draws::draw_window window_;
};

template <typename Draw>
void with_draw_stream(random_generator& random, Draw&& draw) {
  draw_stream draws(random);
  draw(draws);
}

// One run of different values on a stream of its own: see
// draw_stream::distinct.
inline void draw_distinct(random_generator& random, int last, std::span<int> values) noexcept {
  with_draw_stream(random, [last, values](draw_stream& draws) { draws.distinct(last, values); });
}

}  // namespace stackgep
