// The README and docs/: the README stays a short guide whose quick start runs
// as written, and every parameter, command and setting docs/ names in its
// tables is one the program has.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/d_parameters.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_app_documentation_test
{

namespace
{

namespace fs = std::filesystem;
using testing::HasSubstr;

const fs::path kRoot = YRVO_SOURCE_ROOT;

std::vector<std::string> Lines(const fs::path &path)
{
	std::istringstream in(read_file(path.string()));
	std::vector<std::string> lines;
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

// The indented command lines of the README's quick start.
std::vector<std::string> QuickStartCommands()
{
	std::vector<std::string> commands;
	bool inside = false;
	for (const std::string &line : Lines(kRoot / "README.md"))
	{
		if (line.starts_with("## "))
			inside = line == "## Quick start";
		else if (inside && line.starts_with("    "))
			commands.push_back(line.substr(4));
	}
	return commands;
}

std::vector<std::string> Words(const std::string &line)
{
	std::istringstream in(line);
	std::vector<std::string> words;
	for (std::string word; in >> word;)
		words.push_back(word);
	return words;
}

TEST(Readme, IsAShortGuideWithItsQuickStartFirst)
{
	const fs::path readme = kRoot / "README.md";
	EXPECT_LE(fs::file_size(readme), 15u * 1024);
	const std::vector<std::string> lines = Lines(readme);
	std::size_t quickstart = lines.size();
	for (std::size_t i = 0; i < lines.size(); i++)
	{
		EXPECT_LE(lines[i].size(), 400u) << "line " << i + 1;
		if (lines[i] == "## Quick start" && quickstart == lines.size())
			quickstart = i;
	}
	EXPECT_LT(quickstart, 60u) << "no \"## Quick start\" within the first 60 lines";
	// Its sections in a newcomer's order.
	std::size_t at = 0;
	for (const char *heading : {"## Quick start", "## Play", "## Host and join", "## Add-ons", "## Files",
			 "## Troubleshooting", "## What it does not do"})
	{
		const auto found = std::find(lines.begin() + static_cast<std::ptrdiff_t>(at), lines.end(), heading);
		ASSERT_NE(found, lines.end()) << heading << " missing or out of order";
		at = static_cast<std::size_t>(found - lines.begin());
	}
}

// The set-up and test commands are the ones CI runs, and every page the
// README points at exists.
TEST(Readme, NamesTheCommandsCiRunsAndPagesThatExist)
{
	const std::vector<std::string> commands = QuickStartCommands();
	for (const char *script : {"tools/run.sh", "tools/test.sh"})
	{
		EXPECT_NE(std::find(commands.begin(), commands.end(), script), commands.end()) << script;
		struct stat info
		{
		};
		ASSERT_EQ(stat((kRoot / script).c_str(), &info), 0) << script;
		EXPECT_TRUE(info.st_mode & S_IXUSR) << script;
	}
	EXPECT_THAT(read_file((kRoot / ".ci/run").string()), HasSubstr("tools/test.sh"));

	const std::string all = read_file((kRoot / "README.md").string());
	static const std::regex link(R"(\]\(((?:docs/)[^)#]*)\))");
	int links = 0;
	for (std::sregex_iterator it(all.begin(), all.end(), link), end; it != end; ++it, ++links)
		EXPECT_TRUE(fs::exists(kRoot / (*it)[1].str())) << (*it)[1].str();
	EXPECT_GE(links, 8);
}

// The quick start's run command, with set-up done and the outside hosts
// empty, from the checkout and with no variable naming the data: the
// program finds the build's data beside it and starts MAP01. (It runs
// headless, as a dedicated server that quits by itself.)
TEST(Readme, TheQuickStartRunCommandStartsMap01)
{
	std::vector<std::string> words;
	for (const std::string &command : QuickStartCommands())
		if (command.starts_with("build/src/quelvarine "))
			words = Words(command);
	ASSERT_FALSE(words.empty()) << "no build/src/quelvarine line in the quick start";
	TempDir home;
	// The test's own build of the program stands for build/src/quelvarine.
	ProgramOptions options{{words.begin() + 1, words.end()}, home.path().string(), kRoot.string()};
	for (const char *arg : {"-dedicated", "-nolog", "+masterserver", "", "+wait 35", "+quit"})
		options.args.emplace_back(arg);
	options.no_datadir = true;
	const ProgramRun run = run_program(options);
	ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	EXPECT_THAT(run.output, HasSubstr("," + fs::path(YRVO_DATA_DIR).string() + "\n"));
	EXPECT_THAT(run.output, HasSubstr("Map is now \"MAP01"));
}

// Names in the first column of the tables whose first heading cell is kind.
std::set<std::string> TableNames(const std::string &kind)
{
	std::set<std::string> names;
	std::vector<fs::path> pages = {kRoot / "README.md"};
	for (const auto &entry : fs::directory_iterator(kRoot / "docs"))
		if (entry.path().extension() == ".md")
			pages.push_back(entry.path());
	static const std::regex span("`([^`]+)`");
	for (const fs::path &page : pages)
	{
		bool inside = false;
		for (const std::string &line : Lines(page))
		{
			if (!line.starts_with("|"))
			{
				inside = false;
				continue;
			}
			const std::string first = line.substr(1, line.find('|', 1) - 1);
			if (!inside)
			{
				inside = Words(first) == std::vector<std::string>{kind};
				continue;
			}
			for (std::sregex_iterator it(first.begin(), first.end(), span), end; it != end; ++it)
				names.insert(Words((*it)[1].str()).front());
		}
	}
	return names;
}

TEST(Docs, EveryParameterTheyNameIsInTheProgramsTable)
{
	std::set<std::string> table;
	for (const commandlineparm_t &parm : D_CommandLineParameters())
		table.insert(parm.name);
	const std::set<std::string> named = TableNames("parameter");
	EXPECT_GT(named.size(), 40u);
	for (const std::string &name : named)
		EXPECT_TRUE(table.contains(name)) << name;
}

// The program's own listing of its commands and settings ("help").
struct Listing
{
	std::set<std::string> variables, commands;
};

// A dedicated server's listing and a player's (on SDL's window-less video
// driver), together: some commands and settings exist only in one of them.
Listing ProgramListing()
{
	Listing listing;
	for (const bool dedicated : {true, false})
	{
		TempDir home;
		ScopedEnv video("SDL_VIDEODRIVER", dedicated ? nullptr : "dummy");
		std::vector<std::string> args = {"-nolog", "-noaudio", "+masterserver", "", "+help", "+quit"};
		if (dedicated)
			args.insert(args.begin(), "-dedicated");
		const ProgramRun run = run_program({args, home.path().string(), ""});
		std::set<std::string> *into = nullptr;
		std::istringstream lines(run.output);
		for (std::string line; std::getline(lines, line);)
		{
			if (line.find("Variables:") != std::string::npos)
				into = &listing.variables;
			else if (line.find("Commands:") != std::string::npos)
				into = &listing.commands;
			else if (into && !line.empty())
			{
				for (const std::string &word : Words(line))
					into->insert(word);
				into = into == &listing.commands ? nullptr : into;
			}
		}
	}
	return listing;
}

TEST(Docs, EveryCommandAndSettingTheyNameExists)
{
	const Listing listing = ProgramListing();
	ASSERT_GT(listing.variables.size(), 300u);
	ASSERT_GT(listing.commands.size(), 100u);
	const std::set<std::string> commands = TableNames("command"), settings = TableNames("setting");
	EXPECT_GT(commands.size(), 50u);
	EXPECT_GT(settings.size(), 40u);
	for (const std::string &name : commands)
		EXPECT_TRUE(listing.commands.contains(name)) << "command " << name;
	for (const std::string &name : settings)
		EXPECT_TRUE(listing.variables.contains(name)) << "setting " << name;
}

} // namespace

} // namespace unity_app_documentation_test
