#include "function_scan.h"

#include <algorithm>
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
				// A variable's braced initialiser or a type's body: what follows
				// the block still belongs to the statement.
				statement = scopes.back().is_namespace || OpensFunction(statement) ? "" : statement + "{}";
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
	// Whether a block's head is a function's: an operator, or a parenthesis
	// before any "=" (both outside template arguments).
	static bool OpensFunction(const std::string &head)
	{
		static const std::regex operator_word(R"(\boperator\b)");
		if (std::regex_search(head, operator_word))
			return true;
		for (std::size_t i = 0, angle = 0; i < head.size(); i++)
		{
			if (head[i] == '<')
				angle++;
			else if (head[i] == '>' && angle > 0)
				angle--;
			else if (head[i] == '=' && angle == 0)
				return false;
			else if (head[i] == '(' && angle == 0)
			{
				const std::size_t next = head.find_first_not_of(" \t\r\n", i + 1);
				return next == std::string::npos || head[next] != '*'; // "(*name)": a pointer to a function
			}
		}
		return false;
	}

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

std::vector<std::string> Tokens(const std::string &code)
{
	std::vector<std::string> tokens;
	for (std::size_t i = 0; i < code.size();)
	{
		if (std::isspace(static_cast<unsigned char>(code[i])))
			i++;
		else if (IsWordChar(code[i]))
		{
			std::size_t end = i;
			while (end < code.size() && IsWordChar(code[end]))
				end++;
			tokens.push_back(code.substr(i, end - i));
			i = end;
		}
		else if (code.compare(i, 2, "::") == 0 || code.compare(i, 2, "->") == 0)
		{
			tokens.push_back(code.substr(i, 2));
			i += 2;
		}
		else
			tokens.push_back(std::string(1, code[i++]));
	}
	return tokens;
}

bool IsIdentifier(const std::string &token)
{
	return !token.empty() && IsWordChar(token[0]) && !std::isdigit(static_cast<unsigned char>(token[0]));
}

bool EndsWith(const std::string &text, const std::string &tail)
{
	return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsOpening(const std::string &t)
{
	return t == "(" || t == "[" || t == "{" || t == "<";
}

bool IsClosing(const std::string &t)
{
	return t == ")" || t == "]" || t == "}" || t == ">";
}

// From an opening bracket at tokens[i]: the index of its closing one.
std::size_t Matching(const std::vector<std::string> &tokens, std::size_t i)
{
	for (int depth = 0; i < tokens.size(); i++)
	{
		depth += tokens[i] == "(" || tokens[i] == "[" || tokens[i] == "{";
		depth -= tokens[i] == ")" || tokens[i] == "]" || tokens[i] == "}";
		if (depth == 0)
			return i;
	}
	return tokens.size();
}

// The tokens without attributes: [[...]], alignas(...), __attribute__((...)).
std::vector<std::string> WithoutAttributes(const std::vector<std::string> &tokens)
{
	std::vector<std::string> out;
	for (std::size_t i = 0; i < tokens.size(); i++)
	{
		if (tokens[i] == "[" && i + 1 < tokens.size() && tokens[i + 1] == "[")
			i = Matching(tokens, i);
		else if ((tokens[i] == "alignas" || tokens[i] == "__attribute__") && i + 1 < tokens.size() &&
			tokens[i + 1] == "(")
			i = Matching(tokens, i + 1);
		else
			out.push_back(tokens[i]);
	}
	return out;
}

bool IsElaborate(const std::string &t)
{
	return t == "struct" || t == "class" || t == "union" || t == "enum";
}

bool IsSpecifier(const std::string &t)
{
	return t == "const" || t == "constexpr" || t == "constinit" || t == "volatile" || t == "static" ||
		t == "thread_local" || t == "_Thread_local" || t == "inline" || IsElaborate(t);
}

// A declaration that defines a type along with its variables, "static struct
// S {...} a, b", read as "static S a, b"; none when it names no variable.
std::vector<std::string> WithoutTypeBody(const std::vector<std::string> &tokens)
{
	const auto body = std::find(tokens.begin(), tokens.end(), "{");
	if (body == tokens.end() || std::find_if(tokens.begin(), body, IsElaborate) == body)
		return tokens;
	const std::size_t close = Matching(tokens, static_cast<std::size_t>(body - tokens.begin()));
	if (close + 1 >= tokens.size())
		return {};
	std::vector<std::string> out;
	std::string type = "unnamed";
	for (auto t = tokens.begin(); t != body; ++t)
		if (IsSpecifier(*t) && !IsElaborate(*t))
			out.push_back(*t);
		else if (IsElaborate(*t) && t + 1 != body && IsIdentifier(t[1]) && !IsSpecifier(t[1]))
			type = t[1];
	out.push_back(type);
	out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(close) + 1, tokens.end());
	return out;
}

// The pieces of a declaration split at the commas outside brackets.
std::vector<std::vector<std::string>> Declarators(const std::vector<std::string> &tokens)
{
	std::vector<std::vector<std::string>> pieces(1);
	int depth = 0;
	for (const std::string &t : tokens)
	{
		depth += IsOpening(t) - IsClosing(t);
		if (t == "," && depth == 0)
			pieces.emplace_back();
		else
			pieces.back().push_back(t);
	}
	return pieces;
}

// Where a declarator's name stands: before its array bound or initialiser, or
// inside "(*name)" for a pointer to a function; npos for a function (or an
// object built by a constructor's call).
std::size_t NameAt(const std::vector<std::string> &piece)
{
	std::size_t end = piece.size();
	for (std::size_t k = 0, angle = 0; k < piece.size(); k++)
	{
		angle += (piece[k] == "<") - (angle > 0 && piece[k] == ">");
		if (piece[k] == "[" || piece[k] == "=" || piece[k] == "{")
		{
			end = k;
			break;
		}
		if (piece[k] == "(" && angle == 0)
		{
			if (k + 2 < piece.size() && piece[k + 1] == "*")
				for (std::size_t n = k + 2; n < piece.size() && piece[n] != ")"; n++)
					if (IsIdentifier(piece[n]) && piece[n] != "const" && piece[n] != "volatile")
						return n;
			return std::string::npos;
		}
	}
	std::size_t name = end;
	while (name > 0 && !IsIdentifier(piece[name - 1]))
		name--;
	return name == 0 ? std::string::npos : name - 1;
}

// The mutable variables one declaration at namespace scope defines, from its
// tokens up to the semicolon: none for a function, a type, a constant, a hook
// table or a console variable, or an `extern` declaration.
bool IsSynchronisation(const std::string &type)
{
	for (const char *kind : {"mutex", "recursive_mutex", "shared_mutex", "condition_variable", "condition_variable_any",
			 "once_flag", "BiasedLock"})
		if (type == kind)
			return true;
	return false;
}

void StateNames(std::vector<std::string> tokens, bool in_unnamed_namespace, std::vector<Variable> &found)
{
	tokens = WithoutTypeBody(WithoutAttributes(tokens));
	if (tokens.empty())
		return;
	for (const char *not_state : {"extern", "using", "typedef", "template", "friend", "static_assert", "namespace"})
		if (tokens[0] == not_state)
			return;
	if (std::find(tokens.begin(), tokens.end(), "operator") != tokens.end())
		return;
	const bool of_settings = std::find(tokens.begin(), tokens.end(), "consvar_t") != tokens.end() ||
		std::find(tokens.begin(), tokens.end(), "CVarList") != tokens.end();
	const bool forward = tokens.size() == 2 || (tokens.size() == 3 && IsElaborate(tokens[1])) ||
		std::find(tokens.begin(), tokens.end(), ":") != tokens.end();
	if (IsElaborate(tokens[0]) && forward) // "struct S", "enum class E : int"
		return;
	bool base_const = false, constexpr_ = false, is_static = false, thread_local_ = false;
	std::string type_name;
	const auto pieces = Declarators(tokens);
	for (std::size_t p = 0; p < pieces.size(); p++)
	{
		const std::vector<std::string> &piece = pieces[p];
		const std::size_t name = NameAt(piece);
		if (name == std::string::npos)
		{
			if (p == 0)
				return;
			continue;
		}
		// Pointer marks and const count outside template arguments and the
		// parameters of a pointer to a function.
		bool pointer = false;
		std::vector<std::string> type; // the type's words before any pointer mark
		for (std::size_t k = 0, angle = 0; k < name; k++)
		{
			const bool outside = angle == 0 && piece[k] != "<";
			angle += (piece[k] == "<") - (angle > 0 && piece[k] == ">");
			if (outside && piece[k] == "*") // a reference is read as the object it names
				pointer = true;
			else if (outside && !pointer && IsIdentifier(piece[k]))
				type.push_back(piece[k]);
		}
		if (p == 0)
		{
			for (const std::string &word : type)
			{
				base_const |= word == "const";
				constexpr_ |= word == "constexpr";
				is_static |= word == "static";
				thread_local_ |= word == "thread_local" || word == "_Thread_local";
				if (!IsSpecifier(word))
					type_name = word;
			}
			if (type_name.empty())
				return; // no type: a macro's use, or a statement of a function
		}
		// A pointer is const itself when a const stands between its last mark and its name.
		bool const_pointer = false;
		for (std::size_t k = name; pointer && k > 0 && piece[k - 1] != "*"; k--)
			const_pointer |= piece[k - 1] == "const";
		const bool constant = constexpr_ || const_pointer || (!pointer && base_const);
		const std::string &id = piece[name];
		// "R (*name)(...)": one function, not a table of them.
		const bool function_pointer = name >= 2 && piece[name - 1] == "*" && piece[name - 2] == "(" &&
			name + 2 < piece.size() && piece[name + 1] == ")" && piece[name + 2] == "(";
		const bool stamp = type_name == "StampCounter";
		if (constant || of_settings || stamp || EndsWith(id, "hooks") || EndsWith(type_name, "hooks_t") ||
			(pointer && (EndsWith(id, "Hook") || function_pointer)) || (!pointer && IsSynchronisation(type_name)) ||
			thread_local_)
			continue;
		found.push_back({id, is_static || in_unnamed_namespace});
	}
}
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

std::vector<std::string> CodeTokens(const std::string &text)
{
	return Tokens(Code(text));
}

std::vector<Variable> DefinedVariables(const std::string &text)
{
	std::vector<Variable> found;
	ScopeWalk(text).Run([&](const Scope &scope,
							const std::string &statement) { StateNames(Tokens(statement), scope.file_local, found); },
		[](const Scope &, const std::string &) {});
	return found;
}
} // namespace yrvo::layers
