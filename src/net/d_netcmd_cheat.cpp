// The cheat net command.
#include "net/d_netcmd_cheat.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "core/m_misc.h"
#include "game/g_demo.h"
#include "game/g_party.h"
#include "info/sfx_numbers.h"
#include "io/bytereader.h"
#include "net/d_netcmd_game.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"

// The hooks start out null, and the code here tests each one before calling it.
cheat_hooks_t cheat_hooks = {};

const std::vector<uint8_t> &D_CheatArgumentWidths(int32_t kind)
{
	// The byte width of each argument, indexed by cheat number, so the order must follow the
	// enumeration. D_Cheat packs and Got_Cheat unpacks by this table; {1, 2} means two arguments
	// in three bytes. No row may have more than three entries, the size of both args arrays.
	static const std::vector<uint8_t> widths[NUMBER_OF_CHEATS] = {{}, {}, {4, 4, 4}, {1}, {1}, {4}, {}, {4}, {4, 4, 4},
		{4, 4, 4}, {4}, {1, 1}, {4}, {4}, {4}, {1, 2}, {2}, {}};
	// An unknown number gets an empty list, so no arguments are read for it.
	static const std::vector<uint8_t> none;
	return kind >= 0 && kind < NUMBER_OF_CHEATS ? widths[kind] : none;
}

namespace
{
// Fixed-point scales, with 65536 as 1.0: about 0.01 to exactly 100.
constexpr fixed16_t kMinCheatScale = 655, kMaxCheatScale = 6553600;
// The last of the 16 player slots.
constexpr uint8_t kMaxCheatTarget = 15;

// The name "debugitem" gives the item.
const char *ItemName(int32_t item)
{
	// The table ends at an entry with a null name. A value it lacks gives an empty text.
	for (const CV_PossibleValue_t *entry = kartdebugitem_cons_t; entry->name; entry++)
		if (entry->value == item)
			return entry->name;
	return "";
}

// The camera a cheat of the player moves instead of the player, or none.
camera_t *CheatCamera(uint8_t playernum)
{
	// In a replay only the first camera can be moved, and only while it is free.
	if (demo.playback)
		return camera[0].freecam ? &camera[0] : nullptr;
	if (!G_IsPartyLocal(playernum))
		return nullptr;
	// A party position beyond the last view is held to the last one, so the camera index stays in
	// range.
	const int32_t view = std::min<int32_t>(G_PartyPosition(playernum), NUMLOCALVIEWS - 1);
	camera_t *cam = &camera[view];
	if (cam->freecam)
		return cam;
	// A spectator's own view flies like a free camera, unless the director is showing it another racer.
	const bool directed = cheat_hooks.director_available && cheat_hooks.director_available(static_cast<uint8_t>(view));
	return playernum < MAXPLAYERS && players[playernum].spectator && !directed ? cam : nullptr;
}

bool MoveCamera(camera_t *cam, int32_t kind, const int32_t *args)
{
	// True means that the cheat was spent on the camera and D_Cheat sends nothing. Other kinds
	// give false and go on to the cheat check.
	switch (kind)
	{
	case CHEAT_ANGLE: cam->angle = static_cast<binangle_t>(args[0]); return true;
	case CHEAT_TELEPORT: cam->x = args[0], cam->y = args[1], cam->z = args[2]; return true;
	case CHEAT_RELATIVE_TELEPORT: cam->x += args[0], cam->y += args[1], cam->z += args[2]; return true;
	default: return false;
	}
}

// Whole units and the trimmed fraction of a fixed-point value.
std::string FixedText(fixed16_t value)
{
	char text[48];
	std::snprintf(text, sizeof text, "%d%s", value / FRACUNIT, M_Ftrim(value / 65536.0));
	return text;
}

void Teleport(player_t *player, mobj_t *mo, const uint32_t *args, bool relative, char *text, size_t size)
{
	fixed16_t x = static_cast<fixed16_t>(args[0]), y = static_cast<fixed16_t>(args[1]),
			  z = static_cast<fixed16_t>(args[2]);
	// The text is made before the player's position is added, so a relative teleport reports the
	// distance and not the place reached. It is also written when there is no object to move.
	std::snprintf(text, size, "%s %s, %s, %s", relative ? "relative teleport by" : "teleport to", FixedText(x).c_str(),
		FixedText(y).c_str(), FixedText(z).c_str());
	if (!mo)
		return;
	if (relative)
		x += mo->x, y += mo->y, z += mo->z;
	P_MapStart();
	P_SetOrigin(mo, x, y, z);
	P_MapEnd();
	player->pflags |= PF_TRUSTWAYPOINTS;
	player->bigwaypointgap = 0;
	if (mobj_hooks.start_sound)
		mobj_hooks.start_sound(mo, sfx_mixup);
}

// Applies a legal cheat and gives the cheater warning's text.
void Apply(player_t *player, int32_t kind, const uint32_t *args, char *text, size_t size)
{
	// A removed object counts as none. The cases below test mo before using it, and the warning
	// text is made either way.
	mobj_t *mo = player->mo && !P_MobjWasRemoved(player->mo) ? player->mo : nullptr;
	switch (kind)
	{
	case CHEAT_NOCLIP:
	{
		bool on = true;
		if (mo)
		{
			mo->flags ^= MF_NOCLIP;
			// A spectator's height clipping is toggled along with the normal clipping.
			if (player->spectator)
				mo->flags ^= MF_NOCLIPHEIGHT;
			on = (mo->flags & MF_NOCLIP) != 0;
		}
		std::snprintf(text, size, "noclip %s", on ? "on" : "off");
		break;
	}
	case CHEAT_GOD:
		player->pflags ^= PF_GODMODE;
		std::snprintf(text, size, "GOD MODE %s", (player->pflags & PF_GODMODE) ? "ON" : "OFF");
		break;
	case CHEAT_SAVECHECKPOINT:
		// The position is kept in fixed point, while the text shows whole map units.
		player->respawn.pointx = static_cast<fixed16_t>(args[0]);
		player->respawn.pointy = static_cast<fixed16_t>(args[1]);
		player->respawn.pointz = static_cast<fixed16_t>(args[2]);
		player->tempcheckpoint = true;
		std::snprintf(text, size, "temporary checkpoint created at %d, %d, %d",
			static_cast<fixed16_t>(args[0]) / FRACUNIT, static_cast<fixed16_t>(args[1]) / FRACUNIT,
			static_cast<fixed16_t>(args[2]) / FRACUNIT);
		break;
	case CHEAT_RINGS:
	case CHEAT_LIVES:
	case CHEAT_SPHERES:
	{
		// The arguments arrive as unsigned bytes, and the narrow cast brings the sign back: the
		// byte 0xFF means -1. Spheres have two bytes, the other two kinds one.
		const int32_t amount = kind == CHEAT_SPHERES ? static_cast<int16_t>(args[0]) : static_cast<int8_t>(args[0]);
		// The count is zeroed and then given through the normal function, so the amount replaces
		// the old count rather than adding to it, and that function's own rules still apply.
		if (kind == CHEAT_RINGS)
			player->rings = 0, P_GivePlayerRings(player, amount);
		else if (kind == CHEAT_LIVES)
			player->lives = 0, P_GivePlayerLives(player, amount);
		else
			player->spheres = 0, P_GivePlayerSpheres(player, amount);
		std::snprintf(text, size, "%s = %d",
			kind == CHEAT_RINGS       ? "rings"
				: kind == CHEAT_LIVES ? "lives"
									  : "spheres",
			amount);
		break;
	}
	case CHEAT_SCALE:
	{
		// An argument of 0 becomes 655. Only the target scale is set here, not the current one.
		const fixed16_t scale = std::clamp(static_cast<fixed16_t>(args[0]), kMinCheatScale, kMaxCheatScale);
		if (mo)
			mo->destscale = scale;
		std::snprintf(text, size, "scale = %s", FixedText(scale).c_str());
		break;
	}
	case CHEAT_FLIP:
		if (mo)
			mo->flags2 ^= MF2_OBJECTFLIP;
		std::snprintf(text, size, "invert gravity");
		break;
	case CHEAT_HURT:
		if (mo)
		{
			// This object must stay alive across the damage call, so the two lines belong in the
			// same block.
			const P_SavedTryMove saved; // a death moves objects (the wreck's burst) outside the level's moves
			P_DamageMobj(mo, nullptr, nullptr, static_cast<int32_t>(args[0]), 0);
		}
		std::snprintf(text, size, "%d damage to me", static_cast<int32_t>(args[0]));
		break;
	case CHEAT_RELATIVE_TELEPORT:
	case CHEAT_TELEPORT: Teleport(player, mo, args, kind == CHEAT_RELATIVE_TELEPORT, text, size); break;
	case CHEAT_DEVMODE:
		cht_debug = args[0];
		std::snprintf(text, size, "devmode %x", args[0]);
		break;
	case CHEAT_GIVEITEM:
	{
		// The old items and a running roulette go before the new item is written, so neither is
		// left beside it.
		if (cheat_hooks.strip_items)
			cheat_hooks.strip_items(player);
		if (inter_hooks.stop_roulette)
			inter_hooks.stop_roulette(player);
		// Items end at 23, just below the value GiveValue uses for no match. An amount of 0 takes
		// the items away.
		player->itemtype = std::clamp<int32_t>(static_cast<int8_t>(args[0]), -1, 23);
		player->itemamount = static_cast<uint8_t>(args[1]);
		if (player->itemamount == 0)
			std::snprintf(text, size, "delete my items");
		else
			std::snprintf(text, size, "give item %s x%d", ItemName(player->itemtype), player->itemamount);
		break;
	}
	case CHEAT_SCORE:
		player->roundscore = args[0];
		std::snprintf(text, size, "score = %u", args[0]);
		break;
	case CHEAT_ANGLE:
		P_SetPlayerAngle(player, args[0]);
		std::snprintf(text, size, "angle = %s", FixedText(AngleFixed(args[0])).c_str());
		break;
	case CHEAT_RESPAWNAT:
		// The respawn itself follows the cheater warning.
		std::snprintf(text, size, "respawnat %d", static_cast<int32_t>(args[0]));
		break;
	case CHEAT_GIVEPOWERUP:
	{
		// This kind is the power-up and hides the cheat's number inside the block. Values above 37
		// are held to 37, and the duration has 16 bits, so at most 65535 tics.
		const int32_t kind = std::min<int32_t>(static_cast<uint8_t>(args[0]), 37);
		if (inter_hooks.give_powerup)
			inter_hooks.give_powerup(player, kind, static_cast<uint16_t>(args[1]));
		std::snprintf(text, size, "give powerup %s %d tics", ItemName(kind), static_cast<uint16_t>(args[1]));
		break;
	}
	case CHEAT_FREEZE:
	{
		// The old state is read first, because the text names the new one.
		const bool was = P_FreezeCheat();
		P_SetFreezeCheat(!was);
		std::snprintf(text, size, "freeze %s", was ? "off" : "on");
		break;
	}
	default: break;
	}
}
} // namespace

void D_Cheat(uint8_t playernum, int32_t kind, ...)
{
	// The table also says how many variable arguments are read. A caller must pass at least that
	// many, each as a 32-bit int; fewer would be undefined behaviour.
	const std::vector<uint8_t> &widths = D_CheatArgumentWidths(kind);
	int32_t args[3] = {};
	va_list list;
	va_start(list, kind);
	for (size_t i = 0; i < widths.size(); i++)
		args[i] = va_arg(list, int32_t);
	va_end(list);
	// This comes before the cheat check, so a free camera can be moved with cheats off, and the
	// move stays on this machine.
	if (camera_t *cam = playernum < MAXPLAYERS ? CheatCamera(playernum) : nullptr; cam && MoveCamera(cam, kind, args))
		return;
	if (!CV_CheatsEnabled())
	{
		CONS_Printf("This cannot be used without cheats enabled.\n");
		return;
	}
	// During a replay nothing is sent. Only the debug flags change, and only locally.
	if (demo.playback)
	{
		if (kind == CHEAT_DEVMODE)
			cht_debug = static_cast<uint32_t>(args[0]);
		return;
	}
	// The payload is the target, the cheat and then each argument with its low byte first. 1050 in
	// two bytes becomes 0x1A, 0x04. Bits above an argument's width are dropped, so 300 in one byte
	// arrives as 44.
	std::vector<uint8_t> payload = {playernum, static_cast<uint8_t>(kind)};
	for (size_t i = 0; i < widths.size(); i++)
		for (uint8_t b = 0; b < widths[i]; b++)
			payload.push_back(static_cast<uint8_t>(static_cast<uint32_t>(args[i]) >> (8 * b)));
	// Sent on behalf of local player 0 whichever player is meant, which is why the target is in
	// the payload and Got_Cheat compares machines rather than players.
	SendNetXCmdForPlayer(0, XD_CHEAT, payload.data(), payload.size());
}

void Got_Cheat(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const uint8_t target = in.u8();
	const uint8_t kind = in.u8();
	const std::vector<uint8_t> &widths = D_CheatArgumentWidths(kind);
	uint32_t args[3] = {};
	// The widths come from the same table the sender used. The cursor is moved on before the
	// checks, so a refused cheat does not upset the commands after it.
	for (size_t i = 0; i < widths.size(); i++)
		args[i] = in.little(widths[i]);
	*p = in.cursor();
	// A machine cheats only for its own players: the target plays on the sender's node.
	if (!in.ok() || kind >= NUMBER_OF_CHEATS || !CV_CheatsEnabled() || target > kMaxCheatTarget || playernum < 0 ||
		playernum >= MAXPLAYERS || (netgame && !D_SameMachine(playernum, target)))
	{
		// The sender's number may itself be the fault, so the name is read only when the number is
		// in range.
		const char *name = playernum >= 0 && playernum < MAXPLAYERS ? player_names[playernum] : "";
		CONS_Alert(ALERT_WARNING, "Illegal cheat command received from %s\n", name);
		return;
	}
	char text[128] = "";
	Apply(&players[target], kind, args, text, sizeof text);
	// The item and power-up cheats are announced in the sender's name, the others in the target's.
	// The two can differ when several players share a machine.
	const bool bysender = kind == CHEAT_GIVEITEM || kind == CHEAT_GIVEPOWERUP;
	CV_CheaterWarning(static_cast<uint8_t>(bysender ? playernum : target), text);
	if (kind == CHEAT_RESPAWNAT && cheat_hooks.respawn_at)
		cheat_hooks.respawn_at(&players[target], static_cast<int32_t>(args[0]));
}

namespace
{
// Values below 24 are items, 24 to 31 count as no match, and 32 and up are power-ups.
constexpr int32_t kNoItemMatch = 24, kFirstPowerUp = 32, kDefaultPowerUpTics = 1050;

// The "debugitem" value the text names, or kNoItemMatch; a text no name completes lists the names holding it.
int32_t GiveValue(const char *text)
{
	// A text that starts with a digit or a minus sign is read as a number and skips the name
	// search.
	if ((text[0] >= '0' && text[0] <= '9') || text[0] == '-')
		return std::atoi(text);
	const char *completed = text;
	int32_t value = kNoItemMatch;
	if (CV_CompleteValue(&cv_kartdebugitem, &completed, &value))
		return value;
	// The failed completion was handed the address of value, so it is set again before the search.
	value = kNoItemMatch;
	CONS_Printf("\x83"
				"Autocomplete:\n");
	// If several names hold the text, all are printed and the last one's value is returned, so the
	// item is still given.
	for (const CV_PossibleValue_t *entry = kartdebugitem_cons_t; entry->name; entry++)
		if (nongnu_strcasestr(entry->name, text))
		{
			CONS_Printf("\x83\t%s\n", entry->name);
			value = entry->value;
		}
	return value;
}
} // namespace

void Command_ZudaGiveItem_f()
{
	const char *name = COM_Argv(0);
	const char last = name[0] ? name[std::strlen(name) - 1] : 0;
	// The command's own last character picks the local player: '3' gives '3' - '1' = 2, the third.
	// Any other ending means the first.
	const int32_t local = last >= '2' && last <= '4' ? last - '1' : 0;
	if (!CV_CheatsEnabled())
	{
		CONS_Printf("This cannot be used without cheats enabled.\n");
		return;
	}
	if (COM_Argc() < 2)
	{
		CONS_Printf("give <item> [amount]: Give yourself an item\n");
		return;
	}
	const int32_t value = GiveValue(COM_Argv(1));
	// Without an amount, a power-up lasts the default time and an item comes once. Item 0 gets the
	// amount 0, which Apply treats as deleting the items.
	const bool amountgiven = COM_Argc() > 2;
	const uint8_t player = static_cast<uint8_t>(g_localplayers[local]);
	// The highest range is tested first, since power-up values are also above the no-match value.
	// Negative numbers fall through to the item branch.
	if (value >= kFirstPowerUp)
		D_Cheat(player, CHEAT_GIVEPOWERUP, value, amountgiven ? std::atoi(COM_Argv(2)) : kDefaultPowerUpTics);
	else if (value >= kNoItemMatch)
		CONS_Alert(ALERT_WARNING, "No item matches '%s'\n", COM_Argv(1));
	else
		D_Cheat(player, CHEAT_GIVEITEM, value, amountgiven ? std::atoi(COM_Argv(2)) : value == 0 ? 0 : 1);
}
