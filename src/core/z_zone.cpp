#include "core/z_zone.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/biased_lock.h"
#include "core/console_hooks.h"
#include "core/host_hooks.h"
#include "core/platform_hooks.h"
#include "core/m_misc.h"

namespace
{

constexpr uint32_t ZONEID = 0xA441D13D;
// Header in front, 8 spare bytes behind every payload.
constexpr std::size_t BLOCK_OVERHEAD = ZONE_HEADER_SIZE + 8;
constexpr int32_t HEAPCHECK_SITE = 420;

struct zoneblock_t
{
	void **user;
	int32_t tag;
	uint32_t id;
	std::size_t realsize;
	std::size_t size;
	const char *file;
	int32_t line;
	uint32_t offset; // from the system allocator's block to this header
	zoneblock_t *next;
	zoneblock_t *prev;
};
static_assert(sizeof(zoneblock_t) <= ZONE_HEADER_SIZE);
static_assert(ZONE_HEADER_SIZE % 16 == 0, "payloads keep the system allocator's alignment");

// Sentinel of the circular list of live blocks; newest block right after it.
zoneblock_t head = {nullptr, 0, 0, 0, 0, nullptr, 0, 0, &head, &head};

// Most zone use is on the main thread, but network-service threads and sky
// drawing jobs reach it too. One lock serialises the block list: nearly free
// for the main thread, which builds it during static initialisation, and
// re-entrant because a free may call back into code that allocates or frees.
BiasedLock zone_mutex;

zoneblock_t *header_of(void *payload)
{
	return reinterpret_cast<zoneblock_t *>(static_cast<uint8_t *>(payload) - ZONE_HEADER_SIZE);
}

void *payload_of(zoneblock_t *block)
{
	return reinterpret_cast<uint8_t *>(block) + ZONE_HEADER_SIZE;
}

bool in_range(const zoneblock_t *block, int32_t lowtag, int32_t hightag)
{
	return block->tag >= lowtag && block->tag <= hightag;
}

void link_block(zoneblock_t *block)
{
	block->prev = &head;
	block->next = head.next;
	head.next->prev = block;
	head.next = block;
}

void unlink_block(zoneblock_t *block)
{
	zoneblock_t *next = block->next;
	zoneblock_t *prev = block->prev;
	prev->next = next;
	next->prev = prev;
}

[[gnu::cold, gnu::noinline]] void report_free(const char *file, int32_t line)
{
	core_console_hooks.debug(DBG_MEMORY, "Z_Free at %s:%d\n", file, line);
}

// The steps every free shares after the block has left the list. The id is
// wiped, so that a second free of the same payload is caught.
void release_unlinked(zoneblock_t *block)
{
	if (Z_FreeHook && block->tag != ZT_LUA)
		Z_FreeHook(payload_of(block));
	if (block->user)
		*block->user = nullptr;
	block->id = 0;
	std::free(reinterpret_cast<uint8_t *>(block) - block->offset);
}

// A payload that is not a live block (freed already, or never the zone's)
// would corrupt the block list: stop with a clear message instead.
[[noreturn, gnu::cold, gnu::noinline]] void not_a_block(const void *payload, const char *file, int32_t line)
{
	Platform_Error("Z_Free at %s:%d: %p is not a live zone block (freed twice, or not from the zone)", file, line,
		payload);
}

zoneblock_t *live_block(void *payload, const char *file, int32_t line)
{
	zoneblock_t *block = header_of(payload);
	if (block->id != ZONEID) [[unlikely]]
		not_a_block(payload, file, line);
	return block;
}

// Walk markers: linked behind the block whose iterator call is running, so
// that the walk goes on from a link that callbacks cannot free. No tag range
// holds INT32_MIN.
constexpr int32_t CURSOR_TAG = INT32_MIN;

// Frees a tag range newest first. The blocks are taken off the list before
// any of them is released, so callbacks that free other blocks cannot leave
// the walk on a dangling link.
void free_range(int32_t lowtag, int32_t hightag)
{
	zoneblock_t *doomed = nullptr;
	{
		BiasedLock::Scope lock(zone_mutex);
		zoneblock_t **tail = &doomed;
		for (zoneblock_t *block = head.next; block != &head;)
		{
			zoneblock_t *next = block->next;
			if (in_range(block, lowtag, hightag))
			{
				unlink_block(block);
				block->next = nullptr;
				*tail = block;
				tail = &block->next;
			}
			block = next;
		}
	}
	while (doomed)
	{
		zoneblock_t *next = doomed->next;
		if (*core_console_hooks.debug_categories & DBG_MEMORY)
			report_free(__FILE__, __LINE__);
		release_unlinked(doomed);
		doomed = next;
	}
}

[[gnu::cold, gnu::noinline]] void *purge_and_retry(std::size_t size, std::size_t slack)
{
	Z_CheckHeap(HEAPCHECK_SITE);
	free_range(ZT_PURGELEVEL, INT32_MAX);
	void *memory = Z_SystemAlloc(size + BLOCK_OVERHEAD + slack);
	if (!memory)
		Platform_Error("Out of memory allocating %s bytes", sizeu1(size + ZONE_HEADER_SIZE));
	return memory;
}

void *take_system_memory(std::size_t size, std::size_t slack)
{
	void *memory = Z_SystemAlloc(size + BLOCK_OVERHEAD + slack);
	if (memory) [[likely]]
		return memory;
	return purge_and_retry(size, slack);
}

// Payloads sit ZONE_HEADER_SIZE bytes into the system allocator's blocks,
// which keeps its 16-byte alignment; a larger alignment takes that much slack.
constexpr std::size_t NATURAL_ALIGNMENT = 16;

std::size_t alignment_slack(std::size_t alignment)
{
	return alignment > NATURAL_ALIGNMENT ? std::bit_ceil(alignment) - NATURAL_ALIGNMENT : 0;
}

zoneblock_t *place_block(void *memory, std::size_t alignment)
{
	auto base = reinterpret_cast<std::uintptr_t>(memory);
	std::uintptr_t payload = base + ZONE_HEADER_SIZE;
	if (alignment > NATURAL_ALIGNMENT) [[unlikely]]
	{
		const std::uintptr_t mask = std::bit_ceil(alignment) - 1;
		payload = (payload + mask) & ~mask;
	}
	auto *block = reinterpret_cast<zoneblock_t *>(payload - ZONE_HEADER_SIZE);
	block->offset = static_cast<uint32_t>(payload - ZONE_HEADER_SIZE - base);
	return block;
}

// Sums the requested size plus 128 over a tag range, in KiB, as text.
const char *usage_kb(int32_t lowtag, int32_t hightag)
{
	return sizeu1(Z_TagsUsage(lowtag, hightag) >> 10);
}

struct usagerow_t
{
	const char *label;
	int32_t lowtag, hightag;
};

constexpr usagerow_t usage_rows[] = {
	{"Total heap used        : %7s KB\n", 0, INT32_MAX},
	{"Static                 : %7s KB\n", ZT_STATIC, ZT_STATIC},
	{"Static (sound)         : %7s KB\n", ZT_SOUND, ZT_SOUND},
	{"Static (music)         : %7s KB\n", ZT_MUSIC, ZT_MUSIC},
	{"Patches                : %7s KB\n", ZT_PATCH, ZT_PATCH},
	{"Patches (low priority) : %7s KB\n", ZT_PATCH_LOWPRIORITY, ZT_PATCH_LOWPRIORITY},
	{"Patches (rotated)      : %7s KB\n", ZT_PATCH_ROTATED, ZT_PATCH_ROTATED},
	{"Sprites                : %7s KB\n", ZT_SPRITE, ZT_SPRITE},
	{"HUD graphics           : %7s KB\n", ZT_HUDGFX, ZT_HUDGFX},
	{"Locked cache           : %7s KB\n", ZT_CACHE, ZT_CACHE},
	{"Level                  : %7s KB\n", ZT_LEVEL, ZT_LEVEL},
	{"Special thinker        : %7s KB\n", ZT_LEVSPEC, ZT_LEVSPEC},
	{"All purgable           : %7s KB\n", ZT_PURGELEVEL, INT32_MAX},
};

constexpr usagerow_t opengl_rows[] = {
	{"Patch info headers     : %7s KB\n", ZT_HWR_PATCHINFO, ZT_HWR_PATCHINFO},
	{"Cached textures        : %7s KB\n", ZT_HWR_TEXTURE, ZT_HWR_TEXTURE},
	{"Texture colormaps      : %7s KB\n", ZT_HWR_COLORMAP, ZT_HWR_COLORMAP},
	{"Model textures         : %7s KB\n", ZT_HWR_MODELTEXTURE, ZT_HWR_MODELTEXTURE},
	{"Plane polygons         : %7s KB\n", ZT_HWR_PLANE, ZT_HWR_PLANE},
};

void print_rows(const usagerow_t *rows, std::size_t count)
{
	for (std::size_t i = 0; i < count; i++)
		core_console_hooks.print(rows[i].label, usage_kb(rows[i].lowtag, rows[i].hightag));
}

void Command_Memfree_f()
{
	Z_CheckHeap(-1);
	core_console_hooks.print("\x82%s", "Memory Info\n");
	print_rows(usage_rows, std::size(usage_rows));
	const int32_t texture_bytes = host_hooks.legacy_texture_bytes();
	if (texture_bytes >= 0)
	{
		print_rows(opengl_rows, std::size(opengl_rows));
		core_console_hooks.print("All GPU textures       : %7d KB\n", texture_bytes / 1024);
	}

	std::size_t total = 0;
	std::size_t available = platform_hooks.free_memory(&total);
	core_console_hooks.print("\x82%s", "System Memory Info\n");
	core_console_hooks.print("    Total physical memory: %7u KB\n", static_cast<uint32_t>(total) >> 10);
	core_console_hooks.print("Available physical memory: %7u KB\n", static_cast<uint32_t>(available) >> 10);
}

// The decimal value after a "memdump" option; anything unreadable counts as 0.
int32_t option_value(const char *option, int32_t fallback)
{
	std::size_t at = core_console_hooks.command_parm(option);
	if (!at)
		return fallback;
	char *end = nullptr;
	long value = std::strtol(core_console_hooks.command_argv(at + 1), &end, 10);
	if (value < INT32_MIN || value > INT32_MAX)
		return value < 0 ? INT32_MIN : INT32_MAX;
	return static_cast<int32_t>(value);
}

const char *base_name(const char *path)
{
	const char *slash = std::strrchr(path, '/');
	return slash ? slash + 1 : path;
}

void Command_Memdump_f()
{
	int32_t mintag = option_value("-min", 0);
	int32_t maxtag = option_value("-max", INT32_MAX);
	BiasedLock::Scope lock(zone_mutex);
	for (zoneblock_t *block = head.next; block != &head; block = block->next)
		if (in_range(block, mintag, maxtag))
			core_console_hooks.print("[%3d] %s (%s) bytes @ %s:%d\n", block->tag, sizeu1(block->realsize),
				sizeu2(block->size), base_name(block->file), block->line);
}

[[noreturn, gnu::cold]] void refuse_allocation(std::size_t size)
{
	if (size >= SIZE_MAX - (BLOCK_OVERHEAD - 1))
		Platform_Error("You are allocating memory too large!");
	Platform_Error("Z_Malloc: attempted to allocate purgable block (size %s) with no user", sizeu1(size));
}

[[noreturn]] void purgable_without_owner()
{
	Platform_Error("Internal memory management error: tried to make block purgable but it has no owner");
}

} // namespace

void *(*Z_SystemAlloc)(std::size_t bytes) = std::malloc;
void (*Z_FreeHook)(void *payload) = nullptr;

void Z_Init()
{
	// The list head is linked to itself from the start, so blocks taken before
	// this call (there should be none) stay valid.
	std::size_t total = 0;
	std::size_t available = platform_hooks.free_memory(&total);
	core_console_hooks.print("System memory: %uMB - Free: %uMB\n", static_cast<uint32_t>(total >> 20),
		static_cast<uint32_t>(available >> 20));
	core_console_hooks.add_debug_command("memfree", Command_Memfree_f);
	core_console_hooks.add_debug_command("memdump", Command_Memdump_f);
}

void *Z_Malloc2(std::size_t size, int32_t tag, void *user, std::size_t alignbits, const char *file, int32_t line)
{
	const std::size_t slack = alignment_slack(alignbits);
	if (size >= SIZE_MAX - (BLOCK_OVERHEAD - 1) - slack || (!user && tag >= ZT_PURGELEVEL)) [[unlikely]]
		refuse_allocation(size);

	zoneblock_t *block = place_block(take_system_memory(size, slack), alignbits);
	block->user = static_cast<void **>(user);
	block->tag = tag;
	block->id = ZONEID;
	block->realsize = size + ZONE_HEADER_SIZE;
	block->size = size;
	block->file = file;
	block->line = line;
	void *payload = payload_of(block);
	if (user)
		*block->user = payload;

	zone_mutex.run([block] { link_block(block); });
	return payload;
}

void *Z_Calloc2(std::size_t size, int32_t tag, void *user, std::size_t alignbits, const char *file, int32_t line)
{
	void *payload = Z_Malloc2(size, tag, user, alignbits, file, line);
	std::memset(payload, 0, size);
	return payload;
}

void *Z_Realloc2(void *ptr, std::size_t size, int32_t tag, void *user, std::size_t alignbits, const char *file,
	int32_t line)
{
	if (size == 0)
	{
		if (ptr)
			Z_Free2(ptr, __FILE__, __LINE__);
		return nullptr;
	}
	if (!ptr)
		return Z_Calloc2(size, tag, user, alignbits, file, line);

	if (debugfile)
	{
		std::fprintf(debugfile, "Z_Realloc at %s:%d\n", file, line);
		std::fflush(debugfile);
	}

	std::size_t oldsize = live_block(ptr, file, line)->size;
	void *payload = Z_Malloc2(size, tag, user, alignbits, file, line);
	std::memcpy(payload, ptr, oldsize < size ? oldsize : size);
	// Freeing the old block clears its owner, which may be this call's owner too.
	Z_Free2(ptr, file, line);
	if (user)
		*static_cast<void **>(user) = payload;
	if (size > oldsize)
		std::memset(static_cast<uint8_t *>(payload) + oldsize, 0, size - oldsize);
	return payload;
}

void Z_Free2(void *ptr, const char *file, int32_t line)
{
	if (!ptr)
		return;
	// Tested here, so that the fast path keeps nothing but the block.
	if (*core_console_hooks.debug_categories & DBG_MEMORY) [[unlikely]]
		report_free(file, line);
	zoneblock_t *block = live_block(ptr, file, line);
	zone_mutex.run([block] { unlink_block(block); });
	release_unlinked(block);
}

void Z_FreeTags(int32_t lowtag, int32_t hightag)
{
	Z_CheckHeap(HEAPCHECK_SITE);
	free_range(lowtag, hightag);
}

void Z_IterateTags(int32_t lowtag, int32_t hightag, bool (*iterfunc)(void *))
{
	if (!iterfunc)
		Platform_Error("Z_IterateTags: no iterator function was given");
	BiasedLock::Scope lock(zone_mutex);
	zoneblock_t cursor = {nullptr, CURSOR_TAG, ZONEID, 0, 0, __FILE__, __LINE__, 0, nullptr, nullptr};
	for (zoneblock_t *block = head.next; block != &head;)
	{
		if (!in_range(block, lowtag, hightag))
		{
			block = block->next;
			continue;
		}
		// The iterator may free any block, this one included; the cursor stays.
		cursor.prev = block;
		cursor.next = block->next;
		block->next->prev = &cursor;
		block->next = &cursor;
		if (iterfunc(payload_of(block)))
			Z_Free2(payload_of(block), __FILE__, __LINE__);
		block = cursor.next;
		unlink_block(&cursor);
	}
}

void Z_CheckMemCleanup()
{
	static int32_t nextcleanup = 2000;
	bool due;
	{
		BiasedLock::Scope lock(zone_mutex);
		due = nextcleanup-- == 0;
		if (due)
			nextcleanup = 2000;
	}
	if (due)
		Z_FreeTags(ZT_PURGELEVEL, INT32_MAX);
}

void Z_CheckHeap(int32_t site)
{
	const char *fault = nullptr;
	uint32_t number = 0;
	const char *file = nullptr;
	int32_t line = 0;
	{
		BiasedLock::Scope lock(zone_mutex);
		for (zoneblock_t *block = head.next; block != &head && !fault; block = block->next)
		{
			number++;
			if (block->user && *block->user != payload_of(block))
				fault = "doesn't have a proper user";
			else if (block->next->prev != block)
				fault = "lacks proper backlink";
			else if (block->prev->next != block)
				fault = "lacks proper forward link";
			else if (block->id != ZONEID)
				fault = "have the wrong ID";
			file = block->file;
			line = block->line;
		}
	}
	if (fault)
		Platform_Error("Z_CheckHeap %d: block %u(owned by %s:%d) %s", site, number, file, line, fault);
}

void Z_ChangeTag(void *ptr, int32_t tag)
{
	if (!ptr)
		return;
	zoneblock_t *block = header_of(ptr);
	if (tag >= ZT_PURGELEVEL && !block->user)
		purgable_without_owner();
	block->tag = tag;
}

void Z_SetUser(void *ptr, void **newuser)
{
	if (!ptr)
		return;
	zoneblock_t *block = header_of(ptr);
	if (!newuser && block->tag >= ZT_PURGELEVEL)
		purgable_without_owner();
	block->user = newuser;
	if (newuser)
		*newuser = ptr;
}

void Z_DropUser(void *ptr, void **user)
{
	if (!ptr)
		return;
	zoneblock_t *block = header_of(ptr);
	if (!user || block->user != user)
		return;
	if (block->tag >= ZT_PURGELEVEL)
		Z_Free2(ptr, __FILE__, __LINE__);
	else
		block->user = nullptr;
}

std::size_t Z_TagsUsage(int32_t lowtag, int32_t hightag)
{
	std::size_t bytes = 0;
	BiasedLock::Scope lock(zone_mutex);
	for (zoneblock_t *block = head.next; block != &head; block = block->next)
		if (in_range(block, lowtag, hightag))
			bytes += block->realsize + ZONE_HEADER_SIZE;
	return bytes;
}

char *Z_StrDup(const char *text)
{
	std::size_t bytes = std::strlen(text) + 1;
	auto *copy = static_cast<char *>(Z_Malloc(bytes, ZT_STATIC, nullptr));
	std::memcpy(copy, text, bytes);
	return copy;
}
