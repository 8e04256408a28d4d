// Tags: the tag sets of sectors and lines, and per tag the sorted groups of
// sector and line numbers that carry it, so that specials find their targets
// without scanning the map. Tag -1 stands for every element and is never
// stored in a group; every table is indexed by the tag read as unsigned 16-bit.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int16_t mtag_t;

// The tags of one sector or line, in the order they were added; the first one
// is the element's main tag. The array is a level zone block.
struct tagset_t
{
	mtag_t *tags;
	uint16_t count;
};

// The element numbers of one tag, ascending, without duplicates.
struct taggroup_t
{
	std::size_t *elements;
	std::size_t count;
	std::size_t capacity;
};

inline constexpr std::size_t MAXTAGS = 65536;

extern taggroup_t *tags_sectors[MAXTAGS];
extern taggroup_t *tags_lines[MAXTAGS];
// Bit n: some sector or line carries the tag whose unsigned value is n.
extern uint8_t tags_available[MAXTAGS / 8];
extern std::size_t num_tags;

// Tag sets.
void Tag_Add(tagset_t *set, mtag_t tag);
void Tag_Remove(tagset_t *set, mtag_t tag);
bool Tag_Find(const tagset_t *set, mtag_t tag);
void Tag_FSet(tagset_t *set, mtag_t tag);
mtag_t Tag_FGet(const tagset_t *set);
bool Tag_Share(const tagset_t *a, const tagset_t *b);
bool Tag_Compare(const tagset_t *a, const tagset_t *b);

// Groups. Find answers SIZE_MAX when the group lacks the index.
std::size_t Taggroup_Find(const taggroup_t *group, std::size_t index);
std::size_t Taggroup_Count(const taggroup_t *group);
void Taggroup_Add(taggroup_t *table[], mtag_t tag, std::size_t index);
void Taggroup_Remove(taggroup_t *table[], mtag_t tag, std::size_t index);

// For tag -1, n itself below limit; else the n-th element of the tag's group.
// -1 when there is none. Inline: specials walk groups in tight loops.
inline int32_t Taggroup_Iterate(taggroup_t *const table[], std::size_t limit, mtag_t tag, std::size_t n)
{
	if (tag == -1)
		return n < limit ? static_cast<int32_t>(n) : -1;
	const taggroup_t *group = table[static_cast<uint16_t>(tag)];
	if (!group || n >= group->count)
		return -1;
	return static_cast<int32_t>(group->elements[n]);
}

// Empties both group tables and the bit set: their groups live in the level's memory.
void Taglist_ResetGlobalTables();
// Rebuilds both group tables and the bit set from the loaded sectors and lines.
void Taglist_InitGlobalTables();

// The level's element counts (owned by the map loader).
extern std::size_t numsectors, numlines;

// Loop n = 0, 1, ... until the result is negative.
inline int32_t Tag_Iterate_Sectors(mtag_t tag, std::size_t n)
{
	return Taggroup_Iterate(tags_sectors, numsectors, tag, n);
}
inline int32_t Tag_Iterate_Lines(mtag_t tag, std::size_t n)
{
	return Taggroup_Iterate(tags_lines, numlines, tag, n);
}
int32_t Tag_Iterate_Things(mtag_t tag, std::size_t n);

int32_t Tag_FindLineSpecial(int16_t special, mtag_t tag);
// The next line after start (-1: from the first) with the special and the tag.
int32_t P_FindSpecialLineFromTag(int16_t special, mtag_t tag, int32_t start);

// Run-time changes of a sector's tags, keeping its groups in step.
void Tag_SectorAdd(std::size_t sector, mtag_t tag);
void Tag_SectorRemove(std::size_t sector, mtag_t tag);
void Tag_SectorFSet(std::size_t sector, mtag_t tag);

// The first tag from start up to 65534 that nothing carries, or -1.
mtag_t Tag_NextUnused(mtag_t start);
