/*
 * Turns the text form into the bytes of an ACS module, and module bytes into a listing. Assemble
 * works in two stages: Parser reads the source line by line into a Source, then Writer lays out
 * the code, which fixes every label's offset, emits it, adds chunks or a directory and applies the
 * edits last. The split lets an operand name a label defined further down. Sizes counted in the
 * layout have to equal the bytes emitted, or labels and script offsets point to the wrong place.
 * Dump goes the other way, through a MemoryEnvironment that holds the one module.
 */
#include "acsasm/acsasm.h"

#include <cctype>
#include <cstring>
#include <optional>

#include "acs/vm/error.h"
#include "acs/vm/listing.h"
#include "acs/vm/pcodes.h"

namespace yrvo::acsasm
{

namespace vm = acs::vm;

namespace
{

// The quoted flag separates names from words and numbers: a 5 in quotes is refused where a number
// is needed, and a bare word is refused where a name is.
struct Token
{
	std::string text;
	bool quoted = false;
};

// The two compatibility forms carry both chunks and an ACS0 directory. kACSe and kCompatCompressed
// also shorten the code itself, see Writer::instructionSize.
enum class Form
{
	kACS0,
	kACSE,
	kACSe,
	kCompat,
	kCompatCompressed
};

struct Operand
{
	// Not read when label is set; Writer::resolve then supplies the offset, once all bodies are
	// laid out.
	int64_t value = 0;
	std::string label; // non-empty: the label's offset
};

struct Item // one line of code
{
	// Kept for errors that show up after parsing, when the writer resolves labels and checks
	// operand ranges.
	int line = 0;
	enum Kind
	{
		kInstruction,
		kBytes,
		kLabel
	} kind = kInstruction;
	uint32_t opcode = 0;
	// One letter for each operand, which sets its width in the code. A lone P stands for a count
	// byte followed by that many single bytes.
	std::string operandKinds;
	std::vector<Operand> operands;
	std::vector<uint8_t> bytes;
	std::string label;
};

struct Body
{
	std::vector<Item> items;
	// Counted from the start of the module and set by layoutBodies; an imported function keeps 0.
	uint32_t offset = 0;
};

struct Script
{
	int32_t number = 0;
	std::string name; // non-empty: named
	bool named = false;
	uint32_t type = 0, args = 0, flags = 0;
	// Unset writes no SVCT entry, while a given 0 does write one.
	std::optional<uint32_t> locals;
	Body body;
};

struct Function
{
	std::string name;
	uint32_t args = 0, locals = 0;
	bool returns = false, imported = false;
	Body body;
};

struct Var
{
	uint32_t number = 0;
	int32_t value = 0;
	bool string = false;
	// Unset means not exported, which is different from an export with an empty name.
	std::optional<std::string> exported;
};

struct Array
{
	uint32_t number = 0, size = 0;
	std::vector<int32_t> values;
	std::vector<uint8_t> tags;
	bool string = false;
	std::optional<std::string> exported;
};

struct Edit
{
	enum
	{
		kCut,
		kPatch,
		kAppend
	} kind;
	// For kCut this is the length to keep; kAppend leaves it at 0.
	uint64_t offset = 0;
	std::vector<uint8_t> bytes;
};

// All that the parser gathers, each list in source order. The order matters: strings are written
// in it, named scripts are numbered by it, and edits are applied in it.
struct Source
{
	Form form = Form::kACSE;
	bool library = false, encrypt = false;
	std::vector<std::string> loads, strings;
	std::vector<Script> scripts;
	std::vector<Function> functions;
	std::vector<Var> vars;
	std::vector<Array> arrays;
	std::vector<std::pair<uint32_t, std::string>> importVars;
	struct ImportArray
	{
		uint32_t number, size;
		std::string name;
	};
	std::vector<ImportArray> importArrays;
	std::vector<Operand> jumps;
	std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks;
	std::vector<Edit> edits;
};

std::vector<Token> Tokenize(const std::string &line, int number)
{
	std::vector<Token> tokens;
	for (std::size_t i = 0; i < line.size();)
	{
		const char c = line[i];
		// Reached between tokens, so a semicolon inside quotes is plain text and does not start a
		// comment.
		if (c == ';')
			break;
		if (std::isspace(static_cast<unsigned char>(c)))
		{
			i++;
			continue;
		}
		Token token;
		if (c == '"')
		{
			token.quoted = true;
			i++;
			for (;;)
			{
				if (i >= line.size())
					throw AsmError(number, "unterminated text");
				char d = line[i++];
				if (d == '"')
					break;
				// A backslash takes the next character with it, so \" does not end the text. An
				// escape not listed here gives the character itself, which covers \" and \\.
				if (d == '\\' && i < line.size())
				{
					const char e = line[i++];
					switch (e)
					{
					case 'n': d = '\n'; break;
					case 't': d = '\t'; break;
					case '0': d = '\0'; break;
					case 'x':
					{
						if (i + 2 > line.size())
							throw AsmError(number, "bad \\x escape");
						d = static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16));
						i += 2;
						break;
					}
					default: d = e;
					}
				}
				token.text.push_back(d);
			}
		}
		else
		{
			// A quote or semicolon ends a bare word even without a space before it: ab"cd" gives
			// the bare ab and then the quoted cd.
			while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != ';' &&
				line[i] != '"')
				token.text.push_back(line[i++]);
		}
		tokens.push_back(std::move(token));
	}
	return tokens;
}

std::optional<int64_t> Number(const std::string &text)
{
	if (text.empty())
		return std::nullopt;
	std::size_t used = 0;
	try
	{
		// Base 0 goes by the prefix: 0x10 is 16, 010 is 8 and 10 is ten. The used count has to
		// reach the end of the text, so 12ab is no number instead of 12.
		const long long value = std::stoll(text, &used, 0);
		if (used != text.size())
			return std::nullopt;
		return value;
	}
	catch (...)
	{
		// stoll throws for text without digits and for values beyond 64 bits. Both come back as no
		// number, which lets operand go on to try the text as a label.
		return std::nullopt;
	}
}

class Parser
{
public:
	Source parse(std::string_view text)
	{
		std::size_t start = 0;
		int number = 0;
		// With <=, an empty source or a final newline gives one more empty line, which statement
		// ignores.
		while (start <= text.size())
		{
			const std::size_t end = text.find('\n', start);
			const std::string line(
				text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
			line_ = ++number;
			statement(Tokenize(line, number));
			if (end == std::string_view::npos)
				break;
			start = end + 1;
		}
		// The result is moved out, so one Parser serves one parse.
		return std::move(src_);
	}

private:
	[[noreturn]] void fail(const std::string &why) const { throw AsmError(line_, why); }

	int64_t num(const std::vector<Token> &t, std::size_t i, const char *what) const
	{
		if (i >= t.size())
			fail(std::string("missing ") + what);
		const std::optional<int64_t> value = Number(t[i].text);
		if (!value || t[i].quoted)
			fail(std::string("bad ") + what + " \"" + t[i].text + "\"");
		return *value;
	}
	const std::string &text(const std::vector<Token> &t, std::size_t i, const char *what) const
	{
		if (i >= t.size() || !t[i].quoted)
			fail(std::string("missing ") + what + " in quotes");
		return t[i].text;
	}
	uint8_t hexbyte(const std::string &word) const
	{
		const std::optional<int64_t> value = Number("0x" + word);
		if (!value || *value < 0 || *value > 255 || word.size() > 2)
			fail("bad byte \"" + word + "\"");
		return static_cast<uint8_t>(*value);
	}
	std::vector<uint8_t> hexbytes(const std::vector<Token> &t, std::size_t from) const
	{
		std::vector<uint8_t> bytes;
		for (std::size_t i = from; i < t.size(); i++)
		{
			// An odd length is refused, so a lone digit needs its zero: 0A, not A. The word 0A1B
			// gives the two bytes 0A and 1B.
			std::string word = t[i].text;
			// Words of more than two digits are read two digits at a time.
			if (word.size() % 2 != 0)
				fail("bad bytes \"" + word + "\"");
			for (std::size_t k = 0; k < word.size(); k += 2)
				bytes.push_back(hexbyte(word.substr(k, 2)));
		}
		return bytes;
	}
	Operand operand(const Token &t) const
	{
		Operand o;
		// Numbers are tried first; what remains has to start with a letter or underscore to be a
		// label. The label need not exist yet, since it is looked up when the code is written.
		if (const std::optional<int64_t> value = Number(t.text); value && !t.quoted)
			o.value = *value;
		else if (!t.quoted && !t.text.empty() &&
			(std::isalpha(static_cast<unsigned char>(t.text[0])) || t.text[0] == '_'))
			o.label = t.text;
		else
			fail("bad operand \"" + t.text + "\"");
		return o;
	}
	Body *body()
	{
		// Null before the first script or function and after an imported function, which has no
		// code of its own.
		if (!body_)
			fail("code outside a script or function");
		return body_;
	}

	void statement(const std::vector<Token> &t)
	{
		if (t.empty())
			return;
		const std::string &word = t[0].text;
		if (t[0].quoted)
			fail("a statement starts with a word");
		// A label stands alone on its line and is tested before the keywords, so a label may share
		// a keyword's name.
		if (word.size() > 1 && word.back() == ':' && t.size() == 1)
		{
			Item item;
			item.line = line_;
			item.kind = Item::kLabel;
			item.label = word.substr(0, word.size() - 1);
			body()->items.push_back(item);
			return;
		}
		if (word == "format")
		{
			if (t.size() < 2)
				fail("missing format");
			const std::string &f = t[1].text;
			if (f == "acs0")
				src_.form = Form::kACS0;
			else if (f == "acse")
				src_.form = Form::kACSE;
			else if (f == "acse-compressed")
				src_.form = Form::kACSe;
			else if (f == "compat")
				src_.form = Form::kCompat;
			else if (f == "compat-compressed")
				src_.form = Form::kCompatCompressed;
			else
				fail("unknown format \"" + f + "\"");
		}
		else if (word == "library")
			src_.library = true;
		else if (word == "encrypt")
			src_.encrypt = true;
		else if (word == "load")
			src_.loads.push_back(text(t, 1, "library name"));
		else if (word == "string")
			src_.strings.push_back(text(t, 1, "string"));
		else if (word == "script")
			scriptLine(t);
		else if (word == "function")
			functionLine(t);
		else if (word == "mapvar")
			varLine(t);
		else if (word == "array")
			arrayLine(t);
		else if (word == "importvar")
			src_.importVars.push_back({static_cast<uint32_t>(num(t, 1, "variable")), text(t, 2, "name")});
		else if (word == "importarray")
			src_.importArrays.push_back({static_cast<uint32_t>(num(t, 1, "array")),
				static_cast<uint32_t>(num(t, 2, "size")), text(t, 3, "name")});
		else if (word == "jump")
		{
			if (t.size() < 2)
				fail("missing jump target");
			src_.jumps.push_back(operand(t[1]));
		}
		else if (word == "chunk")
		{
			const std::string &id = text(t, 1, "chunk id");
			// Writer::chunk copies four characters from the id without checking its length, so the
			// length is settled here.
			if (id.size() != 4)
				fail("a chunk id has four characters");
			src_.chunks.push_back({id, hexbytes(t, 2)});
		}
		else if (word == "cut")
			src_.edits.push_back({Edit::kCut, static_cast<uint64_t>(num(t, 1, "length")), {}});
		else if (word == "patch")
			src_.edits.push_back({Edit::kPatch, static_cast<uint64_t>(num(t, 1, "offset")), hexbytes(t, 2)});
		else if (word == "append")
			src_.edits.push_back({Edit::kAppend, 0, hexbytes(t, 1)});
		else if (word == "bytes")
		{
			Item item;
			item.line = line_;
			item.kind = Item::kBytes;
			item.bytes = hexbytes(t, 1);
			body()->items.push_back(item);
		}
		else
			instruction(t);
	}

	void instruction(const std::vector<Token> &t)
	{
		Item item;
		item.line = line_;
		std::size_t first = 1;
		const vm::PCode *code = nullptr;
		if (t[0].text == "pcode")
		{
			const int64_t n = num(t, 1, "p-code number");
			if (n < 0 || n > 0xFFFF + 240)
				fail("p-code number out of range");
			item.opcode = static_cast<uint32_t>(n);
			// FindPCode may know the number, in which case its own operand kinds apply just as if
			// the name had been written.
			code = vm::FindPCode(item.opcode);
			first = 2;
			// A number not named here takes words as its operands.
			item.operandKinds = code ? std::string(code->operands) : std::string(t.size() - first, 'W');
		}
		else
		{
			code = vm::FindPCode(t[0].text);
			if (!code)
				fail("unknown p-code \"" + t[0].text + "\"");
			item.opcode = code->number;
			item.operandKinds = code->operands;
		}
		for (std::size_t i = first; i < t.size(); i++)
			item.operands.push_back(operand(t[i]));
		// A P list may be of any length that its one count byte can hold. For the other kinds the
		// number of letters fixes the number of operands.
		if (item.operandKinds == "P")
		{
			if (item.operands.size() > 255)
				fail("more than 255 bytes");
		}
		else if (item.operands.size() != item.operandKinds.size())
			fail(std::to_string(item.operandKinds.size()) + " operands expected, " +
				std::to_string(item.operands.size()) + " given");
		body()->items.push_back(item);
	}

	void scriptLine(const std::vector<Token> &t)
	{
		Script s;
		if (t.size() < 2)
			fail("missing script number or name");
		if (t[1].quoted)
		{
			s.named = true;
			s.name = t[1].text;
		}
		else
			s.number = static_cast<int32_t>(num(t, 1, "script number"));
		// Words after the number or name come in pairs of key and value, hence the step of two; a
		// key without its value fails in num or in the check for flags.
		for (std::size_t i = 2; i < t.size(); i += 2)
		{
			const std::string &key = t[i].text;
			if (key == "type")
				s.type = static_cast<uint32_t>(num(t, i + 1, "type"));
			else if (key == "args")
				s.args = static_cast<uint32_t>(num(t, i + 1, "argument count"));
			else if (key == "locals")
				s.locals = static_cast<uint32_t>(num(t, i + 1, "local count"));
			else if (key == "flags")
			{
				if (i + 1 >= t.size())
					fail("missing flags");
				const std::string &flags = t[i + 1].text;
				// A number replaces the flags set so far, while names are or-ed in, so
				// net,clientside sets both bits. Empty pieces between commas are passed over.
				if (const std::optional<int64_t> n = Number(flags))
					s.flags = static_cast<uint32_t>(*n);
				else
				{
					std::size_t at = 0;
					while (at <= flags.size())
					{
						const std::size_t comma = flags.find(',', at);
						const std::string flag = flags.substr(at, comma == std::string::npos ? comma : comma - at);
						if (flag == "net")
							s.flags |= vm::kScriptFlagNet;
						else if (flag == "clientside")
							s.flags |= vm::kScriptFlagClientside;
						else if (!flag.empty())
							fail("unknown flag \"" + flag + "\"");
						if (comma == std::string::npos)
							break;
						at = comma + 1;
					}
				}
			}
			else
				fail("unknown script word \"" + key + "\"");
		}
		src_.scripts.push_back(std::move(s));
		// The pointer is taken after the push, because growing the vector may move its elements.
		// It stays valid until the next script line, which sets it anew.
		body_ = &src_.scripts.back().body;
	}

	void functionLine(const std::vector<Token> &t)
	{
		Function f;
		f.name = text(t, 1, "function name");
		// Unlike script words, some of these stand alone, so the ones with a value step over it
		// themselves with ++i.
		for (std::size_t i = 2; i < t.size(); i++)
		{
			const std::string &key = t[i].text;
			if (key == "args")
				f.args = static_cast<uint32_t>(num(t, ++i, "argument count"));
			else if (key == "locals")
				f.locals = static_cast<uint32_t>(num(t, ++i, "local count"));
			else if (key == "returns")
				f.returns = true;
			else if (key == "import")
				f.imported = true;
			else
				fail("unknown function word \"" + key + "\"");
		}
		src_.functions.push_back(std::move(f));
		// Null for an import makes body() refuse any code that follows it, up to the next script
		// or function.
		body_ = src_.functions.back().imported ? nullptr : &src_.functions.back().body;
	}

	void varLine(const std::vector<Token> &t)
	{
		Var v;
		v.number = static_cast<uint32_t>(num(t, 1, "variable"));
		for (std::size_t i = 2; i < t.size(); i++)
		{
			const std::string &key = t[i].text;
			if (key == "=")
				v.value = static_cast<int32_t>(num(t, ++i, "value"));
			else if (key == "string")
				v.string = true;
			else if (key == "export")
				v.exported = text(t, ++i, "export name");
			else
				fail("unknown mapvar word \"" + key + "\"");
		}
		src_.vars.push_back(v);
	}

	void arrayLine(const std::vector<Token> &t)
	{
		Array a;
		a.number = static_cast<uint32_t>(num(t, 1, "array"));
		a.size = static_cast<uint32_t>(num(t, 2, "size"));
		int mode = 0; // 1: values, 2: tags
		// A bare = or tags switches what the following numbers are, and string or export ends the
		// list. For example, array 2 3 = 5 6 tags 1 string gives the values 5 and 6 and the tag 1.
		for (std::size_t i = 3; i < t.size(); i++)
		{
			const std::string &key = t[i].text;
			if (key == "=")
				mode = 1;
			else if (key == "tags")
				mode = 2;
			else if (key == "string")
			{
				a.string = true;
				mode = 0;
			}
			else if (key == "export")
			{
				a.exported = text(t, ++i, "export name");
				mode = 0;
			}
			else if (mode == 1)
				a.values.push_back(static_cast<int32_t>(num(t, i, "value")));
			else if (mode == 2)
				a.tags.push_back(static_cast<uint8_t>(num(t, i, "tag")));
			else
				fail("unknown array word \"" + key + "\"");
		}
		src_.arrays.push_back(std::move(a));
	}

	Source src_;
	Body *body_ = nullptr;
	int line_ = 0;
};

// ----------------------------------------------------------------- writing

class Writer
{
public:
	// Holds a reference and writes body offsets into the source, so the Source has to outlive the
	// Writer.
	explicit Writer(Source &src) : s_(src) {}
	std::vector<uint8_t> write();

private:
	bool compressed() const { return s_.form == Form::kACSe || s_.form == Form::kCompatCompressed; }
	bool chunked() const { return s_.form != Form::kACS0; }

	// Appends the lowest byte first on any host: 0x01020304 becomes 04 03 02 01.
	void word(uint32_t v)
	{
		for (int i = 0; i < 4; i++)
			out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
	}
	// Overwrites four bytes already written; used for the header word at offset 4, whose value is
	// known once the code is out.
	void setWord(std::size_t at, uint32_t v)
	{
		for (int i = 0; i < 4; i++)
			out_[at + i] = static_cast<uint8_t>(v >> (8 * i));
	}
	// Keeps the low bytes of v, so a negative number cast to unsigned comes out in two's
	// complement.
	static void put(std::vector<uint8_t> &b, uint64_t v, int bytes)
	{
		for (int i = 0; i < bytes; i++)
			b.push_back(static_cast<uint8_t>(v >> (8 * i)));
	}
	static void putText(std::vector<uint8_t> &b, const std::string &text)
	{
		b.insert(b.end(), text.begin(), text.end());
		b.push_back(0);
	}

	std::size_t instructionSize(const Item &item) const;
	void layoutBodies();
	void emit(const Body &body, int64_t bodyline);
	// Valid for labels after layoutBodies has run. Labels are offsets from the start of the
	// module, not from the start of their body.
	int64_t resolve(const Operand &o, int line) const
	{
		if (o.label.empty())
			return o.value;
		const auto it = labels_.find(o.label);
		if (it == labels_.end())
			throw AsmError(line, "unknown label \"" + o.label + "\"");
		return it->second;
	}
	// The size word counts the data alone, without the eight bytes of id and size.
	void chunk(const char *id, const std::vector<uint8_t> &data)
	{
		out_.insert(out_.end(), id, id + 4);
		word(static_cast<uint32_t>(data.size()));
		out_.insert(out_.end(), data.begin(), data.end());
	}
	// A count, one offset per name, then the names with their zero bytes. Offsets count from the
	// start of the chunk data: for ab and c they are 12 and 15, after the count and two offsets.
	static std::vector<uint8_t> names(const std::vector<std::string> &list)
	{
		std::vector<uint8_t> b;
		put(b, list.size(), 4);
		uint32_t at = static_cast<uint32_t>(4 + 4 * list.size());
		for (const std::string &name : list)
		{
			put(b, at, 4);
			at += static_cast<uint32_t>(name.size() + 1);
		}
		for (const std::string &name : list)
			putText(b, name);
		return b;
	}
	void writeChunks();

	Source &s_;
	std::vector<uint8_t> out_;
	// One table for the whole module, so a label can be used from another body but not defined in
	// two.
	std::map<std::string, uint32_t> labels_;
};

// Has to give exactly what emit writes for the same item. Opcode 300 with the kinds BW takes 2 + 1
// + 4 = 7 bytes compressed and 4 + 4 + 4 = 12 otherwise. The kind b takes one byte in either form.
std::size_t Writer::instructionSize(const Item &item) const
{
	if (item.kind == Item::kBytes)
		return item.bytes.size();
	if (item.kind == Item::kLabel)
		return 0;
	std::size_t size = compressed() ? (item.opcode >= 240 ? 2 : 1) : 4;
	if (item.operandKinds == "P")
		return size + 1 + item.operands.size();
	for (const char kind : item.operandKinds)
		size += kind == 'b' ? 1 : !compressed() ? 4 : kind == 'B' ? 1 : kind == 'H' ? 2 : 4;
	return size;
}

// Gives each body its offset and each label its place before any byte is written. The order,
// scripts first and then the functions that are not imported, has to be the one write emits them
// in.
void Writer::layoutBodies()
{
	// Code starts after the four magic bytes and the header word.
	uint32_t at = 8;
	auto place = [&](Body &body) {
		body.offset = at;
		for (const Item &item : body.items)
		{
			// A label takes the offset of the item after it and adds no size itself; emplace fails
			// on a name already in the table.
			if (item.kind == Item::kLabel && !labels_.emplace(item.label, at).second)
				throw AsmError(item.line, "label \"" + item.label + "\" defined twice");
			at += static_cast<uint32_t>(instructionSize(item));
		}
	};
	for (Script &script : s_.scripts)
		place(script.body);
	for (Function &f : s_.functions)
		if (!f.imported)
			place(f.body);
}

void Writer::emit(const Body &body, int64_t)
{
	for (const Item &item : body.items)
	{
		if (item.kind == Item::kLabel)
			continue;
		if (item.kind == Item::kBytes)
		{
			out_.insert(out_.end(), item.bytes.begin(), item.bytes.end());
			continue;
		}
		if (!compressed())
			word(item.opcode);
		else if (item.opcode < 240)
			out_.push_back(static_cast<uint8_t>(item.opcode));
		else
		{
			// Opcodes from 240 take two bytes when compressed: 300 is 60 above 240 and gives 240,
			// 60, while 500 is 260 above and gives 241, 4.
			out_.push_back(static_cast<uint8_t>(240 + ((item.opcode - 240) >> 8)));
			out_.push_back(static_cast<uint8_t>((item.opcode - 240) & 0xFF));
		}
		auto value = [&](const Operand &o, int bytes) {
			const int64_t v = resolve(o, item.line);
			// Narrow operands may be meant as signed or unsigned, so one byte takes -128 to 255
			// and two bytes take -32768 to 65535. Four-byte operands are not checked and keep
			// their low 32 bits.
			if (bytes < 4 && (v < -(int64_t(1) << (8 * bytes - 1)) || v >= (int64_t(1) << (8 * bytes))))
				throw AsmError(item.line,
					"operand " + std::to_string(v) + " does not fit in " + std::to_string(bytes) + " byte" +
						(bytes > 1 ? "s" : ""));
			put(out_, static_cast<uint64_t>(v), bytes);
		};
		if (item.operandKinds == "P")
		{
			// The count byte comes first and is the extra 1 in instructionSize.
			out_.push_back(static_cast<uint8_t>(item.operands.size()));
			for (const Operand &o : item.operands)
				value(o, 1);
			continue;
		}
		for (std::size_t i = 0; i < item.operands.size(); i++)
		{
			const char kind = item.operandKinds[i];
			value(item.operands[i], kind == 'b' ? 1 : !compressed() ? 4 : kind == 'B' ? 1 : kind == 'H' ? 2 : 4);
		}
	}
}

void Writer::writeChunks()
{
	std::vector<std::string> scriptNames;
	if (!s_.scripts.empty())
	{
		std::vector<uint8_t> b;
		for (const Script &script : s_.scripts)
		{
			int32_t number = script.number;
			if (script.named)
			{
				// Named scripts get -1, -2 and so on in source order: for "A", 5, "B" the numbers
				// are -1, 5 and -2. SNAM lists the names in that same order, so the two stay in
				// step.
				scriptNames.push_back(script.name);
				number = -static_cast<int32_t>(scriptNames.size());
			}
			put(b, static_cast<uint16_t>(number), 2);
			put(b, script.type, 1);
			put(b, script.args, 1);
			put(b, script.body.offset, 4);
		}
		chunk("SPTR", b);
	}
	// Works out again the number that SPTR gave a script, so both have to count alike. It compares
	// addresses, so it needs a reference to an element of s_.scripts, not to a copy.
	auto numberOf = [&](const Script &script) {
		if (!script.named)
			return script.number;
		int32_t n = 0;
		for (const Script &other : s_.scripts)
		{
			if (other.named)
				n--;
			if (&other == &script)
				break;
		}
		return n;
	};
	{
		std::vector<uint8_t> flags, vars;
		for (const Script &script : s_.scripts)
		{
			if (script.flags)
			{
				// The cast to 16 bits keeps negative numbers in two's complement, so -1 is written
				// as FF FF, as in SPTR.
				put(flags, static_cast<uint16_t>(numberOf(script)), 2);
				put(flags, script.flags, 2);
			}
			if (script.locals)
			{
				put(vars, static_cast<uint16_t>(numberOf(script)), 2);
				put(vars, *script.locals, 2);
			}
		}
		if (!flags.empty())
			chunk("SFLG", flags);
		if (!vars.empty())
			chunk("SVCT", vars);
	}
	if (!scriptNames.empty())
		chunk("SNAM", names(scriptNames));
	if (!s_.strings.empty())
	{
		std::vector<uint8_t> b;
		put(b, 0, 4);
		put(b, s_.strings.size(), 4);
		put(b, 0, 4);
		// Strings follow the three header words and one offset word each: for hi and x the offsets
		// are 20 and 23.
		uint32_t at = static_cast<uint32_t>(12 + 4 * s_.strings.size());
		std::vector<uint32_t> offsets;
		for (const std::string &text : s_.strings)
		{
			put(b, at, 4);
			offsets.push_back(at);
			at += static_cast<uint32_t>(text.size() + 1);
		}
		for (std::size_t i = 0; i < s_.strings.size(); i++)
		{
			const std::string &text = s_.strings[i];
			if (!s_.encrypt)
			{
				putText(b, text);
				continue;
			}
			// The key depends on the string's offset in the chunk data and goes up by one every
			// two bytes. A single string starts at 16, where the key is 240: hi becomes 98 99 F1
			// in hex, the last byte being the zero terminator, which is encoded too.
			const uint8_t key = static_cast<uint8_t>(offsets[i] * 157135u);
			for (std::size_t k = 0; k <= text.size(); k++)
				b.push_back(static_cast<uint8_t>(
					(k < text.size() ? static_cast<uint8_t>(text[k]) : 0) ^ static_cast<uint8_t>(key + k / 2)));
		}
		chunk(s_.encrypt ? "STRE" : "STRL", b);
	}
	if (!s_.functions.empty())
	{
		std::vector<uint8_t> b;
		std::vector<std::string> list;
		for (const Function &f : s_.functions)
		{
			put(b, f.args, 1);
			put(b, f.locals, 1);
			put(b, f.returns ? 1 : 0, 1);
			put(b, 0, 1);
			// Imports keep their place in the table with offset 0, so FUNC and FNAM have one entry
			// for each function in the same order.
			put(b, f.imported ? 0 : f.body.offset, 4);
			list.push_back(f.name);
		}
		chunk("FUNC", b);
		chunk("FNAM", names(list));
	}
	{
		// One MINI from the lowest to the highest variable with a value.
		std::optional<uint32_t> low, high;
		for (const Var &v : s_.vars)
			if (v.value != 0)
			{
				low = low ? std::min(*low, v.number) : v.number;
				high = high ? std::max(*high, v.number) : v.number;
			}
		if (low)
		{
			std::vector<uint8_t> b;
			put(b, *low, 4);
			// Gaps are written as 0 and a later mapvar line for the same number wins. With 3 = 7
			// and 5 = 9 the data is 3, then 7, 0, 9. If all values are 0 there is no chunk.
			for (uint32_t n = *low; n <= *high; n++)
			{
				int32_t value = 0;
				for (const Var &v : s_.vars)
					if (v.number == n)
						value = v.value;
				put(b, static_cast<uint32_t>(value), 4);
			}
			chunk("MINI", b);
		}
	}
	if (!s_.arrays.empty())
	{
		std::vector<uint8_t> b;
		for (const Array &a : s_.arrays)
		{
			put(b, a.number, 4);
			put(b, a.size, 4);
		}
		chunk("ARAY", b);
		for (const Array &a : s_.arrays)
			if (!a.values.empty())
			{
				// Values start at element 0, and just those given are written.
				std::vector<uint8_t> init;
				put(init, a.number, 4);
				for (const int32_t v : a.values)
					put(init, static_cast<uint32_t>(v), 4);
				chunk("AINI", init);
			}
		for (const Array &a : s_.arrays)
			if (!a.tags.empty())
			{
				// The data opens with a zero byte, then the array number and one byte for each
				// tag.
				std::vector<uint8_t> tags{0};
				put(tags, a.number, 4);
				tags.insert(tags.end(), a.tags.begin(), a.tags.end());
				chunk("ATAG", tags);
			}
	}
	{
		std::vector<uint8_t> mstr, astr;
		for (const Var &v : s_.vars)
			if (v.string)
				put(mstr, v.number, 4);
		for (const Array &a : s_.arrays)
			if (a.string)
				put(astr, a.number, 4);
		if (!mstr.empty())
			chunk("MSTR", mstr);
		if (!astr.empty())
			chunk("ASTR", astr);
	}
	{
		// MEXP: name i for map variable (or array) i; gaps are empty names.
		std::vector<std::string> list;
		// Variables and arrays share one numbering here, and arrays are added last, so an array's
		// name replaces that of a variable with the same number. Exports at 0 and 2 give three
		// names, the middle one empty.
		auto add = [&](uint32_t number, const std::string &name) {
			if (list.size() <= number)
				list.resize(number + 1);
			list[number] = name;
		};
		for (const Var &v : s_.vars)
			if (v.exported)
				add(v.number, *v.exported);
		for (const Array &a : s_.arrays)
			if (a.exported)
				add(a.number, *a.exported);
		if (!list.empty())
			chunk("MEXP", names(list));
	}
	if (!s_.importVars.empty())
	{
		// Unlike AIMP below, this chunk has no count: number and name pairs run on to its end.
		std::vector<uint8_t> b;
		for (const auto &[number, name] : s_.importVars)
		{
			put(b, number, 4);
			putText(b, name);
		}
		chunk("MIMP", b);
	}
	if (!s_.importArrays.empty())
	{
		std::vector<uint8_t> b;
		put(b, s_.importArrays.size(), 4);
		for (const Source::ImportArray &a : s_.importArrays)
		{
			put(b, a.number, 4);
			put(b, a.size, 4);
			putText(b, a.name);
		}
		chunk("AIMP", b);
	}
	if (!s_.loads.empty())
	{
		std::vector<uint8_t> b;
		for (const std::string &name : s_.loads)
			putText(b, name);
		chunk("LOAD", b);
	}
	if (s_.library)
		chunk("ALIB", {});
	if (!s_.jumps.empty())
	{
		std::vector<uint8_t> b;
		for (const Operand &o : s_.jumps)
			put(b, static_cast<uint64_t>(resolve(o, 0)), 4);
		chunk("JUMP", b);
	}
	// Last, and written as given, so a source can repeat an id already written above.
	for (const auto &[id, data] : s_.chunks)
		chunk(id.c_str(), data);
}

std::vector<uint8_t> Writer::write()
{
	if (s_.form == Form::kACS0)
	{
		auto refuse = [](const char *what) { throw AsmError(0, std::string("format acs0 has no ") + what); };
		if (s_.library || !s_.loads.empty())
			refuse("libraries");
		if (!s_.functions.empty())
			refuse("functions");
		if (!s_.vars.empty() || !s_.arrays.empty() || !s_.importVars.empty() || !s_.importArrays.empty())
			refuse("map variables");
		if (!s_.chunks.empty() || !s_.jumps.empty() || s_.encrypt)
			refuse("chunks");
		for (const Script &script : s_.scripts)
			if (script.named || script.flags || script.locals)
				refuse("named scripts, flags or local counts");
	}
	layoutBodies();
	const char *magic = s_.form == Form::kACSE ? "ACSE" : s_.form == Form::kACSe ? "ACSe" : "ACS\0";
	// The length is given outright because the ACS magic ends in a zero byte that belongs to it.
	out_.insert(out_.end(), magic, magic + 4);
	// A placeholder for the offset of the directory or of the chunks, filled in by setWord once it
	// is known.
	word(0);
	for (const Script &script : s_.scripts)
		emit(script.body, 0);
	for (const Function &f : s_.functions)
		if (!f.imported)
			emit(f.body, 0);
	// The ACS0 directory: script entries, then string offsets. Named scripts are left out, as
	// number and type share one word here: script 5 of type 1 is 1005.
	auto acs0Directory = [&](bool strings, const std::vector<uint32_t> &stringOffsets) {
		std::vector<const Script *> numbered;
		for (const Script &script : s_.scripts)
			if (!script.named)
				numbered.push_back(&script);
		word(static_cast<uint32_t>(numbered.size()));
		for (const Script *script : numbered)
		{
			word(script->type * 1000 + static_cast<uint32_t>(script->number));
			word(script->body.offset);
			word(script->args);
		}
		word(strings ? static_cast<uint32_t>(stringOffsets.size()) : 0);
		if (strings)
			for (const uint32_t at : stringOffsets)
				word(at);
	};
	if (s_.form == Form::kACS0)
	{
		std::vector<uint32_t> offsets;
		for (const std::string &text : s_.strings)
		{
			// Offsets count from the start of the module and are taken before each text goes out.
			offsets.push_back(static_cast<uint32_t>(out_.size()));
			putText(out_, text);
		}
		setWord(4, static_cast<uint32_t>(out_.size()));
		acs0Directory(true, offsets);
	}
	else if (s_.form == Form::kACSE || s_.form == Form::kACSe)
	{
		setWord(4, static_cast<uint32_t>(out_.size()));
		writeChunks();
	}
	else
	{
		const uint32_t chunks = static_cast<uint32_t>(out_.size());
		writeChunks();
		// The chunk offset and the tag have to be the eight bytes right before the directory, with
		// the header word pointing just past them. This is how a module with an ACS0 header leads
		// on to its chunks.
		word(chunks);
		const char *tag = s_.form == Form::kCompat ? "ACSE" : "ACSe";
		out_.insert(out_.end(), tag, tag + 4);
		setWord(4, static_cast<uint32_t>(out_.size()));
		// The directory lists no strings; in this layout they are in the STRL or STRE chunk.
		acs0Directory(false, {});
	}
	// Edits work on the finished bytes in source order, so each sees the result of those before
	// it. Offsets and sizes written earlier are not adjusted.
	for (const Edit &edit : s_.edits)
	{
		if (edit.kind == Edit::kCut)
		{
			// Cutting never lengthens the module.
			if (edit.offset < out_.size())
				out_.resize(edit.offset);
		}
		else if (edit.kind == Edit::kAppend)
			out_.insert(out_.end(), edit.bytes.begin(), edit.bytes.end());
		else
		{
			// A patch beyond the end grows the module with zeros: two bytes at offset 12 of a
			// 10-byte module make it 14 long, with bytes 10 and 11 zero.
			if (edit.offset + edit.bytes.size() > out_.size())
				out_.resize(edit.offset + edit.bytes.size());
			std::copy(edit.bytes.begin(), edit.bytes.end(), out_.begin() + static_cast<std::ptrdiff_t>(edit.offset));
		}
	}
	return out_;
}

} // namespace

std::vector<uint8_t> Assemble(std::string_view source)
{
	Source src = Parser().parse(source);
	return Writer(src).write();
}

vm::ModuleName MemoryEnvironment::getModuleName(std::string_view text)
{
	const uint32_t name = strings.intern(text);
	// The second field repeats the interned name when there are bytes under it, and is the marker
	// value when there are none.
	return {name, files.contains(text) ? name : 0xFFFFFFFFu};
}

void MemoryEnvironment::loadModule(vm::Module &module)
{
	const std::string_view name = strings.text(module.name.name);
	// Noted before the lookup, so loads also lists names that have no bytes.
	loads.emplace_back(name);
	const auto it = files.find(name);
	if (it == files.end())
		return;
	module.readBytecode(it->second.data(), it->second.size());
}

std::string Dump(const std::vector<uint8_t> &bytes)
{
	MemoryEnvironment env;
	// The one entry in files, so a library the module asks for finds no bytes. The key has to be
	// the name passed to get below.
	env.files["(module)"] = bytes;
	try
	{
		const vm::Module *module = env.get("(module)");
		// The text is complete before env goes out of scope, so nothing returned refers to the
		// module.
		return vm::Listing(*module) + "code:\n" + vm::Disassembly(*module);
	}
	catch (const vm::ReadError &e)
	{
		// A module that cannot be read becomes text too, so callers can compare refusals like
		// listings. Other exceptions pass through.
		return std::string("refused: ") + e.what() + "\n";
	}
}

} // namespace yrvo::acsasm
