// A re-entrant lock that costs its home thread (the one that built it) no
// atomic read-modify-write, for data that the home thread uses constantly and
// other threads only now and then.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

class BiasedLock
{
public:
	// The calling thread becomes the home thread.
	BiasedLock();
	BiasedLock(const BiasedLock &) = delete;
	BiasedLock &operator=(const BiasedLock &) = delete;

	void lock()
	{
		if (is_home())
			lock_home();
		else
			lock_guest();
	}

	void unlock()
	{
		if (is_home())
			unlock_home();
		else
			unlock_guest();
	}

private:
	// Other threads queue here; the home thread too when one of them is inside.
	std::recursive_mutex guest_mutex;
	std::atomic<int> home_busy{0};
	std::atomic<int> guest_inside{0};
	uintptr_t home;
	uint32_t home_depth = 0;
	uint32_t guest_depth = 0; // held under guest_mutex
	bool home_took_mutex = false;
	// Without process-wide memory barriers the home thread takes the mutex too.
	bool biased;

	static uintptr_t thread_marker()
	{
		static thread_local char marker;
		return reinterpret_cast<uintptr_t>(&marker);
	}
	bool is_home() const { return thread_marker() == home; }

	void lock_home()
	{
		if (home_depth++ > 0)
			return;
		if (biased)
		{
			home_busy.store(1, std::memory_order_relaxed);
			// Only the compiler must keep the order: a guest's process-wide
			// barrier orders the processor side.
			std::atomic_signal_fence(std::memory_order_seq_cst);
			if (!guest_inside.load(std::memory_order_acquire))
				return;
			home_busy.store(0, std::memory_order_release);
		}
		guest_mutex.lock();
		home_took_mutex = true;
	}

	void unlock_home()
	{
		if (--home_depth > 0)
			return;
		if (home_took_mutex)
		{
			home_took_mutex = false;
			guest_mutex.unlock();
		}
		else
			home_busy.store(0, std::memory_order_release);
	}

	void lock_guest();
	void unlock_guest();
};
