// Every behaviour of the engine is its own: no "Stand-in" marker is left in a
// source file under src/.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
bool IsSource(const fs::path &path)
{
	// Compared exactly, dot and case included: "a/b/two.h" gives ".h" and passes, "notes.txt"
	// gives ".txt" and is skipped.
	static const std::set<std::string> extensions = {".h", ".hpp", ".c", ".cpp", ".inl"};
	return extensions.contains(path.extension().string());
}

// "file:line" of each line under root that holds a marker.
std::vector<std::string> Markers(const fs::path &root)
{
	std::vector<std::string> found;
	// Throws when root does not exist, so a wrong path fails the test rather than passing with
	// nothing found.
	for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root))
	{
		if (!entry.is_regular_file() || !IsSource(entry.path()))
			continue;
		std::ifstream in(entry.path());
		int number = 0;
		for (std::string line; std::getline(in, line);)
		{
			number++;
			if (line.find("Stand-in") != std::string::npos)
				found.push_back(fs::relative(entry.path(), root).string() + ":" + std::to_string(number));
		}
	}
	return found;
}

class StandInMarkers : public ::testing::Test
{
protected:
	fs::path folder = fs::temp_directory_path() /
		("yrvo-markers-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
			std::to_string(reinterpret_cast<uintptr_t>(this)));

	void Write(const std::string &name, const std::string &text)
	{
		fs::create_directories((folder / name).parent_path());
		// The temporary stream closes at the end of this statement, so the text is on disk before
		// Markers reads it.
		std::ofstream(folder / name) << text;
	}
	~StandInMarkers() override
	{
		// With an error code remove_all reports failure without throwing, which would end the
		// program from a destructor.
		std::error_code ignored;
		fs::remove_all(folder, ignored);
	}
};

TEST_F(StandInMarkers, TheWalkFindsEveryMarkedLineInSourceFilesOnly)
{
	Write("a/one.cpp", "int a;\n// Stand-in (audio): notes the call.\n");
	Write("a/b/two.h", "// Stand-ins: each notes its call.\nint b; // Stand-in\n");
	Write("notes.txt", "Stand-in in a text file is not source.\n");
	Write("three.cpp", "// a stand-in ray of the same size is plain words\n");
	const std::vector<std::string> found = Markers(folder);
	// Compared as sets because the directory walk has no specified order.
	EXPECT_EQ(std::set<std::string>(found.begin(), found.end()),
		(std::set<std::string>{"a/one.cpp:2", "a/b/two.h:1", "a/b/two.h:2"}));
}

TEST_F(StandInMarkers, NoMarkerIsLeftUnderSrc)
{
	// ADD_FAILURE does not stop the test, so one run lists every marker.
	for (const std::string &at : Markers(YRVO_SOURCE_DIR))
		ADD_FAILURE() << at << ": a \"Stand-in\" marker is left";
}
} // namespace
