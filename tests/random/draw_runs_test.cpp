#include "random/draw_runs.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "random/draw_stream.hpp"
#include "support/draws.hpp"

namespace stackgep {
namespace {

// What a run leaves: its values and the generator state after it.
struct run_result {
  std::vector<int> values;
  std::uint32_t state;

  // Covers both members, so one EXPECT_EQ on two results checks the values and the final state
  // together.
  bool operator==(const run_result&) const = default;
};

using run_maker = std::function<void(random_generator&, std::vector<int>&)>;

// Runs `make` from `seed` on a generator of its own.
run_result run_from(std::uint32_t seed, std::size_t count, const run_maker& make) {
  random_generator random(seed);
  // -1 lies outside every range drawn here, so a place that a routine leaves unwritten shows up as
  // a difference.
  std::vector<int> values(count, -1);
  make(random, values);
  return {values, random.state()};
}

// A vector routine's form on one path, from a bare state.
using vector_maker = std::function<void(vector_path, std::uint32_t&, std::vector<int>&)>;

// `make` on `path` starting from the state of `random`.
run_maker on_state(const vector_maker& make, vector_path path) {
  // Both captures are copies, since the returned maker is used after the caller's loop over the
  // paths has moved on.
  return [make, path](random_generator& random, std::vector<int>& values) {
    std::uint32_t state = random.state();
    make(path, state, values);
    // Without this write-back the generator would still hold the seed, and the state comparison in
    // run_from's result would fail.
    random.seed_random(state);
  };
}

// The plain definition: one raw draw at a time, reduced to the decimal
// magnitude of `hi`.
int next_reduced(random_generator& random, int hi) {
  // The result can still lie above `hi`: with `hi` 29 a raw draw of 12345 becomes 45. Callers have
  // to reject such values and draw again.
  return reduce_draw(random.draw_rand(), hi);
}

const std::uint32_t seeds[] = {0u, 1u, 2u, 12345u, 0x9E3779B9u, 0xFFFFFFFFu};

// Every way of making the run must equal the plain definition, for every
// seed. The vector routines are checked only where the processor has them.
void expect_same_runs(const std::string& shows, std::size_t count, const run_maker& plain,
                      const std::vector<std::pair<std::string, run_maker>>& ways) {
  for (const std::uint32_t seed : seeds) {
    // The plain run is made once per seed and serves as the reference for all the ways.
    const run_result expected = run_from(seed, count, plain);
    for (const auto& [name, make] : ways) {
      EXPECT_EQ(run_from(seed, count, make), expected)
          << shows << ": " << name << ", seed " << seed;
    }
  }
}

// The scalar form, the dispatched one (the path in use), and the vector form
// of every path the processor has.
std::vector<std::pair<std::string, run_maker>> available_ways(run_maker scalar,
                                                              const vector_maker& vector,
                                                              run_maker dispatched) {
  std::vector<std::pair<std::string, run_maker>> ways = {{"scalar", std::move(scalar)},
                                                         {"dispatched", std::move(dispatched)}};
  for (const vector_path path : processor_paths()) {
    // `none` gets no vector entry. If the processor lists no other path, the scalar and dispatched
    // ways are all that is compared.
    if (path != vector_path::none) {
      ways.emplace_back(std::string(vector_path_name(path)), on_state(vector, path));
    }
  }
  return ways;
}

TEST(draw_runs, runs_of_ranged_draws_equal_the_draws_one_at_a_time) {
  struct row {
    const char* shows;
    int lo;
    int hi;
    std::size_t count;
  };
  // `hi` sets the modulus, and the range decides how many reduced draws survive. With 10..11 about
  // two draws in a hundred pass, so 40 values take around 2000 raw draws, while 0..9 accepts each
  // one. The odd counts 1, 17 and 33 cannot fill whole blocks of an even number of lanes.
  const row rows[] = {
      {"mutation points", 1, 810, 60},
      {"wheel spins", 1, 287, 30},
      {"a two-value range of two digits, across many blocks", 10, 11, 40},
      {"every draw accepted", 0, 9, 70},
      {"a single value, once", 4, 4, 1},
      {"four-digit bounds", 1, 9999, 33},
      {"the raw draw", 100, 32768, 17},
  };
  for (const row& r : rows) {
    const run_maker plain = [r](random_generator& random, std::vector<int>& values) {
      for (int& value : values) {
        // A rejected draw still advances the generator, so the bulk forms must count it too. For
        // 1..810 a raw draw of 12345 gives 345 and is kept; 5900 gives 900 and is drawn again.
        do {
          value = next_reduced(random, r.hi);
        } while (value < r.lo || value > r.hi);
      }
    };
    expect_same_runs(r.shows, r.count, plain,
                     available_ways(
                         [r](random_generator& random, std::vector<int>& values) {
                           scalar_draws::run_between(random, r.lo, r.hi, values);
                         },
                         [r](vector_path path, std::uint32_t& state, std::vector<int>& values) {
                           // The vector form takes the magnitude separately from the bounds. It
                           // has to come from the same `hi`, or the values would be reduced
                           // differently from the plain run.
                           vector_draws::run_between(path, state, magnitude_of(r.hi), r.lo, r.hi,
                                                     values.data(),
                                                     static_cast<int>(values.size()));
                         },
                         [r](random_generator& random, std::vector<int>& values) {
                           // The 0 is the value to fall back on when `hi` is above 32768, which no
                           // row here reaches.
                           random_run_between(random, r.lo, r.hi, 0, values);
                         }));
  }
}

TEST(draw_runs, distinct_draws_keep_the_first_of_each_value_in_range) {
  struct row {
    const char* shows;
    int last;
    std::size_t count;
  };
  const row rows[] = {
      {"every position of a nine-letter word", 8, 9},
      {"all of the widest range of sixteen-bit lanes", 15, 16},
      {"a few of thirteen, a draw of a hundred", 12, 4},
      {"the narrowest range of thirty-two-bit lanes", 16, 17},
      {"three chromosomes of thirty", 29, 3},
      {"a pair", 29, 2},
      {"all thirty, the last ones rare", 29, 30},
      {"the widest set", 31, 32},
      {"one value of one", 0, 1},
  };
  // Each run also after other draws that leave the window partway into a
  // block of the vector routine.
  for (const row& r : rows) {
    for (const int skipped : {0, 3, 13}) {
      const auto skip = [skipped](random_generator& random) {
        for (int n = 0; n < skipped; ++n) {
          random.draw_rand();
        }
      };
      const run_maker plain = [r, skip](random_generator& random, std::vector<int>& values) {
        skip(random);
        std::vector<bool> taken(static_cast<std::size_t>(r.last) + 1, false);
        for (int& value : values) {
          do {
            value = next_reduced(random, r.last);
          } while (value > r.last || taken[static_cast<std::size_t>(value)]);
          taken[static_cast<std::size_t>(value)] = true;
        }
      };
      expect_same_runs(
          std::string(r.shows) + ", after " + std::to_string(skipped) + " draws", r.count, plain,
          available_ways(
              [r, skip](random_generator& random, std::vector<int>& values) {
                skip(random);
                scalar_draws::distinct(random, r.last, values);
              },
              [r, skipped](vector_path path, std::uint32_t& state, std::vector<int>& values) {
                vector_draws::draw_window window;
                vector_draws::open_window(window, path, state);
                for (int n = 0; n < skipped; ++n) {
                  vector_draws::window_between(window, vector_draws::magnitude_class_of(32767), 0,
                                               32767);
                }
                vector_draws::window_distinct(window, magnitude_of(r.last), r.last, values.data(),
                                              static_cast<int>(values.size()));
                state = vector_draws::window_state(window);
              },
              [r, skip](random_generator& random, std::vector<int>& values) {
                skip(random);
                draw_distinct(random, r.last, values);
              }));
    }
  }
}

// Allowed draws made through `draw`, which stores them at places in reverse
// order, read back in the order drawn.
template <typename Draw>
void through_reversed_places(std::vector<int>& values, Draw draw) {
  const std::size_t count = values.size();
  std::vector<int> places(count);
  for (std::size_t k = 0; k < count; ++k) {
    // For three values the places are 2, 1, 0: the first draw lands in out[2] and is read back
    // first. A routine that ignored the places would return the values reversed.
    places[k] = static_cast<int>(count - 1 - k);
  }
  // 0xFF is no digit, so a place never written reads back as 255.
  std::vector<std::uint8_t> out(count, 0xFF);
  draw(places, out);
  for (std::size_t k = 0; k < count; ++k) {
    values[k] = out[static_cast<std::size_t>(places[k])];
  }
}

TEST(draw_runs, allowed_draws_wait_for_a_value_of_their_own_set) {
  // Sets from single rare values to all ten, many of them in one run.
  std::vector<unsigned> mixed;
  for (unsigned k = 0; k < 300; ++k) {
    // Bit v of a set allows the digit v. The product wraps modulo 2^32 and scatters the bits: k =
    // 1 gives 755, which allows 0, 1, 4, 5, 6, 7 and 9.
    const unsigned set = (k * 2654435761u >> 7) & 0x3FFu;
    // An empty set would keep the draw waiting forever, so it is replaced by a single digit; k = 0
    // gets digit 0 alone.
    mixed.push_back(set == 0 ? 1u << (k % 10) : set);
  }
  struct row {
    const char* shows;
    std::vector<unsigned> sets;
  };
  // 0x1FE allows 1..8 and 0x1C0 allows 6..8. Clearing one bit in each leaves 1, 2, 4..8 for the
  // first draw and 6, 8 for the second.
  const row rows[] = {
      {"a head and a tail position", {0x1FEu & ~(1u << 3), 0x1C0u & ~(1u << 7)}},
      {"the digit 9 only, many times over", std::vector<unsigned>(40, 1u << 9)},
      {"any digit", std::vector<unsigned>(130, 0x3FFu)},
      {"mixed sets", mixed},
  };
  for (const row& r : rows) {
    const std::vector<unsigned>& sets = r.sets;
    const run_maker plain = [&sets](random_generator& random, std::vector<int>& values) {
      for (std::size_t k = 0; k < values.size(); ++k) {
        do {
          values[k] = next_reduced(random, 9);
        } while (((sets[k] >> values[k]) & 1u) == 0);
      }
    };
    expect_same_runs(r.shows, sets.size(), plain,
                     {{"scalar", [&sets](random_generator& random, std::vector<int>& values) {
                         through_reversed_places(values, [&](const std::vector<int>& places,
                                                             std::vector<std::uint8_t>& out) {
                           // sets[k] belongs to the k-th draw, not to place k; the reversed places
                           // tell the two apart.
                           draw_allowed(random, sets, places, out);
                         });
                       }}});
  }
}

// Changes: each place named in turn takes a drawn value of its set other than
// the one there, places named again (one right after the other among them)
// starting from the value drawn before. The values there at first include
// values outside every set (0, 9, 200).
TEST(draw_runs, changes_wait_for_another_value_of_their_place) {
  constexpr int place_count = 40;
  std::vector<std::uint16_t> sets(place_count);
  std::vector<std::uint8_t> first_codes(place_count);
  for (int p = 0; p < place_count; ++p) {
    const unsigned mixed = (static_cast<unsigned>(p) * 2654435761u >> 9) & 0x3FFu;
    // The mixed sets get the digits 0 and 9 added, so each set holds at least two values. With
    // only one, a place already holding it could never change.
    const unsigned set = p % 4 == 0 ? 0x1FEu : p % 4 == 1 ? 0x1C0u : mixed | 0x201u;
    sets[static_cast<std::size_t>(p)] = static_cast<std::uint16_t>(set);
    // 200 equals no digit, so the first change at such a place takes the first draw its set
    // allows.
    first_codes[static_cast<std::size_t>(p)] = static_cast<std::uint8_t>(p % 5 == 0 ? 200 : p % 10);
  }
  std::vector<int> places;
  for (int k = 0; k < 300; ++k) {
    // k = 3 names place 34 again, straight after k = 2. The first repeat comes at k = 3, so
    // places.back() always has an element to return.
    places.push_back(k % 7 == 3 ? places.back() : (k * 17 + k / 11) % place_count);
  }
  // The values left at every place.
  const auto from_first_codes = [&first_codes](std::vector<int>& values, auto draw) {
    // Each run changes its own copy, so all of them start from the same codes.
    std::vector<std::uint8_t> out = first_codes;
    draw(out);
    values.assign(out.begin(), out.end());
  };
  const run_maker plain = [&](random_generator& random, std::vector<int>& values) {
    from_first_codes(values, [&](std::vector<std::uint8_t>& out) {
      for (const int place : places) {
        const auto p = static_cast<std::size_t>(place);
        int value = 0;
        do {
          value = next_reduced(random, 9);
        } while (((sets[p] >> value) & 1u) == 0 || value == out[p]);
        // The new value is stored before the next place is handled, since a place named again must
        // differ from this value and not from the first code.
        out[p] = static_cast<std::uint8_t>(value);
      }
    });
  };
  std::vector<std::pair<std::string, run_maker>> ways;
  for (const vector_path path : processor_paths()) {
    if (path == vector_path::none) {
      continue;
    }
    // `path` is copied because it changes with the loop; the other captures are references to
    // locals that outlive expect_same_runs.
    ways.emplace_back(std::string(vector_path_name(path)),
                      [&, path](random_generator& random, std::vector<int>& values) {
                        from_first_codes(values, [&](std::vector<std::uint8_t>& out) {
                          draw_changes(path, random, places, sets.data(), out);
                        });
                      });
  }
  // The count is the 40 values left at the places, not the 300 changes. A differing number of
  // draws along the way still shows in the state.
  expect_same_runs("300 changes of 40 places", place_count, plain, ways);
}

// Sized orders, drawn one raw draw at a time: a size of 1..9, then the values
// 0..8 each the first time it comes; returns how many draws the orders took.
int plain_sized_orders(random_generator& random, std::vector<int>& values) {
  int draws = 0;
  for (std::size_t k = 0; k < values.size(); k += 1 + sized_order::values) {
    int size = 0;
    do {
      size = next_reduced(random, 9);
      ++draws;
    } while (size < 1);
    values[k] = size;
    std::vector<bool> taken(sized_order::values, false);
    for (int n = 0; n < sized_order::values; ++n) {
      int value = 0;
      do {
        value = next_reduced(random, 8);
        ++draws;
      } while (value > 8 || taken[static_cast<std::size_t>(value)]);
      taken[static_cast<std::size_t>(value)] = true;
      values[k + 1 + static_cast<std::size_t>(n)] = value;
    }
  }
  return draws;
}

// The orders flattened as the plain definition leaves them.
void flatten(const std::vector<sized_order>& orders, std::vector<int>& values) {
  std::size_t at = 0;
  for (const sized_order& drawn : orders) {
    values[at++] = drawn.size;
    for (const std::uint8_t value : drawn.order) {
      values[at++] = value;
    }
  }
}

// Runs of sized orders of several lengths cross many windows; an order whose
// draws reach beyond the 64 after its first (seeded to start the run) is
// drawn one draw at a time, and the orders after it go on from there.
TEST(draw_runs, sized_orders_are_a_size_then_each_value_in_the_order_it_first_comes) {
  constexpr std::size_t per_order = 1 + sized_order::values;
  const run_maker plain = [](random_generator& random, std::vector<int>& values) {
    plain_sized_orders(random, values);
  };
  const auto orders_by = [](auto draw) {
    return [draw](random_generator& random, std::vector<int>& values) {
      std::vector<sized_order> orders(values.size() / per_order);
      draw(random, orders);
      flatten(orders, values);
    };
  };
  const run_maker scalar = orders_by([](random_generator& random, std::vector<sized_order>& out) {
    for (sized_order& drawn : out) {
      drawn = scalar_draws::sized_order_of(random);
    }
  });
  const vector_maker vector = [](vector_path path, std::uint32_t& state, std::vector<int>& values) {
    std::vector<sized_order> orders(values.size() / per_order);
    vector_draws::sized_orders(path, state, orders.data(), static_cast<int>(orders.size()));
    flatten(orders, values);
  };
  const run_maker dispatched =
      orders_by([](random_generator& random, std::vector<sized_order>& out) {
        draw_sized_orders(random, out);
      });
  const auto ways = available_ways(scalar, vector, dispatched);
  for (const std::size_t orders : {1u, 2u, 9u, 300u}) {
    expect_same_runs(std::to_string(orders) + " sized orders", orders * per_order, plain, ways);
  }
  const std::uint32_t long_first = testing::seed_where([](random_generator& random) {
    std::vector<int> values(per_order);
    return plain_sized_orders(random, values) > 64;
  });
  const run_result expected = run_from(long_first, 5 * per_order, plain);
  for (const auto& [name, make] : ways) {
    EXPECT_EQ(run_from(long_first, 5 * per_order, make), expected)
        << "a first order beyond 64 draws: " << name << ", seed " << long_first;
  }
}

TEST(draw_runs, empty_runs_draw_nothing) {
  random_generator random(77);
  std::vector<int> none;
  random_run_between(random, 1, 810, 0, none);
  draw_distinct(random, 29, none);
  draw_allowed(random, std::vector<unsigned>{}, none, std::span<std::uint8_t>{});
  draw_sized_orders(random, std::span<sized_order>{});
  for (const vector_path path : processor_paths()) {
    if (path != vector_path::none) {
      draw_changes(path, random, none, nullptr, std::span<std::uint8_t>{});
    }
  }
  EXPECT_EQ(random.state(), 77u);
}

}  // namespace
}  // namespace stackgep
