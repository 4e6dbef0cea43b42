#pragma once
// Large blocks of memory that are filled at once (the rows of a large library) cost a page fault
// for every four kilobytes the first time they are touched, and on some systems a fault costs
// tens of microseconds. Backed by huge pages, such a block faults once every two megabytes.
#include <cstddef>

namespace songdeck::platform {

// Asks the system to back the whole two-megabyte pages inside [begin, begin + bytes) with huge
// pages where it can; only a hint, and nothing for a smaller block.
void PreferHugePages(const void* begin, std::size_t bytes);

}  // namespace songdeck::platform
