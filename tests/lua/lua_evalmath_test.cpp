#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "lua/lua_script.h"
#include "resources/deh_lua.h"
#include "resources/deh_tables.h"

namespace unity_lua_lua_evalmath_test
{

using testing::HasSubstr;

namespace
{
struct eval_case
{
	std::string text;
	int32_t value;
	const char *error; // a part of the message; none when it succeeds
};

const std::vector<eval_case> &Cases()
{
	static const std::vector<eval_case> cases = {
		{"1 + 2 << 3", 17, nullptr},
		{"1 | 2 & 2", 2, nullptr},
		{"6 ^ 3", 5, nullptr}, // the caret is the exclusive or
		{"-2 ^ 2", -4, nullptr},
		{"2 * (3 + 4) % 5", 4, nullptr},
		{"0x1F + 0XfF", 286, nullptr},
		{"2147483648", INT32_MIN, nullptr},
		{"0x7FFFFFFF + 1", INT32_MIN, nullptr},
		{"-2147483648 / -1", INT32_MIN, nullptr},
		{"-2147483648 % -1", 0, nullptr},
		{"-7 / 2", -3, nullptr},
		{"-7 % 2", -1, nullptr},
		{"1 << 33", 2, nullptr},
		{"-1 >> 28", 15, nullptr},
		{"~0", -1, nullptr},
		{"!5", -6, nullptr},
		{"3 > 2", 0, nullptr}, // a boolean is no number
		{"3 > 2 and 5 or 6", 5, nullptr},
		{"0 and 1/0 or 4", 4, nullptr},
		{"nil or 9", 9, nullptr},
		{"1 != 2 and 7", 7, nullptr},
		{"0 and 5", 0, nullptr},
		{"2^3", 1, nullptr},
		{"1, 2", 2, nullptr}, // the last value
		{"'12' + 1", 13, nullptr},
		{"'7'", 7, nullptr},
		{"'x'", 0, nullptr},
		{"(function(a) return a * 2 end)(21)", 42, nullptr},
		{"(function() while 1 do end end)()", 0, "expression too complex"},
		{"(function() local s = 'x' while 1 do s = s .. s end end)()", 0, "not enough memory"},
		{"--\n--\n--\n--\n--\n--\n--\n--\n--\n--\n--\n1/0", 0, "divide by zero error"},

		{"FRACUNIT * 2 // a comment", 131072, nullptr},
		{"MF_SOLID|MF_SHOOTABLE", 6, nullptr},
		{"C", 2, nullptr},
		{" \tFRACUNIT ", 65536, nullptr},
		{"0123", 123, nullptr},
		{"(0123)", 123, nullptr},
		{"999999999", 999999999, nullptr},
		{"1" + std::string(1100, ' ') + "+ 5", 1, nullptr}, // the chunk is cut at 1,022 bytes
		{"7 / 0", 0, "divide by zero error"},               // the chunk's name and line are left out
		{"7 % 0", 0, "modulo by zero error"},
		{"1 ^^ 2", 0, "unexpected symbol near '^^'"},
		{"1.5", 0, "malformed number near '1.5'"},
		{"3 +", 0, "unexpected symbol near '<eof>'"},
		{"3 3", 0, "'<eof>' expected near '3'"},
		{"(1", 0, "')' expected near '<eof>'"},
		{"S_NOPE", 0, "state 'S_NOPE' does not exist."},
		{"abs(-1) + FixedMul(FRACUNIT * 2, 3)", 7, nullptr}, // the arithmetic library is there
		{"ease.linear(FRACUNIT / 2)", 32768, nullptr},
		{"print", 0, "constant 'print' could not be parsed."}, // and nothing else
		{"FRACUNIT(2)", 0, "attempt to call global 'FRACUNIT' (a number value)"},
		{"-nil", 0, "attempt to perform arithmetic on a nil value"},
		{"1 < true", 0, "attempt to compare number with boolean"},
		{"#3", 0, "attempt to get length of a number value"},
		{std::string(300, '(').append("1").append(300, ')'), 0, "chunk has too many syntax levels"},
		{std::string(150, '(').append("1").append(150, ')'), 1, nullptr},
		{std::string(1000, '-').append("\n1"), 1, nullptr}, // "--" starts a comment
		{[] {
			 std::string minus;
			 for (int i = 0; i < 400; i++)
				 minus += "- ";
			 return minus.append("1");
		 }(),
			0, "chunk has too many syntax levels"},
	};
	return cases;
}

void ExpectEveryCase()
{
	for (const eval_case &c : Cases())
	{
		std::string error;
		EXPECT_EQ(LUA_EvalMathEx(c.text.c_str(), &error), c.value) << c.text;
		if (c.error)
			EXPECT_THAT(error, HasSubstr(c.error)) << c.text;
		else
			EXPECT_EQ(error, "") << c.text;
	}
}

TEST(EvalMath, IntegerExpressionsOfTheScriptDialect)
{
	ExpectEveryCase();
}

// In a batch (a definition load) the expressions share one state: the same
// answers and errors, also the second time (compiled once), each with budgets
// of its own after one that spent them.
TEST(EvalMath, ABatchGivesTheSameAnswersToEveryExpression)
{
	const LuaMathBatch batch;
	ExpectEveryCase();
	ExpectEveryCase();
}

// A batch keeps the names it resolved, but a free slot named later comes
// before the built-in name it shadows, and forgetting it brings that back;
// an unknown name stays an error every time.
TEST(EvalMath, ABatchSeesFreeSlotsNamedDuringIt)
{
	const LuaMathBatch batch;
	std::string error;
	EXPECT_EQ(LUA_EvalMathEx("MT_RING + 0", &error), MT_RING);
	char name[] = "RING";
	FREE_MOBJS[0] = name;
	DEH_NoteFreeName(freename_kind::mobjtype, 0);
	EXPECT_EQ(LUA_EvalMathEx("MT_RING + 0", &error), MT_FIRSTFREESLOT);
	FREE_MOBJS[0] = nullptr;
	DEH_ForgetFreeNames();
	EXPECT_EQ(LUA_EvalMathEx("MT_RING + 0", &error), MT_RING);
	EXPECT_EQ(error, "");
	for (int pass = 0; pass < 2; pass++)
	{
		EXPECT_EQ(LUA_EvalMathEx("S_NOPE + 1", &error), 0);
		EXPECT_EQ(error, "state 'S_NOPE' does not exist.\n");
	}
}

// A name the resolver must be asked each time (a sprite's) is asked again in
// a batch: the text's answer follows the table, the second time too.
TEST(EvalMath, ABatchAsksAgainForNamesThatMayChange)
{
	const LuaMathBatch batch;
	char saved[5];
	std::memcpy(saved, sprnames[SPR_FIRSTFREESLOT], sizeof saved);
	std::memcpy(sprnames[SPR_FIRSTFREESLOT], "QZQZ", 5);
	std::string error;
	EXPECT_EQ(LUA_EvalMathEx("SPR_QZQZ + 1", &error), SPR_FIRSTFREESLOT + 1);
	EXPECT_EQ(LUA_EvalMathEx("SPR_QZQZ + 1", &error), SPR_FIRSTFREESLOT + 1);
	std::memcpy(sprnames[SPR_FIRSTFREESLOT], saved, sizeof saved);
	EXPECT_EQ(LUA_EvalMathEx("SPR_QZQZ + 1", &error), 0);
	EXPECT_THAT(error, HasSubstr("QZQZ"));
}

// What one expression of a batch leaves in its globals is gone for the next.
TEST(EvalMath, ExpressionsOfABatchDoNotShareGlobals)
{
	const LuaMathBatch outer;
	const LuaMathBatch inner; // nested batches join the outer one
	std::string error;
	EXPECT_EQ(LUA_EvalMathEx("(function() xy = 5 return xy end)()", &error), 5);
	EXPECT_EQ(error, "");
	EXPECT_EQ(LUA_EvalMathEx("xy", &error), 0);
	EXPECT_EQ(error, "constant 'xy' could not be parsed.\n");
	EXPECT_EQ(LUA_EvalMathEx("(function() FRACUNIT = 1 end)() or FRACUNIT", &error), 1);
	EXPECT_EQ(LUA_EvalMathEx("FRACUNIT + 0", &error), 65536);
	// The library tables are shared: they are read, never changed.
	EXPECT_EQ(LUA_EvalMathEx("(function() ease.linear = 5 end)() or 1", &error), 0);
	EXPECT_EQ(error, "attempt to change the library table 'ease'");
	EXPECT_EQ(LUA_EvalMathEx("(function() ease.kept = 7 end)() or 1", &error), 0);
	EXPECT_EQ(LUA_EvalMathEx("ease.kept or ease.linear(FRACUNIT / 2)", &error), 32768);
	EXPECT_EQ(error, "");
}

// The message keeps no "[string "..."]:<line>: " in front, also when the text
// holds a colon or spans lines; a message without that prefix stays whole.
TEST(EvalMath, ErrorsLeaveOutTheChunkPosition)
{
	const std::pair<const char *, const char *> cases[] = {
		{"1/0", "divide by zero error"},
		{"1/0 --:", "divide by zero error"},
		{"S_NOPE", "state 'S_NOPE' does not exist.\n"},
		{"a:b", "function arguments expected near '<eof>'"},
		{"--\n--\n--\n--\n--\n--\n--\n--\n--\n--\n1%0", "modulo by zero error"},
		{"1 +", "unexpected symbol near '<eof>'"},
		{"'x' .. {}", "attempt to concatenate a table value"},
	};
	for (const auto &[text, message] : cases)
	{
		std::string error;
		EXPECT_EQ(LUA_EvalMathEx(text, &error), 0) << text;
		EXPECT_EQ(error, message) << text;
	}
}

// The chunk is cut after 1,022 bytes; a caret there is still doubled whole.
TEST(EvalMath, LongTextsAreCut)
{
	const std::string prefix = "return ";
	std::string text = "5" + std::string(1021 - prefix.size() - 1, ' ') + "^3";
	std::string error;
	EXPECT_EQ(LUA_EvalMathEx(text.c_str(), &error), 0);
	EXPECT_EQ(error, "unexpected symbol near '<eof>'"); // "5 ... ^^" ends there
	text = "5" + std::string(1022 - prefix.size() - 1, ' ') + "^3";
	EXPECT_EQ(LUA_EvalMathEx(text.c_str(), &error), 5);
	EXPECT_EQ(error, "");
}

TEST(EvalMath, FailurePrintsAWarningAndGivesZero)
{
	testing::internal::CaptureStderr();
	EXPECT_EQ(LUA_EvalMath("1/0"), 0);
	EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("divide by zero error\n"));
}
} // namespace

} // namespace unity_lua_lua_evalmath_test
