// Reads arbitrary bytes as a map's script module (a BEHAVIOR lump, which a
// server sends every joining player): no input may crash, hang, read outside
// its bytes or take memory past the project's limits. The module may import
// a library that exists ("LIB"), one that does not, and itself. Read or
// refused, it is listed, disassembled and put in a map scope.
// With YRVO_FUZZ_SEEDS this file is the seed writer instead: modules of every
// layout and feature written by acsasm.
#include <cstddef>
#include <cstdint>

#include "acs/vm/environment.h"
#include "acs/vm/error.h"
#include "acs/vm/listing.h"
#include "acsasm/acsasm.h"

#ifndef YRVO_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	static const std::vector<uint8_t> library = yrvo::acsasm::Assemble(
		"library\nload \"MAP\"\nstring \"lib\"\nmapvar 0 = 3 export \"shared\"\nfunction \"Fn\" returns\n returnval\n"
		"script 9 type 1\n terminate\n");
	yrvo::acsasm::MemoryEnvironment env;
	env.files["MAP"].assign(data, data + size);
	env.files["LIB"] = library;
	yrvo::acs::vm::MapScope &map = env.getGlobalScope(0).getHubScope(0).getMapScope(0);
	try
	{
		yrvo::acs::vm::Module *module = env.get("MAP");
		const std::string text = yrvo::acs::vm::Listing(*module) + yrvo::acs::vm::Disassembly(*module);
		(void)text;
		map.addModules({&module, 1});
		for (int32_t value : {0, 1, 2, -1, -2, 0x7FFFFFFF})
			(void)map.getText(value);
		(void)map.findScript(1);
	}
	catch (const yrvo::acs::vm::ReadError &)
	{
	}
	return 0;
}

#else

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/archive_builder.h"
#include "seed_main.h"

void WriteSeeds(const std::filesystem::path &folder)
{
	const std::vector<std::pair<const char *, const char *>> sources = {
		{"scripts",
			"string \"hello\"\nscript 1 type 1\n pushnumber 0\n printstring\n endlog\n terminate\n"
			"script 1005 args 2\nloop:\n delaydirect 35\n goto loop\n"},
		{"named",
			"script \"Start\" type 1 flags net locals 30\n pushbyte 4\n assignscriptvar 0\n terminate\n"
			"script \"Lap\" type 5 args 1\n lspec2direct 80 1 2\n terminate\n"},
		{"functions",
			"load \"LIB\"\nscript 1\n pushnumber 2\n callfunc 1 100\n drop\n terminate\n"
			"function \"Add\" args 2 locals 1 returns\n pushscriptvar 0\n pushscriptvar 1\n add\n returnval\n"
			"function \"Fn\" import\n"},
		{"variables",
			"mapvar 0 = 12\nmapvar 3 = -7 string\nmapvar 4 export \"shared\"\narray 1 4 = 5 6 7\n"
			"array 2 3 string tags 1 1 0 export \"names\"\nimportvar 5 \"shared\"\nimportarray 6 16 \"table\"\n"
			"script 1\n pushmaparray 1\n terminate\n"},
		{"libraries",
			"library\nload \"LIB\"\nload \"MAP\"\nload \"NOWHERE\"\nscript 1\n terminate\njump 8\n"
			"chunk \"ZZZZ\" 01 02 03\n"},
		{"encrypted", "encrypt\nstring \"secret\"\nstring \"\"\nscript 1\n terminate\n"},
	};
	int n = 0;
	for (const char *format : {"acs0", "acse", "acse-compressed", "compat", "compat-compressed"})
		for (const auto &[name, source] : sources)
		{
			std::vector<uint8_t> bytes;
			try
			{
				bytes = yrvo::acsasm::Assemble(std::string("format ") + format + "\n" + source);
			}
			catch (const yrvo::acsasm::AsmError &)
			{
				continue; // ACS0 holds only scripts and strings
			}
			yrvo::fixtures::WriteBytes((folder / (std::to_string(n++) + "_" + format + "_" + name + ".o")).string(),
				bytes);
		}
}

int main(int argc, char **argv)
{
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
