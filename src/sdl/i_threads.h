// Named background threads, and mutexes and conditions created on first use.
#pragma once

#include <cstddef>

// A slot, null until first use, that holds a mutex or a condition.
using lazy_mutex_t = void *;
using lazy_cond_t = void *;

using I_thread_fn = void (*)(void *context);

// Creates the registry mutexes; call once before any other service.
void I_start_threads();
// Waits for every spawned thread and destroys every mutex and condition.
void I_shutdown_threads();
// 1 once I_shutdown_threads has begun.
int I_thread_is_stopped();

// Starts a thread that runs function(context) once; none after I_shutdown_threads.
void I_spawn_thread(const char *name, I_thread_fn function, void *context);

// Recursive: the holder may lock again.
void I_lock_mutex(lazy_mutex_t *mutex);
void I_unlock_mutex(lazy_mutex_t mutex);

// Waits on the condition, releasing the locked mutex meanwhile.
void I_hold_cond(lazy_cond_t *cond, lazy_mutex_t mutex);
void I_wake_one_cond(lazy_cond_t *cond);
void I_wake_all_cond(lazy_cond_t *cond);

// Counts of the live registries, for diagnostics.
struct I_thread_registry_counts
{
	std::size_t threads;
	std::size_t mutexes;
	std::size_t conds;
};
I_thread_registry_counts I_threads_registry_counts();
