// The round's start: bulbs, intro and start times, duel mode and the limits;
// the rule tests around them, the per-view hiding flags and the item cooldowns.
#include "kart/k_zuda_round.h"

#include <algorithm>
#include <iterator>

#include "console/console.h"
#include "console/cvar_table.h"
#include "info/info_gametypes.h"
#include "math/m_random.h"
#include "net/d_netxcmd.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/g_level_tic.h"
#include "game/m_cond.h"
#include "info/info.h"
#include "kart/k_collide.h"
#include "kart/k_zuda_position.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_rules.h"
#include "kart/k_zuda_trails.h"
#include "playsim/d_player.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_mobj.h"
#include "sdl/i_system.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "kart/k_zuda.h"

int32_t bombflashtimer = 0;

namespace
{

// One slot for each item kind from 1 up, kind k at index k - 1; kind 0 has none.
int32_t itemCooldowns[NUMKARTITEMS - 1];

bool PrisonBreak()
{
	return gameflowhooks.prison_break && gameflowhooks.prison_break();
}

bool SpecialStageRules()
{
	return (gametyperules & GTR_CIRCUIT) && (gametyperules & GTR_CATCHER);
}

bool CanChangeRules()
{
	return gameflowhooks.can_change_rules && gameflowhooks.can_change_rules(true);
}

// Null when the gametype number is outside the table, so the limit functions test it before use.
const gametypedef_t *Gametype()
{
	return gametype >= 0 && gametype < numgametypes ? gametypes[gametype] : nullptr;
}

int32_t RacingPlayers()
{
	int32_t n = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		n += playeringame[i] && !players[i].spectator;
	return n;
}

// The countdown of a round with more than one racer.
void SetBulbs(bool &alone)
{
	// A positive debug setting stands in for the number of racers, so one player can see a full
	// field's countdown.
	const int32_t n = cv_kartdebugstart.value > 0 ? cv_kartdebugstart.value : RacingPlayers();
	// Fewer than two racers turn alone on for the caller, which passes it to battle_init, and
	// leave the bulbs and intro time as they were.
	if (alone || n < 2)
	{
		alone = true;
		return;
	}
	numbulbs = 5;
	rainbowstartavailable = true;
	inDuel = n == 2;
	if (n >= 3)
	{
		introtime = 113;
		// Three racers get 6 bulbs and eight get 11; the cap keeps the sum within a byte. A duel
		// stays at 5 bulbs with no intro time set here.
		numbulbs = static_cast<uint8_t>(std::min(n + 3, 255));
	}
}

} // namespace

// K_TimerInit relies on these values: it returns early on the podium and leaves the bulbs alone
// for a lone racer, so old ones would carry over into the new round.
int32_t K_TimerReset()
{
	introtime = starttime = 0;
	g_darkness = {};
	g_musicfade = {};
	numbulbs = 1;
	rainbowstartavailable = false;
	inDuel = false;
	linecrossed = 0;
	g_pointlimit = 0;
	timelimitintics = extratimeintics = secretextratime = 0;
	return 0;
}

// The order matters: SetBulbs settles alone, inDuel and introtime, which the start time,
// battle_init and the duel items then use. The debug and time-attack overrides follow the normal
// start time so that they win.
void K_TimerInit()
{
	bool alone = modeattacking || (grandprixinfo.gp && grandprixinfo.eventmode != GPEVENT_NONE);
	if (K_InPodium())
		return;
	const bool bossintro = racehooks.boss_intro && racehooks.boss_intro();
	if ((gametyperules & GTR_CIRCUIT) && (gametyperules & GTR_ROLLINGSTART))
		K_ZudaSound(nullptr, "s25f", 255);
	else if (skipstats && !bossintro)
		K_ZudaSound(nullptr, "s26c", 255);

	// Special stages and boss intros skip the bulbs, so starttime is not worked out for them here.
	if (SpecialStageRules())
	{
		if (racehooks.init_special_stage)
			racehooks.init_special_stage();
	}
	else if (!bossintro)
	{
		SetBulbs(alone);
		starttime = introtime;
		// With three racers this is 113 + 6 * bulbtime + 175 tics.
		if (!(gametyperules & GTR_NOPOSITION))
			starttime += numbulbs * bulbtime + 175;
	}
	// A setting of 0 drops the countdown for everyone, -1 only in free play.
	if (cv_kartdebugstart.value == 0 || (cv_kartdebugstart.value == -1 && !M_NotFreePlay()))
		starttime = introtime = 0;
	// Comes after the zeroing above, so a time attack keeps its 525 tics, 15 seconds at 35 tics a
	// second.
	if (G_TimeAttackStart())
		starttime = 525;

	K_SpawnRoundCapsules();
	if (racehooks.battle_init)
		racehooks.battle_init(alone);
	timelimitintics = K_TimeLimitForGametype();
	g_pointlimit = K_PointLimitForGametype();
	if (inDuel)
		K_SpawnDuelItems();
	K_PickPrisonTarget();
}

uint32_t K_TimeLimitForGametype()
{
	const gametypedef_t *def = Gametype();
	if (!(gametyperules & GTR_TIMELIMIT) || modeattacking || !def)
		return 0;
	// The gametype's limit is in minutes of 2100 tics: 3 minutes are 6300. A negative limit counts
	// as none.
	const uint32_t minutes = static_cast<uint32_t>(std::max(def->timelimit, 0)) * 2100u;
	if (CanChangeRules())
	{
		// The console variable is in seconds, unlike the gametype's minutes: 90 gives 3150 tics.
		// -1 leaves the choice to the gametype.
		if (cv_timelimit.value != -1)
			return static_cast<uint32_t>(std::max(cv_timelimit.value, 0)) * 35u;
		return PrisonBreak() ? 0 : minutes;
	}
	// Where the rules are fixed, prison break starts with 20 seconds, or 30 in a Grand Prix at
	// gamespeed 0.
	if (PrisonBreak())
		return grandprixinfo.gp && grandprixinfo.gamespeed == 0 ? 1050 : 700;
	return minutes;
}

int32_t K_PointLimitForGametype()
{
	const gametypedef_t *def = Gametype();
	if (!(gametyperules & GTR_POINTLIMIT) || !def || K_Cooperative())
		return 0;
	// A limit chosen by the players is returned as it is, without the additions and the cap below.
	if (CanChangeRules() && cv_pointlimit.value != -1)
		return cv_pointlimit.value;
	int32_t limit = def->pointlimit;
	constexpr uint32_t closecombat = GTR_BUMPERS | GTR_CLOSERPLAYERS | GTR_PAPERITEMS;
	// All three rules must be on. Each human racer then adds 3 points, bots none: a base of 3 with
	// three humans gives 12, with five it would be 18 and is cut to 16.
	if ((gametyperules & closecombat) == closecombat)
	{
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			if (playeringame[i] && !players[i].spectator && !players[i].bot)
				limit += 3;
		limit = std::min(limit, 16);
	}
	return limit;
}

bool K_TimeAttackRules()
{
	// Tested first, or a lone racer in a special stage would count as a time attack.
	if (SpecialStageRules())
		return false;
	if (modeattacking || PrisonBreak() || gametype == GT_TUTORIAL)
		return true;
	return RacingPlayers() <= 1;
}

bool K_CapsuleTimeAttackRules()
{
	switch (cv_capsuletest.value)
	{
	case 1: return false;
	case 2: return true;
	default: return K_TimeAttackRules();
	}
}

bool K_ThunderDome()
{
	return CanChangeRules() && cv_thunderdome.value;
}

uint32_t K_GetPlayerDontDrawFlag(const player_t *player)
{
	uint32_t flags = 0;
	// At most four views, so the shifted bit stays inside ZUDA_DONTDRAW. A player shown in views 0
	// and 2 gives 0x100000 | 0x400000 = 0x500000; one shown in no view gives 0.
	for (int32_t view = 0; view <= std::min<int32_t>(r_splitscreen, 3); view++)
		if (displayplayers[view] == player - players)
			flags |= ZUDA_DONTDRAWP1 << view;
	return flags;
}

void K_ReduceVFXForEveryone(mobj_t *mo)
{
	if (cv_reducevfx.value)
		mo->renderflags |= ZUDA_DONTDRAW;
}

namespace
{

// The cooldown slot of a roulette result, or none for a bad result.
int32_t *CooldownOf(int32_t result)
{
	// 0 passes quietly as no item; other values out of range are also reported. Callers must
	// expect null in both cases.
	if (result <= 0 || result >= NUMKARTRESULTS)
	{
		if (result != 0)
			CONS_Printf("ERROR: K_GetItemResultToItemType - Item roulette gave bad item (%d) :(\n", result);
		return nullptr;
	}
	if (result < NUMKARTITEMS)
		return &itemCooldowns[result - 1];
	// Multiple-item results share the slot of their single item, so a cooldown set for a triple
	// sneaker also holds for one sneaker. A new result of this sort needs a case here, or it ends
	// in the fatal error below.
	switch (result)
	{
	case KRITEM_DUALSNEAKER:
	case KRITEM_TRIPLESNEAKER:
	case KRITEM_TRIPLEBANANA:
	case KRITEM_TRIPLEZEDEROVO:
	case KRITEM_QUADZEDEROVO:
	case KRITEM_DUALJAWZ:
	case KRITEM_TRIPLEDERURIZE: return &itemCooldowns[K_ItemResultToType(result) - 1];
	default: I_Error("Bad item cooldown redirect for result %d\n", result);
	}
}

} // namespace

int32_t K_GetItemCooldown(int32_t result)
{
	const int32_t *cooldown = CooldownOf(result);
	return cooldown ? *cooldown : 0;
}

void K_SetItemCooldown(int32_t result, int32_t tics)
{
	if (int32_t *cooldown = CooldownOf(result))
		*cooldown = std::max(*cooldown, tics);
}

void K_EndItemCooldown(int32_t result)
{
	if (int32_t *cooldown = CooldownOf(result))
		*cooldown = 0;
}

// Meant to run once per tic; finished cooldowns stay at 0 instead of going negative.
void K_RunItemCooldowns()
{
	for (int32_t &cooldown : itemCooldowns)
		cooldown = std::max(cooldown - 1, 0);
}

void K_ResetRoundState()
{
	std::fill(std::begin(itemCooldowns), std::end(itemCooldowns), 0);
	bombflashtimer = 0;
	K_ResetRingAttraction();
	K_ResetCollideWalks();
}

namespace
{
// A capsule holding an item kind of the roulette (not a ring capsule).
bool HoldsItem(const mapthing_t &mt)
{
	return mt.args[0] >= 1 && mt.args[0] < NUMKARTITEMS && mt.args[0] != KITEM_SUPERRING;
}

// Ring and sphere capsules stay away where rings do not count.
bool CapsuleQualifies(const mapthing_t &mt)
{
	// Item capsules pass under any rules; only the others depend on the sphere rule and the attack
	// mode.
	return HoldsItem(mt) || (!(gametyperules & GTR_SPHERES) && !(modeattacking & ATTACKING_SPB));
}

// The capsule's spawn flags (its fourth argument; when 0, normal play for an
// item capsule, normal play and time attack for the others): bit 0 normal
// play, bit 1 time attack.
bool CapsuleAllowed(const mapthing_t &mt)
{
	if (gametype == GT_TUTORIAL)
		return true;
	// An item capsule with argument 0 gets flags 1, and 1 & 2 is 0 under time-attack rules, so it
	// stays away; a ring capsule gets 3 and appears in both.
	const int32_t flags = mt.args[3] != 0 ? mt.args[3] : HoldsItem(mt) ? 1 : 3;
	return flags & (K_CapsuleTimeAttackRules() ? 2 : 1);
}
} // namespace

void K_SpawnRoundCapsules()
{
	const int32_t number = mobjinfo[MT_ITEMCAPSULE].doomednum;
	for (std::size_t i = 0; i < nummapthings; i++)
	{
		mapthing_t &mt = mapthings[i];
		// The test of number keeps an object type without a map number from matching any thing.
		if (number >= 0 && mt.type == number && CapsuleQualifies(mt) && CapsuleAllowed(mt))
			P_SpawnMapThing(&mt);
	}
}

bool K_isPlayerInSpecialState(const player_t *player)
{
	return player->rideroid || player->rdnodepull || player->bungee || player->dlzrocket || player->seasaw ||
		player->turbine;
}

bool K_IsDuelItem(int32_t type)
{
	// Without this, an unknown type of 0 would match if any lookup below answered 0.
	if (type <= 0)
		return false;
	const int32_t items[] = {K_ItemType(ZITEM_BOLZANITEM), K_ItemType(ZITEM_BANANA), K_ItemType(ZITEM_SSMINE),
		K_ItemType(ZITEM_LANDMINE), K_ItemType(ZITEM_DROPTARGET), K_TrailType(ZTRAIL_VEDEVAR_CENTER),
		K_TrailType(ZTRAIL_DUELBOMB), K_ItemType(ZITEM_POGOSPRING)};
	return std::find(std::begin(items), std::end(items), type) != std::end(items);
}

bool K_DuelItemAlwaysSpawns(const mapthing_t *mthing)
{
	return mthing && mthing->args[0] != 0;
}

// The duel items that wait for a duel (first argument 0) join the map.
void K_SpawnDuelItems()
{
	for (std::size_t i = 0; i < nummapthings; i++)
	{
		mapthing_t &mt = mapthings[i];
		if (K_IsDuelItem(P_GetMobjtype(mt.type)) && !K_DuelItemAlwaysSpawns(&mt))
			P_SpawnMapThing(&mt);
	}
}

// A local Grand Prix's prison break whose offered prison reward has no count yet hides it in one of the map's
// targets, never the last one.
void K_PickPrisonTarget()
{
	if (!PrisonBreak() || !grandprixinfo.gp || netgame || !gamedata || !gamedata->offeredrewardcondition)
		return;
	// 0 means not yet picked, so the pick starts at 1. With 5 targets M_RandomKey(4) gives 0 to 3
	// and the result is 1 to 4, never the fifth. The cap at 0x10000 keeps the largest pick at
	// 65535, which still fits 16 bits.
	if (gamedata->prisonblzstothispickup == 0 && maptargets > 1)
		gamedata->prisonblzstothispickup = static_cast<uint16_t>(M_RandomKey(std::min(maptargets, 0x10000) - 1) + 1);
}
