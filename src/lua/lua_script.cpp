#include "lua/lua_script.h"

#include "core/calltrace.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "console/console.h"
#include "resources/deh_lua.h"

// Stand-in: the real bindings run the scripts' change handlers for the variable.
void LUA_CVarChanged(consvar_t *) {}

// Stand-in: the real handler calls the script function registered for the command.
void COM_Lua_f() {}

// Stand-in: the real bindings run every script hook of that kind.
void LUA_HookBool(bool, int) {}

std::vector<std::pair<uint16_t, uint16_t>> lua_loadlump_calls;

// Stand-in: the real one compiles the lump as a chunk named after its file (and
// lump) and runs it, unless "-nolua" was given. This one records the lump.
void LUA_LoadLump(uint16_t wad, uint16_t lump, bool)
{
	lua_loadlump_calls.emplace_back(wad, lump);
}

// Stand-in: the real one binds the state to the script function stored under
// the name in the script-defined action table; without a script state there is none.
bool LUA_SetLuaAction(state_t *, const char *)
{
	return false;
}

// Stand-in: the real evaluator compiles the chunk in a fresh script state with
// the arithmetic library and the strict constant resolver, under an
// instruction budget. This one reads the same integer expressions directly:
// the dialect's numbers, names resolved strictly, its operators with their
// priorities, and its error messages; it does not know strings, tables or the
// library's functions.
namespace
{
constexpr std::size_t kChunkLimit = 1022;
constexpr int32_t kMaxNesting = 200;
constexpr int32_t kStepBudget = 100000;

struct eval_failure
{
	std::string message;
};

struct lua_value
{
	enum kind_e
	{
		nil,
		boolean,
		number,
	} kind = nil;
	int32_t n = 0;
};

const char *TypeName(const lua_value &v)
{
	return v.kind == lua_value::nil ? "nil" : v.kind == lua_value::boolean ? "boolean" : "number";
}

bool IsTrue(const lua_value &v)
{
	return v.kind != lua_value::nil && v.n != 0;
}

lua_value Number(int32_t n)
{
	return {lua_value::number, n};
}

lua_value Boolean(bool b)
{
	return {lua_value::boolean, b};
}

// clang-format off
enum class op
{
	none, or_, and_, lt, gt, le, ge, ne, eq, concat, add, sub, band, bor, bxor, mul, div, mod, shl, shr, pow,
};
// clang-format on

struct op_priority
{
	int left;
	int right;
};

// clang-format off
op_priority Priority(op o)
{
	switch (o)
	{
	case op::or_: return {1, 1};
	case op::and_: return {2, 2};
	case op::lt: case op::gt: case op::le: case op::ge: case op::ne: case op::eq: return {3, 3};
	case op::concat: return {5, 4};
	case op::add: case op::sub: case op::band: case op::bor: case op::bxor: return {6, 6};
	case op::mul: case op::div: case op::mod: case op::shl: case op::shr: return {7, 7};
	case op::pow: return {10, 9};
	default: return {0, 0};
	}
}
// clang-format on

constexpr int kUnaryPriority = 8;

class math_evaluator
{
public:
	explicit math_evaluator(std::string chunk) : text(std::move(chunk)) {}

	int32_t Run()
	{
		Next();
		Expect("return");
		lua_value result = Expression();
		while (Is(','))
		{
			Next();
			Expression();
		}
		if (Is(';'))
			Next();
		if (kind != token_kind::eof)
			SyntaxError("'<eof>' expected");
		return result.kind == lua_value::number ? result.n : 0;
	}

private:
	enum class token_kind
	{
		eof,
		number,
		name,
		symbol,
	};

	std::string text;
	std::size_t pos = 0;
	int32_t line = 1;
	token_kind kind = token_kind::eof;
	std::string_view token; // inside text
	int32_t depth = 0;
	int32_t steps = 0;
	int32_t dead = 0; // inside the unevaluated side of "and" / "or"

	std::string Where() const
	{
		std::string first = text.substr(0, text.find('\n'));
		if (first.size() > 45 || first.size() < text.size())
			first = first.substr(0, 45) + "...";
		return "[string \"" + first + "\"]:" + std::to_string(line) + ": ";
	}

	[[noreturn]] void SyntaxError(const std::string &message) const
	{
		const std::string near = kind == token_kind::eof ? "<eof>" : std::string(token);
		throw eval_failure{Where() + message + " near '" + near + "'"};
	}

	[[noreturn]] void RuntimeError(const std::string &message) const { throw eval_failure{Where() + message}; }

	void Step()
	{
		if (++steps > kStepBudget)
			throw eval_failure{Where() + "expression too complex"};
	}

	char At(std::size_t i) const { return i < text.size() ? text[i] : '\0'; }

	// Whether the token is the one-character symbol c.
	bool Is(char c) const { return kind == token_kind::symbol && token.size() == 1 && token[0] == c; }

	static bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
	static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
	static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
	static bool IsNameChar(char c) { return IsLetter(c) || IsDigit(c); }

	void SkipBlanksAndComments()
	{
		for (;;)
		{
			while (pos < text.size() && IsBlank(text[pos]))
				line += text[pos++] == '\n';
			const char c = At(pos);
			const char next = At(pos + 1);
			if ((c == '-' && next == '-') || (c == '/' && next == '/'))
			{
				while (pos < text.size() && text[pos] != '\n')
					pos++;
				continue;
			}
			if (c == '/' && next == '*')
			{
				const std::size_t end = text.find("*/", pos + 2);
				for (std::size_t i = pos; i < std::min(end, text.size()); i++)
					line += text[i] == '\n';
				if (end == std::string::npos)
				{
					pos = text.size();
					kind = token_kind::eof;
					SyntaxError("unfinished long comment");
				}
				pos = end + 2;
				continue;
			}
			return;
		}
	}

	void LexNumber()
	{
		const std::size_t start = pos;
		while (IsDigit(At(pos)) || At(pos) == '.')
			pos++;
		if (At(pos) == 'e' || At(pos) == 'E')
		{
			pos++;
			if (At(pos) == '+' || At(pos) == '-')
				pos++;
		}
		while (IsNameChar(At(pos)))
			pos++;
		kind = token_kind::number;
		token = std::string_view(text).substr(start, pos - start);
	}

	// Length of the symbol at pos: the two- and three-character operators, else one.
	std::size_t SymbolLength() const
	{
		const char c = At(pos);
		const char next = At(pos + 1);
		if (c == '.' && next == '.')
			return At(pos + 2) == '.' ? 3 : 2;
		if ((c == '^' && next == '^') || (c == '<' && next == '<') || (c == '>' && next == '>'))
			return 2;
		if (next == '=' && (c == '=' || c == '~' || c == '!' || c == '<' || c == '>'))
			return 2;
		return 1;
	}

	void Next()
	{
		Step();
		SkipBlanksAndComments();
		if (pos >= text.size())
		{
			kind = token_kind::eof;
			token = {};
			return;
		}
		const char c = text[pos];
		if (IsDigit(c))
			return LexNumber();
		const std::size_t start = pos;
		if (IsLetter(c))
		{
			while (IsNameChar(At(pos)))
				pos++;
			kind = token_kind::name;
		}
		else
		{
			pos += SymbolLength();
			kind = token_kind::symbol;
		}
		token = std::string_view(text).substr(start, pos - start);
	}

	void Expect(std::string_view word)
	{
		if (token != word)
			SyntaxError("'" + std::string(word) + "' expected");
		Next();
	}

	int32_t ConvertNumber() const
	{
		const std::string digits(token);
		const char *start = digits.c_str();
		char *end = nullptr;
		unsigned long long value = std::strtoull(start, &end, 10);
		if (*end == 'x' || *end == 'X')
			value = std::strtoull(start, &end, 16);
		if (*end != '\0' || end == start)
			SyntaxError("malformed number");
		return static_cast<int32_t>(static_cast<uint32_t>(value));
	}

	lua_value Resolve(std::string_view name) const
	{
		if (dead)
			return Number(0);
		const constant_t answer = DEH_ResolveConstant(name, true);
		if (answer.kind == constant_t::error)
			throw eval_failure{answer.message};
		return answer.kind == constant_t::value ? Number(answer.number) : lua_value{};
	}

	lua_value Simple()
	{
		lua_value v;
		if (kind == token_kind::number)
			v = Number(ConvertNumber());
		else if (kind == token_kind::name && (token == "nil" || token == "true" || token == "false"))
			v = token == "nil" ? lua_value{} : Boolean(token == "true");
		else if (kind == token_kind::name && !IsKeyword(token))
			v = Resolve(token);
		else if (Is('('))
		{
			Next();
			v = Expression();
			if (!Is(')'))
				SyntaxError("')' expected");
		}
		else
			SyntaxError("unexpected symbol");
		Next();
		if (Is('(') || Is('[') || Is('.') || Is(':') || Is('{'))
		{
			if (!dead)
				RuntimeError(std::string(Is('(') ? "attempt to call a " : "attempt to index a ") + TypeName(v) + " value");
			SyntaxError("unexpected symbol");
		}
		return v;
	}

	static bool IsKeyword(std::string_view word)
	{
		if (!std::islower(static_cast<unsigned char>(word[0])))
			return false; // every keyword is in lower case
		static const char *const keywords[] = {"and", "break", "continue", "do", "else", "elseif", "end", "false",
			"for", "function", "if", "in", "local", "nil", "not", "or", "repeat", "return", "then", "true", "until",
			"while"};
		for (const char *keyword : keywords)
			if (word == keyword)
				return true;
		return false;
	}

	op BinaryOperator() const
	{
		if (kind == token_kind::name)
			return token == "or" ? op::or_ : token == "and" ? op::and_ : op::none;
		if (kind != token_kind::symbol)
			return op::none;
		const char second = token.size() > 1 ? token[1] : '\0';
		switch (token[0])
		{
		case '<': return second == '<' ? op::shl : second == '=' ? op::le : op::lt;
		case '>': return second == '>' ? op::shr : second == '=' ? op::ge : op::gt;
		case '~': return second == '=' ? op::ne : op::none;
		case '!': return second == '=' ? op::ne : op::none;
		case '=': return second == '=' ? op::eq : op::none;
		case '.': return token == ".." ? op::concat : op::none;
		case '+': return op::add;
		case '-': return op::sub;
		case '&': return op::band;
		case '|': return op::bor;
		case '^': return second == '^' ? op::bxor : op::pow;
		case '*': return op::mul;
		case '/': return op::div;
		case '%': return op::mod;
		default: return op::none;
		}
	}

	int32_t Arithmetic(const lua_value &v) const
	{
		if (v.kind != lua_value::number)
			RuntimeError(std::string("attempt to perform arithmetic on a ") + TypeName(v) + " value");
		return v.n;
	}

	// u: 'n' for "not", else the operator's character.
	lua_value Unary(char u, const lua_value &v) const
	{
		if (dead)
			return Number(0);
		if (u == 'n')
			return Boolean(!IsTrue(v));
		if (u == '#')
			RuntimeError(std::string("attempt to get length of a ") + TypeName(v) + " value");
		const uint32_t a = static_cast<uint32_t>(Arithmetic(v));
		return Number(static_cast<int32_t>(u == '-' ? 0u - a : ~a));
	}

	static int32_t Power(int32_t a, int32_t b)
	{
		const float result = static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b)));
		if (std::isnan(result) || result >= 2147483648.0f || result < -2147483648.0f)
			return INT32_MIN;
		return static_cast<int32_t>(result);
	}

	lua_value Compare(op o, const lua_value &a, const lua_value &b) const
	{
		if (o == op::eq || o == op::ne)
			return Boolean((a.kind == b.kind && a.n == b.n) == (o == op::eq));
		if (a.kind != lua_value::number || b.kind != lua_value::number)
		{
			if (a.kind == b.kind)
				RuntimeError(std::string("attempt to compare two ") + TypeName(a) + " values");
			RuntimeError(std::string("attempt to compare ") + TypeName(a) + " with " + TypeName(b));
		}
		switch (o)
		{
		case op::lt: return Boolean(a.n < b.n);
		case op::gt: return Boolean(a.n > b.n);
		case op::le: return Boolean(a.n <= b.n);
		default: return Boolean(a.n >= b.n);
		}
	}

	lua_value Binary(op o, const lua_value &a, const lua_value &b) const
	{
		if (dead)
			return Number(0);
		if (o >= op::lt && o <= op::eq)
			return Compare(o, a, b);
		if (o == op::concat)
			RuntimeError(std::string("attempt to concatenate a ") + TypeName(a.kind != lua_value::number ? a : b) + " value");
		const int32_t x = Arithmetic(a);
		const int32_t y = Arithmetic(b);
		const uint32_t ux = static_cast<uint32_t>(x);
		const uint32_t uy = static_cast<uint32_t>(y);
		switch (o)
		{
		case op::add: return Number(static_cast<int32_t>(ux + uy));
		case op::sub: return Number(static_cast<int32_t>(ux - uy));
		case op::mul: return Number(static_cast<int32_t>(ux * uy));
		case op::band: return Number(static_cast<int32_t>(ux & uy));
		case op::bor: return Number(static_cast<int32_t>(ux | uy));
		case op::bxor: return Number(static_cast<int32_t>(ux ^ uy));
		case op::shl: return Number(static_cast<int32_t>(ux << (uy & 31)));
		case op::shr: return Number(static_cast<int32_t>(ux >> (uy & 31)));
		case op::pow: return Number(Power(x, y));
		case op::div:
			if (y == 0)
				RuntimeError("divide by zero error");
			return Number(static_cast<int32_t>(static_cast<int64_t>(x) / y));
		default:
			if (y == 0)
				RuntimeError("modulo by zero error");
			return Number(static_cast<int32_t>(static_cast<int64_t>(x) % y));
		}
	}

	lua_value Expression() { return Subexpression(0); }

	lua_value Subexpression(int limit)
	{
		if (++depth > kMaxNesting)
			SyntaxError("chunk has too many syntax levels");
		lua_value v;
		if ((kind == token_kind::name && token == "not") || Is('-') || Is('#') || Is('~') || Is('!'))
		{
			const char u = kind == token_kind::name ? 'n' : Is('!') ? '~' : token[0];
			Next();
			v = Unary(u, Subexpression(kUnaryPriority));
		}
		else
			v = Simple();
		for (op o = BinaryOperator(); o != op::none && Priority(o).left > limit; o = BinaryOperator())
		{
			Next();
			v = ApplyBinary(o, v, Priority(o).right);
		}
		depth--;
		return v;
	}

	// "and" and "or" leave their right side unevaluated when the left decides.
	lua_value ApplyBinary(op o, const lua_value &left, int right_priority)
	{
		if (o != op::and_ && o != op::or_)
			return Binary(o, left, Subexpression(right_priority));
		const bool decided = (o == op::and_) != IsTrue(left);
		dead += decided;
		const lua_value right = Subexpression(right_priority);
		dead -= decided;
		return decided ? left : right;
	}
};

// "return " and the text with each caret doubled, cut at the chunk limit.
std::string MathChunk(const char *text)
{
	std::string chunk = "return ";
	chunk.reserve(std::min(kChunkLimit, chunk.size() + 2 * std::strlen(text)));
	for (const char *c = text; *c && chunk.size() < kChunkLimit; c++)
	{
		chunk += *c;
		if (*c == '^')
			chunk += '^';
	}
	if (chunk.size() > kChunkLimit)
		chunk.resize(kChunkLimit);
	return chunk;
}
} // namespace

namespace
{
bool IsAsciiLetter(char c)
{
	return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// A text that is one upper-case name or a short decimal number, blanks around
// it allowed, evaluates without the parser to the same result.
bool EvalSimple(const char *text, int32_t *value, std::string *error)
{
	while (*text == ' ' || *text == '\t')
		text++;
	const char *end = text;
	const bool name = IsAsciiLetter(*text) && !(*text >= 'a' && *text <= 'z');
	while (IsAsciiLetter(*end) || (*end >= '0' && *end <= '9'))
		end++;
	const std::size_t length = static_cast<std::size_t>(end - text);
	for (const char *rest = end; *rest; rest++)
		if (*rest != ' ' && *rest != '\t')
			return false;
	if (length == 0 || length > 64)
		return false;
	if (!name)
	{
		if (length > 9 || !std::all_of(text, end, [](char c) { return c >= '0' && c <= '9'; }))
			return false;
		*value = static_cast<int32_t>(std::strtol(text, nullptr, 10));
		return true;
	}
	const constant_t answer = DEH_ResolveConstant(std::string_view(text, length), true);
	*value = answer.kind == constant_t::value ? answer.number : 0;
	if (answer.kind == constant_t::error)
		*error = answer.message;
	return true;
}
} // namespace

int32_t LUA_EvalMathEx(const char *text, std::string *error)
{
	error->clear();
	int32_t simple = 0;
	if (EvalSimple(text, &simple, error))
		return simple;
	try
	{
		return math_evaluator(MathChunk(text)).Run();
	}
	catch (const eval_failure &failure)
	{
		*error = failure.message;
		return 0;
	}
}

int32_t LUA_EvalMath(const char *text)
{
	std::string error;
	const int32_t value = LUA_EvalMathEx(text, &error);
	if (!error.empty())
		CONS_Alert(ALERT_WARNING, "%s%s", error.c_str(), error.back() == '\n' ? "" : "\n");
	return value;
}

// Stand-in: the real one invalidates the level's script userdata; this one only notes the call.
void LUA_InvalidateLevel()
{
	CallTrace_Note("LUA_InvalidateLevel");
}

// Stand-in: the real one runs a script hook with a number; this one only notes the call.
void LUA_HookInt(int32_t, const char *)
{
	CallTrace_Note("LUA_HookInt");
}

std::vector<std::string> lua_hookspecialexecute_calls;

// Stand-in: the real one calls every script function hooked on that name;
// scripts do not run yet, so this records the name.
void LUA_HookSpecialExecute(activator_t *, int32_t *, char **stringargs)
{
	lua_hookspecialexecute_calls.emplace_back(stringargs[0]);
}
