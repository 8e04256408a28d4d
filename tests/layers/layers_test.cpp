// The layer rule: a folder of src/ includes only folders below it in the
// layer order (CMake's YRVO_LAYER_ORDER, lowest first), or the folders of its
// own layer (a layer of several folders is written "a+b"). The upward include
// lines that exist are counted, folder to folder, in allowlist.txt; a count
// may only shrink, so one more upward include in any pair fails, and so does
// a count above what the tree still has.
//
// Nor does a function's declaration sit below its definition: a function
// declared in a header of one folder and defined in a source of a higher one
// is an upward call that no include line shows. The folder below reaches it
// through a hook table, or the declaration moves up to the definer.
//
// This program links the foundation library alone (every object of it), so
// its link proves the foundation needs nothing above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "function_scan.h"
#include "temp_dir.hpp"

namespace fs = std::filesystem;

namespace
{
using Edge = std::pair<std::string, std::string>; // from folder, to folder

std::vector<std::string> Words(const std::string &text)
{
	std::istringstream in(text);
	std::vector<std::string> words;
	for (std::string word; in >> word;)
		words.push_back(word);
	return words;
}

bool IsSource(const fs::path &path)
{
	static const std::set<std::string> extensions = {".h", ".hpp", ".c", ".cpp", ".inl"};
	return extensions.contains(path.extension().string());
}

// Each folder's layer, lowest 0, from the layers in order; a layer of
// several folders names them joined by "+".
std::map<std::string, size_t> LayerRanks(const std::vector<std::string> &order)
{
	std::map<std::string, size_t> rank;
	for (size_t i = 0; i < order.size(); i++)
	{
		std::istringstream layer(order[i]);
		for (std::string folder; std::getline(layer, folder, '+');)
			rank[folder] = i;
	}
	return rank;
}

// Calls visit(folder, its rank, file) for every C++ file under the folders
// of the ranks.
template <typename Visit>
void ForEachSourceFile(const fs::path &root, const std::map<std::string, size_t> &rank, Visit visit)
{
	for (const auto &[folder, folder_rank] : rank)
	{
		if (!fs::is_directory(root / folder))
			continue;
		for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root / folder))
			if (entry.is_regular_file() && IsSource(entry.path()))
				visit(folder, folder_rank, entry.path());
	}
}

// Every upward include under root, by edge: "file: include" for each.
std::map<Edge, std::vector<std::string>> UpwardIncludes(const fs::path &root, const std::vector<std::string> &order)
{
	const std::map<std::string, size_t> rank = LayerRanks(order);
	static const std::regex include_line(R"(^\s*#\s*include\s*"([^"/]+)/([^"]+)\")");
	std::map<Edge, std::vector<std::string>> upward;
	ForEachSourceFile(root, rank, [&](const std::string &folder, size_t folder_rank, const fs::path &path) {
		std::ifstream in(path);
		std::smatch match;
		for (std::string line; std::getline(in, line);)
		{
			if (!std::regex_search(line, match, include_line))
				continue;
			const auto target = rank.find(match[1].str());
			if (target == rank.end() || target->second <= folder_rank)
				continue;
			upward[{folder, target->first}].push_back(
				fs::relative(path, root).string() + ": " + match[1].str() + "/" + match[2].str());
		}
	});
	return upward;
}

std::string ReadFile(const fs::path &path)
{
	std::ifstream in(path);
	return {std::istreambuf_iterator<char>(in), {}};
}

bool IsHeader(const fs::path &path)
{
	static const std::set<std::string> extensions = {".h", ".hpp", ".inl"};
	return extensions.contains(path.extension().string());
}

// Every function declared in a header under root and defined in a source of
// a higher folder: "name: header -> source".
std::vector<std::string> DeclaredBelowDefinition(const fs::path &root, const std::vector<std::string> &order)
{
	const std::map<std::string, size_t> rank = LayerRanks(order);
	std::map<std::string, std::set<std::string>> headers;         // by function
	std::vector<std::pair<std::string, std::string>> definitions; // source, function
	ForEachSourceFile(root, rank, [&](const std::string &, size_t, const fs::path &file) {
		const std::string path = fs::relative(file, root).string();
		const std::string text = ReadFile(file);
		if (IsHeader(file))
			for (const std::string &name : yrvo::layers::DeclaredFunctions(text))
				headers[name].insert(path);
		else
			for (const std::string &name : yrvo::layers::DefinedFunctions(text))
				definitions.emplace_back(path, name);
	});
	const auto folder_rank = [&](const std::string &path) { return rank.at(path.substr(0, path.find('/'))); };
	std::vector<std::string> found;
	for (const auto &[source, name] : definitions)
	{
		const auto declared = headers.find(name);
		if (declared == headers.end())
			continue;
		for (const std::string &header : declared->second)
			if (folder_rank(header) < folder_rank(source))
			{
				found.push_back(name + ": " + header + " -> " + source);
				break;
			}
	}
	std::sort(found.begin(), found.end());
	return found;
}

// Lines "from -> to count"; blank lines and "#" comments are skipped. A
// malformed line is reported as a failure.
std::map<Edge, size_t> ReadAllowList(const fs::path &path)
{
	std::ifstream in(path);
	EXPECT_TRUE(in) << "cannot read " << path;
	std::map<Edge, size_t> edges;
	int number = 0;
	for (std::string line; std::getline(in, line);)
	{
		number++;
		line = line.substr(0, line.find('#'));
		const std::vector<std::string> words = Words(line);
		if (words.empty())
			continue;
		if (words.size() != 4 || words[1] != "->" || words[3].find_first_not_of("0123456789") != std::string::npos)
		{
			ADD_FAILURE() << path << ":" << number << ": expected \"from -> to count\", got \"" << line << "\"";
			continue;
		}
		EXPECT_TRUE(edges.insert({{words[0], words[2]}, std::stoul(words[3])}).second)
			<< path << ":" << number << ": listed twice";
	}
	return edges;
}

const std::vector<std::string> &LayerOrder()
{
	static const std::vector<std::string> order = Words(YRVO_LAYER_ORDER);
	return order;
}

TEST(LayerRule, EveryFolderOfTheSourceTreeHasALayer)
{
	const std::map<std::string, size_t> rank = LayerRanks(LayerOrder());
	for (const fs::directory_entry &entry : fs::directory_iterator(YRVO_SOURCE_DIR))
	{
		if (!entry.is_directory())
			continue;
		const std::string folder = entry.path().filename().string();
		EXPECT_TRUE(rank.contains(folder))
			<< "src/" << folder << " is missing from YRVO_LAYER_ORDER (src/CMakeLists.txt)";
	}
}

std::string Listing(const std::vector<std::string> &includes)
{
	std::string list;
	for (const std::string &include : includes)
		list += "\n  " + include;
	return list;
}

TEST(LayerRule, NoUpwardIncludeBeyondTheAllowList)
{
	const std::map<Edge, size_t> allowed = ReadAllowList(YRVO_LAYER_ALLOWLIST);
	for (const auto &[edge, includes] : UpwardIncludes(YRVO_SOURCE_DIR, LayerOrder()))
	{
		const auto entry = allowed.find(edge);
		const size_t limit = entry == allowed.end() ? 0 : entry->second;
		EXPECT_LE(includes.size(), limit) << edge.first << "/ sits below " << edge.second << "/ and may include it "
										  << limit << " times (reach it through a hook, or move the code); it does "
										  << includes.size() << " times:" << Listing(includes);
	}
}

TEST(LayerRule, EveryAllowListCountIsStillNeeded)
{
	const std::map<Edge, std::vector<std::string>> upward = UpwardIncludes(YRVO_SOURCE_DIR, LayerOrder());
	for (const auto &[edge, limit] : ReadAllowList(YRVO_LAYER_ALLOWLIST))
	{
		const auto found = upward.find(edge);
		const size_t count = found == upward.end() ? 0 : found->second.size();
		EXPECT_EQ(count, limit) << "\"" << edge.first << " -> " << edge.second << "\" has " << count
								<< " upward includes now: write that count in " << YRVO_LAYER_ALLOWLIST
								<< (count == 0 ? " (remove the line)" : "");
	}
}

TEST(LayerRule, NoFunctionIsDeclaredBelowItsDefinition)
{
	const std::vector<std::string> found = DeclaredBelowDefinition(YRVO_SOURCE_DIR, LayerOrder());
	EXPECT_TRUE(found.empty()) << "declared in a lower folder's header, defined in a higher folder (call it through a "
								  "hook table of the lower folder, or move the declaration to the definer):"
							   << Listing(found);
}

// The map scripts' machine (src/acs/vm/, its own library) includes nothing
// of the game: only itself and the standard library.
TEST(LayerRule, TheAcsMachineIncludesOnlyItself)
{
	static const std::regex include_line(R"(^\s*#\s*include\s*"([^"]+)\")");
	int files = 0;
	for (const fs::directory_entry &entry : fs::recursive_directory_iterator(fs::path(YRVO_SOURCE_DIR) / "acs" / "vm"))
	{
		if (!entry.is_regular_file() || !IsSource(entry.path()))
			continue;
		files++;
		std::ifstream in(entry.path());
		std::smatch match;
		for (std::string line; std::getline(in, line);)
		{
			if (std::regex_search(line, match, include_line))
			{
				EXPECT_TRUE(match[1].str().starts_with("acs/vm/"))
					<< entry.path().filename().string() << " includes \"" << match[1].str() << "\"";
			}
		}
	}
	EXPECT_GT(files, 0);
}

// The walk itself, on a made-up tree.
TEST(LayerRule, FindsUpwardIncludesOnlyBetweenKnownFolders)
{
	TempDir root;
	auto write = [&](const std::string &name, const std::string &text) {
		fs::create_directories((root.path() / name).parent_path());
		std::ofstream(root.path() / name) << text;
	};
	write("low/a.cpp", "#include \"high/b.h\"\n  #  include \"mid/c.h\"\n#include \"low/d.h\"\n#include <high/e.h>\n");
	write("low/deep/f.h", "#include \"high/g.h\"\n#include \"other/h.h\"\n#include \"local.h\"\n");
	write("low/notes.txt", "#include \"high/i.h\"\n");
	write("mid/j.cpp", "#include \"low/k.h\"\n// #include \"high/l.h\"\n");
	write("high/m.cpp", "#include \"mid/n.h\"\n");
	// side shares mid's layer: the two include each other, and high is above both.
	write("side/o.cpp", "#include \"mid/p.h\"\n#include \"high/q.h\"\n");
	write("mid/r.cpp", "#include \"side/s.h\"\n");

	const auto upward = UpwardIncludes(root.path(), {"low", "mid+side", "high"});
	const std::map<Edge, std::vector<std::string>> expected = {
		{{"low", "high"}, {"low/a.cpp: high/b.h", "low/deep/f.h: high/g.h"}},
		{{"low", "mid"}, {"low/a.cpp: mid/c.h"}},
		{{"side", "high"}, {"side/o.cpp: high/q.h"}},
	};
	std::map<Edge, std::vector<std::string>> sorted = upward;
	for (auto &[edge, includes] : sorted)
		std::sort(includes.begin(), includes.end());
	EXPECT_EQ(sorted, expected);
}
// The declaration rule on a made-up tree: what counts as a declaration and a
// definition, and which pairs are upward.
TEST(LayerRule, FindsFunctionsDeclaredBelowTheirDefinition)
{
	TempDir root;
	auto write = [&](const std::string &name, const std::string &text) {
		fs::create_directories((root.path() / name).parent_path());
		std::ofstream(root.path() / name) << text;
	};
	write("low/a.h", R"(#pragma once
#include <cstdint>
void Draw();
[[nodiscard]] int32_t Count(const char *name, int size = {});
namespace paint { void Fill(int colour); }
namespace paint::deep { bool Shade(); }
extern "C" void Plain(void);
struct box_t { void Member(); };
extern void (*hook)(int);
typedef void (*callback_t)();
inline void Inlined() {}
static void Hidden();
void Kept(); // defined higher, but in a comment only
void Later();
void SameLayer();
void Lower();
)");
	write("high/b.cpp", R"(#include "low/a.h"
void Draw() { auto inner = [] { return 1; }; }
int32_t Count(const char *name, int size) { return size; }
namespace paint
{
void Fill(int colour)
{
	if (colour) { Draw(); }
}
} // namespace paint
bool paint::deep::Shade() { return true; }
extern "C" void Plain(void) {}
void box_t::Member() {}
void (*hook)(int) = nullptr;
// void Kept() {}
const char *text = "void Later() {}";
namespace { void Hidden() {} }
)");
	write("high/c.cpp", "static void Later() {}\nvoid paint::Member() {}\n");
	write("mid/d.cpp", "void SameLayer() {}\n");
	write("low/f.cpp", "void Lower() {}\n");
	write("side/g.h", "void Upper();\n");
	write("low/h.cpp", "void Upper() {}\n");

	const std::vector<std::string> expected = {
		"Count: low/a.h -> high/b.cpp",
		"Draw: low/a.h -> high/b.cpp",
		"Plain: low/a.h -> high/b.cpp",
		"paint::Fill: low/a.h -> high/b.cpp",
		"paint::deep::Shade: low/a.h -> high/b.cpp",
	};
	EXPECT_EQ(DeclaredBelowDefinition(root.path(), {"low+mid", "side", "high"}), expected);
}
} // namespace
