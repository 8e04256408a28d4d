/*
 * Parses the bytes of a script module into the tables of Module and ties its imported functions to
 * the libraries that define them. readBytecode copies the bytes and runs a Reader, which picks the
 * layout from the header, fixes the code range and then fills the tables from the ACS0 directory
 * or from chunks. Reads go through Span, which throws ReadError instead of leaving its range.
 * Libraries are loaded through the environment only after the module's own tables are full, and
 * linkImports runs last. Texts are interned in the environment's string table, and the tables hold
 * their numbers.
 */
#include "acs/vm/module.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "acs/vm/environment.h"
#include "acs/vm/error.h"
#include "acs/vm/pcodes.h"

namespace yrvo::acs::vm
{

// Counts the words of the instructions that start before offset, decoding from the start of the
// code. An instruction with two operands counts 3 words however few bytes it takes in a compressed
// layout. An offset inside an instruction counts that whole instruction.
uint32_t Module::codeWordAt(uint32_t offset) const
{
	const bool compressed = Compressed(layout);
	const std::size_t end = std::min<std::size_t>(codeEnd, bytes.size());
	uint32_t words = 0;
	for (std::size_t at = codeBegin; at < offset && at < end;)
	{
		Instruction ins;
		// The size test keeps the loop moving: an instruction of size 0 would leave at where it
		// is.
		if (DecodeInstruction(bytes.data(), end, at, compressed, ins) && ins.size)
		{
			words += 1 + static_cast<uint32_t>(ins.operands.size());
			at += ins.size;
		}
		else
		{
			// Bytes that are no instruction count a word for each word they take.
			words++;
			at += compressed ? 1 : 4;
		}
	}
	return words;
}

const char *LayoutName(Layout layout)
{
	switch (layout)
	{
	case Layout::kACS0: return "ACS0";
	case Layout::kACSE: return "ACSE";
	case Layout::kACSe: return "ACSe";
	case Layout::kCompatACSE: return "ACS0+ACSE";
	case Layout::kCompatACSe: return "ACS0+ACSe";
	default: return "none";
	}
}

namespace
{

std::string Hex(uint64_t value)
{
	char text[24];
	std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
	return text;
}

// Puts the word together byte by byte, low byte first, so neither the host's byte order nor
// alignment matters: 78 56 34 12 gives 0x12345678. The casts come before the shifts so that the
// top byte is not shifted into an int's sign bit.
uint32_t Word(const uint8_t *at)
{
	return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
		static_cast<uint32_t>(at[3]) << 24;
}

uint16_t Half(const uint8_t *at)
{
	return static_cast<uint16_t>(at[0] | at[1] << 8);
}

// A range of the module's bytes: [begin, end) of data, read with checks.
struct Span
{
	// Not owned: it points into Module::bytes, which must not change while spans, or texts taken
	// from them, are in use.
	const uint8_t *data;
	std::size_t begin, end;
	std::string what; // for messages: "chunk SPTR", "directory"

	[[noreturn]] void fail(const std::string &why) const { throw ReadError(what + ": " + why); }
	std::size_t size() const { return end - begin; }
	// The 32-bit word at offset at (relative to begin).
	uint32_t word(std::size_t at) const
	{
		// Two tests, so that neither an addition nor the subtraction can wrap. In a span of 10
		// bytes, at = 8 leaves 2 bytes and fails, while at = 6 leaves 4 and passes.
		if (at > size() || size() - at < 4)
			fail("word at " + Hex(at) + " past the end");
		return Word(data + begin + at);
	}
	uint16_t half(std::size_t at) const
	{
		if (at > size() || size() - at < 2)
			fail("half-word at " + Hex(at) + " past the end");
		return Half(data + begin + at);
	}
	uint8_t byte(std::size_t at) const
	{
		if (at >= size())
			fail("byte at " + Hex(at) + " past the end");
		return data[begin + at];
	}
	// The zero-terminated text at offset at; it must end inside the span.
	std::string_view text(std::size_t at, const char *which, int64_t index = -1) const
	{
		// Builds the name only when a message needs it; a negative index means the text has no
		// number to show.
		auto name = [&] { return std::string(which) + (index >= 0 ? " " + std::to_string(index) : std::string()); };
		if (at >= size())
			fail(name() + " at " + Hex(at) + " past the end");
		const uint8_t *start = data + begin + at;
		// The search stops at the span's end, so a missing zero is an error and never a read into
		// the bytes behind the span.
		const void *zero = std::memchr(start, 0, size() - at);
		if (!zero)
			fail(name() + " unterminated");
		// The view leaves out the zero, so a caller stepping to the next entry adds size() + 1. It
		// points into the module's bytes, and callers intern it to keep the text.
		return {reinterpret_cast<const char *>(start),
			static_cast<std::size_t>(static_cast<const uint8_t *>(zero) - start)};
	}
	// Entries of `each` bytes from offset at: fails unless count of them fit.
	void need(std::size_t at, uint64_t count, std::size_t each, const std::string &which) const
	{
		// Divides instead of multiplying, so that a huge count cannot overflow. With 100 bytes, at
		// = 4 and entries of 12 bytes, 96 / 12 = 8 entries fit and a count of 9 fails.
		if (at > size() || count > (size() - at) / each)
			fail(std::to_string(count) + " " + which + " run past the end");
	}
};

// A count equal to the limit passes. Callers test a count taken from the module before they
// reserve memory for it.
void CheckLimit(uint64_t count, uint32_t limit, const std::string &what)
{
	if (count > limit)
		throw ReadError(
			"too many " + what + " (" + std::to_string(count) + "; the limit is " + std::to_string(limit) + ")");
}

struct Chunk
{
	// Four id bytes and a terminator, so the id can also be used as a C string in messages.
	char id[5];
	Span span;
};

// The reader of one module's bytes.
class Reader
{
public:
	Reader(Module &module) : m_(module), env_(module.env) {}
	void read();

private:
	const uint8_t *data() const { return m_.bytes.data(); }
	std::size_t size() const { return m_.bytes.size(); }
	// The end is exclusive, and codeBegin and codeEnd must be set before the first call. Offset 0
	// always fails because the code starts at 8, which leaves 0 free to mark an imported function.
	void checkCode(uint32_t offset, const char *what, int64_t index) const
	{
		if (offset < m_.codeBegin || offset >= m_.codeEnd)
			throw ReadError(std::string(what) + " " + std::to_string(index) + " code offset " + Hex(offset) +
				" outside the code (" + Hex(m_.codeBegin) + " to " + Hex(m_.codeEnd) + ")");
	}

	void readACS0(uint32_t directory);
	void splitChunks(std::size_t begin, std::size_t end);
	const Chunk *find(const char *id) const;
	std::vector<const Chunk *> all(const char *id) const;
	void readChunks();
	void readStrings();
	std::vector<uint32_t> readNames(const Chunk &chunk, const std::string &which);
	void readScripts();
	void readFunctions();
	void readVariables();
	void readImports();

	// Takes the first script of that number; a null result lets SFLG and SVCT pass over numbers
	// the module does not declare.
	ScriptInfo *scriptByNumber(int32_t number)
	{
		for (ScriptInfo &script : m_.scripts)
			if (script.number == number)
				return &script;
		return nullptr;
	}
	// Grows the table on demand: number 10 in an empty table makes 11 entries, the others with
	// default values. The limit is tested before the resize, so a number from the module cannot
	// ask for a huge table. A later call may move the entries, so the reference is for immediate
	// use.
	MapVariable &variable(uint32_t number, const char *what)
	{
		if (number >= kMaxMapVariables)
			throw ReadError(std::string(what) + ": map variable " + std::to_string(number) + " past the limit of " +
				std::to_string(kMaxMapVariables));
		if (m_.variables.size() <= number)
			m_.variables.resize(number + 1);
		return m_.variables[number];
	}
	// Searches by declared number, not by position in the table. Unlike variable() it creates
	// nothing, so ARAY has to be read before the chunks that refer to arrays.
	MapArray &array(uint32_t number, const char *what)
	{
		for (MapArray &a : m_.arrays)
			if (a.number == number)
				return a;
		throw ReadError(std::string(what) + ": no array " + std::to_string(number));
	}

	Module &m_;
	Environment &env_;
	std::vector<Chunk> chunks_;
};

void Reader::read()
{
	// Both header words, the tag and the offset, are read without a Span, so this test has to come
	// first.
	if (size() < 8)
		throw ReadError("bad header: " + std::to_string(size()) + " bytes, too short for a module");
	const uint8_t *d = data();
	if (std::memcmp(d, "ACS", 3) != 0 || (d[3] != 0 && d[3] != 'E' && d[3] != 'e'))
		throw ReadError("bad header: not ACS0, ACSE or ACSe");
	const uint32_t offset = Word(d + 4);
	// An offset equal to the size passes here. In a chunked module that means no chunks at all; in
	// an ACS0 module reading the directory's count then fails.
	if (offset < 8 || offset > size())
		throw ReadError("bad header: " + std::string(d[3] ? "chunk" : "directory") + " offset " + Hex(offset) +
			" outside the module (" + Hex(size()) + " bytes)");
	m_.codeBegin = 8;
	if (d[3] == 'E' || d[3] == 'e')
	{
		m_.layout = d[3] == 'E' ? Layout::kACSE : Layout::kACSe;
		m_.codeEnd = offset;
		splitChunks(offset, size());
		readChunks();
		return;
	}
	// ACS0, or the compatibility layout: the directory preceded by the chunk offset and "ACSE" or "ACSe".
	if (offset >= 16)
	{
		// From offset 16 on, the 8 bytes before the directory lie behind the header, so the tag at
		// offset - 4 and the chunk offset at offset - 8 can both be read.
		const uint8_t *tag = d + offset - 4;
		if (std::memcmp(tag, "ACSE", 4) == 0 || std::memcmp(tag, "ACSe", 4) == 0)
		{
			m_.layout = tag[3] == 'E' ? Layout::kCompatACSE : Layout::kCompatACSe;
			const uint32_t chunks = Word(d + offset - 8);
			// The chunks lie between the header and the two words before the directory. With the
			// directory at 100, the chunk offset is stored at 92 and must be from 8 to 92.
			if (chunks < 8 || chunks > offset - 8)
				throw ReadError("bad header: chunk offset " + Hex(chunks) + " outside the module's chunk area (8 to " +
					Hex(offset - 8) + ")");
			m_.codeEnd = chunks;
			splitChunks(chunks, offset - 8);
			readChunks();
			// The ACS0 directory behind the tag is not read in this layout; scripts and strings
			// come from the chunks alone.
			return;
		}
	}
	m_.layout = Layout::kACS0;
	readACS0(offset);
}

// The directory is a script count, 12 bytes per script (number, code offset, argument count), a
// string count and one offset per string. The code ends where the directory begins.
void Reader::readACS0(uint32_t directory)
{
	const Span dir{data(), directory, size(), "directory"};
	m_.codeEnd = directory;
	const uint32_t count = dir.word(0);
	CheckLimit(count, kMaxScripts, "scripts");
	dir.need(4, count, 12, "scripts");
	m_.scripts.reserve(count);
	for (uint32_t i = 0; i < count; i++)
	{
		const std::size_t at = 4 + i * 12;
		const uint32_t number = dir.word(at);
		// ACS0 has no field for the type: the environment derives both type and plain number from
		// the one stored number. Messages below show the stored one.
		const Environment::ScriptType type = env_.getScriptTypeACS0(number);
		ScriptInfo script;
		script.number = type.number;
		script.type = type.type;
		script.offset = dir.word(at + 4);
		script.args = dir.word(at + 8);
		// Tested before the locals are raised to the argument count, so that step cannot take them
		// past the limit.
		if (script.args > kMaxLocals)
			throw ReadError("directory: script " + std::to_string(number) + " takes " + std::to_string(script.args) +
				" arguments, more than the limit of " + std::to_string(kMaxLocals) + " locals");
		// Arguments live in the first locals, so the count must cover them: 20 locals and 25
		// arguments give 25.
		if (script.locals < script.args)
			script.locals = script.args;
		checkCode(script.offset, "directory: script", number);
		m_.scripts.push_back(script);
	}
	const std::size_t strings = 4 + static_cast<std::size_t>(count) * 12;
	const uint32_t nstrings = dir.word(strings);
	CheckLimit(nstrings, kMaxStrings, "strings");
	dir.need(strings + 4, nstrings, 4, "string offsets");
	// String offsets count from the module's first byte, not from the directory, so they need a
	// span that begins at 0.
	const Span whole{data(), 0, size(), "directory"};
	m_.strings.reserve(nstrings);
	env_.strings.reserve(env_.strings.size() + nstrings);
	for (uint32_t i = 0; i < nstrings; i++)
	{
		const uint32_t offset = dir.word(strings + 4 + i * 4);
		// The position in m_.strings is the module's own string number, and the value stored there
		// is the number in the environment's table.
		m_.strings.push_back(env_.strings.intern(whole.text(offset, "string", i)));
	}
}

// Each chunk is a 4-byte id, a 4-byte length and that many bytes of data, with no padding between
// chunks. A chunk at 100 of length 12 has its data from 108 to 120, and the next one starts at
// 120.
void Reader::splitChunks(std::size_t begin, std::size_t end)
{
	std::size_t at = begin;
	while (at < end)
	{
		// Also keeps end - at - 8 below from wrapping around.
		if (end - at < 8)
			throw ReadError("chunk header at " + Hex(at) + " cut short (" + std::to_string(end - at) + " bytes)");
		const uint32_t length = Word(data() + at + 4);
		if (length > end - at - 8)
			throw ReadError("chunk at " + Hex(at) + " runs past the end (" + std::to_string(length) + " bytes, " +
				std::to_string(end - at - 8) + " left)");
		Chunk chunk;
		std::memcpy(chunk.id, data() + at, 4);
		chunk.id[4] = 0;
		// Keeps messages and the list of unknown chunks printable. No known id contains '?', so a
		// changed id cannot be taken for a known chunk.
		for (int i = 0; i < 4; i++)
			if (chunk.id[i] < 0x20 || chunk.id[i] > 0x7E)
				chunk.id[i] = '?';
		chunk.span = Span{data(), at + 8, at + 8 + length, std::string("chunk ") + chunk.id};
		chunks_.push_back(chunk);
		at += 8 + length;
	}
}

// Returns the first chunk of that id; further ones are ignored by callers that use this. The
// pointer leads into chunks_, which must not grow any more, so splitting has to be finished first.
const Chunk *Reader::find(const char *id) const
{
	for (const Chunk &chunk : chunks_)
		if (std::memcmp(chunk.id, id, 4) == 0)
			return &chunk;
	return nullptr;
}

// For chunks that may be repeated, such as one AINI per array; they come in the order they have in
// the module.
std::vector<const Chunk *> Reader::all(const char *id) const
{
	std::vector<const Chunk *> found;
	for (const Chunk &chunk : chunks_)
		if (std::memcmp(chunk.id, id, 4) == 0)
			found.push_back(&chunk);
	return found;
}

void Reader::readChunks()
{
	static const char *const known[] = {"SPTR", "SFLG", "SVCT", "SNAM", "STRL", "STRE", "FUNC", "FNAM", "MINI", "ARAY",
		"AINI", "ATAG", "MSTR", "ASTR", "MEXP", "MIMP", "AIMP", "LOAD", "ALIB", "JUMP"};
	// An unknown chunk is noted and passed over, not refused.
	for (const Chunk &chunk : chunks_)
	{
		bool isknown = false;
		for (const char *id : known)
			isknown = isknown || std::memcmp(chunk.id, id, 4) == 0;
		if (!isknown)
			m_.unknownChunks.push_back(chunk.id);
	}
	// A fixed order, whatever the chunks' order: the string table gets the
	// same texts in the same order for the same module.
	readStrings();
	readScripts();
	readFunctions();
	readVariables();
	readImports();
	m_.library = find("ALIB") != nullptr;
	if (const Chunk *jump = find("JUMP"))
	{
		const Span &s = jump->span;
		// Leftover bytes are ignored: a chunk of 10 bytes holds 2 targets.
		const std::size_t count = s.size() / 4;
		CheckLimit(count, kMaxJumps, "jump targets");
		for (std::size_t i = 0; i < count; i++)
		{
			const uint32_t target = s.word(i * 4);
			checkCode(target, "chunk JUMP: target", static_cast<int64_t>(i));
			m_.jumps.push_back(target);
		}
	}
}

void Reader::readStrings()
{
	// STRL is preferred: STRE is looked at only when there is no STRL.
	const Chunk *chunk = find("STRL");
	bool encrypted = false;
	if (!chunk)
	{
		chunk = find("STRE");
		encrypted = chunk != nullptr;
	}
	if (!chunk)
		return;
	const Span &s = chunk->span;
	// The count is the second word and the offsets start at byte 12; the words at 0 and 8 are not
	// used.
	const uint32_t count = s.word(4);
	CheckLimit(count, kMaxStrings, "strings");
	s.need(12, count, 4, "string offsets");
	m_.strings.reserve(count);
	env_.strings.reserve(env_.strings.size() + count);
	std::string plain;
	for (uint32_t i = 0; i < count; i++)
	{
		const uint32_t offset = s.word(12 + i * 4);
		if (!encrypted)
		{
			m_.strings.push_back(env_.strings.intern(s.text(offset, "string", i)));
			continue;
		}
		// Each byte k of an encrypted string is xored with (offset * 157135 + k / 2), in 8 bits; the
		// terminating zero too.
		if (offset >= s.size())
			s.fail("string " + std::to_string(i) + " at " + Hex(offset) + " past the end");
		// Only the low 8 bits matter, so wrapping of the product does no harm. At offset 20 the
		// key is 3142700 mod 256 = 44: bytes 0 and 1 are xored with 44, bytes 2 and 3 with 45.
		const uint8_t key = static_cast<uint8_t>(offset * 157135u);
		plain.clear();
		for (std::size_t k = 0;; k++)
		{
			if (offset + k >= s.size())
				s.fail("string " + std::to_string(i) + " unterminated");
			const uint8_t c = s.data[s.begin + offset + k] ^ static_cast<uint8_t>(key + k / 2);
			// The end is tested after the xor, since a zero byte in the stored text can stand for
			// an ordinary character.
			if (c == 0)
				break;
			plain.push_back(static_cast<char>(c));
		}
		m_.strings.push_back(env_.strings.intern(plain));
	}
}

// SNAM and FNAM: a count, the names' offsets from the chunk's data, the names.
std::vector<uint32_t> Reader::readNames(const Chunk &chunk, const std::string &which)
{
	const Span &s = chunk.span;
	const uint32_t count = s.word(0);
	// The message text also selects the limit, so the caller's "script names" must match this
	// literal exactly.
	CheckLimit(count, which == "script names" ? kMaxScripts : kMaxFunctions, which);
	s.need(4, count, 4, which + " offsets");
	std::vector<uint32_t> names;
	names.reserve(count);
	for (uint32_t i = 0; i < count; i++)
		names.push_back(env_.strings.intern(s.text(s.word(4 + i * 4), "name", i)));
	return names;
}

// The order matters: SPTR needs the names from SNAM, and SFLG and SVCT change scripts that SPTR
// has already added.
void Reader::readScripts()
{
	std::vector<uint32_t> names;
	if (const Chunk *snam = find("SNAM"))
		names = readNames(*snam, "script names");
	if (const Chunk *sptr = find("SPTR"))
	{
		// Entries of 8 bytes: number (signed 16 bits), type (8), argument count (8), code offset (32).
		const Span &s = sptr->span;
		if (s.size() % 8 != 0)
			s.fail(std::to_string(s.size()) + " bytes, not a whole number of 8-byte entries");
		const std::size_t count = s.size() / 8;
		CheckLimit(count, kMaxScripts, "scripts");
		m_.scripts.reserve(count);
		for (std::size_t i = 0; i < count; i++)
		{
			ScriptInfo script;
			// The cast restores the sign: 0xFFFF becomes -1.
			script.number = static_cast<int16_t>(s.half(i * 8));
			script.type = env_.getScriptTypeACSE(s.byte(i * 8 + 2));
			script.args = s.byte(i * 8 + 3);
			script.offset = s.word(i * 8 + 4);
			checkCode(script.offset, "chunk SPTR: script", script.number);
			// A negative number stands for a named script and counts down through SNAM: -1 is name
			// 0, -3 is name 2.
			if (script.number < 0)
			{
				const uint32_t index = static_cast<uint32_t>(-1 - script.number);
				if (index >= names.size())
					throw ReadError("chunk SPTR: script " + std::to_string(script.number) + ": name " +
						std::to_string(index) + " not in SNAM (" + std::to_string(names.size()) + " names)");
				script.name = names[index];
			}
			if (script.locals < script.args)
				script.locals = script.args;
			m_.scripts.push_back(script);
		}
	}
	if (const Chunk *sflg = find("SFLG"))
	{
		// Entries of 4 bytes: script number (signed 16), flags (16). Unknown scripts are skipped.
		const Span &s = sflg->span;
		// The condition drops an incomplete last entry instead of failing.
		for (std::size_t i = 0; i + 4 <= s.size(); i += 4)
			if (ScriptInfo *script = scriptByNumber(static_cast<int16_t>(s.half(i))))
				script->flags = s.half(i + 2);
	}
	if (const Chunk *svct = find("SVCT"))
	{
		// Entries of 4 bytes: script number (signed 16), local count (16).
		const Span &s = svct->span;
		for (std::size_t i = 0; i + 4 <= s.size(); i += 4)
		{
			const int32_t number = static_cast<int16_t>(s.half(i));
			const uint32_t locals = s.half(i + 2);
			// Tested before the lookup, so an excessive count refuses the module even when no such
			// script exists.
			if (locals > kMaxLocals)
				s.fail("script " + std::to_string(number) + " has " + std::to_string(locals) +
					" locals, more than the limit of " + std::to_string(kMaxLocals));
			// Replaces the default count, up or down, but never below the arguments: 5 locals for
			// 2 arguments stay 5, while 4 locals for 6 arguments become 6.
			if (ScriptInfo *script = scriptByNumber(number))
				script->locals = locals < script->args ? script->args : locals;
		}
	}
}

void Reader::readFunctions()
{
	const Chunk *func = find("FUNC");
	if (!func)
		return;
	// Entries of 8 bytes: argument count, local count, has a result, (unused), code offset (0: imported).
	const Span &s = func->span;
	if (s.size() % 8 != 0)
		s.fail(std::to_string(s.size()) + " bytes, not a whole number of 8-byte entries");
	const std::size_t count = s.size() / 8;
	CheckLimit(count, kMaxFunctions, "functions");
	std::vector<uint32_t> names;
	if (const Chunk *fnam = find("FNAM"))
		names = readNames(*fnam, "function names");
	m_.functions.reserve(count);
	for (std::size_t i = 0; i < count; i++)
	{
		FunctionInfo function;
		function.args = s.byte(i * 8);
		function.locals = s.byte(i * 8 + 1);
		function.returns = s.byte(i * 8 + 2) != 0;
		function.offset = s.word(i * 8 + 4);
		// FNAM may be missing or shorter than FUNC; functions beyond its end have no name.
		function.name = i < names.size() ? names[i] : kNoString;
		// A function's locals do not include its arguments, unlike a script's, so the two are
		// added for the limit.
		if (function.args + function.locals > kMaxLocals)
			throw ReadError("chunk FUNC: function " + std::to_string(i) + " has " +
				std::to_string(function.args + function.locals) + " locals, more than the limit of " +
				std::to_string(kMaxLocals));
		if (function.imported())
		{
			// linkImports finds an import by name alone, so without one it could never be
			// resolved.
			if (function.name == kNoString)
				throw ReadError("chunk FUNC: function " + std::to_string(i) + " is imported without a name");
		}
		else
			checkCode(function.offset, "chunk FUNC: function", static_cast<int64_t>(i));
		// Order is kept because the position is the function's number, which libraryIndex of an
		// importing module refers to.
		m_.functions.push_back(function);
	}
}

void Reader::readVariables()
{
	for (const Chunk *mini : all("MINI"))
	{
		// The first variable's number, then initial values of consecutive variables.
		const Span &s = mini->span;
		const uint32_t first = s.word(0);
		// word(0) above has already failed for a chunk under 4 bytes, so this subtraction cannot
		// wrap.
		const std::size_t count = (s.size() - 4) / 4;
		// Written as a subtraction so that first + count cannot overflow. With the limit of 4096,
		// first = 4090 allows 6 values, up to variable 4095, and 7 are refused.
		if (count > 0 && (first >= kMaxMapVariables || count > kMaxMapVariables - first))
			s.fail("map variables " + std::to_string(first) + " and on past the limit of " +
				std::to_string(kMaxMapVariables));
		for (std::size_t i = 0; i < count; i++)
			variable(first + static_cast<uint32_t>(i), "chunk MINI").value = static_cast<int32_t>(s.word(4 + i * 4));
	}
	uint64_t elements = 0;
	if (const Chunk *aray = find("ARAY"))
	{
		// Entries of 8 bytes: the array's map variable number, its size.
		const Span &s = aray->span;
		if (s.size() % 8 != 0)
			s.fail(std::to_string(s.size()) + " bytes, not a whole number of 8-byte entries");
		for (std::size_t i = 0; i < s.size(); i += 8)
		{
			MapArray a;
			a.number = s.word(i);
			a.size = s.word(i + 4);
			if (a.number >= kMaxMapVariables)
				s.fail("array " + std::to_string(a.number) + " past the limit of " + std::to_string(kMaxMapVariables) +
					" map variables");
			// Later lookups stop at the first array of a number, so a second declaration would be
			// unreachable.
			for (const MapArray &other : m_.arrays)
				if (other.number == a.number)
					s.fail("array " + std::to_string(a.number) + " declared twice");
			// A running total over all arrays, tested after each one, so the 64-bit sum stays far
			// from overflow. Only the declared size is recorded; no elements are allocated here.
			elements += a.size;
			if (elements > kMaxArrayElements)
				throw ReadError("too many array elements (" + std::to_string(elements) + "; the limit is " +
					std::to_string(kMaxArrayElements) + ")");
			m_.arrays.push_back(std::move(a));
		}
	}
	for (const Chunk *aini : all("AINI"))
	{
		// The array's number, then initial values from element 0.
		const Span &s = aini->span;
		MapArray &a = array(s.word(0), "chunk AINI");
		const std::size_t count = (s.size() - 4) / 4;
		if (count > a.size)
			s.fail(std::to_string(count) + " values for array " + std::to_string(a.number) + " of " +
				std::to_string(a.size) + " elements");
		// Holds just the values given, so it may be shorter than a.size. A further AINI for the
		// same array replaces them.
		a.values.resize(count);
		for (std::size_t i = 0; i < count; i++)
			a.values[i] = static_cast<int32_t>(s.word(4 + i * 4));
	}
	for (const Chunk *atag : all("ATAG"))
	{
		// Version 0, the array's number, then a tag byte per element.
		const Span &s = atag->span;
		if (s.byte(0) != 0)
			s.fail("version " + std::to_string(s.byte(0)) + " unknown");
		// The number starts at byte 1, unaligned, which Word can read. Getting past this read also
		// proves 5 bytes, so size() - 5 cannot wrap: a chunk of 9 bytes has 4 tags.
		MapArray &a = array(s.word(1), "chunk ATAG");
		const std::size_t count = s.size() - 5;
		if (count > a.size)
			s.fail(std::to_string(count) + " tags for array " + std::to_string(a.number) + " of " +
				std::to_string(a.size) + " elements");
		a.tags.assign(s.data + s.begin + 5, s.data + s.end);
	}
	if (const Chunk *mstr = find("MSTR"))
		for (std::size_t i = 0; i + 4 <= mstr->span.size(); i += 4)
			variable(mstr->span.word(i), "chunk MSTR").string = true;
	if (const Chunk *astr = find("ASTR"))
		for (std::size_t i = 0; i + 4 <= astr->span.size(); i += 4)
			array(astr->span.word(i), "chunk ASTR").string = true;
	if (const Chunk *mexp = find("MEXP"))
	{
		// A count, the names' offsets; name i is map variable i's (or the array's of that number).
		const Span &s = mexp->span;
		const uint32_t count = s.word(0);
		CheckLimit(count, kMaxMapVariables, "exported map variables");
		s.need(4, count, 4, "export offsets");
		for (uint32_t i = 0; i < count; i++)
		{
			const std::string_view text = s.text(s.word(4 + i * 4), "name", i);
			if (text.empty())
				continue; // a gap in the numbers
			const uint32_t name = env_.strings.intern(text);
			bool isarray = false;
			// Arrays and variables share one numbering, so the name goes to the array if one has
			// this number and only otherwise to a variable, which is created if needed.
			for (MapArray &a : m_.arrays)
				if (a.number == i)
				{
					a.exported = name;
					isarray = true;
				}
			if (!isarray)
				variable(i, "chunk MEXP").exported = name;
		}
	}
}

void Reader::readImports()
{
	if (const Chunk *mimp = find("MIMP"))
	{
		// Entries: the variable's number, its zero-terminated name; to the chunk's end.
		const Span &s = mimp->span;
		for (std::size_t at = 0; at < s.size();)
		{
			ImportedVariable v;
			v.number = s.word(at);
			if (v.number >= kMaxMapVariables)
				s.fail("map variable " + std::to_string(v.number) + " past the limit of " +
					std::to_string(kMaxMapVariables));
			const std::string_view name = s.text(at + 4, "name");
			v.name = env_.strings.intern(name);
			// The chunk states no count, so the limit is tested before each addition.
			CheckLimit(m_.importedVariables.size() + 1, kMaxMapVariables, "imported map variables");
			m_.importedVariables.push_back(v);
			// Entries vary in length: one named "score" takes 4 + 5 + 1 = 10 bytes.
			at += 4 + name.size() + 1;
		}
	}
	if (const Chunk *aimp = find("AIMP"))
	{
		// A count, then entries: the array's number, its size, its zero-terminated name.
		const Span &s = aimp->span;
		const uint32_t count = s.word(0);
		CheckLimit(count, kMaxMapVariables, "imported arrays");
		std::size_t at = 4;
		for (uint32_t i = 0; i < count; i++)
		{
			ImportedArray a;
			a.number = s.word(at);
			a.size = s.word(at + 4);
			if (a.number >= kMaxMapVariables)
				s.fail("array " + std::to_string(a.number) + " past the limit of " + std::to_string(kMaxMapVariables) +
					" map variables");
			// Tested for each array alone; imported sizes are not added to the total of the
			// module's own arrays.
			if (a.size > kMaxArrayElements)
				throw ReadError("too many array elements (" + std::to_string(a.size) + "; the limit is " +
					std::to_string(kMaxArrayElements) + ")");
			const std::string_view name = s.text(at + 8, "name");
			a.name = env_.strings.intern(name);
			m_.importedArrays.push_back(a);
			at += 8 + name.size() + 1;
		}
	}
	if (const Chunk *load = find("LOAD"))
	{
		// Zero-terminated library names, back to back (empty ones are padding).
		const Span &s = load->span;
		for (std::size_t at = 0; at < s.size();)
		{
			const std::string_view name = s.text(at, "library name");
			// Advances before the test for an empty name, otherwise a padding byte would hold the
			// loop in place.
			at += name.size() + 1;
			if (name.empty())
				continue;
			CheckLimit(m_.libraryNames.size() + 1, kMaxLibraries, "libraries");
			m_.libraryNames.push_back(env_.strings.intern(name));
		}
	}
}

} // namespace

// Resets everything a read fills in and leaves the module's name and environment alone. A new
// field filled by reading has to be reset here too, or it would survive into the next read.
void Module::clear()
{
	loaded = loading = false;
	layout = Layout::kNone;
	library = false;
	bytes.clear();
	codeBegin = codeEnd = 0;
	scripts.clear();
	strings.clear();
	functions.clear();
	variables.clear();
	arrays.clear();
	importedVariables.clear();
	importedArrays.clear();
	libraryNames.clear();
	libraries.clear();
	jumps.clear();
	unknownChunks.clear();
}

// Replaces the module's contents; data must not point into this module's own bytes, since they are
// cleared before the copy. On failure the module is left empty and the exception goes on to the
// caller, though texts already interned stay in the environment's table.
void Module::readBytecode(const uint8_t *data, std::size_t size)
{
	// clear() resets the loading mark, but it belongs to the load in progress, so it is put back
	// on both the normal and the failing path.
	const bool wasloading = loading;
	clear();
	loading = wasloading;
	try
	{
		bytes.assign(data, data + size);
		Reader(*this).read();
		// The libraries, each loaded once; an import cycle finds the module being loaded.
		for (const uint32_t library : libraryNames)
		{
			const ModuleName libname = env.getModuleName(env.strings.text(library));
			// Added in the order of the names, so libraries[i] belongs to libraryNames[i]. The
			// module's own functions are already in place here, so a library in an import cycle
			// can link to them.
			libraries.push_back(env.getModule(libname));
		}
		linkImports();
	}
	catch (...)
	{
		clear();
		loading = wasloading;
		throw;
	}
}

void Module::linkImports()
{
	for (FunctionInfo &function : functions)
	{
		if (!function.imported())
			continue;
		// The libraries first, then theirs, each looked at once.
		std::vector<const Module *> seen{this};
		// Breadth first: if this module loads A and B, and A loads C, the order is A, B, C. A
		// direct library therefore wins over an indirect one with the same function name.
		std::vector<const Module *> queue(libraries.begin(), libraries.end());
		for (std::size_t q = 0; q < queue.size() && !function.library; q++)
		{
			const Module *library = queue[q];
			bool again = false;
			for (const Module *s : seen)
				again = again || s == library;
			// The list of seen modules starts with this one, so a cycle neither searches it nor
			// runs forever.
			if (again || !library)
				continue;
			seen.push_back(library);
			// Takes only functions the library defines itself, so the link leads straight to the
			// module with the code and not to another import. Names are compared as string
			// numbers, not as text.
			for (std::size_t i = 0; i < library->functions.size(); i++)
				if (library->functions[i].name == function.name && !library->functions[i].imported())
				{
					function.library = library;
					function.libraryIndex = static_cast<uint32_t>(i);
					break;
				}
			queue.insert(queue.end(), library->libraries.begin(), library->libraries.end());
		}
	}
}

// Named scripts are passed over because their negative number is only an index into SNAM. The
// pointer is valid until the module is cleared or read again.
const ScriptInfo *Module::findScript(int32_t number) const
{
	for (const ScriptInfo &script : scripts)
		if (script.number == number && script.name == kNoString)
			return &script;
	return nullptr;
}

const ScriptInfo *Module::findScriptByName(uint32_t scriptname) const
{
	// Unnamed scripts all carry kNoString, so without the second test a search for it would return
	// the first of them.
	for (const ScriptInfo &script : scripts)
		if (script.name == scriptname && scriptname != kNoString)
			return &script;
	return nullptr;
}

// Finds only arrays this module declares; imported ones are in importedArrays and give null here.
const MapArray *Module::findArray(uint32_t number) const
{
	for (const MapArray &array : arrays)
		if (array.number == number)
			return &array;
	return nullptr;
}

} // namespace yrvo::acs::vm
