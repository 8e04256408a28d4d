// acsasm: a small assembler of ACS script modules for tests, fuzz seeds and
// benchmarks. It writes any of the four layouts (ACS0, ACSE, ACSe and the
// compatibility layout, an ACS0 header leading to ACSE or ACSe chunks) from
// a text form, one statement a line (";" starts a comment):
//
//   format acs0 | acse | acse-compressed | compat | compat-compressed
//   library                          the ALIB flag
//   load "NAME"                      a library this module imports (LOAD)
//   string "TEXT"                    the next module string (\n \t \" \\ \xHH escapes)
//   encrypt                          strings as STRE instead of STRL
//   script N|"NAME" [type T] [args N] [locals N] [flags net,clientside|N]
//   function "NAME" [args N] [locals N] [returns] [import]
//       a script's or function's code follows on the next lines, up to the next script or function:
//   LABEL:                           a code label (its byte offset)
//   OPNAME operands...               an instruction by its published name (acs/vm/pcodes.h) ...
//   pcode N operands...              ... or number; operands are numbers or labels
//   bytes HH HH ...                  raw code bytes
//   mapvar N [= V] [string] [export "NAME"]
//   array N SIZE [= V...] [tags T...] [string] [export "NAME"]
//   importvar N "NAME"               MIMP
//   importarray N SIZE "NAME"        AIMP
//   jump LABEL|N                     a JUMP target
//   chunk "ID" [HH...]               a chunk of any id and raw bytes, after the others
//   cut N | patch OFFSET HH... | append HH...   edits of the written bytes, for malformed modules
//
// `acsasm [-o OUT] FILE` writes the module; `acsasm --dump FILE` lists any
// module (acs/vm/listing.h) with its code disassembled at byte offsets.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "acs/vm/environment.h"

namespace yrvo::acsasm
{

class AsmError : public std::runtime_error
{
public:
	AsmError(int line, const std::string &what)
		: std::runtime_error("line " + std::to_string(line) + ": " + what), line(line)
	{
	}
	int line;
};

// The module the source describes; raises AsmError.
std::vector<uint8_t> Assemble(std::string_view source);

// An environment over modules in memory: a module's name is its text, its
// bytes those given by that name (a name with none stays an empty module).
class MemoryEnvironment : public acs::vm::Environment
{
public:
	std::map<std::string, std::vector<uint8_t>, std::less<>> files;
	std::vector<std::string> loads; // the names of the modules loaded, in order

	acs::vm::ModuleName getModuleName(std::string_view text) override;
	void loadModule(acs::vm::Module &module) override;
	// The module of that name (loaded when it is not yet).
	acs::vm::Module *get(std::string_view name) { return getModule(getModuleName(name)); }
};

// The listing and disassembly of a module, or "refused: REASON\n".
std::string Dump(const std::vector<uint8_t> &bytes);

} // namespace yrvo::acsasm
