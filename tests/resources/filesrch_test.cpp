#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "resources/filesrch.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_resources_filesrch_test
{

namespace
{

std::string Nested(int levels)
{
	std::string path;
	for (int i = 0; i < levels; i++)
		path += "d" + std::to_string(i) + "/";
	return path;
}

struct Search
{
	filestatus_t status;
	std::string result;
};

Search Find(const char *name, const std::string &start, bool completepath = true, int maxdepth = 20)
{
	char buffer[256];
	std::strcpy(buffer, name);
	const filestatus_t status = filesearch(buffer, start.c_str(), nullptr, completepath, maxdepth);
	return {status, buffer};
}

TEST(FileSearch, DepthIsBounded)
{
	struct Case
	{
		int below; // folders between the start folder and the file
		int maxdepth;
		filestatus_t status;
	};
	for (const Case c : {Case{0, 1, FS_FOUND}, Case{1, 1, FS_NOTFOUND}, Case{10, 20, FS_FOUND}, Case{19, 20, FS_FOUND},
			 Case{20, 20, FS_NOTFOUND}, Case{3, 0, FS_NOTFOUND}})
	{
		SCOPED_TRACE(::testing::Message() << c.below << " in " << c.maxdepth);
		TempDir root;
		const std::string file = WriteFile(root.path(), Nested(c.below) + "bios.pk3");
		const Search found = Find("bios.pk3", root.path().string(), true, c.maxdepth);
		EXPECT_EQ(found.status, c.status);
		if (c.status == FS_FOUND)
		{
			EXPECT_EQ(found.result, file);
		}
	}
}

TEST(FileSearch, NamesMatchWithoutCaseAndDotEntriesAreSkipped)
{
	TempDir root;
	WriteFile(root.path(), ".hidden/bios.pk3");
	WriteFile(root.path(), ".bios.pk3");
	const std::string file = WriteFile(root.path(), "games/Data/BIOS.Pk3");

	EXPECT_EQ(Find("bios.pk3", root.path().string()).result, file);
	const Search bare = Find("bios.pk3", root.path().string() + "/", false);
	EXPECT_EQ(bare.status, FS_FOUND);
	EXPECT_EQ(bare.result, "BIOS.Pk3");
}

TEST(FileSearch, LinkLoopsEndAndLinkedFoldersAreSearched)
{
	TempDir root, elsewhere;
	std::filesystem::create_directories(root.path() / "a/b");
	std::filesystem::create_directory_symlink(root.path(), root.path() / "a/b/up");
	std::filesystem::create_directory_symlink(root.path() / "a", root.path() / "a/b/again");
	EXPECT_EQ(Find("missing.pk3", root.path().string(), true, 1000).status, FS_NOTFOUND);

	WriteFile(elsewhere.path(), "store/bios.pk3");
	std::filesystem::create_directory_symlink(elsewhere.path() / "store", root.path() / "a/linked");
	EXPECT_EQ(Find("bios.pk3", root.path().string(), true, 1000).result, root.path().string() + "/a/linked/bios.pk3");
}

TEST(FileSearch, MissingStartAndOverlongPathsAreNotFound)
{
	TempDir root;
	EXPECT_EQ(Find("bios.pk3", root.path().string() + "/absent").status, FS_NOTFOUND);
	EXPECT_EQ(Find("bios.pk3", WriteFile(root.path(), "plain-file")).status, FS_NOTFOUND);

	// A full path that would not fit the 256-byte name buffer is passed over.
	const std::string deep(120, 'x');
	WriteFile(root.path(), deep + "/" + deep + "/bios.pk3");
	char buffer[256] = "bios.pk3";
	EXPECT_EQ(filesearch(buffer, root.path().string().c_str(), nullptr, true, 20), FS_NOTFOUND);
	EXPECT_STREQ(buffer, "bios.pk3");
}

} // namespace

} // namespace unity_resources_filesrch_test
