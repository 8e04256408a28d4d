/*
 * Exercises the zone allocator through its public calls: owners, tags, usage counts, alignment,
 * running out of memory, the heap check, threads and the console reports. A block carries a tag
 * and perhaps an owner variable, which the zone sets to the payload and clears when the block
 * goes. Z_FreeTags and Z_IterateTags work on inclusive tag ranges, newest block first. Fatal cases
 * run in a child process, so the damage they do never reaches the heap of the test itself.
 * Z_SystemAlloc and Z_FreeHook are global, so the fixture puts them back after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/test_world.h"
#include "console/command.h"
#include "console/console.h"
#include "core/z_zone.h"

namespace unity_core_zone_test
{

namespace
{

// Tags no other module uses, so the counts below see only this file's blocks.
constexpr int32_t TAG_A = 60;
constexpr int32_t TAG_B = 61;
constexpr int32_t TAG_C = 62;
// Lies in the purgable range, which starts at ZT_PURGELEVEL, so its blocks need an owner and go
// when memory is purged.
constexpr int32_t TAG_PURGABLE = 150;

// Fatal errors end the process with status -1 and their message.
#define EXPECT_FATAL(statement, message) EXPECT_EXIT(statement, testing::ExitedWithCode(255), message)

// Owners are members and not locals because TearDown still frees blocks, and freeing writes null
// through the owner pointer. A local would be gone by then.
class Zone : public TestWorld
{
protected:
	// Owner variables that outlive the blocks TearDown frees.
	void *owners[4] = {};
	void *kept = nullptr;
	void *purgable[3] = {};
	void *newest_owner = nullptr;

	void TearDown() override
	{
		Z_FreeTags(TAG_A, TAG_C);
		Z_FreeTags(TAG_PURGABLE, TAG_PURGABLE);
		Z_FreeTags(ZT_LEVEL, ZT_PURGELEVEL - 1);
		Z_SystemAlloc = std::malloc;
		Z_FreeHook = saved_free_hook;
		TestWorld::TearDown();
	}

	// Initialised when the fixture is built, before a test body can replace the hook.
	void (*const saved_free_hook)(void *) = Z_FreeHook;
};

TEST_F(Zone, FreeingClearsTheOwnerAndFreeingNoneDoesNothing)
{
	void *owner = nullptr;
	// The owner is filled in by the call itself; the returned pointer is the same address.
	void *payload = Z_Malloc(32, TAG_A, &owner);
	EXPECT_EQ(owner, payload);

	cht_debug = DBG_MEMORY;
	testing::internal::CaptureStderr();
	Z_Free(nullptr);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

	testing::internal::CaptureStderr();
	Z_Free(payload);
	std::string output = testing::internal::GetCapturedStderr();
	EXPECT_EQ(owner, nullptr);
	EXPECT_NE(output.find("Z_Free at "), std::string::npos) << output;
	// The line names the place of the Z_Free call, hence this file.
	EXPECT_NE(output.find("zone_test.cpp:"), std::string::npos) << output;
	EXPECT_EQ(Z_TagsUsage(TAG_A, TAG_A), 0u);
}

TEST_F(Zone, FreeLineNeedsTheMemoryCategory)
{
	// Debug output is on here, but for another category.
	cht_debug = DBG_SETUP;
	testing::internal::CaptureStderr();
	Z_Free(Z_Malloc(8, TAG_A, nullptr));
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Zone, PayloadsAreSixteenByteAlignedAndCallocZeroes)
{
	for (std::size_t size : {1u, 3u, 17u, 100u, 4097u})
	{
		auto *bytes = static_cast<uint8_t *>(Z_Calloc(size, TAG_A, nullptr));
		EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % 16, 0u) << size;
		for (std::size_t i = 0; i < size; i++)
			ASSERT_EQ(bytes[i], 0) << size;
	}
}

TEST_F(Zone, UsageCountsRequestedSizePlus128)
{
	Z_Malloc(100, TAG_A, nullptr);
	// 100 + 128 = 228; the block of 1 byte below adds 129.
	EXPECT_EQ(Z_TagsUsage(TAG_A, TAG_A), 228u);
	Z_Malloc(1, TAG_B, nullptr);
	EXPECT_EQ(Z_TagsUsage(TAG_A, TAG_B), 228u + 129u);
}

TEST_F(Zone, PurgableBlocksNeedAnOwner)
{
	EXPECT_FATAL(Z_Malloc(10, ZT_PURGELEVEL, nullptr),
		"Z_Malloc: attempted to allocate purgable block \\(size 10\\) with no user");
	// Tag 99 is the last one below the purgable range, so no owner is needed.
	EXPECT_NE(Z_Malloc(10, 99, nullptr), nullptr);
	Z_FreeTags(99, 99);

	void *block = Z_Malloc(10, TAG_A, nullptr);
	EXPECT_FATAL(Z_ChangeTag(block, ZT_PURGELEVEL),
		"Internal memory management error: tried to make block purgable but it has no owner");
	Z_ChangeTag(block, 99);
	EXPECT_EQ(Z_TagsUsage(99, 99), 138u);
	Z_ChangeTag(block, TAG_A);

	void *owner = nullptr;
	Z_SetUser(block, &owner);
	EXPECT_EQ(owner, block);
	Z_ChangeTag(block, TAG_PURGABLE);
	EXPECT_FATAL(Z_SetUser(block, nullptr),
		"Internal memory management error: tried to make block purgable but it has no owner");

	// Dropping the owner of a level block leaves it ownerless; freeing it then touches no owner.
	Z_ChangeTag(block, ZT_LEVEL);
	Z_SetUser(block, nullptr);
	// A marker value: had the block kept its link to this variable, Z_Free would overwrite it with
	// null.
	owner = &owner;
	Z_Free(block);
	EXPECT_EQ(owner, &owner);
	Z_ChangeTag(nullptr, TAG_PURGABLE);
	Z_SetUser(nullptr, nullptr);
}

TEST_F(Zone, ReallocMovesKeepsAndZeroes)
{
	struct Case
	{
		std::size_t oldsize, newsize;
	};
	for (Case c : {Case{8, 32}, Case{32, 8}, Case{16, 16}})
	{
		SCOPED_TRACE(testing::Message() << c.oldsize << " -> " << c.newsize);
		void *owner = nullptr;
		auto *old = static_cast<uint8_t *>(Z_Malloc(c.oldsize, TAG_A, &owner));
		std::memset(old, 0xAB, c.oldsize);
		auto *moved = static_cast<uint8_t *>(Z_Realloc(old, c.newsize, TAG_B, &owner));
		// Even a shrink or an equal size gives a new address, so callers must not keep the old
		// pointer.
		EXPECT_NE(moved, old);
		// Both blocks use the same owner variable, so the clearing that comes with freeing the old
		// block must not be what remains in it.
		EXPECT_EQ(owner, moved);
		// For 8 -> 32, bytes 0 to 7 keep 0xAB and bytes 8 to 31 are zero; for 32 -> 8 all eight
		// are kept.
		for (std::size_t i = 0; i < c.newsize; i++)
			ASSERT_EQ(moved[i], i < c.oldsize ? 0xAB : 0) << i;
		EXPECT_EQ(Z_TagsUsage(TAG_A, TAG_A), 0u);
		EXPECT_EQ(Z_TagsUsage(TAG_B, TAG_B), c.newsize + 128);
		// Frees the block while its owner is still in scope, and lets the next case count from
		// zero.
		Z_FreeTags(TAG_B, TAG_B);
	}

	auto *fresh = static_cast<uint8_t *>(Z_Realloc(nullptr, 24, TAG_A, nullptr));
	for (int i = 0; i < 24; i++)
		ASSERT_EQ(fresh[i], 0);

	void *owner = nullptr;
	void *block = Z_Malloc(24, TAG_C, &owner);
	// Size 0 acts as a free: null comes back and the old owner is cleared.
	EXPECT_EQ(Z_Realloc(block, 0, TAG_C, nullptr), nullptr);
	EXPECT_EQ(owner, nullptr);
	EXPECT_EQ(Z_TagsUsage(TAG_C, TAG_C), 0u);
}

// Global because an iterator receives nothing but the payload.
std::vector<int> visit_order;

// Returning true asks Z_IterateTags to free the block, so ids below 100 are just recorded.
bool record_and_free_high_ids(void *payload)
{
	int id = *static_cast<int *>(payload);
	visit_order.push_back(id);
	return id >= 100;
}

TEST_F(Zone, TagRangesFreeNewestFirstAndClearOwners)
{
	int32_t tags[4] = {TAG_A, TAG_B, TAG_C, 63};
	for (int i = 0; i < 4; i++)
		*static_cast<int *>(Z_Malloc(sizeof(int), tags[i], &owners[i])) = i;

	visit_order.clear();
	Z_IterateTags(TAG_A, 63, record_and_free_high_ids);
	// The order follows the age of the blocks, not their tags.
	EXPECT_EQ(visit_order, (std::vector<int>{3, 2, 1, 0}));

	Z_FreeTags(TAG_B, TAG_C);
	EXPECT_NE(owners[0], nullptr);
	EXPECT_EQ(owners[1], nullptr);
	EXPECT_EQ(owners[2], nullptr);
	EXPECT_NE(owners[3], nullptr);
	Z_FreeTags(63, 63);
	EXPECT_EQ(owners[3], nullptr);
}

TEST_F(Zone, IteratorReturningTrueFreesTheWholeRangeIncludingScriptBlocks)
{
	void *script = nullptr;
	for (int i = 0; i < 3; i++)
		*static_cast<int *>(Z_Malloc(sizeof(int), TAG_A, nullptr)) = 100 + i;
	*static_cast<int *>(Z_Malloc(sizeof(int), ZT_LUA, &script)) = 200;

	Z_IterateTags(TAG_A, TAG_A, record_and_free_high_ids);
	EXPECT_EQ(Z_TagsUsage(TAG_A, TAG_A), 0u);
	Z_IterateTags(ZT_LUA, ZT_LUA, [](void *p) { return *static_cast<int *>(p) == 200; });
	EXPECT_EQ(script, nullptr);
	EXPECT_FATAL(Z_IterateTags(0, 10, nullptr), "Z_IterateTags: no iterator function was given");
}

std::vector<void *> told_freed;

// Every way a block goes tells the free hook its payload, except script blocks,
// whose handles the script layer drops itself.
TEST_F(Zone, FreeHookHearsOfEveryFreedBlockButScriptBlocks)
{
	// A lambda without captures is needed to convert to the plain function pointer, so the list it
	// fills is global.
	Z_FreeHook = [](void *payload) { told_freed.push_back(payload); };
	told_freed.clear();
	void *single = Z_Malloc(8, TAG_A, nullptr);
	void *script = Z_Malloc(8, ZT_LUA, nullptr);
	void *ranged = Z_Malloc(8, TAG_B, nullptr);
	void *iterated = Z_Malloc(8, TAG_C, nullptr);
	void *moved = Z_Malloc(8, TAG_A, nullptr);
	Z_Free(single);
	Z_Free(script);
	Z_FreeTags(TAG_B, TAG_B);
	Z_IterateTags(TAG_C, TAG_C, [](void *) { return true; });
	void *grown = Z_Realloc(moved, 64, TAG_A, nullptr);
	// The moved block comes last because Z_Realloc frees the old block after copying; the script
	// block is missing though it was freed second.
	EXPECT_EQ(told_freed, (std::vector<void *>{single, ranged, iterated, moved}));
	Z_Free(grown);
}

// An iterator that frees other blocks of the walk, the next one included,
// leaves the walk on live blocks only.
std::vector<int> iterated;
void *doomed_by_iterator[2];
// Clearing each entry after its free keeps a later visit from freeing the same block twice.
bool free_the_others(void *payload)
{
	iterated.push_back(*static_cast<int *>(payload));
	for (void *&other : doomed_by_iterator)
		if (other && other != payload)
		{
			Z_Free(other);
			other = nullptr;
		}
	return false;
}

TEST_F(Zone, IteratorMayFreeOtherBlocksOfTheWalk)
{
	for (int i = 0; i < 4; i++)
		*static_cast<int *>(Z_Malloc(sizeof(int), TAG_A, &owners[i])) = i;
	// Newest first: 3 is visited first and frees 2 (next in the walk) and 0.
	doomed_by_iterator[0] = owners[2];
	// The walk would be 3, 2, 1, 0. Visiting 3 frees 2 and 0, so just 1 is left to visit; a next
	// pointer saved before the callback would lead to the freed 2.
	doomed_by_iterator[1] = owners[0];
	iterated.clear();
	Z_IterateTags(TAG_A, TAG_A, free_the_others);
	EXPECT_EQ(iterated, (std::vector<int>{3, 1}));
	EXPECT_EQ(owners[2], nullptr);
	EXPECT_EQ(owners[0], nullptr);
	Z_CheckHeap(1);
}

// Under AddressSanitizer (gcc's macro, clang's feature test) the second free is its to report.
#if defined(__SANITIZE_ADDRESS__)
#define YRVO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define YRVO_UNDER_ASAN 1
#endif
#endif

TEST_F(Zone, FreeingWhatIsNotALiveBlockIsFatal)
{
#ifndef YRVO_UNDER_ASAN
	EXPECT_FATAL(
		{
			void *payload = Z_Malloc(16, TAG_A, nullptr);
			Z_Free(payload);
			Z_Free(payload);
		},
		"is not a live zone block");
#endif
	// Leaves room for a header in front of the payload address, so the check reads inside this
	// array.
	alignas(16) static uint8_t foreign[ZONE_HEADER_SIZE + 16] = {};
	EXPECT_FATAL(Z_Free(foreign + ZONE_HEADER_SIZE), "is not a live zone block");
	EXPECT_FATAL(Z_Realloc(foreign + ZONE_HEADER_SIZE, 8, TAG_A, nullptr), "is not a live zone block");
}

TEST_F(Zone, PayloadsHaveTheAlignmentAskedFor)
{
	for (std::size_t alignment :
		{std::size_t{8}, std::size_t{16}, std::size_t{64}, std::size_t{256}, std::size_t{4096}})
	{
		SCOPED_TRACE(alignment);
		void *owner = nullptr;
		auto *payload = static_cast<uint8_t *>(Z_Calloc2(100, TAG_A, &owner, alignment, __FILE__, __LINE__));
		// Alignments below 16 are raised to 16, so a request for 8 is held to 16.
		EXPECT_EQ(reinterpret_cast<std::uintptr_t>(payload) % std::max<std::size_t>(alignment, 16), 0u);
		EXPECT_EQ(payload[99], 0);
		payload = static_cast<uint8_t *>(Z_Realloc2(payload, 200, TAG_A, &owner, alignment, __FILE__, __LINE__));
		EXPECT_EQ(reinterpret_cast<std::uintptr_t>(payload) % std::max<std::size_t>(alignment, 16), 0u);
		// The count stays at size plus 128 for each alignment; padding is not part of it.
		EXPECT_EQ(Z_TagsUsage(TAG_A, TAG_A), 200u + 128u);
		Z_Free(payload);
		EXPECT_EQ(owner, nullptr);
	}
	Z_CheckHeap(2);
}

// Fails every request until `failures` runs out.
int failures = 0;
// Stands in for the system allocator; tests set the counter to choose how many requests in a row
// fail.
void *failing_alloc(std::size_t bytes)
{
	if (failures > 0)
	{
		failures--;
		return nullptr;
	}
	return std::malloc(bytes);
}

TEST_F(Zone, OutOfMemoryPurgesOnceAndRetries)
{
	for (auto &owner : purgable)
		Z_Malloc(64, TAG_PURGABLE, &owner);
	Z_Malloc(64, TAG_A, &kept);

	Z_SystemAlloc = failing_alloc;
	// The first request fails, the purge frees the three purgable blocks, and the retry succeeds.
	failures = 1;
	void *block = Z_Malloc(1000, TAG_B, nullptr);
	EXPECT_NE(block, nullptr);
	for (void *owner : purgable)
		EXPECT_EQ(owner, nullptr);
	EXPECT_NE(kept, nullptr);
	EXPECT_EQ(Z_TagsUsage(TAG_PURGABLE, TAG_PURGABLE), 0u);

	// With two failures the retry after the purge fails as well, which is fatal. The 1064 in the
	// message is the 1000 bytes asked for plus 64, not the 128 that usage counts add. SIZE_MAX -
	// 71 plus 64 would still fit in size_t, yet it must be refused.
	failures = 2;
	EXPECT_FATAL(Z_Malloc(1000, TAG_B, nullptr), "Out of memory allocating 1064 bytes");
	EXPECT_FATAL(Z_Malloc(SIZE_MAX - 71, TAG_B, nullptr), "You are allocating memory too large!");
}

TEST_F(Zone, CleanupPurgesOnEvery2001stCall)
{
	void *owner = nullptr;
	Z_Malloc(16, TAG_PURGABLE, &owner);
	int calls = 0;
	// The call counter may stand anywhere when the test starts, so this runs it to a purge first;
	// from there the next 2000 calls must keep the block and the one after must purge it. The
	// limit of 3000 ends the loop should no purge come.
	while (owner && calls < 3000)
	{
		Z_CheckMemCleanup();
		calls++;
	}
	ASSERT_EQ(owner, nullptr);
	EXPECT_LE(calls, 2001);

	Z_Malloc(16, TAG_PURGABLE, &owner);
	for (int i = 0; i < 2000; i++)
		Z_CheckMemCleanup();
	EXPECT_NE(owner, nullptr);
	Z_CheckMemCleanup();
	EXPECT_EQ(owner, nullptr);
}

// Header fields by byte offset: owner 0, tag 8, id 12, next 48, prev 56.
void set_header_field(void *payload, std::size_t offset, const void *value, std::size_t bytes)
{
	std::memcpy(static_cast<uint8_t *>(payload) - ZONE_HEADER_SIZE + offset, value, bytes);
}

// The list links hold header addresses, not payload addresses, so forged links need this one.
uint8_t *header_address(void *payload)
{
	return static_cast<uint8_t *>(payload) - ZONE_HEADER_SIZE;
}

TEST_F(Zone, HeapCheckNamesTheBrokenBlock)
{
	void *older = Z_Malloc(16, TAG_A, nullptr);
	void *newest = Z_Malloc(16, TAG_B, &newest_owner);
	Z_CheckHeap(1);

	// The check counts from 1 at the newest block, so block 1 is the one tagged TAG_B. The 7 is
	// the caller's number, repeated in the message to tell which check failed.
	const std::string block1 = "Z_CheckHeap 7: block 1\\(owned by .*zone_test.cpp:[0-9]+\\) ";
	EXPECT_FATAL(
		{
			newest_owner = nullptr;
			Z_CheckHeap(7);
		},
		block1 + "doesn't have a proper user");
	// The older block now points back at itself, which is noticed from block 1, whose next block
	// no longer leads back to it.
	EXPECT_FATAL(
		{
			uint8_t *self = header_address(older);
			set_header_field(older, 56, &self, sizeof self);
			Z_CheckHeap(7);
		},
		block1 + "lacks proper backlink");
	// Block 1 now claims the older block as its predecessor, but that block's next link does not
	// lead to block 1.
	EXPECT_FATAL(
		{
			uint8_t *wrong = header_address(older);
			set_header_field(newest, 56, &wrong, sizeof wrong);
			Z_CheckHeap(7);
		},
		block1 + "lacks proper forward link");
	EXPECT_FATAL(
		{
			uint32_t id = 0;
			set_header_field(newest, 12, &id, sizeof id);
			Z_CheckHeap(7);
		},
		block1 + "have the wrong ID");
}

TEST_F(Zone, StrDupCopiesIntoAStaticBlock)
{
	// Other code may hold static blocks, so the test measures the difference: 5 bytes with the
	// terminator, plus 128.
	std::size_t before = Z_TagsUsage(ZT_STATIC, ZT_STATIC);
	char *copy = Z_StrDup("kart");
	EXPECT_STREQ(copy, "kart");
	EXPECT_EQ(Z_TagsUsage(ZT_STATIC, ZT_STATIC), before + 5 + 128);
	Z_Free(copy);
}

// Takes and frees blocks, keeping every third one; returns the usage kept.
std::size_t churn(int32_t tag, int rounds)
{
	// Sizes run from 16 to 79, and rounds 0, 3, 6 and so on keep their block. The total includes
	// the 128 per block, so it compares directly with Z_TagsUsage.
	std::size_t kept = 0;
	for (int i = 0; i < rounds; i++)
	{
		std::size_t size = 16 + i % 64;
		void *block = Z_Malloc(size, tag, nullptr);
		if (i % 3)
			Z_Free(block);
		else
			kept += size + 128;
	}
	return kept;
}

TEST_F(Zone, ThreadsMayAllocateAndFreeAtOnce)
{
	// The main thread works on the list while the other threads do; a block
	// lost from the list or a broken link shows in the usage or the check.
	std::atomic<int> running{3};
	std::atomic<std::size_t> kept{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < 3; t++)
		threads.emplace_back([t, &running, &kept] {
			kept += churn(TAG_A + t, 1000);
			running--;
		});
	while (running)
		kept += churn(TAG_A, 100);
	for (auto &thread : threads)
		thread.join();
	// Must follow the joins, when no thread changes the list or the total any more.
	Z_CheckHeap(2);
	EXPECT_EQ(Z_TagsUsage(TAG_A, TAG_C), kept.load());
}

TEST_F(Zone, ThreadsMayFreeFromInsideAnIteration)
{
	// An iteration holds the lock while its iterator frees, so each thread
	// takes the lock again inside it while the others work on the list.
	auto fill_and_drain = [](int32_t tag, int blocks) {
		// Each thread has its own tag, so its iteration frees just the blocks it made, while all
		// of them share one list.
		for (int i = 0; i < blocks; i++)
			Z_Malloc(16 + i % 48, tag, nullptr);
		Z_IterateTags(tag, tag, [](void *) { return true; });
	};
	std::atomic<int> running{2};
	std::vector<std::thread> threads;
	for (int t = 1; t <= 2; t++)
		threads.emplace_back([t, &running, &fill_and_drain] {
			for (int round = 0; round < 50; round++)
				fill_and_drain(TAG_A + t, 20);
			running--;
		});
	while (running)
		fill_and_drain(TAG_A, 20);
	for (auto &thread : threads)
		thread.join();
	Z_CheckHeap(3);
	EXPECT_EQ(Z_TagsUsage(TAG_A, TAG_C), 0u);
}

TEST_F(Zone, InitAndDebugCommandsReport)
{
	// The reports below are run as console commands, so the command system has to be up.
	COM_Init();
	// Start-up runs once; so does this part when the tests repeat in one process.
	static bool started = false;
	if (!started)
	{
		started = true;
		testing::internal::CaptureStderr();
		Z_Init();
		EXPECT_EQ(testing::internal::GetCapturedStderr(), "System memory: 48MB - Free: 48MB\n");
	}

	// The dump lists every level block: start from an empty level, as a level start does.
	Z_FreeTags(ZT_LEVEL, ZT_PURGELEVEL - 1);
	// The expected dump contains the line numbers of these allocations. Each __LINE__ - 1 has to
	// stay directly below its Z_Malloc; even a comment between the two would break the match.
	Z_Malloc(100, ZT_LEVSPEC, nullptr);
	const int levspec_line = __LINE__ - 1;
	Z_Malloc(7, ZT_LEVEL, nullptr);
	const int level_line = __LINE__ - 1;
	Z_Malloc(5, TAG_A, nullptr);
	const int taga_line = __LINE__ - 1;
	// Its tag falls outside 50 to 99, so the dump must leave it out.
	Z_Malloc(5, ZT_CACHE, nullptr);
	testing::internal::CaptureStderr();
	COM_BufAddText("memdump -max 99 -min 50\n");
	COM_BufExecute();
	std::string dump = testing::internal::GetCapturedStderr();
	// Newest first. The first number is the size plus 64: 5 gives 69, 7 gives 71 and 100 gives
	// 164.
	EXPECT_EQ(dump,
		"[ 60] 69 (5) bytes @ zone_test.cpp:" + std::to_string(taga_line) +
			"\n"
			"[ 50] 71 (7) bytes @ zone_test.cpp:" +
			std::to_string(level_line) +
			"\n"
			"[ 51] 164 (100) bytes @ zone_test.cpp:" +
			std::to_string(levspec_line) + "\n");

	testing::internal::CaptureStderr();
	COM_BufAddText("memfree\n");
	COM_BufExecute();
	std::string report = testing::internal::GetCapturedStderr();
	// Amounts are in whole KB: 49152 KB is the 48MB reported at start-up, and the few small blocks
	// taken here do not reach 1 KB.
	EXPECT_NE(report.find("Memory Info\nTotal heap used        : "), std::string::npos) << report;
	EXPECT_NE(report.find("Special thinker        :       0 KB\n"), std::string::npos) << report;
	EXPECT_NE(report.find("Locked cache           :       0 KB\n"), std::string::npos) << report;
	EXPECT_NE(report.find("System Memory Info\n    Total physical memory:   49152 KB\n"
						  "Available physical memory:   49152 KB\n"),
		std::string::npos)
		<< report;
	// TearDown starts at ZT_LEVEL and would miss the cache block, so it is freed here.
	Z_FreeTags(ZT_CACHE, ZT_LEVSPEC);
}

} // namespace

} // namespace unity_core_zone_test
