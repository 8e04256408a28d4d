/*
 * Writes the running game into a save buffer and rebuilds it from one, block by block, in a fixed
 * order that the writer and the reader must share. The main blocks open with a code word, and the
 * save's failed flag carries an error from the read that met it up to the caller. Tables of rows
 * give the place, width and accepted range of plain values. Pointers travel as numbers: objects
 * are numbered before the players are written, and a load parks the addresses of the pointers
 * until the level's objects are back, then fills them. Loading applies the settings first, then
 * the level, then the players and the rest.
 */
#include "net/p_saveg.h"
#include "info/info_gametypes.h"
#include "info/info_maincfg.h"
#include "net/p_saveg_local.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/cv_netvars.h"
#include "core/savebuffer.h"
#include "game/g_game.h"
#include "game/g_level_tic.h"
#include "game/g_party.h"
#include "game/m_cond.h"
#include "game/p_setup_level.h"
#include "math/m_random.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd_game.h"
#include "net/d_netxcmd.h"
#include "net/k_zvote.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "world/p_floor.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

// Travels at the very end of the save, cut off after the last nonzero entry.
int32_t luabanks[NUM_LUABANKS];
// The way from here to the waypoints, followers, end camera and scripts. The entries are called
// without a test, so they must be callable before the first save or load.
netsavehooks_t netsavehooks;

namespace
{
// A reference read from the save, resolved once the objects are back.
struct pendingref_t
{
	// Address of the pointer to fill. The record that holds it must neither move nor be freed
	// before Relink writes through it.
	mobj_t **slot;
	uint32_t number;
	const char *name;
	// Used only to word the debug line when the number finds no object: a player's slot names the
	// player, kNoPlayerRef names the reference alone.
	int32_t player; // -1 for an object's reference
};
// Filled while the save is read and emptied by Relink. P_LoadNetGame clears it before and after as
// well, so a load that stops early leaves no addresses behind.
std::vector<pendingref_t> pendingrefs;
struct pendingwaypoint_t
{
	waypoint_t **slot;
	// Index 4 travels as 5, which leaves 0 free to mean none; Relink takes the one off again.
	uint32_t number; // index + 1
	const char *name;
	int32_t player;
};
std::vector<pendingwaypoint_t> pendingwaypoints;
} // namespace

// Puts the state shared by saving and loading back to its start. With the script values at zero,
// the next save writes no banks at all, only the end mark.
void P_ResetNetSave()
{
	pendingrefs.clear();
	pendingwaypoints.clear();
	CL_ClearRewinds();
	std::memset(luabanks, 0, sizeof(luabanks));
	savedata = savedata_t{};
	P_ClearCurrentSaveBuffer();
}

namespace
{
// Visits the live objects. The list is a ring whose head is not an object, so the walk ends on
// coming back to it, and entries that run another function are passed over. The next link is read
// after the visit, so a visitor must not free the object it is given.
template <typename F>
void ForEachMobj(F &&visit)
{
	for (thinker_t *th = thlist[THINK_MOBJ].next; th && th != &thlist[THINK_MOBJ]; th = th->next)
		if (th->function == P_MobjThinker)
			visit(reinterpret_cast<mobj_t *>(th));
}
} // namespace

namespace netsave
{
bool ExpectBlock(savebuffer_t *save, uint32_t code, const char *name)
{
	// The word is read before the flag is tested, so a buffer that runs out in this very read is
	// refused even if the value should match.
	if (P_ReadU32(save) == code && !save->failed)
		return true;
	CONS_Alert(ALERT_ERROR, "Bad $$$.sav at archive block %s\n", name);
	save->failed = true;
	return false;
}

// Called when a block's reads are done, so that they need not be tested one by one. True means
// stop, the opposite sense of ExpectBlock and Refuse.
bool BlockFailed(savebuffer_t *save, const char *name)
{
	if (!save->failed)
		return false;
	CONS_Alert(ALERT_ERROR, "Bad $$$.sav at archive block %s\n", name);
	return true;
}

// The result is false whatever the message, so a reader can report, fail the buffer and return in
// one statement.
bool Refuse(savebuffer_t *save, const char *message)
{
	CONS_Alert(ALERT_ERROR, "%s", message);
	save->failed = true;
	return false;
}

// NumberMobjs gives the types listed here number 0, so a pointer to such an object arrives as null
// on the loading machine. A type may only be added if synchronised play does not depend on a
// reference to it.
bool TypeIsNetSynced(int32_t type)
{
	switch (type)
	{
	case MT_PRISONBLZDROP:
	case MT_HOOP:
	case MT_HOOPCOLLIDE:
	case MT_HOOPCENTER:
	case MT_SPARK:
	case MT_HORNCODE:
	case MT_OVERTIME_PARTICLE: return false; // the overtime barrier, drawn for this machine's views alone
	default: return true;
	}
}

// Objects pending removal and objects that took no number are written as none.
uint32_t MobjRef(const mobj_t *mo)
{
	return P_MobjWasRemoved(mo) ? 0 : mo->mobjnum;
}

// Needs NumberMobjs to have run for this save, since it writes whatever number the object carries
// at the moment.
void WriteMobjRef(savebuffer_t *save, const mobj_t *mo)
{
	P_WriteU32(save, MobjRef(mo));
}

// Empties the slot at once, so that nothing follows an old pointer between now and Relink. Number
// 0 is not queued, and the slot then stays null.
void PendMobj(mobj_t **slot, uint32_t number, const char *name, int32_t player)
{
	*slot = nullptr;
	if (number)
		pendingrefs.push_back({slot, number, name, player});
}

// With -1 for the player, a target that is missing later is reported by its number alone.
void ReadMobjRef(savebuffer_t *save, mobj_t **slot, const char *name)
{
	PendMobj(slot, P_ReadU32(save), name, -1);
}

// Relinking -------------------------------------------------------------------------

void Relink()
{
	// One pass builds the lookup, so a reference costs no walk of the list. The objects must be
	// back with their saved numbers by now; those with 0 are left out, as no reference can name
	// them.
	std::unordered_map<uint32_t, mobj_t *> numbered;
	ForEachMobj([&](mobj_t *mo) {
		if (mo->mobjnum)
			numbered.emplace(mo->mobjnum, mo);
	});
	for (const pendingref_t &ref : pendingrefs)
	{
		// An unknown number does not fail the load: the pointer becomes null and only a debug line
		// tells of it.
		const auto found = numbered.find(ref.number);
		mobj_t *target = found == numbered.end() ? nullptr : found->second;
		if (!target)
		{
			CONS_Debug(DBG_GAMELOGIC, "mobj %u not found\n", ref.number);
			if (ref.player >= 0)
				CONS_Debug(DBG_GAMELOGIC, "%s not found on player %d\n", ref.name, ref.player);
			else if (ref.player == kNoPlayerRef)
				CONS_Debug(DBG_GAMELOGIC, "%s not found\n", ref.name);
		}
		*ref.slot = nullptr;
		// Object pointers go through the setter, starting from a slot that was just emptied, while
		// the waypoints below are assigned directly.
		P_SetTarget2(ref.slot, target);
	}
	// A zero is never queued, so taking one off the number cannot wrap around.
	for (const pendingwaypoint_t &ref : pendingwaypoints)
	{
		*ref.slot = netsavehooks.waypoint_at(ref.number - 1);
		if (!*ref.slot)
			CONS_Debug(DBG_GAMELOGIC, "%s not found on player %d\n", ref.name, ref.player);
	}
	pendingrefs.clear();
	pendingwaypoints.clear();
}

} // namespace netsave

namespace
{
using namespace netsave;

// A reader that has drifted by even one byte stops at the next of these words instead of taking
// the following block for something else. The values are part of the format, so the saving and the
// loading machine must agree on them.
enum blockcode_t : uint32_t
{
	ARCHIVEBLOCK_MISC = 0x7FEEDEED,
	ARCHIVEBLOCK_PLAYERS = 0x7F448008,
	ARCHIVEBLOCK_PARTIES = 0x7F87AF0C,
	ARCHIVEBLOCK_ROUNDQUEUE = 0x7F721331,
	ARCHIVEBLOCK_ZVOTE = 0x7F54FF0D,
	ARCHIVEBLOCK_RNG = 0x7FAAB5BD,
};
// The first announces a count and the script values; the second ends the save, with or without
// banks before it.
constexpr uint8_t kBanksMark = 0xB7, kConsistencyMark = 0x1D;
constexpr uint8_t kPausedMark = 0x2F, kRunningMark = 0x2E;
constexpr uint32_t kNoWaypoint = 0;

// One value of the save: where it is held, how wide it is held and written,
// and the range a load accepts.
struct valuerow_t
{
	// At adds this to a base: the record's address for an offset, or 0 when the row already holds
	// a full address.
	std::size_t where; // offset in its record, or the address of a global
	uint8_t held;      // bytes of the variable
	uint8_t wire;      // bytes in the save: 1, 2 or 4; more copies bytes as they are
	// Decides how the bits are widened: a byte of 0xFF reads as -1 when this is set and as 255
	// when it is not.
	bool sign;
	int64_t lo, hi; // accepted on loading
};

// Takes the held width and the sign from the variable's type, so only the width in the save is
// chosen by hand. A bool is held to 0 and 1 whatever range is passed, because another byte in a
// bool is undefined behaviour. An array ignores the given width and range and travels whole.
template <typename T>
constexpr valuerow_t Row(std::size_t where, uint8_t wire, int64_t lo, int64_t hi)
{
	using V = std::remove_cvref_t<T>;
	if constexpr (std::is_same_v<V, bool>)
		return {where, 1, wire, false, 0, 1};
	else if constexpr (std::is_enum_v<V>)
		return {where, sizeof(V), wire, std::is_signed_v<std::underlying_type_t<V>>, lo, hi};
	else if constexpr (std::is_array_v<V>)
	{
		static_assert(sizeof(V) <= UINT8_MAX, "an array row's bytes are counted in a byte");
		return {where, static_cast<uint8_t>(sizeof(V)), static_cast<uint8_t>(sizeof(V)), false, 0, 0};
	}
	else
		return {where, sizeof(V), wire, std::is_signed_v<V>, lo, hi};
}
// Stands for no limit. A number in the save has at most 4 bytes, so no decoded value and no
// sensible limit can equal it.
constexpr int64_t kAny = INT64_MIN;

// The width in the save may be smaller than the variable, and the upper bytes are then dropped:
// 300 written in one byte comes back as 44. Choose a width that holds every value the field can
// reach.
#define PLAYER_ROW(field, wire) Row<decltype(player_t::field)>(offsetof(player_t, field), wire, kAny, kAny)
#define PLAYER_RANGE(field, wire, lo, hi) Row<decltype(player_t::field)>(offsetof(player_t, field), wire, lo, hi)
#define GLOBAL_ROW(var, wire) Row<decltype(var)>(reinterpret_cast<std::size_t>(&(var)), wire, kAny, kAny)

// Widens a variable of 1, 2, 4 or 8 bytes to 64 bits according to its sign: the bytes FF FF give
// -1 in a signed row and 65535 in an unsigned one. The copy through memcpy makes no demand on
// alignment.
int64_t HeldValue(const uint8_t *at, const valuerow_t &row)
{
	switch (row.held)
	{
	case 1: return row.sign ? int64_t{static_cast<int8_t>(*at)} : int64_t{*at};
	case 2:
	{
		uint16_t v;
		std::memcpy(&v, at, 2);
		return row.sign ? int64_t{static_cast<int16_t>(v)} : int64_t{v};
	}
	case 4:
	{
		uint32_t v;
		std::memcpy(&v, at, 4);
		return row.sign ? int64_t{static_cast<int32_t>(v)} : int64_t{v};
	}
	default:
	{
		uint64_t v;
		std::memcpy(&v, at, 8);
		return static_cast<int64_t>(v);
	}
	}
}

// The value into its variable, truncated to the variable's width (the hosts are little-endian).
void StoreValue(uint8_t *at, const valuerow_t &row, int64_t value)
{
	// The table code copies values to and from the save in the host's own byte order, so the
	// format is little-endian only because the hosts are.
	static_assert(std::endian::native == std::endian::little);
	switch (row.held)
	{
	case 1: *at = static_cast<uint8_t>(value); break;
	case 2:
	{
		const auto v = static_cast<uint16_t>(value);
		std::memcpy(at, &v, 2);
		break;
	}
	case 4:
	{
		const auto v = static_cast<uint32_t>(value);
		std::memcpy(at, &v, 4);
		break;
	}
	default: std::memcpy(at, &value, 8);
	}
}

// Splits the rows into numbers and raw bytes by width alone. An array must therefore be larger
// than 4 bytes: a smaller one would be taken for a number and held to the 0 to 0 range that Row
// gives arrays.
constexpr bool IsBytes(const valuerow_t &row)
{
	return row.wire > 4;
}

// The bytes a table takes in the save.
std::size_t WireBytes(const valuerow_t *rows, std::size_t count)
{
	std::size_t bytes = 0;
	for (std::size_t i = 0; i < count; i++)
		bytes += rows[i].wire;
	return bytes;
}

// Room for a whole table, checked once; the buffer is failed when there is none.
bool TableRoom(savebuffer_t *save, std::size_t bytes)
{
	// This one test stands for the whole table. The loops and copies that follow do not look at
	// the end of the buffer again, so the byte count passed in must be the exact sum of the rows'
	// widths.
	if (!save->failed && P_SaveBufferRemaining(save) >= bytes)
		return true;
	save->failed = true;
	// Moving to the end leaves nothing for a caller that carries on after the failure. A buffer
	// without memory keeps its null position.
	if (save->p)
		save->p = save->end;
	return false;
}

uint8_t *At(std::uintptr_t base, const valuerow_t &row)
{
	return reinterpret_cast<uint8_t *>(base + row.where);
}

// The position moves only after the last row, so a table is either written whole or not at all.
void WriteRows(savebuffer_t *save, std::uintptr_t base, const valuerow_t *rows, std::size_t count)
{
	if (!TableRoom(save, WireBytes(rows, count)))
		return;
	uint8_t *out = save->p;
	for (std::size_t i = 0; i < count; i++)
	{
		const valuerow_t &row = rows[i];
		const uint8_t *at = At(base, row);
		if (IsBytes(row))
			std::memcpy(out, at, row.wire);
		else
		{
			// The low 32 bits keep the pattern of a negative number: -2 in a two-byte row goes out
			// as 0xFFFE, and WireValue makes -2 of it again.
			const auto value = static_cast<uint32_t>(HeldValue(at, row));
			if (row.wire == 4)
				std::memcpy(out, &value, 4);
			else if (row.wire == 2)
			{
				const auto low = static_cast<uint16_t>(value);
				std::memcpy(out, &low, 2);
			}
			else
				*out = static_cast<uint8_t>(value);
		}
		out += row.wire;
	}
	save->p = out;
}

// Decodes a row of 1, 2 or 4 bytes; rows of raw bytes must not come here, as their width would
// make the shift below meaningless.
int64_t WireValue(const uint8_t *in, const valuerow_t &row)
{
	uint32_t bits = *in;
	if (row.wire == 4)
		std::memcpy(&bits, in, 4);
	else if (row.wire == 2)
	{
		uint16_t low;
		std::memcpy(&low, in, 2);
		bits = low;
	}
	if (!row.sign)
		return bits;
	// Extends the sign without a branch by flipping the top bit and taking its value off. For one
	// byte, 0xFE becomes 0x7E, or 126, and less 128 that is -2; 0x05 becomes 0x85, or 133, and
	// less 128 that is 5.
	const uint32_t top = 1u << (8 * row.wire - 1);
	return static_cast<int64_t>(bits ^ top) - static_cast<int64_t>(top);
}

// False at the first value out of its range (the buffer is then failed).
bool ReadRows(savebuffer_t *save, std::uintptr_t base, const valuerow_t *rows, std::size_t count)
{
	if (!TableRoom(save, WireBytes(rows, count)))
		return false;
	const uint8_t *in = save->p;
	for (std::size_t i = 0; i < count; i++)
	{
		const valuerow_t &row = rows[i];
		uint8_t *at = At(base, row);
		if (IsBytes(row))
			std::memcpy(at, in, row.wire);
		else
		{
			const int64_t value = WireValue(in, row);
			// A refused value is not stored, but the rows before it already are. After false the
			// variables are part new and part old, so the caller has to give up the load.
			if ((row.lo != kAny && value < row.lo) || (row.hi != kAny && value > row.hi))
			{
				save->failed = true;
				return false;
			}
			StoreValue(at, row, value);
		}
		in += row.wire;
	}
	// The read pointer is const only to protect the input in the loop; the buffer's own position
	// is not.
	save->p = const_cast<uint8_t *>(in);
	return true;
}

// Rows of globals hold their addresses.
constexpr std::uintptr_t kGlobals = 0;

// Object numbers --------------------------------------------------------------

void NumberMobjs()
{
	// Counts from 1 in list order, because 0 means no object. Every entry is visited, also those
	// ForEachMobj would pass over, so that a number from an earlier save cannot remain on one that
	// takes none now. A synced object, a spark and another synced object get 1, 0 and 2.
	uint32_t next = 0;
	for (thinker_t *th = thlist[THINK_MOBJ].next; th && th != &thlist[THINK_MOBJ]; th = th->next)
	{
		auto *mo = reinterpret_cast<mobj_t *>(th);
		mo->mobjnum = th->function == P_MobjThinker && TypeIsNetSynced(mo->type) ? ++next : 0;
	}
}

uint32_t WaypointRef(const waypoint_t *wp)
{
	if (!wp)
		return kNoWaypoint;
	const std::size_t index = netsavehooks.waypoint_index(wp);
	// The limit keeps the added one from wrapping in 32 bits. An index too large for the format is
	// written as none.
	return index >= UINT32_MAX ? kNoWaypoint : static_cast<uint32_t>(index + 1);
}

// Player block --------------------------------------------------------------------

struct playerref_t
{
	// Tells the reader whether a number follows for this field. The bits do not set the order, the
	// table does: 0x0008 comes first and 0x0001 third, so moving a row changes the format even
	// when its bit stays the same.
	uint16_t bit;
	// A pointer to member, so that one loop can serve all these fields when writing and when
	// reading.
	mobj_t *player_t::*field;
	const char *name;
};
// In the order their numbers follow refflags.
constexpr playerref_t kPlayerRefs[] = {
	{0x0008, &player_t::skyboxviewpoint, "skybox.viewpoint"},
	{0x0010, &player_t::skyboxcenterpoint, "skybox.centerpoint"},
	{0x0001, &player_t::awayviewmobj, "awayview.mobj"},
	{0x0002, &player_t::followmobj, "followmobj"},
	{0x0020, &player_t::hovervedevar, "hovervedevar"},
	{0x0040, &player_t::stumbleIndicator, "stumbleIndicator"},
	{0x0080, &player_t::wavedashIndicator, "wavedashIndicator"},
	{0x2000, &player_t::trickIndicator, "trickIndicator"},
	{0x0200, &player_t::whip, "whip"},
	{0x0400, &player_t::servanthand, "hand"},
	{0x0100, &player_t::ringshooter, "ringShooter"},
	{0x0800, &player_t::pippitattacker, "pippitAttacker"},
	{0x1000, &player_t::swarmcontroller, "powerup.pippitController"},
};

struct playerwaypoint_t
{
	waypoint_t *player_t::*field;
	const char *name;
};

// The order of the rows is the order of the bytes in the save, so moving, adding or resizing one
// changes the format for both sides. The record is split into four tables because object and
// waypoint references lie between them. Ranges stand where a wrong value would be out of an
// enumeration or a known limit.
constexpr valuerow_t kPlayerHead[] = {
	PLAYER_ROW(steering, 2),
	PLAYER_ROW(controlangle, 4),
	PLAYER_ROW(aiming, 4),
	PLAYER_ROW(drawangle, 4),
	PLAYER_ROW(viewrollangle, 4),
	PLAYER_ROW(tilt, 4),
	PLAYER_ROW(awayviewtics, 4),
	PLAYER_RANGE(playerstate, 1, PST_LIVE, PST_REBORN),
	PLAYER_ROW(pflags, 4),
	PLAYER_RANGE(panim, 1, PA_ETC, PA_HURT),
	PLAYER_RANGE(spectator, 1, 0, 1),
	PLAYER_ROW(flashpal, 2),
	PLAYER_ROW(flashcount, 2),
	PLAYER_RANGE(skin, 4, 0, INT32_MAX),
	PLAYER_ROW(availabilities, 32),
	PLAYER_ROW(fakeskin, 1),
	PLAYER_ROW(lastfakeskin, 1),
	PLAYER_ROW(score, 4),
	PLAYER_ROW(lives, 1),
	PLAYER_ROW(xtralife, 1),
	PLAYER_ROW(speed, 4),
	PLAYER_ROW(lastspeed, 4),
	PLAYER_ROW(deadtimer, 4),
	PLAYER_ROW(exiting, 4),
	PLAYER_ROW(cmomx, 4),
	PLAYER_ROW(cmomy, 4),
	PLAYER_ROW(rmomx, 4),
	PLAYER_ROW(rmomy, 4),
	PLAYER_ROW(totalring, 2),
	PLAYER_ROW(realtime, 4),
	PLAYER_ROW(laptime, 4),
	PLAYER_ROW(bestlap, 4),
	PLAYER_ROW(lastlap, 4),
	PLAYER_ROW(laps, 1),
	PLAYER_ROW(latestlap, 1),
	PLAYER_ROW(cheatchecknum, 4),
	PLAYER_ROW(checkpointid, 4),
	PLAYER_RANGE(ctfteam, 1, 0, 2),
	PLAYER_ROW(checkskip, 1),
	PLAYER_ROW(onconveyor, 4),
	PLAYER_ROW(timeshit, 1),
	PLAYER_ROW(timeshitprev, 1),
	PLAYER_ROW(jointime, 4),
	PLAYER_ROW(spectatorreentry, 4),
	PLAYER_ROW(griefvalue, 4),
	PLAYER_ROW(griefstrikes, 1),
	PLAYER_ROW(griefwarned, 1),
	PLAYER_RANGE(splitscreenindex, 1, 0, 3),
};

// After the object references.
constexpr valuerow_t kPlayerBody[] = {
	PLAYER_ROW(followitem, 4),
	PLAYER_ROW(charflags, 4),
	PLAYER_RANGE(kartspeed, 1, 1, 9),
	PLAYER_RANGE(kartweight, 1, 1, 9),
	PLAYER_RANGE(followerskin, 2, -1, INT16_MAX),
	PLAYER_ROW(followerready, 1),
	PLAYER_ROW(followercolor, 2),
	PLAYER_ROW(nocontrol, 2),
	PLAYER_RANGE(carry, 1, CR_NONE, CR_DASHRING),
	PLAYER_ROW(dye, 2),
	PLAYER_ROW(position, 1),
	PLAYER_ROW(oldposition, 1),
	PLAYER_ROW(positiondelay, 1),
	PLAYER_ROW(distancetofinish, 4),
	PLAYER_ROW(distancetofinishprev, 4),
	PLAYER_ROW(lastpickupdistance, 4),
	PLAYER_ROW(lastpickuptype, 1),
};

// After the two waypoint references.
constexpr valuerow_t kPlayerDriving[] = {
	PLAYER_ROW(airtime, 4),
	PLAYER_ROW(lastairtime, 4),
	PLAYER_ROW(stuckprompt, 2),
	PLAYER_ROW(startboost, 1),
	PLAYER_ROW(dropdashboost, 1),
	PLAYER_ROW(flashing, 2),
	PLAYER_ROW(spinouttimer, 2),
	PLAYER_ROW(spinouttype, 1),
	PLAYER_ROW(instashield, 1),
	PLAYER_ROW(nullhitlag, 4),
	PLAYER_ROW(wipeoutslow, 1),
	PLAYER_ROW(justbumped, 1),
	PLAYER_ROW(noebrakemagnet, 1),
	PLAYER_ROW(tumblebounces, 1),
	PLAYER_ROW(tumbleheight, 2),
	PLAYER_ROW(justdi, 1),
	PLAYER_ROW(flipdi, 1),
	PLAYER_RANGE(drift, 1, -5, 5),
	PLAYER_ROW(driftcharge, 4),
	PLAYER_ROW(driftboost, 2),
	PLAYER_ROW(strongdriftboost, 2),
	PLAYER_ROW(gateboost, 2),
	PLAYER_ROW(aizdriftstraft, 1),
	PLAYER_ROW(aizdriftextend, 1),
	PLAYER_ROW(aizdrifttilt, 4),
	PLAYER_ROW(aizdriftturn, 4),
	PLAYER_ROW(offroad, 4),
	PLAYER_ROW(tiregrease, 2),
	PLAYER_ROW(springstars, 2),
	PLAYER_ROW(springcolor, 2),
	PLAYER_ROW(dashpadcooldown, 1),
	PLAYER_RANGE(stairjank, 1, 0, 17), // the bumpy-ground shake bends the push while it is 9 or more
	PLAYER_ROW(spindash, 2),
	PLAYER_ROW(spindashspeed, 4),
	PLAYER_ROW(spindashboost, 1),
	PLAYER_ROW(fastfall, 4),
	PLAYER_ROW(fastfallbase, 4),
	PLAYER_ROW(numboosts, 1),
	PLAYER_ROW(boostpower, 4),
	PLAYER_ROW(speedboost, 4),
	PLAYER_ROW(accelboost, 4),
	PLAYER_ROW(handleboost, 4),
	PLAYER_ROW(boostangle, 4),
	PLAYER_ROW(draftpower, 4),
	PLAYER_ROW(draftleeway, 2),
	PLAYER_RANGE(lastdraft, 1, -1, MAXPLAYERS),
	PLAYER_ROW(tripwirestate, 1),
	PLAYER_ROW(tripwirepass, 1),
	PLAYER_ROW(tripwireleniency, 2),
	PLAYER_ROW(fakeboost, 1),
	PLAYER_RANGE(itemtype, 1, KITEM_SAD, NUMKARTITEMS - 1),
	PLAYER_ROW(itemamount, 1),
	PLAYER_RANGE(throwdir, 1, -1, 1),
	PLAYER_ROW(sadtimer, 1),
	PLAYER_ROW(rings, 1),
	PLAYER_ROW(hudrings, 1),
	PLAYER_ROW(pickuprings, 1),
	PLAYER_ROW(ringdelay, 1),
	PLAYER_ROW(ringboost, 2),
	PLAYER_ROW(superring, 2),
	PLAYER_ROW(nextringaward, 1),
	PLAYER_ROW(ringvolume, 1),
	PLAYER_ROW(ringtransparency, 1),
	PLAYER_ROW(ringburst, 2),
	PLAYER_RANGE(curshield, 1, KSHIELD_NONE, NUMKARTSHIELDS - 1),
	PLAYER_ROW(bubblecool, 1),
	PLAYER_ROW(bubbleblowup, 1),
	PLAYER_ROW(flamedash, 2),
	PLAYER_ROW(counterdash, 2),
	PLAYER_ROW(flamemeter, 2),
	PLAYER_ROW(flamelength, 1),
	PLAYER_ROW(ruvazedcharge, 2),
	PLAYER_ROW(ruvazedtap, 1),
	PLAYER_ROW(vedevartimer, 2),
	PLAYER_ROW(stealingtimer, 1),
	PLAYER_ROW(sneakertimer, 2),
	PLAYER_ROW(numsneakers, 1),
	PLAYER_ROW(floorboost, 1),
	PLAYER_ROW(growshrinktimer, 2),
	PLAYER_ROW(rocketsneakertimer, 2),
	PLAYER_ROW(invincibilitytimer, 2),
	PLAYER_ROW(invincibilityextensions, 2),
	PLAYER_ROW(bolzanexplode, 1),
	PLAYER_RANGE(bolzanblame, 1, -1, MAXPLAYERS - 1),
	PLAYER_ROW(bananadrag, 1),
	PLAYER_RANGE(lastjawztarget, 1, -1, MAXPLAYERS),
	PLAYER_ROW(jawztargetdelay, 1),
	PLAYER_ROW(confirmvictim, 1),
	PLAYER_ROW(confirmvictimdelay, 1),
	PLAYER_ROW(trickpanel, 1),
	PLAYER_ROW(tricktime, 1),
	PLAYER_ROW(trickboostpower, 4),
	PLAYER_ROW(trickboostdecay, 1),
	PLAYER_ROW(trickboost, 1),
	PLAYER_ROW(tricklock, 1),
	PLAYER_ROW(dashringpulltics, 1),
	PLAYER_ROW(dashringpushtics, 1),
	PLAYER_ROW(ebraketics, 4),
	PLAYER_ROW(roundscore, 4),
	PLAYER_ROW(emeralds, 1),
	PLAYER_ROW(karmadelay, 2),
	PLAYER_ROW(spheres, 2),
	PLAYER_ROW(spheredigestion, 4),
	PLAYER_ROW(glancedir, 1),
	PLAYER_ROW(underwatertics, 2),
	PLAYER_ROW(topgrace, 1),
	PLAYER_ROW(shrinklaserdelay, 1),
	PLAYER_ROW(bolzantransferdelay, 1),
	PLAYER_ROW(tripwirerebounddelay, 1),
	PLAYER_ROW(wavedash, 2),
	PLAYER_ROW(wavedashdelay, 1),
	PLAYER_ROW(wavedashboost, 2),
	PLAYER_ROW(wavedashpower, 4),
	PLAYER_ROW(speedpunt, 2),
	PLAYER_ROW(trickcharge, 2),
	PLAYER_ROW(infinitether, 2),
	PLAYER_ROW(finalfailsafe, 1),
	PLAYER_ROW(lastsafelap, 1),
	PLAYER_ROW(lastsafecheatcheck, 1),
	PLAYER_ROW(ignoreairtimeleniency, 1),
	PLAYER_ROW(topaccel, 4),
	PLAYER_ROW(public_key, 32),
	PLAYER_RANGE(pitblame, 1, -1, MAXPLAYERS - 1),
	PLAYER_ROW(instawhipcharge, 1),
	// Not in the first list of player fields, yet the whip's charge and the speed
	// record depend on them: a joiner of a running level would drift without them.
	PLAYER_ROW(emptyusetimer, 1),
	PLAYER_ROW(overspeedpercent, 4),
	PLAYER_ROW(defenselockout, 1),
	PLAYER_ROW(oldguard, 1),
	PLAYER_ROW(clashdelay, 1),
	PLAYER_ROW(preventfailsafe, 1),
	PLAYER_ROW(tripwireunstuck, 1),
	PLAYER_ROW(bumpunstuck, 1),
	PLAYER_ROW(incontrol, 2),
	PLAYER_ROW(progressivethrust, 2),
	PLAYER_ROW(ringvisualwarning, 1),
	PLAYER_ROW(analoginput, 1),
	PLAYER_ROW(markedfordeath, 1),
	PLAYER_ROW(dotrickfx, 1),
	PLAYER_ROW(stingfx, 1),
	PLAYER_ROW(bumperinflate, 1),
	PLAYER_ROW(ringboxdelay, 1),
	PLAYER_ROW(ringboxaward, 1),
	PLAYER_ROW(itemflags, 1),
	PLAYER_ROW(outrun, 4),
	PLAYER_ROW(rideroid, 1),
	PLAYER_ROW(rdnodepull, 1),
	PLAYER_ROW(rideroidangle, 4),
	PLAYER_ROW(rideroidspeed, 4),
	PLAYER_ROW(rideroidrollangle, 4),
	PLAYER_ROW(rdaddmomx, 4),
	PLAYER_ROW(rdaddmomy, 4),
	PLAYER_ROW(rdaddmomz, 4),
	PLAYER_RANGE(bungee, 1, 0, 2),
	PLAYER_ROW(lasthover, 4),
	PLAYER_ROW(dlzrocket, 4),
	PLAYER_ROW(dlzrocketangle, 4),
	PLAYER_ROW(dlzrocketanglev, 4),
	PLAYER_ROW(dlzrocketspd, 4),
	PLAYER_RANGE(seasaw, 1, 0, 1),
	PLAYER_ROW(seasawcooldown, 4),
	PLAYER_ROW(seasawdist, 4),
	PLAYER_ROW(seasawangle, 4),
	PLAYER_ROW(seasawangleadd, 4),
	PLAYER_ROW(seasawmoreangle, 4),
	PLAYER_RANGE(seasawdir, 1, 0, 1),
	// Not in the first list either: a joiner would let a held kart take a pulley's hook again without it.
	PLAYER_RANGE(onpulley, 1, 0, 1),
	PLAYER_ROW(turbine, 4),
	PLAYER_ROW(turbineangle, 4),
	PLAYER_ROW(turbineheight, 4),
	PLAYER_RANGE(turbinespd, 1, 0, 1),
	PLAYER_ROW(cloud, 4),
	PLAYER_ROW(cloudlaunch, 4),
	PLAYER_ROW(cloudbuf, 4),
	PLAYER_ROW(tulip, 4),
	PLAYER_ROW(tuliplaunch, 4),
	PLAYER_ROW(tulipbuf, 4),
	// Not in the first list either: a joiner would see a frozen kart thaw, or break out at a different press.
	PLAYER_RANGE(icefrozen, 1, 0, 1),
	PLAYER_ROW(icecubelasttouch, 4),
	PLAYER_ROW(icecubehits, 1),
	PLAYER_ROW(icecubefrozenat, 4),
	PLAYER_ROW(icecubeshake, 1),
	PLAYER_ROW(handtimer, 1),
	PLAYER_ROW(handangle, 4),
	PLAYER_RANGE(respawn.state, 1, RESPAWNST_NONE, RESPAWNST_DROP),
};

// After the respawn waypoint.
constexpr valuerow_t kPlayerRest[] = {
	PLAYER_ROW(respawn.pointx, 4),
	PLAYER_ROW(respawn.pointy, 4),
	PLAYER_ROW(respawn.pointz, 4),
	PLAYER_ROW(respawn.pointfacing, 4),
	PLAYER_ROW(respawn.flip, 1),
	PLAYER_ROW(respawn.timer, 4),
	PLAYER_ROW(respawn.preairtime, 4),
	PLAYER_ROW(respawn.distanceleft, 4),
	PLAYER_ROW(respawn.dropdash, 4),
	PLAYER_ROW(respawn.viafault, 1),
	PLAYER_ROW(respawn.exactpoint, 1),
	PLAYER_ROW(respawn.fromshooter, 1),
	PLAYER_ROW(respawn.freshstart, 1),
	PLAYER_ROW(respawn.quickreturn, 1),
	PLAYER_ROW(respawn.quickspeed, 4),
	PLAYER_ROW(bot, 1),
	PLAYER_ROW(botstate.style, 1),
	PLAYER_ROW(botstate.difficulty, 1),
	PLAYER_ROW(botstate.diffincrease, 1),
	PLAYER_ROW(botstate.rival, 1),
	PLAYER_ROW(botstate.rubberband, 4),
	PLAYER_ROW(botstate.itemdelay, 4),
	PLAYER_ROW(botstate.itemconfirm, 4),
	PLAYER_ROW(botstate.turnconfirm, 1),
	PLAYER_ROW(botstate.spindashconfirm, 4),
	PLAYER_ROW(botstate.respawnconfirm, 4),
	PLAYER_ROW(botstate.itempriority, 1),
	PLAYER_ROW(botstate.itemtimeout, 4),
	PLAYER_RANGE(roulette.active, 1, 0, 1),
	PLAYER_RANGE(roulette.reellength, 4, 0, ITEM_LIST_SIZE),
	PLAYER_ROW(roulette.reel, ITEM_LIST_SIZE),
	PLAYER_ROW(roulette.oddscolumn, 1),
	PLAYER_ROW(roulette.playing, 1),
	PLAYER_ROW(roulette.exiting, 1),
	PLAYER_ROW(roulette.oddsdistance, 4),
	PLAYER_ROW(roulette.owndistance, 4),
	PLAYER_ROW(roulette.leaderdistance, 4),
	PLAYER_ROW(roulette.seconddistance, 4),
	PLAYER_ROW(roulette.leadgap, 4),
	PLAYER_RANGE(roulette.index, 4, 0, UINT32_MAX),
	PLAYER_RANGE(roulette.soundcycle, 1, 0, 7),
	PLAYER_ROW(roulette.speed, 4),
	PLAYER_ROW(roulette.tics, 4),
	PLAYER_ROW(roulette.elapsed, 4),
	PLAYER_RANGE(roulette.bolzan, 1, 0, 1),
	PLAYER_RANGE(roulette.ringbox, 1, 0, 1),
	PLAYER_RANGE(roulette.autoroulette, 1, 0, 1),
	PLAYER_ROW(roulette.holdtics, 1),
	PLAYER_ROW(loopstate.radius, 4),
	PLAYER_ROW(loopstate.revolution, 4),
	PLAYER_ROW(loopstate.min_revolution, 4),
	PLAYER_ROW(loopstate.max_revolution, 4),
	PLAYER_ROW(loopstate.yaw, 4),
	PLAYER_ROW(loopstate.origin.x, 4),
	PLAYER_ROW(loopstate.origin.y, 4),
	PLAYER_ROW(loopstate.origin.z, 4),
	PLAYER_ROW(loopstate.origin_shift.x, 4),
	PLAYER_ROW(loopstate.origin_shift.y, 4),
	PLAYER_ROW(loopstate.shift.x, 4),
	PLAYER_ROW(loopstate.shift.y, 4),
	PLAYER_ROW(loopstate.flip, 1),
	PLAYER_ROW(loopstate.camera.enter_tic, 4),
	PLAYER_ROW(loopstate.camera.exit_tic, 4),
	PLAYER_ROW(loopstate.camera.zoomouttime, 4),
	PLAYER_ROW(loopstate.camera.zoomintime, 4),
	PLAYER_ROW(loopstate.camera.dist, 4),
	PLAYER_ROW(loopstate.camera.pan, 4),
	PLAYER_ROW(loopstate.camera.panrate, 4),
	PLAYER_ROW(loopstate.camera.panramp, 4),
	PLAYER_ROW(loopstate.camera.panreturn, 4),
	PLAYER_ROW(smonitortics, 2),
	PLAYER_ROW(barriertics, 2),
	PLAYER_ROW(badgetics, 2),
	PLAYER_RANGE(tally.active, 1, 0, 1),
	PLAYER_ROW(tally.gt, 2),
	PLAYER_RANGE(tally.showgotthrough, 1, 0, 1),
	PLAYER_ROW(tally.header, 64),
	PLAYER_RANGE(tally.showroundnum, 1, 0, 1),
	PLAYER_ROW(tally.voicesound, 4),
	PLAYER_RANGE(tally.time, 4, 0, 209999),
	PLAYER_ROW(tally.totalrings, 2),
	PLAYER_ROW(tally.livesgained, 1),
	PLAYER_RANGE(tally.stats[0], 1, 0, TALLY_STAT_TOTALRINGS),
	PLAYER_RANGE(tally.stats[1], 1, 0, TALLY_STAT_TOTALRINGS),
	PLAYER_RANGE(tally.position, 1, 0, MAXPLAYERS + 1),
	PLAYER_RANGE(tally.numplayers, 1, 0, MAXPLAYERS),
	PLAYER_ROW(tally.rings, 1),
	PLAYER_ROW(tally.lappoints, 2),
	PLAYER_ROW(tally.maxlappoints, 2),
	PLAYER_ROW(tally.prisons, 2),
	PLAYER_ROW(tally.totalprisons, 2),
	PLAYER_ROW(tally.points, 4),
	PLAYER_ROW(tally.pointlimit, 4),
	PLAYER_RANGE(tally.emeralds, 1, 0, 7),
	PLAYER_RANGE(tally.bonuses[0], 1, 0, TALLY_BONUS_EMERALD),
	PLAYER_RANGE(tally.bonuses[1], 1, 0, TALLY_BONUS_EMERALD),
	PLAYER_RANGE(tally.grade, 1, -1, 4),
	PLAYER_ROW(tally.state, 1),
	PLAYER_RANGE(tally.slidetic, 1, 0, 8),
	PLAYER_ROW(tally.delay, 4),
	PLAYER_ROW(tally.transition, 4),
	PLAYER_ROW(tally.transitiontime, 4),
	PLAYER_RANGE(tally.line, 1, 0, 4),
	PLAYER_RANGE(tally.linecount, 1, 0, 4),
	PLAYER_ROW(tally.statshown[0], 4),
	PLAYER_ROW(tally.statshown[1], 4),
	PLAYER_ROW(tally.bonusshown[0], 4),
	PLAYER_ROW(tally.bonusshown[1], 4),
	PLAYER_ROW(tally.ticksound, 1),
	PLAYER_ROW(tally.lifeflash, 1),
	PLAYER_RANGE(tally.showgrade, 1, 0, 1),
	PLAYER_RANGE(tally.done, 1, 0, 1),
	PLAYER_RANGE(tally.fastforwardready, 1, 0, 1),
	// The last tic's command: a press is a button held now and not then (an
	// item's use, a bot's tap, the start boost), so a loading machine must see
	// the same one. The command itself is rebuilt from the tic before it is read.
	PLAYER_ROW(oldcmd.forwardmove, 1),
	PLAYER_ROW(oldcmd.turning, 2),
	PLAYER_ROW(oldcmd.angle, 2),
	PLAYER_ROW(oldcmd.throwdir, 2),
	PLAYER_ROW(oldcmd.aiming, 2),
	PLAYER_ROW(oldcmd.buttons, 2),
	PLAYER_ROW(oldcmd.latency, 1),
	PLAYER_ROW(oldcmd.flags, 1),
	PLAYER_ROW(oldcmd.botturnstep, 1),
	PLAYER_ROW(oldcmd.botspindashstep, 1),
	PLAYER_ROW(oldcmd.botitemstep, 1),
};

// The player tables are known when the program is built: each row becomes
// its own copy of fixed width, so the record is written and read without a
// look at the row's description (the same bytes as WriteRows and ReadRows).
template <std::size_t Bytes>
using unsigned_of_t = std::conditional_t<Bytes == 1, uint8_t, std::conditional_t<Bytes == 2, uint16_t, uint32_t>>;

// When the variable and the save use the same width, the bytes are copied as they are, since the
// sign makes no difference. Only a row with two different widths goes through HeldValue.
template <const auto &Rows, std::size_t I>
void WriteRow(uint8_t *out, const uint8_t *record)
{
	constexpr valuerow_t Row = Rows[I];
	const uint8_t *at = record + Row.where;
	if constexpr (IsBytes(Row) || Row.held == Row.wire)
		std::memcpy(out, at, Row.wire);
	else
	{
		const auto value = static_cast<unsigned_of_t<Row.wire>>(HeldValue(at, Row));
		std::memcpy(out, &value, Row.wire);
	}
}

// A limit that is absent costs nothing, as its test is dropped when the program is built. A bool
// still has its 0 and 1, so no other byte can be copied into it.
template <const auto &Rows, std::size_t I>
bool ReadRow(const uint8_t *in, uint8_t *record)
{
	constexpr valuerow_t Row = Rows[I];
	uint8_t *at = record + Row.where;
	if constexpr (IsBytes(Row))
		std::memcpy(at, in, Row.wire);
	else
	{
		const int64_t value = WireValue(in, Row);
		if constexpr (Row.lo != kAny)
			if (value < Row.lo)
				return false;
		if constexpr (Row.hi != kAny)
			if (value > Row.hi)
				return false;
		// The value is within its range by now. With equal widths its bytes can be copied
		// directly; otherwise StoreValue widens it with its sign, so one byte of 0xFF becomes -1
		// in a signed four-byte field.
		if constexpr (Row.held == Row.wire)
			std::memcpy(at, in, Row.wire);
		else
			StoreValue(at, Row, value);
	}
	return true;
}

// Adds up the widths before the given row. In kPlayerHead the third row starts at 2 + 4 = 6, and
// passing the number of rows gives the size of the whole table.
template <const auto &Rows>
constexpr std::size_t WireOffset(std::size_t row)
{
	std::size_t bytes = 0;
	for (std::size_t i = 0; i < row; i++)
		bytes += Rows[i].wire;
	return bytes;
}

// Expands to one copy per row, each at its own offset, so no running position is carried from row
// to row.
template <const auto &Rows, std::size_t... I>
void WriteFixed(uint8_t *out, const uint8_t *record, std::index_sequence<I...>)
{
	(WriteRow<Rows, I>(out + WireOffset<Rows>(I), record), ...);
}

template <const auto &Rows, std::size_t... I>
bool ReadFixed(const uint8_t *in, uint8_t *record, std::index_sequence<I...>)
{
	// The && runs from left to right and stops at the first refused row: the fields before it are
	// already changed, those after it are untouched.
	return (ReadRow<Rows, I>(in + WireOffset<Rows>(I), record) && ...);
}

template <const auto &Rows>
void WriteTable(savebuffer_t *save, const player_t &player)
{
	constexpr std::size_t bytes = WireOffset<Rows>(std::size(Rows));
	// Without room nothing is written and the buffer is failed, which P_SaveNetGame reports at its
	// end; that is why the function returns nothing.
	if (!TableRoom(save, bytes))
		return;
	WriteFixed<Rows>(save->p, reinterpret_cast<const uint8_t *>(&player), std::make_index_sequence<std::size(Rows)>());
	save->p += bytes;
}

// False at the first value out of its range (the buffer is then failed).
template <const auto &Rows>
bool ReadTable(savebuffer_t *save, player_t &player)
{
	constexpr std::size_t bytes = WireOffset<Rows>(std::size(Rows));
	if (!TableRoom(save, bytes))
		return false;
	// On a refusal the position stays at the start of the table. That does no harm to the readers
	// that follow, because the failed flag makes the caller stop.
	if (!ReadFixed<Rows>(save->p, reinterpret_cast<uint8_t *>(&player), std::make_index_sequence<std::size(Rows)>()))
		return save->failed = true, false;
	save->p += bytes;
	return true;
}

void WriteWaypoint(savebuffer_t *save, const waypoint_t *wp)
{
	P_WriteU32(save, WaypointRef(wp));
}

// The level's waypoint block comes after the players in the save, so only the number can be kept
// here. The field is emptied first, as it may still point into the level that was there before.
void ReadWaypoint(savebuffer_t *save, player_t &player, waypoint_t *player_t::*field, const char *name, int32_t slot)
{
	player.*field = nullptr;
	const uint32_t number = P_ReadU32(save);
	if (number != kNoWaypoint)
		pendingwaypoints.push_back({&(player.*field), number, name, slot});
}

void WritePlayer(savebuffer_t *save, const player_t &player)
{
	WriteTable<kPlayerHead>(save, player);
	// The test is on the number, not on the pointer, so an object that is being removed or is not
	// synced gets no bit and no number.
	uint16_t refflags = 0;
	for (const playerref_t &ref : kPlayerRefs)
		if (MobjRef(player.*ref.field))
			refflags |= ref.bit;
	P_WriteU16(save, refflags);
	// Only references that are set take room. With two of them the flags and numbers come to 2 + 2
	// * 4 = 10 bytes, where writing all thirteen would take 52.
	for (const playerref_t &ref : kPlayerRefs)
		if (refflags & ref.bit)
			P_WriteU32(save, MobjRef(player.*ref.field));
	WriteTable<kPlayerBody>(save, player);
	WriteWaypoint(save, player.currentwaypoint);
	WriteWaypoint(save, player.nextwaypoint);
	WriteTable<kPlayerDriving>(save, player);
	WriteWaypoint(save, player.respawn.waypoint);
	WriteTable<kPlayerRest>(save, player);
}

// False when a value is out of range; the buffer is failed then.
bool ReadPlayer(savebuffer_t *save, player_t &player, int32_t slot)
{
	if (!ReadTable<kPlayerHead>(save, player))
		return false;
	// This angle does not travel. Starting it equal to the current one means the first comparison
	// of the two shows no turn.
	player.olddrawangle = player.drawangle;
	const uint16_t refflags = P_ReadU16(save);
	for (const playerref_t &ref : kPlayerRefs)
	{
		// Cleared whether or not the bit is set, since the record can still hold a pointer from
		// the game before this load. The numbers must be read in the order of the table, just as
		// WritePlayer wrote them.
		player.*ref.field = nullptr;
		if (refflags & ref.bit)
			if (const uint32_t number = P_ReadU32(save))
				pendingrefs.push_back({&(player.*ref.field), number, ref.name, slot});
	}
	if (!ReadTable<kPlayerBody>(save, player))
		return false;
	ReadWaypoint(save, player, &player_t::currentwaypoint, "currentwaypoint", slot);
	ReadWaypoint(save, player, &player_t::nextwaypoint, "nextwaypoint", slot);
	if (!ReadTable<kPlayerDriving>(save, player))
		return false;
	// Done by hand because ReadWaypoint takes a pointer to a member of player_t itself, which
	// cannot name a field inside respawn.
	player.respawn.waypoint = nullptr;
	if (const uint32_t number = P_ReadU32(save))
		pendingwaypoints.push_back({&player.respawn.waypoint, number, "respawn.wp", slot});
	if (!ReadTable<kPlayerRest>(save, player))
		return false;
	// The owner is a pointer and is not in the save, so it is rebuilt from the active flag.
	player.tally.owner = player.tally.active ? &player : nullptr;
	player.cmd = player.oldcmd; // as the saving machine held it between tics
	// The text came in as raw bytes. Ending it here keeps later readers of the string inside the
	// array, whatever the save held.
	player.tally.header[sizeof player.tally.header - 1] = '\0';
	// Indexes into tables the program holds now.
	if (player.skin >= std::max(numskins, 1))
		return save->failed = true, false;
	// The row's range only goes by the field's width; the real limit is the number of followers
	// held now, so with 3 of them index 3 is refused. The skin test before it accepts index 0 even
	// while no skins are counted.
	if (player.followerskin >= netsavehooks.follower_count())
		return save->failed = true, false;
	// Also catches a flag or reference read that ran out of data, which no table test would have
	// noticed.
	return !save->failed;
}

} // namespace

// Four values are written for each slot, taken or not; a name, a console and the record follow
// only for a slot in the game. The object references inside need the numbers from NumberMobjs.
void P_NetArchivePlayers(savebuffer_t *save)
{
	P_WriteU32(save, ARCHIVEBLOCK_PLAYERS);
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		P_WriteI8(save, static_cast<int8_t>(adminplayers[i]));
		P_WriteU16(save, clientpowerlevels[i][0]);
		P_WriteU16(save, clientpowerlevels[i][1]);
		P_WriteI16(save, players[i].clientPowerAdd);
		// The reader skips the same slots, because the misc block has restored playeringame before
		// this block is reached.
		if (!playeringame[i])
			continue;
		P_WriteStringN(save, player_names[i], MAXPLAYERNAME);
		P_WriteU8(save, playerconsole[i]);
		P_WriteI32(save, 0); // split-screen invitations: none travel yet
		WritePlayer(save, players[i]);
	}
}

// Must come after UnArchiveMisc. Were playeringame different from the saving machine's, the reads
// would lose their place at the first slot that differs.
bool P_NetUnArchivePlayers(savebuffer_t *save)
{
	if (!ExpectBlock(save, ARCHIVEBLOCK_PLAYERS, "Players"))
		return false;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		// A joiner learns the admins with the rest of the game; an entry naming no slot is empty.
		const int8_t admin = P_ReadI8(save);
		adminplayers[i] = admin >= 0 && admin < MAXPLAYERS ? admin : -1;
		clientpowerlevels[i][0] = P_ReadU16(save);
		clientpowerlevels[i][1] = P_ReadU16(save);
		players[i].clientPowerAdd = P_ReadI16(save);
		if (!playeringame[i])
			continue;
		P_ReadStringN(save, player_names[i], sizeof(player_names[i]), MAXPLAYERNAME);
		const uint8_t console = P_ReadU8(save);
		P_ReadI32(save);
		if (console >= MAXPLAYERS || !ReadPlayer(save, players[i], i))
			save->failed = true;
		// A console number out of range fails the load, yet 0 is stored so that the entry remains
		// a valid slot.
		playerconsole[i] = console < MAXPLAYERS ? console : 0;
		// Leaves at the first bad slot: the position in the buffer can no longer be relied on, and
		// the alert is given only once.
		if (BlockFailed(save, "Players"))
			return false;
	}
	return !BlockFailed(save, "Players");
}

namespace
{
// Misc block ------------------------------------------------------------------------

const valuerow_t kMiscTwo[] = {
	GLOBAL_ROW(leveltime, 4),
	GLOBAL_ROW(lastmap, 2),
	GLOBAL_ROW(bossdisabled, 2),
	GLOBAL_ROW(stagefailed, 1),
	GLOBAL_ROW(stoppedclock, 1),
	GLOBAL_ROW(bluescore, 4),
	GLOBAL_ROW(redscore, 4),
	GLOBAL_ROW(skincolor_redteam, 2),
	GLOBAL_ROW(skincolor_blueteam, 2),
	GLOBAL_ROW(skincolor_redring, 2),
	GLOBAL_ROW(skincolor_bluering, 2),
	GLOBAL_ROW(modulothing, 4),
	GLOBAL_ROW(racecountdown, 4),
	GLOBAL_ROW(exitcountdown, 4),
	GLOBAL_ROW(g_exit.losing, 1),
	GLOBAL_ROW(g_exit.retry, 1),
	GLOBAL_ROW(gravity, 4),
	GLOBAL_ROW(mapobjectscale, 4),
	GLOBAL_ROW(numgotboxes, 4),
	GLOBAL_ROW(numtargets, 1),
	GLOBAL_ROW(maptargets, 1),
	GLOBAL_ROW(nummapboxes, 4),
	GLOBAL_ROW(gamespeed, 1),
	GLOBAL_ROW(numlaps, 1),
	GLOBAL_ROW(franticitems, 1),
	GLOBAL_ROW(speedscramble, 1),
	GLOBAL_ROW(encorescramble, 1),
	GLOBAL_ROW(battleovertime.enabled, 2),
	GLOBAL_ROW(battleovertime.radius, 4),
	GLOBAL_ROW(battleovertime.initial_radius, 4),
	GLOBAL_ROW(battleovertime.start, 4),
	GLOBAL_ROW(battleovertime.x, 4),
	GLOBAL_ROW(battleovertime.y, 4),
	GLOBAL_ROW(battleovertime.z, 4),
	GLOBAL_ROW(wantedcalcdelay, 4),
	GLOBAL_ROW(mapreset, 4),
	GLOBAL_ROW(spectateGriefed, 1),
	GLOBAL_ROW(thwompsactive, 1),
	GLOBAL_ROW(lastLowestLap, 1),
	GLOBAL_ROW(spbplace, 1),
	GLOBAL_ROW(rainbowstartavailable, 1),
	GLOBAL_ROW(inDuel, 1),
	GLOBAL_ROW(introtime, 4),
	GLOBAL_ROW(starttime, 4),
	GLOBAL_ROW(numbulbs, 1),
	GLOBAL_ROW(timelimitintics, 4),
	GLOBAL_ROW(extratimeintics, 4),
	GLOBAL_ROW(secretextratime, 4),
	GLOBAL_ROW(g_pointlimit, 4),
	GLOBAL_ROW(g_darkness.start, 4),
	GLOBAL_ROW(g_darkness.end, 4),
	GLOBAL_ROW(g_darkness.value, 16),
	GLOBAL_ROW(g_musicfade.start, 4),
	GLOBAL_ROW(g_musicfade.end, 4),
	GLOBAL_ROW(g_musicfade.length, 4),
	GLOBAL_ROW(g_musicfade.restored, 1),
};

// Writes first what the reader needs before it can load the level, then the values it must set
// once the level is there.
void ArchiveMisc(savebuffer_t *save, bool resending)
{
	P_WriteU32(save, ARCHIVEBLOCK_MISC);
	// Nothing in the save tells whether this word is present. The reader's reloading argument has
	// to match, or all that follows is read four bytes out of place.
	if (resending)
		P_WriteU32(save, gametic);
	P_WriteI16(save, gamemap);
	// Any state other than a level travels as waiting for players; the reader refuses everything
	// but these two.
	P_WriteI16(save, gamestate == GS_LEVEL ? GS_LEVEL : GS_WAITINGPLAYERS);
	P_WriteI16(save, gametype);
	P_WriteI16(save, g_lastgametype);
	// One bit per slot, the lowest for slot 0: with slots 0 and 3 in the game the word is 1 + 8 =
	// 9.
	uint32_t ingame = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i])
			ingame |= 1u << i;
	P_WriteU32(save, ingame);
	// Packs eight unlocks to a byte, lowest bit first: entry 10 is bit 2 of byte 1. The division
	// gives room for all of them only while MAXUNLOCKABLES is a multiple of 8.
	uint8_t unlocked[MAXUNLOCKABLES / 8] = {};
	for (int32_t i = 0; i < MAXUNLOCKABLES; i++)
		if (netUnlocked[i])
			unlocked[i / 8] |= static_cast<uint8_t>(1 << (i % 8));
	P_WriteBytes(save, unlocked, sizeof(unlocked));
	P_WriteU8(save, encoremode);
	P_WriteU8(save, mapmusrng);

	WriteRows(save, kGlobals, kMiscTwo, std::size(kMiscTwo));
	P_WriteU8(save, paused ? kPausedMark : kRunningMark);
	P_WriteU32(save, static_cast<uint32_t>(Schedule_Count()));
	for (std::size_t i = 0; i < Schedule_Count(); i++)
	{
		const scheduleTask_t *task = Schedule_Task(i);
		P_WriteU16(save, task->basetime);
		P_WriteU16(save, task->timer);
		P_WriteU8(save, task->byadmin);
		P_WriteString(save, task->command.c_str());
	}
	P_WriteU32(save, cht_debug);
}

// Maps count from 1 and their headers from 0, so map 1 is entry 0. The range is tested first,
// which keeps the lookup inside the array.
bool MapExists(int32_t map)
{
	// A header whose map the scan did not find would end the program in the level load.
	return map >= 1 && map <= nummapheaders && mapheaderinfo[map - 1] && mapheaderinfo[map - 1]->maplump != -1;
}

// The server's scheduled tasks replace this machine's; a count beyond what the block can hold fails it.
void ReadSchedule(savebuffer_t *save)
{
	// Two times of two bytes, the admin byte and the terminator of an empty command: 6 bytes.
	constexpr uint32_t kSmallestTask = 2 + 2 + 1 + 1;
	const uint32_t count = P_ReadU32(save);
	Schedule_Clear();
	// Tested before the loop, so a wild count cannot keep it running: with 60 bytes left, at most
	// 10 tasks are accepted. Dividing the room instead of multiplying the count avoids an
	// overflow.
	if (count > P_SaveBufferRemaining(save) / kSmallestTask)
		return void(save->failed = true);
	for (uint32_t i = 0; i < count && !save->failed; i++)
	{
		const int16_t basetime = P_ReadI16(save);
		const int16_t timer = P_ReadI16(save);
		const bool byadmin = P_ReadU8(save) != 0;
		char command[MAXTEXTCMDBUFFER];
		P_ReadString(save, command, sizeof command);
		// A task cut off by the end of the data is not scheduled, even though its times may have
		// been read.
		if (!save->failed)
			Schedule_Add(basetime, timer, command, byadmin);
	}
}

// Part one, then the level, then part two.
bool UnArchiveMisc(savebuffer_t *save, bool reloading)
{
	if (!ExpectBlock(save, ARCHIVEBLOCK_MISC, "Misc"))
		return false;
	if (reloading)
		gametic = P_ReadU32(save);
	const int16_t map = P_ReadI16(save);
	g_reloadingMap = false;
	if (save->failed || !MapExists(map))
	{
		CONS_Alert(ALERT_ERROR, "P_NetUnArchiveMisc: Internal map ID %d not found (nummapheaders = %d)\n", map - 1,
			nummapheaders);
		return save->failed = true, false;
	}
	const int16_t state = P_ReadI16(save);
	const int16_t type = P_ReadI16(save);
	const int16_t lasttype = P_ReadI16(save);
	const uint32_t ingame = P_ReadU32(save);
	uint8_t unlocked[MAXUNLOCKABLES / 8];
	P_ReadBytes(save, unlocked, sizeof(unlocked));
	const uint8_t encore = P_ReadU8(save);
	const uint8_t musrng = P_ReadU8(save);
	// The map, types, slots and unlocks are held in locals up to here. If one is refused, the
	// values of the running game are still in place.
	if ((state != GS_LEVEL && state != GS_WAITINGPLAYERS) || type < 0 || type >= numgametypes || lasttype < 0 ||
		lasttype >= numgametypes)
		save->failed = true;
	if (BlockFailed(save, "Misc"))
		return false;
	gamemap = map;
	G_SetGamestate(static_cast<gamestate_t>(state));
	gametype = type;
	g_lastgametype = lasttype;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		playeringame[i] = (ingame >> i) & 1;
	for (int32_t i = 0; i < MAXUNLOCKABLES; i++)
		netUnlocked[i] = (unlocked[i / 8] >> (i % 8)) & 1;
	encoremode = encore != 0;
	mapmusrng = musrng;

	// The load is told neither map nor game type, so the globals above have to be set before it.
	// The rows below are read after it, which makes the server's values the last ones written to
	// those variables.
	if (!P_LoadLevel(true, reloading))
	{
		CONS_Alert(ALERT_ERROR, "Can't load the level!\n");
		return false;
	}

	// The result is not needed here: a refused row fails the buffer, and the test at the end of
	// the block reports it.
	ReadRows(save, kGlobals, kMiscTwo, std::size(kMiscTwo));
	if (P_ReadU8(save) == kPausedMark)
		paused = 1;
	ReadSchedule(save);
	cht_debug = P_ReadU32(save);
	return !BlockFailed(save, "Misc");
}

// Parties, round queue, vote --------------------------------------------------------

void ArchiveParties(savebuffer_t *save)
{
	P_WriteU32(save, ARCHIVEBLOCK_PARTIES);
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		// The number of members comes first, as parties differ in size. Only slots in the game are
		// written, so the reader must know playeringame here too.
		const uint8_t count = G_PartySize(i);
		P_WriteU8(save, count);
		for (int32_t k = 0; k < count; k++)
			P_WriteU8(save, G_PartyMember(i, k));
	}
}

bool UnArchiveParties(savebuffer_t *save)
{
	if (!ExpectBlock(save, ARCHIVEBLOCK_PARTIES, "Parties"))
		return false;
	// All parties are rebuilt before the first one is joined. Doing both in one loop would let the
	// reset of a later slot undo a party that an earlier slot had just joined.
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i])
		{
			G_DestroyParty(i);
			G_BuildLocalSplitscreenParty(i);
		}
	for (int32_t i = 0; i < MAXPLAYERS && !save->failed; i++)
	{
		if (!playeringame[i])
			continue;
		const uint8_t count = P_ReadU8(save);
		// Four is the most that fits splitscreenindex, whose accepted range is 0 to 3.
		if (count > 4)
			save->failed = true;
		for (int32_t k = 0; k < count && !save->failed; k++)
		{
			const uint8_t member = P_ReadU8(save);
			// The bound is tested before the lookup in playeringame. A read that failed but still
			// gave a plausible slot reaches the second test and joins nobody.
			if (member >= MAXPLAYERS || !playeringame[member])
				save->failed = true;
			else if (!save->failed)
				G_JoinParty(i, member);
		}
	}
	return !BlockFailed(save, "Parties");
}

void ArchiveRoundQueue(savebuffer_t *save)
{
	P_WriteU32(save, ARCHIVEBLOCK_ROUNDQUEUE);
	P_WriteU8(save, roundqueue.position);
	P_WriteU8(save, roundqueue.size);
	P_WriteU8(save, roundqueue.roundnum);
	for (int32_t i = 0; i < roundqueue.size && i < ROUNDQUEUE_MAX; i++)
	{
		const roundentry_t &entry = roundqueue.entries[i];
		P_WriteU8(save, static_cast<uint8_t>(entry.gametype));
		P_WriteU8(save, static_cast<uint8_t>(entry.encore));
		P_WriteU8(save, static_cast<uint8_t>(entry.rankgated));
		P_WriteU8(save, static_cast<uint8_t>(entry.replaced));
	}
}

bool UnArchiveRoundQueue(savebuffer_t *save)
{
	if (!ExpectBlock(save, ARCHIVEBLOCK_ROUNDQUEUE, "Round-queue"))
		return false;
	roundqueue = roundqueue_t{};
	roundqueue.position = P_ReadU8(save);
	roundqueue.size = P_ReadU8(save);
	roundqueue.roundnum = P_ReadU8(save);
	// Must be tested before the loop, because the size drives the index into entries. The queue is
	// emptied again so that no impossible size is left behind.
	if (roundqueue.size > ROUNDQUEUE_MAX)
	{
		CONS_Alert(ALERT_ERROR, "Bad $$$.sav at illegitimate roundqueue size\n");
		roundqueue = roundqueue_t{};
		return save->failed = true, false;
	}
	for (int32_t i = 0; i < roundqueue.size; i++)
	{
		roundentry_t &entry = roundqueue.entries[i];
		// The map is not part of the block, so the entry starts with 0 in its place.
		entry.mapnum = 0;
		entry.gametype = P_ReadU8(save);
		entry.encore = P_ReadU8(save);
		entry.rankgated = P_ReadU8(save);
		entry.replaced = P_ReadU8(save);
		if (entry.gametype >= numgametypes)
			save->failed = true;
	}
	if (!BlockFailed(save, "Round-queue"))
		return true;
	// Entries read before the failure are thrown away, so the queue is either complete or empty.
	roundqueue = roundqueue_t{};
	return false;
}

// Writes 255 for no player. ReadVotePlayerRef turns every number that is not a slot into
// kNoVotePlayer, so the two functions agree without sharing the 255, as long as MAXPLAYERS stays
// at or below it.
uint8_t VotePlayerRef(int32_t slot)
{
	return slot >= 0 && slot < MAXPLAYERS ? static_cast<uint8_t>(slot) : 255;
}

int32_t ReadVotePlayerRef(savebuffer_t *save)
{
	const uint8_t slot = P_ReadU8(save);
	return slot < MAXPLAYERS ? slot : kNoVotePlayer;
}

// The details follow only while a vote runs; the delay is written either way, so a save without a
// vote holds just the code word, a zero byte and the delay.
void ArchiveMidVote(savebuffer_t *save)
{
	P_WriteU32(save, ARCHIVEBLOCK_ZVOTE);
	P_WriteU8(save, g_midVote.active ? 1 : 0);
	if (g_midVote.active)
	{
		P_WriteU8(save, VotePlayerRef(g_midVote.caller));
		P_WriteU8(save, VotePlayerRef(g_midVote.victim));
		for (bool vote : g_midVote.votes)
			P_WriteU8(save, vote ? 1 : 0);
		P_WriteU8(save, static_cast<uint8_t>(g_midVote.type));
		P_WriteI32(save, g_midVote.variable);
		P_WriteU32(save, g_midVote.time);
		P_WriteU32(save, g_midVote.end);
		P_WriteU8(save, g_midVote.endVotes);
		P_WriteU8(save, g_midVote.endRequired);
	}
	P_WriteU32(save, g_midVote.delay);
}

// A vote of an unknown kind is dropped with its block's failure.
bool UnArchiveMidVote(savebuffer_t *save)
{
	if (!ExpectBlock(save, ARCHIVEBLOCK_ZVOTE, "Z-Vote"))
		return false;
	// Starts from a cleared vote, so when the save holds none, nothing of an earlier one remains.
	K_ResetMidVote();
	if (P_ReadU8(save) == 1)
	{
		g_midVote.active = true;
		g_midVote.caller = ReadVotePlayerRef(save);
		g_midVote.victim = ReadVotePlayerRef(save);
		for (bool &vote : g_midVote.votes)
			vote = P_ReadU8(save) != 0;
		g_midVote.type = P_ReadU8(save);
		g_midVote.variable = P_ReadI32(save);
		g_midVote.time = P_ReadU32(save);
		g_midVote.end = P_ReadU32(save);
		g_midVote.endVotes = P_ReadU8(save);
		g_midVote.endRequired = P_ReadU8(save);
		if (g_midVote.type >= MVT__MAX)
			save->failed = true;
	}
	g_midVote.delay = P_ReadU32(save);
	if (!BlockFailed(save, "Z-Vote"))
		return true;
	// The fields were filled as they were read and the vote was marked active, so it has to be
	// cleared again or it would run with unchecked contents.
	K_ResetMidVote();
	return false;
}

// Level blocks ---------------------------------------------------------------------

void ArchiveLevel(savebuffer_t *save)
{
	// Emptied first, so that entries from an earlier save or load do not mix with this one.
	colormaps.clear();
	ArchiveWorld(save);
	ArchivePolyobjs(save);
	ArchiveThinkers(save);
	ArchiveSpecials(save);
	ArchiveWaypoints(save);
}

bool UnArchiveLevel(savebuffer_t *save)
{
	// The same order as ArchiveLevel. The && ends at the first part that fails, so no later part
	// reads from a lost position.
	return UnArchiveWorld(save) && UnArchivePolyobjs(save) && UnArchiveThinkers(save) && UnArchiveSpecials(save) &&
		UnArchiveWaypoints(save);
}

// RNG, script banks and the last mark -----------------------------------------------

void ArchiveRandom(savebuffer_t *save)
{
	P_WriteU32(save, ARCHIVEBLOCK_RNG);
	// Each class sends two numbers, the seed it began with and its present state, and the loading
	// side sets both together.
	for (int32_t c = 0; c < PRNUMSYNCED; c++)
	{
		P_WriteU32(save, P_GetInitSeed(static_cast<randclass_t>(c)));
		P_WriteU32(save, P_GetRandSeed(static_cast<randclass_t>(c)));
	}
}

bool UnArchiveRandom(savebuffer_t *save)
{
	if (!ExpectBlock(save, ARCHIVEBLOCK_RNG, "RNG"))
		return false;
	uint32_t seeds[PRNUMSYNCED][2];
	// All seeds are read before the first is applied, so a block that is cut short leaves the
	// generators as they were.
	for (auto &pair : seeds)
	{
		pair[0] = P_ReadU32(save);
		pair[1] = P_ReadU32(save);
	}
	if (BlockFailed(save, "RNG"))
		return false;
	// Comes after the level and the scripts were loaded, so random numbers drawn by that work do
	// not shift the state taken from the server.
	for (int32_t c = 0; c < PRNUMSYNCED; c++)
		P_SetRandSeedNet(static_cast<randclass_t>(c), seeds[c][0], seeds[c][1]);
	return true;
}
} // namespace

void P_ArchiveLuabanksAndConsistency(savebuffer_t *save)
{
	// Drops only the zeros at the end: 7, 0, 5 followed by zeros gives a count of 3, and the
	// middle zero is kept. That takes 1 + 1 + 12 + 1 = 15 bytes, while all zeros leave the end
	// mark alone.
	int32_t count = NUM_LUABANKS;
	while (count > 0 && !luabanks[count - 1])
		count--;
	if (count)
	{
		P_WriteU8(save, kBanksMark);
		P_WriteU8(save, static_cast<uint8_t>(count));
		for (int32_t i = 0; i < count; i++)
			P_WriteI32(save, luabanks[i]);
	}
	P_WriteU8(save, kConsistencyMark);
}

bool P_UnArchiveLuabanksAndConsistency(savebuffer_t *save)
{
	const uint8_t mark = P_ReadU8(save);
	if (mark == kConsistencyMark && !save->failed)
		return true;
	if (mark != kBanksMark || save->failed)
	{
		// The backslashes keep the question marks and the bracket from being read as a trigraph.
		CONS_Alert(ALERT_ERROR, "Failed consistency check (?\?\?)\n");
		return false;
	}
	const uint8_t count = P_ReadU8(save);
	// Tested before the loop, as the array below has room for NUM_LUABANKS values and no more.
	if (count > NUM_LUABANKS)
	{
		CONS_Alert(ALERT_ERROR, "Corrupt Luabanks! (Too many banks in use)\n");
		return false;
	}
	// Values wait here until the end mark has been found, so a damaged tail does not alter
	// luabanks.
	int32_t banks[NUM_LUABANKS];
	for (int32_t i = 0; i < count; i++)
		banks[i] = P_ReadI32(save);
	if (P_ReadU8(save) != kConsistencyMark || save->failed)
	{
		CONS_Alert(ALERT_ERROR, "Corrupt Luabanks! (Failed consistency check)\n");
		return false;
	}
	std::memcpy(luabanks, banks, sizeof(int32_t) * count);
	return true;
}

bool P_SaveNetGame(savebuffer_t *save, bool resending)
{
	// Set only while the save is being written, for code that has no save parameter; null again
	// before returning.
	current_savebuffer = save;
	// The settings writer moves a copy of the position, which is taken over only when it succeeds.
	// A failure does not stop the function: the flag stays set and decides the result at the end.
	uint8_t *netvars = save->p;
	if (!netvars || !CV_SaveVars(&netvars, save->end, false))
		save->failed = true;
	else
		save->p = netvars;
	ArchiveMisc(save, resending);
	const bool inlevel = gamestate == GS_LEVEL;
	// Has to come before the end camera and the players, which are the first to write object
	// numbers.
	if (inlevel)
		NumberMobjs();
	netsavehooks.save_end_camera(save);
	P_WriteU32(save, inlevel ? MobjRef(*netsavehooks.end_camera_pan()) : 0);
	P_NetArchivePlayers(save);
	ArchiveParties(save);
	ArchiveRoundQueue(save);
	ArchiveMidVote(save);
	if (inlevel)
		ArchiveLevel(save);
	netsavehooks.acs_archive(save);
	netsavehooks.lua_archive(save, true);
	ArchiveRandom(save);
	P_ArchiveLuabanksAndConsistency(save);
	current_savebuffer = nullptr;
	return !save->failed;
}

namespace
{
bool LoadNetGame(savebuffer_t *save, bool reloading)
{
	// Gives the bytes it used, and 0 stands for failure. The settings are taken over before any
	// other block is looked at.
	const std::size_t netvars = CV_LoadNetVars(save->p, P_SaveBufferRemaining(save));
	if (!netvars)
	{
		CONS_Alert(ALERT_ERROR, "Bad $$$.sav at archive block net variables\n");
		return false;
	}
	save->p += netvars;
	if (!UnArchiveMisc(save, reloading))
		return false;
	netsavehooks.load_end_camera(save);
	// Outside a level nothing is relinked: the camera then follows nothing.
	const uint32_t pan = P_ReadU32(save);
	// Only the number is parked here, since the level's objects come later in the save.
	// kNoPlayerRef makes a missing target show under this name without a player.
	PendMobj(netsavehooks.end_camera_pan(), gamestate == GS_LEVEL ? pan : 0, "g_endcam.panMobj", kNoPlayerRef);
	if (!P_NetUnArchivePlayers(save) || !UnArchiveParties(save) || !UnArchiveRoundQueue(save) ||
		!UnArchiveMidVote(save))
		return false;
	// The misc block has already set the game state, so this agrees with the inlevel test of the
	// writer.
	if (gamestate == GS_LEVEL)
	{
		if (!UnArchiveLevel(save))
			return false;
		// The earliest point at which both the objects and the waypoints are back. The script
		// blocks after it already see whole pointers.
		netsave::Relink();
	}
	netsavehooks.acs_unarchive(save);
	if (save->failed)
		return false; // the script block told why
	netsavehooks.lua_unarchive(save, true);
	if (netsave::BlockFailed(save, "script data"))
		return false;
	return UnArchiveRandom(save) && P_UnArchiveLuabanksAndConsistency(save);
}
} // namespace

// Frames the load so that both lists of parked addresses are empty before and after it, however it
// ends. Nothing is rolled back: after false the settings, the level or some players may already be
// the new ones, and the caller must not play on from that state.
bool P_LoadNetGame(savebuffer_t *save, bool reloading)
{
	current_savebuffer = save;
	pendingrefs.clear();
	pendingwaypoints.clear();
	ClearLevelPending();
	const bool loaded = save->p && LoadNetGame(save, reloading);
	pendingrefs.clear();
	pendingwaypoints.clear();
	ClearLevelPending();
	current_savebuffer = nullptr;
	return loaded;
}
