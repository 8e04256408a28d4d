// A plain reading of C++ files for the functions they declare and define and
// the variables they define at namespace scope: enough to tell where a
// function's declaration and its definition live, and which file owns a piece
// of state, without a compiler or an indexer. Comments, string and
// character literals and preprocessor lines are skipped; names carry the
// namespaces they were written in ("a::b::F").
#pragma once

#include <string>
#include <vector>

namespace yrvo::layers
{
// Functions declared (not defined) at namespace scope, by qualified name,
// besides those that are inline, constexpr, static, or in an unnamed namespace.
std::vector<std::string> DeclaredFunctions(const std::string &text);
// Functions defined at namespace scope that other files may call: not inline,
// constexpr, static, or in an unnamed namespace; class members are left out.
std::vector<std::string> DefinedFunctions(const std::string &text);

// The tokens of the text's code (comments, preprocessor lines and the insides
// of literals left out): names, "::", "->", and every other character alone.
std::vector<std::string> CodeTokens(const std::string &text);

struct Variable
{
	std::string name;
	bool file_local; // static, or in an unnamed namespace
};
// The mutable variables defined at namespace scope (not `extern`
// declarations): besides constants (a const or constexpr object, a pointer
// that is const itself), hook tables (a name ending in "hooks", a type ending
// in "hooks_t") and single hooks (a pointer to one function, or a pointer
// named "...Hook": the start-up wiring sets them, as it fills hook tables),
// console variables (consvar_t) and their registration lists (CVarList), which
// CV_ResetAll puts back, the standard library's locks, condition variables and
// once flags and the zone's BiasedLock (a lock's state, not the module's),
// stamp counters (StampCounter: they only count up, and putting one back would
// make an old stamp match a new pass), and thread_local (_Thread_local in C)
// scratch, which each thread fills before it reads.
std::vector<Variable> DefinedVariables(const std::string &text);
} // namespace yrvo::layers
