/*
 * Charges each request's growth to a budget before passing it to the wrapped allocator.
 */
#include "blua/lalloc_limit.h"

void* LimitedAllocator::alloc(void* ud, void* block, size_t osize, size_t nsize) {
  auto* self = static_cast<LimitedAllocator*>(ud);
  size_t held = block ? osize : 0; // a new block has no old size
  if (nsize > held) {
    size_t growth = nsize - held;
    // Comparing by subtraction avoids overflow; the first test covers a budget lowered below
    // current use.
    if (self->inUse > self->budget || growth > self->budget - self->inUse) return nullptr;
  }
  void* result = self->inner(self->innerUd, block, osize, nsize);
  // A failed request leaves the old block, and so the count, unchanged.
  if (result != nullptr || nsize == 0) self->inUse = self->inUse - held + nsize;
  return result;
}
