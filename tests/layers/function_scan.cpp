#include "function_scan.h"

#include <cctype>
#include <cstddef>
#include <regex>
#include <set>
#include <sstream>

namespace yrvo::layers
{
namespace
{
bool IsWordChar(char c)
{
	return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Skips a raw string literal's body from its opening quote at text[i] (after
// the R): past the closing )delimiter".
std::size_t SkipRawString(const std::string &text, std::size_t i)
{
	const std::size_t open = text.find('(', i);
	if (open == std::string::npos)
		return text.size();
	const std::string close = ")" + text.substr(i + 1, open - i - 1) + "\"";
	const std::size_t end = text.find(close, open);
	return end == std::string::npos ? text.size() : end + close.size();
}

// Skips a quoted literal from its opening quote at text[i]: past the closing quote.
std::size_t SkipQuoted(const std::string &text, std::size_t i)
{
	const char quote = text[i];
	for (i++; i < text.size() && text[i] != quote; i++)
		if (text[i] == '\\')
			i++;
	return i + 1;
}

// The text without comments, preprocessor lines, or the contents of string
// and character literals (each literal stays as an empty pair of quotes).
std::string Code(const std::string &text)
{
	std::string code;
	bool line_start = true;
	for (std::size_t i = 0; i < text.size();)
	{
		const char c = text[i];
		if (line_start && c == '#')
		{
			while (i < text.size() && (text[i] != '\n' || text[i - 1] == '\\'))
				i++;
			continue;
		}
		if (c == '\n')
			line_start = true;
		else if (!std::isspace(static_cast<unsigned char>(c)))
			line_start = false;
		if (text.compare(i, 2, "//") == 0)
		{
			i = text.find('\n', i);
			i = i == std::string::npos ? text.size() : i;
		}
		else if (text.compare(i, 2, "/*") == 0)
		{
			const std::size_t end = text.find("*/", i + 2);
			i = end == std::string::npos ? text.size() : end + 2;
			code += ' ';
		}
		else if (c == '"' && i > 0 && text[i - 1] == 'R')
		{
			i = SkipRawString(text, i);
			code += "\"\"";
		}
		else if (c == '"' || (c == '\'' && !(i > 0 && IsWordChar(text[i - 1])))) // 1'000 is a number
		{
			i = SkipQuoted(text, i);
			code += std::string(2, c);
		}
		else
			code += text[i++];
	}
	return code;
}

const std::set<std::string> &Keywords()
{
	static const std::set<std::string> words = {"alignas", "alignof", "auto", "bool", "char", "const", "decltype",
		"double", "float", "for", "if", "int", "long", "noexcept", "requires", "return", "short", "signed", "sizeof",
		"static_assert", "switch", "throw", "typeid", "unsigned", "void", "volatile", "while", "__attribute__",
		"__declspec"};
	return words;
}

std::set<std::string> Words(const std::string &text)
{
	std::set<std::string> words;
	static const std::regex word(R"([A-Za-z_]\w*)");
	for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it)
		words.insert(it->str());
	return words;
}

// The function a statement declares or a definition's head names, written as
// in the text ("F", "ns::F"); empty for anything else, and for a function no
// other file may call.
std::string FunctionName(std::string statement)
{
	statement = std::regex_replace(statement, std::regex(R"(\[\[.*?\]\]|__attribute__\s*\(\(.*?\)\))"), " ");
	std::size_t paren = std::string::npos;
	for (std::size_t i = 0, angle = 0; i < statement.size() && paren == std::string::npos; i++)
	{
		if (statement[i] == '<')
			angle++;
		else if (statement[i] == '>' && angle > 0)
			angle--;
		else if (statement[i] == '(' && angle == 0)
			paren = i;
	}
	if (paren == std::string::npos)
		return {};
	const std::string head = statement.substr(0, paren);
	const std::size_t after = statement.find_first_not_of(" \t\r\n", paren + 1);
	if (after != std::string::npos && std::string("*&^").find(statement[after]) != std::string::npos)
		return {}; // a pointer to a function, or a reference to an array
	if (head.find('=') != std::string::npos || head.find("operator") != std::string::npos)
		return {};
	static const std::regex trailing_name(R"(((?:::)?[A-Za-z_]\w*(?:\s*::\s*[A-Za-z_~]\w*)*)\s*$)");
	std::smatch match;
	if (!std::regex_search(head, match, trailing_name))
		return {};
	const std::string type = head.substr(0, match.position(1));
	const std::set<std::string> words = Words(type);
	if (type.find_first_not_of(" \t\r\n") == std::string::npos) // a macro's call, a constructor
		return {};
	for (const char *local : {"static", "inline", "constexpr", "consteval", "typedef", "using", "friend", "namespace"})
		if (words.contains(local))
			return {};
	std::string name = std::regex_replace(match[1].str(), std::regex(R"(\s+)"), "");
	if (name.starts_with("::"))
		name.erase(0, 2);
	if (Keywords().contains(name))
		return {};
	return name;
}

struct Scope
{
	bool is_namespace; // else a class, a function's body or an initializer
	std::string path;  // the namespaces around it, "a::b::"
	bool file_local;   // in an unnamed namespace
};

// Walks the namespace scopes of the text: each statement that ends there
// with ";" goes to on_statement, each head of a "{...}" block to on_block,
// with the scope it is written in.
class ScopeWalk
{
public:
	explicit ScopeWalk(const std::string &text) : code_(Code(text)) {}

	template <typename Statement, typename Block>
	void Run(Statement on_statement, Block on_block)
	{
		std::vector<Scope> scopes = {{true, "", false}};
		std::string statement;
		int parens = 0;
		for (std::size_t i = 0; i < code_.size(); i++)
		{
			const char c = code_[i];
			if (!scopes.back().is_namespace)
			{
				SkipBlock(i);
				scopes.pop_back();
				continue;
			}
			if (c == '{' && parens > 0) // a braced default argument
			{
				SkipBlock(++i);
				statement += "{}";
			}
			else if (c == '{')
			{
				scopes.push_back(Opened(scopes.back(), statement, on_block));
				statement.clear();
				parens = 0;
			}
			else if (c == '}')
			{
				if (scopes.size() > 1)
					scopes.pop_back();
				statement.clear();
				parens = 0;
			}
			else if (c == ';')
			{
				on_statement(scopes.back(), statement);
				statement.clear();
				parens = 0;
			}
			else
			{
				parens += c == '(' ? 1 : c == ')' ? -1 : 0;
				statement += c;
			}
		}
	}

private:
	// From inside a block: to its closing brace.
	void SkipBlock(std::size_t &i)
	{
		for (int depth = 1; i < code_.size(); i++)
		{
			depth += code_[i] == '{' ? 1 : code_[i] == '}' ? -1 : 0;
			if (depth == 0)
				return;
		}
	}

	template <typename Block>
	static Scope Opened(const Scope &outer, const std::string &head, Block on_block)
	{
		static const std::regex named_namespace(R"(\bnamespace\s+([\w:\s]*?)\s*$)");
		static const std::regex unnamed_namespace(R"(\bnamespace\s*$)");
		static const std::regex linkage(R"(^\s*extern\s*""\s*$)");
		std::smatch match;
		if (std::regex_search(head, match, named_namespace) && !match[1].str().empty())
			return {true,
				outer.path + std::regex_replace(match[1].str(), std::regex(R"(\s+)"), "") + "::", outer.file_local};
		if (std::regex_search(head, unnamed_namespace))
			return {true, outer.path, true};
		if (std::regex_search(head, linkage))
			return outer;
		on_block(outer, head);
		return {false, outer.path, outer.file_local};
	}

	std::string code_;
};
} // namespace

std::vector<std::string> DeclaredFunctions(const std::string &text)
{
	std::vector<std::string> names;
	ScopeWalk(text).Run(
		[&](const Scope &scope, const std::string &statement) {
			if (scope.file_local)
				return;
			if (const std::string name = FunctionName(statement); !name.empty())
				names.push_back(scope.path + name);
		},
		[](const Scope &, const std::string &) {});
	return names;
}

std::vector<std::string> DefinedFunctions(const std::string &text)
{
	std::vector<std::string> names;
	ScopeWalk(text).Run([](const Scope &, const std::string &) {},
		[&](const Scope &scope, const std::string &head) {
			if (scope.file_local)
				return;
			if (const std::string name = FunctionName(head); !name.empty())
				names.push_back(scope.path + name);
		});
	return names;
}
} // namespace yrvo::layers
