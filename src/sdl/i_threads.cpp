/*
 * Runs named SDL threads and hands out mutexes and condition variables that come into being on
 * first use. Running threads and created objects sit in three linked lists, each guarded by its
 * own registry mutex, so I_start_threads must run before anything else here creates a thread or an
 * object. A thread that ends by itself leaves the list in Worker; I_shutdown_threads waits for the
 * others, then destroys the objects and the registry mutexes.
 */
#include "sdl/i_threads.h"

#include <SDL.h>
#include <atomic>
#include <cstdlib>

namespace
{

struct thread_record
{
	I_thread_fn function;
	void *context;
	SDL_Thread *thread;
};

struct thread_node
{
	thread_record *record;
	thread_node *next;
	// Null for the head, which is how Worker knows to move the list's start instead of a
	// neighbour's link.
	thread_node *prev;
};

struct object_node
{
	void *object;
	object_node *next;
	object_node *prev;
};

thread_node *i_thread_pool = nullptr;
object_node *i_mutex_pool = nullptr;
object_node *i_cond_pool = nullptr;

SDL_mutex *i_thread_pool_mutex = nullptr;
SDL_mutex *i_mutex_pool_mutex = nullptr;
SDL_mutex *i_cond_pool_mutex = nullptr;

// 1 from program start, 0 once I_shutdown_threads begins; nothing here sets it back, so no thread
// can be started after a stop.
std::atomic<int> i_threads_running{1};

// Set once every thread has been waited for and every object destroyed. Only
// the main thread is left then; what it still prints during the rest of a
// shutdown must not touch destroyed mutexes, so the operations do nothing.
std::atomic<bool> i_objects_destroyed{false};

// Every failure of the underlying facilities ends the process at once.
void check(bool ok)
{
	if (!ok)
		std::abort();
}

template <typename T>
T *allocate()
{
	// The zeroed memory matters: callers leave prev and thread unset and rely on them being null.
	T *p = static_cast<T *>(std::calloc(1, sizeof(T)));
	check(p != nullptr);
	return p;
}

void lock(SDL_mutex *m)
{
	check(SDL_LockMutex(m) == 0);
}

void unlock(SDL_mutex *m)
{
	check(SDL_UnlockMutex(m) == 0);
}

// Creates the slot's object on first use; two racing first users make one.
// Release on the store and acquire on the load hand the finished object over.
void *lazy_object(void **slot, SDL_mutex *registry_mutex, object_node **registry, void *(*create)())
{
	void *object = std::atomic_ref<void *>(*slot).load(std::memory_order_acquire);
	if (object)
		return object;
	lock(registry_mutex);
	// Looks again under the lock, since another thread may have filled the slot between the first
	// look and the lock.
	object = std::atomic_ref<void *>(*slot).load(std::memory_order_acquire);
	if (!object)
	{
		object = create();
		check(object != nullptr);
		object_node *node = allocate<object_node>();
		node->object = object;
		node->next = *registry;
		if (*registry)
			(*registry)->prev = node;
		*registry = node;
		std::atomic_ref<void *>(*slot).store(object, std::memory_order_release);
	}
	unlock(registry_mutex);
	return object;
}

SDL_mutex *lazy_mutex(lazy_mutex_t *slot)
{
	return static_cast<SDL_mutex *>(
		lazy_object(slot, i_mutex_pool_mutex, &i_mutex_pool, []() -> void * { return SDL_CreateMutex(); }));
}

SDL_cond *lazy_cond(lazy_cond_t *slot)
{
	return static_cast<SDL_cond *>(
		lazy_object(slot, i_cond_pool_mutex, &i_cond_pool, []() -> void * { return SDL_CreateCond(); }));
}

void free_thread_node(thread_node *node)
{
	std::free(node->record);
	std::free(node);
}

int Worker(void *data)
{
	thread_node *node = static_cast<thread_node *>(data);
	node->record->function(node->record->context);

	// Once stopping has begun, the stopper owns the record and waits for us.
	if (i_threads_running.load() == 0)
		return 0;
	lock(i_thread_pool_mutex);
	if (i_threads_running.load() == 1)
	{
		// A detached thread frees its own SDL resources, as nobody will wait for it once its node
		// is gone.
		SDL_DetachThread(node->record->thread);
		// With B and A listed in that order, A ending sets B's next to null; B ending makes A the
		// head with a null prev.
		if (node->prev)
			node->prev->next = node->next;
		else
			i_thread_pool = node->next;
		if (node->next)
			node->next->prev = node->prev;
		free_thread_node(node);
	}
	unlock(i_thread_pool_mutex);
	return 0;
}

template <typename Destroy>
void destroy_registry(object_node *&registry, Destroy destroy)
{
	for (object_node *node = registry; node;)
	{
		object_node *next = node->next;
		destroy(node->object);
		std::free(node);
		node = next;
	}
	registry = nullptr;
}

size_t count_nodes(const object_node *node)
{
	size_t n = 0;
	for (; node; node = node->next)
		n++;
	return n;
}

} // namespace

void I_start_threads()
{
	i_thread_pool_mutex = SDL_CreateMutex();
	i_mutex_pool_mutex = SDL_CreateMutex();
	i_cond_pool_mutex = SDL_CreateMutex();
	check(i_thread_pool_mutex && i_mutex_pool_mutex && i_cond_pool_mutex);
}

int I_thread_is_stopped()
{
	return i_threads_running.load() == 0;
}

void I_spawn_thread(const char *name, I_thread_fn function, void *context)
{
	// After the stop the registry mutexes are gone: nothing may be listed.
	if (i_threads_running.load() == 0)
		return;
	thread_record *record = allocate<thread_record>();
	record->function = function;
	record->context = context;

	// Held across SDL_CreateThread, so a worker that finishes immediately cannot reach its node's
	// thread handle before it is stored.
	lock(i_thread_pool_mutex);
	thread_node *node = allocate<thread_node>();
	node->record = record;
	node->next = i_thread_pool;
	if (i_thread_pool)
		i_thread_pool->prev = node;
	i_thread_pool = node;
	if (i_threads_running.load() == 1)
	{
		record->thread = SDL_CreateThread(Worker, name, node);
		check(record->thread != nullptr);
	}
	unlock(i_thread_pool_mutex);
}

void I_shutdown_threads()
{
	if (i_threads_running.load() == 0)
		return;
	// Cleared before the list is taken, so a worker that gets the lock later leaves its node
	// alone.
	i_threads_running = 0;

	lock(i_thread_pool_mutex);
	thread_node *list = i_thread_pool;
	i_thread_pool = nullptr;
	unlock(i_thread_pool_mutex);

	// Waits without holding the pool mutex, because an ending worker may still need it. Each
	// thread's function must return by itself, for instance by polling I_thread_is_stopped, or
	// this blocks.
	for (thread_node *node = list; node;)
	{
		thread_node *next = node->next;
		if (node->record->thread)
			SDL_WaitThread(node->record->thread, nullptr);
		free_thread_node(node);
		node = next;
	}

	// Only after the waits, since the threads may use these objects until they end. The callers'
	// slots keep their old pointers, which is why i_objects_destroyed must be set afterwards.
	destroy_registry(i_mutex_pool, [](void *m) { SDL_DestroyMutex(static_cast<SDL_mutex *>(m)); });
	destroy_registry(i_cond_pool, [](void *c) { SDL_DestroyCond(static_cast<SDL_cond *>(c)); });
	SDL_DestroyMutex(i_thread_pool_mutex);
	SDL_DestroyMutex(i_mutex_pool_mutex);
	SDL_DestroyMutex(i_cond_pool_mutex);
	i_thread_pool_mutex = i_mutex_pool_mutex = i_cond_pool_mutex = nullptr;
	i_objects_destroyed = true;
}

void I_lock_mutex(lazy_mutex_t *mutex)
{
	if (i_objects_destroyed.load())
		return;
	lock(lazy_mutex(mutex));
}

// Takes the handle, not the slot's address: I_lock_mutex must have filled the slot before.
void I_unlock_mutex(lazy_mutex_t mutex)
{
	if (i_objects_destroyed.load())
		return;
	unlock(static_cast<SDL_mutex *>(mutex));
}

// The caller must hold the mutex; it is released during the wait and held again on return.
// Wake-ups can be spurious, so callers should test their condition in a loop.
void I_hold_cond(lazy_cond_t *cond, lazy_mutex_t mutex)
{
	if (i_objects_destroyed.load())
		return;
	check(SDL_CondWait(lazy_cond(cond), static_cast<SDL_mutex *>(mutex)) == 0);
}

void I_wake_one_cond(lazy_cond_t *cond)
{
	if (i_objects_destroyed.load())
		return;
	check(SDL_CondSignal(lazy_cond(cond)) == 0);
}

void I_wake_all_cond(lazy_cond_t *cond)
{
	if (i_objects_destroyed.load())
		return;
	check(SDL_CondBroadcast(lazy_cond(cond)) == 0);
}

// Takes the three locks one after another, so the counts may belong to slightly different moments.
// All are zero before the start and after the stop.
I_thread_registry_counts I_threads_registry_counts()
{
	I_thread_registry_counts counts{};
	if (!i_thread_pool_mutex)
		return counts;
	lock(i_thread_pool_mutex);
	for (thread_node *node = i_thread_pool; node; node = node->next)
		counts.threads++;
	unlock(i_thread_pool_mutex);
	lock(i_mutex_pool_mutex);
	counts.mutexes = count_nodes(i_mutex_pool);
	unlock(i_mutex_pool_mutex);
	lock(i_cond_pool_mutex);
	counts.conds = count_nodes(i_cond_pool);
	unlock(i_cond_pool_mutex);
	return counts;
}
