// Map scripts that read and write objects by property number (names for types,
// states, sprites and colours, links by thing ID, the read-only fields, the
// relink on a flag change) and that count objects by type, thing ID or sector.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acs/acs_callfunc.h"
#include "acs/acs_environment.h"
#include "acs/acs_interface.h"
#include "acs/map_script_probe.h"
#include "kart/k_color.h"
#include "resources/deh_tables.h"
#include "world/movers_fixture.h"

namespace unity_acs_thing_properties_test
{
using yrvo::test::MapScriptVar;
using yrvo::test::UseMapScripts;

// Scripts read, write and count objects in a small two-room level, and the tests compare the
// results with the objects' own fields. Set, SetName, Get and Count each build a script around a
// single function call and run it through Go; values come back through map variable 0, and string
// values are turned into text by Text. Each of these runs also replaces log, so warnings must be
// checked before the next helper is called. Because two rings share thing ID 7, one write can be
// seen to reach several objects.
class ThingProperties : public MoverTest
{
protected:
	// Two rooms, the second with tag 3; two rings with thing ID 7 (one in each
	// room) and a camera with thing ID 8 in the first.
	void SetUp() override
	{
		MoverTest::SetUp();
		LoadRooms({{}, {0, 128, 3}});
		// The x positions 64 and 96 lie in the first room and 192 in the second.
		ring0 = Spawn(MT_RING, 64, 7);
		ring1 = Spawn(MT_RING, 192, 7);
		camera = Spawn(MT_ALTVIEWMAN, 96, 8);
	}
	// x is in whole map units and is scaled to fixed point here. The ID goes through P_SetThingTID
	// so that scripts can find the object by it.
	static mobj_t *Spawn(int32_t type, int x, int16_t tid)
	{
		mobj_t *mo = P_SpawnMobj(x * FRACUNIT, 64 * FRACUNIT, 0, type);
		P_SetThingTID(mo, tid);
		return mo;
	}
	void Go(const std::string &source, activator_t *activator = nullptr)
	{
		log = yrvo::test::RunGoScript(source, activator);
	}
	// The word a script's code leaves on the stack.
	int32_t Result(const std::string &strings, const std::string &code, activator_t *activator = nullptr)
	{
		Go(yrvo::test::GoScriptOfResult(strings, code), activator);
		return MapScriptVar(0);
	}
	static std::string Text(int32_t value) { return yrvo::test::ScriptText(value); }
	// SetThingProperty(tid, property, value) and GetThingProperty(tid, property).
	void Set(int32_t tid, int32_t property, int32_t value)
	{
		Go("script \"Go\"\n pushnumber " + std::to_string(tid) + "\n pushnumber " + std::to_string(property) +
			"\n pushnumber " + std::to_string(value) + "\n callfunc 3 11\n terminate\n");
	}
	// The value passed is 0, the index of the script's one string, so the property receives the
	// name through the string table.
	void SetName(int32_t tid, int32_t property, const std::string &name)
	{
		Go("string \"" + name + "\"\nscript \"Go\"\n pushnumber " + std::to_string(tid) + "\n pushnumber " +
			std::to_string(property) + "\n pushnumber 0\n callfunc 3 11\n terminate\n");
	}
	// A missing object and a refused property both read as 0; only the log tells them apart.
	int32_t Get(int32_t tid, int32_t property)
	{
		return Result("",
			" pushnumber " + std::to_string(tid) + "\n pushnumber " + std::to_string(property) + "\n callfunc 2 10\n");
	}
	// ThingCount(name, tid[, tag]) through function 312.
	int32_t Count(const std::string &name, int32_t tid, int32_t tag)
	{
		return Result("string \"" + name + "\"\n",
			" pushnumber 0\n pushnumber " + std::to_string(tid) + "\n pushnumber " + std::to_string(tag) +
				"\n callfunc 3 312\n");
	}

	mobj_t *ring0 = nullptr, *ring1 = nullptr, *camera = nullptr;
};

TEST_F(ThingProperties, AnglesAreExchangedInDegreesOnEveryObjectOfTheId)
{
	// Scripts use fixed-point degrees and objects use binary angles: 90 * 65536 = 5898240 is
	// stored as ANGLE_90 and converted back on reading.
	Set(7, 4, 90 * FRACUNIT);
	EXPECT_EQ(ring0->angle, ANGLE_90);
	EXPECT_EQ(ring1->angle, ANGLE_90);
	EXPECT_EQ(Get(7, 4), 90 * FRACUNIT);
	EXPECT_EQ(camera->angle, 0u);

	// Thing ID 0 is the activator's object.
	activator_t byCamera{};
	byCamera.mo = camera;
	// Property 0 is x, so the expected value is the 96 * FRACUNIT the camera was spawned at.
	EXPECT_EQ(Result("", " pushnumber 0\n pushnumber 0\n callfunc 2 10\n", &byCamera), camera->x);
}

TEST_F(ThingProperties, RefusedWritesWarnOncePerObject)
{
	const fixed16_t x = ring0->x;
	// Two objects carry ID 7 and each refuses the write, hence two equal warnings; ID 8 below
	// gives one.
	Set(7, 0, 5);
	EXPECT_EQ(ring0->x, x);
	EXPECT_EQ(log,
		"WARNING: SetThingProperty type 'x' cannot be written to.\n"
		"WARNING: SetThingProperty type 'x' cannot be written to.\n");
	Set(8, 19, 5);
	EXPECT_EQ(log, "WARNING: SetThingProperty type 'height' cannot be written to.\n");
	// 63 is the first number past the valid range.
	Set(7, 63, 5);
	EXPECT_EQ(log,
		"WARNING: SetThingProperty type 63 out of range (expected 0 - 62).\n"
		"WARNING: SetThingProperty type 63 out of range (expected 0 - 62).\n");
	EXPECT_EQ(Get(8, -2), 0);
	EXPECT_EQ(log, "WARNING: GetThingProperty type -2 out of range (expected 0 - 62).\n");
	// Property 1000 is out of range as well, yet nothing is logged: the number is checked only
	// once an object is found.
	EXPECT_EQ(Get(99, 1000), 0) << "no object: no warning";
	EXPECT_EQ(log, "");
}

TEST_F(ThingProperties, NamesSelectTypesSpritesColoursAndStates)
{
	EXPECT_EQ(Text(Get(8, 3)), "MT_ALTVIEWMAN");
	SetName(7, 3, "MT_ALTVIEWMAN");
	EXPECT_EQ(ring0->type, MT_ALTVIEWMAN);
	EXPECT_EQ(ring0->info, &mobjinfo[MT_ALTVIEWMAN]);
	EXPECT_EQ(ring0->radius, FixedMul(mobjinfo[MT_ALTVIEWMAN].radius, ring0->scale)) << "the size follows the type";
	EXPECT_EQ(ring0->height, FixedMul(mobjinfo[MT_ALTVIEWMAN].height, ring0->scale));
	// If both types had the same height, the height check above would pass even without a resize.
	ASSERT_NE(mobjinfo[MT_ALTVIEWMAN].height, mobjinfo[MT_RING].height) << "a type of another size";
	SetName(7, 3, "RING");
	EXPECT_EQ(ring1->type, MT_RING) << "without its prefix";
	SetName(7, 3, "MT_NOSUCHTYPE");
	EXPECT_EQ(ring1->type, MT_RING);

	// A player's object keeps its type.
	player_t *owner = &players[0];
	// A player pointer alone protects the type; it is cleared again below so that the camera is an
	// ordinary object for the rest of the test.
	camera->player = owner;
	SetName(8, 3, "MT_RING");
	EXPECT_EQ(camera->type, MT_ALTVIEWMAN);
	camera->player = nullptr;

	// A sprite of -1 marks a name that must be refused. After an optional SPR_ the first four
	// characters decide, in exact case: "RINGXX" matches RING, "ring" differs in case and "RIN" is
	// too short.
	struct Case
	{
		const char *name;
		int32_t sprite;
	} sprites[] = {{"SPR_RING", SPR_RING}, {"RINGXX", SPR_RING}, {"ring", -1}, {"RIN", -1}, {"SPR_RIN", -1}};
	for (const Case &c : sprites)
	{
		// Reset before each case, so that a refused name leaves SPR_PLAY and not the result of the
		// case before.
		ring0->sprite = SPR_PLAY;
		SetName(7, 9, c.name);
		EXPECT_EQ(ring0->sprite, c.sprite < 0 ? SPR_PLAY : c.sprite) << c.name;
	}
	EXPECT_EQ(Text(Get(8, 9)), sprnames[camera->sprite]);

	ASSERT_GT(numskincolors, 2);
	SetName(7, 29, skincolors[2].name);
	EXPECT_EQ(ring1->color, 2);
	SetName(7, 29, "NoSuchColour");
	EXPECT_EQ(ring1->color, 2);
	EXPECT_EQ(Text(Get(7, 29)), skincolors[2].name);

	// Changing the type to the camera's and back has not left the ring in a foreign state: it
	// still reads as its spawn state.
	const int32_t spawn = mobjinfo[MT_RING].spawnstate;
	EXPECT_EQ(Text(Get(7, 24)), STATE_LIST[spawn]);
	EXPECT_EQ(Get(7, 28), 0) << "a ring has no skin";
}

TEST_F(ThingProperties, AStateThatRemovesTheObjectEndsTheWrite)
{
	// The first ring is removed in the middle of the write, and the walk over the objects of ID 7
	// must still reach the second.
	SetName(7, 24, "S_NULL");
	EXPECT_TRUE(P_MobjWasRemoved(ring0));
	EXPECT_TRUE(P_MobjWasRemoved(ring1));
	EXPECT_EQ(Get(7, 0), 0) << "removed objects are not found";
	// An unknown state name changes nothing; were it treated like S_NULL, the camera would vanish.
	SetName(8, 24, "NOSUCHSTATE");
	EXPECT_FALSE(P_MobjWasRemoved(camera));
}

TEST_F(ThingProperties, LinksAreSetAndReadByThingId)
{
	// Property 58 is the target and 59 the tracer. Scripts pass and receive a thing ID, which is
	// turned into a pointer on writing and back into an ID on reading.
	Set(7, 58, 8);
	EXPECT_EQ(ring0->target, camera);
	EXPECT_EQ(ring1->target, camera);
	EXPECT_EQ(Get(7, 58), 8);
	Set(7, 59, 99);
	EXPECT_EQ(ring0->tracer, nullptr) << "no object of that ID";
	EXPECT_EQ(Get(7, 59), 0);
	P_RemoveMobj(camera);
	EXPECT_EQ(Get(7, 58), 0) << "a removed link reads 0";
}

TEST_F(ThingProperties, FlagWritesRelinkOnlyWhenTheSectorLinksChange)
{
	// Walks the sector's own list, since the flag bits alone would not show whether the object was
	// really unlinked or linked again.
	const auto inSector = [](const mobj_t *mo) {
		for (const mobj_t *in = mo->subsector->sector->thinglist; in; in = in->snext)
			if (in == mo)
				return true;
		return false;
	};
	ASSERT_TRUE(inSector(ring0));
	Set(8, 25, static_cast<int32_t>(camera->flags | MF_NOSECTOR | MF_NOBLOCKMAP));
	EXPECT_FALSE(inSector(camera));
	// Clearing the bits without relinking would leave the camera out of the list for good.
	Set(8, 25, static_cast<int32_t>(camera->flags & ~(MF_NOSECTOR | MF_NOBLOCKMAP)));
	EXPECT_TRUE(inSector(camera));

	Set(7, 41, 2 * FRACUNIT);
	EXPECT_EQ(ring0->scale, 2 * FRACUNIT);
	// Writing the scale resizes the object too: the radius is twice that of its type.
	EXPECT_EQ(ring0->radius, FixedMul(mobjinfo[MT_RING].radius, 2 * FRACUNIT));
}

// A type name is the whole text: one with a zero inside, or too long for any type, names none.
TEST_F(ThingProperties, TypeNamesAreWholeTexts)
{
	// Starts at a value no type has, so that the lookup has to fill it in.
	int32_t type = -1;
	EXPECT_TRUE(yrvo::acs::ACS_GetMobjTypeFromString("MT_RING", type));
	EXPECT_EQ(type, MT_RING);
	// The explicit lengths keep the zero byte in the text; read as C strings, the first two would
	// end at the zero and match the ring.
	for (const std::string_view name : {std::string_view("RING\0X", 6), std::string_view("MT_RING\0", 8),
			 std::string_view("MT_"), std::string_view("")})
		EXPECT_FALSE(yrvo::acs::ACS_GetMobjTypeFromString(name, type)) << name.size();
	EXPECT_FALSE(yrvo::acs::ACS_GetMobjTypeFromString("RING" + std::string(70, 'X'), type));
}

TEST_F(ThingProperties, ThingCountByNameIdAndSector)
{
	int live = 0;
	// A removed object can stay in the list until it is freed, marked by P_RemoveThinkerDelayed,
	// so those entries are left out.
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		live += th->function != P_RemoveThinkerDelayed;
	EXPECT_EQ(Count("", 0, 0), live) << "every live object";
	EXPECT_EQ(Count("MT_RING", 0, 0), 2);
	EXPECT_EQ(Count("RING", 0, 0), 2);
	EXPECT_EQ(Count("ALTVIEWMAN", 8, 0), 1);
	EXPECT_EQ(Count("", 7, 0), 2);
	// Both rings match the name, but only ring1 stands in the room with tag 3.
	EXPECT_EQ(Count("MT_RING", 0, 3), 1) << "in the tag's sector";
	EXPECT_EQ(Count("MT_ALTVIEWMAN", 0, 3), 0);
	EXPECT_EQ(Count("MT_RINGG", 0, 0), 0);
	EXPECT_EQ(log, "WARNING: Couldn't find object type \"MT_RINGG\" for ThingCount.\n");

	// A dead object of a type with health is not counted; scenery without health is.
	ring1->health = 0;
	EXPECT_EQ(Count("MT_RING", 0, 0), mobjinfo[MT_RING].spawnhealth > 0 ? 1 : 2);
}

TEST_F(ThingProperties, SectorCountsLookThroughAThreeDFloorsControlSector)
{
	activator_t inRoom0{};
	inRoom0.sector = &sectors[0];
	const std::string pushables = " pushnumber 0\n pushnumber 0\n callfunc 2 301\n";
	// Tag 0 selects the activator's sector, and neither ring is pushable yet.
	EXPECT_EQ(Result("", pushables, &inRoom0), 0);
	ring0->flags |= MF_PUSHABLE;
	ring1->flags |= MF_PUSHABLE;
	// Both rings are pushable now, but ring1 is in the other room, which leaves 1.
	EXPECT_EQ(Result("", pushables, &inRoom0), 1);
	EXPECT_EQ(Result("", pushables), 0) << "no activator sector";

	// Room 0 as the control sector of a 3D floor applied to tag 3: it counts room 1's objects instead.
	line_t *control = sectors[0].lines[0];
	// Special 100 makes the line the control line of a 3D floor, and its first argument is the tag
	// of the sectors the floor appears in.
	control->special = 100;
	control->args[0] = 3;
	// The count is 1 as before, but it now stands for ring1 in the tagged room.
	EXPECT_EQ(Result("", pushables, &inRoom0), 1);
	ring0->flags &= ~MF_PUSHABLE;
	ring1->flags &= ~MF_PUSHABLE;
	EXPECT_EQ(Result("", pushables, &inRoom0), 0);
	control->args[0] = 99;
	// ring0 is made pushable again so that falling back to room 0 itself would give 1 instead of
	// 0.
	ring0->flags |= MF_PUSHABLE;
	EXPECT_EQ(Result("", pushables, &inRoom0), 0) << "a tag no sector carries counts nothing, not even its own";

	// Enemies.
	ring1->flags |= MF_ENEMY;
	EXPECT_EQ(Result("", " pushnumber 3\n pushnumber 0\n callfunc 2 300\n"), 1);
	// An enemy without health is no longer counted, although its flag is still set.
	ring1->health = 0;
	EXPECT_EQ(Result("", " pushnumber 3\n pushnumber 0\n callfunc 2 300\n"), 0);
}

} // namespace unity_acs_thing_properties_test
