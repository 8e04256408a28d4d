/*
 * Adds small archives and checks which lump number each kind of lookup returns: by short or long
 * name, folder, map or marker block. Files are numbered from 0 in the order a test adds them, so
 * the expected values follow from the order of the Add calls and of the builder calls. The count
 * asserted for each Add confirms the layout those numbers rely on. Cache tests first look a name
 * up, then rename the lump in memory; an answer under the old name can then come only from the
 * cache.
 */
#include <gtest/gtest.h>

#include <string>

#include "wad_test_util.h"

namespace unity_resources_w_wad_lookup_test
{

using namespace wadtest;

namespace
{

// The file index fills the upper 16 bits: file 1, lump 2 gives 0x00010002. The cast widens the
// index before the shift.
lumpnum_t Num(uint16_t wad, uint16_t lump)
{
	return (static_cast<lumpnum_t>(wad) << 16) | lump;
}

class LumpLookupTest : public WadTest
{
protected:
	// Renames a lump behind the lookups' back, to see whether they ask the cache.
	static void Rename(lumpnum_t lumpnum, const char *name)
	{
		// Only the directory in memory changes; the archive on disk keeps its names.
		resourcefile_t *file = wadfiles[WADFILENUM(lumpnum)];
		lumpentry_t &lump = file->lumps[LUMPNUM(lumpnum)];
		// The short name holds at most eight characters, while the long name below keeps the whole
		// text.
		std::snprintf(lump.name, sizeof lump.name, "%.8s", name);
		lump.longname = name;
		lump.hash = quickncasehash(name, 8);
		// The index is built from the entries, so it is rebuilt last, once names and hash agree.
		// After that an uncached search no longer finds the old name.
		file->index.build(file->lumps);
	}
};

} // namespace

TEST_F(LumpLookupTest, NewestFileWinsAndInsideAFileTheFirst)
{
	ASSERT_EQ(Add("old.wad", WadBuilder().Lump("TITLEPIC", "old").Lump("ONLYOLD", "x").Build()), 2);
	ASSERT_EQ(
		Add("new.wad", WadBuilder().Lump("PLAYPAL", "p").Lump("TITLEPIC", "new1").Lump("TITLEPIC", "new2").Build()), 3);
	struct Case
	{
		const char *name;
		lumpnum_t expected;
	};
	// TITLEPIC is lump 0 of file 0 and lumps 1 and 2 of file 1, so the newer file wins and its
	// first match is Num(1, 1). Seven of the eight characters are no match.
	for (const Case &c : {
			 Case{"TITLEPIC", Num(1, 1)},
			 Case{"titlepic", Num(1, 1)},
			 Case{"TITLEPICTURE", Num(1, 1)}, // eight characters compared
			 Case{"TITLEPI", LUMPERROR},
			 Case{"ONLYOLD", Num(0, 1)},
			 Case{"", LUMPERROR},
			 Case{"NOTHERE", LUMPERROR},
		 })
	{
		SCOPED_TRACE(c.name);
		EXPECT_EQ(W_CheckNumForName(c.name), c.expected);
		EXPECT_EQ(W_CheckNumForName(c.name), c.expected); // and again, from the cache
	}
	EXPECT_EQ(W_CheckNumForName(nullptr), LUMPERROR);
	// The last argument is the lump to start from: starting at 2 skips the first TITLEPIC and
	// finds the second, and starting at 3 is past the end.
	EXPECT_EQ(W_CheckNumForNamePwad("TITLEPIC", 1, 2), 2);
	EXPECT_EQ(W_CheckNumForNamePwad("TITLEPIC", 1, 3), MAX_LUMPS_PER_FILE);
	// A file number that was not added gives the same answer as a name not found.
	EXPECT_EQ(W_CheckNumForNamePwad("TITLEPIC", 7, 0), MAX_LUMPS_PER_FILE);
	// The result is the lump after the marker: PLAYPAL is lump 0, so the block starts at 1.
	EXPECT_EQ(W_CheckNumForMarkerStartPwad("PLAYPAL", 1, 0), 1);
	EXPECT_EQ(W_CheckNumForMarkerStartPwad("NOPE", 1, 0), MAX_LUMPS_PER_FILE);
	EXPECT_EQ(W_GetNumForName("ONLYOLD"), Num(0, 1));
	// The call ends the process, so the check runs it in a child and this test carries on.
	EXPECT_EXIT(W_GetNumForName("MISSING"), testing::ExitedWithCode(255), "W_GetNumForName: MISSING not found!");
	EXPECT_EXIT(W_GetNumForLongName("missing"), testing::ExitedWithCode(255),
		"W_GetNumForLongName: missing not found!");
}

TEST_F(LumpLookupTest, CacheAnswersRepeatsUntil64OtherNamesPushAnEntryOut)
{
	WadBuilder wad;
	wad.Lump("TITLEPIC", "x").Lump("SPARE", "y");
	for (int i = 0; i < 64; i++)
		wad.Lump("L" + std::to_string(i), "z").Lump("M" + std::to_string(i), "z");
	// Two single lumps and 64 pairs make 130.
	ASSERT_EQ(Add("a.wad", wad.Build()), 130);
	auto look_up = [](const char *prefix, int count) {
		for (int i = 0; i < count; i++)
			W_CheckNumForName((prefix + std::to_string(i)).c_str());
	};
	// This lookup puts TITLEPIC in the cache, so it has to come before the rename.
	ASSERT_EQ(W_CheckNumForName("TITLEPIC"), Num(0, 0));
	Rename(Num(0, 0), "RENAMED");
	look_up("MISS", 64); // misses store nothing
	// With TITLEPIC these 63 names make 64 entries, which fills the cache without replacing
	// anything.
	look_up("L", 63);
	EXPECT_EQ(W_CheckNumForName("TITLEPIC"), Num(0, 0)); // still cached
	// Entries are replaced round robin from the one used last.
	look_up("M", 63);
	// The hit above made TITLEPIC the entry used last, so the 63 new names went into the slots
	// after it and stopped just short of its own.
	EXPECT_EQ(W_CheckNumForName("TITLEPIC"), Num(0, 0));
	// M0 to M62 are hits and move the last used position along to the slot before TITLEPIC. M63 is
	// new and takes the next slot, which is TITLEPIC's, so the search then runs afresh and fails.
	look_up("M", 64);
	EXPECT_EQ(W_CheckNumForName("TITLEPIC"), LUMPERROR);

	// The three lookups share the cache.
	EXPECT_EQ(W_CheckNumForName("SPARE"), Num(0, 1));
	// The entry was stored by the short name lookup, and the long name lookup finds it under the
	// old name, in another case.
	Rename(Num(0, 1), "GONE");
	EXPECT_EQ(W_CheckNumForLongName("spare"), Num(0, 1));
}

TEST_F(LumpLookupTest, LongNamesOf32CharactersAreFoundButNotCached)
{
	// The two lengths lie on either side of the limit: 31 characters are cached, 32 are not.
	const std::string longname(32, 'L');
	const std::string shorter(31, 'S');
	ASSERT_EQ(Add("long.pk3", Pk3Builder().File("a/" + longname + ".txt", "1").File(shorter + ".txt", "2").Build()), 2);
	EXPECT_EQ(W_CheckNumForLongName(longname.c_str()), Num(0, 0));
	EXPECT_EQ(W_CheckNumForLongName(shorter.c_str()), Num(0, 1));
	Rename(Num(0, 0), "moved1");
	Rename(Num(0, 1), "moved2");
	// The first name has to be searched for again and is gone, while the second is still answered
	// from the cache.
	EXPECT_EQ(W_CheckNumForLongName(longname.c_str()), LUMPERROR);
	EXPECT_EQ(W_CheckNumForLongName(shorter.c_str()), Num(0, 1));
}

TEST_F(LumpLookupTest, Pk3PathsAndFolders)
{
	// Lumps are numbered in this order, folder entries included: Lua/ is 1, its files are 2 and 3,
	// the two textures 4 and 5, and Empty/ is 6.
	const Bytes pk3 = Pk3Builder()
						  .File("Init.lua", "i")
						  .Folder("Lua/")
						  .File("Lua/a.lua", "a")
						  .File("Lua/Sub/b.lua", "b")
						  .File("Textures/T.png", "t")
						  .File("textures/u.png", "u")
						  .Folder("Empty/")
						  .Build();
	ASSERT_EQ(Add("paths.pk3", pk3), 7);
	// The end is one past the last lump of the folder, so an empty range has equal start and end.
	struct Range
	{
		const char *folder;
		uint16_t start;
		uint16_t end;
	};
	for (const Range &r : {
			 Range{"Lua/", 2, 4},                            // past the folder's own entry
			 Range{"lua/sub/", 3, 4},                        // no entry of its own
			 Range{"Textures/", 4, 6},                       // case-insensitive
			 Range{"Empty/", 7, 7}, Range{"Missing/", 7, 7}, // nothing: the lump count
		 })
	{
		SCOPED_TRACE(r.folder);
		const uint16_t start = W_CheckNumForFolderStartPK3(r.folder, 0, 0);
		EXPECT_EQ(start, r.start);
		EXPECT_EQ(W_CheckNumForFolderEndPK3(r.folder, 0, start), r.end);
	}
	// A start beyond the seven lumps comes back unchanged from both calls.
	EXPECT_EQ(W_CheckNumForFolderStartPK3("Lua/", 0, 9), 9);
	EXPECT_EQ(W_CheckNumForFolderEndPK3("Lua/", 0, 9), 9);
	// The beginning of the path is enough, in any case: LUA/SUB matches Lua/Sub/b.lua, which is
	// lump 3.
	EXPECT_EQ(W_CheckNumForFullNamePK3("LUA/SUB", 0, 0), 3);
	EXPECT_EQ(W_CheckNumForFullNamePK3("Lua/", 0, 2), 2);
	EXPECT_EQ(W_CheckNumForFullNamePK3("Nope", 0, 0), MAX_LUMPS_PER_FILE);
	EXPECT_TRUE(W_IsLumpFolder(0, 1));
	EXPECT_FALSE(W_IsLumpFolder(0, 2));
	// A lump number past the end is answered with false.
	EXPECT_FALSE(W_IsLumpFolder(0, 99));

	// The search reaches into subfolders, and the name is given without its extension.
	EXPECT_EQ(W_CheckNumForNameInFolder("b", "Lua/"), Num(0, 3));
	EXPECT_EQ(W_CheckNumForNameInFolder("T", "Lua/"), LUMPERROR); // found only past the folder's end
	EXPECT_EQ(W_CheckNumForNameInFolder("u", "Textures/"), Num(0, 5));
}

TEST_F(LumpLookupTest, MapsAreMarkersInWadsAndMapWadsInPk3Folders)
{
	const Bytes mapwad = yrvo::fixtures::MapWad("MAP02", {{"TEXTMAP", ToBytes("x")}});
	// A map marker must be empty, so the first MAP01, which has data, is passed over for lump 1.
	// The marker's lower case does not matter.
	ASSERT_EQ(Add("maps.wad", WadBuilder().Lump("MAP01", "not a marker").Marker("map01").Lump("TEXTMAP", "t").Build()),
		3);
	// Only the copy inside the maps folder counts, which is lump 1, and a text file there is no
	// map.
	ASSERT_EQ(
		Add("maps.pk3",
			Pk3Builder().File("MAP02.wad", mapwad).File("maps/MAP02.wad", mapwad).File("maps/MAP03.txt", "no").Build()),
		3);
	EXPECT_EQ(W_CheckNumForMap("MAP01", true), Num(0, 1));
	EXPECT_EQ(W_CheckNumForMap("MAP02", true), Num(1, 1));
	EXPECT_EQ(W_CheckNumForMap("MAP03", true), LUMPERROR);
	EXPECT_TRUE(W_IsLumpWad(Num(1, 1)));
	EXPECT_FALSE(W_IsLumpWad(Num(1, 2)));
	// A map marker in a WAD is a map, but not a nested WAD.
	EXPECT_FALSE(W_IsLumpWad(Num(0, 1)));

	// While a batch starting at file 1 is set up, older files are left out.
	W_ClearLumpNumCache();
	partadd_earliestfile = 1;
	// With false the search stops at the earliest file of the batch, so file 0 is not reached;
	// with true it is.
	EXPECT_EQ(W_CheckNumForMap("MAP01", false), LUMPERROR);
	EXPECT_EQ(W_CheckNumForMap("MAP01", true), Num(0, 1));
}

TEST_F(LumpLookupTest, NamesBetweenMarkersOfTheNewestWadThatHasBoth)
{
	ASSERT_EQ(Add("a.wad", WadBuilder().Marker("F_START").Lump("FOO", "a").Marker("F_END").Build()), 3);
	ASSERT_EQ(
		Add("b.wad", WadBuilder().Marker("F_START").Lump("BAR", "b").Marker("F_END").Lump("FOO", "after").Build()), 4);
	ASSERT_EQ(Add("c.wad", WadBuilder().Marker("F_START").Lump("FOO", "no end marker").Build()), 2);
	ASSERT_EQ(Add("d.pk3", Pk3Builder().File("F_START", "").File("FOO", "").File("F_END", "").Build()), 3);
	// File 3 is a PK3, file 2 has no end marker and file 1 has its FOO behind F_END, which leaves
	// lump 1 of file 0.
	EXPECT_EQ(W_CheckNumForNameInBlock("FOO", "F_START", "F_END"), Num(0, 1));
	EXPECT_EQ(W_CheckNumForNameInBlock("BAR", "F_START", "F_END"), Num(1, 1));
	EXPECT_EQ(W_CheckNumForNameInBlock("BAZ", "F_START", "F_END"), LUMPERROR);
}

TEST_F(LumpLookupTest, NamesAndSizesByNumber)
{
	ASSERT_EQ(Add("a.pk3", Pk3Builder().File("Gfx/LONGNAMEDPIC.png", "12345").Build()), 1);
	// The folder and the extension are dropped, and the short name is cut at eight characters.
	EXPECT_STREQ(W_CheckNameForNum(Num(0, 0)), "LONGNAME");
	EXPECT_STREQ(W_CheckLongNameForNum(Num(0, 0)), "LONGNAMEDPIC");
	EXPECT_EQ(W_LumpLength(Num(0, 0)), 5u);
	// The file has one lump, so lump 1 is out of range, and file 3 was not added; both give null,
	// while the length of an invalid number is 0.
	EXPECT_EQ(W_CheckNameForNum(Num(0, 1)), nullptr);
	EXPECT_EQ(W_CheckLongNameForNum(Num(3, 0)), nullptr);
	EXPECT_EQ(W_LumpLength(Num(0, 1)), 0u);
	EXPECT_EQ(W_LumpLength(LUMPERROR), 0u);
	EXPECT_TRUE(W_LumpExists("LONGNAMEDPIC"));
	EXPECT_FALSE(W_LumpExists("longnamedpic")); // exact case
	// The only lump has data, so there is no empty one to find.
	EXPECT_EQ(W_FindNextEmptyInPwad(0, 0), MAX_LUMPS_PER_FILE);
}

TEST_F(LumpLookupTest, FindNextEmptyLump)
{
	// The markers are the empty lumps, at 1 and 3.
	ASSERT_EQ(Add("a.wad", WadBuilder().Lump("A", "a").Marker("M1").Lump("B", "b").Marker("M2").Build()), 4);
	EXPECT_EQ(W_FindNextEmptyInPwad(0, 0), 1);
	EXPECT_EQ(W_FindNextEmptyInPwad(0, 2), 3);
	// Starting at the lump count, or in a file that was not added, finds nothing.
	EXPECT_EQ(W_FindNextEmptyInPwad(0, 4), MAX_LUMPS_PER_FILE);
	EXPECT_EQ(W_FindNextEmptyInPwad(9, 0), MAX_LUMPS_PER_FILE);
}

} // namespace unity_resources_w_wad_lookup_test
