// Call notes live only in stand-ins: every CallTrace_Note in src/ lies in a
// function (or a macro that defines stand-ins) whose comment block right above
// it or whose body says "Stand-in". A real function carries no test record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace unity_core_calltrace_scan_test
{

namespace fs = std::filesystem;

namespace
{
std::vector<std::string> Lines(const fs::path &path)
{
	std::ifstream in(path);
	std::vector<std::string> lines;
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

bool StartsWith(const std::string &line, const char *prefix)
{
	return line.rfind(prefix, 0) == 0;
}

std::string Trimmed(const std::string &line)
{
	const auto first = line.find_first_not_of(" \t");
	return first == std::string::npos ? "" : line.substr(first);
}

bool IsComment(const std::string &line)
{
	const std::string text = Trimmed(line);
	return StartsWith(text, "//") || StartsWith(text, "/*") || StartsWith(text, "*");
}

// The lines of the definition around line at (a free function's body from its
// "{" to its "}" at the line start, or a macro from its #define), and the
// comment block right above its first line.
struct Definition
{
	std::string comment;
	std::string body;
};

Definition DefinitionAround(const std::vector<std::string> &lines, std::size_t at)
{
	const auto continues = [&](std::size_t i) { return i > 0 && !lines[i - 1].empty() && lines[i - 1].back() == '\\'; };
	std::size_t first = at;
	std::size_t last = at;
	if (continues(at))
	{
		while (first > 0 && !StartsWith(Trimmed(lines[first]), "#define"))
			first--;
		while (last + 1 < lines.size() && !lines[last].empty() && lines[last].back() == '\\')
			last++;
	}
	else
	{
		while (first > 0 && !StartsWith(lines[first], "{"))
			first--;
		while (last + 1 < lines.size() && !StartsWith(lines[last], "}"))
			last++;
		// The signature above the brace.
		while (first > 0 && !Trimmed(lines[first - 1]).empty() && !IsComment(lines[first - 1]) &&
			!StartsWith(lines[first - 1], "}") && !StartsWith(lines[first - 1], "#"))
			first--;
	}
	Definition definition;
	for (std::size_t i = first; i-- > 0 && IsComment(lines[i]);)
		definition.comment = lines[i] + "\n" + definition.comment;
	for (std::size_t i = first; i <= last; i++)
		definition.body += lines[i] + "\n";
	return definition;
}

bool IsSource(const fs::path &path)
{
	const std::string extension = path.extension().string();
	return extension == ".h" || extension == ".hpp" || extension == ".c" || extension == ".cpp" || extension == ".inl";
}

TEST(CallTraceScan, NotesLieOnlyInStandIns)
{
	const fs::path src = fs::path(YRVO_SOURCE_ROOT) / "src";
	std::size_t files = 0;
	std::string outside;
	for (const fs::directory_entry &entry : fs::recursive_directory_iterator(src))
	{
		if (!entry.is_regular_file() || !IsSource(entry.path()) || entry.path().stem() == "calltrace")
			continue;
		const std::vector<std::string> lines = Lines(entry.path());
		files += !lines.empty();
		for (std::size_t i = 0; i < lines.size(); i++)
		{
			if (lines[i].find("CallTrace_Note(") == std::string::npos || IsComment(lines[i]))
				continue;
			const Definition definition = DefinitionAround(lines, i);
			if (definition.comment.find("Stand-in") == std::string::npos &&
				definition.body.find("Stand-in") == std::string::npos)
				outside += fs::relative(entry.path(), src).string() + ":" + std::to_string(i + 1) + "\n";
		}
	}
	// (Every stand-in that noted its call has become real: the scan is shown to read the tree by its files.)
	EXPECT_GT(files, 100u) << "the scan read no sources under " << src;
	EXPECT_EQ(outside, "") << "call notes outside functions marked as stand-ins:\n" << outside;
}

// The rule itself, on a small source: a marked stand-in, a macro of stand-ins,
// and a real function that notes its call.
TEST(CallTraceScan, TheRuleTellsStandInsFromRealFunctions)
{
	const std::vector<std::string> lines = {
		"// Stand-in: the real one draws the map; this one notes the call.", // 0
		"void AM_Drawer()",                                                  // 1
		"{",                                                                 // 2
		"\tCallTrace_Note(\"AM_Drawer\");",                                  // 3
		"}",                                                                 // 4
		"",                                                                  // 5
		"// Stand-ins: each notes the object.",                              // 6
		"#define OBJ_STANDIN(name) \\",                                      // 7
		"\tvoid name(mobj_t *mo) \\",                                        // 8
		"\t{ \\",                                                            // 9
		"\t\tCallTrace_Note(#name); \\",                                     // 10
		"\t}",                                                               // 11
		"",                                                                  // 12
		"// Spawns the thing's object.",                                     // 13
		"mobj_t *P_SpawnMapThing(mapthing_t *mthing)",                       // 14
		"{",                                                                 // 15
		"\tCallTrace_Note(\"P_SpawnMapThing\");",                            // 16
		"\treturn nullptr;",                                                 // 17
		"}",                                                                 // 18
	};
	const auto marked = [&](std::size_t at) {
		const Definition d = DefinitionAround(lines, at);
		return (d.comment + d.body).find("Stand-in") != std::string::npos;
	};
	EXPECT_TRUE(marked(3));
	EXPECT_TRUE(marked(10));
	EXPECT_FALSE(marked(16));
	EXPECT_EQ(DefinitionAround(lines, 16).comment, "// Spawns the thing's object.\n");
}
} // namespace

} // namespace unity_core_calltrace_scan_test
