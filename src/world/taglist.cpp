/*
 * Keeps two views of the tags in step: the tag set of a sector or line, and per tag the group of
 * element numbers carrying it. Taglist_InitGlobalTables builds the groups from the loaded sets;
 * after that the Tag_Sector functions change a set and its group together, while Tag_Add,
 * Tag_Remove and Tag_FSet alone leave the groups untouched. The bit set and num_tags follow the
 * groups of both tables, and Tag_NextUnused reads them. Things have no groups, so they are
 * searched directly.
 */
#include "world/taglist.h"

#include <cstring>

#include "core/z_zone.h"
#include "world/p_setup.h"

taggroup_t *tags_sectors[MAXTAGS];
taggroup_t *tags_lines[MAXTAGS];
uint8_t tags_available[MAXTAGS / 8];
std::size_t num_tags;

namespace
{

// A negative tag would index before the table; read as unsigned, -2 becomes 65534.
uint16_t Slot(mtag_t tag)
{
	return static_cast<uint16_t>(tag);
}

bool TagInUse(mtag_t tag)
{
	// One bit per tag: 65534 is bit 6 of byte 8191.
	return tags_available[Slot(tag) / 8] & (1u << (Slot(tag) % 8));
}

void MarkTag(mtag_t tag)
{
	// Called for each insertion, so the early return keeps num_tags a count of distinct tags.
	if (TagInUse(tag))
		return;
	tags_available[Slot(tag) / 8] |= static_cast<uint8_t>(1u << (Slot(tag) % 8));
	num_tags++;
}

// The tag must be marked: num_tags drops without a check.
void UnmarkTag(mtag_t tag)
{
	tags_available[Slot(tag) / 8] &= static_cast<uint8_t>(~(1u << (Slot(tag) % 8)));
	num_tags--;
}

taggroup_t *GroupOf(taggroup_t *table[], mtag_t tag)
{
	// A reference to the table slot, so a new group is stored there. Its zeroed fields are the
	// empty state from which both insertion paths grow the array.
	taggroup_t *&group = table[Slot(tag)];
	if (!group)
		group = static_cast<taggroup_t *>(Z_Calloc(sizeof(taggroup_t), ZT_LEVEL, nullptr));
	return group;
}

// Appends in element order while the map loads; the capacity doubles.
void AppendAtLoad(taggroup_t *table[], mtag_t tag, std::size_t index)
{
	if (tag == -1)
		return;
	MarkTag(tag);
	taggroup_t *group = GroupOf(table, tag);
	// Indices arrive ascending, so a repeat can only be the last entry.
	if (group->count && group->elements[group->count - 1] == index)
		return; // the element lists the tag twice
	group->count++;
	// The count is already raised here, so capacity goes 0, 2, 6, 14 as the 1st, 3rd and 7th
	// elements arrive.
	if (group->count > group->capacity)
	{
		group->capacity = group->count * 2;
		group->elements = static_cast<std::size_t *>(
			Z_Realloc(group->elements, group->capacity * sizeof(std::size_t), ZT_LEVEL, nullptr));
	}
	group->elements[group->count - 1] = index;
}

} // namespace

void Tag_Add(tagset_t *set, mtag_t tag)
{
	if (Tag_Find(set, tag))
		return;
	set->tags = static_cast<mtag_t *>(Z_Realloc(set->tags, (set->count + 1u) * sizeof(mtag_t), ZT_LEVEL, nullptr));
	set->tags[set->count++] = tag;
}

void Tag_Remove(tagset_t *set, mtag_t tag)
{
	for (uint16_t i = 0; i < set->count; i++)
	{
		if (set->tags[i] != tag)
			continue;
		std::memmove(&set->tags[i], &set->tags[i + 1], (set->count - i - 1u) * sizeof(mtag_t));
		set->count--;
		// A size of zero releases the array.
		set->tags = static_cast<mtag_t *>(Z_Realloc(set->tags, set->count * sizeof(mtag_t), ZT_LEVEL, nullptr));
		return;
	}
}

bool Tag_Find(const tagset_t *set, mtag_t tag)
{
	for (uint16_t i = 0; i < set->count; i++)
		if (set->tags[i] == tag)
			return true;
	return false;
}

void Tag_FSet(tagset_t *set, mtag_t tag)
{
	// Only the main tag is replaced; further tags keep their places.
	if (!set->count)
	{
		set->tags = static_cast<mtag_t *>(Z_Realloc(set->tags, sizeof(mtag_t), ZT_LEVEL, nullptr));
		set->count = 1;
	}
	set->tags[0] = tag;
}

// An empty set answers 0, the same as a main tag of 0.
mtag_t Tag_FGet(const tagset_t *set)
{
	return set->count ? set->tags[0] : 0;
}

bool Tag_Share(const tagset_t *a, const tagset_t *b)
{
	for (uint16_t i = 0; i < a->count; i++)
		if (Tag_Find(b, a->tags[i]))
			return true;
	return false;
}

bool Tag_Compare(const tagset_t *a, const tagset_t *b)
{
	if (a->count != b->count)
		return false;
	// Order counts: {1, 2} and {2, 1} differ. The count test keeps memcmp away from the null
	// arrays of empty sets.
	return a->count == 0 || std::memcmp(a->tags, b->tags, a->count * sizeof(mtag_t)) == 0;
}

std::size_t Taggroup_Find(const taggroup_t *group, std::size_t index)
{
	if (!group)
		return SIZE_MAX;
	for (std::size_t i = 0; i < group->count; i++)
		if (group->elements[i] == index)
			return i;
	return SIZE_MAX;
}

std::size_t Taggroup_Count(const taggroup_t *group)
{
	return group ? group->count : 0;
}

void Taggroup_Add(taggroup_t *table[], mtag_t tag, std::size_t index)
{
	if (tag == -1 || Taggroup_Find(table[Slot(tag)], index) != SIZE_MAX)
		return;
	MarkTag(tag);
	taggroup_t *group = GroupOf(table, tag);
	std::size_t at = 0;
	// Finds the place that keeps the group ascending: adding 7 to {2, 5, 9} stops at 2, and 9
	// moves up one.
	while (at < group->count && group->elements[at] <= index)
		at++;
	group->elements = static_cast<std::size_t *>(
		Z_Realloc(group->elements, (group->count + 1) * sizeof(std::size_t), ZT_LEVEL, nullptr));
	std::memmove(&group->elements[at + 1], &group->elements[at], (group->count - at) * sizeof(std::size_t));
	group->elements[at] = index;
	group->count++;
}

void Taggroup_Remove(taggroup_t *table[], mtag_t tag, std::size_t index)
{
	if (tag == -1)
		return;
	taggroup_t *group = table[Slot(tag)];
	const std::size_t at = Taggroup_Find(group, index);
	if (at == SIZE_MAX)
		return;
	// Must run before the count drops: a sum of 1 over both tables means this entry is the tag's
	// last carrier. If a line still has the tag, the sum is at least 2 and the bit stays.
	if (Taggroup_Count(tags_sectors[Slot(tag)]) + Taggroup_Count(tags_lines[Slot(tag)]) == 1)
		UnmarkTag(tag);
	std::memmove(&group->elements[at], &group->elements[at + 1], (group->count - at - 1) * sizeof(std::size_t));
	// An emptied group stays in its table with count 0, and GroupOf hands it out again.
	group->count--;
	group->elements = static_cast<std::size_t *>(
		Z_Realloc(group->elements, group->count * sizeof(std::size_t), ZT_LEVEL, nullptr));
}

void Taglist_ResetGlobalTables()
{
	std::memset(tags_available, 0, sizeof(tags_available));
	num_tags = 0;
	// The previous level's groups went with its zone tag.
	std::memset(tags_sectors, 0, sizeof(tags_sectors));
	std::memset(tags_lines, 0, sizeof(tags_lines));
}

void Taglist_InitGlobalTables()
{
	// AppendAtLoad adds to whatever the tables hold, so they must be empty first.
	Taglist_ResetGlobalTables();
	for (std::size_t i = 0; i < numsectors; i++)
		for (uint16_t j = 0; j < sectors[i].taglist.count; j++)
			AppendAtLoad(tags_sectors, sectors[i].taglist.tags[j], i);
	for (std::size_t i = 0; i < numlines; i++)
		for (uint16_t j = 0; j < lines[i].taglist.count; j++)
			AppendAtLoad(tags_lines, lines[i].taglist.tags[j], i);
}

int32_t Tag_Iterate_Things(mtag_t tag, std::size_t n)
{
	if (tag == -1)
		return n < nummapthings ? static_cast<int32_t>(n) : -1;
	for (std::size_t i = 0; i < nummapthings; i++)
	{
		if (mapthings[i].tid != tag)
			continue;
		// Counts down the matches: with things 3 and 8 carrying the tag, n = 1 passes 3 and
		// returns 8. Each call scans from the first thing again.
		if (n == 0)
			return static_cast<int32_t>(i);
		n--;
	}
	return -1;
}

int32_t Tag_FindLineSpecial(int16_t special, mtag_t tag)
{
	if (tag == -1)
	{
		for (std::size_t i = 0; i < numlines; i++)
			if (lines[i].special == special)
				return static_cast<int32_t>(i);
		return -1;
	}
	const taggroup_t *group = tags_lines[Slot(tag)];
	// Groups are ascending, so this is the lowest matching line number.
	for (std::size_t i = 0; i < Taggroup_Count(group); i++)
		if (lines[group->elements[i]].special == special)
			return static_cast<int32_t>(group->elements[i]);
	return -1;
}

int32_t P_FindSpecialLineFromTag(int16_t special, mtag_t tag, int32_t start)
{
	if (tag == -1)
	{
		// Widened before adding, so the largest start does not overflow; -1 gives 0.
		for (std::size_t i = static_cast<std::size_t>(int64_t{start} + 1); i < numlines; i++)
			if (lines[i].special == special)
				return static_cast<int32_t>(i);
		return -1;
	}
	const taggroup_t *group = tags_lines[Slot(tag)];
	std::size_t from = 0;
	if (start != -1)
	{
		// The search resumes behind start's place in the group, so a start line that lacks the tag
		// ends it with -1.
		const std::size_t at = Taggroup_Find(group, static_cast<std::size_t>(start));
		if (at == SIZE_MAX)
			return -1;
		from = at + 1;
	}
	for (std::size_t i = from; i < Taggroup_Count(group); i++)
		if (lines[group->elements[i]].special == special)
			return static_cast<int32_t>(group->elements[i]);
	return -1;
}

void Tag_SectorAdd(std::size_t sector, mtag_t tag)
{
	Tag_Add(&sectors[sector].taglist, tag);
	Taggroup_Add(tags_sectors, tag, sector);
}

void Tag_SectorRemove(std::size_t sector, mtag_t tag)
{
	Tag_Remove(&sectors[sector].taglist, tag);
	Taggroup_Remove(tags_sectors, tag, sector);
}

void Tag_SectorFSet(std::size_t sector, mtag_t tag)
{
	tagset_t *set = &sectors[sector].taglist;
	const mtag_t old = Tag_FGet(set);
	if (old == tag)
		return;
	// The old main tag was read before Tag_FSet overwrites it; afterwards its group could no
	// longer be found.
	Taggroup_Remove(tags_sectors, old, sector);
	Taggroup_Add(tags_sectors, tag, sector);
	Tag_FSet(set, tag);
}

mtag_t Tag_NextUnused(mtag_t start)
{
	if (start == -1)
		return -1;
	// Stops before 65535, which is tag -1. Past 32767 the search goes on into the negative tags,
	// and it does not wrap round to 0.
	for (uint32_t t = Slot(start); t < 0xFFFF; t++)
		if (!TagInUse(static_cast<mtag_t>(t)))
			return static_cast<mtag_t>(t);
	return -1;
}
