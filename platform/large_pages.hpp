// Memory for large tables that a program start fills as it goes, placed on
// the system's large pages where it offers them. Each first touch of a small
// (4 KiB) page costs the process a trip through the system, on some virtual
// machines about 11 microseconds, and a table of rows read at random spreads
// its reads over thousands of address translations; a large page (2 MiB) is
// one touch and one translation for 512 small pages. Where the system has no
// large pages to give, the memory is ordinary memory: the hint changes how
// fast the table is, never what it holds.
#pragma once

#include <cstddef>
#include <memory>
#include <new>

namespace stackgep {

// The size and alignment of a large page: 2 MiB, the smallest large page of
// common processors.
inline constexpr std::size_t large_page_bytes = std::size_t{2} << 20;

// Asks the system to back [area, area + bytes) with large pages, where it can;
// `area` starts a large page. Does nothing on systems without such a hint.
void advise_large_pages(void* area, std::size_t bytes) noexcept;

// An allocator whose areas of half a large page or more start on a large
// page and fill whole large pages, each advised as one: for a container
// reserved once to its final size. The part of the last large page past the
// area is never touched by the container, but the system may give it memory
// with the rest. A smaller area is ordinary memory: a large page for it would
// cost more to clear than its few small pages cost to touch.
template <typename T>
struct large_page_allocator {
  using value_type = T;

  large_page_allocator() noexcept = default;
  template <typename U>
  explicit large_page_allocator(const large_page_allocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    if (count < large_page_bytes / 2 / sizeof(T)) {
      return std::allocator<T>().allocate(count);
    }
    if (count > (~std::size_t{0} - large_page_bytes) / sizeof(T)) {
      throw std::bad_array_new_length();
    }
    const std::size_t bytes =
        (count * sizeof(T) + large_page_bytes - 1) / large_page_bytes * large_page_bytes;
    void* area = ::operator new (bytes, std::align_val_t{large_page_bytes});
    advise_large_pages(area, bytes);
    return static_cast<T*>(area);
  }

  void deallocate(T* area, std::size_t count) noexcept {
    if (count < large_page_bytes / 2 / sizeof(T)) {
      std::allocator<T>().deallocate(area, count);
      return;
    }
    ::operator delete (area, std::align_val_t{large_page_bytes});
  }

  // Stateless: any one frees what another allocated.
  friend bool operator==(const large_page_allocator&, const large_page_allocator&) noexcept {
    return true;
  }
};

}  // namespace stackgep
