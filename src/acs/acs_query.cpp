// The call-functions that answer a script's questions about the round and
// about the player who started it. None changes the game; each pushes one
// word. Without an activator player the answer is 0 (PlayerNumber: -1).
#include <algorithm>
#include <cctype>
#include <string>

#include "acs/acs_callfunc.h"
#include "acs/acs_environment.h"
#include "acs/acs_thread.h"
#include "console/console.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/m_cond.h"
#include "info/info_gametypes.h"
#include "kart/k_color.h"
#include "kart/k_zuda_position.h"
#include "math/m_random.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "race/k_battle.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/p_specials.h"

namespace yrvo::acs
{

namespace
{

// Both draws in CallFunc_Random use this class, so changing the value moves them together.
constexpr randclass_t kScriptRandomClass = 2;

const player_t *ActivatorPlayer(vm::Thread *thread)
{
	return GameThread(thread).info.player();
}

// Pushes a query of the activator's player, or 0 without one.
template <typename F>
bool PushPlayerValue(vm::Thread *thread, F &&value)
{
	// The lambda runs only when there is a player, so it may dereference its argument freely. Any
	// narrowing it does, such as to a signed byte, happens before the widening to int32_t here.
	const player_t *player = ActivatorPlayer(thread);
	thread->push(player ? static_cast<int32_t>(value(*player)) : 0);
	return false;
}

// Returning false here lets a call-function push its word and end in one statement. In this
// program the functions that put the thread into a wait return true instead.
bool Push(vm::Thread *thread, int32_t value)
{
	thread->push(value);
	return false;
}

// An index outside the colour table yields an empty name instead of a read past skincolors.
const char *ColorName(int32_t color)
{
	return color >= 0 && color < numskincolors ? skincolors[color].name : "";
}

// Byte by byte up to the first terminator, each byte a signed number after the fold.
template <typename Fold>
int32_t CompareTexts(const std::string &a, const std::string &b, Fold &&fold)
{
	// The loop needs no length check: c_str() ends in a terminator, and at the end of the shorter
	// text the bytes either differ or are both 0. For "ab" against "abc", index 2 compares 0 with
	// 99 and gives -1.
	for (std::size_t i = 0;; i++)
	{
		// The cast to int8_t gives the same order whether or not plain char is signed. Bytes from
		// 0x80 up turn negative and sort below the terminator: "a" against "a" followed by 0xE9
		// compares 0 with -23 and gives 1.
		const int8_t x = static_cast<int8_t>(fold(a.c_str()[i])), y = static_cast<int8_t>(fold(b.c_str()[i]));
		if (x != y)
			return x < y ? -1 : 1;
		if (x == 0)
			return 0;
	}
}

} // namespace

bool CallFunc_Random(vm::Thread *thread, const int32_t *args, uint32_t)
{
	// The size is worked out in unsigned arithmetic because the signed difference could overflow.
	// From the lowest to the highest int32_t it is 0xFFFFFFFF, and adding 1 wraps to 0.
	const int32_t low = args[0], high = args[1];
	// A range whose size wraps to 0 in 32 bits covers every number: a whole draw.
	if (static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1u == 0u)
		return Push(thread, static_cast<int32_t>(P_Random(kScriptRandomClass)));
	return Push(thread, P_RandomRange(kScriptRandomClass, low, high));
}

bool CallFunc_PlayerCount(vm::Thread *thread, const int32_t *, uint32_t)
{
	// Bots are counted here, unlike in CallFunc_PodiumPosition; spectators are left out in both.
	int32_t count = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		count += playeringame[i] && players[i].spectator != 1;
	return Push(thread, count);
}

bool CallFunc_GameType(vm::Thread *thread, const int32_t *, uint32_t)
{
	return Push(thread, gametype);
}

bool CallFunc_GameSpeed(vm::Thread *thread, const int32_t *, uint32_t)
{
	return Push(thread, gamespeed);
}

bool CallFunc_Timer(vm::Thread *thread, const int32_t *, uint32_t)
{
	return Push(thread, static_cast<int32_t>(leveltime));
}

bool CallFunc_IsNetworkGame(vm::Thread *thread, const int32_t *, uint32_t)
{
	return Push(thread, netgame ? 1 : 0);
}

bool CallFunc_PlayerTeam(vm::Thread *thread, const int32_t *, uint32_t)
{
	return PushPlayerValue(thread, [](const player_t &p) { return static_cast<uint8_t>(p.ctfteam); });
}

bool CallFunc_PlayerRings(vm::Thread *thread, const int32_t *, uint32_t)
{
	// The index range and the table entry are checked before the rules are read, so a game type
	// without an entry counts as one without spheres.
	const bool spheres = gametype >= 0 && gametype < numgametypes && gametypes[gametype] &&
		(gametypes[gametype]->rules & GTR_SPHERES);
	// The count passes through a signed byte, so a negative ring count such as -5 reaches the
	// script as -5.
	return PushPlayerValue(thread,
		[spheres](const player_t &p) { return static_cast<int8_t>(spheres ? p.spheres : p.rings); });
}

bool CallFunc_PlayerScore(vm::Thread *thread, const int32_t *, uint32_t)
{
	return PushPlayerValue(thread, [](const player_t &p) { return p.roundscore; });
}

bool CallFunc_PlayerNumber(vm::Thread *thread, const int32_t *, uint32_t)
{
	// The distance from the start of players is the slot number. Slot 0 is a real player, so
	// "nobody" needs -1.
	const player_t *player = ActivatorPlayer(thread);
	return Push(thread, player ? static_cast<int32_t>(player - players) : -1);
}

bool CallFunc_ActivatorTID(vm::Thread *thread, const int32_t *, uint32_t)
{
	// This asks for the activating object, not its player, so an object without a player still
	// reports its tid.
	const mobj_t *mo = GameThread(thread).info.presentObject();
	return Push(thread, mo ? mo->tid : 0);
}

bool CallFunc_strcmp(vm::Thread *thread, const int32_t *args, uint32_t)
{
	const std::string a(thread->stringText(args[0])), b(thread->stringText(args[1]));
	return Push(thread, CompareTexts(a, b, [](char c) { return c; }));
}

bool CallFunc_strcasecmp(vm::Thread *thread, const int32_t *args, uint32_t)
{
	// std::tolower is undefined for negative values other than EOF, hence the step through
	// unsigned char. Folding back to char keeps the signed byte order of CallFunc_strcmp.
	const std::string a(thread->stringText(args[0])), b(thread->stringText(args[1]));
	return Push(thread,
		CompareTexts(a, b, [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }));
}

bool CallFunc_HaveUnlockableTrigger(vm::Thread *thread, const int32_t *args, uint32_t)
{
	// The range check keeps the shift below within 0 to 31. An argument of -1 becomes 255 and is
	// turned away with the message.
	const uint8_t trigger = static_cast<uint8_t>(args[0]);
	if (trigger >= 32)
	{
		CONS_Printf("Bad unlockable trigger ID %d\n", trigger);
		return Push(thread, 0);
	}
	return PushPlayerValue(thread,
		[trigger](const player_t &p) { return (p.roundconditions.triggers >> trigger) & 1; });
}

bool CallFunc_HaveUnlockable(vm::Thread *thread, const int32_t *args, uint32_t)
{
	// As unsigned, a negative ID becomes a huge number, so one comparison rejects both ends. The
	// activator plays no part in this answer.
	if (static_cast<uint32_t>(args[0]) >= MAXUNLOCKABLES)
	{
		CONS_Printf("Bad unlockable ID %d\n", args[0]);
		return Push(thread, 0);
	}
	return Push(thread, M_CheckNetUnlockByID(args[0]) ? 1 : 0);
}

bool CallFunc_PlayerSkin(vm::Thread *thread, const int32_t *, uint32_t)
{
	const player_t *player = ActivatorPlayer(thread);
	// The skin index is checked before it reaches skins; a bad one gives the same plain 0 as
	// having no player.
	if (!player || player->skin < 0 || player->skin >= numskins)
		return Push(thread, 0);
	return Push(thread, StringValue(skins[player->skin].name));
}

bool CallFunc_GetObjectDye(vm::Thread *thread, const int32_t *, uint32_t)
{
	const mobj_t *mo = GameThread(thread).info.presentObject();
	// A player's dye takes precedence over the object's own colour. Without an object, colour 0 is
	// looked up like any other, so a string value is still pushed.
	const int32_t color = !mo ? 0 : mo->player ? mo->player->dye : mo->color;
	return Push(thread, StringValue(ColorName(color)));
}

bool CallFunc_PlayerEmeralds(vm::Thread *thread, const int32_t *, uint32_t)
{
	return PushPlayerValue(thread, [](const player_t &p) { return K_NumEmeralds(&p); });
}

bool CallFunc_PlayerLap(vm::Thread *thread, const int32_t *, uint32_t)
{
	return PushPlayerValue(thread, [](const player_t &p) { return p.laps; });
}

bool CallFunc_LowestLap(vm::Thread *thread, const int32_t *, uint32_t)
{
	return Push(thread, P_FindLowestLap());
}

bool CallFunc_EncoreMode(vm::Thread *thread, const int32_t *, uint32_t)
{
	return Push(thread, encoremode ? 1 : 0);
}

bool CallFunc_PrisonBreak(vm::Thread *thread, const int32_t *, uint32_t)
{
	return Push(thread, battleprisons ? 1 : 0);
}

bool CallFunc_TimeAttack(vm::Thread *thread, const int32_t *, uint32_t)
{
	return Push(thread, modeattacking != 0 ? 1 : 0);
}

bool CallFunc_GrandPrix(vm::Thread *thread, const int32_t *, uint32_t)
{
	return Push(thread, grandprixinfo.gp ? 1 : 0);
}

bool CallFunc_GetGrabbedSprayCan(vm::Thread *thread, const int32_t *, uint32_t)
{
	// Map numbers start at 1 and mapheaderinfo at 0, so both bounds must hold before gamemap - 1
	// is used as an index.
	if (netgame || gamemap < 1 || gamemap > basenummapheaders || !gamedata || !mapheaderinfo[gamemap - 1])
		return Push(thread, 0);
	const uint16_t can = mapheaderinfo[gamemap - 1]->spraycancache;
	if (can < gamedata->spraycancount && gamedata->spraycans)
		return Push(thread, StringValue(ColorName(gamedata->spraycans[can].col)));
	// Reached when the map's index points at no can. The first test matters with no cans at all,
	// where 0 >= 0 would otherwise report completion.
	if (gamedata->spraycancount && gamedata->grabbedcancount >= gamedata->spraycancount)
		return Push(thread, StringValue("_Completed"));
	return Push(thread, 0);
}

bool CallFunc_PlayerBot(vm::Thread *thread, const int32_t *, uint32_t)
{
	return PushPlayerValue(thread, [](const player_t &p) { return p.bot ? 1 : 0; });
}

bool CallFunc_PositionStart(vm::Thread *thread, const int32_t *, uint32_t)
{
	// With starttime 100 the answer is 1 up to tic 99 and 0 from tic 100 on.
	return Push(thread, starttime != 0 && leveltime < starttime ? 1 : 0);
}

bool CallFunc_FreePlay(vm::Thread *thread, const int32_t *, uint32_t)
{
	return Push(thread, M_NotFreePlay() ? 0 : 1);
}

bool CallFunc_CheckTutorialChallenge(vm::Thread *thread, const int32_t *, uint32_t)
{
	// Only 1 and 2 get past this test, so the choice below needs just two names.
	if (netgame || (tutorialchallenge != 1 && tutorialchallenge != 2))
		return Push(thread, 0);
	return Push(thread, StringValue(tutorialchallenge == 1 ? "Failed" : "Active"));
}

bool CallFunc_PlayerLosing(vm::Thread *thread, const int32_t *, uint32_t)
{
	return PushPlayerValue(thread, [](const player_t &p) { return K_IsPlayerLosing(&p) ? 1 : 0; });
}

bool CallFunc_PlayerExiting(vm::Thread *thread, const int32_t *, uint32_t)
{
	return PushPlayerValue(thread, [](const player_t &p) { return p.exiting != 0 ? 1 : 0; });
}

bool CallFunc_PodiumPosition(vm::Thread *thread, const int32_t *, uint32_t)
{
	// The lowest position among human players who are not spectating, whoever the activator is.
	// With humans at 3 and 5 and a bot at 1 the result is 3; with no such human it stays
	// MAXPLAYERS.
	int32_t best = MAXPLAYERS;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && players[i].spectator != 1 && !players[i].bot)
			best = std::min<int32_t>(best, players[i].position);
	return Push(thread, best);
}

} // namespace yrvo::acs
