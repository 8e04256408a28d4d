// The module reader: a table of modules (layout x feature) written by acsasm
// reads back to its listing, and four modules written by hand from the
// published descriptions of the layouts read to theirs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acs/vm/environment.h"
#include "acs/vm/error.h"
#include "acs/vm/listing.h"
#include "acsasm/acsasm.h"

namespace unity_acs_module_read_test
{
using yrvo::acsasm::Assemble;
using yrvo::acsasm::MemoryEnvironment;
namespace vm = yrvo::acs::vm;

// One column of the table. The format goes into the source's "format" line for the assembler, and
// the layout is the name the listing must then show for the same module.
struct Form
{
	const char *format;
	const char *layout;
	// Decides how far apart the bodies lie: a TERMINATE is one byte here and four bytes otherwise.
	bool compressed;
	// False for ACS0 alone. Without chunks a module can only hold the features marked acs0, and
	// its strings count as part of the code range.
	bool chunks;
};

// The last test line of the table counts on one row without chunks and four with them, so a new
// row changes that sum.
const Form kForms[] = {
	{"acs0", "ACS0", false, false},
	{"acse", "ACSE", false, true},
	{"acse-compressed", "ACSe", true, true},
	{"compat", "ACS0+ACSE", false, true},
	{"compat-compressed", "ACS0+ACSe", true, true},
};

// A feature: its source (every body one TERMINATE) and the listing it reads
// to, less the layout line, with @k for body k's offset and @end for the
// code's end.
struct Feature
{
	const char *name;
	bool acs0; // ACS0 can carry it
	// Counts each TERMINATE in the source, also one behind a bare label as in the jump table row.
	// An imported function has no body and adds nothing.
	int bodies;
	const char *source;
	const char *listing;
	// The "strings" row needs 20: "first" takes 6 bytes with its zero, the empty text 1 and the
	// text with the tab and quotes 13, with no padding between them.
	uint32_t acs0strings = 0; // bytes of strings between an ACS0 module's code and its directory
};

// Some listings differ from their source on purpose. A script with 2 locals and 4 arguments reads
// back with 4 locals, a script that names no locals has 20, and a library that is not there is
// listed as empty.
const Feature kFeatures[] = {
	{"numbered scripts", true, 3,
		"script 1 type 1\n terminate\nscript 7 args 3\n terminate\nscript 999 type 11 args 1\n terminate\n",
		"script 1 type 1 args 0 locals 20 at @0\n"
		"script 7 type 0 args 3 locals 20 at @1\n"
		"script 999 type 11 args 1 locals 20 at @2\n"},
	{"strings", true, 1, "string \"first\"\nstring \"\"\nstring \"tab\\there \\\"q\\\"\"\nscript 1\n terminate\n",
		"script 1 type 0 args 0 locals 20 at @0\n"
		"string 0 \"first\"\nstring 1 \"\"\nstring 2 \"tab\\there \\\"q\\\"\"\n",
		20},
	{"encrypted strings", false, 1, "encrypt\nstring \"secret\"\nstring \"words here\"\nscript 1\n terminate\n",
		"script 1 type 0 args 0 locals 20 at @0\nstring 0 \"secret\"\nstring 1 \"words here\"\n"},
	{"named scripts", false, 2, "script \"Start\" type 1\n terminate\nscript \"Lap\" type 5 args 1\n terminate\n",
		"script \"Start\" type 1 args 0 locals 20 at @0\nscript \"Lap\" type 5 args 1 locals 20 at @1\n"},
	{"flags and locals", false, 2,
		"script 3 type 4 flags net locals 40\n terminate\nscript \"N\" flags net,clientside locals 2 args 4\n "
		"terminate\n",
		"script 3 type 4 args 0 locals 40 flags net at @0\n"
		"script \"N\" type 0 args 4 locals 4 flags net,clientside at @1\n"},
	{"functions", false, 2,
		"script 1\n terminate\nfunction \"Add\" args 2 locals 1 returns\n terminate\nfunction \"Far\" args 1 import\n",
		"script 1 type 0 args 0 locals 20 at @0\n"
		"function 0 \"Add\" args 2 locals 1 returns at @1\n"
		"function 1 \"Far\" args 1 locals 0 imported, not found\n"},
	{"map variables", false, 1,
		"mapvar 0 = 12\nmapvar 3 = -7 string\nmapvar 4 export \"shared\"\nscript 1\n terminate\n",
		"script 1 type 0 args 0 locals 20 at @0\n"
		"mapvar 0 = 12\nmapvar 3 = -7 string\nmapvar 4 = 0 export \"shared\"\n"},
	{"map arrays", false, 1, "array 1 4 = 5 6 7\narray 2 3 string tags 1 1 0 export \"names\"\nscript 1\n terminate\n",
		"script 1 type 0 args 0 locals 20 at @0\n"
		"array 1 size 4 = 5 6 7\narray 2 size 3 tags 1 1 0 string export \"names\"\n"},
	{"imports", false, 1, "importvar 2 \"score\"\nimportarray 5 16 \"table\"\nscript 1\n terminate\n",
		"script 1 type 0 args 0 locals 20 at @0\n"
		"import mapvar 2 \"score\"\nimport array 5 size 16 \"table\"\n"},
	{"libraries", false, 1, "library\nload \"HELPERS\"\nload \"MORE\"\nscript 1\n terminate\n",
		"library\n@code"
		"script 1 type 0 args 0 locals 20 at @0\nload \"HELPERS\" (empty)\nload \"MORE\" (empty)\n"},
	{"jump table", false, 2, "script 1\n terminate\nthere:\n terminate\njump there\njump 8\n",
		"script 1 type 0 args 0 locals 20 at @0\njump @1\njump 0x8\n"},
	{"unknown chunks", false, 1, "chunk \"ZZZZ\" 01 02 03\nchunk \"SARY\"\nscript 1\n terminate\n",
		"script 1 type 0 args 0 locals 20 at @0\nskipped chunk ZZZZ\nskipped chunk SARY\n"},
};

// Upper-case digits without leading zeros, as the listing prints its offsets; 10 gives "0xA".
std::string Hex(uint32_t value)
{
	char text[16];
	std::snprintf(text, sizeof text, "0x%X", value);
	return text;
}

// Works out the listing from the row's text by filling in the offsets, which depend on the form.
// Three compressed bodies lie at 0x8, 0x9 and 0xA with the code's end at 0xB; uncompressed they
// lie at 0x8, 0xC and 0x10 with the end at 0x14.
std::string Expected(const Form &form, const Feature &feature)
{
	const uint32_t body = form.compressed ? 1 : 4;
	std::string listing = feature.listing;
	// An ACS0 code range runs up to the directory, so the strings before it are included: one body
	// and 20 bytes of strings end at 8 + 4 + 20 = 32, 0x20.
	const uint32_t strings = form.chunks ? 0 : feature.acs0strings;
	const std::string code = "code 0x8 to " + Hex(8 + body * static_cast<uint32_t>(feature.bodies) + strings) + "\n";
	// The code line normally comes right after the layout line. A row whose listing has a line
	// before it, as "library" does, marks the place with @code.
	if (listing.find("@code") != std::string::npos)
		listing.replace(listing.find("@code"), 5, code);
	else
		listing = code + listing;
	// The text put in holds no "@", so the inner search comes to an end. Two characters are
	// replaced, the "@" and one digit, which limits a row to ten bodies.
	for (int k = feature.bodies - 1; k >= 0; k--)
		for (std::size_t at; (at = listing.find("@" + std::to_string(k))) != std::string::npos;)
			listing.replace(at, 2, Hex(8 + body * static_cast<uint32_t>(k)));
	return std::string("layout ") + form.layout + "\n" + listing;
}

TEST(ModuleTable, EveryLayoutAndFeatureReadsBackToItsListing)
{
	int checked = 0;
	for (const Form &form : kForms)
	{
		for (const Feature &feature : kFeatures)
		{
			// These pairs cannot be assembled at all; the next test checks that they are refused.
			if (!form.chunks && !feature.acs0)
				continue;
			SCOPED_TRACE(std::string(form.format) + " x " + feature.name);
			// A new environment for each pair, so that the module "M" and the interned strings of
			// the pair before cannot affect this one.
			MemoryEnvironment env;
			env.files["M"] = Assemble(std::string("format ") + form.format + "\n" + feature.source);
			const vm::Module *module = env.get("M");
			EXPECT_EQ(vm::Listing(*module), Expected(form, feature));
			checked++;
		}
	}
	// ACS0 carries two of the features and the other four forms carry all twelve, 50 pairs in all.
	// The sum catches a skip that leaves out too much, and has to follow a change to either table.
	EXPECT_EQ(checked, 2 + 4 * 12);
}

TEST(ModuleTable, AcsZeroRefusesWhatItCannotHold)
{
	for (const Feature &feature : kFeatures)
	{
		if (!feature.acs0)
		{
			// The refusal comes from the assembler, before a reader sees the module: it throws
			// instead of leaving the feature out.
			EXPECT_THROW(Assemble(std::string("format acs0\n") + feature.source), yrvo::acsasm::AsmError)
				<< feature.name;
		}
	}
}

TEST(ModuleTable, AnAcsZeroScriptNumberCarriesItsType)
{
	// ACS0 script 1005 is script 5 of type 1.
	MemoryEnvironment env;
	// The stored number is the type times 1000 plus the script's number, so the second script is
	// stored as 12017 and must come apart into 17 and 12.
	env.files["M"] = Assemble("format acs0\nscript 5 type 1\n terminate\nscript 17 type 12\n terminate\n");
	const vm::Module *module = env.get("M");
	ASSERT_EQ(module->scripts.size(), 2u);
	EXPECT_EQ(module->scripts[0].number, 5);
	EXPECT_EQ(module->scripts[0].type, 1u);
	EXPECT_EQ(module->scripts[1].number, 17);
	EXPECT_EQ(module->scripts[1].type, 12u);
}

// ----------------------------------------------------------------- by hand

std::vector<uint8_t> FromHex(const std::string &text)
{
	std::vector<uint8_t> bytes;
	// Holds the first digit of a byte until its second one comes. Spaces and line ends do not
	// clear it, and a single digit left at the end of the text is dropped.
	std::string digits;
	for (std::size_t i = 0; i < text.size(); i++)
	{
		const char c = text[i];
		// The notes have to be skipped whole, since words and offsets in them contain hex digits
		// that would otherwise become bytes.
		if (c == '#')
		{
			while (i < text.size() && text[i] != '\n')
				i++;
			continue;
		}
		// isxdigit is undefined for negative values, which a plain char can have, hence the cast.
		if (std::isxdigit(static_cast<unsigned char>(c)))
			digits.push_back(c);
		if (digits.size() == 2)
		{
			bytes.push_back(static_cast<uint8_t>(std::stoi(digits, nullptr, 16)));
			digits.clear();
		}
	}
	return bytes;
}

std::string ListingOf(const std::string &hex)
{
	MemoryEnvironment env;
	env.files["M"] = FromHex(hex);
	return vm::Listing(*env.get("M"));
}

// The bytes in these tests do not come from acsasm, so a mistake shared by the assembler and the
// reader, which the table would let through, shows up here.
TEST(HandWrittenModules, AcsZero)
{
	const std::string hex = R"(
		41 43 53 00   18 00 00 00   # "ACS\0", the directory at 0x18
		03 00 00 00   05 00 00 00   # 0x08: PUSHNUMBER 5
		01 00 00 00                 # 0x10: TERMINATE
		68 69 00 00                 # 0x14: "hi" and a pad byte
		02 00 00 00                 # 0x18: two scripts
		E9 03 00 00   08 00 00 00   00 00 00 00   # 1001: type 1, script 1, at 0x08, no arguments
		07 00 00 00   10 00 00 00   01 00 00 00   # 7: type 0, at 0x10, one argument
		01 00 00 00   14 00 00 00   # one string, at 0x14
	)";
	// The stored 0x3E9 is 1001, which reads as script 1 of type 1. The code's end is the
	// directory's offset, so the four bytes of "hi" at 0x14 lie inside the range.
	EXPECT_EQ(ListingOf(hex),
		"layout ACS0\ncode 0x8 to 0x18\n"
		"script 1 type 1 args 0 locals 20 at 0x8\n"
		"script 7 type 0 args 1 locals 20 at 0x10\n"
		"string 0 \"hi\"\n");
}

// The STRL chunk is 12 bytes of header, 4 of offset and 3 of text, 19 in all, and the next chunk
// follows at once. A reader that rounded chunk sizes up would lose its place here.
TEST(HandWrittenModules, Acse)
{
	const std::string hex = R"(
		41 43 53 45   0C 00 00 00   # "ACSE", the chunks at 0x0C
		01 00 00 00                 # 0x08: TERMINATE
		53 50 54 52   08 00 00 00   # SPTR, one entry of 8 bytes
		03 00 01 00   08 00 00 00   #   script 3, type 1, no arguments, at 0x08
		53 54 52 4C   13 00 00 00   # STRL, 19 bytes
		00 00 00 00   01 00 00 00   00 00 00 00   #   (pad), one string, (pad)
		10 00 00 00   6F 6B 00      #   the string at 16 from the chunk's data: "ok"
		5A 5A 5A 5A   01 00 00 00   FF   # ZZZZ: an unknown chunk, skipped
		41 4C 49 42   00 00 00 00   # ALIB: a library
	)";
	// ALIB is the last chunk of the module, yet "library" is listed ahead of the code: the listing
	// has its own order, not that of the chunks.
	EXPECT_EQ(ListingOf(hex),
		"layout ACSE\nlibrary\ncode 0x8 to 0xC\n"
		"script 3 type 1 args 0 locals 20 at 0x8\n"
		"string 0 \"ok\"\n"
		"skipped chunk ZZZZ\n");
}

TEST(HandWrittenModules, CompressedAcse)
{
	const std::string hex = R"(
		41 43 53 65   0A 00 00 00   # "ACSe", the chunks at 0x0A
		01                          # 0x08: TERMINATE in one byte
		CE                          # 0x09: RETURNVOID (205) in one byte
		53 50 54 52   08 00 00 00   # SPTR
		FF FF 04 01   08 00 00 00   #   script -1 (the first name), type 4, one argument, at 0x08
		53 4E 41 4D   0B 00 00 00   # SNAM: one name at 8 from the chunk's data
		01 00 00 00   08 00 00 00   47 6F 00      # "Go"
		46 55 4E 43   08 00 00 00   # FUNC
		02 01 01 00   09 00 00 00   #   two arguments, one local, a result, at 0x09
		46 4E 41 4D   0B 00 00 00   # FNAM
		01 00 00 00   08 00 00 00   46 6E 00      # "Fn"
		53 54 52 45   12 00 00 00   # STRE, 18 bytes: one encrypted string at 16
		00 00 00 00   01 00 00 00   00 00 00 00   10 00 00 00
		# "A" and its zero, each byte xored with (16 * 157135 + k / 2) & 0xFF = 0xF0 + k / 2
		B1 F0
	)";
	// The number FF FF is read as a signed -1 and picks the first entry of SNAM. In the string,
	// 0x41 xored with 0xF0 is 0xB1; its zero has the same key, as k / 2 is 0 for both bytes, and
	// is stored as F0.
	EXPECT_EQ(ListingOf(hex),
		"layout ACSe\ncode 0x8 to 0xA\n"
		"script \"Go\" type 4 args 1 locals 20 at 0x8\n"
		"string 0 \"A\"\n"
		"function 0 \"Fn\" args 2 locals 1 returns at 0x9\n");
}

TEST(HandWrittenModules, CompatibilityLayout)
{
	const std::string hex = R"(
		41 43 53 00   38 00 00 00   # "ACS\0", the directory at 0x38
		01 00 00 00                 # 0x08: TERMINATE
		4D 49 4E 49   0C 00 00 00   # 0x0C: MINI from map variable 0: 7, 9
		00 00 00 00   07 00 00 00   09 00 00 00
		53 50 54 52   08 00 00 00   # SPTR: script 1, type 0, at 0x08
		01 00 00 00   08 00 00 00
		0C 00 00 00   41 43 53 45   # 0x30: the chunks' offset and "ACSE", just before the directory
		01 00 00 00   01 00 00 00   08 00 00 00   00 00 00 00   # the ACS0 directory for old readers
		00 00 00 00
	)";
	// The code ends at 0xC, where the chunks start, and not at the directory at 0x38. Script 1
	// stands in both SPTR and the old directory but is listed once. MINI gives its first variable
	// and then the values, so 7 and 9 go to variables 0 and 1.
	EXPECT_EQ(ListingOf(hex),
		"layout ACS0+ACSE\ncode 0x8 to 0xC\n"
		"script 1 type 0 args 0 locals 20 at 0x8\n"
		"mapvar 0 = 7\nmapvar 1 = 9\n");
}

// ----------------------------------------------------------------- strings

TEST(ModuleStrings, TextsAreInternedOnceInReadOrder)
{
	MemoryEnvironment env;
	// Takes index 0 ahead of the modules, so a module's string indices differ from its positions
	// in the shared table.
	const uint32_t before = env.strings.intern("earlier");
	env.files["A"] = Assemble("string \"one\"\nstring \"two\"\nstring \"one\"\nscript \"two\"\n terminate\n");
	env.files["B"] = Assemble("format acs0\nstring \"two\"\nstring \"three\"\nscript 1\n terminate\n");
	const vm::Module *a = env.get("A");
	const vm::Module *b = env.get("B");
	EXPECT_EQ(before, 0u);
	// "A" (its name) 1, "one" 2, "two" 3, then "B" 4 and "three" 5.
	EXPECT_EQ(a->strings, (std::vector<uint32_t>{2, 3, 2}));
	// The script's name is the same text as the second string and shares its index.
	EXPECT_EQ(a->scripts[0].name, 3u);
	EXPECT_EQ(b->strings, (std::vector<uint32_t>{3, 5}));
	EXPECT_EQ(env.strings.text(5), "three");
	EXPECT_EQ(env.strings.find("three"), 5u);
	EXPECT_EQ(env.strings.find("four"), vm::kNoString);
}

TEST(ModuleStrings, ManyTextsKeepTheirIndices)
{
	vm::StringTable table;
	for (int i = 0; i < 5000; i++)
		ASSERT_EQ(table.intern("text " + std::to_string(i)), static_cast<uint32_t>(i));
	// A second pass after all the insertions, to see that the table's growth moved none of the
	// earlier texts.
	for (int i = 0; i < 5000; i++)
		ASSERT_EQ(table.find("text " + std::to_string(i)), static_cast<uint32_t>(i));
	EXPECT_EQ(table.intern(std::string(20000, 'x')), 5000u);
	EXPECT_EQ(table.text(5000).size(), 20000u);
	table.clear();
	EXPECT_EQ(table.size(), 0u);
	// The same text had index 3 before; getting 0 shows that clearing forgot the old entries and
	// began the numbering again.
	EXPECT_EQ(table.intern("text 3"), 0u);
}

// ----------------------------------------------------------------- libraries

TEST(ModuleLibraries, ImportsLoadOnceAndLinkTheirFunctions)
{
	MemoryEnvironment env;
	env.files["MAP"] = Assemble("load \"LIBA\"\nload \"LIBB\"\nscript 1\n terminate\nfunction \"Shared\" import\n");
	env.files["LIBA"] = Assemble("library\nload \"LIBB\"\nscript 2\n terminate\n");
	env.files["LIBB"] = Assemble("library\nfunction \"Other\"\n terminate\nfunction \"Shared\" returns\n returnval\n");
	const vm::Module *map = env.get("MAP");
	EXPECT_EQ(env.loads, (std::vector<std::string>{"MAP", "LIBA", "LIBB"}));
	ASSERT_EQ(map->libraries.size(), 2u);
	// Compared as pointers: LIBB is imported by both MAP and LIBA, and both must hold the one
	// module.
	EXPECT_EQ(map->libraries[1], env.findModule(env.getModuleName("LIBB")));
	EXPECT_EQ(map->libraries[0]->libraries[0], map->libraries[1]);
	EXPECT_EQ(map->functions[0].library, map->libraries[1]);
	// "Shared" is function 0 in MAP but function 1 in LIBB, after "Other", so a link made by
	// position instead of by name would fail here.
	EXPECT_EQ(map->functions[0].libraryIndex, 1u);
	EXPECT_NE(vm::Listing(*map).find("function 0 \"Shared\" args 0 locals 0 imported from \"LIBB\"\n"),
		std::string::npos);
}

TEST(ModuleLibraries, CyclesAndSelfImportsLoadEachModuleOnce)
{
	MemoryEnvironment env;
	env.files["A"] = Assemble("load \"B\"\nload \"A\"\nscript 1\n terminate\n");
	env.files["B"] = Assemble("library\nload \"A\"\nload \"B\"\nscript 2\n terminate\n");
	const vm::Module *a = env.get("A");
	// B asks for A while A is still being loaded, and each also asks for itself; the log has to
	// show one load for each all the same.
	EXPECT_EQ(env.loads, (std::vector<std::string>{"A", "B"}));
	ASSERT_EQ(a->libraries.size(), 2u);
	EXPECT_EQ(a->libraries[1], a);
	EXPECT_EQ(a->libraries[0]->libraries[0], a);
	EXPECT_TRUE(a->loaded);
	EXPECT_TRUE(a->libraries[0]->loaded);
	// Asked again, nothing loads.
	env.get("A");
	env.get("B");
	EXPECT_EQ(env.loads.size(), 2u);
}

TEST(ModuleLibraries, AMissingLibraryStaysEmpty)
{
	MemoryEnvironment env;
	env.files["A"] = Assemble("load \"NOWHERE\"\nscript 1\n terminate\n");
	const vm::Module *a = env.get("A");
	ASSERT_EQ(a->libraries.size(), 1u);
	EXPECT_EQ(a->libraries[0]->name.lump, 0xFFFFFFFFu);
	EXPECT_EQ(a->libraries[0]->layout, vm::Layout::kNone);
	// The missing library counts as loaded although it has no layout, and the module importing it
	// still loads without an error.
	EXPECT_TRUE(a->libraries[0]->loaded);
}

TEST(ModuleLibraries, AnImportChainIsBounded)
{
	MemoryEnvironment env;
	// L0 loads L1 ... loads L20: past the depth of 16 modules being loaded.
	for (int i = 0; i <= 20; i++)
		env.files["L" + std::to_string(i)] = Assemble(
			(i < 20 ? "load \"L" + std::to_string(i + 1) + "\"\n" : std::string()) + "script 1\n terminate\n");
	// Caught by hand so that the message can be compared as well as the type.
	try
	{
		env.get("L0");
		FAIL() << "the chain loaded";
	}
	catch (const vm::ReadError &e)
	{
		EXPECT_STREQ(e.what(), "import chain deeper than 16 modules");
	}
	// The refused module can still be found in the environment, so its loaded flag is what tells
	// it from a usable one.
	EXPECT_FALSE(env.findModule(env.getModuleName("L0"))->loaded);
	// A chain of 16 loads.
	MemoryEnvironment short_env;
	// L0 to L15 is exactly the limit, with the last one importing nothing; together with the
	// longer chain this pins down the boundary.
	for (int i = 0; i < 16; i++)
		short_env.files["L" + std::to_string(i)] = Assemble(
			(i < 15 ? "load \"L" + std::to_string(i + 1) + "\"\n" : std::string()) + "script 1\n terminate\n");
	EXPECT_TRUE(short_env.get("L0")->loaded);
	EXPECT_EQ(short_env.loads.size(), 16u);
}

} // namespace unity_acs_module_read_test
