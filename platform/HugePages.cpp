/*
 * Narrows a block to the whole two-megabyte pages inside it and asks the kernel to back only those
 * with huge pages.
 */
#include "platform/HugePages.h"

#include <sys/mman.h>
#include <cstdint>

namespace songdeck::platform {

void PreferHugePages(const void* begin, std::size_t bytes)
{
    constexpr std::uintptr_t Huge = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    // The start rounds up and the end rounds down: 0x1F0000 with 0x300000 bytes gives 0x200000 to
    // 0x400000.
    const std::uintptr_t first = (start + Huge - 1) & ~(Huge - 1);
    const std::uintptr_t last = (start + bytes) & ~(Huge - 1);
    if (begin && last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace songdeck::platform
