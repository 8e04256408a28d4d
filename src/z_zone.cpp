/*
 * Serves the zone calls straight from the C heap. Tags, alignment and call sites are ignored and
 * the tag functions are empty, so a block lives until Z_Free2 or a resize to zero releases it.
 */
#include "z_zone.h"

#include <cstdlib>
#include <cstring>

#include "i_system.h"

// Stand-in: the real zone keeps a 64-byte header with tag, owner and caller in
// front of every block, links all blocks, frees tag ranges and purges.
void Z_Init() {}

void *Z_Malloc2(std::size_t size, int32_t, void *user, std::size_t, const char *, int32_t)
{
	// malloc(0) may return null, which would pass for exhaustion; asking for one byte leaves null
	// to mean failure.
	void *p = std::malloc(size ? size : 1);
	if (!p)
		I_Error("Out of memory allocating %zu bytes", size);
	if (user)
		*static_cast<void **>(user) = p;
	return p;
}

void *Z_Calloc2(std::size_t size, int32_t tag, void *user, std::size_t align, const char *file, int32_t line)
{
	void *p = Z_Malloc2(size, tag, user, align, file, line);
	std::memset(p, 0, size);
	return p;
}

void *Z_Realloc2(void *ptr, std::size_t size, int32_t, void *user, std::size_t, const char *, int32_t)
{
	// Handled apart because realloc with size zero differs between C libraries.
	if (size == 0)
	{
		std::free(ptr);
		return nullptr;
	}
	void *p = std::realloc(ptr, size);
	if (!p)
		I_Error("Out of memory allocating %zu bytes", size);
	if (user)
		*static_cast<void **>(user) = p;
	return p;
}

void Z_Free2(void *ptr, const char *, int32_t)
{
	std::free(ptr);
}

void Z_FreeTags(int32_t, int32_t) {}
void Z_IterateTags(int32_t, int32_t, bool (*)(void *)) {}
void Z_CheckMemCleanup() {}
void Z_CheckHeap(int32_t) {}
void Z_ChangeTag(void *, int32_t) {}
// Writes the pointer once; no link between block and owner is kept.
void Z_SetUser(void *ptr, void **newuser)
{
	if (newuser)
		*newuser = ptr;
}
std::size_t Z_TagsUsage(int32_t, int32_t) { return 0; }

char *Z_StrDup(const char *text)
{
	// Includes the terminator: "hi" takes 3 bytes.
	std::size_t n = std::strlen(text) + 1;
	char *p = static_cast<char *>(Z_Malloc(n, ZT_STATIC, nullptr));
	std::memcpy(p, text, n);
	return p;
}
