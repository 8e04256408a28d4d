/*
 * Checks that files opened by a relative path stay inside one folder, even when links in it lead
 * out. The fixture plants the links and a pipe, and its Open turns each attempt into an errno
 * value that the tests compare. The last test covers temporary files, which must not show up in
 * the folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "sdl/i_folderfile.h"
#include "temp_dir.hpp"

namespace unity_sdl_i_folderfile_test
{
namespace fs = std::filesystem;

// A folder with a way out planted in it: links to a folder and a file
// outside, and a pipe that would block a reader.
class PlantedFolder : public testing::Test
{
protected:
	// Must be declared before folder, whose initializer uses it.
	TempDir dir;
	std::string folder = dir.file("luafiles");

	void SetUp() override
	{
		fs::create_directories(folder + "/sub");
		fs::create_directories(dir.file("outside"));
		std::ofstream(dir.file("outside/secret.txt")) << "secret";
		std::ofstream(folder + "/sub/in.txt") << "inside";
		fs::create_directory_symlink(dir.file("outside"), folder + "/out");
		fs::create_symlink(dir.file("outside/secret.txt"), folder + "/link.txt");
		mkfifo((folder + "/pipe.txt").c_str(), 0600);
	}

	// errno of a refused opening, 0 when it opened.
	int Open(const char *relpath, const char *mode, bool makedirs = false)
	{
		// Cleared first, so that an older error is not taken for this one; a refusal that sets no
		// errno gives -1.
		errno = 0;
		std::FILE *file = I_OpenInFolder(folder.c_str(), relpath, mode, makedirs);
		if (!file)
			return errno ? errno : -1;
		std::fclose(file);
		return 0;
	}
};

TEST_F(PlantedFolder, NoPathLeavesTheFolder)
{
	struct open_case
	{
		const char *path;
		const char *mode;
		int error;
	};
	// ENOTDIR and ELOOP come from links, EINVAL from paths with "..", "." or empty parts and from
	// unknown modes.
	const open_case cases[] = {
		{"sub/in.txt", "r", 0},
		{"sub/in.txt", "rb+", 0},
		{"out/secret.txt", "r", ENOTDIR}, // the folder link is not followed
		{"out/new.txt", "w", ENOTDIR},
		{"link.txt", "r", ELOOP},
		{"link.txt", "w", ELOOP},
		{"pipe.txt", "r", EACCES},
		{"sub", "r", EISDIR},
		{"../outside/secret.txt", "r", EINVAL},
		{"sub/./in.txt", "r", EINVAL},
		{"sub//in.txt", "r", EINVAL},
		{"sub/in.txt", "x", EINVAL},
		{"sub/in.txt", "rw", EINVAL},
		{"sub/in.txt", "r++", EINVAL},
		{"missing/new.txt", "w", ENOENT},
	};
	for (const open_case &c : cases)
	{
		SCOPED_TRACE(std::string(c.path) + " " + c.mode);
		EXPECT_EQ(Open(c.path, c.mode), c.error);
	}
	EXPECT_EQ(std::ifstream(dir.file("outside/secret.txt")).rdbuf()->sgetc(), 's') << "never emptied";
	// "secret" is 6 bytes; opening link.txt with "w" must fail before anything is cut.
	EXPECT_EQ(fs::file_size(dir.file("outside/secret.txt")), 6u);
}

TEST_F(PlantedFolder, FoldersAreMadeAlongThePath)
{
	EXPECT_EQ(Open("a/b/c.txt", "w", true), 0);
	EXPECT_TRUE(fs::is_regular_file(folder + "/a/b/c.txt"));
	EXPECT_EQ(Open("out/x/c.txt", "w", true), ENOTDIR);
	// The link has to be refused before the folder x is made behind it.
	EXPECT_FALSE(fs::exists(dir.file("outside/x")));
	fs::remove_all(folder);
	EXPECT_EQ(Open("d.txt", "a", true), 0) << "the folder itself is made";
}

TEST_F(PlantedFolder, TemporaryFilesAreUnnamedInsideTheFolder)
{
	const auto before = std::distance(fs::directory_iterator(folder), fs::directory_iterator());
	std::FILE *file = I_TmpFileInFolder(folder.c_str());
	ASSERT_NE(file, nullptr);
	EXPECT_GE(std::fputs("data", file), 0);
	// Counted while the file is open and again after closing, so no name may appear at either
	// time.
	EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), before);
	std::fclose(file);
	EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), before);
}
} // namespace unity_sdl_i_folderfile_test
