/*
 * Drives the Lua view of the game's players by running short scripts against a small loaded level
 * and comparing what they leave behind. A fixture puts players in slots 0, 2 and 5 and gives slot
 * 0 a map object; its helper runs a script with p bound to that player, then checks either the
 * value left in result or the text of the error printed. Most tests are tables of script and
 * expected outcome passed through that helper in order, against the same live player. Several then
 * read the C++ structs or globals directly, to show that a script's write reached the game's own
 * data.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "game/g_build_ticcmd.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "info/info.h"
#include "kart/k_color.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_lua_lua_playerlib_test
{

using testing::HasSubstr;
using yrvo::test::RunScript;
using yrvo::test::Scoped;
using yrvo::test::ScriptGlobal;

// The slots in use have gaps on purpose: slot 3 serves as the empty one in the indexing and view
// cases, and slot 2 can be removed without disturbing p, which is slot 0.
class ScriptPlayers : public TestWorld
{
protected:
	ScriptPlayers()
	{
		// The level is loaded before anything else because the object spawned below needs a map to
		// stand in.
		LoadMap(yrvo::fixtures::SplitRoom());
		gamestate = GS_LEVEL;
		serverplayer = 0;
		for (int slot : {0, 2, 5})
			playeringame[slot] = 1;
		// Player and object are linked in both directions, since a case below follows p.mo.player
		// back to p. Slots 2 and 5 get no object here.
		players[0].mo = P_SpawnMobj(32 * FRACUNIT, 32 * FRACUNIT, 0, MT_RING);
		players[0].mo->player = &players[0];
		// ExpectOutcome takes any output for an error, so the greeting has to be used up here,
		// before the first real script runs.
		RunScript(""); // the state's greeting is printed once
	}

	// Runs the script (p: player 0) and expects the value it leaves in its local result, or the text of the
	// error it raises.
	void ExpectOutcome(const std::string &script, const std::string &expected)
	{
		SCOPED_TRACE(script);
		// The result is stored with tostring, so nil, booleans and numbers are all compared as
		// text, such as "nil" or "-56". A script that raises an error stops before the rawset, and
		// its result is then not looked at.
		const std::string output = RunScript(
			"local p = players[0] local result " + script + " rawset(_G, 'result', tostring(result))");
		// A value must match exactly, an error only in part, so cases can leave out the position
		// and the rest of the message. A script expected to raise that runs through is compared by
		// value, and so fails against the error text.
		if (output.empty())
			EXPECT_EQ(ScriptGlobal("result"), expected);
		else
			EXPECT_THAT(output, HasSubstr(expected));
	}
};

TEST_F(ScriptPlayers, NumberFieldsKeepTheirWidthAndSign)
{
	// 0x1F0C8 written to every name of a group reads back at the group's width and sign.
	struct group_case
	{
		// Names are separated by blanks and split in Lua with gmatch('%S+'), so the spaces where
		// two literals join don't matter.
		const char *names;
		// Pasted into the Lua source as a number literal, so it has to be written as Lua would
		// read it.
		const char *expected;
	};
	// 0x1F0C8 is 127176, which a 32-bit field keeps whole. The low 16 bits, 0xF0C8, read as 61640
	// unsigned or 61640 - 65536 = -3896 signed. The low byte, 0xC8, reads as 200 unsigned or 200 -
	// 256 = -56 signed. One number thus tells all five kinds of field apart.
	const group_case groups[] = {
		{"bananadrag bolzanexplode bolzantransferdelay bubbleblowup bubblecool bumpunstuck bungee carry checkskip "
		 "confirmvictim confirmvictimdelay ctfteam curshield dashpadcooldown dashringpulltics dashringpushtics "
		 "defenselockout emeralds fakeboost finalfailsafe flamelength floorboost gatesound griefstrikes "
		 "ignoreairtimeleniency instashield instawhipcharge itemamount itemflags jawztargetdelay justbumped justdi "
		 "kartspeed kartweight laps lastsafecheatcheck lastsafelap latestlap nextringaward noebrakemagnet numboosts "
		 "numsneakers oldposition pickuprings position positiondelay preventfailsafe ringboxaward ringboxdelay "
		 "ringdelay ringtransparency ringvolume sadtimer sparkleanim spindashboost timeshit timeshitprev trickboost "
		 "trickboostdecay tricklock trickpanel tricktime tripwirepass tripwirerebounddelay tripwirestate "
		 "tripwireunstuck tumblebounces wavedashdelay wipeoutslow",
			"200"},
		{"aizdriftstraft bolzanblame drift glancedir itemtype lastdraft lastjawztarget lives pitblame rings "
		 "stealingtimer throwdir xtralife",
			"-56"},
		{"ruvazedcharge counterdash draftleeway driftboost flamedash flamemeter flashcount flashing flashpal "
		 "followercolor gateboost vedevartimer infinitether invincibilityextensions invincibilitytimer nocontrol "
		 "ringboost ringburst rocketsneakertimer sneakertimer speedpunt spindash spinouttimer springcolor "
		 "springstars strongdriftboost superring tiregrease trickcharge tripwireleniency tumbleheight wavedash "
		 "wavedashboost",
			"61640"},
		{"growshrinktimer karmadelay spheres totalring", "-3896"},
		{"accelboost airtime aizdrifttilt aizdriftturn boostangle boostpower charflags cheatchecknum cmomx cmomy "
		 "deadtimer dlzrocket dlzrocketangle dlzrocketanglev dlzrocketspd lasthover rdaddmomx rdaddmomy rdaddmomz "
		 "rideroidangle rideroidrollangle rideroidspeed seasawangle seasawangleadd seasawcooldown seasawdist "
		 "seasawmoreangle draftpower drawangle driftcharge exiting fastfall fastfallbase followerskin followitem "
		 "fovadd "
		 "griefvalue handleboost lastairtime lastpickupdistance lastspeed nullhitlag offroad oldguard onconveyor "
		 "panim pflags playerstate realtime rmomx rmomy roundscore score spectatorreentry speed speedboost "
		 "spheredigestion spindashspeed tilt topaccel trickboostpower turbine viewheight viewrollangle viewz "
		 "wavedashpower aiming awayviewtics",
			"127176"},
		// 32-bit numbers stored in a truth read back as 1.
		{"ruvazedtap griefwarned", "1"},
	};
	// Mismatches are gathered as name=value and joined, so one run reports every wrong field of a
	// group; an empty string means that none differed.
	for (const group_case &group : groups)
		ExpectOutcome(std::string("local wrong = {} for n in ('") + group.names +
				"'):gmatch('%S+') do p[n] = 0x1F0C8 if p[n] ~= " + group.expected +
				" then wrong[#wrong + 1] = n .. '=' .. tostring(p[n]) end end "
				"result = table.concat(wrong, ' ')",
			"");
	// Both values are written to each truth, so a field that ignores writes can't pass by already
	// holding the one tested. Lua's ~= doesn't convert, so a field that gave back 1 for true would
	// be listed.
	ExpectOutcome("local wrong = {} for n in ('bumperinflate ringvisualwarning progressivethrust analoginput "
				  "dotrickfx flipdi followerready markedfordeath rdnodepull rideroid seasaw seasawdir "
				  "stingfx'):gmatch('%S+') do p[n] = true "
				  "if p[n] ~= true then wrong[#wrong + 1] = n end p[n] = false if p[n] ~= false then "
				  "wrong[#wrong + 1] = n end end result = table.concat(wrong, ' ')",
		"");
	ExpectOutcome("p.flipdi = 1", "boolean expected, got number");
	// Left by the loop over the groups, where rings is among the signed bytes. Reading it from C++
	// shows that the script changed the player itself and not a value kept on the Lua side.
	EXPECT_EQ(players[0].rings, -56);
}

TEST_F(ScriptPlayers, SpecialFieldsReadOnlyNamesAndScriptFields)
{
	// Strings are owned here, unlike in the other tables, because two of the cases are built at
	// run time from numskincolors.
	struct field_case
	{
		std::string script;
		std::string expected;
	};
	// Colours are cut to 16 bits before the range check: 65536 + 3 becomes 3 and is accepted,
	// while 65535 survives the cut and is refused. The number 0 makes incontrol false, although
	// Lua itself counts 0 as true. Writes to name and lastpickuptype raise nothing and leave the
	// value as it was, and an unknown name such as mine is kept as the script's own field. A
	// followmobj may be cleared with nil but not with false; mo may not be cleared at all.
	const field_case cases[] = {
		{"result = #p", "0"},
		{"result = #players[5]", "5"},
		{"p.skincolor = " + std::to_string(numskincolors),
			"player.skincolor " + std::to_string(numskincolors) + " out of range (0 - "},
		{"p.skincolor = 65536 + 3 result = p.skincolor", "3"},
		{"p.dye = 65535", "player.skincolor 65535 out of range"},
		{"p.incontrol = 5 result = p.incontrol", "true"},
		{"p.incontrol = 0 result = p.incontrol", "false"},
		{"p.spectator = 'yes' result = p.spectator", "true"},
		{"p.spectator = nil result = p.spectator", "false"},
		{"p.jointime = 3", "'player_t' field 'jointime' should not be set directly."},
		{"p.cmd = nil", "'player_t' field 'cmd' should not be set directly."},
		{"p.lastpickuptype = 9 result = p.lastpickuptype", "0"},
		{"p.name = 'x' result = p.name", "Player 1"},
		{"p.mine = {3} result = p.mine[1]", "3"},
		{"result = p.unknown", "nil"},
		{"p.followmobj = p.mo result = p.followmobj == p.mo", "true"},
		{"p.followmobj = nil result = p.followmobj", "nil"},
		{"p.followmobj = false", "MOBJ_T* expected, got boolean"},
		{"p.mo = nil", "MOBJ_T* expected, got nil"},
		{"p.awayviewtics = 0 result = p.awayviewmobj", "nil"},
		{"p.awayviewtics = 10 result = p.awayviewmobj == p.mo", "true"},
		{"result = p.mo.player == p", "true"},
		{"result = string.len(p.publickey)", "64"},
	};
	// Must come before the loop, as the case that writes p.name expects to read this name back.
	std::snprintf(player_names[0], sizeof(player_names[0]), "Player 1");
	for (const field_case &c : cases)
		ExpectOutcome(c.script, c.expected);

	// The script has to get hold of the object while it still exists; only then does removing it
	// leave a stale reference to assign.
	mobj_t *gone = P_SpawnMobj(0, 0, 0, MT_RING);
	yrvo::test::SetScriptGlobal("gone", gone, "MOBJ_T*");
	P_RemoveMobj(gone);
	ExpectOutcome("p.mo = gone", "accessed mobj_t doesn't exist anymore");
	// The refused assignment must leave the player with its earlier object.
	EXPECT_NE(players[0].mo, nullptr);
}

TEST_F(ScriptPlayers, AimingReachesEveryLocalViewShowingThePlayer)
{
	// The value is the number of views less one, so 2 means three views.
	const Scoped<uint8_t> views(r_splitscreen, 2);
	// Player 0 is shown in views 0 and 2 with another player between them, so stopping at the
	// first match would miss view 2.
	displayplayers[0] = 0, displayplayers[1] = 2, displayplayers[2] = 0;
	localaiming[0] = localaiming[1] = localaiming[2] = 0;
	RunScript("players[0].aiming = 77");
	EXPECT_EQ(localaiming[0], 77);
	EXPECT_EQ(localaiming[1], 0);
	EXPECT_EQ(localaiming[2], 77);
	EXPECT_EQ(players[0].aiming, 77);
}

TEST_F(ScriptPlayers, WritesAreRefusedFromHudAndCommandCode)
{
	{
		// The inner block ends this setting before the command one starts; otherwise it would
		// still be on while the CMD messages are expected.
		const Scoped<int32_t> hud(hud_running, 1);
		ExpectOutcome("p.rings = 1", "Do not alter player_t in HUD rendering code!");
		// The index is checked before the HUD rule: 30 is refused as an index, whereas the valid
		// index 1 below gets the HUD message.
		ExpectOutcome("p.karthud[30] = 1", "'karthudtype_t' cannot be 30");
		ExpectOutcome("p.karthud[1] = 1", "Do not alter player_t in HUD rendering code!");
		ExpectOutcome("p.cmd.latency = 1", "Do not alter player_t in HUD rendering code!");
		// Reading stays allowed, and the 0 also shows that the refused write above changed
		// nothing.
		ExpectOutcome("result = p.rings", "0");
	}
	const Scoped<int32_t> cmd(hook_cmd_running, 1);
	ExpectOutcome("p.rings = 1", "Do not alter player_t in CMD building code!");
	// The command is the one part of the player that may be written here. Its buttons hold 16
	// bits, so 70000 becomes 70000 - 65536 = 4464.
	ExpectOutcome("p.cmd.buttons = 70000 result = p.cmd.buttons", "4464");
	ExpectOutcome("p.respawn.timer = 1", "Do not alter player_t in CMD building code!");
}

TEST_F(ScriptPlayers, SubRecordsReadWriteAndRefuse)
{
	struct field_case
	{
		const char *script;
		const char *expected;
	};
	// There are 21 HUD entries, so 20 is the last index, and -1 is reported as the unsigned
	// 4294967295. Oversized numbers wrap to the field's width: 200 becomes -56 in forwardmove,
	// 40000 becomes 40000 - 65536 = -25536 in turning, and 258 becomes 2 in the respawn state.
	const field_case cases[] = {
		{"result = #p.karthud", "21"},
		{"p.karthud[20] = -7 result = p.karthud[20]", "-7"},
		{"result = p.karthud[21]", "'karthudtype_t' cannot be 21"},
		{"result = p.karthud[-1]", "'karthudtype_t' cannot be 4294967295"},
		{"p.cmd.forwardmove = 200 result = p.cmd.forwardmove", "-56"},
		{"p.cmd.turning = 40000 result = p.cmd.turning", "-25536"},
		{"p.cmd.latency = 1", "'ticcmd_t' field 'latency' cannot be set."},
		{"result = p.cmd.angle", "'ticcmd_t' has no field named 'angle'"},
		{"p.respawn.state = 258 result = p.respawn.state", "2"},
		{"p.respawn.flip = true result = p.respawn.flip", "true"},
		{"p.respawn.flip = 1", "boolean expected, got number"},
		{"result = p.respawn.waypoint", "'respawnvars_t' unimplemented field 'waypoint' cannot be read or set."},
		{"result = p.respawn.valid", "'respawnvars_t' has no field named 'valid'"},
		{"p.oldcmd.aiming = 5 result = p.oldcmd.aiming", "5"},
	};
	for (const field_case &c : cases)
		ExpectOutcome(c.script, c.expected);
	EXPECT_EQ(players[0].cmd.forwardmove, -56);
	// The command record is packed: its fields are read by value, not bound by reference.
	const int16_t aiming = players[0].oldcmd.aiming;
	EXPECT_EQ(aiming, 5);
}

TEST_F(ScriptPlayers, ARemovedPlayerAndItsViewsRefuseWhileOldCommandAndRespawnRead)
{
	// The player and its views are fetched while slot 2 is in the game, because players[2] gives
	// nil once it has left. They are kept as globals so that the later scripts can reach them.
	RunScript("rawset(_G, 'kept', players[2]) rawset(_G, 'cmd', kept.cmd) rawset(_G, 'oldcmd', kept.oldcmd) "
			  "rawset(_G, 'respawn', kept.respawn) rawset(_G, 'hud', kept.karthud)");
	// Values other than zero show that the later reads of oldcmd and respawn really come from this
	// player's record.
	players[2].oldcmd.buttons = 9;
	players[2].respawn.timer = 4;
	playeringame[2] = 0;
	LUA_InvalidatePlayer(&players[2]);
	struct field_case
	{
		const char *script;
		const char *expected;
	};
	// Only valid can still be asked of the gone player itself. For the current command, a refused
	// read names player_t but a refused write names ticcmd_t, so the two texts differ on purpose.
	const field_case cases[] = {
		{"result = kept.valid", "false"},
		{"result = kept.rings", "accessed player_t doesn't exist anymore, please check 'valid'"},
		{"kept.rings = 1", "accessed player_t doesn't exist anymore, please check 'valid'"},
		{"result = #kept", "accessed player_t doesn't exist anymore."},
		{"result = cmd.buttons", "accessed player_t doesn't exist anymore"},
		{"cmd.buttons = 1", "accessed ticcmd_t doesn't exist anymore"},
		{"result = hud[0]", "accessed player_t doesn't exist anymore"},
		{"hud[0] = 1", "accessed player_t doesn't exist anymore"},
		{"result = #hud", "accessed player_t doesn't exist anymore"},
		{"result = oldcmd.buttons", "9"},
		{"result = respawn.timer", "4"},
		{"result = players[2]", "nil"},
		// An iterator handed the gone player ends the loop.
		{"result = players.iterate(nil, kept)", "nil"},
	};
	for (const field_case &c : cases)
		ExpectOutcome(c.script, c.expected);
	// With HUD code running as well, the message is still the one about the missing player, so
	// that check has to come first.
	const Scoped<int32_t> hud(hud_running, 1);
	ExpectOutcome("kept.rings = 1", "accessed player_t doesn't exist anymore");
}

TEST_F(ScriptPlayers, ArraysIndexAndIterate)
{
	struct field_case
	{
		const char *script;
		const char *expected;
	};
	// An index past the end raises an error, while an empty slot within range gives nil. A key
	// that isn't a number is taken as a string, so '3' doesn't mean slot 3 and a table is refused.
	// The loop skips empty slots and leaves a blank after each number.
	const field_case cases[] = {
		{"result = #players .. ' ' .. #displayplayers", "16 4"},
		{"result = players[16]", "players[] index 16 out of range (0 - 15)"},
		{"result = players[-1]", "players[] index -1 out of range (0 - 15)"},
		{"result = players['3']", "nil"},
		{"result = players[3]", "nil"},
		{"result = players[5] ~= nil", "true"},
		{"result = players[{}]", "string expected, got table"},
		{"result = displayplayers[4]", "displayplayers[] index 4 out of range (0 - 3)"},
		{"result = displayplayers[1]", "nil"},
		{"local s = '' for q in players.iterate do s = s .. #q .. ' ' end result = s", "0 2 5 "},
	};
	// View 1 points at a player who is in the game, so the nil expected from displayplayers[1]
	// doesn't come from an empty slot.
	displayplayers[0] = 0, displayplayers[1] = 2;
	for (const field_case &c : cases)
		ExpectOutcome(c.script, c.expected);
}

TEST_F(ScriptPlayers, ShownPlayersAreWalkedOncePerView)
{
	struct view_case
	{
		uint8_t splitscreen;
		int32_t shown[4];
		// Written as slot@view, so "2@1 " is player 2 in the second view.
		const char *expected;
	};
	const view_case cases[] = {
		{0, {2, 0, 0, 0}, "2@0 "}, {1, {0, 2, 0, 0}, "0@0 2@1 "},
		{1, {0, 3, 0, 0}, "0@0 "},             // the second view's slot is empty
		{3, {0, 0, 2, 0}, "0@0 0@1 2@2 0@3 "}, // one slot in two views
	};
	for (const view_case &c : cases)
	{
		const Scoped<uint8_t> views(r_splitscreen, c.splitscreen);
		// All four views are set, even those not in use, so that nothing remains from the case
		// before.
		for (int v = 0; v < 4; v++)
			displayplayers[v] = c.shown[v];
		ExpectOutcome("local s = '' for q, v in displayplayers.iterate do s = s .. #q .. '@' .. v .. ' ' end "
					  "result = s",
			c.expected);
	}
}

} // namespace unity_lua_lua_playerlib_test
