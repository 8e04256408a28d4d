#include "core/thread_pool.h"

#include "core/console_hooks.h"
#include "core/platform_hooks.h"
#include "core/profiler.h"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

namespace yrvo
{

std::unique_ptr<ThreadPool> g_main_threadpool;

namespace
{

constexpr std::size_t kQueueCapacity = 2048;
constexpr unsigned kSpinRounds = 100;

void group_acquire(detail::GroupCounter *counter)
{
	counter->refs.fetch_add(1, std::memory_order_relaxed);
}

void group_release(detail::GroupCounter *counter)
{
	if (counter->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
		delete counter;
}

inline void cpu_relax()
{
#if defined(__x86_64__) || defined(__i386__)
	__builtin_ia32_pause();
#endif
}

using Queue = ThreadPool::Queue;
using Task = ThreadPool::Task;

// Runs a job; an exception it throws is dropped, and the job counts as done.
void invoke_task(Task &task)
{
	try
	{
		task.call(task.storage);
	}
	catch (...)
	{
	}
	task.destroy(task.storage);
}

// Counts finished jobs of a group; whoever finishes its last job gives back
// the jobs' reference to the counter.
void finish_jobs(detail::GroupCounter *counter, std::uint32_t jobs)
{
	if (counter && counter->pending.fetch_sub(jobs, std::memory_order_seq_cst) == jobs)
		group_release(counter);
}

void run_task(Task &task)
{
	invoke_task(task);
	finish_jobs(task.sema, 1);
}

// A worker's finished jobs of one group not yet subtracted from its counter.
// They are held only while the worker goes on with another job of the same
// group, which keeps that count above 0 anyway, so the waiting thread never
// waits longer; meanwhile the workers do not fight over the counter per job.
struct FinishedJobs
{
	detail::GroupCounter *counter = nullptr;
	std::uint32_t jobs = 0;

	void flush()
	{
		finish_jobs(counter, jobs);
		counter = nullptr;
		jobs = 0;
	}

	// Before running a job of `next`.
	void prepare(detail::GroupCounter *next)
	{
		if (next != counter)
			flush();
	}

	void add(detail::GroupCounter *group)
	{
		counter = group;
		if (group)
			jobs++;
	}
};

std::optional<ThreadPool::Task> take_task(Queue &own, const std::vector<std::shared_ptr<Queue>> &steal_order)
{
	if (auto task = own.steal())
		return task;
	for (const auto &queue : steal_order)
		if (auto task = queue->steal())
			return task;
	return std::nullopt;
}

void pool_executor(std::size_t index, std::shared_ptr<std::atomic<bool>> running, std::shared_ptr<std::mutex> mutex,
	std::shared_ptr<std::condition_variable> condition, std::shared_ptr<std::atomic<bool>> sleeping,
	std::shared_ptr<Queue> own, std::vector<std::shared_ptr<Queue>> steal_order)
{
	profiler::set_thread_name(fmt::format("Thread Pool Thread {}", index));

	unsigned idle = 0;
	FinishedJobs finished;
	for (;;)
	{
		if (auto task = take_task(*own, steal_order))
		{
			finished.prepare(task->sema);
			invoke_task(*task);
			finished.add(task->sema);
			idle = 0;
			continue;
		}
		finished.flush();
		if (idle < kSpinRounds)
		{
			idle++;
			continue;
		}
		// Spun long enough; from now on every empty round sleeps until a job has run.
		idle++;
		// The flag goes up before the queue is looked at, and notify looks at
		// the flag after its push (both behind full fences): either this check
		// sees the job, or notify sees the flag and wakes us under the mutex,
		// which we hold from here until the wait lets go of it.
		std::unique_lock lock(*mutex);
		sleeping->store(true, std::memory_order_relaxed);
		std::atomic_thread_fence(std::memory_order_seq_cst);
		condition->wait(lock, [&] { return !own->empty() || !running->load(); });
		sleeping->store(false, std::memory_order_relaxed);
		if (!running->load())
			return;
	}
}

} // namespace

ThreadPool::Sema::Sema(const Sema &other) : counter_(other.counter_)
{
	if (counter_)
		group_acquire(counter_);
}

ThreadPool::Sema::~Sema()
{
	if (counter_)
		group_release(counter_);
}

std::uint32_t ThreadPool::Sema::pending() const
{
	return counter_ ? counter_->pending.load() : 0;
}

ThreadPool::ThreadPool() = default;

ThreadPool::ThreadPool(std::size_t n)
{
	if (n == 0)
		return;

	immediate_ = false;
	running_ = std::make_shared<std::atomic<bool>>(true);
	for (std::size_t i = 0; i < n; i++)
	{
		queues_.push_back(std::make_shared<Queue>(kQueueCapacity));
		mutexes_.push_back(std::make_shared<std::mutex>());
		conditions_.push_back(std::make_shared<std::condition_variable>());
		sleeping_.push_back(std::make_shared<std::atomic<bool>>(false));
	}

	try
	{
		for (std::size_t i = 0; i < n; i++)
		{
			std::vector<std::shared_ptr<Queue>> steal_order;
			for (std::size_t k = 1; k < n; k++)
				steal_order.push_back(queues_[(i + k) % n]);
			threads_.emplace_back(pool_executor, i, running_, mutexes_[i], conditions_[i], sleeping_[i], queues_[i],
				std::move(steal_order));
		}
	}
	catch (const std::system_error &)
	{
		stop_workers();
		for (auto &thread : threads_)
			thread.join();
		throw;
	}
}

ThreadPool::ThreadPool(ThreadPool &&other) noexcept
	: running_(std::move(other.running_)), mutexes_(std::move(other.mutexes_)),
	  conditions_(std::move(other.conditions_)), sleeping_(std::move(other.sleeping_)),
	  queues_(std::move(other.queues_)), threads_(std::move(other.threads_)),
	  next_queue_(std::exchange(other.next_queue_, 0)), current_group_(std::move(other.current_group_)),
	  jobs_in_group_(std::exchange(other.jobs_in_group_, 0)), immediate_(std::exchange(other.immediate_, true)),
	  grouping_(std::exchange(other.grouping_, false))
{
}

ThreadPool &ThreadPool::operator=(ThreadPool &&other) noexcept
{
	if (this != &other)
	{
		release();
		running_ = std::move(other.running_);
		mutexes_ = std::move(other.mutexes_);
		conditions_ = std::move(other.conditions_);
		sleeping_ = std::move(other.sleeping_);
		queues_ = std::move(other.queues_);
		threads_ = std::move(other.threads_);
		next_queue_ = std::exchange(other.next_queue_, 0);
		current_group_ = std::move(other.current_group_);
		jobs_in_group_ = std::exchange(other.jobs_in_group_, 0);
		immediate_ = std::exchange(other.immediate_, true);
		grouping_ = std::exchange(other.grouping_, false);
	}
	return *this;
}

ThreadPool::~ThreadPool()
{
	release();
}

// A pool dropped without shutdown (say at process exit after a fatal error):
// its workers are told to stop and left to finish on their own, since one of
// them may be the very thread that is ending the process. They share
// ownership of everything they touch.
void ThreadPool::release()
{
	close_group();
	current_group_ = Sema();
	grouping_ = false;
	if (!threads_.empty())
	{
		stop_workers();
		for (auto &thread : threads_)
			thread.detach();
		threads_.clear();
	}
}

// The flag is stored and each worker's mutex taken before the notification,
// so a worker that has just found its queue empty cannot go to sleep after
// being notified.
void ThreadPool::stop_workers()
{
	running_->store(false, std::memory_order_seq_cst);
	for (std::size_t i = 0; i < conditions_.size(); i++)
	{
		std::lock_guard lock(*mutexes_[i]);
		conditions_[i]->notify_all();
	}
}

detail::GroupCounter *ThreadPool::count_job_in_group()
{
	if (!current_group_.counter_)
	{
		auto *counter = new detail::GroupCounter();
		counter->pending.store(detail::GroupCounter::kOpenBias, std::memory_order_relaxed);
		group_acquire(counter); // held by the group's unfinished jobs
		current_group_.counter_ = counter;
		jobs_in_group_ = 0;
	}
	jobs_in_group_++;
	return current_group_.counter_;
}

// Replaces the open group's bias by its job count; whoever brings the count
// to 0 gives back the jobs' reference.
void ThreadPool::close_group()
{
	detail::GroupCounter *counter = current_group_.counter_;
	if (!counter)
		return;
	std::uint32_t change = jobs_in_group_ - detail::GroupCounter::kOpenBias;
	if (counter->pending.fetch_add(change, std::memory_order_seq_cst) + change == 0)
		group_release(counter);
	jobs_in_group_ = 0;
}

void ThreadPool::push_task(const Task &task)
{
	queues_[next_queue_]->push(task);
	if (++next_queue_ >= queues_.size())
		next_queue_ = 0;
}

void ThreadPool::begin_sema()
{
	grouping_ = true;
}

ThreadPool::Sema ThreadPool::end_sema()
{
	grouping_ = false;
	close_group();
	return std::move(current_group_);
}

// Cheap while the workers spin: a fence and one flag read per queue. Only a
// worker that is going to sleep or asleep costs its mutex (see pool_executor).
void ThreadPool::notify()
{
	std::atomic_thread_fence(std::memory_order_seq_cst);
	for (std::size_t i = 0; i < queues_.size(); i++)
		if (sleeping_[i]->load(std::memory_order_relaxed) && !queues_[i]->empty())
		{
			std::lock_guard lock(*mutexes_[i]);
			conditions_[i]->notify_one();
		}
}

void ThreadPool::notify_sema(const Sema &sema)
{
	if (sema.has_counter())
		notify();
}

void ThreadPool::wait_sema(const Sema &sema)
{
	if (!sema.counter_)
		return;
	const auto &pending = sema.counter_->pending;
	while (pending.load(std::memory_order_seq_cst) != 0)
	{
		bool ran = false;
		for (auto &queue : queues_)
		{
			if (auto task = queue->pop())
			{
				run_task(*task);
				ran = true;
				break;
			}
		}
		if (!ran)
			cpu_relax();
	}
}

void ThreadPool::wait_idle()
{
	if (immediate_)
		return;
	for (auto &queue : queues_)
		while (auto task = queue->pop())
			run_task(*task);
}

void ThreadPool::shutdown()
{
	if (immediate_)
		return;
	wait_idle();
	stop_workers();
	for (auto &thread : threads_)
		thread.join();
	threads_.clear();
	// Nothing scheduled later may sit in a queue that nobody empties.
	immediate_ = true;
}

std::size_t thread_pool_worker_count(unsigned hardware_threads)
{
	std::size_t n = std::min(hardware_threads, 9u);
	return n >= 2 ? n - 1 : n;
}

} // namespace yrvo

void I_ThreadPoolInit()
{
	using yrvo::g_main_threadpool;
	if (g_main_threadpool)
		return;
	if (core_console_hooks.program_parm("-singlethreaded"))
		g_main_threadpool = std::make_unique<yrvo::ThreadPool>();
	else
		g_main_threadpool = std::make_unique<yrvo::ThreadPool>(
			yrvo::thread_pool_worker_count(platform_hooks.usable_processors()));
}

void I_ThreadPoolShutdown()
{
	using yrvo::g_main_threadpool;
	if (!g_main_threadpool)
		return;
	g_main_threadpool->shutdown();
	g_main_threadpool.reset();
}

void I_ThreadPoolSubmit(void (*fn)(void *), void *data)
{
	auto call = [fn, data] { fn(data); };
	yrvo::ThreadPool *pool = yrvo::g_main_threadpool.get();
	if (!pool)
	{
		// No pool (before start-up or after quit): the job still runs.
		try
		{
			call();
		}
		catch (...)
		{
		}
		return;
	}
	pool->schedule(call);
	pool->notify();
}

void I_ThreadPoolWaitIdle()
{
	if (yrvo::g_main_threadpool)
		yrvo::g_main_threadpool->wait_idle();
}
