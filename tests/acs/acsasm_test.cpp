// acsasm: the text form's instructions in both instruction forms, its errors,
// and the command's --dump listing with the disassembly at byte offsets.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "acs/vm/pcodes.h"
#include "acsasm/acsasm.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_acs_acsasm_test
{
using yrvo::acsasm::AsmError;
using yrvo::acsasm::Assemble;
using yrvo::acsasm::Dump;
namespace vm = yrvo::acs::vm;

// One source for both forms, covering a label used as an operand, an opcode given by number, a
// name with its PCD_ prefix and raw bytes. The callers put the format line in front.
const char *const kCode = "string \"hi\"\n"
						  "script 1 type 1\n"
						  "top:\n"
						  " pushnumber 0\n"
						  " printstring\n"
						  " pushbyte 200\n"
						  " lspec2direct 80 1 top\n"
						  " delaydirectb 35\n"
						  " pcode 87\n"
						  " PCD_CALLFUNC 2 312\n"
						  " pushbytes 1 2 3\n"
						  " ifnotgoto top\n"
						  " bytes 00 00 00 00\n"
						  " terminate\n";

TEST(Acsasm, WritesBothInstructionForms)
{
	const std::string plain = Dump(Assemble(std::string("format acse\n") + kCode));
	// Opcodes take four bytes here but byte operands only one, so offsets lose their alignment:
	// PUSHBYTE at 0x14 is 4 + 1 bytes long and the next instruction starts at 0x19. The label top
	// has become 8, and pushbytes has gained its count of 3. The four raw zero bytes read as a
	// single NOP.
	EXPECT_NE(plain.find("code:\n"
						 "script 1:\n"
						 "  000008  PUSHNUMBER 0\n"
						 "  000010  PRINTSTRING\n"
						 "  000014  PUSHBYTE 200\n"
						 "  000019  LSPEC2DIRECT 80 1 8\n"
						 "  000029  DELAYDIRECTB 35\n"
						 "  00002E  PRINTSTRING\n"
						 "  000032  CALLFUNC 2 312\n"
						 "  00003E  PUSHBYTES 3 1 2 3\n"
						 "  000046  IFNOTGOTO 8\n"
						 "  00004E  NOP\n"
						 "  000052  TERMINATE\n"),
		std::string::npos)
		<< plain;
	const std::string compressed = Dump(Assemble(std::string("format compat-compressed\n") + kCode));
	// Opcodes below 240 shrink to one byte, and some operands narrow too: LSPEC2DIRECT takes 1 + 1
	// + 4 + 4 bytes, from 0x10 to 0x1A. The same four zero bytes are now four NOPs.
	EXPECT_NE(compressed.find("code:\n"
							  "script 1:\n"
							  "  000008  PUSHNUMBER 0\n"
							  "  00000D  PRINTSTRING\n"
							  "  00000E  PUSHBYTE 200\n"
							  "  000010  LSPEC2DIRECT 80 1 8\n"
							  "  00001A  DELAYDIRECTB 35\n"
							  "  00001C  PRINTSTRING\n"
							  "  00001D  CALLFUNC 2 312\n"
							  "  000022  PUSHBYTES 3 1 2 3\n"
							  "  000027  IFNOTGOTO 8\n"
							  "  00002C  NOP\n"
							  "  00002D  NOP\n"
							  "  00002E  NOP\n"
							  "  00002F  NOP\n"
							  "  000030  TERMINATE\n"),
		std::string::npos)
		<< compressed;
	// Opcodes from 240 take two bytes in the compressed form: 351 is F0 6F.
	const std::vector<uint8_t> bytes = Assemble("format acse-compressed\nscript 1\n callfunc 1 300\n");
	// The code starts at byte 8. After the opcode come the argument count in one byte and 300 in
	// two, low byte first: 2C 01.
	EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 8, bytes.begin() + 13),
		(std::vector<uint8_t>{0xF0, 0x6F, 0x01, 0x2C, 0x01}));
}

TEST(Acsasm, NamesAndNumbersOfThePublishedPCodes)
{
	// The lookup takes the name in lower case and with its prefix.
	EXPECT_EQ(vm::FindPCode("pcd_terminate")->number, 1u);
	EXPECT_EQ(vm::FindPCode(174u)->name, "RANDOMDIRECTB");
	EXPECT_EQ(vm::FindPCode(270u)->name, "ENDLOG");
	// The numbering has gaps, and a number in one gives null.
	EXPECT_EQ(vm::FindPCode(102u), nullptr);
	uint32_t last = 0;
	for (const vm::PCode &code : vm::PCodes())
	{
		// Number 0 is exempt because last also starts at 0; from there the numbers must rise
		// strictly.
		EXPECT_TRUE(code.number == 0 || code.number > last) << code.name;
		last = code.number;
		// Comparing addresses also proves the names unique: a repeated name would find just one of
		// its entries.
		EXPECT_EQ(vm::FindPCode(code.name), &code);
	}
}

TEST(Acsasm, TellsTheLineOfAFault)
{
	// Returns the message, or an empty text when nothing was thrown, which then fails the
	// comparison.
	auto fault = [](const std::string &source) {
		try
		{
			Assemble(source);
		}
		catch (const AsmError &e)
		{
			return std::string(e.what());
		}
		return std::string();
	};
	EXPECT_EQ(fault("script 1\n frobnicate\n"), "line 2: unknown p-code \"frobnicate\"");
	EXPECT_EQ(fault("script 1\n goto nowhere\n"), "line 2: unknown label \"nowhere\"");
	EXPECT_EQ(fault("script 1\n pushnumber\n"), "line 2: 1 operands expected, 0 given");
	EXPECT_EQ(fault("format acse-compressed\nscript 1\n assignmapvar 300\n"),
		"line 3: operand 300 does not fit in 1 byte");
	EXPECT_EQ(fault(" terminate\n"), "line 1: code outside a script or function");
	EXPECT_EQ(fault("format acs1\n"), "line 1: unknown format \"acs1\"");
	EXPECT_EQ(fault("string \"open\n"), "line 1: unterminated text");
}

struct AsmRun
{
	int exit_code;
	std::string output;
};

AsmRun Acsasm(const std::vector<std::string> &args)
{
	ProgramOptions options;
	options.program = YRVO_ACSASM_PATH;
	options.args = args;
	const ProgramRun run = run_program(options);
	// The exit status has meaning only after a normal exit. A run ended by a signal gives -1,
	// which no real exit code equals.
	return {WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1, run.output};
}

TEST(Acsasm, TheCommandWritesAndDumps)
{
	TempDir dir;
	const std::string source = (dir.path() / "lib.acs").string();
	// The temporary stream closes at the end of the statement, so the source is on disk before the
	// command runs.
	std::ofstream(source) << "format acse\nlibrary\nstring \"x\"\nscript 3 type 1\n terminate\n";
	AsmRun made = Acsasm({source});
	// Stops the test here on failure, as the dump below needs the module.
	ASSERT_EQ(made.exit_code, 0) << made.output;
	// Without -o the command writes beside the source, with the extension .o.
	const std::string module = (dir.path() / "lib.o").string();
	AsmRun dumped = Acsasm({"--dump", module});
	EXPECT_EQ(dumped.exit_code, 0);
	// TERMINATE is one four-byte word, hence code from 0x8 to 0xC.
	EXPECT_EQ(dumped.output,
		"layout ACSE\nlibrary\ncode 0x8 to 0xC\nscript 3 type 1 args 0 locals 20 at 0x8\n"
		"string 0 \"x\"\ncode:\nscript 3:\n  000008  TERMINATE\n");
	std::ofstream(source, std::ios::trunc) << "script 1\n nonsense\n";
	made = Acsasm({"-o", module, source});
	EXPECT_EQ(made.exit_code, 1);
	// The command puts the file before the assembler's own message; only the end of the path is
	// matched, since the directory is temporary.
	EXPECT_NE(made.output.find("lib.acs: line 2: unknown p-code \"nonsense\""), std::string::npos);
	// Cuts the module down to its first four bytes, so the dump must refuse it instead of reading
	// on.
	std::ofstream(module, std::ios::trunc) << "ACSE";
	dumped = Acsasm({"--dump", module});
	EXPECT_EQ(dumped.exit_code, 1);
	EXPECT_EQ(dumped.output, "refused: bad header: 4 bytes, too short for a module\n");
}

} // namespace unity_acs_acsasm_test
