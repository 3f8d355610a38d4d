#include "platform/large_pages.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace stackgep {

void advise_large_pages(void* area, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // A hint only: a system that declines it (large pages switched off, or
  // none free) leaves the area as it was.
  static_cast<void>(madvise(area, bytes, MADV_HUGEPAGE));
#else
  static_cast<void>(area);
  static_cast<void>(bytes);
#endif
}

}  // namespace stackgep
