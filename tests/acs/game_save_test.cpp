// The map scripts' block of the network save in a level: each thread's
// activator as five numbers, an activator object that is gone, a block that
// does not fit, and blocks refused with "ACS_UnArchive: ..." leaving no thread.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "acs/acs_environment.h"
#include "acs/acs_interface.h"
#include "acs/acs_thread.h"
#include "acs/map_script_probe.h"
#include "acsasm/acsasm.h"
#include "console/console.h"
#include "core/savebuffer.h"
#include "fixtures/archive_builder.h"
#include "support/scoped_value.h"
#include "world/level_specials_fixture.h"
#include "world/p_polyobj.h"

namespace unity_acs_game_save_test
{
using testing::HasSubstr;
using yrvo::fixtures::RoomSpec;
using yrvo::fixtures::WadBuilder;
namespace vm = yrvo::acs::vm;

// The 100 tic delay keeps a thread alive from the start through a save and a load, so there is
// something to store. No test here runs enough tics to reach the code behind it. The script has a
// name in place of a number, so Start finds it through the environment's string table.
const char *const kScripts = "mapvar 0\nscript \"Wait\"\n delaydirect 100\n incmapvar 0\n terminate\n";

class ScriptSave : public LevelSpecialsTest
{
protected:
	// The order matters: the base level comes first, then the rooms, then the archive, and the
	// lump "PROBE" can be named as the map's scripts once its archive is in. Two rooms give the
	// activator test a line with index 4 and a sector with index 1 to point at.
	void SetUp() override
	{
		LevelSpecialsTest::SetUp();
		LoadRooms({RoomSpec{.tag = 1, .ceiling = 256}, RoomSpec{.tag = 2, .ceiling = 256}});
		const yrvo::fixtures::Bytes module = yrvo::acsasm::Assemble(kScripts);
		ASSERT_NE(AddArchive("probe.wad", WadBuilder().Lump("PROBE", module).Build()), INT16_MAX);
		yrvo::test::UseMapScriptsLump("PROBE");
		polyobject.id = 1;
	}
	// A thread of "Wait" with that activator, run into its delay.
	static void Start(const yrvo::acs::ThreadInfo &info)
	{
		vm::MapScope &scope = ACSEnv.mapScope();
		// A failed ASSERT leaves this helper alone, not the test that called it, so a start that
		// went wrong shows up again in the caller's checks.
		ASSERT_TRUE(scope.scriptStartForced(scope.findScriptRefByName(ACSEnv.strings.find("Wait")), &info, nullptr, 0));
		ACSEnv.exec(); // into its delay
	}
	static yrvo::acs::Thread &OnlyThread() { return yrvo::acs::GameThread(ACSEnv.mapScope().threads().at(0).get()); }
	// The room is the size of the buffer, and so the limit the block has to keep to. The default
	// of 1 << 20 leaves ample space; the test for a full buffer passes exact sizes.
	std::vector<uint8_t> Save(std::size_t room = 1 << 20)
	{
		std::vector<uint8_t> bytes(room);
		savebuffer_t save;
		P_SaveBufferFromExisting(&save, bytes.data(), bytes.size());
		save.p = save.buffer;
		log = yrvo::test::Captured([&] { ACS_Archive(&save); });
		failed = save.failed;
		// Cut down to what lies before the cursor, so the size of the result is the size of the
		// block.
		bytes.resize(static_cast<std::size_t>(save.p - save.buffer));
		return bytes;
	}
	// Into a reset environment; whether it loaded.
	bool Load(std::vector<uint8_t> bytes)
	{
		// Drops the threads that were saved from, so a thread found after the load came out of the
		// block.
		ACS_Reset();
		savebuffer_t save;
		// The buffer ends where the block ends, with no spare bytes behind it; that is what lets a
		// block shortened by one byte be noticed.
		P_SaveBufferFromExisting(&save, bytes.data(), bytes.size());
		save.p = save.buffer;
		log = yrvo::test::Captured([&] { ACS_UnArchive(&save); });
		// Returned, and not stored: the member failed keeps telling of the last Save.
		return !save.failed;
	}
	// The five activator numbers stand last before the tail.
	static std::vector<uint8_t> ActivatorBytes(const std::vector<uint8_t> &saved, std::size_t count)
	{
		// The count is in bytes, not numbers, and a number above 127 takes more than one. The tail
		// is 4 bytes long. The saved block must hold at least count + 4 bytes, or the range would
		// begin before it.
		return {saved.end() - 4 - static_cast<std::ptrdiff_t>(count), saved.end() - 4};
	}

	polyobj_t polyobject{};
	bool failed = false;
};

TEST_F(ScriptSave, TheActivatorIsItsObjectsNumberAndIndicesPlusOne)
{
	// Table and count are replaced together, giving a table of one in which index 0 is valid.
	const yrvo::test::Scoped<polyobj_t *> table(PolyObjects, &polyobject);
	const yrvo::test::Scoped<int32_t> count(numPolyObjects, 1);
	mobj_t *mo = PlaceObject(0, 0);
	// 200 does not fit into seven bits, so it is written as two bytes, the high part first: 0x81
	// carries 1 and the mark that more follows, 0x48 is 72, and 1 * 128 + 72 = 200.
	mo->mobjnum = 200;
	yrvo::acs::ThreadInfo info;
	info.setObject(mo);
	info.line = &lines[4];
	info.side = 1;
	info.sector = &sectors[1];
	info.po = &PolyObjects[0];
	Start(info);
	const std::vector<uint8_t> saved = Save();
	ASSERT_FALSE(failed) << log;
	// The length 8 is given because the signature holds zero bytes; without it the string would
	// end after "ACSVM".
	EXPECT_EQ(std::string(saved.begin(), saved.begin() + 8), std::string("ACSVM\0\0\x01", 8));
	EXPECT_EQ(ActivatorBytes(saved, 6), (std::vector<uint8_t>{0x81, 0x48, 5, 1, 2, 1}));

	ASSERT_TRUE(Load(saved)) << log;
	ASSERT_EQ(ACSEnv.mapScope().threads().size(), 1u);
	const yrvo::acs::ThreadInfo &loaded = OnlyThread().info;
	// The level was not loaded again, so the object still carries number 200 and the load finds
	// the same one.
	EXPECT_EQ(loaded.presentObject(), mo);
	EXPECT_EQ(loaded.line, &lines[4]);
	EXPECT_EQ(loaded.side, 1);
	EXPECT_EQ(loaded.sector, &sectors[1]);
	EXPECT_EQ(loaded.po, &PolyObjects[0]);
	EXPECT_EQ(OnlyThread().delay, 100);
	EXPECT_EQ(Save(), saved) << "saved again, the same bytes";
}

TEST_F(ScriptSave, AThreadWithoutActivatorWritesZerosAndAGoneObjectIsOnlyADebugLine)
{
	Start(yrvo::acs::ThreadInfo{});
	EXPECT_EQ(ActivatorBytes(Save(), 5), (std::vector<uint8_t>(5, 0)));

	ACS_Reset();
	// The reset emptied the environment of its modules too, so the lump has to be set again before
	// "Wait" can be found.
	yrvo::test::UseMapScriptsLump("PROBE");
	mobj_t *mo = PlaceObject(0, 0);
	mo->mobjnum = 7;
	yrvo::acs::ThreadInfo info;
	info.setObject(mo);
	Start(info);
	const std::vector<uint8_t> saved = Save();
	// The object stays in the level under another number, so the saved 7 leads to nothing, as if
	// it had been removed.
	mo->mobjnum = 8;
	cht_debug = DBG_GAMELOGIC;
	ASSERT_TRUE(Load(saved)) << log;
	EXPECT_THAT(log, HasSubstr("info.mo not found for ACS thread\n"));
	EXPECT_EQ(OnlyThread().info.presentObject(), nullptr);
	ACSEnv.exec();
	// One tic takes the delay from 100 to 99.
	EXPECT_EQ(OnlyThread().delay, 99) << "it runs on without its object";
}

TEST_F(ScriptSave, AnActivatorPastTheLevelsTablesIsRefused)
{
	// A case bends one field of an empty activator. The messages are built at run time because the
	// number of lines and sectors is known only after the rooms are loaded.
	struct Case
	{
		const char *name;
		void (*bend)(yrvo::acs::ThreadInfo &info);
		std::string error;
	};
	const Case cases[] = {
		{"line", [](yrvo::acs::ThreadInfo &info) { info.line = lines + numlines; },
			"activator line out of range (" + std::to_string(numlines + 1) + ")"},
		{"sector", [](yrvo::acs::ThreadInfo &info) { info.sector = sectors + numsectors; },
			"activator sector out of range (" + std::to_string(numsectors + 1) + ")"},
		{"polyobject", [](yrvo::acs::ThreadInfo &info) { info.po = PolyObjects; },
			"activator polyobject out of range (1)"},
		{"side", [](yrvo::acs::ThreadInfo &info) { info.side = 2; }, "activator side out of range"},
	};
	// PolyObjects needs something to point at, while the count of 0 makes even index 0, saved as
	// 1, too high.
	polyobj_t none{};
	const yrvo::test::Scoped<polyobj_t *> table(PolyObjects, &none);
	const yrvo::test::Scoped<int32_t> count(numPolyObjects, 0);
	for (const Case &c : cases)
	{
		ACS_Reset();
		yrvo::test::UseMapScriptsLump("PROBE");
		yrvo::acs::ThreadInfo info;
		c.bend(info);
		Start(info);
		const std::vector<uint8_t> saved = Save();
		// The save takes the bad index without complaint; it is the load that checks the range.
		// For a line the highest accepted number is numlines, and this one is numlines + 1.
		ASSERT_FALSE(failed) << c.name;
		EXPECT_FALSE(Load(saved)) << c.name;
		EXPECT_THAT(log, HasSubstr("ACS_UnArchive: " + c.error + "\n")) << c.name;
		EXPECT_EQ(ACSEnv.mapScope().threads().size(), 0u) << c.name;
	}
}

TEST_F(ScriptSave, ABlockThatDoesNotFitFailsTheSaveWithNothingCut)
{
	Start(yrvo::acs::ThreadInfo{});
	const std::size_t whole = Save().size();
	// One byte short of the measured size is enough to fail, and the exact size below must
	// succeed, which pins the limit from both sides.
	const std::vector<uint8_t> cut = Save(whole - 1);
	EXPECT_TRUE(failed);
	EXPECT_TRUE(cut.empty()) << "the cursor back where the block began";
	EXPECT_THAT(log, HasSubstr("ACS_Archive: out of room for the script state\n"));
	Save(whole);
	EXPECT_FALSE(failed) << log;
}

TEST_F(ScriptSave, AWrongHeadOrACutBlockIsRefused)
{
	Start(yrvo::acs::ThreadInfo{});
	std::vector<uint8_t> saved = Save();
	// The missing byte belongs to the 4 byte tail, so the activator before it is still whole. Load
	// takes a copy, which leaves the saved block intact for the next check.
	std::vector<uint8_t> cut(saved.begin(), saved.end() - 1);
	EXPECT_FALSE(Load(cut));
	EXPECT_THAT(log, HasSubstr("ACS_UnArchive: unexpected end of the script state\n"));
	// Spoils the first letter of the signature in a block that is otherwise complete.
	saved[0] = 'Z';
	EXPECT_FALSE(Load(saved));
	EXPECT_THAT(log, HasSubstr("ACS_UnArchive: invalid file signature\n"));
	EXPECT_EQ(ACSEnv.mapScope().threads().size(), 0u);
}

} // namespace unity_acs_game_save_test
