// Work-stealing thread pool for small jobs.
//
// The main thread schedules jobs, which are dealt to the workers' queues in
// turn; an idle worker takes jobs from the others' queues. Jobs can be
// gathered in a group whose completion the main thread waits for, running
// queued jobs itself meanwhile. Only the thread that created a pool calls its
// members; the workers only take and run jobs.
#pragma once

#include "core/spmc_queue.hpp"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace yrvo
{

namespace detail
{
// A group's count of unfinished jobs. It is freed with its last reference:
// the handles hold one each, and all unfinished jobs together hold one.
// While the group is open the count carries a large bias, so finishing jobs
// cannot bring it to 0 and the scheduling thread need not touch it per job;
// closing the group swaps the bias for the number of jobs scheduled.
struct GroupCounter
{
	static constexpr std::uint32_t kOpenBias = 1u << 31;

	std::atomic<std::uint32_t> pending{0};
	std::atomic<std::uint32_t> refs{1};
};
} // namespace detail

template <typename F>
void callable_caller(void *storage)
{
	(*static_cast<F *>(storage))();
}

template <typename F>
void callable_destroyer(void *storage)
{
	static_cast<F *>(storage)->~F();
}

class ThreadPool
{
public:
	// One queued job. It is copied bytewise between queue slots and threads,
	// so it holds a plain pointer to its group's counter (kept alive while the
	// group has unfinished jobs). Only the bytes the callable uses are copied.
	struct Task
	{
		void (*call)(void *) = nullptr;
		void (*destroy)(void *) = nullptr;
		detail::GroupCounter *sema = nullptr;
		std::uint32_t size = 0;
		alignas(16) std::byte storage[480];

		// Everything before storage.
		static constexpr std::size_t header_bytes = 32;
		std::size_t used_bytes() const { return header_bytes + size; }
	};

	// Handle of a closed group; empty when the group received no job.
	class Sema
	{
	public:
		Sema() = default;
		Sema(const Sema &other);
		Sema(Sema &&other) noexcept : counter_(std::exchange(other.counter_, nullptr)) {}
		Sema &operator=(Sema other) noexcept
		{
			std::swap(counter_, other.counter_);
			return *this;
		}
		~Sema();

		bool has_counter() const { return counter_ != nullptr; }
		// Jobs of the group that were scheduled and have not finished.
		std::uint32_t pending() const;

	private:
		friend class ThreadPool;
		detail::GroupCounter *counter_ = nullptr;
	};

	using Queue = SpMcQueue<Task>;
	static_assert(offsetof(Task, storage) == Task::header_bytes);

	// An immediate pool: every job runs at once on the calling thread.
	ThreadPool();
	// A pool with n workers (n = 0 gives an immediate pool). Throws
	// std::system_error when a worker cannot be started.
	explicit ThreadPool(std::size_t n);
	ThreadPool(ThreadPool &&other) noexcept;
	ThreadPool &operator=(ThreadPool &&other) noexcept;
	ThreadPool(const ThreadPool &) = delete;
	ThreadPool &operator=(const ThreadPool &) = delete;
	~ThreadPool();

	// Queues a job; it must fit the task storage and survive a bytewise copy.
	// Nobody is woken: see notify.
	template <typename F>
	void schedule(F &&callable);

	void begin_sema();
	Sema end_sema();
	// Wakes every worker whose own queue holds jobs.
	void notify();
	void notify_sema(const Sema &sema);
	// Returns once the group's jobs have all finished; runs queued jobs meanwhile.
	void wait_sema(const Sema &sema);
	// Runs every job still queued on the calling thread.
	void wait_idle();
	// Drains the queues, stops and joins the workers. Later jobs run inline.
	void shutdown();

	bool immediate() const { return immediate_; }
	std::size_t worker_count() const { return threads_.size(); }

private:
	void push_task(const Task &task);
	detail::GroupCounter *count_job_in_group();
	void close_group();
	void stop_workers();
	void release();

	std::shared_ptr<std::atomic<bool>> running_;
	std::vector<std::shared_ptr<std::mutex>> mutexes_;
	std::vector<std::shared_ptr<std::condition_variable>> conditions_;
	// Per worker: set while it is about to sleep or sleeps on its condition.
	std::vector<std::shared_ptr<std::atomic<bool>>> sleeping_;
	std::vector<std::shared_ptr<Queue>> queues_;
	std::vector<std::thread> threads_;
	std::size_t next_queue_ = 0;
	Sema current_group_;
	std::uint32_t jobs_in_group_ = 0;
	bool immediate_ = true;
	bool grouping_ = false;
};

template <typename F>
void ThreadPool::schedule(F &&callable)
{
	using Callable = std::decay_t<F>;
	static_assert(sizeof(Callable) <= sizeof(Task::storage), "job is too large for a task");
	static_assert(alignof(Callable) <= alignof(Task), "job is over-aligned for a task");
	static_assert(std::is_trivially_copyable_v<Callable>,
		"jobs are copied bytewise: capture plain values and pointers only");

	if (immediate_)
	{
		Callable job(std::forward<F>(callable));
		try
		{
			job();
		}
		catch (...)
		{
		}
		return;
	}

	Task task;
	task.call = &callable_caller<Callable>;
	task.destroy = &callable_destroyer<Callable>;
	task.sema = grouping_ ? count_job_in_group() : nullptr;
	task.size = sizeof(Callable);
	::new (static_cast<void *>(task.storage)) Callable(std::forward<F>(callable));
	push_task(task);
}

// Worker count for a machine with the given number of hardware threads:
// one fewer than that, at least 1 and at most 8; 0 when the count is unknown.
std::size_t thread_pool_worker_count(unsigned hardware_threads);

// The program's pool; empty before start-up and after shutdown.
extern std::unique_ptr<ThreadPool> g_main_threadpool;

} // namespace yrvo

// Creates the program's pool ("-singlethreaded": an immediate one).
void I_ThreadPoolInit();
// Shuts the program's pool down and destroys it.
void I_ThreadPoolShutdown();
// Queues a call of fn(data) and wakes the workers that have jobs; runs it at
// once when the pool is immediate or absent.
void I_ThreadPoolSubmit(void (*fn)(void *), void *data);
// Runs every job still queued on the calling thread.
void I_ThreadPoolWaitIdle();
