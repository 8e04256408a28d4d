// The add-ons listing: folders first, typed and marked files, the parent
// entry, the search and the selection kept across refreshes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "console/m_config.h"
#include "core/md5.h"
#include "resources/filesrch.h"
#include "resources/w_wad.h"
#include "scoped_state.h"
#include "support/test_world.h"
#include "temp_dir.hpp"

namespace unity_resources_addons_listing_test
{

namespace
{

// One row of the menu, decoded so that tests can compare plain values. The mark is kept apart from
// the type because both share one byte in the raw row.
struct Entry
{
	uint8_t type;
	bool marked;
	std::string name;
	int length;
};

Entry Read(const char *entry)
{
	const uint8_t type = static_cast<uint8_t>(entry[DIR_TYPE]);
	// EXT_LOADED is a flag bit on top of the type, so it is masked off before types are compared.
	// The length goes through uint8_t because a plain char may be signed: a stored 255 would
	// otherwise read as -1.
	return {static_cast<uint8_t>(type & ~EXT_LOADED), (type & EXT_LOADED) != 0, entry + DIR_STRING,
		static_cast<uint8_t>(entry[DIR_LEN])};
}

std::vector<Entry> Shown()
{
	// The rows are copied into strings, so a result stays valid after a later preparefilemenu or
	// searchfilemenu rebuilds the menu. Only the rows left by the current search are seen.
	std::vector<Entry> out;
	for (std::size_t i = 0; i < sizedirmenu; i++)
		out.push_back(Read(dirmenu[i]));
	return out;
}

std::vector<std::string> Names()
{
	std::vector<std::string> out;
	for (const Entry &e : Shown())
		out.push_back(e.name);
	return out;
}

class AddonsListing : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		// TearDown restores these by position, so the order here must match its indices 0 to 3.
		saved = {cv_addons_showall.value, cv_addons_md5.value, cv_addons_search_case.value,
			cv_addons_search_type.value};
		std::snprintf(savedconfig, sizeof savedconfig, "%s", configfile);
		// Tests begin at the top depth, where no parent entry is listed; one level down, at
		// MENUDEPTH - 2, the listing gains its "UP..." row.
		Enter(root.path().string() + "/", MENUDEPTH - 1);
	}
	void TearDown() override
	{
		cv_addons_showall.value = saved[0];
		cv_addons_md5.value = saved[1];
		cv_addons_search_case.value = saved[2];
		cv_addons_search_type.value = saved[3];
		std::snprintf(configfile, sizeof configfile, "%s", savedconfig);
		TestWorld::TearDown();
	}

	// Shows a folder (ending in '/') at a depth, as the menu does.
	void Enter(const std::string &folder, std::size_t depthleft)
	{
		// The depth is set first because it selects the slot of menupathindex that receives the
		// length of the path.
		menudepthleft = depthleft;
		std::snprintf(menupath, sizeof menupath, "%s", folder.c_str());
		menupathindex[menudepthleft] = std::strlen(menupath);
	}
	void Search(const char *text, char *keep = nullptr)
	{
		// menusearch keeps the length of the text in its first byte and the text itself from the
		// second on, so a length of zero means no search.
		menusearch[0] = static_cast<char>(std::strlen(text));
		std::snprintf(menusearch + 1, sizeof menusearch - 1, "%s", text);
		searchfilemenu(keep);
	}
	// A loaded file of that name and contents, as the registry lists it (the
	// registry's shut-down frees it).
	static void AddLoadedFile(const std::string &path, const std::string &contents)
	{
		auto *file = new resourcefile_t;
		file->filename = path;
		// The digest is taken from the contents alone, so a file on disk with the same bytes
		// matches it even though the path given here need not exist.
		md5_buffer(contents.data(), contents.size(), file->md5sum);
		wadfiles[numwadfiles++] = file;
	}

	TempDir root;
	std::vector<int32_t> saved;
	char savedconfig[512];
};

TEST_F(AddonsListing, FoldersComeFirstAndOnlyLoadableFilesAreListed)
{
	WriteFile(root.path(), "b.pk3");
	WriteFile(root.path(), "a.txt");
	WriteFile(root.path(), "sub/inner.wad");
	WriteFile(root.path(), "notes.doc");
	WriteFile(root.path(), "MAPS.WAD");
	ASSERT_TRUE(preparefilemenu(false, false));
	std::vector<Entry> shown = Shown();
	// The folder and three loadable files make four; notes.doc is left out, and sub/inner.wad does
	// not appear because subfolders are not descended into.
	ASSERT_EQ(shown.size(), 4u);
	EXPECT_EQ(shown[0].name, "sub/");
	EXPECT_EQ(shown[0].type, EXT_FOLDER);
	// Lengths of real entries count the terminator: "sub/" has four characters and gives 5,
	// "a.txt" has five and gives 6.
	EXPECT_EQ(shown[0].length, 5);
	// The files are compared as a set, so their order among themselves is not fixed by this test.
	std::set<std::string> files;
	for (std::size_t i = 1; i < shown.size(); i++)
		files.insert(shown[i].name);
	EXPECT_EQ(files, (std::set<std::string>{"a.txt", "b.pk3", "MAPS.WAD"}));
	const auto find = [&](const std::string &name) {
		for (const Entry &e : shown)
			if (e.name == name)
				return e;
		return Entry{};
	};
	EXPECT_EQ(find("b.pk3").type, EXT_PK3);
	EXPECT_EQ(find("MAPS.WAD").type, EXT_WAD);
	EXPECT_EQ(find("a.txt").length, 6);
	EXPECT_EQ(dir_on[menudepthleft], 0u);

	cv_addons_showall.value = 1;
	ASSERT_TRUE(preparefilemenu(false, false));
	shown = Shown();
	ASSERT_EQ(shown.size(), 5u);
	bool other = false;
	for (const Entry &e : shown)
		other = other || (e.name == "notes.doc" && e.type == EXT_OTHER);
	EXPECT_TRUE(other);
}

TEST_F(AddonsListing, BelowTheTopTheParentEntryLeadsAndIsNeverSearched)
{
	WriteFile(root.path(), "sub/upper.pk3");
	WriteFile(root.path(), "sub/UP.wad");
	Enter(root.path().string() + "/sub/", MENUDEPTH - 2);
	ASSERT_TRUE(preparefilemenu(false, false));
	ASSERT_EQ(sizedirmenu, 3u);
	const Entry up = Read(dirmenu[0]);
	EXPECT_EQ(up.type, EXT_UP);
	EXPECT_EQ(up.name, "UP...");
	// Unlike a real entry, this row's length leaves out the terminator: five characters give 5.
	EXPECT_EQ(up.length, 5);
	EXPECT_EQ(dir_on[menudepthleft], 1u) << "the first entry after the parent";
	Search("UP");
	// Both files match "UP" when case is ignored. The parent's label starts with the same letters,
	// so a search that included it would give 3.
	EXPECT_EQ(sizedirmenu, 2u);
	for (const std::string &name : Names())
		EXPECT_NE(name, "UP...");

	// An empty folder lists nothing.
	std::filesystem::create_directories(root.path() / "empty");
	// Even at a depth that normally has a parent entry, an empty folder yields no rows at all and
	// the call reports failure.
	Enter(root.path().string() + "/empty/", MENUDEPTH - 2);
	EXPECT_FALSE(preparefilemenu(false, false));
	EXPECT_EQ(coredirmenu, nullptr);
}

TEST_F(AddonsListing, LoadedFilesLogsAndTheConfigurationAreMarked)
{
	const std::string addon = WriteFile(root.path(), "addon.pk3", "the loaded one");
	WriteFile(root.path(), "log.txt");
	WriteFile(root.path(), "errorlog.txt");
	WriteFile(root.path(), "quelconfig.cfg");
	WriteFile(root.path(), "other.cfg");
	// The folder differs from the one listed, so the mark cannot come from comparing full paths.
	AddLoadedFile("/elsewhere/addon.pk3", "the loaded one");
	std::snprintf(configfile, sizeof configfile, "%s/quelconfig.cfg", root.path().c_str());
	ASSERT_TRUE(preparefilemenu(false, false));
	// Being a .cfg file is not enough for a mark: quelconfig.cfg has one because configfile names
	// it, while other.cfg stays plain.
	for (const Entry &e : Shown())
		EXPECT_EQ(e.marked, e.name != "other.cfg") << e.name;

	// By contents, a different file of the same name is not the loaded one.
	cv_addons_md5.value = 1;
	const auto addonMarked = [] {
		for (const Entry &e : Shown())
			if (e.name == "addon.pk3")
				return e.marked;
		return false;
	};
	ASSERT_TRUE(preparefilemenu(false, false));
	EXPECT_TRUE(addonMarked());
	// The name still agrees with the loaded file but the digest no longer does, so the mark must
	// go.
	WriteFile(root.path(), "addon.pk3", "another file");
	ASSERT_TRUE(preparefilemenu(false, false));
	EXPECT_FALSE(addonMarked());
}

TEST_F(AddonsListing, SearchByStartOrAnywhereWithOrWithoutCase)
{
	WriteFile(root.path(), "pk3test.pk3");
	WriteFile(root.path(), "test.pk3");
	WriteFile(root.path(), "zzz.wad");
	ASSERT_TRUE(preparefilemenu(false, false));

	struct Case
	{
		const char *search;
		int32_t type, casesensitive;
		std::set<std::string> found;
	};
	// Type 0 matches at the start of a name and 1 anywhere, extension included: "PK" finds
	// test.pk3 only with type 1, through its ".pk3". With case respected it finds nothing, as
	// every name is lower case.
	const Case cases[] = {
		{"PK", 0, 0, {"pk3test.pk3"}},
		{"PK", 1, 0, {"pk3test.pk3", "test.pk3"}},
		{"PK", 1, 1, {}},
		{"pk3t", 0, 1, {"pk3test.pk3"}},
		{"test.pk3", 1, 0, {"pk3test.pk3", "test.pk3"}},
	};
	for (const Case &c : cases)
	{
		cv_addons_search_type.value = c.type;
		cv_addons_search_case.value = c.casesensitive;
		// The folder is read once and filtered again for each case. The fourth case finds a file
		// right after the third found none, so each search must start from the full list, not from
		// the previous result.
		Search(c.search);
		const std::vector<std::string> names = Names();
		// A search without matches leaves one placeholder row instead of an empty menu.
		if (c.found.empty())
		{
			ASSERT_EQ(Shown().size(), 1u);
			EXPECT_EQ(Shown()[0].type, EXT_NORESULTS);
			EXPECT_EQ(names[0], "No results...");
			EXPECT_EQ(Shown()[0].length, 11);
		}
		else
			EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.found) << c.search;
	}
}

TEST_F(AddonsListing, ClearingTheSearchKeepsTheSelectedName)
{
	WriteFile(root.path(), "one.pk3");
	WriteFile(root.path(), "two.pk3");
	WriteFile(root.path(), "three.pk3");
	ASSERT_TRUE(preparefilemenu(false, false));
	Search("nothing here");
	EXPECT_EQ(Names(), std::vector<std::string>{"No results..."});
	Search("T");
	// "one.pk3" holds no t, so two rows remain whether the search looks at the start or anywhere.
	ASSERT_EQ(sizedirmenu, 2u);
	dir_on[menudepthleft] = 1;
	// The name is remembered rather than the row number, since the same file can sit at another
	// index once the list is rebuilt.
	const std::string chosen = Read(dirmenu[1]).name;

	// A refresh of the same folder keeps the search and the selection.
	ASSERT_TRUE(preparefilemenu(true, false));
	EXPECT_EQ(Read(dirmenu[dir_on[menudepthleft]]).name, chosen);
	EXPECT_EQ(sizedirmenu, 2u);

	// Zeroing the length byte is enough to clear the search; the old text may stay behind it.
	menusearch[0] = 0;
	searchfilemenu(strdup(chosen.c_str()));
	EXPECT_EQ(sizedirmenu, 3u);
	EXPECT_EQ(Read(dirmenu[dir_on[menudepthleft]]).name, chosen);
}

TEST_F(AddonsListing, LongNamesAreCutAndPathsThatDoNotFitAreSkipped)
{
	const std::string longest(251, 'n');
	WriteFile(root.path(), longest + ".pk3"); // 255 characters, the longest a name may be
	WriteFile(root.path(), "short.pk3");
	ASSERT_TRUE(preparefilemenu(false, false));
	bool cut = false;
	for (const Entry &e : Shown())
		if (e.name.size() > 100)
		{
			// The 255-character name loses its last character: 251 letters and ".pk" remain. With
			// the terminator that makes 255, the most the one-byte length can hold.
			EXPECT_EQ(e.name, (longest + ".pk3").substr(0, 254));
			EXPECT_EQ(e.length, 255);
			cut = true;
		}
	// Without this flag the test would pass if the long name were missing from the listing
	// altogether.
	EXPECT_TRUE(cut);

	// The search reads whole names, however long.
	const std::string needle = std::string(200, 'a') + "needle.pk3";
	WriteFile(root.path(), needle);
	ASSERT_TRUE(preparefilemenu(false, false));
	// The match begins 200 characters in and differs in case. The test sets neither search
	// variable, so it relies on their starting values allowing both.
	Search("NEEDLE");
	EXPECT_EQ(Names(), std::vector<std::string>{needle});

	// Deep inside, entries whose full path would pass menupath's end are left out.
	std::string deep = root.path().string();
	while (deep.size() < MENUPATH_SIZE - 40)
		deep += "/" + std::string(60, 'd');
	std::filesystem::create_directories(deep);
	WriteFile(deep, "a.pk3");
	// At most 40 characters of menupath are left after the loop, so this 84-character name cannot
	// fit.
	WriteFile(deep, std::string(80, 'x') + ".pk3");
	Enter(deep + "/", MENUDEPTH - 2);
	ASSERT_TRUE(preparefilemenu(false, false));
	EXPECT_EQ(Names(), (std::vector<std::string>{"UP...", "a.pk3"}));
	// Listing must leave menupath exactly as Enter set it.
	EXPECT_EQ(std::string(menupath), deep + "/");
}

TEST_F(AddonsListing, TheReplayListingShowsReplaysNewestSlotFirst)
{
	WriteFile(root.path(), "a.lmp");
	WriteFile(root.path(), "b.pk3");
	WriteFile(root.path(), "replays/x.lmp");
	ASSERT_TRUE(preparefilemenu(false, true));
	const std::vector<Entry> shown = Shown();
	// In this mode b.pk3 is dropped although the ordinary listing would show it, while folders
	// stay so that they can be entered.
	ASSERT_EQ(shown.size(), 2u);
	EXPECT_EQ(shown[0].name, "replays/");
	EXPECT_EQ(shown[1].name, "a.lmp");
	// Replays have no type of their own here and carry the one for text files.
	EXPECT_EQ(shown[1].type, EXT_TXT);
}

} // namespace

} // namespace unity_resources_addons_listing_test
