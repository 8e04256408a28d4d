// A re-entrant lock that costs its home thread (the one that built it) no
// atomic read-modify-write, for data that the home thread uses constantly and
// other threads only now and then.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

class BiasedLock
{
	struct Entry
	{
		uint32_t depth; // the home thread's depth before it came in
		enum Path : uint8_t
		{
			HOME_FAST,
			HOME_MUTEX,
			GUEST,
		} path;
	};

public:
	// The calling thread becomes the home thread.
	BiasedLock();
	BiasedLock(const BiasedLock &) = delete;
	BiasedLock &operator=(const BiasedLock &) = delete;

	// Holds the lock for its lifetime. Cheaper than std::lock_guard: it
	// remembers how it came in, so leaving is a single store for the home thread.
	class Scope
	{
	public:
		explicit Scope(BiasedLock &lock) : owner(lock), entry(lock.enter()) {}
		~Scope() { owner.leave(entry); }
		Scope(const Scope &) = delete;
		Scope &operator=(const Scope &) = delete;

	private:
		BiasedLock &owner;
		Entry entry;
	};

	// Runs the work under the lock. For short work on the home thread: the
	// rare paths sit out of line, so the caller keeps nothing across calls.
	template <class Work>
	void run(Work &&work)
	{
		if (is_home()) [[likely]]
		{
			uint32_t depth = home_depth.load(std::memory_order_relaxed);
			home_depth.store(depth + 1, std::memory_order_relaxed);
			std::atomic_signal_fence(std::memory_order_seq_cst);
			if ((depth | guest_inside.load(std::memory_order_acquire)) == 0) [[likely]]
			{
				work();
				home_depth.store(0, std::memory_order_release);
				return;
			}
			// Withdraw the announcement; the full path makes it again.
			home_depth.store(depth, std::memory_order_relaxed);
		}
		run_in_scope(work);
	}

	void lock() { enter(); }
	void unlock();

private:
	// Other threads queue here; the home thread too when one of them is inside.
	std::recursive_mutex guest_mutex;
	// Written by the home thread only; above zero while it is inside.
	std::atomic<uint32_t> home_depth{0};
	// Stays set for good when the home thread must always take the mutex, so
	// its fast path needs no second test.
	std::atomic<uint32_t> guest_inside{0};
	uintptr_t home;
	uint32_t guest_depth = 0; // held under guest_mutex
	bool home_took_mutex = false;
	// Without process-wide memory barriers the home thread takes the mutex too.
	bool biased;

	// Any address that differs between live threads will do.
	static uintptr_t thread_marker()
	{
#if __has_builtin(__builtin_thread_pointer)
		return reinterpret_cast<uintptr_t>(__builtin_thread_pointer());
#else
		static thread_local char marker;
		return reinterpret_cast<uintptr_t>(&marker);
#endif
	}
	bool is_home() const
	{
		return thread_marker() == home;
	}

	Entry enter()
	{
		if (!is_home()) [[unlikely]]
		{
			lock_guest();
			return {0, Entry::GUEST};
		}
		uint32_t depth = home_depth.load(std::memory_order_relaxed);
		// A depth above zero is the home thread's announcement; only the
		// compiler must keep the order: a guest's process-wide barrier orders
		// the processor side.
		home_depth.store(depth + 1, std::memory_order_relaxed);
		std::atomic_signal_fence(std::memory_order_seq_cst);
		// One test for both rare cases: already inside, or a guest is.
		if ((depth | guest_inside.load(std::memory_order_acquire)) != 0) [[unlikely]]
			return enter_home_nested_or_behind_guest(depth);
		return {0, Entry::HOME_FAST};
	}

	void leave(Entry entry)
	{
		if (entry.path == Entry::HOME_FAST) [[likely]]
			home_depth.store(entry.depth, std::memory_order_release);
		else if (entry.path == Entry::HOME_MUTEX)
			unlock_home_mutex();
		else
			unlock_guest();
	}

	template <class Work>
	[[gnu::noinline]] void run_in_scope(Work work)
	{
		Scope scope(*this);
		work();
	}

	Entry enter_home_nested_or_behind_guest(uint32_t depth);
	void lock_home_behind_guest();
	void unlock_home_mutex();
	void lock_guest();
	void unlock_guest();
};
