// The script machine's save: the whole state of an environment (its string
// table, its modules by name, its scopes with their variables and arrays,
// every thread where it stands) written to a byte stream and read back, so
// that another machine, or this one after a reset, goes on with the same
// threads from the same instruction.
//
// Numbers are variable-length: big-endian groups of 7 bits, every byte but
// the last with bit 7 set (0 is 0x00, 127 is 0x7F, 128 is 0x81 0x00); at most
// five bytes for 32 bits. Signed numbers are folded first (0, -1, 1, -2, ...
// become 0, 1, 2, 3, ...), so small negative values stay short. The block:
//
//   head     "ACSVM" and its zero byte, the version (0), a flags byte (1: the
//            sections open with their four-letter signatures)
//   strings  "STRS", the count, then each text's length and bytes, in table order
//   modules  "MODS", the count, then each module's name (a string index), its
//            lump number, its byte count and the 32-bit FNV-1a hash of its bytes
//   globals  "GSCP", the count, then each global scope: number, active, its 64
//            variables, its 64 arrays, its hub scopes ("HSCP", count; each:
//            number, active, 256 variables, 256 arrays, its map scopes)
//   array    (hub and global) the count of set elements, then index and value
//            of each in rising order of index
//   map      "MSCP", number, active, the module scopes (count; each: module
//            index, variable count and values, array count and, per array, its
//            length and values), the threads that have not ended in run order
//   thread   "THRD", the script (module index, script index), the module of the
//            running code, state, delay, result, wait kind and value, code
//            position, the call frames (count; each: module, return position,
//            local base and count, discard), the locals (count and values),
//            local base and count, the data stack (count and words), the print
//            buffer (length and bytes), then what the game's thread adds
//   tail     "END!"
//
// Reading checks every number before it is used (indices, counts, positions,
// sizes against the modules and the machine's limits) and raises SerialError,
// with the environment then to be reset by the caller.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace yrvo::acs::vm
{

class Module;

class SerialError : public std::runtime_error
{
public:
	explicit SerialError(const std::string &what) : std::runtime_error(what) {}
};

class Serial
{
public:
	explicit Serial(std::streambuf &buffer) : buffer_(buffer) {}

	// The head (with the version and flags below) and the tail; loadHead takes
	// them from the data ("invalid file signature" when the six bytes differ).
	void saveHead();
	void loadHead();
	void saveTail();
	void loadTail();

	// The numbers' bytes, inline: a save is mostly these.
	void writeByte(uint8_t value)
	{
		if (buffer_.sputc(static_cast<char>(value)) == std::streambuf::traits_type::eof())
			full();
	}
	void writeNumber(uint32_t value)
	{
		uint8_t bytes[5];
		int n = 0;
		bytes[n++] = value & 0x7F;
		while (value >>= 7)
			bytes[n++] = static_cast<uint8_t>(0x80 | (value & 0x7F));
		while (n > 0)
			writeByte(bytes[--n]);
	}
	// Folded: 0, -1, 1, -2 ... as 0, 1, 2, 3 ...
	void writeSigned(int32_t value)
	{
		const uint32_t bits = static_cast<uint32_t>(value);
		writeNumber((bits << 1) ^ (value < 0 ? 0xFFFFFFFFu : 0u));
	}
	void writeBool(bool value) { writeByte(value ? 1 : 0); }
	void writeText(std::string_view text);
	// A section's four letters, when signatures are on.
	void writeSign(const char (&sign)[5]);

	uint8_t readByte()
	{
		const std::streambuf::int_type c = buffer_.sbumpc();
		if (c == std::streambuf::traits_type::eof())
			ended();
		return static_cast<uint8_t>(c);
	}
	uint32_t readNumber()
	{
		uint32_t value = 0;
		for (;;)
		{
			const uint8_t byte = readByte();
			if (value >> 25)
				outOfRange();
			value = value << 7 | (byte & 0x7F);
			if (!(byte & 0x80))
				return value;
		}
	}
	int32_t readSigned()
	{
		const uint32_t folded = readNumber();
		return static_cast<int32_t>((folded >> 1) ^ (0u - (folded & 1)));
	}
	bool readBool();
	// A number no greater than limit (what names the value in the error).
	uint32_t readBounded(uint32_t limit, const char *what);
	std::string readText(uint32_t maxLength, const char *what);
	void readSign(const char (&sign)[5]);

	// The modules of the save, by index, and the index of each.
	void addModule(Module *module);
	uint32_t moduleIndex(const Module *module) const;
	Module *readModule();
	const std::vector<Module *> &modules() const { return modules_; }

	uint32_t version = 0;
	bool signs = true;

private:
	[[noreturn]] static void full();
	[[noreturn]] static void ended();
	[[noreturn]] static void outOfRange();
	std::streambuf &buffer_;
	std::vector<Module *> modules_;
	std::map<const Module *, uint32_t> moduleIndices_;
};

} // namespace yrvo::acs::vm
