// The command-line parameter table: it holds what the program reads, and the
// paths after its path parameters become the starting folder's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/d_parameters.h"
#include "console/m_argv.h"
#include "scoped_state.h"
#include "temp_dir.hpp"
#include "test_args.h"

namespace unity_app_parameters_test
{

namespace
{

namespace fs = std::filesystem;

std::set<std::string> TableNames()
{
	std::set<std::string> names;
	for (const commandlineparm_t &parm : D_CommandLineParameters())
		names.insert(parm.name);
	return names;
}

// The lines that quote a parameter ("-name") in every source file under src/
// but the table's own.
std::vector<std::pair<std::string, std::string>> Sources()
{
	std::vector<std::pair<std::string, std::string>> files;
	for (const auto &entry : fs::recursive_directory_iterator(YRVO_SOURCE_ROOT "/src"))
	{
		const std::string ext = entry.path().extension().string();
		if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h") || entry.path().filename() == "d_parameters.cpp")
			continue;
		std::ifstream in(entry.path());
		std::string quoting;
		for (std::string line; std::getline(in, line);)
			if (line.find("\"-") != std::string::npos)
				quoting += line + '\n';
		files.emplace_back(entry.path().string(), quoting);
	}
	return files;
}

TEST(CommandLineParameters, TheTableHoldsEveryParameterTheProgramReads)
{
	const std::set<std::string> table = TableNames();
	// The readers: the query itself and the helpers that call it with a name.
	static const std::regex read(
		R"re((?:\bM_CheckParm|\bOptionValue|\bNumberParm|\bBindFamily\(\w+,)\s*\(?\s*"(-[A-Za-z0-9]+)")re");
	std::set<std::string> seen;
	const auto sources = Sources();
	for (const auto &[path, text] : sources)
		for (std::sregex_iterator it(text.begin(), text.end(), read), end; it != end; ++it)
		{
			const std::string name = (*it)[1].str();
			seen.insert(name);
			EXPECT_TRUE(table.contains(name)) << name << " is read in " << path << " but not in the table";
		}
	EXPECT_GT(seen.size(), 50u);
	// And each row is a parameter some module names.
	std::string all;
	for (const auto &[path, text] : sources)
		all += text;
	for (const std::string &name : table)
		EXPECT_NE(all.find('"' + name + '"'), std::string::npos) << name << " is in the table but read nowhere";
}

TEST(CommandLineParameters, RelativePathsBecomeTheStartingFolders)
{
	TempDir start;
	ScopedWorkingFolder keep_cwd;
	fs::current_path(start.path());
	const std::string at = start.path().string();
	ScopedArgs args({"quelvarine", "-home", "h1", "-file", "a.wad", "/abs/b.wad", "sub/../c.pk3",
		"quelvarine://127.0.0.1", "-playdemo", "my", "run", "-OGLlib", "libGL.so.1", "-GLUlib", "./glu.so", "-record",
		"rec", "-logdir", "logs", "-config", "mine.cfg", "-warp", "MAP01", "+map", "MAP02"});
	D_AnchorRelativePaths();
	const std::vector<std::string> anchored(myargv, myargv + myargc);
	M_FreeArguments(); // the list the anchoring made
	const std::vector<std::string> expected = {"quelvarine", "-home", at + "/h1", "-file", at + "/a.wad", "/abs/b.wad",
		at + "/c.pk3", "quelvarine://127.0.0.1", "-playdemo", "my", "run", "-OGLlib", "libGL.so.1", "-GLUlib",
		at + "/glu.so", "-record", "rec", "-logdir", "logs", "-config", at + "/mine.cfg", "-warp", "MAP01", "+map",
		"MAP02"};
	EXPECT_EQ(anchored, expected);
}

} // namespace

} // namespace unity_app_parameters_test
