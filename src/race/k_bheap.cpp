/*
 * Keeps records in a zone-allocated array ordered so that no parent's value exceeds its
 * children's, which leaves the smallest at slot 0. A push appends a record and sifts it up; a pop
 * copies out the root and sifts the last record down from there; a value change sifts whichever
 * way the value went. Both sifts write through Place, so a record's heapindex and its callback
 * follow it. Initialise a heap before pushing and leave it at that address while it holds items,
 * since each pushed record points back to it.
 */
#include "race/k_bheap.h"

#include <cstring>

#include "console/console.h"
#include "core/z_zone.h"
#include "sdl/i_system.h"

namespace
{

constexpr size_t kNoIndex = SIZE_MAX;
// The limit keeps the child arithmetic in range: for a slot below it, 2 * slot + 1 still fits in
// 64 bits.
constexpr size_t kMaxCount = 0x7FFFFFFFFFFFFFFFull;

void Tell(const minheapitem_t &item)
{
	if (item.indexchanged)
		item.indexchanged(item.data, item.heapindex);
}

// Puts a record into a slot and tells it where it now lies.
void Place(minheap_t *heap, size_t slot, const minheapitem_t &item)
{
	// Copying the whole record brings the old heapindex along, so it is corrected before the
	// callback reads it.
	minheapitem_t &target = heap->array[slot];
	target = item;
	target.heapindex = slot;
	Tell(target);
}

// The sorts move the sorted item's record out and shift each record it passes
// into the hole it leaves, so every record that moves hears its new slot once,
// the sorted one last.
void SiftUp(minheap_t *heap, size_t index)
{
	// A copy is needed because the first shift overwrites this slot. With values 2, 5, 3 and a
	// pushed 1 in slot 3, the 5 moves to slot 3, the 2 to slot 1, and the 1 lands in slot 0.
	const minheapitem_t sorted = heap->array[index];
	size_t hole = index;
	while (hole > 0)
	{
		const size_t parent = (hole - 1) / 2;
		// Equal values stop the climb, so a newcomer stays below a parent of the same value.
		if (sorted.value >= heap->array[parent].value)
			break;
		Place(heap, hole, heap->array[parent]);
		hole = parent;
	}
	if (hole != index)
		Place(heap, hole, sorted);
}

// Sorts the record down from the slot index, which it does not yet occupy.
void SiftDownInto(minheap_t *heap, size_t index, const minheapitem_t &sorted)
{
	const size_t count = heap->count;
	size_t hole = index;
	// The first test means that a left child exists; the right one is checked separately below.
	while (2 * hole + 1 < count && hole < count - 1)
	{
		size_t candidate = 2 * hole + 1;
		const size_t right = candidate + 1;
		// On equal values the right child rises.
		if (right < count && heap->array[candidate].value >= heap->array[right].value)
			candidate = right;
		if (heap->array[candidate].value >= sorted.value)
			break;
		Place(heap, hole, heap->array[candidate]);
		hole = candidate;
	}
	// This runs even when nothing moved, because the record may not be in the slot yet. After
	// popping the 2 from 2, 5, 3, 9, the 9 starts at the root, the 3 rises, and the 9 is written
	// to slot 2.
	Place(heap, hole, sorted);
}

void SiftDown(minheap_t *heap, size_t index)
{
	const minheapitem_t sorted = heap->array[index];
	SiftDownInto(heap, index, sorted);
}

bool Initialised(const minheap_t *heap)
{
	return heap->capacity != 0 && heap->array != nullptr;
}

} // namespace

bool K_BHeapInit(minheap_t *heap, size_t initialcapacity)
{
	if (!heap)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL heap in K_BHeapInit.\n");
		return false;
	}
	if (initialcapacity == 0)
	{
		CONS_Debug(DBG_GAMELOGIC, "initialcapacity is 0 in K_BHeapInit.\n");
		return false;
	}
	heap->array = static_cast<minheapitem_t *>(Z_Calloc(initialcapacity * sizeof(minheapitem_t), ZT_STATIC, nullptr));
	if (!heap->array)
		I_Error("K_BHeapInit: Out of Memory.");
	heap->capacity = initialcapacity;
	heap->count = 0;
	return true;
}

bool K_BHeapValid(const minheap_t *heap)
{
	if (!heap)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL heap in K_BHeapValid.\n");
		return false;
	}
	return Initialised(heap);
}

bool K_BHeapPush(minheap_t *heap, void *item, uint32_t value, updateindexfunc changeindexcallback)
{
	if (!heap)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL heap in K_BHeapPush.\n");
		return false;
	}
	if (!Initialised(heap))
	{
		CONS_Debug(DBG_GAMELOGIC, "Uninitialised heap in K_BHeapPush.\n");
		return false;
	}
	if (!item)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL item in K_BHeapPush.\n");
		return false;
	}
	if (heap->count >= kMaxCount)
	{
		CONS_Debug(DBG_GAMELOGIC, "Tried to push too many items on binary heap in K_BHeapPush.\n");
		return false;
	}
	// Growth doubles the capacity and may move the array, so a pointer to a record must not be
	// kept across a push.
	if (heap->count == heap->capacity)
	{
		const size_t grown = heap->capacity * 2;
		heap->array = static_cast<minheapitem_t *>(
			Z_Realloc(heap->array, grown * sizeof(minheapitem_t), ZT_STATIC, nullptr));
		if (!heap->array)
			I_Error("K_BHeapPush: Out of Memory.");
		std::memset(heap->array + heap->capacity, 0, (grown - heap->capacity) * sizeof(minheapitem_t));
		heap->capacity = grown;
	}
	const size_t slot = heap->count;
	// The callback hears the append slot first, and hears again from SiftUp if the record climbs.
	// The count rises before the sift but after this first call.
	heap->array[slot] = {slot, changeindexcallback, heap, item, value};
	if (changeindexcallback)
		changeindexcallback(item, slot);
	heap->count++;
	SiftUp(heap, slot);
	return true;
}

bool K_BHeapPop(minheap_t *heap, minheapitem_t *returnitemstorage)
{
	if (!heap)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL heap in K_BHeapPop.\n");
		return false;
	}
	if (!Initialised(heap))
	{
		CONS_Debug(DBG_GAMELOGIC, "Uninitialised heap in K_BHeapPop.\n");
		return false;
	}
	if (heap->count == 0)
	{
		CONS_Debug(DBG_GAMELOGIC, "Tried to Pop from empty heap in K_BHeapPop.\n");
		return false;
	}
	if (!returnitemstorage)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL returnitemstorage in K_BHeapPop.\n");
		return false;
	}
	*returnitemstorage = heap->array[0];
	// Without an owner the copy is refused by K_UpdateBHeapItemValue, so it cannot disturb the
	// heap it came from.
	returnitemstorage->owner = nullptr;
	returnitemstorage->heapindex = kNoIndex;
	Tell(*returnitemstorage);

	// The last record fills the root and sorts down from there; it hears
	// only the slot it ends in.
	heap->count--;
	const minheapitem_t last = heap->array[heap->count];
	heap->array[heap->count] = {};
	// At zero the last record was the root itself, already copied out, and nothing is left to
	// sort.
	if (heap->count > 0)
		SiftDownInto(heap, 0, last);
	return true;
}

void K_UpdateBHeapItemValue(minheapitem_t *item, uint32_t newvalue)
{
	if (!item)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL item in K_UpdateHeapItemValue.\n");
		return;
	}
	if (!item->owner)
	{
		CONS_Debug(DBG_GAMELOGIC, "item has NULL owner in K_UpdateHeapItemValue.\n");
		return;
	}
	if (!item->data || item->heapindex == kNoIndex)
	{
		CONS_Debug(DBG_GAMELOGIC, "Invalid item in K_UpdateHeapItemValue.\n");
		return;
	}
	minheap_t *heap = item->owner;
	if (!Initialised(heap))
	{
		CONS_Debug(DBG_GAMELOGIC, "Invalid item owner in K_UpdateHeapItemValue.\n");
		return;
	}
	// The sifts compare the stored value, so it is written first. Afterwards item still addresses
	// the same slot, which may now hold a different record; an equal value moves nothing.
	const uint32_t old = item->value;
	item->value = newvalue;
	if (newvalue < old)
		SiftUp(heap, item->heapindex);
	else if (newvalue > old)
		SiftDown(heap, item->heapindex);
}

size_t K_BHeapContains(const minheap_t *heap, const void *data, size_t indexhint)
{
	if (!heap)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL heap in K_BHeapContains.\n");
		return kNoIndex;
	}
	if (!Initialised(heap))
	{
		CONS_Debug(DBG_GAMELOGIC, "Uninitialised heap in K_BHeapContains.\n");
		return kNoIndex;
	}
	if (!data)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL data in K_BHeapContains.\n");
		return kNoIndex;
	}
	// A hint inside the heap is checked alone, with no fallback scan: with five items and hint 2,
	// data lying in slot 4 counts as absent. The match is on the pointer, not on what it points
	// to.
	if (indexhint < heap->count)
		return heap->array[indexhint].data == data ? indexhint : kNoIndex;
	if (indexhint != kNoIndex)
		return kNoIndex;
	for (size_t i = 0; i < heap->count; i++)
		if (heap->array[i].data == data)
			return i;
	return kNoIndex;
}

bool K_BHeapFree(minheap_t *heap)
{
	if (!heap)
	{
		CONS_Debug(DBG_GAMELOGIC, "NULL heap in K_BHeapFree.\n");
		return false;
	}
	if (!Initialised(heap))
	{
		CONS_Debug(DBG_GAMELOGIC, "Uninitialised heap in K_BHeapFree.\n");
		return false;
	}
	// Records still in the heap get no callback. Zeroing the struct makes later calls see an
	// uninitialised heap.
	Z_Free(heap->array);
	*heap = {};
	return true;
}
