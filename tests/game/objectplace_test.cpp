// Object placement on MAP01: player 1 turns into a cursor steered by its tic
// commands, places one map thing per press of the attack button, and gets
// everything back when placement ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/i_time.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "fixtures/level_builder.h"
#include "fixtures/textmap_writer.h"
#include "game/g_game.h"
#include "game/m_cheat.h"
#include "hud/hu_stuff.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/netcmd_test_util.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "sdl/i_video.h"
#include "support/engine_states.h"
#include "support/test_world.h"
#include "world/p_setup.h"
#include "support/sim_units.h"

namespace unity_game_objectplace_test
{

namespace
{
// Both types use free slots, so giving them a state and a size leaves the built-in types alone.
// Slot 8 between them stays undefined, so stepping from the post to the lamp has to pass over it.
constexpr mobjtype_t kPost = MT_FIRSTFREESLOT + 7, kLamp = MT_FIRSTFREESLOT + 9;
constexpr int32_t S_POST = S_FIRSTFREESLOT + 300, S_LAMP = S_POST + 1;
constexpr int32_t kPostThing = 3000, kLampThing = 3001;

// MAP01: a room of 128 by 128 units, floor at 0, with the given ceiling.
yrvo::fixtures::LevelPk3 Room(int ceiling)
{
	yrvo::fixtures::LevelPk3 level;
	level.headerkeys = "TYPEOFLEVEL = Race\n";
	level.text = TextmapWriter::Room();
	level.text.Set("sector", 0, "heightceiling", std::to_string(ceiling));
	return level;
}

class ObjectPlace : public TestWorld
{
protected:
	void SetUp() override { Start(128); }

	// Kept apart from SetUp so that a derived fixture can run the same start with a higher
	// ceiling. It loads the room, enters the level, defines the two test types and puts player 1
	// at a known spot.
	void Start(int ceiling)
	{
		RegisterClientCommandsOnce();
		CV_StealthSet(&cv_cheats, "Off");
		yrvo::test::UseRenderMode(render_none);
		StartWith(Room(ceiling));
		CV_StealthSet(&cv_cheats, "On");
		// The map command only sends a text command. The level loads when RunTextcmds places and
		// runs it, so the check of gamestate has to come after that.
		log = yrvo::test::Captured([] { COM_ImmedExecute("map map01"); });
		RunTextcmds();
		ASSERT_EQ(gamestate, GS_LEVEL) << log;
		DefineType(kPost, S_POST, kPostThing, 32);
		DefineType(kLamp, S_LAMP, kLampThing, 64);
		yrvo::test::JoinPlayer(0);
		P_SpawnPlayer(0);
		ASSERT_NE(players[0].mo, nullptr);
		// P_SetOrigin does its position check between P_MapStart and P_MapEnd. The spot, 40 and 64
		// on the floor, is the one that the printed placement lines repeat.
		P_MapStart();
		P_SetOrigin(players[0].mo, 40 * U, 64 * U, 0);
		P_MapEnd();
	}

	void TearDown() override
	{
		// Console variables outlive the world, so values a test has set, such as 2999 or a speed
		// of 128, are put back here. TearDown also runs when an assertion has ended the test
		// early.
		CV_StealthSet(&cv_cheats, "Off");
		CV_StealthSet(&cv_mapthingnum, "0");
		CV_StealthSet(&cv_speed, "16");
		TestWorld::TearDown();
	}

	static void DefineType(mobjtype_t type, int32_t state, int32_t doomednum, int32_t height)
	{
		// A duration of -1 tics holds the state for good, and there is no action, so a placed
		// object stays as it was made.
		states[state] = state_t{SPR_THOK, 0, -1, nullptr, 0, 0, state};
		mobjinfo_t &row = mobjinfo[type];
		row.doomednum = doomednum;
		row.spawnstate = state;
		row.spawnhealth = 1;
		row.radius = 8 * U;
		row.height = height * U;
	}

	static void RunTextcmds()
	{
		yrvo::test::Captured([] {
			// The order matters: placing assigns the waiting commands to this tic, and executing
			// then runs what that tic holds. Both calls need the same gametic.
			D_PlaceTextcmd(gametic, 0, 0);
			D_ExecuteTextcmds(gametic);
		});
	}

	// One game tic with player 1's command; what it printed.
	std::string Tic(uint16_t buttons, int8_t forward = 0)
	{
		// Commands are read from a ring of BACKUPTICS slots, so this one must be in the slot of
		// the current gametic before G_Ticker runs. NextGameTic then moves on, and the next call
		// fills another slot.
		ticcmd_t &cmd = netcmds[gametic % BACKUPTICS][0];
		// The slot may still hold a command from BACKUPTICS tics ago, so it is cleared before the
		// new values go in.
		cmd = {};
		cmd.buttons = buttons;
		cmd.forwardmove = forward;
		cmd.flags = TCF_ARRIVED;
		return yrvo::test::Captured([] {
			G_Ticker(true);
			yrvo::test::NextGameTic();
		});
	}

	static std::string Run(const char *line)
	{
		return yrvo::test::Captured([line] { COM_ImmedExecute(line); });
	}

	static std::size_t Count(mobjtype_t type)
	{
		std::size_t n = 0;
		// The list is a ring whose head is not an object, so the walk starts behind it and stops
		// on coming back to it. Objects whose function is P_RemoveThinkerDelayed are already
		// removed and only wait to be unlinked, so they do not count.
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			n += th->function != P_RemoveThinkerDelayed && reinterpret_cast<mobj_t *>(th)->type == type;
		return n;
	}

	// Every object's spawn point lies in the level's map-thing array.
	static bool SpawnPointsInArray()
	{
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			const mapthing_t *point = reinterpret_cast<mobj_t *>(th)->spawnpoint;
			// An object without a map thing has no spawn point and is passed over. A pointer kept
			// from before the array moved would show up as lying outside it.
			if (point && (point < mapthings || point >= mapthings + nummapthings))
				return false;
		}
		return true;
	}

	mobj_t *Cursor() { return players[0].mo; }
};

TEST_F(ObjectPlace, StartingAndEndingGivesTheObjectEverythingBack)
{
	mobj_t *mo = Cursor();
	// These values differ from what the cursor uses, so a field that is not saved and put back
	// shows up at the end. The copies below are taken after the changes for the same reason.
	mo->momx = 3 * U;
	mo->momz = -U;
	mo->color = 12;
	mo->flags2 = MF2_OBJECTFLIP;
	const uint32_t flags = mo->flags, eflags = mo->eflags;
	const fixed16_t height = mo->height;
	const state_t *state = mo->state;
	players[0].pflags |= PF_GODMODE;
	HU_ClearCEcho();

	EXPECT_EQ(Run("objectplace -silent 3001"), "");
	EXPECT_TRUE(objectplacing);
	EXPECT_EQ(cechotext, "") << "-silent shows no help";
	EXPECT_EQ(op_currentthing, kLamp);
	EXPECT_EQ(op_currentdoomednum, kLampThing);
	// The cursor uses one shared dummy state whose sprite is filled in from the chosen type. The
	// sprite here and the height of 64 further down both come from the lamp's DefineType row.
	EXPECT_EQ(mo->state, &states[S_OBJPLACE_DUMMY]);
	EXPECT_EQ(states[S_OBJPLACE_DUMMY].sprite, SPR_THOK) << "the cursor shows the chosen type";
	EXPECT_EQ(mo->flags, MF_NOCLIP | MF_NOGRAVITY | MF_NOBLOCKMAP);
	EXPECT_EQ(mo->flags2, 0u);
	EXPECT_EQ(mo->momx, 0);
	EXPECT_EQ(mo->height, 64 * U);
	EXPECT_EQ(mo->color, 0);
	EXPECT_EQ(players[0].pflags, 0u);

	// The same command ends placement when it is already running.
	EXPECT_EQ(Run("objectplace"), "");
	EXPECT_FALSE(objectplacing);
	EXPECT_EQ(mo->flags, flags);
	EXPECT_EQ(mo->flags2, static_cast<uint32_t>(MF2_OBJECTFLIP));
	EXPECT_EQ(mo->eflags, eflags);
	EXPECT_EQ(mo->momx, 3 * U);
	EXPECT_EQ(mo->momz, -U);
	EXPECT_EQ(mo->height, height);
	EXPECT_EQ(mo->state, state);
	EXPECT_EQ(mo->color, 12);
	EXPECT_TRUE(players[0].pflags & PF_GODMODE);
}

TEST_F(ObjectPlace, TheHelpEchoAndTheRefusals)
{
	HU_ClearCEcho();
	// The help goes to the log too.
	const std::string printed = Run("objectplace 4000");
	// Line breaks in the help are written as backslashes, so it takes up one log line, and cutting
	// after the first newline leaves only the refusal.
	EXPECT_EQ(printed.substr(printed.find('\n') + 1), "No mobj type delegated to thing type 4000.\n");
	EXPECT_EQ(cechoflags, 0xC00);
	EXPECT_EQ(cechoduration, 10 * TICRATE);
	EXPECT_EQ(cechotimer, 10 * TICRATE);
	EXPECT_NE(cechotext.find("\\\\\\\\\\\\\\\\\\\\\\\\\x82   Objectplace Controls:   \x80\\\\Weapon Next/Prev"),
		std::string::npos);
	// An unknown number does not stop the start: placement begins with a fallback type, which is
	// why the next command ends it.
	EXPECT_EQ(op_currentthing, MT_AIROBRUBALL) << "the first type with an editor number and a picture";
	Run("objectplace");

	CV_StealthSet(&cv_cheats, "Off");
	EXPECT_EQ(Run("objectplace"), "Cheats must be enabled.\n");
	EXPECT_FALSE(objectplacing);
}

TEST_F(ObjectPlace, OneThingPerPress)
{
	Run("objectplace -silent 3000");
	// The count before placing is also the index the first new thing gets, which is how it is
	// found below.
	const std::size_t things = nummapthings;
	std::string printed;
	// The button stays down for three tics, and only the first of them counts as a press.
	for (int tic = 0; tic < 3; tic++)
		printed += Tic(BT_ATTACK);
	EXPECT_EQ(printed, "Placed object type 3000 at 40, 64, 0, 0\n") << "held: one thing";
	EXPECT_EQ(nummapthings, things + 1);
	EXPECT_EQ(Count(kPost), 1u);
	// This reference is good only until the next placement, which may move the array, so it is not
	// used after that.
	const mapthing_t &placed = mapthings[things];
	EXPECT_EQ(placed.type, kPostThing);
	EXPECT_EQ(placed.scale, Cursor()->scale);

	// Attack was down in the tic before, and one latch serves both buttons: only a tic with
	// neither pressed, as on the next line, arms them again.
	EXPECT_EQ(Tic(BT_DRIFT), "") << "the drift button is held too: no cycling until both are released";
	Tic(0);
	Tic(BT_DRIFT);
	EXPECT_EQ(op_currentthing, kLamp) << "the drift button steps to the next type";
	Tic(0);
	EXPECT_EQ(Tic(BT_ATTACK), "Placed object type 3001 at 40, 64, 0, 0\n");
	EXPECT_EQ(Count(kLamp), 1u);
	EXPECT_TRUE(SpawnPointsInArray()) << "spawn points follow the grown array";

	// A nonzero cv_mapthingnum takes the place of the chosen type. No type has the number 2999, so
	// nothing is added, but placement stays on.
	CV_StealthSet(&cv_mapthingnum, "2999");
	Tic(0);
	EXPECT_EQ(Tic(BT_ATTACK), "ERROR: Can't place an object with mapthingnum 2999.\n");
	EXPECT_EQ(nummapthings, things + 2);
	EXPECT_TRUE(objectplacing);
}

TEST_F(ObjectPlace, TheCursorFliesWithTheCommands)
{
	Run("objectplace -silent 3000");
	mobj_t *mo = Cursor();
	const uint32_t time = leveltime;
	Tic(BT_ACCELERATE);
	EXPECT_EQ(mo->z, 16 * U) << "op_speed units up";
	EXPECT_EQ(leveltime, time) << "the world stands still";
	Tic(0, 25);
	EXPECT_EQ(mo->x, 48 * U) << "25/50 of 16 units along the facing";
	EXPECT_EQ(mo->momx, 0);
	// Without a limit ten tics would lift the cursor from 16 to 176. The ceiling at 128 less the
	// cursor's height of 32 holds it at 96.
	for (int tic = 0; tic < 10; tic++)
		Tic(BT_ACCELERATE);
	EXPECT_EQ(mo->z, 128 * U - mo->height) << "held below the ceiling";
	EXPECT_EQ(players[0].viewz, mo->z + mo->height * 41 / 48);
	// The height sits above four low bits: 96 << 4 = 1536.
	EXPECT_EQ(op_displayflags, (128 - 32) << 4);
	Tic(BT_BRAKE);
	EXPECT_EQ(mo->z, 80 * U);
}

TEST_F(ObjectPlace, StartingAsADeadPlayerRevivesIt)
{
	mobj_t *mo = Cursor();
	// Noted before the kill, so the expected + 1 is the net change over the death and the revival
	// together.
	const uint8_t lives = players[0].lives;
	P_KillMobj(mo, nullptr, nullptr, 0);
	ASSERT_LT(mo->health, 1);
	Run("objectplace -silent");
	EXPECT_EQ(mo->health, 1);
	EXPECT_EQ(players[0].playerstate, PST_LIVE);
	EXPECT_EQ(players[0].deadtimer, 0);
	EXPECT_EQ(players[0].lives, lives + 1);
	Run("objectplace");
	// Ending placement does not bring back the dead object's flags and state; a revived player
	// gets those of a living kart.
	EXPECT_EQ(mo->flags, static_cast<uint32_t>(mobjinfo[MT_PLAYER].flags)) << "the kart's own flags";
	EXPECT_EQ(mo->state, &states[S_ZUDA_STILL]);
}

TEST_F(ObjectPlace, ALevelLoadEndsPlacement)
{
	Run("objectplace -silent 3000");
	Run("map map01");
	RunTextcmds();
	EXPECT_FALSE(objectplacing);
	EXPECT_EQ(op_currentthing, 0);
}

class ObjectPlaceHigh : public ObjectPlace
{
protected:
	// A ceiling at 8192 leaves room above 4096, so the placement limit is met before the ceiling
	// can stop the cursor.
	void SetUp() override { Start(8192); }
};

TEST_F(ObjectPlaceHigh, ThingsStayWithin4096UnitsOfTheFloor)
{
	Run("objectplace -silent 3000");
	CV_StealthSet(&cv_speed, "128");
	// 32 tics at 128 units each bring the cursor to exactly 4096, a height that is already
	// refused.
	for (int tic = 0; tic < 32; tic++)
		Tic(BT_ACCELERATE);
	ASSERT_EQ(Cursor()->z, 4096 * U);
	const std::size_t things = nummapthings;
	EXPECT_EQ(Tic(BT_ATTACK), "Sorry, you're too high to place this object (max: 4096 above bottom floor).\n");
	EXPECT_EQ(nummapthings, things);
	// The brake lowers the cursor by 128 to 3968, and since attack is up in this tic, the next
	// press counts as a new one.
	Tic(BT_BRAKE);
	EXPECT_EQ(Tic(BT_ATTACK), "Placed object type 3000 at 40, 64, 3968, 0\n");
	// 3968 << 4 = 63488 still fits in 16 bits, while 4096 << 4 = 65536 would need a seventeenth.
	EXPECT_EQ(mapthings[things].options, 3968 << 4);
}
} // namespace

} // namespace unity_game_objectplace_test
