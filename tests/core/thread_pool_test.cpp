#include "core/thread_pool.h"

#include "test_args.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace unity_core_thread_pool_test
{

using yrvo::ThreadPool;

namespace
{

// Holds every worker of a pool inside a job until released, so that the
// queues keep what the main thread schedules afterwards. Blockers go out in
// whole rounds (one per queue, so the next job still goes to queue 0): a
// sleeping worker is only woken for its own queue, and its blocker may have
// been stolen by a worker that is now held. Blockers beyond the first ones
// to start return at once.
class WorkerBlock
{
public:
	WorkerBlock(ThreadPool &pool, std::size_t workers) : pool_(pool)
	{
		while (started_.load() < workers)
		{
			for (std::size_t i = 0; i < workers; i++)
			{
				scheduled_++;
				pool.schedule([this, workers] {
					if (started_.fetch_add(1) < workers)
						while (!released_.load())
							std::this_thread::yield();
					finished_++;
				});
			}
			auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
			while (started_.load() < workers && std::chrono::steady_clock::now() < deadline)
			{
				pool.notify();
				std::this_thread::yield();
			}
		}
	}

	// Every blocker has to be over before this object goes.
	~WorkerBlock()
	{
		release();
		pool_.wait_idle();
		while (finished_.load() < scheduled_)
			std::this_thread::yield();
	}

	void release() { released_ = true; }

private:
	ThreadPool &pool_;
	std::size_t scheduled_ = 0;
	std::atomic<std::size_t> started_{0};
	std::atomic<std::size_t> finished_{0};
	std::atomic<bool> released_{false};
};

} // namespace

TEST(ThreadPool, WorkerCountFollowsHardwareThreads)
{
	struct Case
	{
		unsigned hardware;
		std::size_t workers;
	};
	for (Case c : {Case{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {8, 7}, {9, 8}, {64, 8}})
		EXPECT_EQ(yrvo::thread_pool_worker_count(c.hardware), c.workers) << c.hardware << " hardware threads";
}

// Many small groups, each waited for by the main thread while the workers
// steal from each other: every job runs exactly once and its group completes.
TEST(ThreadPool, EveryJobRunsOnceUnderContention)
{
	for (std::size_t workers : {1u, 3u, 7u})
	{
		ThreadPool pool(workers);
		ASSERT_EQ(pool.worker_count(), workers);
		constexpr int kGroups = 40;
		constexpr int kJobs = 300;
		std::vector<std::atomic<int>> runs(kGroups * kJobs);
		for (int g = 0; g < kGroups; g++)
		{
			pool.begin_sema();
			for (int j = 0; j < kJobs; j++)
			{
				std::atomic<int> *slot = &runs[g * kJobs + j];
				pool.schedule([slot] { slot->fetch_add(1); });
			}
			ThreadPool::Sema sema = pool.end_sema();
			ASSERT_TRUE(sema.has_counter());
			pool.notify_sema(sema);
			pool.wait_sema(sema);
			EXPECT_EQ(sema.pending(), 0u);
			for (int j = 0; j < kJobs; j++)
				ASSERT_EQ(runs[g * kJobs + j].load(), 1) << workers << " workers, group " << g << " job " << j;
		}
		pool.shutdown();
	}
}

// A job's writes are visible to the main thread once wait_sema returns.
TEST(ThreadPool, GroupResultsAreVisibleAfterWait)
{
	ThreadPool pool(3);
	std::vector<int> out(4096, 0);
	pool.begin_sema();
	for (int i = 0; i < 4096; i += 64)
	{
		int *base = &out[i];
		pool.schedule([base, i] {
			for (int k = 0; k < 64; k++)
				base[k] = i + k;
		});
	}
	ThreadPool::Sema sema = pool.end_sema();
	pool.notify_sema(sema);
	pool.wait_sema(sema);
	for (int i = 0; i < 4096; i++)
		ASSERT_EQ(out[i], i);
	pool.shutdown();
}

TEST(ThreadPool, EmptyGroupHasNoCounter)
{
	ThreadPool pool(2);
	pool.begin_sema();
	ThreadPool::Sema sema = pool.end_sema();
	EXPECT_FALSE(sema.has_counter());
	pool.notify_sema(sema);
	pool.wait_sema(sema);

	// Jobs outside a group do not open one.
	std::atomic<int> ran{0};
	pool.schedule([&ran] { ran++; });
	pool.begin_sema();
	EXPECT_FALSE(pool.end_sema().has_counter());
	pool.shutdown();
	EXPECT_EQ(ran.load(), 1);
}

// The group counter lives as long as its handle or its unfinished jobs,
// whichever goes last: jobs finished before the group closes, and a handle
// dropped while its jobs still wait, both end cleanly (checked for leaks and
// stale reads by the sanitizer builds).
TEST(ThreadPool, GroupCounterOutlivesEitherOwner)
{
	ThreadPool pool(2);
	std::atomic<int> ran{0};

	pool.begin_sema();
	for (int i = 0; i < 20; i++)
		pool.schedule([&ran] { ran++; });
	pool.wait_idle();
	while (ran.load() < 20)
		std::this_thread::yield();
	ThreadPool::Sema finished = pool.end_sema();
	EXPECT_TRUE(finished.has_counter());
	// A job counts as finished a moment after its body: wait, then look.
	pool.wait_sema(finished);
	EXPECT_EQ(finished.pending(), 0u);

	pool.begin_sema();
	for (int i = 0; i < 20; i++)
		pool.schedule([&ran] { ran++; });
	pool.end_sema(); // handle dropped at once
	pool.shutdown();
	EXPECT_EQ(ran.load(), 40);

	// A group still open when the pool goes.
	ThreadPool other(1);
	other.begin_sema();
	other.schedule([&ran] { ran++; });
	other.shutdown();
	EXPECT_EQ(ran.load(), 41);
}

// A throwing job is dropped quietly and still counts as finished.
TEST(ThreadPool, ThrowingJobStillCompletesItsGroup)
{
	ThreadPool pool(2);
	std::atomic<int> ran{0};
	pool.begin_sema();
	for (int i = 0; i < 50; i++)
		pool.schedule([&ran, i] {
			ran++;
			if (i % 2)
				throw std::runtime_error("job failed");
		});
	ThreadPool::Sema sema = pool.end_sema();
	pool.notify_sema(sema);
	pool.wait_sema(sema);
	EXPECT_EQ(ran.load(), 50);
	pool.shutdown();

	ThreadPool inline_pool;
	EXPECT_NO_THROW(inline_pool.schedule([] { throw std::runtime_error("inline job failed"); }));
}

// With the workers held, jobs stay where they were dealt: queues 0, 1, 2 in
// turn. Draining empties queue 0 newest first, then queue 1, then queue 2.
TEST(ThreadPool, DealsJobsInTurnAndDrainsQueueByQueue)
{
	ThreadPool pool(3);
	std::vector<int> order;
	{
		WorkerBlock block(pool, 3);
		for (int i = 0; i < 7; i++)
			pool.schedule([&order, i] { order.push_back(i); });
		pool.wait_idle();
	}
	EXPECT_EQ(order, (std::vector<int>{6, 3, 0, 4, 1, 5, 2}));
	pool.shutdown();
}

// Jobs the main thread pops while waiting count down the same group counter
// as jobs that workers run.
TEST(ThreadPool, MainThreadRunsQueuedJobsWhileWaiting)
{
	ThreadPool pool(2);
	WorkerBlock block(pool, 2);
	const auto main_id = std::this_thread::get_id();
	std::atomic<int> on_main{0};
	pool.begin_sema();
	for (int i = 0; i < 10; i++)
		pool.schedule([&on_main, main_id] {
			if (std::this_thread::get_id() == main_id)
				on_main++;
		});
	ThreadPool::Sema sema = pool.end_sema();
	EXPECT_EQ(sema.pending(), 10u);
	pool.wait_sema(sema);
	EXPECT_EQ(on_main.load(), 10);
	block.release();
	pool.shutdown();
}

// Workers that went to sleep are woken by notify and run the jobs themselves.
TEST(ThreadPool, SleepingWorkersWakeOnNotify)
{
	ThreadPool pool(2);
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	const auto main_id = std::this_thread::get_id();
	std::atomic<int> done{0};
	std::atomic<bool> on_main{false};
	for (int i = 0; i < 4; i++)
		pool.schedule([&, main_id] {
			if (std::this_thread::get_id() == main_id)
				on_main = true;
			done++;
		});
	auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
	while (done.load() < 4 && std::chrono::steady_clock::now() < deadline)
	{
		pool.notify();
		std::this_thread::yield();
	}
	EXPECT_EQ(done.load(), 4);
	EXPECT_FALSE(on_main.load());
	pool.shutdown();
}

// A job announced by notify runs without the main thread waiting or draining,
// even when the announcement meets the worker on its way to sleep: one job at a
// time, each scheduled after an uneven pause so that the announcements land at
// every point of the worker's turn from spinning to sleeping.
TEST(ThreadPool, EveryNotifiedJobRunsWithoutTheMainThread)
{
	ThreadPool pool(1);
	std::atomic<int> done{0};
	int lost = 0;
	for (int round = 0; round < 20000 && lost == 0; round++)
	{
		for (int spin = (round * 37) % 4000; spin > 0; spin--)
			std::atomic_signal_fence(std::memory_order_seq_cst);
		pool.schedule([&done] { done.fetch_add(1, std::memory_order_release); });
		pool.notify();
		// A lost job never runs; a loaded machine may only be slow to run it.
		auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
		while (done.load(std::memory_order_acquire) <= round)
			if (std::chrono::steady_clock::now() > deadline)
			{
				lost++;
				break;
			}
	}
	EXPECT_EQ(lost, 0);
	pool.shutdown();
}

// Shutdown while workers are busy and queues are full: the queued jobs run on
// the caller, the running ones finish, every worker is joined, nothing runs
// twice and later jobs run inline instead of being lost.
TEST(ThreadPool, ShutdownWithJobsInFlight)
{
	for (int attempt = 0; attempt < 20; attempt++)
	{
		ThreadPool pool(3);
		constexpr int kJobs = 2000;
		std::vector<std::atomic<int>> runs(kJobs);
		for (int i = 0; i < kJobs; i++)
		{
			std::atomic<int> *slot = &runs[i];
			pool.schedule([slot] { slot->fetch_add(1); });
			if (i == kJobs / 2)
				pool.notify();
		}
		pool.shutdown();
		EXPECT_EQ(pool.worker_count(), 0u);
		for (int i = 0; i < kJobs; i++)
			ASSERT_EQ(runs[i].load(), 1) << "job " << i;

		int late = 0;
		pool.schedule([&late] { late++; });
		EXPECT_EQ(late, 1);
	}
}

// Workers asleep at shutdown (the common case at quit) are all joined.
TEST(ThreadPool, ShutdownJoinsSleepingWorkers)
{
	for (int attempt = 0; attempt < 10; attempt++)
	{
		ThreadPool pool(4);
		if (attempt % 2)
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		pool.shutdown();
		EXPECT_EQ(pool.worker_count(), 0u);
	}
}

// A pool dropped without shutdown stops its workers and does not crash.
TEST(ThreadPool, DroppedWithoutShutdown)
{
	std::atomic<int> ran{0};
	{
		ThreadPool pool(2);
		pool.begin_sema();
		pool.schedule([&ran] { ran++; });
		ThreadPool::Sema sema = pool.end_sema();
		pool.wait_sema(sema);
	}
	EXPECT_EQ(ran.load(), 1);
}

TEST(ThreadPool, MovedPoolKeepsWorking)
{
	ThreadPool first(2);
	ThreadPool second(std::move(first));
	EXPECT_TRUE(first.immediate());
	EXPECT_EQ(second.worker_count(), 2u);

	int inline_runs = 0;
	first.schedule([&inline_runs] { inline_runs++; });
	EXPECT_EQ(inline_runs, 1);

	std::atomic<int> ran{0};
	second.begin_sema();
	second.schedule([&ran] { ran++; });
	ThreadPool::Sema sema = second.end_sema();
	second.wait_sema(sema);
	EXPECT_EQ(ran.load(), 1);
	second.shutdown();
}

// An immediate pool runs each job before schedule returns; its groups never
// get a counter and its waits return at once.
TEST(ThreadPool, ImmediatePoolRunsInline)
{
	ThreadPool pool;
	EXPECT_TRUE(pool.immediate());
	int ran = 0;
	pool.begin_sema();
	pool.schedule([&ran] { ran++; });
	EXPECT_EQ(ran, 1);
	ThreadPool::Sema sema = pool.end_sema();
	EXPECT_FALSE(sema.has_counter());
	pool.notify_sema(sema);
	pool.wait_sema(sema);
	pool.wait_idle();
	pool.shutdown();
	EXPECT_EQ(ran, 1);
	EXPECT_TRUE(ThreadPool(0).immediate());
}

namespace
{
void count_call(void *data)
{
	static_cast<std::atomic<int> *>(data)->fetch_add(1);
}
} // namespace

TEST(ThreadPool, SingleThreadedProgramPoolRunsJobsInline)
{
	ScopedArgs args{"quelvarine", "-singlethreaded"};
	I_ThreadPoolInit();
	ASSERT_TRUE(yrvo::g_main_threadpool);
	EXPECT_TRUE(yrvo::g_main_threadpool->immediate());
	std::atomic<int> ran{0};
	I_ThreadPoolSubmit(count_call, &ran);
	EXPECT_EQ(ran.load(), 1);
	I_ThreadPoolWaitIdle();
	I_ThreadPoolShutdown();
	EXPECT_FALSE(yrvo::g_main_threadpool);
}

// The program's pool with whatever workers this machine gives: submitted jobs
// all run by the time the pool is shut down, and submits without a pool
// still run.
TEST(ThreadPool, ProgramPoolLifecycle)
{
	ScopedArgs args{"quelvarine"};
	std::atomic<int> ran{0};
	I_ThreadPoolSubmit(count_call, &ran);
	EXPECT_EQ(ran.load(), 1);

	I_ThreadPoolInit();
	ASSERT_TRUE(yrvo::g_main_threadpool);
	for (int i = 0; i < 500; i++)
		I_ThreadPoolSubmit(count_call, &ran);
	I_ThreadPoolWaitIdle();
	I_ThreadPoolShutdown();
	EXPECT_FALSE(yrvo::g_main_threadpool);
	EXPECT_EQ(ran.load(), 501);
	I_ThreadPoolShutdown();
}

} // namespace unity_core_thread_pool_test
