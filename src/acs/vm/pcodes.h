// The published ACS instruction numbers that this project names, with their
// operands, and the decoding of one instruction in either instruction form:
// plain (ACS0, ACSE: 32-bit opcodes and operands) or compressed (ACSe:
// opcodes below 240 in one byte, 240 and up in two; some operands a byte or a
// half-word instead of a word).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace yrvo::acs::vm
{

// Operand kinds, one letter each:
//   W  a 32-bit word in both forms;
//   B  a byte in the compressed form, a word in the plain one;
//   H  a 16-bit half-word in the compressed form, a word in the plain one;
//   b  a byte in both forms;
//   P  a byte count, then that many bytes (PUSHBYTES).
struct PCode
{
	uint32_t number;
	std::string_view name; // the published name without its "PCD_" prefix
	std::string_view operands;
};

// The named instructions, by number; null for a number not named here.
const PCode *FindPCode(uint32_t number);
// By name, any case, with or without "PCD_"; null when unknown.
const PCode *FindPCode(std::string_view name);
const std::vector<PCode> &PCodes();

struct Instruction
{
	uint32_t opcode = 0;
	const PCode *code = nullptr; // null: not named here (the operands are unknown)
	std::vector<uint32_t> operands;
	std::size_t size = 0; // bytes taken, opcode and operands
};

// Decodes the instruction at data[at]; false when it runs past size or its
// opcode is not named here (then only the opcode and the size of it are set,
// when they fit).
bool DecodeInstruction(const uint8_t *data, std::size_t size, std::size_t at, bool compressed, Instruction &out);

} // namespace yrvo::acs::vm
