// Zone memory: the tagged heap on which long-lived data lives.
#pragma once

#include <cstddef>
#include <cstdint>

enum zonetag_t : int32_t
{
	ZT_STATIC = 1,
	ZT_LUA = 2,
	ZT_SOUND = 11,
	ZT_MUSIC = 12,
	ZT_PATCH = 14,
	ZT_PATCH_LOWPRIORITY = 15,
	ZT_PATCH_ROTATED = 16,
	ZT_PATCH_DATA = 17,
	ZT_SPRITE = 18,
	ZT_HUDGFX = 19,
	ZT_HWR_PATCHINFO = 21,
	ZT_HWR_COLORMAP = 22,
	ZT_HWR_MODELTEXTURE = 23,
	ZT_HWR_TEXTURE = 48,
	ZT_CACHE = 49,
	ZT_LEVEL = 50,
	ZT_LEVSPEC = 51,
	ZT_HWR_PLANE = 52,
	ZT_PURGELEVEL = 100,
	ZT_HWR_UNLOCKED = 102,
	ZT_HWR_MODELTEXTURE_UNLOCKED = 103,
};

// Every payload sits this many bytes after its block header.
constexpr std::size_t ZONE_HEADER_SIZE = 64;

void Z_Init();
// alignbits: the alignment in bytes the payload needs (a power of two; every
// payload has 16 at least).
void *Z_Malloc2(std::size_t size, int32_t tag, void *user, std::size_t alignbits, const char *file, int32_t line);
void *Z_Calloc2(std::size_t size, int32_t tag, void *user, std::size_t alignbits, const char *file, int32_t line);
void *Z_Realloc2(void *ptr, std::size_t size, int32_t tag, void *user, std::size_t alignbits, const char *file,
	int32_t line);
void Z_Free2(void *ptr, const char *file, int32_t line);
void Z_FreeTags(int32_t lowtag, int32_t hightag);
void Z_IterateTags(int32_t lowtag, int32_t hightag, bool (*iterfunc)(void *));
void Z_CheckMemCleanup();
void Z_CheckHeap(int32_t site);
void Z_ChangeTag(void *ptr, int32_t tag);
void Z_SetUser(void *ptr, void **newuser);
// The owner variable user lets go of the block, if it still owns it: a
// purgable block is freed (it may not live without an owner), any other
// block lives on without one.
void Z_DropUser(void *ptr, void **user);
std::size_t Z_TagsUsage(int32_t lowtag, int32_t hightag);
char *Z_StrDup(const char *text);

// Called with the payload of every block about to be freed, except blocks
// tagged ZT_LUA: the script layer forgets its handles on that memory. Null
// (nothing to tell) until the script layer installs it; it runs on every free,
// so it must be cheap and must not allocate or free zone memory.
extern void (*Z_FreeHook)(void *payload);

// The system allocator the zone takes its blocks from; std::malloc unless a
// test swaps in one that fails.
extern void *(*Z_SystemAlloc)(std::size_t bytes);

#define Z_Malloc(s, t, u) Z_Malloc2(s, t, u, 8, __FILE__, __LINE__)
#define Z_Calloc(s, t, u) Z_Calloc2(s, t, u, 8, __FILE__, __LINE__)
#define Z_Realloc(p, s, t, u) Z_Realloc2(p, s, t, u, 8, __FILE__, __LINE__)
#define Z_Free(p) Z_Free2(p, __FILE__, __LINE__)
