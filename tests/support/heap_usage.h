// Heap bytes in use, for tests that check that memory comes back.
#pragma once

#include <cstddef>

namespace yrvo::test
{

// The bytes the program's live heap blocks hold. Under a sanitizer its
// runtime's own count; otherwise the headless program counts every block
// its allocation calls hand out and take back (tests/support/heap_usage.cpp).
// The C library's own figure (mallinfo2) is no measure of that: it also counts
// freed blocks that its per-thread cache keeps for reuse, and that cache fills
// over hundreds of allocations, so the figure drifts by kilobytes with nothing
// lost.
std::size_t HeapInUse();

} // namespace yrvo::test
