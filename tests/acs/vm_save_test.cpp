// The script machine's save on environments in memory: its numbers, the head,
// an empty environment, threads caught in a delay, a wait, a half-built print
// and a function call going on exactly after a load into a fresh environment,
// and data that is cut, damaged or out of range refused with its reason.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <sstream>
#include <string>
#include <vector>

#include "acs/script_save_machine.h"
#include "acs/vm/environment.h"
#include "acs/vm/serial.h"
#include "acsasm/acsasm.h"

namespace unity_acs_vm_save_test
{
namespace vm = yrvo::acs::vm;
using testing::HasSubstr;
using yrvo::acsasm::Assemble;
using yrvo::test::acssave::kSource;
using yrvo::test::acssave::Machine;

// Gives the encoded bytes of one number, so the test can compare them directly.
std::string Number(uint32_t value)
{
	std::stringbuf buffer;
	vm::Serial(buffer).writeNumber(value);
	return buffer.str();
}

TEST(ScriptMachineSave, NumbersAreGroupsOfSevenBitsAndTheHeadIsSixBytesVersionAndFlags)
{
	EXPECT_EQ(Number(0), std::string(1, '\0'));
	EXPECT_EQ(Number(127), "\x7F");
	// The high group comes first, and each byte but the last has its top bit set: 128 is 1 * 128 +
	// 0, so 0x81 0x00, and 300 is 2 * 128 + 44, so 0x82 0x2C. The length is passed because a plain
	// literal would end at the zero byte.
	EXPECT_EQ(Number(128), std::string("\x81\0", 2));
	EXPECT_EQ(Number(300), "\x82\x2C");
	EXPECT_EQ(Number(0xFFFFFFFFu), "\x8F\xFF\xFF\xFF\x7F");
	// Only the round trip is fixed here, not the bytes, with both ends of the 32-bit range
	// included.
	for (const int32_t value : {0, -1, 1, 63, -64, 64, INT32_MIN, INT32_MAX})
	{
		std::stringbuf buffer;
		vm::Serial serial(buffer);
		serial.writeSigned(value);
		EXPECT_EQ(serial.readSigned(), value);
	}
	std::stringbuf six("\x90\x80\x80\x80\x80\x00");
	EXPECT_THROW(vm::Serial(six).readNumber(), vm::SerialError) << "past 32 bits";

	Machine empty("", false);
	const std::string saved = empty.Save();
	EXPECT_EQ(saved.substr(0, 8), std::string("ACSVM\0\0\x01", 8));
	EXPECT_EQ(saved.substr(saved.size() - 4), "END!");
}

TEST(ScriptMachineSave, AnEnvironmentWithoutScriptsLoadsBackWithoutThreads)
{
	Machine empty("", false);
	const std::string saved = empty.Save();
	Machine loaded("", false);
	// Load returns the reason for a refusal, and an empty string means the state was taken.
	ASSERT_EQ(loaded.Load(saved), "");
	EXPECT_EQ(loaded.env.moduleCount(), 0u);
	EXPECT_FALSE(loaded.env.hasActiveThread());
	EXPECT_EQ(loaded.Save(), saved);
}

// Saved at every tic of the first 60, the loaded copy runs on as the one that
// was never saved: the same logs and, 400 tics later, the same bytes.
TEST(ScriptMachineSave, ThreadsGoOnExactlyAfterALoadIntoAFreshEnvironment)
{
	Machine straight;
	straight.env.busyTag = 9;
	for (int tic = 0; tic < 60; tic++)
	{
		straight.Tics(1);
		if (tic == 40)
			straight.env.busyTag = -1;
		Machine copy("", false);
		// The module's file has to be in the environment before the load, which compares it with
		// the saved module.
		copy.env.files["MAP"] = straight.env.files["MAP"];
		copy.env.busyTag = straight.env.busyTag;
		const std::string saved = straight.Save();
		ASSERT_EQ(copy.Load(saved), "") << "tic " << tic;
		ASSERT_EQ(copy.Save(), saved) << "saved again at tic " << tic;
		// The long comparison runs only after tics 7, 27 and 47: twice with the tag still busy and
		// once after it was freed at tic 40.
		if (tic % 20 != 7)
			continue;
		// A second machine replays the same tics from the start, because running the 400 further
		// tics on the straight one would spoil the outer loop.
		Machine reference;
		reference.env.busyTag = 9;
		for (int t = 0; t <= tic; t++)
		{
			reference.Tics(1);
			if (t == 40)
				reference.env.busyTag = -1;
		}
		// The copy's log starts at the load, so what the reference logged before that point must
		// not count.
		reference.env.logs.clear();
		for (int t = 0; t < 400; t++)
		{
			// The straight run frees the tag after tic 40, so tic 41 is the first to see it free.
			// Saved after tic 7, that is t = 33 (7 + 1 + 33). Saved after tic 47 it never matches,
			// as both already have -1.
			if (tic + 1 + t == 41)
				copy.env.busyTag = reference.env.busyTag = -1;
			reference.Tics(1);
			copy.Tics(1);
		}
		EXPECT_EQ(copy.env.logs, reference.env.logs) << "tic " << tic;
		EXPECT_EQ(copy.Save(), reference.Save()) << "tic " << tic;
	}
	EXPECT_FALSE(straight.env.logs.empty());
}

TEST(ScriptMachineSave, TheSavedStateHoldsWhereEachThreadStands)
{
	Machine m;
	m.env.busyTag = 9;
	m.Tics(3);
	Machine copy("", false);
	copy.env.files["MAP"] = m.env.files["MAP"];
	ASSERT_EQ(copy.Load(m.Save()), "");
	ASSERT_EQ(copy.Scope().threads().size(), m.Scope().threads().size());
	for (int32_t number : {1, 2, 3, 4, 5})
	{
		const vm::Thread &a = m.ThreadOf(number), &b = copy.ThreadOf(number);
		EXPECT_EQ(b.state, a.state) << number;
		EXPECT_EQ(b.codePtr, a.codePtr) << number;
		EXPECT_EQ(b.delay, a.delay) << number;
		EXPECT_EQ(b.frames.size(), a.frames.size()) << number;
		EXPECT_EQ(b.locals, a.locals) << number;
		EXPECT_EQ(b.printBuffer, a.printBuffer) << number;
	}
	// The loop above only compares the copy with its original. These checks fix the actual states,
	// so that three tics are known to have brought the threads into the situations meant.
	EXPECT_EQ(copy.ThreadOf(1).frames.size(), 1u) << "delayed inside the function";
	EXPECT_EQ(copy.ThreadOf(2).printBuffer, "count ");
	EXPECT_EQ(copy.ThreadOf(3).state, vm::ThreadState::kWaitTag);
	EXPECT_EQ(copy.ThreadOf(4).state, vm::ThreadState::kWaitScript);
	EXPECT_EQ(copy.Scope().modules()[0].arrays[2][999], 999 * 7);
}

TEST(ScriptMachineSave, CutOrDamagedDataIsRefusedWithItsReason)
{
	Machine m;
	m.env.busyTag = 9;
	m.Tics(5);
	const std::string saved = m.Save();
	// Each length short of the whole is tried, from no data at all to one byte missing.
	for (std::size_t size = 0; size < saved.size(); size++)
	{
		Machine copy("", false);
		copy.env.files["MAP"] = m.env.files["MAP"];
		EXPECT_NE(copy.Load(saved.substr(0, size)), "") << "cut at " << size;
		EXPECT_FALSE(copy.env.hasActiveThread());
	}
	// Every byte changed: refused or loaded, never out of bounds (the sanitizer build tells).
	for (std::size_t at = 0; at < saved.size(); at++)
		for (const char value : {'\x00', '\xFF', '\x7F'})
		{
			std::string damaged = saved;
			damaged[at] = value;
			Machine copy("", false);
			copy.env.files["MAP"] = m.env.files["MAP"];
			// The result is ignored, since a changed byte may still give a loadable state or even
			// equal the old one. The tics after it make the threads use whatever positions were
			// loaded.
			copy.Load(damaged);
			copy.Tics(2);
		}
	Machine copy("", false);
	// One letter of the signature is changed and the length kept. No MAP file is set yet, so this
	// also shows that the signature is refused first.
	EXPECT_EQ(copy.Load("ACSVN" + saved.substr(5)), "invalid file signature");
	// The same source with one more script gives a valid module that is not the one saved.
	copy.env.files["MAP"] = Assemble(std::string(kSource) + "script 9\n terminate\n");
	EXPECT_EQ(copy.Load(saved), "module \"MAP\" differs from the saved one");
}

// The live state bent one way, saved, then refused by the reader.
struct Bent
{
	const char *name;
	// A plain function pointer, so the cases below capture nothing and reach the state only
	// through the machine passed in.
	void (*bend)(Machine &m);
	const char *error;
};

TEST(ScriptMachineSave, NumbersOutOfRangeAreRefused)
{
	// A number in brackets in an expected error is the offending value, one past its limit:
	// kMaxPrintLength + 1 is reported as 4097.
	const Bent cases[] = {
		{"code past the module", [](Machine &m) { m.ThreadOf(2).codePtr = m.ThreadOf(2).module->codeEnd + 1; },
			"code position outside its module's code"},
		{"return inside the header", [](Machine &m) { m.ThreadOf(1).frames[0].returnPtr = 3; },
			"return position outside its module's code"},
		{"locals past their frame", [](Machine &m) { m.ThreadOf(1).localCount += 1; }, "locals out of order"},
		{"frames out of order", [](Machine &m) { m.ThreadOf(1).frames[0].localBase = 2; }, "call frames out of order"},
		{"print past its limit", [](Machine &m) { m.ThreadOf(2).printBuffer.assign(vm::kMaxPrintLength + 1, 'x'); },
			"print buffer out of range (4097)"},
		{"calls past their depth",
			[](Machine &m) {
				vm::Thread &t = m.ThreadOf(1);
				t.frames.assign(vm::kMaxCallDepth + 1, t.frames[0]);
			},
			"call depth out of range (65)"},
		{"a map array shortened",
			[](Machine &m) { m.Scope().findModuleScope(m.ThreadOf(1).module)->arrays[2].pop_back(); },
			"map array of the wrong size"},
		{"variables past the limit",
			[](Machine &m) {
				m.Scope().findModuleScope(m.ThreadOf(1).module)->variables.resize(vm::kMaxMapVariables + 1);
			},
			"map variables out of range (4097)"},
	};
	for (const Bent &c : cases)
	{
		// Each case gets its own machine, so one bend can't hide another. The three tics come
		// first because the bends need thread 1 inside its function, with a call frame to change.
		Machine m;
		m.env.busyTag = 9;
		m.Tics(3);
		c.bend(m);
		Machine copy("", false);
		copy.env.files["MAP"] = m.env.files["MAP"];
		// Save writes the bent state without complaint, and the refusal comes from Load.
		EXPECT_EQ(copy.Load(m.Save()), c.error) << c.name;
		EXPECT_FALSE(copy.env.hasActiveThread()) << c.name;
		// A refused load leaves neither threads nor modules behind, even when the fault lies in a
		// thread's data.
		EXPECT_EQ(copy.env.moduleCount(), 0u) << c.name;
	}
}

} // namespace unity_acs_vm_save_test
