// The script machine's interpreter and threads, on modules written by acsasm
// into an environment in memory: arithmetic and its edges, the scopes'
// variables and arrays, functions, case jumps, prints, delays, waits,
// suspend and restart, start order, and every limit with its kill.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "acs/vm/environment.h"
#include "acsasm/acsasm.h"

namespace unity_acs_interpreter_test
{
namespace vm = yrvo::acs::vm;
using yrvo::acsasm::Assemble;

// What printKill notes when the interpreter ends a thread for an error, for the tests to read
// after a tic. The kinds met here are 1 for a jump or table outside the code, 2 for an unknown
// instruction, 3 for an unknown function, 4 for a runaway script, 5 for the stack, 6 for call
// depth and 7 for division by zero. The data is the offending number for kinds 2 and 3 and 0 in
// the other limit cases; at is a byte offset in the module.
struct Kill
{
	uint32_t kind, data, at;
};

// Codes the tests bind as the game binds its own: a print ending, a tag
// wait and a start from inside a running script.
constexpr uint32_t kEndLog = 270, kTagWait = 61, kStartScript = 390, kResetScope = 391;

// An environment that records in place of acting: prints, kills, specials and refused starts land
// in its public members. The callbacks capture nothing and reach those members through the
// thread's env, which the cast may treat as a ScriptEnv because the threads are started in one.
class ScriptEnv : public yrvo::acsasm::MemoryEnvironment
{
public:
	ScriptEnv()
	{
		addCodeDataACS0(kEndLog, "", 0, addCallFunc([](vm::Thread *thread, const int32_t *, uint32_t) {
			static_cast<ScriptEnv &>(thread->env).logs.push_back(thread->printBuffer);
			// Emptied after the copy, so the next print does not begin with the text of this one.
			thread->printBuffer.clear();
			return false;
		}));
		addCodeDataACS0(kTagWait, "", 1, addCallFunc([](vm::Thread *thread, const int32_t *args, uint32_t) {
			// Puts the thread into a wait on kind 1 and the popped tag, and returns true where the
			// other callbacks return false, since this thread is not to run on. checkTag later
			// decides when it may.
			thread->waitTag(1, args[0]);
			return true;
		}));
		addCodeDataACS0(kStartScript, "", 1, addCallFunc([](vm::Thread *thread, const int32_t *args, uint32_t) {
			// A forced start makes another thread even if the script has one. Its result is
			// ignored; the order test relies on the new thread taking its turn in the running
			// pass.
			thread->scope->scriptStartForced(thread->scope->findScriptRef(args[0]), nullptr, nullptr, 0);
			return false;
		}));
		addCodeDataACS0(kResetScope, "", 0, addCallFunc([](vm::Thread *thread, const int32_t *, uint32_t) {
			// Pulls the scope away from under the thread that is executing this very call.
			thread->scope->reset();
			return false;
		}));
		addFuncDataACS0(1, addCallFunc([](vm::Thread *thread, const int32_t *args, uint32_t argc) {
			// Function number 1 for callfunc: the sum of its first two arguments, or -1 when
			// called with fewer. With 40 and 2 it pushes 42.
			thread->push(argc > 1 ? args[0] + args[1] : -1);
			return false;
		}));
	}
	// True means the tag is free and the waiting thread may go on. With busyTag = 5, a wait of
	// kind 1 on tag 5 is held and one on tag 6 is not.
	bool checkTag(uint32_t kind, int32_t tag) override { return !(kind == 1 && tag == busyTag); }
	int32_t callSpecImpl(vm::Thread *, int32_t special, const int32_t *args, uint32_t argc) override
	{
		// Stored as one row, the special's number first and its arguments behind it, so a special
		// 80 with 7 and 8 becomes {80, 7, 8}.
		specials.push_back({special});
		specials.back().insert(specials.back().end(), args, args + argc);
		return 1;
	}
	void printKill(vm::Thread *thread, uint32_t kind, uint32_t data) override
	{
		// The location is asked for now, while the thread still exists; the record outlives it.
		kills.push_back({kind, data, thread->killLocation()});
	}
	void printThreadLimit(const vm::ScriptRef &) override { refused++; }

	std::vector<std::string> logs;
	std::vector<Kill> kills;
	std::vector<std::vector<int32_t>> specials;
	int32_t busyTag = -1;
	int refused = 0;
};

// A module in map scope 0 of an environment; its level-start scripts (type 1) started.
class Machine
{
public:
	explicit Machine(const std::string &source)
	{
		// The assembled bytes must be in the file table before get looks for "MAP".
		env.files["MAP"] = Assemble(source);
		vm::Module *module = env.get("MAP");
		vm::GlobalScope &global = env.getGlobalScope(0);
		// Global, hub and map scope are switched on from the outside in, and the module is added
		// before the start, which looks for scripts of type 1 in the scope's modules.
		global.active = true;
		vm::HubScope &hub = global.getHubScope(0);
		hub.active = true;
		scope = &hub.getMapScope(0);
		scope->active = true;
		scope->addModules({&module, 1});
		// The threads are created here but have not run an instruction. That happens in the first
		// Tics, so a test can still set up the environment, for example busyTag, in between.
		scope->scriptStartType(1, nullptr, nullptr, 0);
	}
	void Tics(int count)
	{
		for (int i = 0; i < count; i++)
			env.exec();
	}
	int32_t Var(uint32_t n) const
	{
		const std::vector<int32_t> &variables = scope->modules().at(0).variables;
		// A number past the module's variables reads as 0. The scope must still hold a module,
		// though: after a reset the at(0) above has nothing to find, so the reset tests do not use
		// Var.
		return n < variables.size() ? variables[n] : 0;
	}

	ScriptEnv env;
	// Points at a scope that env owns.
	vm::MapScope *scope = nullptr;
};

// One level-start script that leaves its value in map variable 0.
std::string Computes(const std::string &code)
{
	// The code must leave its result on top of the stack. It may end in a label, as the case jump
	// tests do with "done:", which then marks the assignment added here. Map variable 1 is spare,
	// for code or a second script that needs one.
	return "mapvar 0\nmapvar 1\nscript 1 type 1\n" + code + "\n assignmapvar 0\n terminate\n";
}

int32_t Compute(const std::string &code)
{
	Machine m(Computes(code));
	m.Tics(1);
	// A killed thread would leave variable 0 at 0, which could pass for a result, so kills are
	// checked as well.
	EXPECT_TRUE(m.env.kills.empty()) << code;
	return m.Var(0);
}

TEST(Interpreter, ArithmeticWrapsAndMatchesTheTable)
{
	// Results wrap at 32 bits: 65536 * 65536 is 2^32 and gives 0, and the lowest number divided by
	// -1 stays itself. Division rounds toward zero, so -7 / 2 is -3 with remainder -1. Shift
	// counts are taken modulo 32: 33 shifts by 1, and 32 not at all. Fixed numbers have 16
	// fraction bits: 98304 is 1.5 and 131072 is 2.0, whose product 3.0 is 196608.
	struct Case
	{
		// In "pushbytes 4 9 8 7 6" the 4 is the count. The swap and drop remove the 7, and 8 + 6 +
		// 9 gives 23.
		const char *code;
		int32_t result;
	} cases[] = {
		{"pushnumber 2147483647\n pushnumber 1\n add", INT_MIN},
		{"pushnumber -2147483648\n pushnumber 1\n subtract", INT_MAX},
		{"pushnumber 65536\n pushnumber 65536\n multiply", 0},
		{"pushnumber -7\n pushnumber 2\n divide", -3},
		{"pushnumber -7\n pushnumber 2\n modulus", -1},
		{"pushnumber -2147483648\n pushnumber -1\n divide", INT_MIN},
		{"pushnumber -2147483648\n pushnumber -1\n modulus", 0},
		{"pushnumber -2147483648\n unaryminus", INT_MIN},
		{"pushnumber 1\n pushnumber 33\n lshift", 2},
		{"pushnumber -8\n pushnumber 1\n rshift", -4},
		{"pushnumber -8\n pushnumber 32\n rshift", -8},
		{"pushnumber 98304\n pushnumber 131072\n fixedmul", 196608},
		{"pushnumber -65536\n pushnumber 131072\n fixeddiv", -32768},
		{"pushnumber 3\n pushnumber 5\n lt", 1},
		{"pushnumber 5\n pushnumber 5\n ge", 1},
		{"pushnumber 5\n pushnumber 5\n ne", 0},
		{"pushnumber 6\n pushnumber 0\n orlogical", 1},
		{"pushnumber 6\n pushnumber 3\n andbitwise", 2},
		{"pushnumber 6\n pushnumber 3\n eorbitwise", 5},
		{"pushnumber 0\n negatelogical", 1},
		{"push3bytes 1 2 3\n add\n multiply", 5},
		{"pushbytes 4 9 8 7 6\n swap\n drop\n add\n add", 23},
		{"pushnumber 4\n dup\n multiply", 16},
	};
	for (const Case &c : cases)
		EXPECT_EQ(Compute(c.code), c.result) << c.code;
}

TEST(Interpreter, EveryLayoutRunsTheSameCode)
{
	// Counting, jumps and delays (the short path) between variable and arithmetic instructions (the
	// general loop), and instructions in the last bytes of the code.
	const std::string source = "script 1 type 1\n pushnumber 300\n assignscriptvar 0\nloop:\n pushscriptvar 0\n"
							   " pushnumber 2\n modulus\n ifnotgoto even\n incmapvar 0\neven:\n delaydirect 0\n"
							   " decscriptvar 0\n pushscriptvar 0\n ifgoto loop\n delaydirectb 2\n pushnumber 9\n"
							   " pushnumber 1\n add\n assignmapvar 1\n terminate\n";
	// The same text is assembled into five layouts, with only the format line in front changed, so
	// a difference in the results would come from how a layout is read.
	for (const char *format : {"acs0", "acse", "acse-compressed", "compat", "compat-compressed"})
	{
		Machine m(std::string("format ") + format + "\n" + source);
		m.Tics(1);
		// The counter runs from 300 down to 1 and the odd half of it raises variable 0. It passes
		// 300 delays of 0 tics within a single tic, so such a delay does not end the thread's
		// turn.
		EXPECT_EQ(m.Var(0), 150) << format;
		EXPECT_EQ(m.Var(1), 0) << format << ": delayed";
		m.Tics(2);
		// A delay of 2 set in the first tic ends in the third: 9 + 1 is stored then.
		EXPECT_EQ(m.Var(1), 10) << format << ": two tics later";
		EXPECT_TRUE(m.env.kills.empty()) << format;
		EXPECT_TRUE(m.scope->threads().empty()) << format;
	}
}

TEST(Interpreter, DivisionByZeroKillsOnlyItsThread)
{
	// The last code divides map variable 1, still 0, by 0, so a dividend of 0 gets no exception.
	// Its final pushnumber would feed the assignment that Computes adds, and is not reached.
	for (const char *code : {"pushnumber 1\n pushnumber 0\n divide", "pushnumber 1\n pushnumber 0\n modulus",
			 "pushnumber 1\n pushnumber 0\n fixeddiv", "pushnumber 0\n divmapvar 1\n pushnumber 0"})
	{
		Machine m(Computes(code) + "script 2 type 1\n pushnumber 9\n assignmapvar 1\n terminate\n");
		m.Tics(1);
		ASSERT_EQ(m.env.kills.size(), 1u) << code;
		EXPECT_EQ(m.env.kills[0].kind, 7u);
		// Script 2 started after script 1, so it ran in the same tic after the kill.
		EXPECT_EQ(m.Var(1), 9) << "the other script ran";
	}
}

TEST(Interpreter, EveryScopeKeepsItsVariablesAndArrays)
{
	// Array instructions take the index from below the value: "1, 5, addmaparray" adds 5 to
	// element 1, making 20 into 25. Variable 3 collects 25 from that element, 0 from index 3 of an
	// array of three, and 6 from the world array, 31 in total. Accesses outside a map array or the
	// locals do not kill the thread: reads give 0 and writes vanish.
	Machine m("mapvar 0\nmapvar 1\nmapvar 2\nmapvar 3\narray 4 3 = 10 20 30\n"
			  "script 1 type 1 args 0 locals 3\n"
			  " pushnumber 5\n assignscriptvar 2\n incscriptvar 2\n pushnumber 3\n mulscriptvar 2\n"
			  " pushscriptvar 2\n assignmapvar 0\n"                                    // (5 + 1) * 3
			  " pushnumber 7\n assignworldvar 3\n pushnumber 2\n subworldvar 3\n"      // hub variable 3: 5
			  " pushworldvar 3\n assignmapvar 1\n"                                     //
			  " pushnumber 40\n assignglobalvar 63\n decglobalvar 63\n"                // global 63: 39
			  " pushglobalvar 63\n assignmapvar 2\n"                                   //
			  " pushnumber 1\n pushnumber 5\n addmaparray 4\n"                         // element 1: 25
			  " pushnumber 9\n pushnumber 1\n assignmaparray 4\n"                      // past the end: dropped
			  " pushnumber 1\n pushmaparray 4\n pushnumber 3\n pushmaparray 4\n add\n" // 25 + 0
			  " pushnumber 1000000\n pushnumber 6\n assignworldarray 2\n"              // sparse: any index
			  " pushnumber 1000000\n pushworldarray 2\n add\n"                         //
			  " pushnumber 99\n pushscriptvar 99\n add\n drop\n"                       // past the locals: 0
			  " pushnumber 4\n assignscriptvar 99\n"                                   // dropped
			  " assignmapvar 3\n terminate\n");
	m.Tics(1);
	EXPECT_TRUE(m.env.kills.empty());
	EXPECT_EQ(m.Var(0), 18);
	EXPECT_EQ(m.Var(1), 5);
	EXPECT_EQ(m.Var(2), 39);
	EXPECT_EQ(m.Var(3), 31);
	// Read straight from the scopes, which shows where the names lead: "world" storage belongs to
	// the hub scope, "global" storage to the global scope above it.
	EXPECT_EQ(m.scope->hub.arrays[2].get(1000000), 6);
	EXPECT_EQ(m.scope->hub.global.variables[63], 39);
}

TEST(Interpreter, FunctionsTakeArgumentsAndReturn)
{
	// The caller pushes 20 and then 3, and they arrive as locals 0 and 1 of "Sub"; its own local
	// follows as number 2. "Nothing" returns no value, yet call must leave one for the add, so it
	// yields 0, while calldiscard leaves none.
	Machine m("mapvar 0\nmapvar 1\n"
			  "script 1 type 1\n pushnumber 20\n pushnumber 3\n call 0\n calldiscard 1\n call 1\n add\n"
			  " assignmapvar 0\n terminate\n"
			  "function \"Sub\" args 2 locals 1 returns\n"
			  " pushscriptvar 0\n pushscriptvar 1\n subtract\n assignscriptvar 2\n pushscriptvar 2\n returnval\n"
			  "function \"Nothing\"\n incmapvar 1\n returnvoid\n");
	m.Tics(1);
	EXPECT_TRUE(m.env.kills.empty());
	EXPECT_EQ(m.Var(0), 17) << "20 - 3, then 0 from the void function";
	// Both ways of calling ran the body of "Nothing" once.
	EXPECT_EQ(m.Var(1), 2);
}

TEST(Interpreter, CaseJumpsPickTheirTarget)
{
	// A match takes the value off the stack; no match leaves it.
	const std::string code = " casegoto 1 one\n casegoto 2 two\n drop\n pushnumber -1\n goto done\n"
							 "one:\n pushnumber 10\n goto done\n"
							 "two:\n pushnumber 20\n"
							 "done:";
	// On a match the value is gone by the time the label is reached, so the code at "one" and
	// "two" has no drop. For 3 neither case matches and the drop in the fall-through clears it.
	EXPECT_EQ(Compute(" pushnumber 1\n" + code), 10);
	EXPECT_EQ(Compute(" pushnumber 2\n" + code), 20);
	EXPECT_EQ(Compute(" pushnumber 3\n" + code), -1);

	// The sorted table (its operands from the next multiple of 4 bytes): a count, then the pairs.
	const std::string sorted = " pcode 256 3 -5 minus 3 three 7 seven\n drop\n pushnumber -1\n goto done\n"
							   "minus:\n pushnumber 50\n goto done\n"
							   "three:\n pushnumber 30\n goto done\n"
							   "seven:\n pushnumber 70\n"
							   "done:";
	// The keys are -5, 3 and 7 in rising order. The misses cover a gap between keys (4), a value
	// above the last (8) and one below the first (-9).
	for (const auto &[value, result] : {std::pair{-5, 50}, {3, 30}, {7, 70}, {4, -1}, {8, -1}, {-9, -1}})
		EXPECT_EQ(Compute(" pushnumber " + std::to_string(value) + "\n" + sorted), result) << value;
	// A count of 1000 with no pairs behind it reaches beyond the module, and must end in a kill of
	// the same kind as a bad jump.
	Machine past("script 1 type 1\n pushnumber 1\n pcode 256 1000\n");
	past.Tics(1);
	ASSERT_EQ(past.env.kills.size(), 1u) << "a table past the code";
	EXPECT_EQ(past.env.kills[0].kind, 1u);
}

TEST(Interpreter, PrintsFillTheBufferUpToItsLimit)
{
	// The pieces of the first print are string 0, -12, character 33 which is "!", and 98304 as the
	// fixed number 1.5; string 77 does not exist. The second print keeps its counter on the stack:
	// dup gives ifgoto a copy to consume, and the drop clears the last 0.
	Machine m("string \"lap \"\nscript 1 type 1\n beginprint\n pushnumber 0\n printstring\n pushnumber -12\n"
			  " printnumber\n pushnumber 33\n printcharacter\n pushnumber 98304\n printfixed\n pushnumber 77\n"
			  " printstring\n endlog\n"
			  " beginprint\n pushnumber 5000\n loop:\n pushnumber 120\n printcharacter\n pushnumber 1\n subtract\n"
			  " dup\n ifgoto loop\n drop\n endlog\n terminate\n");
	m.Tics(1);
	EXPECT_TRUE(m.env.kills.empty());
	ASSERT_EQ(m.env.logs.size(), 2u);
	EXPECT_EQ(m.env.logs[0], "lap -12!1.5") << "a number naming no string prints nothing";
	// 5000 characters were printed and the surplus was dropped without a kill.
	EXPECT_EQ(m.env.logs[1], std::string(vm::kMaxPrintLength, 'x'));
}

TEST(Interpreter, DelaysWaitsSuspendAndRestart)
{
	// Script 1 delays, script 2 waits on a tag, script 3 waits for script 1. Script 4 counts and
	// suspends; when resumed it restarts while its count is below 3 and ends otherwise.
	Machine m("mapvar 0\nmapvar 1\nmapvar 2\nmapvar 3\n"
			  "script 1 type 1\n delaydirect 3\n pushnumber 1\n assignmapvar 0\n terminate\n"
			  "script 2 type 1\n pushnumber 5\n tagwait\n pushnumber 1\n assignmapvar 1\n terminate\n"
			  "script 3 type 1\n scriptwaitdirect 1\n pushnumber 1\n assignmapvar 2\n terminate\n"
			  "script 4 type 1\n incmapvar 3\n suspend\n pushmapvar 3\n pushnumber 3\n lt\n ifgoto again\n"
			  " terminate\nagain:\n restart\n");
	// Set before the first tic, so script 2 finds its tag busy when it asks.
	m.env.busyTag = 5;
	const vm::ScriptRef four = m.scope->findScriptRef(4);
	for (int tic = 1; tic <= 4; tic++)
	{
		m.Tics(1);
		EXPECT_EQ(m.Var(0), tic >= 4 ? 1 : 0) << "delay 3 runs on the fourth tic " << tic;
		// Script 3 comes after script 1 in the pass, so it sees the end in the same tic and both
		// variables change together.
		EXPECT_EQ(m.Var(2), m.Var(0)) << "waits for script 1 to end";
	}
	EXPECT_EQ(m.Var(1), 0) << "the tag is busy";
	// Nothing wakes script 2 directly; the wait is looked at again in the next tic.
	m.env.busyTag = -1;
	m.Tics(1);
	EXPECT_EQ(m.Var(1), 1);

	EXPECT_EQ(m.Var(3), 1) << "suspended after one count";
	// An empty reference names no script, so even a forced start returns false.
	EXPECT_FALSE(m.scope->scriptStartForced({}, nullptr, nullptr, 0));
	EXPECT_TRUE(m.scope->scriptStart(four, nullptr, nullptr, 0)) << "a plain start resumes it";
	EXPECT_FALSE(m.scope->scriptStart(four, nullptr, nullptr, 0)) << "it runs already";
	m.Tics(1);
	// Within one tic the thread wakes after its suspend, finds 1 < 3, restarts, counts to 2 and
	// suspends again.
	EXPECT_EQ(m.Var(3), 2) << "restarted, counted, suspended again";
	EXPECT_TRUE(m.scope->scriptStart(four, nullptr, nullptr, 0));
	m.Tics(1);
	EXPECT_EQ(m.Var(3), 3);
	EXPECT_TRUE(m.scope->scriptStart(four, nullptr, nullptr, 0));
	m.Tics(1);
	// Woken with a count of 3, it fails the test 3 < 3 and terminates.
	EXPECT_FALSE(m.scope->scriptRunning(four.script)) << "it ended at 3";
	EXPECT_TRUE(m.env.kills.empty());
}

TEST(Interpreter, ThreadsRunInStartOrderAndNewOnesJoinThePass)
{
	// Each script appends its digit to map variable 0; script 1 starts script 3 while it runs.
	const std::string append = " pushmapvar 0\n pushnumber 10\n multiply\n pushnumber %d\n add\n assignmapvar 0\n";
	// Fills the digit into the template. Script 1 adds its number before it starts script 3, and
	// script 3 has no type, so nothing else starts it.
	auto body = [&](int digit) {
		std::string text = append;
		text.replace(text.find("%d"), 2, std::to_string(digit));
		return text;
	};
	Machine m("mapvar 0\nscript 1 type 1\n" + body(1) + " pushnumber 3\n pcode 390\n terminate\n" +
		"script 2 type 1\n" + body(2) + " terminate\nscript 3\n" + body(3) + " terminate\n");
	m.Tics(1);
	// ((0 * 10 + 1) * 10 + 2) * 10 + 3. Script 3 running at once inside script 1 would give 132,
	// and waiting for the next tic would leave 12.
	EXPECT_EQ(m.Var(0), 123);
	EXPECT_TRUE(m.scope->threads().empty()) << "the ended threads are gone";
}

TEST(Interpreter, ResultStartsAndSpecialsAndCallsByNumber)
{
	Machine m("mapvar 0\nscript 5 args 1\n pushscriptvar 0\n pushnumber 2\n callfunc 2 1\n setresultvalue\n"
			  " lspec2direct 80 7 8\n pushnumber 4\n lspec1 121\n terminate\n");
	const int32_t arg = 40;
	// No Tics is needed: the start itself runs the script and hands back the value given to
	// setresultvalue, here 40 + 2.
	EXPECT_EQ(m.scope->scriptStartResult(m.scope->findScriptRef(5), nullptr, &arg, 1), 42);
	// The first special has its arguments in the code, the second takes its 4 from the stack; both
	// arrive in the same form.
	EXPECT_EQ(m.env.specials, (std::vector<std::vector<int32_t>>{{80, 7, 8}, {121, 4}}));
}

TEST(Interpreter, EachLimitKillsWithItsKindAndTheOthersGoOn)
{
	// The code becomes the body of script 1 and has to end in a newline, because the text of
	// script 2 follows it directly. Address 4 in the last case lies inside the 8 byte header,
	// before the first instruction.
	struct Case
	{
		const char *name;
		const char *code;
		uint32_t kind, data;
	} cases[] = {
		{"runaway", "loop:\n goto loop\n", 4, 0},
		{"restart forever", " restart\n", 4, 0},
		{"stack overflow", "loop:\n pushnumber 1\n goto loop\n", 5, 0},
		{"stack underflow", " drop\n", 5, 0},
		{"call depth", " calldiscard 0\n terminate\nfunction \"Deep\"\n calldiscard 0\n returnvoid\n", 6, 0},
		{"unknown instruction", " pcode 9999\n", 2, 9999},
		{"unknown function number", " pushnumber 1\n callfunc 1 13\n", 3, 13},
		{"unknown function index", " calldiscard 7\n", 3, 7},
		{"jump out of the code", " goto 4\n", 1, 0},
	};
	for (const Case &c : cases)
	{
		// Script 2 stands behind the failing one, so it gets its turn only if the kill really ends
		// script 1. It counts once, delays a tic and restarts, which makes its variable a count of
		// the tics it ran.
		Machine m(std::string("mapvar 0\nscript 1 type 1\n") + c.code +
			"script 2 type 1\n incmapvar 0\n delaydirect 1\n restart\n");
		m.Tics(1);
		ASSERT_EQ(m.env.kills.size(), 1u) << c.name;
		EXPECT_EQ(m.env.kills[0].kind, c.kind) << c.name;
		EXPECT_EQ(m.env.kills[0].data, c.data) << c.name;
		m.Tics(1);
		EXPECT_EQ(m.Var(0), 2) << c.name << ": the other thread ran both tics";
		EXPECT_EQ(m.env.kills.size(), 1u) << c.name << ": the killed thread is gone";
	}
}

TEST(Interpreter, TheBranchLimitAllowsItsJumpsAndKillsTheNext)
{
	// With 5 jumps, variable 0 starts at 4. The goto to the test is the first jump, ifgoto is
	// taken at 4, 3, 2 and 1, and at 0 it falls through without counting. The same pattern hits
	// the limit exactly, then passes it by one.
	for (const int32_t jumps : {int32_t(vm::kBranchLimit), int32_t(vm::kBranchLimit) + 1})
	{
		// The loop takes its IFGOTO jumps-1 times, then one GOTO into the end.
		Machine m("mapvar 0\nscript 1 type 1\n pushnumber " + std::to_string(jumps - 1) +
			"\n assignmapvar 0\n goto test\nloop:\n decmapvar 0\ntest:\n pushmapvar 0\n ifgoto loop\n terminate\n");
		m.Tics(1);
		EXPECT_EQ(m.env.kills.size(), jumps > int32_t(vm::kBranchLimit) ? 1u : 0u) << jumps;
	}
}

TEST(Interpreter, TheKillLocationIsTheInstructionsByteOffset)
{
	// ACSE: header 8 bytes, then PUSHNUMBER (8 bytes) and the unknown instruction.
	Machine m("script 1 type 1\n pushnumber 1\n pcode 9999\n");
	m.Tics(1);
	ASSERT_EQ(m.env.kills.size(), 1u);
	// 8 + 8 = 16, the start of the instruction that failed and not the place behind it.
	EXPECT_EQ(m.env.kills[0].at, 16u);
}

TEST(Interpreter, StartsPastTheThreadLimitFail)
{
	Machine m("script 7\n delaydirect 100\n terminate\n");
	const vm::ScriptRef seven = m.scope->findScriptRef(7);
	// Forced starts pile up threads of one script, and as no tic runs, none of them ends and frees
	// a place.
	for (uint32_t i = 0; i < vm::kMaxThreads; i++)
		ASSERT_TRUE(m.scope->scriptStartForced(seven, nullptr, nullptr, 0));
	EXPECT_FALSE(m.scope->scriptStartForced(seven, nullptr, nullptr, 0));
	// The refusal is reported once, for the start past the limit, and the list keeps its size.
	EXPECT_EQ(m.env.refused, 1);
	EXPECT_EQ(m.scope->threads().size(), vm::kMaxThreads);
}

TEST(Interpreter, AResetScopeEndsItsThreads)
{
	Machine m("script 1 type 1\n delaydirect 5\n terminate\n");
	// A started thread counts as active before its first tic.
	EXPECT_TRUE(m.env.hasActiveThread());
	m.scope->reset();
	EXPECT_FALSE(m.env.hasActiveThread());
	EXPECT_TRUE(m.scope->threads().empty());

	// A script that resets its own scope (as a level change from a special would) ends there,
	// and so do the threads after it.
	Machine own("mapvar 0\nscript 1 type 1\n pcode 391\n incmapvar 0\n terminate\n"
				"script 2 type 1\n incmapvar 0\n terminate\n");
	// The second tic checks that the environment can still be run once the scope has emptied
	// itself during the first.
	own.Tics(2);
	EXPECT_TRUE(own.scope->threads().empty());
	EXPECT_TRUE(own.scope->modules().empty());
	EXPECT_TRUE(own.env.kills.empty());
}

} // namespace unity_acs_interpreter_test
