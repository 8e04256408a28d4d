// The reset rule: every global a header of src/ declares `extern` is put back
// by some reset of the engine, so that a test, a new session or a new round
// starts from the state a fresh start leaves.
//
// A global counts as reset when its name appears in the body of a reset
// function: a function defined in src/ with a word of its name (split at "_"
// and at a capital after a small letter) that begins with "reset", "clear",
// "unload" or "shutdown", or is "free", in any case: G_ResetGame,
// CON_ClearHUD, W_Shutdown, resetfilemenu, R_FreeTextures; not
// P_SetFreezeLevel. Start-up functions (Init...) do not count: they run once,
// and nothing runs them again between sessions. A name counts only where it
// stands on its own, not as a member (after "." or "->").
//
// Not scanned, as not being state a reset would put back:
//   - functions, `extern "C"` and `extern template` declarations;
//   - constants: a const object, or a pointer that is const itself;
//   - hook tables (a name ending in "hooks", or of a type ending in "hooks_t"):
//     the start-up wiring fills them once;
//   - console variables (consvar_t): CV_ResetAll puts every registered one back.
//
// The globals without a reset today are listed in globals_allowlist.txt. The
// list only shrinks: a global missing from it fails, and so does a listed one
// that now has a reset or is declared no more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace fs = std::filesystem;

namespace
{

bool IsIdentChar(char c)
{
	return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string ReadFile(const fs::path &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

// The text with comments, preprocessor lines and the insides of string and
// character literals blanked; line ends stay. The quotes of a string stay, so
// that `extern "C"` is still seen as such.
std::string Blanked(const std::string &in)
{
	std::string out = in;
	size_t i = 0;
	auto blank = [&](size_t from, size_t to) {
		for (size_t k = from; k < to && k < out.size(); k++)
			if (out[k] != '\n')
				out[k] = ' ';
	};
	bool line_start = true;
	while (i < in.size())
	{
		const char c = in[i];
		if (c == '\n')
		{
			line_start = true;
			i++;
			continue;
		}
		if (line_start && c == '#')
		{
			size_t end = i;
			while (end < in.size() && !(in[end] == '\n' && in[end - 1] != '\\'))
				end++;
			blank(i, end);
			i = end;
			continue;
		}
		if (!std::isspace(static_cast<unsigned char>(c)))
			line_start = false;
		if (c == '/' && i + 1 < in.size() && in[i + 1] == '/')
		{
			const size_t end = in.find('\n', i);
			blank(i, end == std::string::npos ? in.size() : end);
			i = end == std::string::npos ? in.size() : end;
		}
		else if (c == '/' && i + 1 < in.size() && in[i + 1] == '*')
		{
			const size_t end = in.find("*/", i + 2);
			const size_t stop = end == std::string::npos ? in.size() : end + 2;
			blank(i, stop);
			i = stop;
		}
		else if (c == '"' && i > 0 && in[i - 1] == 'R' &&
			(i < 2 || !IsIdentChar(in[i - 2]) || in[i - 2] == '8' || in[i - 2] == 'L' || in[i - 2] == 'u' ||
				in[i - 2] == 'U'))
		{
			const size_t open = in.find('(', i);
			const std::string close = ")" + in.substr(i + 1, open - i - 1) + "\"";
			const size_t end = in.find(close, open);
			const size_t stop = end == std::string::npos ? in.size() : end + close.size();
			blank(i + 1, stop - 1);
			i = stop;
		}
		else if (c == '"' || c == '\'')
		{
			// A quote inside a number is a digit separator (1'000'000).
			size_t start = i;
			while (start > 0 && IsIdentChar(in[start - 1]))
				start--;
			if (c == '\'' && start < i && std::isdigit(static_cast<unsigned char>(in[start])))
			{
				i++;
				continue;
			}
			size_t end = i + 1;
			while (end < in.size() && in[end] != c && in[end] != '\n')
				end += in[end] == '\\' ? 2 : 1;
			blank(i + 1, end);
			i = end + 1;
		}
		else
			i++;
	}
	return out;
}

std::vector<std::string> Tokens(const std::string &text)
{
	std::vector<std::string> tokens;
	for (size_t i = 0; i < text.size();)
	{
		if (std::isspace(static_cast<unsigned char>(text[i])))
			i++;
		else if (IsIdentChar(text[i]))
		{
			size_t end = i;
			while (end < text.size() && IsIdentChar(text[end]))
				end++;
			tokens.push_back(text.substr(i, end - i));
			i = end;
		}
		else if (text.compare(i, 2, "::") == 0 || text.compare(i, 2, "->") == 0)
		{
			tokens.push_back(text.substr(i, 2));
			i += 2;
		}
		else
			tokens.push_back(std::string(1, text[i++]));
	}
	return tokens;
}

bool EndsWith(const std::string &text, const std::string &tail)
{
	return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsIdentifier(const std::string &token)
{
	return !token.empty() && IsIdentChar(token[0]) && !std::isdigit(static_cast<unsigned char>(token[0]));
}

// The pieces of a declaration split at the commas outside brackets.
std::vector<std::vector<std::string>> Declarators(const std::vector<std::string> &tokens)
{
	std::vector<std::vector<std::string>> pieces(1);
	int depth = 0;
	for (const std::string &t : tokens)
	{
		if (t == "(" || t == "[" || t == "{" || t == "<")
			depth++;
		else if (t == ")" || t == "]" || t == "}" || t == ">")
			depth--;
		if (t == "," && depth == 0)
			pieces.emplace_back();
		else
			pieces.back().push_back(t);
	}
	return pieces;
}

// The mutable globals one declaration names (its tokens after "extern", up to
// the semicolon); none for a function, a constant, a hook table or a setting.
std::vector<std::string> StateNames(const std::vector<std::string> &tokens)
{
	if (tokens.empty() || tokens[0] == "template")
		return {};
	if (std::find(tokens.begin(), tokens.end(), "(") != tokens.end())
		return {}; // a function (or a function pointer, none of which is state today)
	std::vector<std::string> names;
	bool base_const = false;
	std::string type_name;
	const auto pieces = Declarators(tokens);
	for (size_t p = 0; p < pieces.size(); p++)
	{
		const std::vector<std::string> &piece = pieces[p];
		// The declarator's name: the last identifier before an array bound or initialiser.
		size_t end = piece.size();
		for (size_t k = 0; k < piece.size(); k++)
			if (piece[k] == "[" || piece[k] == "=" || piece[k] == "{")
			{
				end = k;
				break;
			}
		size_t name = end;
		while (name > 0 && !IsIdentifier(piece[name - 1]))
			name--;
		if (name == 0)
			continue;
		name--;
		// Pointer marks and const count outside template arguments only.
		bool pointer = false;
		std::vector<std::string> type; // the type's words before any pointer mark
		for (size_t k = 0, angle = 0; k < name; k++)
		{
			const bool outside = angle == 0 && piece[k] != "<";
			angle += (piece[k] == "<") - (angle > 0 && piece[k] == ">");
			if (outside && (piece[k] == "*" || piece[k] == "&"))
				pointer = true;
			else if (outside && !pointer && IsIdentifier(piece[k]))
				type.push_back(piece[k]);
		}
		if (p == 0)
			for (const std::string &word : type)
			{
				base_const |= word == "const" || word == "constexpr";
				if (word != "const" && word != "constexpr" && word != "volatile" && word != "static" &&
					word != "thread_local" && word != "inline" && word != "struct")
					type_name = word;
			}
		const bool const_pointer = name > 0 && piece[name - 1] == "const" && pointer;
		const bool constant = const_pointer || (!pointer && base_const);
		const std::string &id = piece[name];
		if (constant || EndsWith(id, "hooks") || EndsWith(type_name, "hooks_t") || type_name == "consvar_t")
			continue;
		names.push_back(id);
	}
	return names;
}

// The globals declared `extern` in one header's text, by name.
std::set<std::string> ExternGlobals(const std::string &source)
{
	const std::vector<std::string> tokens = Tokens(Blanked(source));
	std::set<std::string> globals;
	for (size_t i = 0; i < tokens.size(); i++)
	{
		if (tokens[i] != "extern")
			continue;
		if (i + 1 < tokens.size() && tokens[i + 1] == "\"")
			continue; // extern "C" (the quotes stay, their inside is blank)
		std::vector<std::string> declaration;
		size_t k = i + 1;
		int depth = 0;
		for (; k < tokens.size() && !(tokens[k] == ";" && depth == 0); k++)
		{
			depth += (tokens[k] == "(" || tokens[k] == "{") - (tokens[k] == ")" || tokens[k] == "}");
			declaration.push_back(tokens[k]);
		}
		for (const std::string &name : StateNames(declaration))
			globals.insert(name);
		i = k;
	}
	return globals;
}

// The words of a name, split at underscores and where a capital follows a
// small letter, in small letters: "R_FreeTextures" is "r", "free", "textures".
std::vector<std::string> NameWords(const std::string &name)
{
	std::vector<std::string> words(1);
	for (size_t i = 0; i < name.size(); i++)
	{
		const bool capital = std::isupper(static_cast<unsigned char>(name[i]));
		if (name[i] == '_' || (capital && i > 0 && std::islower(static_cast<unsigned char>(name[i - 1]))))
			words.emplace_back();
		if (name[i] != '_')
			words.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
	}
	return words;
}

bool IsResetName(const std::string &name)
{
	for (const std::string &word : NameWords(name))
	{
		if (word == "free")
			return true;
		for (const char *verb : {"reset", "clear", "unload", "shutdown"})
			if (word.starts_with(verb))
				return true;
	}
	return false;
}

// The names that stand on their own in the bodies of the reset functions
// defined in one source text.
void NamesInResets(const std::string &source, std::set<std::string> &names)
{
	const std::vector<std::string> tokens = Tokens(Blanked(source));
	for (size_t i = 0; i + 1 < tokens.size(); i++)
	{
		if (!IsIdentifier(tokens[i]) || tokens[i + 1] != "(" || !IsResetName(tokens[i]))
			continue;
		// The parameter list, then what may stand between it and a body.
		size_t k = i + 1;
		for (int depth = 0; k < tokens.size(); k++)
		{
			depth += (tokens[k] == "(") - (tokens[k] == ")");
			if (depth == 0)
				break;
		}
		k++;
		while (k < tokens.size() && (tokens[k] == "const" || tokens[k] == "noexcept" || tokens[k] == "override"))
			k++;
		if (k >= tokens.size() || tokens[k] != "{")
			continue;
		int depth = 0;
		for (; k < tokens.size(); k++)
		{
			depth += (tokens[k] == "{") - (tokens[k] == "}");
			if (depth == 0)
				break;
			const bool member = tokens[k - 1] == "." || tokens[k - 1] == "->";
			if (IsIdentifier(tokens[k]) && !member)
				names.insert(tokens[k]);
		}
		i = k;
	}
}

bool IsHeader(const fs::path &path)
{
	return path.extension() == ".h" || path.extension() == ".hpp";
}

bool IsSource(const fs::path &path)
{
	return IsHeader(path) || path.extension() == ".cpp" || path.extension() == ".c" || path.extension() == ".inl";
}

// Every extern global of the headers under root, with a header declaring it.
std::map<std::string, std::string> AllExternGlobals(const fs::path &root)
{
	std::map<std::string, std::string> globals;
	for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root))
		if (entry.is_regular_file() && IsHeader(entry.path()))
			for (const std::string &name : ExternGlobals(ReadFile(entry.path())))
				globals.emplace(name, fs::relative(entry.path(), root).string());
	return globals;
}

std::set<std::string> AllNamesInResets(const fs::path &root)
{
	std::set<std::string> names;
	for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root))
		if (entry.is_regular_file() && IsSource(entry.path()))
			NamesInResets(ReadFile(entry.path()), names);
	return names;
}

// The globals without a reset: one name a line; blank lines and "#" comments skipped.
std::set<std::string> ReadAllowList(const fs::path &path)
{
	std::ifstream in(path);
	EXPECT_TRUE(in) << "cannot read " << path;
	std::set<std::string> names;
	int number = 0;
	for (std::string line; std::getline(in, line);)
	{
		number++;
		std::istringstream words(line.substr(0, line.find('#')));
		std::string name, extra;
		if (!(words >> name))
			continue;
		EXPECT_FALSE(words >> extra) << path << ":" << number << ": one name a line";
		EXPECT_TRUE(names.insert(name).second) << path << ":" << number << ": " << name << " listed twice";
	}
	return names;
}

struct Scan
{
	std::map<std::string, std::string> globals;
	std::set<std::string> in_resets;
};

const Scan &SourceScan()
{
	static const Scan scan{AllExternGlobals(YRVO_SOURCE_DIR), AllNamesInResets(YRVO_SOURCE_DIR)};
	return scan;
}

TEST(ResetRule, EveryGlobalHasAResetOrIsListed)
{
	const Scan &scan = SourceScan();
	const std::set<std::string> listed = ReadAllowList(YRVO_GLOBALS_ALLOWLIST);
	for (const auto &[name, header] : scan.globals)
		if (!scan.in_resets.contains(name) && !listed.contains(name))
			ADD_FAILURE() << name << " (" << header
						  << ") is put back by no reset: give it one in its owner's reset function";
}

TEST(ResetRule, EveryListedGlobalStillLacksAReset)
{
	const Scan &scan = SourceScan();
	for (const std::string &name : ReadAllowList(YRVO_GLOBALS_ALLOWLIST))
	{
		if (!scan.globals.contains(name))
			ADD_FAILURE() << name << " is no extern global any more: remove it from " << YRVO_GLOBALS_ALLOWLIST;
		else if (scan.in_resets.contains(name))
			ADD_FAILURE() << name << " has a reset now: remove it from " << YRVO_GLOBALS_ALLOWLIST;
	}
}

// The scan itself, on made-up sources.
TEST(ResetRule, FindsTheMutableExternGlobalsOfAHeader)
{
	const std::string header = R"(#pragma once
#define DECLARE(x) extern int x;
extern "C" int c_side;
extern "C" {
int inside_c;
}
extern int plain, second[4], *third; // extern int in_comment;
extern const int constant;
extern constexpr int also_constant;
extern const std::array<uint8_t, 12 * 4> constant_array;
extern std::array<const char *, 4> array_of_pointers;
extern const char *mutable_pointer;
extern const char *const constant_pointer;
extern char *const constant_too, *but_not_this;
extern void function(int a, int b);
extern template class std::vector<int>;
extern my_hooks_t some_table;
extern struct racehooks_t racehooks;
extern consvar_t cv_setting, cv_other[4];
extern std::map<int, std::pair<int, int>> table_of
	/* spread */ ,
	over_lines;
namespace inner { extern bool nested; }
const char *text = "extern int in_a_string;";
)";
	const std::set<std::string> expected = {"plain", "second", "third", "mutable_pointer", "but_not_this", "table_of",
		"over_lines", "nested", "array_of_pointers"};
	EXPECT_EQ(ExternGlobals(header), expected);
}

TEST(ResetRule, NamesCountOnlyInTheBodiesOfResetFunctions)
{
	const std::string source = R"(
void G_ResetGame()
{
	alpha = 0;
	other.beta = 0;
	pointer->gamma = 0;
	Helper(delta);
}
void G_StartGame() { epsilon = 1; }
void resetfilemenu() noexcept { zeta = 0; }
static void ClearQueue(int n)
{
	if (n) { eta = n; }
	const char *s = "theta";
}
void W_Shutdown();
void CallsIt() { W_Shutdown(); iota = 0; }
auto lambda = [] { kappa = 0; };
void R_InitTables() { lambda_ = 0; }
void R_FreeTextures() { mu = 0; }
void P_SetFreezeLevel(int n) { nu = n; }
void Preset() { xi = 0; }
)";
	std::set<std::string> names;
	NamesInResets(source, names);
	for (const char *in : {"alpha", "delta", "zeta", "eta", "Helper", "n", "mu"})
		EXPECT_TRUE(names.contains(in)) << in;
	for (const char *out : {"beta", "gamma", "epsilon", "theta", "iota", "kappa", "lambda_", "nu", "xi"})
		EXPECT_FALSE(names.contains(out)) << out;
}

TEST(ResetRule, ReadsTheWholeTreeOfFiles)
{
	TempDir root;
	fs::create_directories(root.path() / "low" / "deep");
	std::ofstream(root.path() / "low" / "a.h") << "extern int reset_one, kept;\n";
	std::ofstream(root.path() / "low" / "deep" / "b.hpp") << "extern bool deep_one;\n";
	std::ofstream(root.path() / "low" / "a.cpp") << "extern int not_in_a_header;\nvoid A_Reset() { reset_one = 0; }\n";
	std::ofstream(root.path() / "low" / "deep" / "b.cpp") << "void B_Unload() { deep_one = false; }\n";
	const auto globals = AllExternGlobals(root.path());
	EXPECT_EQ(globals.size(), 3u);
	EXPECT_EQ(globals.at("deep_one"), (fs::path("low") / "deep" / "b.hpp").string());
	const std::set<std::string> names = AllNamesInResets(root.path());
	EXPECT_TRUE(names.contains("reset_one"));
	EXPECT_TRUE(names.contains("deep_one"));
	EXPECT_FALSE(names.contains("kept"));
}

} // namespace
