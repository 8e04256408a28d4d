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
		if (!is_home()) [[unlikely]]
			return lock_guest();
		uint32_t depth = home_depth.load(std::memory_order_relaxed);
		home_depth.store(depth + 1, std::memory_order_relaxed);
		if (depth > 0 || !biased) [[unlikely]]
			return lock_home_nested_or_plain(depth);
		// A depth above zero is the home thread's announcement; only the
		// compiler must keep the order: a guest's process-wide barrier orders
		// the processor side.
		std::atomic_signal_fence(std::memory_order_seq_cst);
		if (guest_inside.load(std::memory_order_acquire)) [[unlikely]]
			lock_home_behind_guest();
	}

	void unlock()
	{
		if (!is_home()) [[unlikely]]
			return unlock_guest();
		uint32_t depth = home_depth.load(std::memory_order_relaxed) - 1;
		if (depth > 0 || home_took_mutex) [[unlikely]]
			return unlock_home_nested_or_mutex(depth);
		home_depth.store(0, std::memory_order_release);
	}

private:
	// Other threads queue here; the home thread too when one of them is inside.
	std::recursive_mutex guest_mutex;
	// Written by the home thread only; above zero while it is inside.
	std::atomic<uint32_t> home_depth{0};
	std::atomic<int> guest_inside{0};
	uintptr_t home;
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

	void lock_home_nested_or_plain(uint32_t depth);
	void lock_home_behind_guest();
	void unlock_home_nested_or_mutex(uint32_t depth);
	void lock_guest();
	void unlock_guest();
};
