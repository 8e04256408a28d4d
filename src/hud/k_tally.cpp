/*
 * Runs a player's end-of-round tally as a state machine stepped once a tic. Starting it copies the
 * round's results out of the player into the tally, picks the statistics, bonuses, header and
 * grade, and chooses a path: states 1 to 8 for a counted round, 9 to 11 for a lost one, 0 for no
 * panel. Each tic first spends the delay, then the transition, and only then steps the state. The
 * drawing code reads the same fields, so state numbers, line order and transition values are
 * shared between the two. Sounds are gated on the owner being on a local view.
 */
#include "hud/k_tally.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/g_input.h"
#include "game/g_party.h"
#include "hud/y_inter.h"
#include "info/info_gametypes.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda_position.h"
#include "kart/k_zuda_round.h"
#include "math/m_easing.h"
#include "net/d_netxcmd.h"
#include "playsim/p_user_round.h"
#include "race/k_battle.h"
#include "race/k_boss.h"
#include "race/k_specialstage.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "world/p_specials.h"

namespace
{

constexpr uint32_t kMaxTime = 209999; // the time display's cap, shown as 99'59"97
// One past the highest slot count, so a player who did not finish scores below each real place in
// the grade while position stays nonzero and the place still counts.
constexpr uint8_t kNoContestPosition = MAXPLAYERS + 1;
constexpr int32_t kRingsPerLife = 20;

bool Displayed(const level_tally_t &tally)
{
	return tally.owner && P_IsDisplayPlayer(tally.owner);
}

void Sound(const level_tally_t &tally, int32_t sfx)
{
	if (Displayed(tally))
		Y_StartSound(sfx);
}

// Stops the sound before starting it, so quick repeats do not pile up. The display check comes
// first so that a tally nobody here watches cannot cut off the sound of one that is watched.
void RestartSound(const level_tally_t &tally, int32_t sfx)
{
	if (!Displayed(tally))
		return;
	Y_StopSound(sfx);
	Y_StartSound(sfx);
}

bool SpecialStageGrandPrix()
{
	return grandprixinfo.gp && grandprixinfo.eventmode == GPEVENT_SPECIAL;
}

bool ValidSkin(const player_t &player)
{
	return player.skin >= 0 && player.skin < numskins;
}

// Where lives count, a lost round is one that cost a life. Elsewhere only the tutorial challenge
// in its state 2 can be lost; other players get a counted tally, even after a no contest.
bool Lost(const player_t &player)
{
	if (G_GametypeUsesLives())
		return (player.pflags & PF_LOSTLIFE) != 0;
	return tutorialchallenge == 2 && K_IsPlayerLosing(&player);
}

int32_t SlotsPlaying()
{
	int32_t count = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		count += playeringame[i] && !players[i].spectator;
	return count;
}

// Minus the best round score among the players, 0 when none is positive.
int32_t BestScoreAsLimit()
{
	// Clamping to INT32_MAX before the cast keeps a huge unsigned score from turning negative, and
	// lets the result be negated without overflow.
	int32_t best = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !players[i].spectator)
			best = std::max(best, static_cast<int32_t>(std::min<uint32_t>(players[i].roundscore, INT32_MAX)));
	return -best;
}

// Fields left out here keep the zero that Init gave them, and later steps read zero as "does not
// apply": position 0 keeps the place out of the grade, and a zero maxlappoints or totalprisons
// drops that bonus.
void CountRound(level_tally_t &tally, const player_t &player)
{
	if (!K_TimeAttackRules() && !K_Cooperative())
	{
		tally.position = (player.pflags & PF_NOCONTEST) ? kNoContestPosition : player.position;
		tally.numplayers = static_cast<uint8_t>(SlotsPlaying());
	}
	if (!(gametyperules & GTR_SPHERES) && !SpecialStageGrandPrix() && player.hudrings > 0)
		tally.rings = static_cast<uint8_t>(std::min(player.hudrings, kRingsPerLife));
	if (gametyperules & GTR_CIRCUIT)
	{
		tally.lappoints = static_cast<uint16_t>(std::max(player.lappoints, 0));
		// The most lap points a round can give: two a lap, or one in a duel. Three laps give 6, or
		// 3 in a duel.
		tally.maxlappoints = static_cast<uint16_t>(numlaps * (inDuel ? 1 : 2));
	}
	if (battleprisons)
	{
		tally.prisons = static_cast<uint16_t>(std::clamp(numtargets, 0, 0xFFFF));
		tally.totalprisons = static_cast<uint16_t>(std::clamp(maptargets, 0, 0xFFFF));
	}
	if (gametyperules & GTR_POINTLIMIT)
	{
		tally.points = static_cast<int32_t>(std::min<uint32_t>(player.roundscore, INT32_MAX));
		// Without a limit the best score stands in as a negative number. The sign tells the drawer
		// to leave it out of the text, while the grade uses its size: 30 points against a best of
		// 40 is stored as -40 and earns 75 of 100.
		tally.pointlimit = g_pointlimit ? g_pointlimit : BestScoreAsLimit();
	}
	if (gametyperules & GTR_POWERSTONES)
		tally.emeralds = static_cast<uint8_t>(std::clamp(K_NumEmeralds(&player), 0, 7));
	// The order matters: bonuses are chosen from the totals filled in above, and the grade weighs
	// the bonuses just chosen.
	K_TallyDetermineStatistics(tally);
	K_TallyDetermineBonuses(tally);
	tally.grade = K_TallyCalculateGrade(tally);
}

void SetHeader(level_tally_t &tally, const char *text)
{
	std::snprintf(tally.header, sizeof tally.header, "%s", text);
}

void SpectatorHeader(level_tally_t &tally)
{
	const bool queued = roundqueue.position != 0 && roundqueue.position <= roundqueue.size;
	if (queued && (!grandprixinfo.gp || grandprixinfo.eventmode == GPEVENT_NONE))
	{
		SetHeader(tally, "ROUND");
		tally.showroundnum = 1;
	}
	else if (bossinfo.intro && bossinfo.bossname)
		SetHeader(tally, bossinfo.bossname);
	else if (battleprisons)
		SetHeader(tally, "PRISON BREAK");
	else
	{
		const gametypedef_t *type = gametype >= 0 && gametype < MAXGAMETYPES ? gametypes[gametype] : nullptr;
		std::snprintf(tally.header, sizeof tally.header, "%s STAGE", type && type->name ? type->name : "");
	}
}

// The cases are tried in order, so a spectator gets the stage's header whatever the flags say, and
// a lost round wins over a no contest. A player with an invalid skin leaves the header empty but
// keeps the round number.
void Header(level_tally_t &tally, const player_t &player, bool lost)
{
	tally.header[0] = '\0';
	tally.showroundnum = tally.showgotthrough = 0;
	if (player.spectator)
		SpectatorHeader(tally);
	else if (lost)
		SetHeader(tally,
			tutorialchallenge == 2                           ? "NICE TRY"
				: !G_GametypeUsesLives() || player.lives > 0 ? "TRY AGAIN"
															 : "GAME OVER");
	else if (player.pflags & PF_NOCONTEST)
		SetHeader(tally, "NO CONTEST...");
	else
	{
		tally.showgotthrough = 1;
		if (ValidSkin(player))
			SetHeader(tally, R_CanShowSkinInDemo(player.skin) ? skins[player.skin].realname : "???");
		tally.showroundnum = 1;
	}
}

void RevealGrade(level_tally_t &tally, const player_t &player)
{
	// Must run after the bonuses and grade are set. The line count decides when counting stops,
	// and a grade resting on neither a place nor a bonus is withdrawn to -1 so that no grade is
	// shown.
	tally.linecount = 0;
	for (int32_t i = 0; i < 2; i++)
		tally.linecount += (tally.stats[i] != TALLY_STAT_NONE) + (tally.bonuses[i] != TALLY_BONUS_NONE);
	if (tally.grade < 0)
		return;
	tally.showgrade = tally.position != 0 || tally.bonuses[0] != TALLY_BONUS_NONE ||
		tally.bonuses[1] != TALLY_BONUS_NONE;
	if (!tally.showgrade)
		tally.grade = -1;
	else if (ValidSkin(player) && R_CanShowSkinInDemo(player.skin))
		tally.voicesound = skins[player.skin].soundsid[tally.grade < 2 ? SKSKLOSE : SKSKWIN];
}

// A party player whose view shows someone else sees their own tally.
void ViewTheOwner(const player_t &player)
{
	// The slot comes from pointer distance, so the player must be an element of the players array.
	const int32_t slot = static_cast<int32_t>(&player - players);
	if (!G_IsPartyLocal(slot))
		return;
	const uint8_t view = G_PartyPosition(slot);
	if (view < 4 && displayplayers[view] != slot)
		G_ResetView(view, slot, false);
}

// Does nothing while a tally is active, so repeated calls in one round do not restart the count.
// Spectators, bots and lost rounds skip CountRound and keep grade -1. Spectators and bots also
// start out done, though their states still advance.
void Init(level_tally_t &tally, player_t &player)
{
	if (tally.active)
		return;
	tally = {};
	tally.active = 1;
	tally.owner = &player;
	tally.gt = static_cast<uint16_t>(gametype);
	const bool lost = Lost(player);
	tally.time = std::min(player.realtime, kMaxTime);
	tally.totalrings = static_cast<uint16_t>(std::clamp(player.totalring, 0, 0xFFFF));
	tally.grade = -1;
	if (!player.spectator && !player.bot && !lost)
		CountRound(tally, player);
	Header(tally, player, lost);
	RevealGrade(tally, player);
	tally.delay = K_TallyDelay();
	tally.state = lost ? 9 : 1;
	if (lost)
		tally.showgrade = 0;
	tally.transitiontime = 17;
	tally.done = player.spectator || player.bot;
	// A no contest in a special stage shows no panel: state 0 is skipped by the drawer and only
	// marks the tally done once its transition has run. The exception is a player with no lives
	// left at leveltime 0, who keeps the panel. This must come after the state and delay are set
	// above, as it overrides both.
	if (specialstageinfo.valid && (player.pflags & PF_NOCONTEST) &&
		!(G_GametypeUsesLives() && player.lives == 0 && leveltime == 0))
		tally.state = tally.delay = 0;
	ViewTheOwner(player);
}

int32_t BonusWeight(const level_tally_t &tally, tally_bonus_e bonus)
{
	switch (bonus)
	{
	case TALLY_BONUS_RING: return 20;
	case TALLY_BONUS_LAP:
	case TALLY_BONUS_PRISON:
	case TALLY_BONUS_EMERALD: return 150;
	case TALLY_BONUS_SCORE: return tally.pointlimit ? 100 : 0;
	default: return 0;
	}
}

// Each bonus earns its share of the weight, with divisors kept at 1 or more. Rings are linear, so
// 10 of 20 give 10 of 20 points; laps follow a sine curve that rewards the first ones more. The
// score is widened to 64 bits because points times 100 can exceed 32.
int32_t BonusScore(const level_tally_t &tally, tally_bonus_e bonus, int32_t weight)
{
	switch (bonus)
	{
	case TALLY_BONUS_RING: return static_cast<int16_t>(tally.rings * weight / 20);
	case TALLY_BONUS_LAP:
	{
		const int32_t most = tally.maxlappoints < 2 ? 1 : tally.maxlappoints;
		return Easing_OutSine(tally.lappoints * FRACUNIT / most, 0, weight);
	}
	case TALLY_BONUS_PRISON: return tally.prisons * weight / (tally.totalprisons < 2 ? 1 : tally.totalprisons);
	case TALLY_BONUS_SCORE:
		return tally.pointlimit
			? static_cast<int32_t>(int64_t{tally.points} * weight / std::abs(int64_t{tally.pointlimit}))
			: 0;
	case TALLY_BONUS_EMERALD: return tally.emeralds * weight / 7;
	default: return 0;
	}
}

// The place counts only in a field of three or more.
bool PlaceCounts(const level_tally_t &tally)
{
	return tally.position != 0 && tally.numplayers >= 3;
}

// How a line counts: step is added to the shown value until it reaches target, with delay idle
// tics between steps. A delay of 1 therefore means a step every second tic, and a step of 0 marks
// a line with nothing to count.
struct linecount_t
{
	int32_t target, step, delay;
};

linecount_t StatCount(const level_tally_t &tally, tally_stat_e stat)
{
	switch (stat)
	{
	case TALLY_STAT_TIME: return {static_cast<int32_t>(tally.time), 111, 0};
	case TALLY_STAT_TOTALRINGS: return {tally.totalrings + tally.rings, 1, 1};
	default: return {0, 0, 0};
	}
}

linecount_t BonusCount(const level_tally_t &tally, tally_bonus_e bonus)
{
	switch (bonus)
	{
	case TALLY_BONUS_RING: return {tally.rings, 1, 1};
	case TALLY_BONUS_LAP: return {tally.lappoints, 1, 4};
	case TALLY_BONUS_PRISON: return {tally.prisons, 1, 4};
	case TALLY_BONUS_SCORE: return {tally.points, 11, 2};
	case TALLY_BONUS_EMERALD: return {tally.emeralds, 1, 4};
	default: return {0, 0, 0};
	}
}

void GainLife(level_tally_t &tally)
{
	tally.livesgained++;
	tally.lifeflash = 35;
	RestartSound(tally, sfx_s0666);
}

// The ring total earns a life at each multiple of 20 it passes.
void LivesFromRings(level_tally_t &tally, int32_t from, int32_t to)
{
	// Rings are checked one by one, so a step that jumps over a multiple still earns its life.
	// Counting from 38 to 43 passes 40 and gives one life, unless livesgained has already reached
	// the owner's xtralife.
	const uint8_t most = tally.owner ? tally.owner->xtralife : 0;
	for (int32_t rings = from + 1; rings <= to && tally.livesgained < most; rings++)
		if (rings % kRingsPerLife == 0)
			GainLife(tally);
}

int32_t StatCountOnLines(const level_tally_t &tally)
{
	return (tally.stats[0] != TALLY_STAT_NONE) + (tally.stats[1] != TALLY_STAT_NONE);
}

void CompleteLine(level_tally_t &tally)
{
	// On the last line in a grand prix, lives the player earned but the ring count did not show
	// are added at once, so that the tally ends with livesgained level with xtralife.
	const bool last = tally.line >= tally.linecount;
	if (grandprixinfo.gp && last && tally.owner)
		while (tally.livesgained < tally.owner->xtralife)
			GainLife(tally);
	if (!Displayed(tally))
		return;
	Y_StopSound(sfx_s0777);
	Y_StartSound(last ? sfx_s0794 : sfx_s0777);
}

void NewLine(level_tally_t &tally)
{
	tally.state = 4;
	tally.line++;
	tally.delay = 7;
}

// Clears transition so that K_TallyTick runs it again from 0 after the delay. States set without
// this function keep a full transition and step as soon as their delay is over.
void StartTransition(level_tally_t &tally, int32_t next, int32_t time, int32_t delay)
{
	tally.state = next;
	tally.transitiontime = time;
	tally.delay = delay;
	tally.transition = 0;
}

void StepState(level_tally_t &tally)
{
	switch (tally.state)
	{
	case 0:
	case 8:
	case 11: tally.done = 1; break;
	case 1: StartTransition(tally, 2, 17, 17); break;
	case 2: StartTransition(tally, 3, 17, 7); break;
	case 3: NewLine(tally); break;
	case 4:
		if (K_TallyIncrementLine(tally))
		{
			CompleteLine(tally);
			tally.state = 5;
			tally.delay = 17;
		}
		break;
	// With lines left, counting goes on. After the last one the grade follows if there is one, and
	// otherwise the tally goes straight to its final hold, shorter in time attack.
	case 5:
		if (tally.line < tally.linecount)
			NewLine(tally);
		else if (tally.showgrade)
		{
			StartTransition(tally, 6, 5, 17);
			if (tally.owner)
				tally.owner->roundconditions.recheck = true;
		}
		else
			tally.state = 8, tally.delay = modeattacking ? 70 : 175;
		break;
	case 6:
		Sound(tally, sfx_rank);
		tally.state = 7, tally.delay = 17;
		break;
	case 7:
		if (cv_kartvoices.value)
			Sound(tally, tally.voicesound);
		tally.state = 8, tally.delay = 175;
		break;
	case 9: tally.state = 10, tally.delay = 35; break;
	case 10: tally.state = 11, tally.delay = 140; break;
	default: tally.state = 8; break;
	}
}

bool AtTheEnd(const level_tally_t &tally)
{
	return tally.state == 8 || tally.state == 11;
}

void FastForward(level_tally_t &tally)
{
	// Bounded: a tally whose steps would never reach its end still stops.
	for (int32_t step = 0; step < 100000 && !AtTheEnd(tally); step++)
		K_TallyTick(tally);
	// Trims the final hold to at most 35 tics, so a skipped tally closes soon after its results
	// appear.
	tally.delay = std::min(tally.delay, 35);
	if (Y_ShouldDoIntermission())
		musiccountdown = 2;
}

bool FastForwardDown(const player_t &player)
{
	const int32_t slot = static_cast<int32_t>(&player - players);
	if (demo.playback || !G_IsPartyLocal(slot))
		return false;
	return G_PlayerInputDown(G_PartyPosition(slot), gc_a, 0);
}

} // namespace

void K_TallyDetermineStatistics(level_tally_t &tally)
{
	tally.stats[0] = TALLY_STAT_TIME;
	tally.stats[1] = grandprixinfo.gp ? TALLY_STAT_TOTALRINGS : TALLY_STAT_NONE;
	for (int32_t i = 0; i < 2; i++)
		tally.statshown[i] = tally.stats[i] == TALLY_STAT_TOTALRINGS ? tally.totalrings : 0;
}

void K_TallyDetermineBonuses(level_tally_t &tally)
{
	tally.bonuses[0] = tally.bonuses[1] = TALLY_BONUS_NONE;
	tally.bonusshown[0] = tally.bonusshown[1] = 0;
	if ((gametyperules & GTR_SPECIALSTART) || SpecialStageGrandPrix() || (!grandprixinfo.gp && K_TimeAttackRules()))
		return;
	// Candidates are listed from least to most important and the last two are kept, the last one
	// first. RING, EMERALD, SCORE and LAP yield LAP then SCORE. Five entries hold every candidate
	// at once.
	tally_bonus_e list[5];
	int32_t count = 0;
	if (grandprixinfo.gp && !(gametyperules & GTR_SPHERES))
		list[count++] = TALLY_BONUS_RING;
	if (maptargets == 0)
	{
		if (gametyperules & GTR_POWERSTONES)
			list[count++] = TALLY_BONUS_EMERALD;
		if (gametyperules & GTR_POINTLIMIT)
			list[count++] = TALLY_BONUS_SCORE;
	}
	if (tally.maxlappoints)
		list[count++] = TALLY_BONUS_LAP;
	if (tally.totalprisons)
		list[count++] = TALLY_BONUS_PRISON;
	if (count >= 1)
		tally.bonuses[0] = list[count - 1];
	if (count >= 2)
		tally.bonuses[1] = list[count - 2];
}

// Sums what the player could earn and did earn, then grades the ratio at 0.35, 0.5, 0.7 and 0.85.
// Second of 8 gives half = 4 and (4 + 1 - 2) * 50 / 4 = 37 of 50; 10 rings add 10 of 20. 47 of 70
// is 0.67, grade 2.
int32_t K_TallyCalculateGrade(const level_tally_t &tally)
{
	int32_t total = 0, score = 0;
	if (PlaceCounts(tally))
	{
		total += 50;
		const int32_t half = (tally.numplayers + 1) / 2;
		score += static_cast<int16_t>((half + 1 - tally.position) * 50 / half);
	}
	for (tally_bonus_e bonus : tally.bonuses)
	{
		const int32_t weight = BonusWeight(tally, bonus);
		total += weight;
		score += BonusScore(tally, bonus, weight);
	}
	fixed16_t ratio;
	// Catches ratios too large for fixed point, and also a total of 0, which would otherwise
	// divide by zero. With nothing to earn the ratio becomes FRACUNIT, the top grade.
	if (std::abs(score) / 16384 >= std::abs(total))
		ratio = (score < 0) != (total < 0) ? 0 : FRACUNIT;
	else
		ratio = static_cast<fixed16_t>(int64_t{score} * FRACUNIT / total);
	if (ratio < 0x5999)
		return 0;
	if (ratio < FRACUNIT / 2)
		return 1;
	if (ratio < 0xB333)
		return 2;
	if (ratio < 0xD999)
		return 3;
	return 4;
}

bool K_TallyIncrementLine(level_tally_t &tally)
{
	const int32_t stats = StatCountOnLines(tally);
	const int32_t index = tally.line - 1;
	if (index < 0 || index >= 4)
		return true;
	const bool isstat = index < stats;
	const int32_t slot = isstat ? index : index - stats;
	if (slot >= 2)
		return true;
	const linecount_t count = isstat ? StatCount(tally, tally.stats[slot]) : BonusCount(tally, tally.bonuses[slot]);
	int32_t &shown = isstat ? tally.statshown[slot] : tally.bonusshown[slot];
	// Completion is noticed on the call after the value lands on its target, not on the one that
	// gets it there. A target equal to the starting value is complete at once, without a tick
	// sound.
	if (count.step == 0 || shown == count.target)
		return true;
	if (tally.ticksound == 0 && Displayed(tally))
	{
		RestartSound(tally, sfx_s0781);
		tally.ticksound = 3;
	}
	const int32_t from = shown;
	shown = shown < count.target ? std::min(shown + count.step, count.target)
								 : std::max(shown - count.step, count.target);
	if (isstat && tally.stats[slot] == TALLY_STAT_TOTALRINGS)
		LivesFromRings(tally, from, shown);
	tally.delay = count.delay;
	return false;
}

void K_TallyTick(level_tally_t &tally)
{
	tally.slidetic = std::min(tally.slidetic + 1, 8);
	if (tally.ticksound)
		tally.ticksound--;
	if (tally.lifeflash)
		tally.lifeflash--;
	// Rounding makes a transition last one tic more than its time: FRACUNIT / 17 is 3855, 17 of
	// those reach 65535, and the 18th is clamped to FRACUNIT. The state steps on the tic after
	// that.
	if (tally.delay > 0)
	{
		tally.delay--;
		return;
	}
	if (tally.transition < FRACUNIT)
	{
		tally.transition = tally.transitiontime == 0
			? FRACUNIT
			: std::min<fixed16_t>(FRACUNIT,
				  tally.transition + static_cast<fixed16_t>(uint32_t{FRACUNIT} / uint32_t(tally.transitiontime)));
		return;
	}
	StepState(tally);
}

void K_InitPlayerTally(player_t *player)
{
	if (player)
		Init(player->tally, *player);
}

void K_TickPlayerTally(player_t *player)
{
	if (!player || !player->tally.active)
		return;
	level_tally_t &tally = player->tally;
	const bool down = FastForwardDown(*player);
	if (demo.attract)
	{
		if (tally.state == 0)
			tally.done = 1;
		else
			FastForward(tally);
	}
	else if (down && tally.fastforwardready && tally.state >= 2 && tally.state <= 7 && !netgame && !demo.playback)
		FastForward(tally);
	else
		K_TallyTick(tally);
	// The button has to be seen released on an earlier tic before it skips, so a player still
	// holding it from the race does not lose the tally.
	tally.fastforwardready = !down;
}

bool K_PlayerTallyActive(const player_t *player)
{
	return player && player->tally.active;
}

int32_t K_TallyDelay()
{
	if (modeattacking)
		return 35;
	return (gametyperules & GTR_BUMPERS) ? 140 : 105;
}

tallyprogress_t K_PlayerTallyProgress(const player_t *player)
{
	if (!player || !player->tally.active)
		return {0, 0, 0, 255};
	const level_tally_t &tally = player->tally;
	return {static_cast<uint8_t>(std::min<uint16_t>(tally.lappoints, 255)),
		static_cast<uint8_t>(std::min<uint16_t>(tally.maxlappoints, 255)), static_cast<uint8_t>(tally.state),
		static_cast<uint8_t>(tally.grade < 0 ? 255 : tally.grade)};
}
