#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/md5.h"
#include "game/d_main.h"
#include "net/d_netfil.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_net_d_netfil_test
{

namespace
{

std::string Md5Of(const std::string &text)
{
	std::string digest(MD5_DIGEST_SIZE, '\0');
	md5_buffer(text.data(), text.size(), digest.data());
	return digest;
}

const uint8_t *Bytes(const std::string &digest)
{
	return reinterpret_cast<const uint8_t *>(digest.data());
}

// Points the home and data folders somewhere for one test.
class ScopedSearchFolders
{
public:
	ScopedSearchFolders(const std::string &home, const std::string &data)
	{
		std::memcpy(saved_home_, yrvohome, sizeof yrvohome);
		std::memcpy(saved_path_, yrvopath, sizeof yrvopath);
		std::snprintf(yrvohome, sizeof yrvohome, "%s", home.c_str());
		std::snprintf(yrvopath, sizeof yrvopath, "%s", data.c_str());
	}
	~ScopedSearchFolders()
	{
		std::memcpy(yrvohome, saved_home_, sizeof yrvohome);
		std::memcpy(yrvopath, saved_path_, sizeof yrvopath);
	}

private:
	char saved_home_[sizeof yrvohome];
	char saved_path_[sizeof yrvopath];
};

} // namespace

TEST(NetFiles, NameOnlyKeepsWhatFollowsTheLastSeparator)
{
	struct Case
	{
		const char *path;
		const char *name;
	};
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

TEST(NetFiles, DigestCheck)
{
	TempDir dir;
	const std::string path = WriteFile(dir.path(), "file.pk3", "contents");
	EXPECT_EQ(checkfilemd5(path.c_str(), nullptr), FS_FOUND);
	EXPECT_EQ(checkfilemd5(path.c_str(), Bytes(Md5Of("contents"))), FS_FOUND);
	EXPECT_EQ(checkfilemd5(path.c_str(), Bytes(Md5Of("other"))), FS_MD5SUMBAD);
	// A copy that can't be read counts as a wrong one.
	EXPECT_EQ(checkfilemd5(dir.file("missing.pk3").c_str(), Bytes(Md5Of("contents"))), FS_MD5SUMBAD);
}

TEST(NetFiles, FindFileSearchesHomeDataAndCurrentFoldersByDigest)
{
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
	EXPECT_EQ(findfile(name, Bytes(Md5Of("new version")), true), FS_FOUND);
	EXPECT_STREQ(name, wanted.c_str());

	std::strcpy(name, "file.pk3");
	EXPECT_EQ(findfile(name, Bytes(Md5Of("another")), false), FS_MD5SUMBAD);
	EXPECT_STREQ(name, "file.pk3");

	std::strcpy(name, "HERE.WAD");
	EXPECT_EQ(findfile(name, nullptr, false), FS_FOUND);
	EXPECT_STREQ(name, "here.wad"); // as spelled on disk

	std::strcpy(name, "nowhere.pk3");
	EXPECT_EQ(findfile(name, nullptr, true), FS_NOTFOUND);
}

} // namespace unity_net_d_netfil_test
