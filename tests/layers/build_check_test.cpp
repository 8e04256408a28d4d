// The build's layer step (tools/layercheck/layer_check.cmake) on a made-up
// tree: it fails on one upward include beyond its pair's count, naming the
// pair's include lines, and otherwise writes each folder's include root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "temp_dir.hpp"

namespace fs = std::filesystem;

namespace
{
class LayerBuildCheck : public testing::Test
{
protected:
	void Write(const std::string &name, const std::string &text)
	{
		fs::create_directories((dir_.path() / name).parent_path());
		std::ofstream(dir_.path() / name) << text;
	}

	// Runs the step over src/ of the made-up tree; its exit status, with its output in output_.
	int Run()
	{
		const fs::path log = dir_.path() / "check.log";
		const std::string command = std::string("\"") + YRVO_CMAKE_COMMAND +
			"\" -DSOURCE_DIR=" + (dir_.path() / "src").string() +
			" \"-DLAYER_ORDER=low|mid+side|high|top\" -DALLOWLIST=" + (dir_.path() / "allowlist.txt").string() +
			" -DROOTS_DIR=" + Roots().string() + " -DSTAMP=" + Stamp().string() + " -P " + YRVO_LAYER_CHECK_SCRIPT +
			" > " + log.string() + " 2>&1";
		const int status = std::system(command.c_str());
		std::ifstream in(log);
		output_.assign(std::istreambuf_iterator<char>(in), {});
		return status;
	}

	fs::path Roots() const { return dir_.path() / "roots"; }
	fs::path Stamp() const { return Roots() / "stamp"; }

	std::set<std::string> Root(const std::string &folder) const
	{
		std::set<std::string> names;
		for (const fs::directory_entry &entry : fs::directory_iterator(Roots() / folder))
			names.insert(entry.path().filename().string());
		return names;
	}

	void WriteTree()
	{
		Write("allowlist.txt", "# made up\nlow -> high 1\nhigh -> top 2\n");
		Write("src/low/a.cpp", "#include \"high/b.h\"\n#include \"low/a.h\"\n");
		Write("src/low/a.h", "#pragma once\n");
		// A header that reaches further up: whatever includes it needs top/ too.
		Write("src/high/b.h", "#include \"top/c.h\"\n");
		Write("src/high/d.cpp", "#include \"top/c.h\"\n"); // a source's includes stay its own
		Write("src/mid/e.cpp", "#include \"low/a.h\"\n#include \"side/f.h\"\n");
		Write("src/side/f.h", "#pragma once\n");
		Write("src/top/c.h", "#pragma once\n");
	}

	TempDir dir_;
	std::string output_;
};

TEST_F(LayerBuildCheck, WritesEachFolderTheRootOfWhatItMayReach)
{
	WriteTree();
	ASSERT_EQ(Run(), 0) << output_;
	EXPECT_TRUE(fs::exists(Stamp()));
	EXPECT_EQ(Root("low"), (std::set<std::string>{"low", "high", "top"}));
	EXPECT_EQ(Root("mid"), (std::set<std::string>{"low", "mid", "side"}));
	EXPECT_EQ(Root("side"), (std::set<std::string>{"low", "mid", "side"}));
	EXPECT_EQ(Root("high"), (std::set<std::string>{"low", "mid", "side", "high", "top"}));
	EXPECT_TRUE(fs::exists(Roots() / "low" / "high" / "b.h")) << "the root's links lead to the folders";
}

TEST_F(LayerBuildCheck, FailsOnAnUpwardIncludeBeyondItsPairsCount)
{
	WriteTree();
	ASSERT_EQ(Run(), 0) << output_;
	const struct
	{
		const char *file, *text, *pair;
	} cases[] = {
		{"src/low/g.cpp", "  #  include \"high/g.h\"\n", "low/ sits below high/ and may include it 1 times"},
		{"src/mid/g.h", "#include \"high/g.h\"\n", "mid/ sits below high/ and may include it 0 times"},
	};
	for (const auto &c : cases)
	{
		Write(c.file, c.text);
		EXPECT_NE(Run(), 0) << c.file;
		EXPECT_NE(output_.find(c.pair), std::string::npos) << output_;
		EXPECT_NE(output_.find(std::string(c.file).substr(4) + ": high/g.h"), std::string::npos) << output_;
		EXPECT_FALSE(fs::exists(Stamp())) << "a failed check must run again at the next build";
		fs::remove(dir_.path() / c.file);
	}
	EXPECT_EQ(Run(), 0) << output_;
}
} // namespace
