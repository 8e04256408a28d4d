// The heap count of the headless program: the C library's allocation calls,
// replaced by ones that add each block's usable size to a counter and take it
// off again when the block goes back. The C library supports replacing them;
// these pass every call on to its own allocator, so nothing else changes.
// Sanitizer builds keep their runtime's allocator and its count.
#include "support/heap_usage.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define YRVO_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define YRVO_SANITIZER_HEAP 1
#endif
#endif

#if defined(YRVO_SANITIZER_HEAP)
// The sanitizer runtime's count (GCC ships no header that declares it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();

std::size_t yrvo::test::HeapInUse()
{
	return __sanitizer_get_current_allocated_bytes();
}
#else

// The C library's own allocator, under the names it exports for replacements.
extern "C" void *__libc_malloc(std::size_t size);
extern "C" void __libc_free(void *block);
extern "C" void *__libc_calloc(std::size_t count, std::size_t size);
extern "C" void *__libc_realloc(void *block, std::size_t size);
extern "C" void *__libc_memalign(std::size_t alignment, std::size_t size);

namespace
{

// Constant-initialised: the first allocations come before any constructor runs.
constinit std::atomic<long long> g_heapinuse{0};

void *Counted(void *block)
{
	if (block)
		g_heapinuse.fetch_add(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
	return block;
}

void Uncount(void *block)
{
	if (block)
		g_heapinuse.fetch_sub(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
}

} // namespace

extern "C"
{

	void *malloc(std::size_t size) noexcept
	{
		return Counted(__libc_malloc(size));
	}

	void free(void *block) noexcept
	{
		Uncount(block);
		__libc_free(block);
	}

	void *calloc(std::size_t count, std::size_t size) noexcept
	{
		return Counted(__libc_calloc(count, size));
	}

	void *realloc(void *block, std::size_t size) noexcept
	{
		Uncount(block);
		void *moved = __libc_realloc(block, size);
		if (moved)
			return Counted(moved);
		if (block && size != 0)
			Counted(block); // refused: the old block stays
		return nullptr;
	}

	void *memalign(std::size_t alignment, std::size_t size) noexcept
	{
		return Counted(__libc_memalign(alignment, size));
	}

	void *aligned_alloc(std::size_t alignment, std::size_t size) noexcept
	{
		return memalign(alignment, size);
	}

	int posix_memalign(void **result, std::size_t alignment, std::size_t size) noexcept
	{
		if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0)
			return EINVAL;
		void *block = memalign(alignment, size);
		if (!block)
			return ENOMEM;
		*result = block;
		return 0;
	}

	void *valloc(std::size_t size) noexcept
	{
		return memalign(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), size);
	}

	void *pvalloc(std::size_t size) noexcept
	{
		const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
		return memalign(page, (size + page - 1) / page * page);
	}

} // extern "C"

std::size_t yrvo::test::HeapInUse()
{
	const long long bytes = g_heapinuse.load(std::memory_order_relaxed);
	return bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
}
#endif
