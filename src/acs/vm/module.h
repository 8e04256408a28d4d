// A script module: what a compiled module (a map's BEHAVIOR lump or a library
// in "ACS/") declares, read from its bytes by readBytecode. Four layouts are
// read: ACS0 (a directory of scripts and strings), ACSE and its compressed form
// ACSe (chunks), and the compatibility layout, an ACS0 header whose directory
// is preceded by the offset of ACSE or ACSe chunks. Every offset, count, length
// and index is checked against the bytes before use; a module past the
// project's limits (acs/vm/limits.h) is refused with a ReadError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "acs/vm/limits.h"
#include "acs/vm/strings.h"

namespace yrvo::acs::vm
{

class Environment;

enum class Layout : uint8_t
{
	kNone,       // not read (or refused)
	kACS0,       // "ACS\0", directory offset, code, strings, directory
	kACSE,       // "ACSE", chunk offset, code, chunks to the end
	kACSe,       // "ACSe": the same with compressed instructions
	kCompatACSE, // "ACS\0" whose directory is preceded by the chunk offset and "ACSE"
	kCompatACSe, // the same with "ACSe"
};
const char *LayoutName(Layout layout);
// Whether instructions are compressed (one-byte opcodes below 240, byte operands).
inline bool Compressed(Layout layout)
{
	return layout == Layout::kACSe || layout == Layout::kCompatACSe;
}

// A module's name: the string-table entry of its lump name and its lump
// number (all ones when no lump has it). Modules are cached by both.
struct ModuleName
{
	uint32_t name = kNoString;
	uint32_t lump = 0xFFFFFFFFu;
	friend bool operator==(const ModuleName &, const ModuleName &) = default;
	friend auto operator<=>(const ModuleName &, const ModuleName &) = default;
};

inline constexpr uint32_t kScriptFlagNet = 1, kScriptFlagClientside = 2;

struct ScriptInfo
{
	int32_t number = 0;        // ACSE: as stored (negative: named); ACS0: the number below 1000
	uint32_t name = kNoString; // string-table entry of a named script's name
	uint32_t type = 0;
	uint32_t args = 0;
	uint32_t locals = kDefaultLocals;
	uint32_t flags = 0;
	uint32_t offset = 0; // code offset in the module's bytes
};

struct FunctionInfo
{
	uint32_t name = kNoString;
	uint32_t args = 0;
	uint32_t locals = 0;
	bool returns = false;
	uint32_t offset = 0; // 0: imported from a library
	// An imported function once linked: the library and its function index.
	const class Module *library = nullptr;
	uint32_t libraryIndex = 0;
	bool imported() const { return offset == 0; }
};

// Element tags of ATAG (the published values).
inline constexpr uint8_t kTagInteger = 0, kTagString = 1, kTagFunction = 2;

struct MapVariable
{
	int32_t value = 0;             // initial value
	bool string = false;           // MSTR: holds a module string
	uint32_t exported = kNoString; // MEXP name
};

struct MapArray
{
	uint32_t number = 0; // map variable number
	uint32_t size = 0;
	std::vector<int32_t> values; // initial values, at most size (the rest are 0)
	std::vector<uint8_t> tags;   // ATAG, at most size
	bool string = false;         // ASTR
	uint32_t exported = kNoString;
};

struct ImportedVariable
{
	uint32_t number = 0;
	uint32_t name = kNoString;
};

struct ImportedArray
{
	uint32_t number = 0;
	uint32_t size = 0;
	uint32_t name = kNoString;
};

class Module
{
public:
	Module(Environment &env, const ModuleName &name) : env(env), name(name) {}
	Module(const Module &) = delete;
	Module &operator=(const Module &) = delete;

	// Reads the module from its bytes (they are copied); its libraries are
	// named through the environment's getModuleName and loaded through
	// getModule. Raises ReadError when the bytes are refused or a library
	// fails; the module is then empty again.
	void readBytecode(const uint8_t *data, std::size_t size);
	// Back to empty (not loaded).
	void clear();

	// A module string by its index: its string-table entry, or kNoString.
	uint32_t string(uint32_t index) const { return index < strings.size() ? strings[index] : kNoString; }
	const ScriptInfo *findScript(int32_t number) const;
	const ScriptInfo *findScriptByName(uint32_t name) const;
	const MapArray *findArray(uint32_t number) const;
	// The code word of the instruction at a byte offset of the code: the words
	// before it from the code's start, each instruction and each of its
	// operands one word, whatever sizes the layout gives them.
	uint32_t codeWordAt(uint32_t offset) const;

	Environment &env;
	const ModuleName name;
	bool loaded = false;  // loadModule has run (with or without bytes)
	bool loading = false; // loadModule is running

	Layout layout = Layout::kNone;
	bool library = false; // ALIB
	std::vector<uint8_t> bytes;
	uint32_t codeBegin = 0, codeEnd = 0; // the code area in bytes
	std::vector<ScriptInfo> scripts;
	std::vector<uint32_t> strings; // module string i: its string-table entry
	std::vector<FunctionInfo> functions;
	std::vector<MapVariable> variables; // by number, as far as the module gives any
	std::vector<MapArray> arrays;       // in ARAY order
	std::vector<ImportedVariable> importedVariables;
	std::vector<ImportedArray> importedArrays;
	std::vector<uint32_t> libraryNames;     // LOAD, string-table entries
	std::vector<Module *> libraries;        // the loaded libraries, in LOAD order
	std::vector<uint32_t> jumps;            // JUMP targets
	std::vector<std::string> unknownChunks; // ids of chunks skipped

private:
	void linkImports();
};

} // namespace yrvo::acs::vm
