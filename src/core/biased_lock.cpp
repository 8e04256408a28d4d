#include "core/biased_lock.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

// The home thread announces itself with plain stores; a guest makes those
// visible by a process-wide memory barrier before it looks (the asymmetric
// form of Dekker's mutual exclusion). Thread sanitizers cannot see that
// barrier, so their builds lock plainly.
#if defined(__SANITIZE_THREAD__)
#define YRVO_PLAIN_LOCKS 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define YRVO_PLAIN_LOCKS 1
#endif
#endif

namespace
{

bool register_barriers()
{
#ifdef YRVO_PLAIN_LOCKS
	return false;
#else
	long commands = syscall(SYS_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
	return commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) &&
		syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
#endif
}

void process_wide_barrier()
{
	syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
}

} // namespace

BiasedLock::BiasedLock() : home(thread_marker()), biased(register_barriers())
{
	guest_inside.store(biased ? 0 : 1, std::memory_order_relaxed);
}

void BiasedLock::unlock()
{
	if (!is_home())
		return unlock_guest();
	uint32_t depth = home_depth.load(std::memory_order_relaxed) - 1;
	if (depth == 0 && home_took_mutex)
		return unlock_home_mutex();
	home_depth.store(depth, std::memory_order_release);
}

BiasedLock::Entry BiasedLock::enter_home_nested_or_behind_guest(uint32_t depth)
{
	if (depth > 0)
		return {depth, Entry::HOME_FAST};
	lock_home_behind_guest();
	return {0, Entry::HOME_MUTEX};
}

void BiasedLock::lock_home_behind_guest()
{
	// Step back so the guest inside can finish, and queue behind it. Guests
	// cannot get in while the home thread holds the mutex, so the depth may
	// be raised again at once.
	home_depth.store(0, std::memory_order_release);
	guest_mutex.lock();
	home_depth.store(1, std::memory_order_relaxed);
	home_took_mutex = true;
}

void BiasedLock::unlock_home_mutex()
{
	home_depth.store(0, std::memory_order_relaxed);
	home_took_mutex = false;
	guest_mutex.unlock();
}

void BiasedLock::lock_guest()
{
	guest_mutex.lock();
	if (guest_depth++ > 0 || !biased)
		return;
	guest_inside.store(1, std::memory_order_relaxed);
	process_wide_barrier();
	while (home_depth.load(std::memory_order_acquire))
		std::this_thread::yield();
}

void BiasedLock::unlock_guest()
{
	if (--guest_depth == 0 && biased)
		guest_inside.store(0, std::memory_order_release);
	guest_mutex.unlock();
}
