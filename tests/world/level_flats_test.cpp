// The level-flat table: one entry per picture name, found by name at load and at run time.
#include <gtest/gtest.h>

#include <string>

#include "map_test_util.h"

namespace unity_world_level_flats_test
{

namespace
{

// Adds the load-time table to the map fixture, for tests that add flats without loading a map.
class LevelFlats : public MapTest
{
protected:
	// The load-time table, as a map load makes it.
	static levelflat_t *Found()
	{
		// Allocated on first use only, so that later calls in a test go on filling the same table.
		// calloc leaves unused entries zeroed.
		if (!foundflats)
			foundflats = static_cast<levelflat_t *>(std::calloc(MAXLEVELFLATS, sizeof(levelflat_t)));
		return foundflats;
	}
};

// The return value is the entry's index, old or new. "longname_a" and "LONGNAME_B" both shorten to
// "LONGNAME" and share entry 1, so five calls make three entries.
TEST_F(LevelFlats, NamesMatchOnEightCharactersInAnyCase)
{
	ScopedTextures tex({"AASMELLY", "FLOOR1", "LONGNAME"});
	EXPECT_EQ(P_AddLevelFlat("floor1", Found()), 0u);
	EXPECT_EQ(P_AddLevelFlat("FLOOR1", foundflats), 0u);
	EXPECT_EQ(P_AddLevelFlat("longname_a", foundflats), 1u);
	EXPECT_EQ(P_AddLevelFlat("LONGNAME_B", foundflats), 1u);
	EXPECT_EQ(P_AddLevelFlat("other", foundflats), 2u);
	ASSERT_EQ(numlevelflats, 3u);

	EXPECT_STREQ(foundflats[0].name, "FLOOR1");
	EXPECT_EQ(foundflats[0].type, LEVELFLAT_TEXTURE);
	// Texture numbers follow the order of the list above: 0 for "AASMELLY", 1 for "FLOOR1" and 2
	// for "LONGNAME".
	EXPECT_EQ(foundflats[0].texturenum, 1);
	EXPECT_EQ(foundflats[0].baselumpnum, 1);
	EXPECT_EQ(foundflats[0].basetexturenum, -1);
	EXPECT_EQ(foundflats[0].animseq, 0);
	EXPECT_STREQ(foundflats[1].name, "LONGNAME");
	EXPECT_EQ(foundflats[1].texturenum, 2);
	// A name that is no texture shows "AASMELLY".
	EXPECT_STREQ(foundflats[2].name, "OTHER");
	EXPECT_EQ(foundflats[2].type, LEVELFLAT_TEXTURE);
	EXPECT_EQ(foundflats[2].texturenum, 0);
}

// With no textures even the fallback picture is missing, so the entry is still made but has type
// LEVELFLAT_NONE.
TEST_F(LevelFlats, WithoutAnyTextureTheFlatShowsNothing)
{
	testing::internal::CaptureStderr();
	EXPECT_EQ(P_AddLevelFlat("grass", Found()), 0u);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "flat #000: GRASS\n");
	EXPECT_EQ(foundflats[0].type, LEVELFLAT_NONE);
	EXPECT_EQ(foundflats[0].basetexturenum, -1);
	EXPECT_EQ(foundflats[0].terrain, nullptr);
}

TEST_F(LevelFlats, RunTimeFlatsGrowTheLevelTable)
{
	ASSERT_TRUE(Load(TextmapWriter::Room())) << log;
	// The room's floor, its ceiling and the sky take entries 0, 1 and 2.
	ASSERT_EQ(numlevelflats, 3u);
	EXPECT_EQ(P_AddLevelFlatRuntime("ceil1"), 1u);
	EXPECT_EQ(P_AddLevelFlatRuntime("NEWFLAT"), 3u);
	EXPECT_EQ(numlevelflats, 4u);
	EXPECT_STREQ(levelflats[0].name, "FLOOR1");
	EXPECT_STREQ(levelflats[3].name, "NEWFLAT");
	EXPECT_EQ(P_CheckLevelFlat("newflat"), 3u);
	EXPECT_EQ(P_CheckLevelFlat("F_SKY1"), 2u);
	// A miss cannot be told from the first flat.
	EXPECT_EQ(P_CheckLevelFlat("nothere"), 0u);
	// There is no limit at run time.
	for (int i = 0; i < 300; i++)
		P_AddLevelFlatRuntime(("RT" + std::to_string(i)).c_str());
	// Four entries plus 300 new names, more than the 256 that a load allows.
	EXPECT_EQ(numlevelflats, 304u);
}

// The room's own pictures take 0 and 1, then the second sector adds "F_SKY1" as 2 and "x" as 3.
// The sky reuses entry 2, so there are four entries and not five.
TEST_F(LevelFlats, TheSkyFlatTakesTheNextIndexAfterTheSectors)
{
	TextmapWriter map = TextmapWriter::Room();
	map.Block("sector",
		{{"texturefloor", TextmapWriter::Quote("F_SKY1")}, {"textureceiling", TextmapWriter::Quote("x")}});
	ASSERT_TRUE(Load(map)) << log;
	EXPECT_EQ(numlevelflats, 4u);
	EXPECT_EQ(skyflatnum, 2);
	EXPECT_EQ(sectors[1].floorpic, 2);
	EXPECT_EQ(sectors[1].ceilingpic, 3);
}

using LevelFlatsDeathTest = LevelFlats;

TEST_F(LevelFlatsDeathTest, The257thFlatWhileLoadingIsFatal)
{
	for (int i = 0; i < 256; i++)
		P_AddLevelFlat(("F" + std::to_string(i)).c_str(), Found());
	EXPECT_EQ(numlevelflats, 256u);
	// A full table still finds a known name; only a new one needs a free entry and is fatal.
	EXPECT_EQ(P_AddLevelFlat("F255", foundflats), 255u);
	EXPECT_DEATH(P_AddLevelFlat("F256", foundflats), "Too many flats in level");
}

TEST_F(LevelFlatsDeathTest, SectorsNamingTooManyFlatsAreFatal)
{
	// 255 distinct pictures load, the sky being the 256th; one more is fatal.
	TextmapWriter fits = TextmapWriter::Room();
	// Both maps start with the room's two pictures and add 253 more. With the sky, fits comes to 2
	// + 253 + 1 = 256; the extra "LAST" takes full to 257.
	TextmapWriter full = TextmapWriter::Room();
	for (int i = 0; i < 253; i++)
	{
		fits.Block("sector", {{"texturefloor", TextmapWriter::Quote("S" + std::to_string(i))}});
		full.Block("sector", {{"texturefloor", TextmapWriter::Quote("S" + std::to_string(i))}});
	}
	ASSERT_TRUE(Load(fits)) << log.substr(0, 200);
	EXPECT_EQ(numlevelflats, 256u);
	// The first level is unloaded before the second map is tried.
	P_UnloadLevel();
	full.Block("sector", {{"texturefloor", TextmapWriter::Quote("LAST")}});
	// Kept in a named string because the loader is given a bare pointer and a length.
	const std::string text = full.Text();
	EXPECT_DEATH(P_LoadTextmapMap(text.data(), text.size()), "Too many flats in level");
}

} // namespace

} // namespace unity_world_level_flats_test
