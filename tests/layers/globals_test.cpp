// The reset rule: one reset per owner. Every mutable variable src/ defines at
// namespace scope, file-local ones too, is put back by its owner's reset, so
// that a test, a new session or a new round starts from the state a fresh
// start leaves.
//
// A variable's owner is its module: the source file that defines it with the
// header of the same stem (core/m_misc.cpp and core/m_misc.h). The owner's
// resets are the functions defined in the module with a word of their name
// (split at "_" and at a capital after a small letter) that begins with
// "reset", "clear", "unload" or "shutdown", or is "free", in any case:
// G_ResetGame, CON_ClearHUD, W_Shutdown, resetfilemenu, R_FreeTextures; not
// P_SetFreezeLevel. A destructor of a class the module defines is a reset too:
// a scope object puts back on leaving what it set on entering. Start-up
// functions (Init...) do not count: they run once, and nothing runs them again
// between sessions.
//
// A variable counts as reset when a reset of its module, or a function of the
// module such a reset calls (directly or through others), writes it: the
// variable (or a member or element of it) is assigned, incremented or
// decremented; a member of it named clear, reset, fill, assign, swap, erase,
// resize or store (an atomic's), or with a reset's name, is called; it is an argument of memset,
// memcpy, memmove, fill, fill_n, copy, swap or exchange, of a function with a
// reset's name, or of a function of the module; it is the range of a for
// loop over references; or it is deleted; or the reset waits on a condition
// until it is back to zero (`ended.wait(lock, [] { return running == 0; })`):
// a count of workers still running, which each worker counts itself out of.
// A name counts only where it stands on its own, not as a member (after "."
// or "->").
//
// Not scanned, as not being state a reset would put back (see
// function_scan.h): constants, hook tables and single hooks (a pointer to one
// function: the start-up wiring fills them once), console variables and their
// lists (CV_ResetAll puts every registered one back), locks and once flags,
// stamp counters, and thread_local scratch.
//
// The variables whose owner has no reset for them today are listed in
// globals_allowlist.txt. The list only shrinks: a variable missing from it
// fails, and so does a listed one that its owner's reset now writes or that is
// defined no more.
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

#include "function_scan.h"
#include "temp_dir.hpp"

namespace fs = std::filesystem;

namespace
{

using Tokens = std::vector<std::string>;

std::string ReadFile(const fs::path &path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream text;
	text << in.rdbuf();
	return text.str();
}

bool IsIdentifier(const std::string &token)
{
	return !token.empty() && (std::isalpha(static_cast<unsigned char>(token[0])) || token[0] == '_');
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

// From an opening bracket at tokens[i]: the index of its closing one.
size_t Closing(const Tokens &tokens, size_t i)
{
	for (int depth = 0; i < tokens.size(); i++)
	{
		depth += (tokens[i] == "(" || tokens[i] == "[" || tokens[i] == "{") -
			(tokens[i] == ")" || tokens[i] == "]" || tokens[i] == "}");
		if (depth == 0)
			return i;
	}
	return tokens.size();
}

// A function's body: the tokens between its braces.
struct Body
{
	size_t begin, end;
};

// The bodies of the functions a text defines, members written in a class
// too, by name (overloads share one name).
std::multimap<std::string, Body> FunctionBodies(const Tokens &tokens)
{
	static const std::set<std::string> not_functions = {"if", "for", "while", "switch", "catch", "sizeof", "decltype",
		"alignof", "noexcept", "return"};
	std::multimap<std::string, Body> bodies;
	for (size_t i = 0; i + 1 < tokens.size(); i++)
	{
		if (!IsIdentifier(tokens[i]) || tokens[i + 1] != "(" || not_functions.contains(tokens[i]))
			continue;
		size_t k = Closing(tokens, i + 1) + 1;
		while (k < tokens.size() &&
			(tokens[k] == "const" || tokens[k] == "noexcept" || tokens[k] == "override" || tokens[k] == "final"))
			k++;
		if (k >= tokens.size() || tokens[k] != "{")
			continue;
		const size_t close = Closing(tokens, k);
		const bool destructor = i > 0 && tokens[i - 1] == "~";
		bodies.emplace(destructor ? "~" + tokens[i] : tokens[i], Body{k + 1, close});
		i = close;
	}
	return bodies;
}

bool IsMember(const Tokens &tokens, size_t i)
{
	return i > 0 && (tokens[i - 1] == "." || tokens[i - 1] == "->");
}

// Whether the name at tokens[i], with what follows it, is written there.
bool WrittenAt(const Tokens &tokens, size_t i)
{
	static const std::set<std::string> mutators = {"clear", "reset", "fill", "assign", "swap", "erase", "resize",
		"store"};
	if (i > 1 && ((tokens[i - 1] == "+" && tokens[i - 2] == "+") || (tokens[i - 1] == "-" && tokens[i - 2] == "-")))
		return true;
	if (i > 0 && tokens[i - 1] == "delete")
		return true;
	// Past its members and elements.
	size_t k = i + 1;
	std::string member;
	while (k < tokens.size())
	{
		if ((tokens[k] == "." || tokens[k] == "->") && k + 1 < tokens.size() && IsIdentifier(tokens[k + 1]))
		{
			member = tokens[k + 1];
			k += 2;
		}
		else if (tokens[k] == "[")
		{
			member.clear();
			k = Closing(tokens, k) + 1;
		}
		else
			break;
	}
	auto at = [&](size_t n, const char *text) { return k + n < tokens.size() && tokens[k + n] == text; };
	if (!member.empty() && at(0, "(") && (mutators.contains(member) || IsResetName(member)))
		return true;
	if (at(0, "=") && !at(1, "="))
		return true;
	for (const char *op : {"+", "-", "*", "/", "%", "&", "|", "^"})
		if (at(0, op) && at(1, "="))
			return true;
	if ((at(0, "<") && at(1, "<") && at(2, "=")) || (at(0, ">") && at(1, ">") && at(2, "=")))
		return true;
	return (at(0, "+") && at(1, "+")) || (at(0, "-") && at(1, "-"));
}

// Whether a function, called by this name, writes what it is given.
bool WritesArguments(const std::string &callee, const std::set<std::string> &module_functions)
{
	static const std::set<std::string> writers = {"memset", "memcpy", "memmove", "fill", "fill_n", "copy", "swap",
		"exchange"};
	return writers.contains(callee) || IsResetName(callee) || module_functions.contains(callee);
}

// A condition's wait with a predicate at tokens[i]: "wait", "wait_for" or "wait_until", called.
bool IsConditionWait(const Tokens &tokens, size_t i)
{
	return (tokens[i] == "wait" || tokens[i] == "wait_for" || tokens[i] == "wait_until") && i + 1 < tokens.size() &&
		tokens[i + 1] == "(";
}

// "name == 0", the predicate of a wait for a count to run down.
bool IsZeroTest(const Tokens &tokens, size_t i)
{
	return i + 3 < tokens.size() && tokens[i + 1] == "=" && tokens[i + 2] == "=" && tokens[i + 3] == "0";
}

// The names one body writes (see the rule at the top), and the functions it calls.
void ReadBody(const Tokens &tokens, Body body, const std::set<std::string> &module_functions,
	std::set<std::string> &written, std::set<std::string> &called)
{
	// The calls and for loops open around each token, innermost last.
	std::vector<std::pair<size_t, std::string>> open; // closing index, callee ("for&" for a loop over references)
	for (size_t i = body.begin; i < body.end; i++)
	{
		while (!open.empty() && open.back().first < i)
			open.pop_back();
		const std::string &t = tokens[i];
		if (IsMember(tokens, i) && IsConditionWait(tokens, i))
		{
			open.emplace_back(Closing(tokens, i + 1), ".wait");
			continue;
		}
		if (!IsIdentifier(t) || IsMember(tokens, i))
			continue;
		if (i + 1 < body.end && tokens[i + 1] == "(")
		{
			called.insert(t);
			const size_t close = Closing(tokens, i + 1);
			if (t == "for")
			{
				size_t colon = i;
				bool by_reference = false;
				while (colon < close && tokens[colon] != ":")
					by_reference |= tokens[colon++] == "&";
				if (by_reference && colon < close)
					open.emplace_back(close, "for&");
			}
			else
				open.emplace_back(close, t);
			continue;
		}
		bool argument = false;
		for (const auto &[close, callee] : open)
			if (callee == ".wait")
				argument |= IsZeroTest(tokens, i);
			else
				argument |= callee == "for&" ? tokens[i - 1] == ":" : WritesArguments(callee, module_functions);
		if (argument || WrittenAt(tokens, i))
			written.insert(t);
	}
}

// One module's files read for their functions.
struct Module
{
	std::vector<Tokens> files;
	std::set<std::string> function_names;
};

// The names the resets of a module write, with the module's functions they call.
std::set<std::string> WrittenByResets(const Module &module)
{
	std::vector<std::multimap<std::string, Body>> bodies;
	for (const Tokens &tokens : module.files)
		bodies.push_back(FunctionBodies(tokens));
	std::set<std::string> written, reached, pending;
	for (const auto &file : bodies)
		for (const auto &[name, body] : file)
			if (IsResetName(name) || name.starts_with("~"))
				pending.insert(name);
	while (!pending.empty())
	{
		const std::string name = *pending.begin();
		pending.erase(pending.begin());
		if (!reached.insert(name).second)
			continue;
		std::set<std::string> called;
		for (size_t f = 0; f < bodies.size(); f++)
			for (auto [it, end] = bodies[f].equal_range(name); it != end; ++it)
				ReadBody(module.files[f], it->second, module.function_names, written, called);
		for (const std::string &callee : called)
			if (module.function_names.contains(callee) && !reached.contains(callee))
				pending.insert(callee);
	}
	return written;
}

bool IsSource(const fs::path &path)
{
	const fs::path ext = path.extension();
	return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".c" || ext == ".inl";
}

// A variable without its owner's reset, as the allow-list names it: "file name".
using Entry = std::string;

// The variables under root that no reset of their owner writes.
std::set<Entry> UnresetVariables(const fs::path &root)
{
	std::map<std::string, Module> modules;                                             // by stem, relative to root
	std::map<std::string, std::vector<std::pair<std::string, std::string>>> variables; // stem: (file, name)
	for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root))
	{
		if (!entry.is_regular_file() || !IsSource(entry.path()))
			continue;
		const fs::path relative = fs::relative(entry.path(), root);
		const std::string stem = fs::path(relative).replace_extension().generic_string();
		const std::string text = ReadFile(entry.path());
		Module &module = modules[stem];
		module.files.push_back(yrvo::layers::CodeTokens(text));
		for (const auto &[name, body] : FunctionBodies(module.files.back()))
			module.function_names.insert(name);
		for (const yrvo::layers::Variable &variable : yrvo::layers::DefinedVariables(text))
			variables[stem].emplace_back(relative.generic_string(), variable.name);
	}
	std::set<Entry> unreset;
	for (const auto &[stem, owned] : variables)
	{
		const std::set<std::string> written = WrittenByResets(modules[stem]);
		for (const auto &[file, name] : owned)
			if (!written.contains(name))
				unreset.insert(file + " " + name);
	}
	return unreset;
}

// The allow-list: "file name" a line, sorted; blank lines and "#" comments skipped.
std::set<Entry> ReadAllowList(const fs::path &path)
{
	std::ifstream in(path);
	EXPECT_TRUE(in) << "cannot read " << path;
	std::set<Entry> entries;
	Entry last;
	int number = 0;
	for (std::string line; std::getline(in, line);)
	{
		number++;
		std::istringstream words(line.substr(0, line.find('#')));
		std::string file, name, extra;
		if (!(words >> file))
			continue;
		EXPECT_TRUE(words >> name && !(words >> extra)) << path << ":" << number << ": one file and name a line";
		const Entry entry = file + " " + name;
		EXPECT_LT(last, entry) << path << ":" << number << ": out of order, or listed twice";
		entries.insert(entry);
		last = entry;
	}
	return entries;
}

const std::set<Entry> &SourceScan()
{
	static const std::set<Entry> unreset = UnresetVariables(YRVO_SOURCE_DIR);
	return unreset;
}

TEST(ResetRule, EveryVariableIsResetByItsOwnerOrListed)
{
	const std::set<Entry> listed = ReadAllowList(YRVO_GLOBALS_ALLOWLIST);
	for (const Entry &entry : SourceScan())
		if (!listed.contains(entry))
			ADD_FAILURE() << entry << ": no reset of its own module writes it; give it one (see globals_test.cpp)";
}

TEST(ResetRule, EveryListedVariableStillLacksItsOwnersReset)
{
	const std::set<Entry> &unreset = SourceScan();
	for (const Entry &entry : ReadAllowList(YRVO_GLOBALS_ALLOWLIST))
		if (!unreset.contains(entry))
			ADD_FAILURE() << entry << ": its owner's reset writes it now, or it is defined no more: remove it from "
						  << YRVO_GLOBALS_ALLOWLIST;
}

// The scan itself, on made-up sources.
TEST(ResetRule, FindsTheMutableVariablesAFileDefines)
{
	const std::string source = R"(#pragma once
#define DECLARE(x) int x;
extern int declared_only;
int plain, second[4], *third = nullptr; // int in_comment;
static int file_local = F(1, 2);
namespace { bool unnamed; }
namespace inner { std::map<int, std::pair<int, int>> nested
	/* spread */ ,
	over_lines{}; }
uint32_t inner::qualified;
const int constant = 1;
constexpr const char *also_constant[] = {"a", "b"};
inline constexpr int header_constant = 2, second_constant = 3;
const std::array<const char *, 2> constant_array = {"x", "y"};
std::array<const char *, 4> array_of_pointers;
const char *mutable_pointer;
char *const constant_pointer = nullptr, *but_not_this;
const Options &constant_reference = Make();
static void (*handlers[4])() = {};
int (*const fixed_handler)(int) = Handler;
static auto counter = [] { return 1; };
static struct limits_s { int low, high; } limits;
struct declared_type { int member; };
enum class kind : int { a, b };
void function(int a, int b);
int defined(int a) { static int inside; return a; }
Type Type::operator=(const Type &) = default;
template class std::vector<int>;
my_hooks_t some_table;
struct racehooks_t racehooks;
consvar_t cv_setting, cv_other[4];
std::vector<consvar_t *> settings_registry;
[[maybe_unused]] static bool marked = true;
const char *text = "int in_a_string;";
std::mutex lock;
static std::recursive_mutex other_lock;
std::condition_variable woken;
std::once_flag started;
thread_local char scratch[64];
std::mutex *lock_made_later;
BiasedLock zone_lock;
static constinit CVarList list_a, list_b;
StampCounter<std::size_t> pass_stamp;
static _Thread_local struct heap *c_scratch;
void (*SoundStartHook)(int) = nullptr;
static long (*clock_source)() = Now, *(*make_buffer)(int) = Make;
int LastHook;
)";
	std::map<std::string, bool> found; // name: file-local
	for (const yrvo::layers::Variable &v : yrvo::layers::DefinedVariables(source))
		EXPECT_TRUE(found.emplace(v.name, v.file_local).second) << v.name << " found twice";
	const std::map<std::string, bool> expected = {{"plain", false}, {"second", false}, {"third", false},
		{"file_local", true}, {"unnamed", true}, {"nested", false}, {"over_lines", false}, {"qualified", false},
		{"array_of_pointers", false}, {"mutable_pointer", false}, {"but_not_this", false}, {"handlers", true},
		{"counter", true}, {"limits", true}, {"marked", true}, {"text", false}, {"lock_made_later", false},
		{"LastHook", false}};
	EXPECT_EQ(found, expected);
}

// A module of one source file with the given text and a variable of each name.
std::set<std::string> WrittenIn(const std::string &source)
{
	Module module;
	module.files.push_back(yrvo::layers::CodeTokens(source));
	for (const auto &[name, body] : FunctionBodies(module.files.back()))
		module.function_names.insert(name);
	return WrittenByResets(module);
}

TEST(ResetRule, AResetCountsForWhatItWrites)
{
	const std::string source = R"(
void G_ResetGame()
{
	alpha = 0;
	other.beta = 0;
	pointer->gamma = 0;
	delta[3].member += 2;
	if (epsilon == 0 && zeta != 1)
		eta++;
	--theta;
	iota.clear();
	upsilon_flag.store(false);
	kappa.size();
	memset(&lambda_, 0, sizeof(lambda_));
	std::fill(std::begin(mu), std::end(mu), 0);
	Z_Free(nu);
	Unrelated(xi);
	Local(omicron);
	for (auto &slot : pi) slot = nullptr;
	for (int value : rho) sum += value;
	delete sigma;
	ended.wait(lock, [] { return running == 0 && started != 0; });
	ended.wait_for(lock, 5s, [] { return waiting == 0; });
	if (stopping == 0)
		ended.notify_all();
}
static void Local(int &value) { value = 0; tau = 0; }
void G_StartGame() { upsilon = 1; }
static void Helper() { phi = 0; }
void resetfilemenu() noexcept { Helper(); }
void R_InitTables() { chi = 0; }
void P_SetFreezeLevel(int n) { psi = n; }
struct Scope { Scope() { omega = 1; } ~Scope() { scoped = nullptr; } };
Held::~Held() { held_depth--; }
Held::Held() { entered = 1; }
)";
	const std::set<std::string> written = WrittenIn(source);
	for (const char *in :
		{"alpha", "other", "pointer", "delta", "eta", "theta", "iota", "lambda_", "mu", "nu", "omicron", "tau", "pi",
			"sum", "sigma", "phi", "scoped", "held_depth", "upsilon_flag", "running", "waiting"})
		EXPECT_TRUE(written.contains(in)) << in;
	for (const char *out : {"beta", "gamma", "member", "epsilon", "zeta", "kappa", "xi", "rho", "upsilon", "chi", "psi",
			 "omega", "entered", "started", "stopping", "lock"})
		EXPECT_FALSE(written.contains(out)) << out;
}

TEST(ResetRule, OnlyTheOwnersResetCounts)
{
	TempDir root;
	fs::create_directories(root.path() / "low" / "deep");
	std::ofstream(root.path() / "low" / "a.h") << "inline int in_header;\nvoid A_Reset();\n";
	std::ofstream(root.path() / "low" / "a.cpp") << "int reset_here, reset_elsewhere;\nstatic int local_kept;\n"
													"void A_Reset() { reset_here = 0; in_header = 0; }\n";
	std::ofstream(root.path() / "low" / "deep" / "b.cpp")
		<< "namespace { int deep_local; }\nvoid B_Unload() { deep_local = 0; reset_elsewhere = 0; }\n";
	std::ofstream(root.path() / "low" / "deep" / "c.cpp") << "int never;\n";
	const std::set<Entry> expected = {"low/a.cpp reset_elsewhere", "low/a.cpp local_kept", "low/deep/c.cpp never"};
	EXPECT_EQ(UnresetVariables(root.path()), expected);
}

} // namespace
