/*
 * Runs the file search on real temporary folders and checks the status as well as the name left in
 * the caller's buffer. That buffer is both input and output: it holds the name to look for and
 * receives the path or name found. Small helpers build the nested folders and the raw digests. The
 * last test also replaces the home, data and working folders, which findfile goes through in turn.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/md5.h"
#include "net/scoped_search_folders.h"
#include "resources/filesrch.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_resources_filesrch_test
{

namespace
{

using yrvo::test::ScopedSearchFolders;

// Returns the raw digest bytes, not hex text, so the string may contain zeros.
std::string Md5Of(const std::string &text)
{
	std::string digest(MD5_DIGEST_SIZE, '\0');
	md5_buffer(text.data(), text.size(), digest.data());
	return digest;
}

// The pointer is good only as long as the string. A temporary from Md5Of lives until the end of
// the full expression, which covers the call it is passed to.
const uint8_t *Bytes(const std::string &digest)
{
	return reinterpret_cast<const uint8_t *>(digest.data());
}

// Two levels give "d0/d1/", and zero gives an empty path.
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

// The name is copied first because filesearch overwrites it with its result. It must fit in 256
// bytes with its terminator.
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
	// The start folder uses up one level itself, so a file below 19 folders needs a depth of 20
	// and one below 20 folders is out of reach.
	for (const Case c : {Case{0, 1, FS_FOUND}, Case{1, 1, FS_NOTFOUND}, Case{10, 20, FS_FOUND}, Case{19, 20, FS_FOUND},
			 Case{20, 20, FS_NOTFOUND}, Case{3, 0, FS_NOTFOUND}})
	{
		SCOPED_TRACE(::testing::Message() << c.below << " in " << c.maxdepth);
		// A new root for each case keeps files of earlier cases out of the search.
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
	// Without completepath only the bare name comes back, in the spelling found on disk.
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
	// One link leads back to the root and the other to its own parent's folder. The large depth
	// means that the default limit of 20 can't be what ends the search.
	EXPECT_EQ(Find("missing.pk3", root.path().string(), true, 1000).status, FS_NOTFOUND);

	WriteFile(elsewhere.path(), "store/bios.pk3");
	std::filesystem::create_directory_symlink(elsewhere.path() / "store", root.path() / "a/linked");
	// The result is the path through the link, not the place it points to.
	EXPECT_EQ(Find("bios.pk3", root.path().string(), true, 1000).result, root.path().string() + "/a/linked/bios.pk3");
}

TEST(FileSearch, MissingStartAndOverlongPathsAreNotFound)
{
	TempDir root;
	EXPECT_EQ(Find("bios.pk3", root.path().string() + "/absent").status, FS_NOTFOUND);
	EXPECT_EQ(Find("bios.pk3", WriteFile(root.path(), "plain-file")).status, FS_NOTFOUND);

	// A full path that would not fit the 256-byte name buffer is passed over.
	const std::string deep(120, 'x');
	// The part below the root is 120 + 1 + 120 + 1 + 8 = 250 characters, so the root's own path
	// takes the whole beyond the buffer.
	WriteFile(root.path(), deep + "/" + deep + "/bios.pk3");
	char buffer[256] = "bios.pk3";
	EXPECT_EQ(filesearch(buffer, root.path().string().c_str(), nullptr, true, 20), FS_NOTFOUND);
	EXPECT_STREQ(buffer, "bios.pk3");
}

} // namespace

TEST(FileSearch, NameOnlyKeepsWhatFollowsTheLastSeparator)
{
	struct Case
	{
		const char *path;
		const char *name;
	};
	// Slash, backslash and colon all separate, and the last of them counts. A path ending in one
	// leaves an empty name.
	for (const Case &c : {Case{"addons/mod.pk3", "mod.pk3"}, Case{"C:\\games\\dl/x\\mod.pk3", "mod.pk3"},
			 Case{"disk:mod.wad", "mod.wad"}, Case{"plain.wad", "plain.wad"}, Case{"folder/", ""}, Case{"", ""}})
	{
		char buffer[64];
		std::strcpy(buffer, c.path);
		EXPECT_EQ(nameonlylength(c.path), std::strlen(c.name)) << c.path;
		nameonly(buffer);
		EXPECT_STREQ(buffer, c.name) << c.path;
	}
}

TEST(FileSearch, DigestCheck)
{
	TempDir dir;
	const std::string path = WriteFile(dir.path(), "file.pk3", "contents");
	// Without a digest there is nothing to compare, and the file counts as found.
	EXPECT_EQ(checkfilemd5(path.c_str(), nullptr), FS_FOUND);
	EXPECT_EQ(checkfilemd5(path.c_str(), Bytes(Md5Of("contents"))), FS_FOUND);
	EXPECT_EQ(checkfilemd5(path.c_str(), Bytes(Md5Of("other"))), FS_MD5SUMBAD);
	// A copy that can't be read counts as a wrong one.
	EXPECT_EQ(checkfilemd5(dir.file("missing.pk3").c_str(), Bytes(Md5Of("contents"))), FS_MD5SUMBAD);
}

TEST(FileSearch, FindFileSearchesHomeDataAndCurrentFoldersByDigest)
{
	// The folders are declared before the two scoped objects, so they are destroyed after them.
	TempDir home, data, current;
	ScopedSearchFolders folders(home.path().string(), data.path().string());
	ScopedWorkingFolder working;
	std::filesystem::current_path(current.path());
	WriteFile(home.path(), "a/b/File.PK3", "old version");
	const std::string wanted = WriteFile(data.path(), "dl/file.pk3", "new version");
	WriteFile(current.path(), "here.wad", "here");

	char name[512] = "file.pk3";
	EXPECT_EQ(findfile(name, nullptr, true), FS_FOUND);
	EXPECT_STREQ(name, (home.path() / "a/b/File.PK3").c_str()); // the home folder comes first

	std::strcpy(name, "file.pk3");
	// The home copy has other contents, so the search goes on to the data folder.
	EXPECT_EQ(findfile(name, Bytes(Md5Of("new version")), true), FS_FOUND);
	EXPECT_STREQ(name, wanted.c_str());

	std::strcpy(name, "file.pk3");
	// Files of that name exist but none has the digest, which is reported differently from no file
	// at all, and the name stays as it was.
	EXPECT_EQ(findfile(name, Bytes(Md5Of("another")), false), FS_MD5SUMBAD);
	EXPECT_STREQ(name, "file.pk3");

	std::strcpy(name, "HERE.WAD");
	EXPECT_EQ(findfile(name, nullptr, false), FS_FOUND);
	EXPECT_STREQ(name, "here.wad"); // as spelled on disk

	std::strcpy(name, "nowhere.pk3");
	EXPECT_EQ(findfile(name, nullptr, true), FS_NOTFOUND);
}

} // namespace unity_resources_filesrch_test
