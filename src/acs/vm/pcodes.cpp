/*
 * Names instruction numbers in one constant table and decodes instructions with its help. A lookup
 * by number bisects the table, a lookup by name scans it, and both return pointers into it, so
 * results stay valid while the program runs. DecodeInstruction reads an opcode, finds its entry
 * and walks the entry's operand letters, which tell how many bytes each operand takes. An opcode
 * without an entry therefore stops the decoding, since nothing tells where the next instruction
 * starts.
 */
#include "acs/vm/pcodes.h"

#include <cctype>
#include <string>

namespace yrvo::acs::vm
{

namespace
{
// clang-format off
const std::vector<PCode> kPCodes = {
	{0, "NOP", ""}, {1, "TERMINATE", ""}, {2, "SUSPEND", ""}, {3, "PUSHNUMBER", "W"},
	{4, "LSPEC1", "B"}, {5, "LSPEC2", "B"}, {6, "LSPEC3", "B"}, {7, "LSPEC4", "B"}, {8, "LSPEC5", "B"},
	{9, "LSPEC1DIRECT", "BW"}, {10, "LSPEC2DIRECT", "BWW"}, {11, "LSPEC3DIRECT", "BWWW"},
	{12, "LSPEC4DIRECT", "BWWWW"}, {13, "LSPEC5DIRECT", "BWWWWW"},
	{14, "ADD", ""}, {15, "SUBTRACT", ""}, {16, "MULTIPLY", ""}, {17, "DIVIDE", ""}, {18, "MODULUS", ""},
	{19, "EQ", ""}, {20, "NE", ""}, {21, "LT", ""}, {22, "GT", ""}, {23, "LE", ""}, {24, "GE", ""},
	{25, "ASSIGNSCRIPTVAR", "B"}, {26, "ASSIGNMAPVAR", "B"}, {27, "ASSIGNWORLDVAR", "B"},
	{28, "PUSHSCRIPTVAR", "B"}, {29, "PUSHMAPVAR", "B"}, {30, "PUSHWORLDVAR", "B"},
	{31, "ADDSCRIPTVAR", "B"}, {32, "ADDMAPVAR", "B"}, {33, "ADDWORLDVAR", "B"},
	{34, "SUBSCRIPTVAR", "B"}, {35, "SUBMAPVAR", "B"}, {36, "SUBWORLDVAR", "B"},
	{37, "MULSCRIPTVAR", "B"}, {38, "MULMAPVAR", "B"}, {39, "MULWORLDVAR", "B"},
	{40, "DIVSCRIPTVAR", "B"}, {41, "DIVMAPVAR", "B"}, {42, "DIVWORLDVAR", "B"},
	{43, "MODSCRIPTVAR", "B"}, {44, "MODMAPVAR", "B"}, {45, "MODWORLDVAR", "B"},
	{46, "INCSCRIPTVAR", "B"}, {47, "INCMAPVAR", "B"}, {48, "INCWORLDVAR", "B"},
	{49, "DECSCRIPTVAR", "B"}, {50, "DECMAPVAR", "B"}, {51, "DECWORLDVAR", "B"},
	{52, "GOTO", "W"}, {53, "IFGOTO", "W"}, {54, "DROP", ""}, {55, "DELAY", ""}, {56, "DELAYDIRECT", "W"},
	{57, "RANDOM", ""}, {58, "RANDOMDIRECT", "WW"}, {59, "THINGCOUNT", ""}, {60, "THINGCOUNTDIRECT", "WW"},
	{61, "TAGWAIT", ""}, {62, "TAGWAITDIRECT", "W"}, {63, "POLYWAIT", ""}, {64, "POLYWAITDIRECT", "W"},
	{65, "CHANGEFLOOR", ""}, {66, "CHANGEFLOORDIRECT", "WW"}, {67, "CHANGECEILING", ""},
	{68, "CHANGECEILINGDIRECT", "WW"}, {69, "RESTART", ""}, {70, "ANDLOGICAL", ""}, {71, "ORLOGICAL", ""},
	{72, "ANDBITWISE", ""}, {73, "ORBITWISE", ""}, {74, "EORBITWISE", ""}, {75, "NEGATELOGICAL", ""},
	{76, "LSHIFT", ""}, {77, "RSHIFT", ""}, {78, "UNARYMINUS", ""}, {79, "IFNOTGOTO", "W"},
	{80, "LINESIDE", ""}, {81, "SCRIPTWAIT", ""}, {82, "SCRIPTWAITDIRECT", "W"}, {83, "CLEARLINESPECIAL", ""},
	{84, "CASEGOTO", "WW"}, {85, "BEGINPRINT", ""}, {86, "ENDPRINT", ""}, {87, "PRINTSTRING", ""},
	{88, "PRINTNUMBER", ""}, {89, "PRINTCHARACTER", ""}, {90, "PLAYERCOUNT", ""}, {91, "GAMETYPE", ""},
	{92, "GAMESKILL", ""}, {93, "TIMER", ""}, {94, "SECTORSOUND", ""}, {95, "AMBIENTSOUND", ""},
	{96, "SOUNDSEQUENCE", ""}, {97, "SETLINETEXTURE", ""}, {98, "SETLINEBLOCKING", ""},
	{99, "SETLINESPECIAL", ""}, {100, "THINGSOUND", ""}, {101, "ENDPRINTBOLD", ""},
	{118, "ISNETWORKGAME", ""}, {119, "PLAYERTEAM", ""}, {120, "PLAYERHEALTH", ""},
	{121, "PLAYERARMORPOINTS", ""}, {122, "PLAYERFRAGS", ""},
	{136, "FIXEDMUL", ""}, {137, "FIXEDDIV", ""}, {157, "PRINTFIXED", ""},
	{167, "PUSHBYTE", "b"}, {168, "LSPEC1DIRECTB", "bb"}, {169, "LSPEC2DIRECTB", "bbb"},
	{170, "LSPEC3DIRECTB", "bbbb"}, {171, "LSPEC4DIRECTB", "bbbbb"}, {172, "LSPEC5DIRECTB", "bbbbbb"},
	{173, "DELAYDIRECTB", "b"}, {174, "RANDOMDIRECTB", "bb"}, {175, "PUSHBYTES", "P"},
	{176, "PUSH2BYTES", "bb"}, {177, "PUSH3BYTES", "bbb"}, {178, "PUSH4BYTES", "bbbb"},
	{179, "PUSH5BYTES", "bbbbb"},
	{181, "ASSIGNGLOBALVAR", "B"}, {182, "PUSHGLOBALVAR", "B"}, {183, "ADDGLOBALVAR", "B"},
	{184, "SUBGLOBALVAR", "B"}, {185, "MULGLOBALVAR", "B"}, {186, "DIVGLOBALVAR", "B"}, {187, "MODGLOBALVAR", "B"},
	{188, "INCGLOBALVAR", "B"}, {189, "DECGLOBALVAR", "B"},
	{203, "CALL", "B"}, {204, "CALLDISCARD", "B"}, {205, "RETURNVOID", ""}, {206, "RETURNVAL", ""},
	{207, "PUSHMAPARRAY", "B"}, {208, "ASSIGNMAPARRAY", "B"}, {209, "ADDMAPARRAY", "B"},
	{210, "SUBMAPARRAY", "B"}, {211, "MULMAPARRAY", "B"}, {212, "DIVMAPARRAY", "B"},
	{213, "MODMAPARRAY", "B"}, {214, "INCMAPARRAY", "B"}, {215, "DECMAPARRAY", "B"},
	{216, "DUP", ""}, {217, "SWAP", ""}, {225, "TAGSTRING", ""},
	{226, "PUSHWORLDARRAY", "B"}, {227, "ASSIGNWORLDARRAY", "B"}, {228, "ADDWORLDARRAY", "B"},
	{229, "SUBWORLDARRAY", "B"}, {230, "MULWORLDARRAY", "B"}, {231, "DIVWORLDARRAY", "B"},
	{232, "MODWORLDARRAY", "B"}, {233, "INCWORLDARRAY", "B"}, {234, "DECWORLDARRAY", "B"},
	{235, "PUSHGLOBALARRAY", "B"}, {236, "ASSIGNGLOBALARRAY", "B"}, {237, "ADDGLOBALARRAY", "B"},
	{238, "SUBGLOBALARRAY", "B"}, {239, "MULGLOBALARRAY", "B"}, {240, "DIVGLOBALARRAY", "B"},
	{241, "MODGLOBALARRAY", "B"}, {242, "INCGLOBALARRAY", "B"}, {243, "DECGLOBALARRAY", "B"},
	{247, "PLAYERNUMBER", ""}, {248, "ACTIVATORTID", ""}, {257, "SETRESULTVALUE", ""}, {270, "ENDLOG", ""},
	{351, "CALLFUNC", "BH"},
};
// clang-format on

uint32_t Get(const uint8_t *at, std::size_t bytes)
{
	// Lowest byte first, whatever the host's byte order: 0x01 0x02 gives 0x0201. At most 4 bytes
	// fit in the value, and the caller must have checked that they exist.
	uint32_t value = 0;
	for (std::size_t i = 0; i < bytes; i++)
		value |= static_cast<uint32_t>(at[i]) << (8 * i);
	return value;
}
} // namespace

const std::vector<PCode> &PCodes()
{
	return kPCodes;
}

const PCode *FindPCode(uint32_t number)
{
	// Finds the first entry whose number is not below the wanted one, so the table must stay in
	// ascending order when entries are added. The numbers have gaps: 102 ends the search at the
	// entry for 118, and the comparison after the loop turns that into null.
	std::size_t lo = 0, hi = kPCodes.size();
	while (lo < hi)
	{
		const std::size_t mid = (lo + hi) / 2;
		if (kPCodes[mid].number < number)
			lo = mid + 1;
		else
			hi = mid;
	}
	// A number above the last entry, 351, leaves lo at the table's size, so the bound is tested
	// before the entry is read.
	return lo < kPCodes.size() && kPCodes[lo].number == number ? &kPCodes[lo] : nullptr;
}

const PCode *FindPCode(std::string_view name)
{
	std::string upper;
	// toupper is undefined for negative values other than EOF, hence the cast to unsigned char
	// first.
	for (const char c : name)
		upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
	// The view points into upper, so cutting the prefix copies nothing. The prefix is looked for
	// after upper-casing, so "pcd_nop" also becomes "NOP".
	std::string_view key = upper;
	if (key.starts_with("PCD_"))
		key.remove_prefix(4);
	for (const PCode &code : kPCodes)
		if (code.name == key)
			return &code;
	return nullptr;
}

bool DecodeInstruction(const uint8_t *data, std::size_t size, std::size_t at, bool compressed, Instruction &out)
{
	// Cleared first so that a reused Instruction keeps no operands of an earlier decoding. After a
	// failure among the operands, out still holds the code and the operands read before it.
	out = {};
	std::size_t pos = at;
	auto take = [&](std::size_t bytes, uint32_t &value) {
		// The order of the tests matters: the subtraction is unsigned and would wrap to a huge
		// value for a start past the end.
		if (pos > size || size - pos < bytes)
			return false;
		value = Get(data + pos, bytes);
		pos += bytes;
		return true;
	};
	if (compressed)
	{
		uint32_t first = 0;
		if (!take(1, first))
			return false;
		if (first >= 240)
		{
			uint32_t second = 0;
			if (!take(1, second))
				return false;
			// The second byte extends the range: 240 then 17 gives 240 + 0 + 17 = 257,
			// SETRESULTVALUE, and 241 then 0 gives 240 + 256 = 496.
			first = 240 + ((first - 240) << 8) + second;
		}
		out.opcode = first;
	}
	else if (!take(4, out.opcode))
		return false;
	// Set before the lookup so that an opcode without an entry still reports its own length.
	out.size = pos - at;
	out.code = FindPCode(out.opcode);
	if (!out.code)
		return false;
	for (const char kind : out.code->operands)
	{
		uint32_t value = 0;
		std::size_t bytes = 4;
		// CALLFUNC ("BH") takes 2 + 1 + 2 = 5 bytes compressed and 4 + 4 + 4 = 12 plain. A W
		// operand stays at 4 in both.
		if (kind == 'b' || kind == 'P' || (compressed && kind == 'B'))
			bytes = 1;
		else if (compressed && kind == 'H')
			bytes = 2;
		if (!take(bytes, value))
			return false;
		out.operands.push_back(value);
		// The count stays in the list ahead of its bytes: compressed 175, 2, 7, 9 gives the
		// operands 2, 7, 9 and a size of 4. Being one byte, the count is at most 255.
		if (kind == 'P')
			for (uint32_t i = 0; i < value; i++)
			{
				uint32_t byte = 0;
				if (!take(1, byte))
					return false;
				out.operands.push_back(byte);
			}
	}
	out.size = pos - at;
	return true;
}

} // namespace yrvo::acs::vm
