// Tag sets, the per-tag groups of sectors and lines, and the searches over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "map_test_util.h"

namespace unity_world_taglist_test
{

namespace
{

// Checks tag bookkeeping on small levels built by hand. MakeLevel allocates the global arrays,
// fills in raw tags and then builds the groups by tag, which the iterators and searches read;
// later changes go through the Taggroup and Tag_Sector calls, which must keep groups and num_tags
// in step. Walk and Group turn the results into vectors for comparison. Tables are indexed by the
// tag as an unsigned 16-bit number, so tag -2 is entry 65534, while -1 stands for every element in
// a search.
class Taglist : public MapTest
{
protected:
	// A level of bare sectors, lines and things with the given tags.
	void MakeLevel(const std::vector<std::vector<mtag_t>> &sectorTags, const std::vector<std::vector<mtag_t>> &lineTags,
		const std::vector<mtag_t> &thingTids = {})
	{
		numsectors = sectorTags.size();
		numlines = lineTags.size();
		nummapthings = thingTids.size();
		// One element more than asked for, so that an empty level still allocates something. The
		// zeroed memory gives each element an empty tag set to start from.
		sectors = static_cast<sector_t *>(Z_Calloc(sizeof(sector_t) * (numsectors + 1), ZT_LEVEL, nullptr));
		lines = static_cast<line_t *>(Z_Calloc(sizeof(line_t) * (numlines + 1), ZT_LEVEL, nullptr));
		mapthings = static_cast<mapthing_t *>(Z_Calloc(sizeof(mapthing_t) * (nummapthings + 1), ZT_LEVEL, nullptr));
		for (std::size_t i = 0; i < numsectors; i++)
			SetRaw(sectors[i].taglist, sectorTags[i]);
		for (std::size_t i = 0; i < numlines; i++)
			SetRaw(lines[i].taglist, lineTags[i]);
		for (std::size_t i = 0; i < nummapthings; i++)
			mapthings[i].tid = thingTids[i];
		// Must come last, because the groups are built from the tag sets filled in above.
		Taglist_InitGlobalTables();
	}

	// Keeps even a tag listed twice, as a binary map's conversion may.
	static void SetRaw(tagset_t &set, const std::vector<mtag_t> &tags)
	{
		// The zeroed set, with no tags and a count of 0, already stands for empty.
		if (tags.empty())
			return;
		// Written directly because Tag_Add drops a tag that is already in the set.
		set.tags = static_cast<mtag_t *>(Z_Malloc(tags.size() * sizeof(mtag_t), ZT_LEVEL, nullptr));
		std::copy(tags.begin(), tags.end(), set.tags);
		set.count = static_cast<uint16_t>(tags.size());
	}

	// Asks for match 0, 1, 2 and so on until the iterator returns a negative number; an iterator
	// that did not would keep this loop running.
	static std::vector<int32_t> Walk(int32_t (*iterate)(mtag_t, std::size_t), mtag_t tag)
	{
		std::vector<int32_t> out;
		for (std::size_t n = 0;; n++)
		{
			const int32_t i = iterate(tag, n);
			if (i < 0)
				return out;
			out.push_back(i);
		}
	}

	static std::vector<std::size_t> Group(taggroup_t *const table[], mtag_t tag)
	{
		// A tag that has had no group gives the same empty vector as a group that was emptied.
		// Tests that care about the difference look at the table itself.
		const taggroup_t *g = table[static_cast<uint16_t>(tag)];
		return g ? std::vector<std::size_t>(g->elements, g->elements + g->count) : std::vector<std::size_t>{};
	}
};

TEST_F(Taglist, TagSetOperations)
{
	tagset_t a{}, b{};
	// An empty set reads as tag 0 although it does not contain 0, as the next check shows.
	EXPECT_EQ(Tag_FGet(&a), 0);
	EXPECT_FALSE(Tag_Find(&a, 0));
	EXPECT_TRUE(Tag_Compare(&a, &b));
	EXPECT_FALSE(Tag_Share(&a, &b));

	Tag_FSet(&a, 4);
	EXPECT_EQ(a.count, 1);
	EXPECT_EQ(Tag_FGet(&a), 4);
	Tag_Add(&a, 6);
	Tag_Add(&a, 4);
	Tag_Add(&a, -1);
	// The second 4 was ignored and the order of adding is kept. A set may hold -1, even though no
	// group does.
	EXPECT_EQ(std::vector<mtag_t>(a.tags, a.tags + a.count), (std::vector<mtag_t>{4, 6, -1}));
	// Replaces only the first tag and keeps the rest.
	Tag_FSet(&a, 9);
	EXPECT_EQ(std::vector<mtag_t>(a.tags, a.tags + a.count), (std::vector<mtag_t>{9, 6, -1}));

	Tag_Add(&b, 6);
	EXPECT_TRUE(Tag_Share(&a, &b));
	EXPECT_FALSE(Tag_Compare(&a, &b));
	Tag_Add(&b, 9);
	Tag_Add(&b, -1);
	EXPECT_FALSE(Tag_Compare(&a, &b)) << "same tags, other order";

	Tag_Remove(&a, 6);
	EXPECT_EQ(std::vector<mtag_t>(a.tags, a.tags + a.count), (std::vector<mtag_t>{9, -1}));
	Tag_Remove(&a, 77);
	EXPECT_EQ(a.count, 2);
	Tag_Remove(&a, 9);
	Tag_Remove(&a, -1);
	EXPECT_EQ(a.count, 0);
	// Removing the last tag also gives up the array, so an empty set has a null pointer again.
	EXPECT_EQ(a.tags, nullptr);
	EXPECT_EQ(Tag_FGet(&a), 0);
}

TEST_F(Taglist, GroupsAreBuiltSortedOncePerElement)
{
	// Sector 0 lists tag 5 twice but must appear once in its group.
	MakeLevel({{5, 5}, {0}, {5, -1, 3}, {-2}}, {{3}, {}, {3, 7}});
	EXPECT_EQ(Group(tags_sectors, 5), (std::vector<std::size_t>{0, 2}));
	EXPECT_EQ(Group(tags_sectors, 0), (std::vector<std::size_t>{1}));
	EXPECT_EQ(Group(tags_sectors, -2), (std::vector<std::size_t>{3}));
	EXPECT_EQ(tags_sectors[0xFFFF], nullptr) << "tag -1 is never stored";
	EXPECT_EQ(Group(tags_lines, 3), (std::vector<std::size_t>{0, 2}));
	// 5, 0, 3, -2 and 7: sectors and lines share the bit set.
	EXPECT_EQ(num_tags, 5u);
	// Tag -2 is 65534, which is bit 6 of byte 8191.
	EXPECT_TRUE(tags_available[65534 / 8] & (1 << (65534 % 8)));

	EXPECT_EQ(Walk(Tag_Iterate_Sectors, 5), (std::vector<int32_t>{0, 2}));
	EXPECT_EQ(Walk(Tag_Iterate_Sectors, -1), (std::vector<int32_t>{0, 1, 2, 3}));
	EXPECT_EQ(Walk(Tag_Iterate_Sectors, 8), std::vector<int32_t>{});
	EXPECT_EQ(Walk(Tag_Iterate_Lines, 7), (std::vector<int32_t>{2}));
	EXPECT_EQ(Walk(Tag_Iterate_Lines, -1), (std::vector<int32_t>{0, 1, 2}));

	// The result is the position in the group, not the sector number: sector 2 is second among 0
	// and 2. A tag without a group is accepted and finds nothing.
	EXPECT_EQ(Taggroup_Find(tags_sectors[5], 2), 1u);
	EXPECT_EQ(Taggroup_Find(tags_sectors[5], 1), SIZE_MAX);
	EXPECT_EQ(Taggroup_Find(tags_sectors[8], 1), SIZE_MAX);
	EXPECT_EQ(Taggroup_Count(tags_sectors[8]), 0u);
}

TEST_F(Taglist, AddingAndRemovingAtRunTime)
{
	MakeLevel({{3}, {}, {}, {9}, {}, {}, {}, {}, {}, {9}, {}, {}, {12}}, {{4}});
	// Sector 3 is already in the group and must not appear twice; 12 goes to the end, 0 to the
	// front and 7 into the middle.
	for (std::size_t s : {3, 12})
		Taggroup_Add(tags_sectors, 9, s);
	Taggroup_Add(tags_sectors, 9, 0);
	EXPECT_EQ(Group(tags_sectors, 9), (std::vector<std::size_t>{0, 3, 9, 12}));
	Taggroup_Add(tags_sectors, 9, 7);
	EXPECT_EQ(Group(tags_sectors, 9), (std::vector<std::size_t>{0, 3, 7, 9, 12}));
	Taggroup_Add(tags_sectors, 9, 7);
	EXPECT_EQ(Group(tags_sectors, 9).size(), 5u);
	Taggroup_Add(tags_sectors, -1, 7);
	EXPECT_EQ(tags_sectors[0xFFFF], nullptr);

	// Removing the only sector of tag 4, which a line also carries, keeps the tag marked.
	const std::size_t before = num_tags;
	Taggroup_Add(tags_sectors, 4, 1);
	EXPECT_EQ(num_tags, before);
	Taggroup_Remove(tags_sectors, 4, 1);
	EXPECT_EQ(num_tags, before);
	// The search includes its starting tag, so 5 shows that 4 is still marked because of the line.
	EXPECT_EQ(Tag_NextUnused(4), 5);
	// Removing the last sector of tag 3, which no line carries, frees the tag.
	Taggroup_Remove(tags_sectors, 3, 0);
	EXPECT_EQ(num_tags, before - 1);
	EXPECT_EQ(Tag_NextUnused(3), 3);
	ASSERT_NE(tags_sectors[3], nullptr) << "an emptied group stays";
	EXPECT_EQ(tags_sectors[3]->count, 0u);
	// Removing from an emptied group must not lower num_tags a second time.
	Taggroup_Remove(tags_sectors, 3, 0);
	EXPECT_EQ(num_tags, before - 1);
	// A new tag is marked.
	Taggroup_Add(tags_sectors, static_cast<mtag_t>(40000), 2);
	// One tag was freed and one marked, so the count is back where it was.
	EXPECT_EQ(num_tags, before);
	EXPECT_EQ(Walk(Tag_Iterate_Sectors, static_cast<mtag_t>(40000)), (std::vector<int32_t>{2}));
}

TEST_F(Taglist, SectorTagChangesKeepGroupsInStep)
{
	MakeLevel({{4}, {}, {0}}, {});
	// Setting the tag a sector already has leaves its group as it was.
	Tag_SectorFSet(0, 4);
	EXPECT_EQ(Group(tags_sectors, 4), (std::vector<std::size_t>{0}));
	// An empty set: out of group 0 (where it is not), into group 4.
	Tag_SectorFSet(1, 4);
	EXPECT_EQ(Group(tags_sectors, 4), (std::vector<std::size_t>{0, 1}));
	EXPECT_EQ(Group(tags_sectors, 0), (std::vector<std::size_t>{2}));
	EXPECT_EQ(Tag_FGet(&sectors[1].taglist), 4);
	Tag_SectorFSet(2, 6);
	EXPECT_EQ(Group(tags_sectors, 0), std::vector<std::size_t>{});
	EXPECT_EQ(Group(tags_sectors, 6), (std::vector<std::size_t>{2}));

	// Added twice, but the set holds just 6 and 8, and the group lists the sector once.
	Tag_SectorAdd(2, 8);
	Tag_SectorAdd(2, 8);
	EXPECT_EQ(sectors[2].taglist.count, 2);
	EXPECT_EQ(Group(tags_sectors, 8), (std::vector<std::size_t>{2}));
	Tag_SectorRemove(2, 8);
	EXPECT_EQ(sectors[2].taglist.count, 1);
	EXPECT_EQ(Group(tags_sectors, 8), std::vector<std::size_t>{});
	Tag_SectorRemove(2, 99);
	EXPECT_EQ(sectors[2].taglist.count, 1);
}

TEST_F(Taglist, ThingsAreFoundByTheirId)
{
	MakeLevel({}, {}, {1, 0, 9, 3, 0, 9});
	// Thing ids are matched directly, without groups. Id 0 is matched like any other number, and
	// -1 takes every thing.
	EXPECT_EQ(Walk(Tag_Iterate_Things, 9), (std::vector<int32_t>{2, 5}));
	EXPECT_EQ(Walk(Tag_Iterate_Things, 0), (std::vector<int32_t>{1, 4}));
	EXPECT_EQ(Walk(Tag_Iterate_Things, -1), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
	EXPECT_EQ(Walk(Tag_Iterate_Things, 7), std::vector<int32_t>{});
}

TEST_F(Taglist, LineSpecialSearches)
{
	MakeLevel({}, {{1}, {2}, {1}, {1}, {}, {1}});
	const int16_t specials[] = {7, 7, 0, 7, 7, 3};
	for (std::size_t i = 0; i < numlines; i++)
		lines[i].special = specials[i];

	// Continues each search from the last hit; -1 as the start means from the beginning.
	auto All = [](int16_t special, mtag_t tag) {
		std::vector<int32_t> out;
		for (int32_t i = P_FindSpecialLineFromTag(special, tag, -1); i >= 0;
			 i = P_FindSpecialLineFromTag(special, tag, i))
			out.push_back(i);
		return out;
	};
	EXPECT_EQ(All(7, -1), (std::vector<int32_t>{0, 1, 3, 4}));
	EXPECT_EQ(All(7, 1), (std::vector<int32_t>{0, 3}));
	EXPECT_EQ(All(3, 1), (std::vector<int32_t>{5}));
	EXPECT_EQ(All(3, 2), std::vector<int32_t>{});
	EXPECT_EQ(P_FindSpecialLineFromTag(3, -1, 5), -1);
	EXPECT_EQ(P_FindSpecialLineFromTag(7, 1, 1), -1) << "a start outside the group finds nothing";
	// The largest start value must end the search and not overflow when stepping to the next line.
	EXPECT_EQ(P_FindSpecialLineFromTag(7, -1, INT32_MAX), -1);

	EXPECT_EQ(Tag_FindLineSpecial(7, -1), 0);
	EXPECT_EQ(Tag_FindLineSpecial(0, -1), 2);
	EXPECT_EQ(Tag_FindLineSpecial(3, 1), 5);
	EXPECT_EQ(Tag_FindLineSpecial(3, 2), -1);
	EXPECT_EQ(Tag_FindLineSpecial(3, 50), -1);
}

TEST_F(Taglist, NextUnusedTag)
{
	MakeLevel({{0}, {1}}, {{3}});
	EXPECT_EQ(Tag_NextUnused(0), 2);
	EXPECT_EQ(Tag_NextUnused(3), 4);
	EXPECT_EQ(Tag_NextUnused(-1), -1);
	EXPECT_EQ(Tag_NextUnused(static_cast<mtag_t>(40000)), static_cast<mtag_t>(40000));
	// Every tag up to 65534 in use.
	std::vector<std::vector<mtag_t>> many(1);
	// The cast wraps values above 32767 to negative tags. 65535 is left out because it is tag -1.
	for (int t = 30000; t <= 65534; t++)
		many[0].push_back(static_cast<mtag_t>(t));
	// MakeLevel overwrites the global array pointers, so the first level is released before the
	// second is built.
	P_UnloadLevel();
	MakeLevel(many, {});
	// Lower tags are still free, but the search does not wrap round to them.
	EXPECT_EQ(Tag_NextUnused(static_cast<mtag_t>(30000)), -1);
}

} // namespace

} // namespace unity_world_taglist_test
