// Testing conditions and condition sets.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "console/console.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/m_cond.h"
#include "hud/k_hud.h"
#include "info/info_colors.h"
#include "info/info_cups.h"
#include "info/info_followers.h"
#include "info/info_maincfg.h"
#include "kart/k_follower.h"
#include "kart/k_zuda.h"
#include "net/d_clisrv.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "state/d_netstate.h"
#include "world/p_specials.h"
#include "resources/r_skins.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"

namespace
{

// Decides whether unlock conditions hold, by comparing their numbers with the saved progress
// record or with one player's current round. M_CheckConditionSet splits a set into groups of equal
// id, and M_CheckCondition sends a condition to CheckProgress or CheckRound by its kind. Both read
// shared game state such as gamedata, grandprixinfo and gametyperules, so gamedata has to exist
// first. Names in the condition data must be turned into numbers by M_UpdateConditionSetsPending
// before the checks that compare skins or followers can match.
bool CanChangeRules(bool allowreplays)
{
	return gameflowhooks.can_change_rules(allowreplays);
}

bool PrisonBreak()
{
	return gameflowhooks.prison_break();
}

bool PodiumSequence()
{
	return gameflowhooks.podium_sequence();
}

bool SpecialStage()
{
	return gameflowhooks.special_stage_active();
}

// A prison break, a boss fight, a special stage or the tutorial.
bool CooperativeRound()
{
	return ((gametyperules & GTR_PRISONS) && PrisonBreak()) || (gametyperules & GTR_BOSS) || SpecialStage() ||
		gametype == GT_TUTORIAL;
}

const mapheader_t *MapHeader(int32_t map)
{
	return map >= 0 && map < nummapheaders ? mapheaderinfo[map] : nullptr;
}

bool MapVisited(int32_t map, uint8_t bits)
{
	const mapheader_t *header = MapHeader(map);
	return header && (header->records.mapvisited & bits) == bits;
}

bool Finished(const player_t &player)
{
	return player.exiting && !(player.pflags & PF_NOCONTEST);
}

bool AllPrisonsBroken()
{
	return numtargets >= maptargets;
}

// The finish guard of the time conditions: finished, and every prison broken in a prison break.
bool FinishedForTime(const player_t &player)
{
	return Finished(player) && (!PrisonBreak() || AllPrisonsBroken());
}

// The deed conditions: requirement 0 asks that it did not happen, which is
// known only once the player is out of the round.
bool RoundDeed(const player_t &player, int32_t requirement, bool deed)
{
	// With requirement 0 and no deed so far, a player still driving gets false, and the same
	// player gets true after exiting or PF_NOCONTEST. A deed asked for with requirement 1 holds as
	// soon as it happens.
	if (!requirement && !player.exiting && !(player.pflags & PF_NOCONTEST))
		return false;
	return deed == (requirement != 0);
}

// Bit n of hazardlaps stands for a hazard touched on lap n, with bit 0 for POSITION. A lapsetting
// of 0 or more picks that lap, -2 the last lap and -1 the whole race; requirement 0 asks for the
// bits to be clear.
bool TrackHazard(const player_t &player, int32_t requirement, int32_t lapsetting)
{
	const uint32_t laps = player.roundconditions.hazardlaps;
	const uint32_t want = requirement ? 1 : 0;
	if (!(gametyperules & GTR_CIRCUIT))
	{
		if (!want && !player.exiting)
			return false;
		return (laps & 1) == want;
	}
	int32_t lap = lapsetting;
	if (lapsetting < 0)
	{
		const mapheader_t *header = MapHeader(gamemap - 1);
		lap = std::max<int32_t>(numlaps, header ? header->numlaps : 0);
	}
	lap = std::clamp(lap, 0, 31);
	// A touch can be judged once the lap is reached, an untouched lap not until it is over. For
	// lap 2, requirement 1 needs latestlap above 1, while requirement 0 needs latestlap above 2.
	if (player.latestlap <= lap - static_cast<int32_t>(want))
		return false;
	if (lapsetting != -1)
		return ((laps >> lap) & 1) == want;
	if (!want)
		return laps == 0;
	for (int32_t l = 1; l <= lap; l++)
		if (!((laps >> l) & 1))
			return false;
	return true;
}

// Walks the cups in list order and stops at the one whose id equals the wanted count. With
// requirement 3 the cups before id 3 need a placement; an extra1 of 2 further demands second place
// or better, and 0 accepts whatever placement is recorded.
bool AllCupRecords(const condition_t &cn)
{
	if (gamestate == GS_LEVEL)
		return false;
	const int32_t count = cn.requirement < 0 ? basenumkartcupheaders : cn.requirement;
	const int32_t difficulty = std::clamp<int32_t>(cn.extra2, 0, 3);
	for (const cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
	{
		if (cup->id == count)
			return true;
		const uint8_t placement = cup->windata[difficulty].best_placement;
		if (!placement || (cn.extra1 && placement > cn.extra1))
			return false;
	}
	return count == basenumkartcupheaders;
}

// extra1 picks what is counted: 0 for the whole challenge list, SECRET_COLOR for spray cans,
// SECRET_MAP for courses, other values for unlockables of that type. A positive extra2 is added to
// the achieved count as a head start, and a negative one counts as 0.
bool UnlockPercent(const condition_t &cn)
{
	if (netgame || demo.playback || Playing())
		return false;
	uint32_t total = 0, achieved = static_cast<uint32_t>(std::max<int32_t>(cn.extra2, 0));
	if (cn.extra1 == SECRET_COLOR)
	{
		total = gamedata->spraycancount;
		achieved += gamedata->grabbedcancount;
	}
	else if (cn.extra1 == SECRET_MAP)
	{
		for (int32_t i = 0; i < basenummapheaders && i < nummapheaders; i++)
		{
			const mapheader_t *header = mapheaderinfo[i];
			if (!header || (header->menuflags & LF2_HIDEINMENU))
				continue;
			total++;
			if (!M_MapLocked(static_cast<uint16_t>(i + 1)) &&
				(!(header->menuflags & LF2_FINISHNEEDED) || (header->records.mapvisited & MV_BEATEN)))
				achieved++;
		}
	}
	else
		for (uint16_t i = 0; i < MAXUNLOCKABLES; i++)
		{
			const unlockdef_t &row = unlockables[i];
			if (!row.conditionset || !row.type || (cn.extra1 && row.type != cn.extra1))
				continue;
			total++;
			if (cn.extra1 ? gamedata->unlocked[i] != 0
						  : row.conditionset > MAXCONDITIONSETS || gamedata->achieved[row.conditionset - 1])
				achieved++;
		}
	// Multiplying out avoids the rounding of a division: with total 30 and requirement 33, 990
	// must not exceed achieved * 100, so 10 suffice and 9 do not. The product is taken in 64 bits
	// against overflow, and an empty total fails instead of passing as 0 <= 0.
	return total && static_cast<uint64_t>(total) * static_cast<uint32_t>(cn.requirement) <= achieved * 100ull;
}

bool AllUnlocked(int32_t type)
{
	return M_SecretUnlocked(type, true);
}

// spraycan is the can's position in the order of grabbing, so the can is owned once
// grabbedcancount has passed it: can 4 needs a count of 5.
bool SprayCan(int32_t colour)
{
	if (colour <= 0 || colour >= numskincolors)
		return false;
	const uint16_t can = skincolors[colour].spraycan;
	return can < gamedata->spraycancount && can < gamedata->grabbedcancount;
}

// Compares addresses, so cn must be the very object that offeredrewardcondition points to; a copy
// with equal fields would fail.
bool PrisonPrize(const condition_t &cn)
{
	return gamedata->offeredrewardcondition == &cn && gamedata->offeredrewardgrabbed;
}

// Kinds 1..31: what the progress record holds.
bool CheckProgress(const condition_t &cn)
{
	const progressdata_t &data = *gamedata;
	const uint32_t req = static_cast<uint32_t>(cn.requirement);
	switch (cn.type)
	{
	case UC_PLAYTIME: return data.totalplaytime >= req;
	case UC_ROUNDSPLAYED:
	{
		uint64_t rounds = 0;
		if (cn.extra1 >= 0 && cn.extra1 < GDGT_MAX)
			rounds = data.roundsplayed[cn.extra1];
		else
			for (uint32_t category : data.roundsplayed)
				rounds += category;
		return rounds >= req;
	}
	case UC_TOTALRINGS: return data.totalrings >= req;
	case UC_TOTALTUMBLETIME: return data.totaltumbletime >= req;
	case UC_GAMECLEAR: return data.timesBeaten >= req;
	case UC_OVERALLTIME: return M_GotLowEnoughTime(cn.requirement);
	case UC_MAPVISITED: return MapVisited(cn.requirement, MV_VISITED);
	case UC_MAPBEATEN: return MapVisited(cn.requirement, MV_BEATEN);
	case UC_MAPENCORE: return MapVisited(cn.requirement, MV_ENCORE);
	case UC_MAPSPBATTACK: return MapVisited(cn.requirement, MV_SPBATTACK);
	case UC_MAPMYSTICMELODY: return MapVisited(cn.requirement, MV_MYSTICMELODY);
	case UC_MAPTIME:
	{
		if (!MapHeader(cn.extra1))
			return false;
		const int32_t best = G_GetBestTime(cn.extra1);
		return best >= 0 && best <= cn.requirement;
	}
	case UC_CHARACTERWINS:
		return cn.requirement >= 0 && cn.requirement < numskins &&
			skins[cn.requirement].records.wins >= static_cast<uint32_t>(std::max<int16_t>(cn.extra1, 0));
	case UC_ALLCUPRECORDS: return AllCupRecords(cn);
	// Emeralds 1 to 7 fill the low seven bits of the mask and emeralds 8 to 14 the next seven.
	// These three kinds fail during a level, so they are first met after it.
	case UC_ALLCHAOS: return gamestate != GS_LEVEL && (M_CheckCupEmeralds(cn.requirement) & 0x7F) == 0x7F;
	case UC_ALLSUPER: return gamestate != GS_LEVEL && (M_CheckCupEmeralds(cn.requirement) & 0x3F80) == 0x3F80;
	case UC_ALLEMERALDS: return gamestate != GS_LEVEL && (M_CheckCupEmeralds(cn.requirement) & 0x3FFF) == 0x3FFF;
	case UC_TOTALMEDALS: return M_GotEnoughMedals(cn.requirement);
	case UC_EMBLEM: return cn.requirement >= 1 && cn.requirement <= MAXEMBLEMS && data.collected[cn.requirement - 1];
	case UC_UNLOCKABLE:
		return cn.requirement >= 1 && cn.requirement <= MAXUNLOCKABLES && data.unlocked[cn.requirement - 1];
	case UC_CONDITIONSET:
		return cn.requirement > MAXCONDITIONSETS || (cn.requirement >= 1 && data.achieved[cn.requirement - 1]);
	case UC_UNLOCKPERCENT: return UnlockPercent(cn);
	case UC_ADDON: return data.everloadedaddon && AllUnlocked(SECRET_ADDONS);
	case UC_CREDITS: return data.everfinishcredits;
	case UC_REPLAY: return data.eversavedreplay;
	case UC_CRASH:
		// Testing this kind has a side effect: menumusicstate is raised to at least 2 whether or
		// not the condition holds.
		gamedata->menumusicstate = std::max<uint32_t>(gamedata->menumusicstate, 2);
		return data.everendedabnormally;
	case UC_TUTORIALSKIP: return data.finishedtutorialchallenge;
	case UC_TUTORIALDONE: return data.tutorialdone;
	case UC_PASSWORD: return !cn.text;
	case UC_SPRAYCAN: return SprayCan(cn.requirement);
	case UC_PRISONBLZCD: return PrisonPrize(cn);
	default: return false;
	}
}

// extra2 switches extra1 from a worst allowed position to a lowest allowed grade. With both at 0,
// reaching the podium of the right cup is enough; a position of 0 fails the placing test.
bool PodiumCup(const condition_t &cn, const player_t &player)
{
	if (!grandprixinfo.gp || !PodiumSequence() || !grandprixinfo.cup)
		return false;
	if (cn.requirement != -1 && grandprixinfo.cup->id != cn.requirement)
		return false;
	if (cn.extra2)
		return gameflowhooks.podium_grade() >= cn.extra1;
	if (cn.extra1)
		return player.position && player.position <= cn.extra1;
	return true;
}

bool EngineClass(const condition_t &cn, const player_t &player)
{
	if (player.roundconditions.changedsettings || player.skin < 0 || player.skin >= numskins)
		return false;
	const skin_t &skin = skins[player.skin];
	return R_GetEngineClass(skin.kartspeed, skin.kartweight, skin.flags) == cn.requirement;
}

bool MadeRetire(const condition_t &cn, const player_t &player)
{
	if (CooperativeRound() || !Finished(player) || K_IsPlayerLosing(&player))
		return false;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t &other = players[i];
		if (&other != &player && playeringame[i] && (other.pflags & PF_NOCONTEST) && other.skin == cn.requirement)
			return true;
	}
	return false;
}

bool FinishTimeLeft(const condition_t &cn, const player_t &player)
{
	// Ruling out a realtime at or past the limit keeps the subtraction below from going negative.
	// A limit of 4200 with a realtime of 4000, 350 tics of extra time and no secret extra time
	// leaves 550.
	if (!timelimitintics || !FinishedForTime(player) || CanChangeRules(false) || player.realtime >= timelimitintics)
		return false;
	const uint64_t left = static_cast<uint64_t>(timelimitintics - player.realtime) + extratimeintics + secretextratime;
	return left >= static_cast<uint64_t>(std::max<int32_t>(cn.requirement, 0));
}

// Kinds 36..89: what the player did this round.
bool CheckRound(const condition_t &cn, const player_t &player)
{
	const roundconditions_t &round = player.roundconditions;
	const uint32_t req = static_cast<uint32_t>(cn.requirement);
	switch (cn.type)
	{
	case UC_PREFIX_GRANDPRIX: return grandprixinfo.gp;
	case UC_PREFIX_BONUSROUND: return grandprixinfo.gp && grandprixinfo.eventmode == GPEVENT_BONUS;
	case UC_PREFIX_TIMEATTACK: return modeattacking != 0;
	case UC_PREFIX_PRISONBREAK: return (gametyperules & GTR_PRISONS) && PrisonBreak();
	case UC_PREFIX_SEALEDSTAR: return SpecialStage();
	case UC_PREFIX_ISMAP:
	case UC_ISMAP: return gamemap - 1 == cn.requirement;
	case UC_ISCHARACTER: return !round.changedsettings && player.skin == cn.requirement;
	case UC_ISENGINECLASS: return EngineClass(cn, player);
	// An unknown follower name leaves requirement at -1, which must not match a player whose
	// followerskin is also -1.
	case UC_HASFOLLOWER: return cn.requirement != -1 && player.followerskin == cn.requirement;
	case UC_ISDIFFICULTY:
		if (!grandprixinfo.gp)
			return false;
		return cn.requirement == 3 ? grandprixinfo.masterbots : grandprixinfo.gamespeed >= cn.requirement;
	case UC_ISGEAR: return gamespeed >= cn.requirement;
	case UC_PODIUMCUP: return PodiumCup(cn, player);
	case UC_PODIUMEMERALD:
	case UC_PODIUMPRIZE: return grandprixinfo.gp && PodiumSequence() && grandprixinfo.rank.emerald;
	case UC_PODIUMNOCONTINUES: return grandprixinfo.gp && PodiumSequence() && !grandprixinfo.rank.continues;
	case UC_FINISHCOOL: return Finished(player) && M_NotFreePlay() && !K_IsPlayerLosing(&player);
	case UC_FINISHPERFECT:
	{
		const tallyprogress_t tally = K_PlayerTallyProgress(&player);
		return Finished(player) && M_NotFreePlay() && gamespeed != 0 && player.tally.active && tally.totallaps &&
			tally.laps >= tally.totallaps;
	}
	case UC_FINISHALLPRISONS: return PrisonBreak() && !(player.pflags & PF_NOCONTEST) && AllPrisonsBroken();
	case UC_SURVIVE: return Finished(player);
	case UC_NOCONTEST: return (player.pflags & PF_NOCONTEST) != 0;
	case UC_SMASHUFO: return SpecialStage() && gameflowhooks.ufo_smashed();
	case UC_CHASEDBYSPB: return (player.pflags & PF_RINGLOCK) != 0;
	case UC_MAPDESTROYOBJECTS:
		// A 16-bit counter with its bits all set reads as -1 when signed and 0xFFFF when unsigned,
		// and both forms are accepted.
		return gamemap - 1 == cn.requirement &&
			(numchallengedestructibles == -1 || numchallengedestructibles == 0xFFFF);
	case UC_MAKERETIRE: return MadeRetire(cn, player);
	case UC_FINISHPLACE:
		return Finished(player) && M_NotFreePlay() && player.position && player.position <= cn.requirement;
	case UC_FINISHPLACEEXACT: return Finished(player) && M_NotFreePlay() && player.position == cn.requirement;
	case UC_FINISHGRADE:
	{
		const tallyprogress_t tally = K_PlayerTallyProgress(&player);
		return Finished(player) && M_NotFreePlay() && player.tally.active && tally.state >= 6 && tally.state <= 8 &&
			tally.grade >= cn.requirement;
	}
	case UC_FINISHTIME: return FinishedForTime(player) && player.realtime <= req;
	case UC_FINISHTIMEEXACT: return FinishedForTime(player) && player.realtime / TICRATE == req / TICRATE;
	case UC_FINISHTIMELEFT: return FinishTimeLeft(cn, player);
	case UC_RINGS: return player.rings >= cn.requirement;
	case UC_RINGSEXACT: return player.rings == cn.requirement;
	case UC_SPEEDOMETER: return round.maxspeedpercent >= req;
	case UC_DRAFTDURATION: return round.drafttics >= req * TICRATE;
	case UC_GROWCONSECUTIVEBEAMS: return round.growbeams >= req;
	case UC_TRIGGER: return req < 32 && (round.triggers & (1u << req));
	case UC_FALLOFF: return RoundDeed(player, cn.requirement, round.felloff);
	case UC_TOUCHOFFROAD: return RoundDeed(player, cn.requirement, round.touchedoffroad);
	case UC_TOUCHSNEAKERPANEL: return RoundDeed(player, cn.requirement, round.touchedsneakerpanel);
	case UC_RINGDEBT: return !(gametyperules & GTR_SPHERES) && RoundDeed(player, cn.requirement, round.wentintodebt);
	case UC_FAULTED: return (cn.requirement || player.latestlap) && round.faulted == (cn.requirement != 0);
	case UC_TRIPWIREHYUU: return round.tripwirehyuu;
	case UC_WHIPHYUU: return round.whiphyuu;
	case UC_SPBNEUTER: return round.spbneuter;
	case UC_LANDMINEDUNK: return round.landminedunk;
	case UC_HITMIDAIR: return round.hitmidair;
	case UC_HITDRAFTERLOOKBACK: return round.hitdrafterlookback;
	case UC_GIANTRACERSHRUNKENORBI: return round.giantracershrunkenorbi;
	case UC_RETURNMARKTOSENDER: return round.returnmarktosender;
	case UC_TRACKHAZARD: return TrackHazard(player, cn.requirement, cn.extra1);
	case UC_TARGETATTACKMETHOD: return round.targetattackmethods == req;
	case UC_DERURIZEMISER: return round.targetattackmethods == 128 && round.derurizestate != 0xFF;
	// requirement is a mask of wetflags that must stay clear. This can hold in mid-round, so a set
	// that means the whole round needs a finishing condition beside it.
	case UC_WETPLAYER: return !(round.wetflags & req) && !round.felloff;
	default: return false;
	}
}

bool IsMarker(uint32_t type)
{
	return type >= UC_AND && type <= UC_DESCRIPTIONOVERRIDE;
}

} // namespace

// Kinds below UC_PREFIX_GRANDPRIX need no player; the others fail when player is null. A marker
// passed in directly ends at a default case and gives false.
bool M_CheckCondition(condition_t *cn, player_t *player)
{
	if (!gamedata || !cn)
		return false;
	if (cn->type < UC_PREFIX_GRANDPRIX)
		return CheckProgress(*cn);
	return player && CheckRound(*cn, *player);
}

// set counts from 0. Neighbouring conditions with the same id are joined by AND, the groups by OR:
// ids 1, 1, 2 hold when both of the first pair hold or the third does. A null player tests
// progress kinds and a real one round kinds; a kind of the other sort fails its group, so covering
// both sorts takes two calls. A set without conditions holds.
bool M_CheckConditionSet(uint16_t set, player_t *player)
{
	if (set >= MAXCONDITIONSETS)
		return false;
	const conditiongroup_t &group = conditionSets[set];
	const uint32_t count = group.numconditions;
	condition_t *conditions = group.condition;
	// Markers change nothing: a set of markers alone holds.
	bool result = true;
	for (uint32_t i = 0; i < count;)
	{
		const uint32_t id = conditions[i].id;
		bool tested = false, holds = true;
		// Keeps walking after a failure without testing, since i must reach the next id first;
		// stopping early would make the outer loop take the rest of this group for a new one.
		for (; i < count && conditions[i].id == id; i++)
		{
			condition_t &cn = conditions[i];
			if (!holds || IsMarker(cn.type))
				continue;
			tested = true;
			const bool roundkind = cn.type >= UC_PREFIX_GRANDPRIX;
			holds = roundkind == (player != nullptr) && M_CheckCondition(&cn, player);
		}
		if (!tested)
			continue;
		if (holds)
			return true;
		result = false;
	}
	return result;
}

// For the character and follower kinds, a text still set means that a lookup is due. Success
// stores the number and frees the text; failure stores -1 and keeps the text, so a later call
// tries the name again.
void M_UpdateConditionSetsPending()
{
	for (conditiongroup_t &group : conditionSets)
		for (uint32_t i = 0; i < group.numconditions; i++)
		{
			condition_t &cn = group.condition[i];
			if (!cn.text)
				continue;
			int32_t found;
			switch (cn.type)
			{
			case UC_CHARACTERWINS:
			case UC_ISCHARACTER:
			case UC_MAKERETIRE: found = R_SkinAvailableEx(cn.text, false); break;
			case UC_HASFOLLOWER:
				std::replace(cn.text, cn.text + std::strlen(cn.text), '_', ' ');
				found = K_FollowerAvailable(cn.text);
				break;
			case UC_WETPLAYER:
				// extra1 marks a text not yet lowercased and is cleared afterwards, so later calls
				// skip the work. The text stays, since the description prints it.
				if (cn.extra1 == 1)
				{
					for (char *c = cn.text; *c; c++)
						*c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
					cn.extra1 = 0;
				}
				continue;
			default: continue;
			}
			if (found < 0)
			{
				cn.requirement = -1;
				CONS_Alert(ALERT_WARNING, "UC TYPE %u: Invalid character %s for condition ID %d", cn.type, cn.text,
					static_cast<int32_t>(cn.id + 1));
				continue;
			}
			cn.requirement = found;
			Z_Free(cn.text);
			cn.text = nullptr;
		}
}

// Where the rules cannot be changed, the round counts whatever the number of racers. Otherwise a
// prison break does not count, and elsewhere two players who are not spectators are needed.
bool M_NotFreePlay()
{
	if (!CanChangeRules(true))
		return true;
	if (PrisonBreak())
		return false;
	int32_t racers = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !players[i].spectator && ++racers >= 2)
			return true;
	return false;
}

bool M_GameTrulyStarted()
{
	return gamedata && (gamestartchallenge >= MAXUNLOCKABLES || netgame || gamedata->gonerlevel == GDGONER_DONE);
}

// Bit n - 1 of the result is set when emerald n was won at the given difficulty; emerald 8 gives
// 0x80. Difficulty 0 gives no emeralds, and values above 3 read the record of 3.
uint16_t M_CheckCupEmeralds(uint8_t difficulty)
{
	if (!difficulty)
		return 0;
	const uint8_t record = std::min<uint8_t>(difficulty, 3);
	uint16_t decided = 0, got = 0;
	for (const cupheader_t *cup = kartcupheaders; cup && cup->id < basenumkartcupheaders; cup = cup->next)
	{
		const uint8_t e = cup->emeraldnum;
		// decided marks emeralds whose first cup was already seen, so a later cup with the same
		// number cannot change the answer.
		if (e < 1 || e > 14 || (decided & (1u << (e - 1))))
			continue;
		decided |= static_cast<uint16_t>(1u << (e - 1));
		if (cup->windata[record].got_emerald)
			got |= static_cast<uint16_t>(1u << (e - 1));
	}
	return got;
}

// Adds up the best times of the maps open to time attack; one map without a time fails the whole
// test. With no such map the result is true.
bool M_GotLowEnoughTime(int32_t tics)
{
	int64_t sum = 0;
	for (int16_t i = 0; i < nummapheaders; i++)
	{
		const mapheader_t *header = mapheaderinfo[i];
		if (!header || (header->menuflags & LF2_NOTIMEATTACK))
			continue;
		const int32_t best = G_GetBestTime(i);
		if (best < 0)
			return false;
		sum += best;
		if (sum > tics)
			return false;
	}
	return true;
}

// Counts collected emblems, then unlocked SECRET_EXTRAMEDAL rows, and stops as soon as count is
// reached. A count of 0 or less holds at once.
bool M_GotEnoughMedals(int32_t count)
{
	int32_t got = 0;
	if (got >= count)
		return true;
	for (int32_t i = 0; i < numemblems; i++)
	{
		const emblemdef_t &medal = emblemlocations[i];
		if (!medal.type || !gamedata->collected[i] || (medal.type == ET_GLOBAL && (medal.flags & GE_NOTMEDAL)))
			continue;
		if (++got >= count)
			return true;
	}
	for (uint16_t i = 0; i < MAXUNLOCKABLES; i++)
		if (unlockables[i].type == SECRET_EXTRAMEDAL && gamedata->unlocked[i] && ++got >= count)
			return true;
	return false;
}
