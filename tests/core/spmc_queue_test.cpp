#include "core/spmc_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace unity_core_spmc_queue_test
{

using yrvo::SpMcQueue;

// Producer takes the newest, consumers the oldest; empty ends give nothing and
// leave the queue as it was.
TEST(SpmcQueue, TakesFromBothEnds)
{
	SpMcQueue<int> queue(2048);
	EXPECT_FALSE(queue.pop());
	EXPECT_FALSE(queue.steal());
	EXPECT_TRUE(queue.empty());

	queue.push(1);
	queue.push(2);
	queue.push(3);
	EXPECT_EQ(queue.steal(), 1);
	EXPECT_EQ(queue.pop(), 3);
	EXPECT_EQ(queue.steal(), 2);
	EXPECT_FALSE(queue.steal());
	EXPECT_FALSE(queue.pop());
	EXPECT_FALSE(queue.pop());

	// An empty pop must not leave bottom below top: the next push is seen.
	queue.push(4);
	EXPECT_EQ(queue.size(), 1);
	EXPECT_EQ(queue.steal(), 4);
}

TEST(SpmcQueue, GrowsWhenFullAndKeepsOrder)
{
	SpMcQueue<std::uint64_t> queue(2048);
	for (std::uint64_t i = 0; i < 2048; i++)
		queue.push(i);
	EXPECT_EQ(queue.capacity(), 2048);
	queue.push(2048);
	EXPECT_EQ(queue.capacity(), 4096);

	for (std::uint64_t i = 0; i <= 2048; i++)
		ASSERT_EQ(queue.steal(), i);
	EXPECT_FALSE(queue.steal());
}

// Growth after the ring has wrapped: elements sit past the end of the old
// buffer's slots and must land at their own indices in the new one.
TEST(SpmcQueue, GrowsAfterWrapping)
{
	SpMcQueue<int> queue(4);
	for (int i = 0; i < 3; i++)
		queue.push(i);
	EXPECT_EQ(queue.steal(), 0);
	EXPECT_EQ(queue.steal(), 1);
	for (int i = 3; i < 10; i++)
		queue.push(i);
	EXPECT_EQ(queue.capacity(), 8);
	EXPECT_EQ(queue.pop(), 9);
	for (int i = 2; i < 9; i++)
		ASSERT_EQ(queue.steal(), i);
	EXPECT_TRUE(queue.empty());
}

struct Wide
{
	std::uint64_t id;
	std::uint64_t check[5];
};

// Consumers steal while the producer pushes through several doublings and
// pops now and then: every element arrives exactly once and never torn.
TEST(SpmcQueue, StealUnderGrowthDeliversEachOnce)
{
	constexpr int kItems = 20000;
	constexpr int kThieves = 3;
	SpMcQueue<Wide> queue(4);
	std::vector<std::atomic<int>> seen(kItems);
	std::atomic<bool> done{false};
	std::atomic<bool> torn{false};

	auto take = [&](const Wide &w) {
		for (auto c : w.check)
			if (c != w.id * 7 + 1)
				torn = true;
		seen[w.id].fetch_add(1);
	};

	std::vector<std::thread> thieves;
	for (int k = 0; k < kThieves; k++)
		thieves.emplace_back([&] {
			while (!done.load() || !queue.empty())
				if (auto w = queue.steal())
					take(*w);
		});

	for (std::uint64_t i = 0; i < kItems; i++)
	{
		Wide w{i, {}};
		for (auto &c : w.check)
			c = i * 7 + 1;
		queue.push(w);
		if (i % 5 == 0)
			if (auto back = queue.pop())
				take(*back);
	}
	done = true;
	for (auto &t : thieves)
		t.join();
	while (auto rest = queue.pop())
		take(*rest);

	EXPECT_FALSE(torn.load());
	for (int i = 0; i < kItems; i++)
		ASSERT_EQ(seen[i].load(), 1) << "element " << i;
}

// The producer's pop and a consumer's steal race for a single element:
// exactly one of them gets it, every time.
TEST(SpmcQueue, LastElementGoesToExactlyOne)
{
	constexpr int kRounds = 2000;
	SpMcQueue<int> queue(2);
	std::atomic<int> round{-1};
	std::atomic<int> stolen{0};
	std::atomic<int> thief_done{-1};

	std::thread thief([&] {
		for (int r = 0; r < kRounds; r++)
		{
			while (round.load() < r)
				std::this_thread::yield();
			if (queue.steal())
				stolen++;
			thief_done = r;
		}
	});

	int popped = 0;
	for (int r = 0; r < kRounds; r++)
	{
		queue.push(r);
		round = r;
		if (queue.pop())
			popped++;
		while (thief_done.load() < r)
			std::this_thread::yield();
		ASSERT_TRUE(queue.empty());
	}
	thief.join();
	EXPECT_EQ(popped + stolen.load(), kRounds);
}

} // namespace unity_core_spmc_queue_test
