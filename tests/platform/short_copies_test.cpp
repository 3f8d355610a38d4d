// Short copies and exchanges pick their pieces by the run's size in bytes:
// every size from none to past two whole pieces of 32 bytes, for byte codes
// and for ints, must move exactly the run and touch nothing around it.
#include "platform/short_copies.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace stackgep {
namespace {

// Room for the longest run tested, with guard elements on both sides.
constexpr int longest = 80;
constexpr int guard = 8;

template <typename T>
std::vector<T> numbered(T first) {
  std::vector<T> values(longest + 2 * guard);
  for (std::size_t n = 0; n < values.size(); ++n) {
    values[n] = static_cast<T>(first + static_cast<T>(n));
  }
  return values;
}

template <typename T>
void check_copies_and_exchanges() {
  for (int count = -1; count <= longest; ++count) {
    SCOPED_TRACE(::testing::Message() << count << " elements of " << sizeof(T) << " bytes");
    const std::vector<T> source = numbered<T>(1);
    const std::vector<T> target_before = numbered<T>(101);
    std::vector<T> target = target_before;
    copy_short_run(source.data() + guard, target.data() + guard, count);
    for (int n = 0; n < static_cast<int>(target.size()); ++n) {
      const bool inside = n >= guard && n < guard + count;
      ASSERT_EQ(target[n], inside ? source[n] : target_before[n]) << "element " << n;
    }

    std::vector<T> a = numbered<T>(1);
    std::vector<T> b = numbered<T>(101);
    swap_short_runs<longest>(a.data() + guard, b.data() + guard, count);
    const std::vector<T> a_before = numbered<T>(1);
    const std::vector<T> b_before = numbered<T>(101);
    for (int n = 0; n < static_cast<int>(a.size()); ++n) {
      const bool inside = n >= guard && n < guard + count;
      ASSERT_EQ(a[n], inside ? b_before[n] : a_before[n]) << "element " << n << " of a";
      ASSERT_EQ(b[n], inside ? a_before[n] : b_before[n]) << "element " << n << " of b";
    }
  }
}

TEST(short_copies, every_run_length_moves_exactly_the_run) {
  check_copies_and_exchanges<std::uint8_t>();
  check_copies_and_exchanges<int>();
}

}  // namespace
}  // namespace stackgep
