// Players as scripts see them: the "PLAYER_T*" fields with their widths and
// signs, the kart HUD, respawn and tic-command records, and the "players" and
// "displayplayers" arrays with their iterators.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "blua/lauxlib.h"
#include "game/g_build_ticcmd.h"
#include "game/k_profiles.h"
#include "kart/k_color.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "state/g_state.h"

namespace
{
// How a field reads and writes. The number kinds read the stored value at
// that width and sign and store the written value's low bits; the truth kinds
// read non-zero as true and store 1 or 0.
enum class kind : uint8_t
{
	u8,
	s8,
	u16,
	s16,
	// Passed through unchanged by AtWidth, whatever the member's own width.
	i32,
	// Goes through LoadRaw and StoreRaw like the numbers, but as a Lua boolean on the script's
	// side.
	truth,
	special, // its own reader and writer
};

// What a write to the name does.
enum class access : uint8_t
{
	writable,
	readonly,    // refused
	scriptfield, // stored as a script field, never read back over the built-in value
};

// Keeps two things apart: size and sign describe how the member is stored, while the kind says
// what scripts see. LoadRaw and StoreRaw use the first, AtWidth the second.
struct field_t
{
	const char *name;
	kind how;
	access write;
	std::size_t offset;
	// Bytes the member takes up. LoadRaw and StoreRaw know 1 and 2 and treat anything else as 4.
	uint8_t size;
	bool is_signed;
	bool is_bool; // a C++ truth holds only 0 or 1
};

// Offset, size and sign all come from the member itself, so a change of its width in player_t
// needs no change in the table. The kind stays as written, and scripts keep seeing the same range.
#define FIELD(f, k, a) \
	{ \
#f, kind::k, access::a, offsetof(player_t, f), sizeof(player_t::f), std::is_signed_v < decltype(player_t::f)>, \
			std::is_same_v < decltype(player_t::f), bool> \
	}
#define RW(f, k) FIELD(f, k, writable)
// The name need not be a member of player_t. With no offset or size such a row must never reach
// LoadRaw or StoreRaw, so it needs a branch in PushSpecial and, when writable, one in
// WriteSpecial.
#define SPECIAL(f, a) \
	{ \
#f, kind::special, access::a, 0, 0, false, false \
	}
// A row's position is the number stored under its name by DefinePlayer, so rows may be moved
// freely, but a name may stand here only once.
const field_t fields[] = {
	// unsigned 8-bit
	RW(bananadrag, u8), RW(bolzanexplode, u8), RW(bolzantransferdelay, u8), RW(bubbleblowup, u8), RW(bubblecool, u8),
	RW(bumpunstuck, u8), RW(bungee, u8), RW(carry, u8), RW(checkskip, u8), RW(confirmvictim, u8),
	RW(confirmvictimdelay, u8), RW(ctfteam, u8), RW(curshield, u8), RW(dashpadcooldown, u8), RW(dashringpulltics, u8),
	RW(dashringpushtics, u8), RW(defenselockout, u8), RW(emeralds, u8), RW(fakeboost, u8), RW(finalfailsafe, u8),
	RW(flamelength, u8), RW(floorboost, u8), RW(gatesound, u8), RW(griefstrikes, u8), RW(ignoreairtimeleniency, u8),
	RW(instashield, u8), RW(instawhipcharge, u8), RW(itemamount, u8), RW(itemflags, u8), RW(jawztargetdelay, u8),
	RW(justbumped, u8), RW(justdi, u8), RW(kartspeed, u8), RW(kartweight, u8), RW(laps, u8), RW(lastsafecheatcheck, u8),
	RW(lastsafelap, u8), RW(latestlap, u8), RW(nextringaward, u8), RW(noebrakemagnet, u8), RW(numboosts, u8),
	RW(numsneakers, u8), RW(oldposition, u8), RW(pickuprings, u8), RW(position, u8), RW(positiondelay, u8),
	RW(preventfailsafe, u8), RW(ringboxaward, u8), RW(ringboxdelay, u8), RW(ringdelay, u8), RW(ringtransparency, u8),
	RW(ringvolume, u8), RW(sadtimer, u8), RW(sparkleanim, u8), RW(spindashboost, u8), RW(timeshit, u8),
	RW(timeshitprev, u8), RW(trickboost, u8), RW(trickboostdecay, u8), RW(tricklock, u8), RW(trickpanel, u8),
	RW(tricktime, u8), RW(tripwirepass, u8), RW(tripwirerebounddelay, u8), RW(tripwirestate, u8),
	RW(tripwireunstuck, u8), RW(tumblebounces, u8), RW(wavedashdelay, u8), RW(wipeoutslow, u8),
	// signed 8-bit
	RW(aizdriftstraft, s8), RW(bolzanblame, s8), RW(drift, s8), RW(glancedir, s8), RW(itemtype, s8), RW(lastdraft, s8),
	RW(lastjawztarget, s8), RW(lives, s8), RW(pitblame, s8), RW(rings, s8), RW(stealingtimer, s8), RW(throwdir, s8),
	RW(xtralife, s8),
	// unsigned 16-bit
	RW(ruvazedcharge, u16), RW(counterdash, u16), RW(draftleeway, u16), RW(driftboost, u16), RW(flamedash, u16),
	RW(flamemeter, u16), RW(flashcount, u16), RW(flashing, u16), RW(flashpal, u16), RW(followercolor, u16),
	RW(gateboost, u16), RW(vedevartimer, u16), RW(infinitether, u16), RW(invincibilityextensions, u16),
	RW(invincibilitytimer, u16), RW(nocontrol, u16), RW(ringboost, u16), RW(ringburst, u16),
	RW(rocketsneakertimer, u16), RW(sneakertimer, u16), RW(speedpunt, u16), RW(spindash, u16), RW(spinouttimer, u16),
	RW(springcolor, u16), RW(springstars, u16), RW(strongdriftboost, u16), RW(superring, u16), RW(tiregrease, u16),
	RW(trickcharge, u16), RW(tripwireleniency, u16), RW(tumbleheight, u16), RW(wavedash, u16), RW(wavedashboost, u16),
	// signed 16-bit
	RW(growshrinktimer, s16), RW(karmadelay, s16), RW(spheres, s16), RW(totalring, s16),
	// 32-bit
	RW(accelboost, i32), RW(airtime, i32), RW(aizdrifttilt, i32), RW(aizdriftturn, i32), RW(ruvazedtap, i32),
	RW(boostangle, i32), RW(boostpower, i32), RW(charflags, i32), RW(cheatchecknum, i32), RW(cmomx, i32),
	RW(cmomy, i32), RW(deadtimer, i32), RW(dlzrocket, i32), RW(dlzrocketangle, i32), RW(dlzrocketanglev, i32),
	RW(dlzrocketspd, i32), RW(draftpower, i32), RW(drawangle, i32), RW(driftcharge, i32), RW(exiting, i32),
	RW(fastfall, i32), RW(fastfallbase, i32), RW(followerskin, i32), RW(followitem, i32), RW(fovadd, i32),
	RW(griefvalue, i32), RW(griefwarned, i32), RW(handleboost, i32), RW(lastairtime, i32), RW(lasthover, i32),
	RW(lastpickupdistance, i32), RW(lastspeed, i32), RW(nullhitlag, i32), RW(offroad, i32), RW(oldguard, i32),
	RW(onconveyor, i32), RW(panim, i32), RW(pflags, i32), RW(playerstate, i32), RW(rdaddmomx, i32), RW(rdaddmomy, i32),
	RW(rdaddmomz, i32), RW(realtime, i32), RW(rideroidangle, i32), RW(rideroidrollangle, i32), RW(rideroidspeed, i32),
	RW(rmomx, i32), RW(rmomy, i32), RW(roundscore, i32), RW(score, i32), RW(seasawangle, i32), RW(seasawangleadd, i32),
	RW(seasawcooldown, i32), RW(seasawdist, i32), RW(seasawmoreangle, i32), RW(spectatorreentry, i32), RW(speed, i32),
	RW(speedboost, i32), RW(spheredigestion, i32), RW(spindashspeed, i32), RW(tilt, i32), RW(topaccel, i32),
	RW(trickboostpower, i32), RW(turbine, i32), RW(viewheight, i32), RW(viewrollangle, i32), RW(viewz, i32),
	RW(wavedashpower, i32), RW(cloud, i32), RW(cloudbuf, i32), RW(cloudlaunch, i32), RW(tulip, i32), RW(tulipbuf, i32),
	RW(tuliplaunch, i32), RW(turbineangle, i32), RW(turbineheight, i32), RW(turbinespd, i32),
	// truths
	RW(bumperinflate, truth), RW(ringvisualwarning, truth), RW(progressivethrust, truth), RW(analoginput, truth),
	RW(dotrickfx, truth), RW(flipdi, truth), RW(followerready, truth), RW(markedfordeath, truth), RW(rdnodepull, truth),
	RW(rideroid, truth), RW(seasaw, truth), RW(seasawdir, truth), RW(stingfx, truth),
	// read only
	FIELD(bot, truth, readonly), SPECIAL(cmd, readonly), SPECIAL(oldcmd, readonly), SPECIAL(respawn, readonly),
	FIELD(distancetofinish, i32, readonly), FIELD(distancetofinishprev, i32, readonly), FIELD(jointime, i32, readonly),
	FIELD(skin, i32, readonly), FIELD(fakeskin, u8, readonly), FIELD(lastfakeskin, u8, readonly),
	FIELD(splitscreenindex, u8, readonly), SPECIAL(follower, readonly),
	// read only, written as script fields
	SPECIAL(valid, scriptfield), SPECIAL(name, scriptfield), SPECIAL(publickey, scriptfield),
	SPECIAL(ping, scriptfield), SPECIAL(karthud, scriptfield), FIELD(lastpickuptype, u8, scriptfield),
	FIELD(aizdriftextend, s8, scriptfield),
	// their own readers and writers
	SPECIAL(mo, writable), SPECIAL(followmobj, writable), SPECIAL(awayviewmobj, writable), SPECIAL(aiming, writable),
	SPECIAL(awayviewtics, writable), SPECIAL(skincolor, writable), SPECIAL(dye, writable), SPECIAL(incontrol, writable),
	SPECIAL(spectator, writable)};
#undef FIELD
#undef RW
#undef SPECIAL

// Used directly as the format of luaL_error, so it must not contain a percent sign.
constexpr const char *kInvalidPlayer =
	"accessed player_t doesn't exist anymore, please check 'valid' before using player_t.";

// Reads the member at its stored width and widens it by its own sign: the byte 200 gives 200 from
// an unsigned member and -56 from a signed one. A bool is one unsigned byte and gives 0 or 1.
int32_t LoadRaw(const player_t *player, const field_t &field)
{
	const char *at = reinterpret_cast<const char *>(player) + field.offset;
	switch (field.size)
	{
	case 1: return field.is_signed ? *reinterpret_cast<const int8_t *>(at) : *reinterpret_cast<const uint8_t *>(at);
	case 2: return field.is_signed ? *reinterpret_cast<const int16_t *>(at) : *reinterpret_cast<const uint16_t *>(at);
	default: return *reinterpret_cast<const int32_t *>(at);
	}
}

// The sign plays no part in storing, since the low bits are the same either way: -1 goes into a
// byte as 255, which LoadRaw reads as -1 again if the member is signed.
void StoreRaw(player_t *player, const field_t &field, int32_t value)
{
	char *at = reinterpret_cast<char *>(player) + field.offset;
	// Has to come before the cut to one byte: 256 would otherwise lose its only set bit and turn
	// into false.
	if (field.is_bool)
		value = value != 0;
	switch (field.size)
	{
	case 1: *reinterpret_cast<uint8_t *>(at) = static_cast<uint8_t>(value); break;
	case 2: *reinterpret_cast<uint16_t *>(at) = static_cast<uint16_t>(value); break;
	default: *reinterpret_cast<int32_t *>(at) = value; break;
	}
}

// The value at the width and sign scripts see the kind with.
int32_t AtWidth(kind how, int32_t value)
{
	// Applied after LoadRaw on a read and before StoreRaw on a write, so both directions agree on
	// the range. 300 seen as u8 is 44, and 200 seen as s8 is -56, even if the member itself is
	// wider.
	switch (how)
	{
	case kind::u8: return static_cast<uint8_t>(value);
	case kind::s8: return static_cast<int8_t>(value);
	case kind::u16: return static_cast<uint16_t>(value);
	case kind::s16: return static_cast<int16_t>(value);
	default: return value;
	}
}

// Null when the key is not a built-in field; the accessors then turn to the script fields.
const field_t *FieldOfKey(lua_State *L)
{
	const int place = LUA_FieldOfKey(L);
	return place < 0 ? nullptr : &fields[place];
}

// Null once the player behind the userdata is gone. Both accessors test for that before using the
// pointer.
player_t *SelfPlayer(lua_State *L)
{
	return static_cast<player_t *>(LUA_SelfRecord(L, "PLAYER_T*"));
}

// Holds only for a pointer into the players array: &players[3] gives 3.
int32_t SlotOf(const player_t *player)
{
	return static_cast<int32_t>(player - players);
}

// A removed object is passed on as null. The player's own link is left as it is; this only decides
// what the script gets.
void PushMobj(lua_State *L, mobj_t *mo)
{
	if (mo && P_MobjWasRemoved(mo))
		mo = nullptr;
	LUA_PushUserdata(L, mo, "MOBJ_T*");
}

// Must push exactly one value, because player_get always reports one result. So each special row
// needs a branch here, including the rows that cannot be written. The karthud, cmd, oldcmd and
// respawn records are handed out by address: a script that writes to one changes the player
// itself.
void PushSpecial(lua_State *L, player_t *player, std::string_view name)
{
	// The names and pings are kept in arrays beside the players, indexed by slot.
	const int32_t slot = SlotOf(player);
	if (name == "valid")
		lua_pushboolean(L, true);
	else if (name == "name")
		lua_pushstring(L, player_names[slot]);
	else if (name == "publickey")
		lua_pushstring(L, GetPrettyQVID(player->public_key, false));
	else if (name == "ping")
		lua_pushnumber(L, static_cast<int32_t>(playerpingtable[slot]));
	else if (name == "karthud")
		LUA_PushUserdata(L, player->karthud, "PLAYER_T*KARTHUD");
	else if (name == "cmd")
		LUA_PushUserdata(L, &player->cmd, "TICCMD_T*");
	else if (name == "oldcmd")
		LUA_PushUserdata(L, &player->oldcmd, "TICCMD_T*");
	else if (name == "respawn")
		LUA_PushUserdata(L, &player->respawn, "PLAYER_T*RESPAWN");
	else if (name == "mo")
		PushMobj(L, player->mo);
	else if (name == "follower")
		PushMobj(L, player->follower);
	else if (name == "followmobj")
		PushMobj(L, player->followmobj);
	else if (name == "awayviewmobj")
		PushMobj(L, player->awayviewmobj);
	else if (name == "aiming")
		lua_pushnumber(L, player->aiming);
	else if (name == "awayviewtics")
		lua_pushnumber(L, player->awayviewtics);
	else if (name == "skincolor" || name == "dye")
		lua_pushnumber(L, player->dye);
	else if (name == "incontrol")
		lua_pushboolean(L, player->incontrol != 0);
	else if (name == "spectator")
		lua_pushboolean(L, player->spectator != 0);
}

// A gone player answers only to valid, with false; any other key raises an error. Unlike object
// fields, player fields can be read here without a check for a running level.
int player_get(lua_State *L)
{
	player_t *player = SelfPlayer(L);
	const char *key = luaL_checkstring(L, 2);
	const field_t *field = FieldOfKey(L);
	if (!player)
	{
		if (std::strcmp(key, "valid") == 0)
		{
			lua_pushboolean(L, false);
			return 1;
		}
		return luaL_error(L, kInvalidPlayer);
	}
	// Only keys that are not in the table come here, so a built-in name always wins over a script
	// field of the same name.
	if (!field)
		return LUA_PushScriptField(L, player, "player_t", key);
	switch (field->how)
	{
	case kind::truth: lua_pushboolean(L, LoadRaw(player, *field) != 0); break;
	// Special rows have no offset, so they are told apart by name.
	case kind::special: PushSpecial(L, player, field->name); break;
	// LoadRaw uses the member's own width and sign, then AtWidth narrows the result to what the
	// kind promises.
	default: lua_pushnumber(L, AtWidth(field->how, LoadRaw(player, *field))); break;
	}
	return 1;
}

// A counted object reference: nil clears it; anything else must be an object that still exists.
mobj_t *ObjectArgument(lua_State *L)
{
	if (lua_isnil(L, 3))
		return nullptr;
	// Checked before P_SetTarget2 is called, so an error here leaves the old link and its count as
	// they were.
	return static_cast<mobj_t *>(LUA_CheckRecord(L, 3, "MOBJ_T*"));
}

// Links player and object in both directions. There is no branch for nil as in ObjectArgument, and
// the argument is checked before either link is touched.
void SetObject(lua_State *L, player_t *player)
{
	auto *mo = static_cast<mobj_t *>(LUA_CheckRecord(L, 3, "MOBJ_T*"));
	// The player's object link is not counted anywhere in the game; it is set the same way here.
	if (player->mo)
		player->mo->player = nullptr;
	// Has to follow the clearing above: if the script assigns the object the player already has,
	// the reverse order would leave it without a player.
	mo->player = player;
	player->mo = mo;
}

void SetAiming(player_t *player, int32_t aiming)
{
	player->aiming = aiming;
	// r_splitscreen is the number of the last view in use, so 0 still means one pass. The loop
	// does not stop at a match, since two views may show the same player and both local copies
	// have to follow.
	for (int32_t view = 0; view <= r_splitscreen && view < 4; view++)
		if (displayplayers[view] == SlotOf(player))
			localaiming[view] = aiming;
}

void SetColor(lua_State *L, player_t *player)
{
	// Only the low 16 bits are tested and stored, so -1 counts as 65535.
	const uint16_t color = static_cast<uint16_t>(luaL_checknumber(L, 3));
	if (color >= numskincolors)
		luaL_error(L, "player.skincolor %d out of range (0 - %d).", color, numskincolors - 1);
	// Both script names, skincolor and dye, end up in this one member, and both read from it.
	player->dye = color;
}

// player_set has already turned away the readonly and scriptfield rows, so only the writable
// special names need a branch here.
void WriteSpecial(lua_State *L, player_t *player, std::string_view name)
{
	if (name == "mo")
		SetObject(L, player);
	else if (name == "followmobj")
		P_SetTarget2(&player->followmobj, ObjectArgument(L));
	else if (name == "awayviewmobj")
		P_SetTarget2(&player->awayviewmobj, ObjectArgument(L));
	else if (name == "aiming")
		SetAiming(player, luaL_checknumber(L, 3));
	else if (name == "awayviewtics")
	{
		player->awayviewtics = luaL_checknumber(L, 3);
		// A view that runs for some tics needs an object to look from, so the player's own is used
		// when none is set. Writing 70 without an object sets awayviewmobj to mo; writing 0 leaves
		// it alone.
		if (player->awayviewtics && !player->awayviewmobj)
			P_SetTarget2(&player->awayviewmobj, player->mo);
	}
	else if (name == "skincolor" || name == "dye")
		SetColor(L, player);
	else if (name == "incontrol")
		player->incontrol = static_cast<int16_t>(luaL_checknumber(L, 3));
	else if (name == "spectator")
		player->spectator = lua_toboolean(L, 3) ? 1 : 0;
}

// Once the key is looked up, the order is player, running hook, kind of field, value. As the hook
// checks come before the script-field store, HUD and command code can't add script fields to a
// player either.
int player_set(lua_State *L)
{
	player_t *player = SelfPlayer(L);
	const char *key = luaL_checkstring(L, 2);
	const field_t *field = FieldOfKey(L);
	if (!player)
		return luaL_error(L, kInvalidPlayer);
	if (hud_running)
		return luaL_error(L, "Do not alter player_t in HUD rendering code!");
	if (hook_cmd_running)
		return luaL_error(L, "Do not alter player_t in CMD building code!");
	// A write to name, for example, lands among the script fields, but player_get finds the
	// built-in row first and goes on returning the real name. The script gets no error.
	if (!field || field->write == access::scriptfield)
		return LUA_StoreScriptField(L, player, "player_t", key);
	if (field->write == access::readonly)
		return luaL_error(L, "'player_t' field '%s' should not be set directly.", key);
	switch (field->how)
	{
	case kind::truth: StoreRaw(player, *field, luaL_checkboolean(L, 3) ? 1 : 0); break;
	case kind::special: WriteSpecial(L, player, field->name); break;
	// Narrowed to the kind first, so a member wider than its kind never holds a value that scripts
	// couldn't read back: 300 written to a u8 field stores 44.
	default: StoreRaw(player, *field, AtWidth(field->how, luaL_checknumber(L, 3))); break;
	}
	return 0;
}

int player_num(lua_State *L)
{
	const auto *player = *static_cast<player_t **>(luaL_checkudata(L, 1, "PLAYER_T*"));
	if (!player)
		return luaL_error(L, "accessed player_t doesn't exist anymore.");
	// The length operator on a player gives the slot number, counted from 0, and not a count.
	lua_pushnumber(L, SlotOf(player));
	return 1;
}

// ------------------------------------------------------------ sub-records

// The record of a sub-record userdata; a removed player's raises the player message.
template <typename T>
T *SubRecord(lua_State *L, const char *meta)
{
	// The userdata holds a pointer to the record, and a null one means the player is gone.
	// luaL_error does not return, so callers can use the result without a test.
	T *record = *static_cast<T **>(luaL_checkudata(L, 1, meta));
	if (!record)
		luaL_error(L, kInvalidPlayer);
	return record;
}

// Returns only if the write may go on. cmd_allowed lifts the command check alone; HUD code is
// refused in either case.
void GuardSubRecordWrite(lua_State *L, bool cmd_allowed)
{
	if (hud_running)
		luaL_error(L, "Do not alter player_t in HUD rendering code!");
	if (hook_cmd_running && !cmd_allowed)
		luaL_error(L, "Do not alter player_t in CMD building code!");
}

// The unsigned cast lets one upper bound test cover both ends: -1 becomes 4294967295 and fails it.
uint32_t KarthudIndex(lua_State *L)
{
	return static_cast<uint32_t>(luaL_checknumber(L, 2));
}

// The script errors know no unsigned format: the index goes in as text.
int BadKarthudIndex(lua_State *L, uint32_t index)
{
	return luaL_error(L, "'karthudtype_t' cannot be %s", std::to_string(index).c_str());
}

int karthud_get(lua_State *L)
{
	// The player is checked before the index, so a gone player is reported even when the index is
	// bad too.
	const int32_t *hud = SubRecord<int32_t>(L, "PLAYER_T*KARTHUD");
	const uint32_t index = KarthudIndex(L);
	if (index >= NUMKARTHUD)
		return BadKarthudIndex(L, index);
	lua_pushnumber(L, hud[index]);
	return 1;
}

// Takes the index and the value first and tests the pointer later, so here a bad index is reported
// ahead of a gone player. All checks are done before the store.
int karthud_set(lua_State *L)
{
	auto *hud = *static_cast<int32_t **>(luaL_checkudata(L, 1, "PLAYER_T*KARTHUD"));
	const uint32_t index = KarthudIndex(L);
	const int32_t value = luaL_checknumber(L, 3);
	if (index >= NUMKARTHUD)
		return BadKarthudIndex(L, index);
	if (!hud)
		return luaL_error(L, kInvalidPlayer);
	GuardSubRecordWrite(L, false);
	hud[index] = value;
	return 0;
}

int karthud_len(lua_State *L)
{
	// Called only for its checks of the type and the player; the length itself is a constant.
	SubRecord<int32_t>(L, "PLAYER_T*KARTHUD");
	lua_pushnumber(L, NUMKARTHUD);
	return 1;
}

// An unknown name raises an error here, where an unknown player field would read as nil. The
// waypoint field has its own message, since the name is known but its value is not given to
// scripts.
int respawn_get(lua_State *L)
{
	const auto *respawn = SubRecord<respawnvars_t>(L, "PLAYER_T*RESPAWN");
	// The view covers a C string from Lua, so data() ends in a zero and can go into the messages
	// as it is.
	const std::string_view name = luaL_checkstring(L, 2);
	if (name == "state")
		lua_pushnumber(L, respawn->state);
	else if (name == "waypoint")
		return luaL_error(L, "'respawnvars_t' unimplemented field '%s' cannot be read or set.", name.data());
	else if (name == "pointx")
		lua_pushnumber(L, respawn->pointx);
	else if (name == "pointy")
		lua_pushnumber(L, respawn->pointy);
	else if (name == "pointz")
		lua_pushnumber(L, respawn->pointz);
	else if (name == "flip")
		lua_pushboolean(L, respawn->flip);
	else if (name == "timer")
		lua_pushnumber(L, respawn->timer);
	else if (name == "distanceleft")
		lua_pushnumber(L, static_cast<int32_t>(respawn->distanceleft));
	else if (name == "dropdash")
		lua_pushnumber(L, respawn->dropdash);
	else
		return luaL_error(L, "'respawnvars_t' has no field named '%s'", name.data());
	return 1;
}

int respawn_set(lua_State *L)
{
	auto *respawn = *static_cast<respawnvars_t **>(luaL_checkudata(L, 1, "PLAYER_T*RESPAWN"));
	const std::string_view name = luaL_checkstring(L, 2);
	if (!respawn)
		return luaL_error(L,
			"accessed respawnvars_t doesn't exist anymore, please check 'valid' before using "
			"respawnvars_t.");
	// Stands after the test for a gone record and before the first store, and makes no exception
	// for command code.
	GuardSubRecordWrite(L, false);
	// Cut to 8 bits, so 257 stores 1. The other members take the number in the width they are
	// declared with, except distanceleft, which is cast to unsigned and cast back to signed by
	// respawn_get.
	if (name == "state")
		respawn->state = static_cast<uint8_t>(luaL_checknumber(L, 3));
	else if (name == "waypoint")
		return luaL_error(L, "'respawnvars_t' unimplemented field '%s' cannot be read or set.", name.data());
	else if (name == "pointx")
		respawn->pointx = luaL_checknumber(L, 3);
	else if (name == "pointy")
		respawn->pointy = luaL_checknumber(L, 3);
	else if (name == "pointz")
		respawn->pointz = luaL_checknumber(L, 3);
	else if (name == "flip")
		respawn->flip = luaL_checkboolean(L, 3);
	else if (name == "timer")
		respawn->timer = luaL_checknumber(L, 3);
	else if (name == "distanceleft")
		respawn->distanceleft = static_cast<uint32_t>(luaL_checknumber(L, 3));
	else if (name == "dropdash")
		respawn->dropdash = luaL_checknumber(L, 3);
	else
		return luaL_error(L, "'respawnvars_t' has no field named '%s'", name.data());
	return 0;
}

// Serves both commands a player hands out, cmd and oldcmd. Fields latency and flags can be read
// here although ticcmd_set refuses them.
int ticcmd_get(lua_State *L)
{
	const auto *cmd = SubRecord<ticcmd_t>(L, "TICCMD_T*");
	const std::string_view name = luaL_checkstring(L, 2);
	if (name == "forwardmove")
		lua_pushnumber(L, cmd->forwardmove);
	else if (name == "turning")
		lua_pushnumber(L, cmd->turning);
	else if (name == "throwdir")
		lua_pushnumber(L, cmd->throwdir);
	else if (name == "aiming")
		lua_pushnumber(L, cmd->aiming);
	else if (name == "buttons")
		lua_pushnumber(L, cmd->buttons);
	else if (name == "latency")
		lua_pushnumber(L, cmd->latency);
	else if (name == "flags")
		lua_pushnumber(L, cmd->flags);
	else
		return luaL_error(L, "'ticcmd_t' has no field named '%s'", name.data());
	return 1;
}

// Commands keep their stored widths; the game clamps what a hook built once the hook returns.
int ticcmd_set(lua_State *L)
{
	auto *cmd = *static_cast<ticcmd_t **>(luaL_checkudata(L, 1, "TICCMD_T*"));
	const std::string_view name = luaL_checkstring(L, 2);
	if (!cmd)
		return luaL_error(L, "accessed ticcmd_t doesn't exist anymore, please check 'valid' before using ticcmd_t.");
	// The one record that may be written while a command is being built, as that is what such a
	// hook is for. HUD code is still refused.
	GuardSubRecordWrite(L, true);
	// Tested ahead of the value, so these two names are refused whatever is assigned to them.
	if (name == "latency" || name == "flags")
		return luaL_error(L, "'ticcmd_t' field '%s' cannot be set.", name.data());
	// The casts keep the low bits and do not clamp: 200 for forwardmove is stored as -56. Of these
	// members only buttons is unsigned.
	if (name == "forwardmove")
		cmd->forwardmove = static_cast<int8_t>(luaL_checknumber(L, 3));
	else if (name == "turning")
		cmd->turning = static_cast<int16_t>(luaL_checknumber(L, 3));
	else if (name == "throwdir")
		cmd->throwdir = static_cast<int16_t>(luaL_checknumber(L, 3));
	else if (name == "aiming")
		cmd->aiming = static_cast<int16_t>(luaL_checknumber(L, 3));
	else if (name == "buttons")
		cmd->buttons = static_cast<uint16_t>(luaL_checknumber(L, 3));
	else
		return luaL_error(L, "'ticcmd_t' has no field named '%s'", name.data());
	return 0;
}

// ------------------------------------------------------------ player arrays

// Pushes the slot's player (the host's through the server-player rule); nothing for an empty slot.
int PushSlot(lua_State *L, int32_t slot)
{
	// Tested before playeringame, so the host's slot follows its own rule even when it is not
	// marked as in the game.
	if (slot == serverplayer)
		return LUA_PushServerPlayer(L);
	// No value pushed, which the script sees as nil and not as an error.
	if (!playeringame[slot])
		return 0;
	LUA_PushUserdata(L, &players[slot], "PLAYER_T*");
	return 1;
}

int lib_iteratePlayers(lua_State *L)
{
	// Lets scripts write the loop with or without brackets. A call without arguments returns this
	// same function, while a for loop on it passes two arguments, nil and nil at first.
	if (lua_gettop(L) < 2)
	{
		lua_pushcfunction(L, lib_iteratePlayers);
		return 1;
	}
	lua_settop(L, 2);
	int32_t start = 0;
	if (!lua_isnil(L, 2))
	{
		const auto *previous = *static_cast<player_t **>(luaL_checkudata(L, 2, "PLAYER_T*"));
		if (!previous)
			return 0; // the previous player left: the loop ends
		// The place in the walk comes from the player given last, so nothing has to be kept
		// between steps: after slot 3 the search starts at 4.
		start = SlotOf(previous) + 1;
	}
	for (int32_t slot = start; slot < MAXPLAYERS; slot++)
	{
		if (slot == serverplayer && slot == start)
			return LUA_PushServerPlayer(L);
		// Empty slots are passed over, so with players in slots 0 and 5 the step after 0 gives 5.
		if (playeringame[slot])
		{
			LUA_PushUserdata(L, &players[slot], "PLAYER_T*");
			return 1;
		}
	}
	return 0;
}

int lib_getPlayer(lua_State *L)
{
	if (lua_type(L, 2) == LUA_TNUMBER)
	{
		const int32_t i = luaL_checknumber(L, 2);
		// One unsigned comparison catches negative numbers as well. An index out of range is an
		// error, while a good index to an empty slot gives nil through PushSlot.
		if (static_cast<uint32_t>(i) >= MAXPLAYERS)
			return luaL_error(L, "players[] index %d out of range (0 - %d)", i, MAXPLAYERS - 1);
		return PushSlot(L, i);
	}
	if (std::strcmp(luaL_checkstring(L, 2), "iterate") == 0)
	{
		lua_pushcfunction(L, lib_iteratePlayers);
		return 1;
	}
	return 0;
}

int lib_lenPlayer(lua_State *L)
{
	// The size of the array and not the number of players in the game, so a loop by index has to
	// expect nil.
	lua_pushnumber(L, MAXPLAYERS);
	return 1;
}

// The number of entries of displayplayers that scripts can reach, whether or not all of them are
// in use.
constexpr int32_t kViews = 4;

// One walk over the local views. The view last given travels in the closure's
// upvalue, so that two views showing one slot are each visited once.
int lib_iterateDisplayplayers(lua_State *L)
{
	// A direct call gives back a new closure with its own upvalue at -1, so that two loops running
	// at once don't share a place.
	if (lua_gettop(L) < 2)
	{
		lua_pushnumber(L, -1);
		lua_pushcclosure(L, lib_iterateDisplayplayers, 1);
		return 1;
	}
	lua_settop(L, 2);
	int32_t previous = -1;
	if (!lua_isnil(L, 2))
	{
		// The userdata may have been emptied since the last step; without the player there is no
		// place to go on from, so the loop ends.
		const auto *player = *static_cast<player_t **>(luaL_checkudata(L, 2, "PLAYER_T*"));
		if (!player)
			return 0;
		const int32_t carried = lua_tonumber(L, lua_upvalueindex(1));
		// The carried view is used only if it still shows the player that was passed in; otherwise
		// the first view showing that player is taken. If views 0 and 1 both show slot 2, a search
		// alone would find view 0 each time and the loop would never get past view 1.
		if (carried >= 0 && carried < kViews && displayplayers[carried] == SlotOf(player))
			previous = carried;
		else
			for (int32_t view = 0; view < kViews && previous < 0; view++)
				if (displayplayers[view] == SlotOf(player))
					previous = view;
	}
	// r_splitscreen is the last view in use: with 1 the walk covers views 0 and 1, and stops once
	// 1 has been given.
	if (previous >= r_splitscreen)
		return 0;
	const int32_t view = previous + 1;
	const int32_t slot = displayplayers[view];
	// A view without a player ends the walk; later views are not tried.
	if (slot < 0 || slot >= MAXPLAYERS || !playeringame[slot])
		return 0;
	lua_pushnumber(L, view);
	// Stored only once the view is known to have a player, for the next step to pick up.
	lua_replace(L, lua_upvalueindex(1));
	LUA_PushUserdata(L, &players[slot], "PLAYER_T*");
	lua_pushnumber(L, view);
	// The loop gets two values, the player and the number of the view that shows it.
	return 2;
}

// A new closure for each read of displayplayers.iterate, with -1 for no view given yet. One shared
// closure would mix up nested loops.
void PushDisplayIterator(lua_State *L)
{
	lua_pushnumber(L, -1);
	lua_pushcclosure(L, lib_iterateDisplayplayers, 1);
}

int lib_getDisplayplayers(lua_State *L)
{
	if (lua_type(L, 2) == LUA_TNUMBER)
	{
		const int32_t i = luaL_checknumber(L, 2);
		if (static_cast<uint32_t>(i) >= kViews)
			return luaL_error(L, "displayplayers[] index %d out of range (0 - %d)", i, kViews - 1);
		// Within the array but not in use, so nil and no error. With r_splitscreen at 1, index 2
		// gives nil and index 4 raises the range error above.
		if (i > r_splitscreen)
			return 0;
		const int32_t slot = displayplayers[i];
		if (slot < 0 || slot >= MAXPLAYERS || !playeringame[slot])
			return 0;
		LUA_PushUserdata(L, &players[slot], "PLAYER_T*");
		return 1;
	}
	if (std::strcmp(luaL_checkstring(L, 2), "iterate") == 0)
	{
		PushDisplayIterator(L);
		return 1;
	}
	return 0;
}

int lib_lenDisplayplayers(lua_State *L)
{
	// Fixed, whatever the number of views in use, so entries below this length may still read as
	// nil.
	lua_pushnumber(L, kViews);
	return 1;
}

// Builds the metatable with the name table above it on the stack. The field accessors share that
// name table and get the metatable as their second upvalue, which SelfPlayer relies on.
void DefinePlayer(lua_State *L)
{
	luaL_newmetatable(L, "PLAYER_T*");
	lua_createtable(L, 0, static_cast<int>(std::size(fields)));
	for (std::size_t i = 0; i < std::size(fields); i++)
	{
		lua_pushnumber(L, static_cast<int32_t>(i));
		lua_setfield(L, -2, fields[i].name);
	}
	lua_pushvalue(L, -1);
	lua_pushvalue(L, -3);
	// Takes copies of both tables, as the originals are still needed for the second closure.
	lua_pushcclosure(L, player_get, 2);
	lua_setfield(L, -3, "__index");
	lua_pushvalue(L, -2);
	// Uses up the original name table together with a copy of the metatable, which leaves the
	// metatable alone on top for the length entry.
	lua_pushcclosure(L, player_set, 2);
	lua_setfield(L, -2, "__newindex");
	lua_pushcfunction(L, player_num);
	lua_setfield(L, -2, "__len");
	lua_pop(L, 1);
}
} // namespace

// Sets up the types first and the two global arrays last. The sub-record names must match the ones
// PushSpecial pushes with. Respawn and command records are given no length function.
int LUA_PlayerLib(lua_State *L)
{
	DefinePlayer(L);
	LUA_DefineMetatable(L, "PLAYER_T*KARTHUD", karthud_get, karthud_set, karthud_len);
	LUA_DefineMetatable(L, "PLAYER_T*RESPAWN", respawn_get, respawn_set, nullptr);
	LUA_DefineMetatable(L, "TICCMD_T*", ticcmd_get, ticcmd_set, nullptr);
	LUA_DefineArrayObject(L, "players", lib_getPlayer, lib_lenPlayer);
	LUA_DefineArrayObject(L, "displayplayers", lib_getDisplayplayers, lib_lenDisplayplayers);
	return 0;
}
