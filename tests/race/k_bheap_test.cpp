// The binary min-heap: order, growth, ties, the slot callback, value updates,
// lookups by hint and its refusals.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "race/k_bheap.h"
#include "support/test_world.h"

namespace unity_race_k_bheap_test
{

namespace
{

// The slot each item's callback last heard, by item.
std::map<const void *, size_t> g_slots;

// Keyed by the item's address, so each call overwrites the last slot heard. The heap reports a pop
// as SIZE_MAX, which stays in the map as the item's final entry.
void Heard(void *data, size_t index)
{
	g_slots[data] = index;
}

// The heap starts zeroed, which the heap functions treat as uninitialised, so each test calls
// K_BHeapInit itself. The ints in items serve only as distinct addresses; their contents are not
// read.
class BHeap : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		// The map is global and outlives a test. Without this, a slot left by an earlier test
		// could stand in for a callback that never came.
		g_slots.clear();
		cht_debug = DBG_GAMELOGIC;
	}
	void TearDown() override
	{
		// K_BHeapFree refuses an uninitialised heap, so a test that never set one up skips it.
		if (heap.array)
			K_BHeapFree(&heap);
		TestWorld::TearDown();
	}

	// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed pop
	// therefore yields 0 from the zeroed item.
	uint32_t Pop()
	{
		minheapitem_t item{};
		EXPECT_TRUE(K_BHeapPop(&heap, &item));
		return item.value;
	}
	// Every held item's slot is its index, its callback heard it, and no
	// child is smaller than its parent.
	void ExpectConsistent()
	{
		// Holds only for heaps whose items were all pushed with Heard. For an item without the
		// callback, the map lookup would insert slot 0 and the check would fail anywhere but at
		// the root.
		for (size_t i = 0; i < heap.count; i++)
		{
			EXPECT_EQ(heap.array[i].heapindex, i);
			EXPECT_EQ(g_slots[heap.array[i].data], i);
			if (i > 0)
			{
				// Slots 1 and 2 have parent 0, slots 3 and 4 have parent 1. The root is skipped
				// because i - 1 would wrap around in size_t.
				EXPECT_GE(heap.array[i].value, heap.array[(i - 1) / 2].value) << i;
			}
		}
	}

	minheap_t heap{};
	int items[16] = {};
};

TEST_F(BHeap, PopsSmallestFirstAndRefusesAnEmptyHeap)
{
	ASSERT_TRUE(K_BHeapInit(&heap, 4));
	// The values pushed are 1, 3 and 2, so the pops below cannot come out sorted just by following
	// push order.
	for (int i : {0, 1, 2})
		ASSERT_TRUE(K_BHeapPush(&heap, &items[i], static_cast<uint32_t>(3 - i) % 3 + 1, nullptr));
	EXPECT_EQ(Pop(), 1u);
	EXPECT_EQ(Pop(), 2u);
	EXPECT_EQ(Pop(), 3u);
	minheapitem_t untouched{};
	untouched.value = 77;
	const std::string printed = yrvo::test::Captured([&] { EXPECT_FALSE(K_BHeapPop(&heap, &untouched)); });
	EXPECT_NE(printed.find("Tried to Pop from empty heap in K_BHeapPop.\n"), std::string::npos) << printed;
	EXPECT_EQ(untouched.value, 77u);
}

TEST_F(BHeap, GrowsByDoublingAndKeepsEverySlotKnown)
{
	// Room for one item, so the second push already has to grow the array.
	ASSERT_TRUE(K_BHeapInit(&heap, 1));
	const uint32_t values[] = {50, 20, 90, 10, 30};
	std::vector<size_t> capacities;
	for (int i = 0; i < 5; i++)
	{
		ASSERT_TRUE(K_BHeapPush(&heap, &items[i], values[i], Heard));
		capacities.push_back(heap.capacity);
		ExpectConsistent();
	}
	// The second, third and fifth pushes each find the array full and double it; the fourth fits
	// in the 4 already there.
	EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8}));
	EXPECT_EQ(heap.count, 5u);
	// The five pushes leave 10, 20, 90, 50, 30 in slot order, so the pop must hand out the 10,
	// which is items[3].
	minheapitem_t popped{};
	ASSERT_TRUE(K_BHeapPop(&heap, &popped));
	EXPECT_EQ(popped.data, &items[3]);
	EXPECT_EQ(popped.owner, nullptr);
	EXPECT_EQ(popped.heapindex, SIZE_MAX);
	EXPECT_EQ(g_slots[&items[3]], SIZE_MAX) << "a popped item hears all ones";
	ExpectConsistent();

	// The popped copy no longer belongs to a heap, so there is nothing to reorder and the update
	// is refused with a message.
	const std::string printed = yrvo::test::Captured([&] { K_UpdateBHeapItemValue(&popped, 1); });
	EXPECT_NE(printed.find("item has NULL owner in K_UpdateHeapItemValue.\n"), std::string::npos) << printed;
}

TEST_F(BHeap, OnEqualValuesTheParentStaysAndTheRightChildRises)
{
	ASSERT_TRUE(K_BHeapInit(&heap, 8));
	ASSERT_TRUE(K_BHeapPush(&heap, &items[0], 5, Heard));
	ASSERT_TRUE(K_BHeapPush(&heap, &items[1], 5, Heard));
	EXPECT_EQ(heap.array[1].data, &items[1]) << "an equal value stays below its parent";
	K_BHeapFree(&heap);

	// 1 at the root over 5 and 5, with 9 below the left 5. Popping moves the 9
	// to the root, between two equal children.
	ASSERT_TRUE(K_BHeapInit(&heap, 8));
	// Pushed in rising order, no item moves, so items[i] starts in slot i and the checks after the
	// pop can name each one.
	const uint32_t values[] = {1, 5, 5, 9};
	for (int i = 0; i < 4; i++)
		ASSERT_TRUE(K_BHeapPush(&heap, &items[i], values[i], Heard));
	EXPECT_EQ(Pop(), 1u);
	EXPECT_EQ(heap.array[0].data, &items[2]) << "the right child rose";
	EXPECT_EQ(heap.array[1].data, &items[1]);
	EXPECT_EQ(heap.array[2].data, &items[3]);
	ExpectConsistent();
}

TEST_F(BHeap, UpdatesMoveAnItemUpOrDownInPlace)
{
	ASSERT_TRUE(K_BHeapInit(&heap, 8));
	for (int i = 0; i < 6; i++)
		ASSERT_TRUE(K_BHeapPush(&heap, &items[i], 10 * (i + 1), Heard));
	// The slot comes from the callback's record, since an item's place changes as others move.
	// Here 50 becomes 1 and rises past 20 and 10 from slot 4 to the root.
	K_UpdateBHeapItemValue(&heap.array[g_slots[&items[4]]], 1);
	ExpectConsistent();
	EXPECT_EQ(heap.array[0].data, &items[4]) << "lowered below the root: popped next";

	// 1000 sinks below 10 and then below 20, the smaller child each time, and ends in slot 4.
	K_UpdateBHeapItemValue(&heap.array[0], 1000);
	ExpectConsistent();
	EXPECT_EQ(heap.array[0].data, &items[0]) << "the root raised above all: another takes its place";

	K_UpdateBHeapItemValue(&heap.array[0], 10);
	EXPECT_EQ(heap.array[0].data, &items[0]) << "an equal value changes nothing";
	std::vector<uint32_t> order;
	while (heap.count)
		order.push_back(Pop());
	// The 50 is missing because that item now carries 1000 and comes out last.
	EXPECT_EQ(order, (std::vector<uint32_t>{10, 20, 30, 40, 60, 1000}));
}

TEST_F(BHeap, ContainsTrustsARightHintOnlyAndScansOnAllOnes)
{
	ASSERT_TRUE(K_BHeapInit(&heap, 8));
	for (int i = 0; i < 4; i++)
		ASSERT_TRUE(K_BHeapPush(&heap, &items[i], 10 * (i + 1), Heard));
	const size_t slot = g_slots[&items[2]];
	EXPECT_EQ(K_BHeapContains(&heap, &items[2], slot), slot);
	// The modulo keeps the wrong hint on a slot in use: items[2] sits in slot 2, so the hint is 3,
	// where items[3] is.
	EXPECT_EQ(K_BHeapContains(&heap, &items[2], (slot + 1) % heap.count), SIZE_MAX) << "no search after a wrong hint";
	EXPECT_EQ(K_BHeapContains(&heap, &items[2], SIZE_MAX), slot);
	EXPECT_EQ(K_BHeapContains(&heap, &items[9], SIZE_MAX), SIZE_MAX);
	// A hint one past the last held item is answered as not found; only SIZE_MAX asks for a scan.
	EXPECT_EQ(K_BHeapContains(&heap, &items[2], heap.count), SIZE_MAX);
}

TEST_F(BHeap, RefusedCallsSayWhyAndChangeNothing)
{
	struct Case
	{
		const char *message;
		// The lambdas capture nothing, so they convert to this plain function pointer; each takes
		// both arguments even where it ignores one.
		bool (*call)(minheap_t *heap, int *item);
	};
	const Case cases[] = {
		{"NULL heap in K_BHeapInit.\n", [](minheap_t *, int *) { return K_BHeapInit(nullptr, 4); }},
		{"initialcapacity is 0 in K_BHeapInit.\n", [](minheap_t *h, int *) { return K_BHeapInit(h, 0); }},
		{"Uninitialised heap in K_BHeapPush.\n", [](minheap_t *h, int *i) { return K_BHeapPush(h, i, 1, nullptr); }},
		{"NULL heap in K_BHeapPush.\n", [](minheap_t *, int *i) { return K_BHeapPush(nullptr, i, 1, nullptr); }},
		{"Uninitialised heap in K_BHeapPop.\n",
			[](minheap_t *h, int *) {
				minheapitem_t out{};
				return K_BHeapPop(h, &out);
			}},
		{"Uninitialised heap in K_BHeapFree.\n", [](minheap_t *h, int *) { return K_BHeapFree(h); }},
		{"NULL heap in K_BHeapValid.\n", [](minheap_t *, int *) { return K_BHeapValid(nullptr); }},
		{"Uninitialised heap in K_BHeapContains.\n",
			[](minheap_t *h, int *i) { return K_BHeapContains(h, i, SIZE_MAX) != SIZE_MAX; }},
	};
	for (const Case &c : cases)
	{
		minheap_t blank{};
		// Starts true so that a false can only come from the call itself.
		bool result = true;
		const std::string printed = yrvo::test::Captured([&] { result = c.call(&blank, &items[0]); });
		EXPECT_FALSE(result) << c.message;
		EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
		EXPECT_EQ(blank.capacity, 0u) << c.message;
	}
	ASSERT_TRUE(K_BHeapInit(&heap, 2));
	const std::string printed = yrvo::test::Captured([&] {
		EXPECT_FALSE(K_BHeapPush(&heap, nullptr, 1, nullptr));
		// With both a null item and an empty heap, it is the emptiness that gets reported.
		EXPECT_FALSE(K_BHeapPop(&heap, nullptr));
	});
	EXPECT_NE(printed.find("NULL item in K_BHeapPush.\n"), std::string::npos) << printed;
	EXPECT_NE(printed.find("Tried to Pop from empty heap in K_BHeapPop.\n"), std::string::npos) << printed;
	EXPECT_EQ(heap.count, 0u);
}

} // namespace

} // namespace unity_race_k_bheap_test
