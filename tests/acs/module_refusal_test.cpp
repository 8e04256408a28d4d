// Malformed modules: cut short, offsets past the end, counts over the
// project's limits, unterminated strings and bad headers are refused with
// their message, and the module stays empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acs/vm/environment.h"
#include "acs/vm/error.h"
#include "acs/vm/limits.h"
#include "acsasm/acsasm.h"

namespace unity_acs_module_refusal_test
{
using yrvo::acsasm::Assemble;
using yrvo::acsasm::MemoryEnvironment;
namespace vm = yrvo::acs::vm;

// The reason the bytes are refused, or "" when they are read.
std::string Refusal(const std::vector<uint8_t> &bytes)
{
	// A fresh environment for each call, so no module read by an earlier check can answer for this
	// one. The bytes are served under the name M.
	MemoryEnvironment env;
	env.files["M"] = bytes;
	try
	{
		// Only ReadError is caught below. Any other exception leaves the helper and fails the
		// test, so a wrong kind of error cannot pass for a refusal.
		env.get("M");
	}
	catch (const vm::ReadError &e)
	{
		// The environment still knows the module by its name after the throw. These checks sit in
		// the helper, so each refusal in the tests also proves that nothing half read was left
		// behind.
		const vm::Module *module = env.findModule(env.getModuleName("M"));
		EXPECT_FALSE(module->loaded);
		EXPECT_TRUE(module->scripts.empty() && module->strings.empty() && module->bytes.empty());
		return e.what();
	}
	return "";
}

std::string Refusal(const std::string &source)
{
	return Refusal(Assemble(source));
}

std::vector<uint8_t> Word(uint32_t v)
{
	// Low byte first, the order of the words in a module: 0x12345678 becomes 78 56 34 12.
	return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
		static_cast<uint8_t>(v >> 24)};
}

std::string Hex(const std::vector<uint8_t> &bytes)
{
	std::string text;
	for (const uint8_t b : bytes)
	{
		// Two hex digits, the space and the terminator fill the four chars exactly. A longer
		// format would be cut by snprintf.
		char two[4];
		std::snprintf(two, sizeof two, "%02X ", b);
		text += two;
	}
	return text;
}

TEST(ModuleRefusals, BadHeaders)
{
	// The vector type is spelled out because a bare {} would fit both overloads of Refusal.
	EXPECT_EQ(Refusal(std::vector<uint8_t>{}), "bad header: 0 bytes, too short for a module");
	// The five bytes begin with a good ACS0 tag, yet the length is what is reported: it is checked
	// before the tag.
	EXPECT_EQ(Refusal(std::vector<uint8_t>{'A', 'C', 'S', 0, 8}), "bad header: 5 bytes, too short for a module");
	EXPECT_EQ(Refusal(std::vector<uint8_t>{'A', 'C', 'S', 'X', 8, 0, 0, 0}), "bad header: not ACS0, ACSE or ACSe");
	EXPECT_EQ(Refusal(std::vector<uint8_t>{'P', 'W', 'A', 'D', 8, 0, 0, 0}), "bad header: not ACS0, ACSE or ACSe");
	EXPECT_EQ(Refusal("script 1\n terminate\npatch 4 FF 00 00 00"),
		"bad header: chunk offset 0xFF outside the module (0x1C bytes)");
	// An ACS0 header is the tag and the directory offset, 8 bytes in all, so offset 4 would put
	// the directory inside the header. In patch lines the position is decimal and the bytes are
	// hex.
	EXPECT_EQ(Refusal("format acs0\nscript 1\n terminate\npatch 4 04 00 00 00"),
		"bad header: directory offset 0x4 outside the module (0x20 bytes)");
	// The compatibility layout's chunk offset must lie between the header and its own word.
	EXPECT_EQ(Refusal("format compat\nscript 1\n terminate\npatch 28 FF FF 00 00"),
		"bad header: chunk offset 0xFFFF outside the module's chunk area (8 to 0x1C)");
}

TEST(ModuleRefusals, CutsShort)
{
	// The layout the cuts below rely on: header to 0x8, four words of code and operands to 0x18,
	// SPTR with its 8-byte header and one 8-byte entry to 0x28, then STRL.
	const std::vector<uint8_t> whole = Assemble(
		"string \"hello\"\nscript 1 type 1\n pushnumber 0\n printstring\n terminate\n");
	EXPECT_EQ(Refusal(whole), "");
	// Every cut is refused but those between chunks (0x18, 0x28), which read as modules with fewer chunks.
	for (std::size_t size = 8; size < whole.size(); size++)
	{
		const std::string why = Refusal(std::vector<uint8_t>(whole.begin(), whole.begin() + size));
		// Comparing the two conditions checks both ways: a cut that should be refused but is read
		// fails, and so does a good cut that is refused. Sizes start at 8 because shorter ones
		// fail the length check, which BadHeaders covers.
		EXPECT_EQ(why == "", size == 0x18 || size == 0x28) << size << ": " << why;
	}
	EXPECT_EQ(Refusal(std::vector<uint8_t>(whole.begin(), whole.begin() + 28)),
		"chunk header at 0x18 cut short (4 bytes)");
	// 36 bytes end at 0x24. The SPTR header is whole and promises 8 bytes, but only the 4 from
	// 0x20 are there.
	EXPECT_EQ(Refusal(std::vector<uint8_t>(whole.begin(), whole.begin() + 36)),
		"chunk at 0x18 runs past the end (8 bytes, 4 left)");
	EXPECT_EQ(Refusal(std::vector<uint8_t>(whole.begin(), whole.begin() + 12)),
		"bad header: chunk offset 0x18 outside the module (0xC bytes)");
	// An ACS0 directory cut in its scripts or strings.
	const std::vector<uint8_t> acs0 = Assemble(
		"format acs0\nstring \"x\"\nscript 1\n terminate\nscript 2\n terminate\n");
	// The directory is 36 bytes: script count 4, two entries of 12, string count 4 and one string
	// offset 4. Dropping the last 4 leaves a string count of 1 with no offset behind it.
	EXPECT_EQ(Refusal(std::vector<uint8_t>(acs0.begin(), acs0.end() - 4)),
		"directory: 1 string offsets run past the end");
	// Now the string count is gone too. The message counts from the start of the directory: 4 + 2
	// * 12 = 28, or 0x1C.
	EXPECT_EQ(Refusal(std::vector<uint8_t>(acs0.begin(), acs0.end() - 8)), "directory: word at 0x1C past the end");
	// Cutting 12 bytes takes the last word of the second entry, cutting 20 takes that entry whole.
	// Both give the same message, since the entries are measured together against the count.
	EXPECT_EQ(Refusal(std::vector<uint8_t>(acs0.begin(), acs0.end() - 12)), "directory: 2 scripts run past the end");
	EXPECT_EQ(Refusal(std::vector<uint8_t>(acs0.begin(), acs0.end() - 20)), "directory: 2 scripts run past the end");
}

TEST(ModuleRefusals, OffsetsPastTheEnd)
{
	// A script's code outside the code area (before the header's end, in the chunks, past the end).
	EXPECT_EQ(Refusal("script 1\n terminate\npatch 24 04 00 00 00"),
		"chunk SPTR: script 1 code offset 0x4 outside the code (0x8 to 0xC)");
	// The end of the code area is exclusive: 0xC is the first byte after the only instruction,
	// where the chunks begin.
	EXPECT_EQ(Refusal("script 1\n terminate\npatch 24 0C 00 00 00"),
		"chunk SPTR: script 1 code offset 0xC outside the code (0x8 to 0xC)");
	EXPECT_EQ(Refusal("format acs0\nscript 1\n terminate\npatch 20 00 01 00 00"),
		"directory: script 1 code offset 0x100 outside the code (0x8 to 0xC)");
	// Two terminates make the code 8 bytes, to 0x10. SPTR follows to 0x20, the FUNC header to
	// 0x28, and the code offset is the second word of the entry, at byte 44.
	EXPECT_EQ(Refusal("script 1\n terminate\nfunction \"F\"\n terminate\npatch 44 FF 00 00 00"),
		"chunk FUNC: function 0 code offset 0xFF outside the code (0x8 to 0x10)");
	EXPECT_EQ(Refusal("script 1\n terminate\njump 400\n"),
		"chunk JUMP: target 0 code offset 0x190 outside the code (0x8 to 0xC)");
	// A string's offset past its chunk.
	EXPECT_EQ(Refusal("string \"a\"\nscript 1\n terminate\npatch 48 40 00 00 00"),
		"chunk STRL: string 0 at 0x40 past the end");
	EXPECT_EQ(Refusal("format acs0\nstring \"a\"\nscript 1\n terminate\npatch 34 00 10 00 00"),
		"directory: string 0 at 0x1000 past the end");
	// A named script whose name SNAM does not have.
	EXPECT_EQ(Refusal("script \"A\"\n terminate\npatch 20 FE FF"),
		"chunk SPTR: script -2: name 1 not in SNAM (1 names)");
	// An array initialiser or tags for no array, or past its size.
	EXPECT_EQ(Refusal("array 1 2\nscript 1\n terminate\nchunk \"AINI\" 02000000 01000000"), "chunk AINI: no array 2");
	// The first word names the array and the rest are its values, so 16 bytes of data carry 3
	// values for 2 elements.
	EXPECT_EQ(Refusal("array 1 2\nscript 1\n terminate\nchunk \"AINI\" 01000000 01000000 02000000 03000000"),
		"chunk AINI: 3 values for array 1 of 2 elements");
	// ATAG data is a version byte, the array number as a word, then one byte for each tag. The 8
	// bytes here leave 3 tags.
	EXPECT_EQ(Refusal("array 1 2\nscript 1\n terminate\nchunk \"ATAG\" 00 01000000 00 00 01"),
		"chunk ATAG: 3 tags for array 1 of 2 elements");
	// No array is declared here, yet the version is what is reported, so it must be checked before
	// the array number is looked up.
	EXPECT_EQ(Refusal("script 1\n terminate\nchunk \"ATAG\" 01 01000000"), "chunk ATAG: version 1 unknown");
	// An imported function needs a name.
	EXPECT_EQ(Refusal("script 1\n terminate\nchunk \"FUNC\" 00000000 00000000"),
		"chunk FUNC: function 0 is imported without a name");
}

TEST(ModuleRefusals, UnterminatedStrings)
{
	// The text starts at byte 52, after SPTR and the STRL header, three words and one offset. Its
	// terminator is byte 55, the last of the chunk, so with that byte overwritten no zero follows.
	EXPECT_EQ(Refusal("string \"abc\"\nscript 1\n terminate\npatch 55 41"), "chunk STRL: string 0 unterminated");
	// The terminator is stored encoded, so the test for the end has to look at the decoded byte.
	// F0 at this place does not decode to zero.
	EXPECT_EQ(Refusal("encrypt\nstring \"abc\"\nscript 1\n terminate\npatch 55 F0"),
		"chunk STRE: string 0 unterminated");
	EXPECT_EQ(Refusal("script \"Name\"\n terminate\npatch 48 41"), "chunk SNAM: name 0 unterminated");
	EXPECT_EQ(Refusal("load \"LIB\"\nscript 1\n terminate\npatch 39 41"), "chunk LOAD: library name unterminated");
	EXPECT_EQ(Refusal("importvar 1 \"v\"\nscript 1\n terminate\npatch 41 41"), "chunk MIMP: name unterminated");
	// ACS0 strings end inside the module: one at the two bytes after the directory has no end.
	std::vector<uint8_t> acs0 = Assemble("format acs0\nstring \"abc\"\nscript 1\n terminate\nappend 41 42\n");
	// The two appended bytes follow the directory, whose last word is the string offset. That word
	// therefore starts 6 bytes before the end, and it is pointed at the appended bytes, 2 before
	// the end.
	const std::vector<uint8_t> end = Word(static_cast<uint32_t>(acs0.size() - 2));
	std::copy(end.begin(), end.end(), acs0.end() - 6);
	EXPECT_EQ(Refusal(acs0), "directory: string 0 unterminated") << Hex(acs0);
}

TEST(ModuleRefusals, CountsOverTheLimits)
{
	// Counts that claim more than the limits, whatever the bytes behind them.
	EXPECT_EQ(Refusal("string \"a\"\nscript 1\n terminate\npatch 40 01 00 01 00"),
		"too many strings (65537; the limit is 65536)");
	// 01 20 00 00 is 0x2001, or 8193. The directory holds a single entry, so the limit must be
	// checked before the entries are measured, or the message would be that they run past the end.
	EXPECT_EQ(Refusal("format acs0\nscript 1\n terminate\npatch 12 01 20 00 00"),
		"too many scripts (8193; the limit is 8192)");
	EXPECT_EQ(Refusal("script \"N\"\n terminate\npatch 36 01 20 00 00"),
		"too many script names (8193; the limit is 8192)");
	// The limit is on the sum over the module's arrays: neither array is over it alone, but
	// 1048576 + 1 is.
	EXPECT_EQ(Refusal("array 0 1048576\narray 1 1\nscript 1\n terminate\n"),
		"too many array elements (1048577; the limit is 1048576)");
	EXPECT_EQ(Refusal("array 0 1048576\nscript 1\n terminate\n"), "");
	EXPECT_EQ(Refusal("script 1 locals 1025\n terminate\n"),
		"chunk SVCT: script 1 has 1025 locals, more than the limit of 1024");
	EXPECT_EQ(Refusal("script 1 locals 1024\n terminate\n"), "");
	// Arguments and locals at the top of their range still fit: 255 + 255 = 510, under 1024.
	EXPECT_EQ(Refusal("script 1\n terminate\nfunction \"F\" args 200 locals 255\n terminate\nfunction \"G\" args 255 "
					  "locals 255\n terminate\n"),
		"");
	// Arguments are held to the limit for locals, even where the script declares no locals.
	EXPECT_EQ(Refusal("format acs0\nscript 1 args 1025\n terminate\n"),
		"directory: script 1 takes 1025 arguments, more than the limit of 1024 locals");
	// Map variables are numbered from 0, so 4095 is the last one within the limit of 4096.
	EXPECT_EQ(Refusal("mapvar 4095 = 1\nscript 1\n terminate\n"), "");
	EXPECT_EQ(Refusal("mapvar 4096 = 1\nscript 1\n terminate\n"),
		"chunk MINI: map variables 4096 and on past the limit of 4096");
	EXPECT_EQ(Refusal("array 4096 1\nscript 1\n terminate\n"),
		"chunk ARAY: array 4096 past the limit of 4096 map variables");
	std::string many = "script 1\n terminate\n";
	for (int i = 0; i <= 64; i++)
		many += "load \"L" + std::to_string(i) + "\"\n";
	// L0 to L64 make 65 names. The environment has no such files, so the count must be refused
	// before the first library is fetched.
	EXPECT_EQ(Refusal(many), "too many libraries (65; the limit is 64)");
	// 8192 scripts are read, 8193 refused.
	std::string scripts;
	// The scripts have no bodies of their own and share the one terminate added after the loop,
	// which keeps the code tiny while the count passes the limit.
	for (int i = 0; i < 8193; i++)
		scripts += "script " + std::to_string(i % 30000) + "\n";
	scripts += " terminate\n";
	EXPECT_EQ(Refusal(scripts), "too many scripts (8193; the limit is 8192)");
}

TEST(ModuleRefusals, ChunkSizesThatAreNoWholeEntries)
{
	EXPECT_EQ(Refusal("script 1\n terminate\nchunk \"FUNC\" 00 00 00"),
		"chunk FUNC: 3 bytes, not a whole number of 8-byte entries");
	EXPECT_EQ(Refusal("script 1\n terminate\nchunk \"ARAY\" 00"),
		"chunk ARAY: 1 bytes, not a whole number of 8-byte entries");
	EXPECT_EQ(Refusal("format acse\nchunk \"SPTR\" 01 00"),
		"chunk SPTR: 2 bytes, not a whole number of 8-byte entries");
	// MINI is a first variable number followed by values, not a table of entries, so a stray byte
	// is reported as a word that cannot be read.
	EXPECT_EQ(Refusal("script 1\n terminate\nchunk \"MINI\" 00"), "chunk MINI: word at 0x0 past the end");
}

TEST(ModuleRefusals, AFailedLibraryFailsItsImporter)
{
	MemoryEnvironment env;
	env.files["MAP"] = Assemble("load \"LIB\"\nscript 1\n terminate\n");
	// Long enough for a header, so it is the tag that is refused. The error has to travel out
	// through the read of MAP.
	env.files["LIB"] = {'A', 'C', 'S', 'Q', 0, 0, 0, 0};
	EXPECT_THROW(env.get("MAP"), vm::ReadError);
	EXPECT_FALSE(env.findModule(env.getModuleName("MAP"))->loaded);
	EXPECT_FALSE(env.findModule(env.getModuleName("LIB"))->loaded);
	// Mended, the next ask loads both.
	env.files["LIB"] = Assemble("library\nscript 2\n terminate\n");
	// The same environment is asked again, so a failed read must leave both modules open to a new
	// attempt.
	EXPECT_TRUE(env.get("MAP")->loaded);
}

TEST(ModuleRefusals, TheLimitsAreTheReadmes)
{
	// Several of these numbers are also written out in the messages expected above, so a changed
	// limit has to be changed there as well.
	EXPECT_EQ(vm::kMaxScripts, 8192u);
	EXPECT_EQ(vm::kMaxFunctions, 8192u);
	EXPECT_EQ(vm::kMaxStrings, 65536u);
	EXPECT_EQ(vm::kMaxArrayElements, 1048576u);
	EXPECT_EQ(vm::kMaxLocals, 1024u);
	EXPECT_EQ(vm::kMaxMapVariables, 4096u);
	EXPECT_EQ(vm::kMaxLibraries, 64u);
	EXPECT_EQ(vm::kMaxImportDepth, 16u);
	EXPECT_EQ(vm::kMaxNameLength, 64u);
}

} // namespace unity_acs_module_refusal_test
