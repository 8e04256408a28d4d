// A plain reading of C++ files for the functions they declare and define at
// namespace scope: enough to tell where a function's declaration and its
// definition live, without a compiler or an indexer. Comments, string and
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
} // namespace yrvo::layers
