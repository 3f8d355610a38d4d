// Containers on large-page memory: areas of half a large page or more start
// on a large page, smaller ones are ordinary memory, and either kind keeps
// what is stored in it through the container's growth.
#include "platform/large_pages.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace stackgep {
namespace {

struct alignas(64) wide_row {
  std::uint64_t values[8];
};

TEST(large_pages, areas_from_half_a_large_page_on_start_on_one_and_keep_their_values) {
  using slot = std::uint32_t;
  const std::size_t half_page_slots = large_page_bytes / 2 / sizeof(slot);
  for (const std::size_t count : {std::size_t{100}, half_page_slots - 1, half_page_slots,
                                  3 * large_page_bytes / sizeof(slot) + 5}) {
    SCOPED_TRACE(count);
    std::vector<slot, large_page_allocator<slot>> area;
    area.reserve(count);
    const auto start = reinterpret_cast<std::uintptr_t>(area.data());
    EXPECT_EQ(start % large_page_bytes == 0, count >= half_page_slots);
    for (std::size_t n = 0; n < count; ++n) {
      area.push_back(static_cast<slot>(n * 2654435761u));
    }
    // Growing past the reserve moves the values to a new area.
    area.push_back(7);
    for (std::size_t n = 0; n < count; ++n) {
      ASSERT_EQ(area[n], static_cast<slot>(n * 2654435761u));
    }
    EXPECT_EQ(area.back(), 7u);
  }
}

TEST(large_pages, rows_keep_their_alignment_on_ordinary_memory) {
  std::vector<wide_row, large_page_allocator<wide_row>> rows(3);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(rows.data()) % alignof(wide_row), 0u);
}

TEST(large_pages, an_area_beyond_memory_is_refused) {
  large_page_allocator<wide_row> allocator;
  EXPECT_THROW(static_cast<void>(allocator.allocate(std::numeric_limits<std::size_t>::max() / 8)),
               std::bad_alloc);
}

}  // namespace
}  // namespace stackgep
