/*
 * Runs the screen between rounds, one tic at a time: it ranks the players, shows the round's
 * result, then may swap to total rankings that count up before the next map.
 * Y_DetermineIntermissionType must set intertype first, because Y_StartIntermission picks its
 * ranking rule from it and then fills intermissiondata. Y_Ticker advances intertic, which decides
 * the stage on show, and timer, which decides when it ends. Online the timer runs by itself, while
 * off line the screen holds until a confirm starts the countdown. Sounds, music and menus are
 * reached through intermission_hooks, and an unset hook is skipped.
 */
#include "hud/y_inter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "hud/k_endcam.h"
#include "hud/k_hud.h"
#include "hud/y_inter_local.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/g_records.h"
#include "game/g_demo.h"
#include "game/g_gamedata.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "info/sfx_numbers.h"
#include "kart/k_color.h"
#include "race/k_battle.h"
#include "race/k_boss.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd_game.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "race/k_grandprix.h"
#include "race/k_pwrlv.h"
#include "race/k_rank.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"
#include "sdl/i_system.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

int32_t intertype = int_none;
standingsdata_t intermissiondata;
intermission_hooks_t intermission_hooks;

namespace
{

// Y_Ticker does not count down a timer at or above this mark, so a countdown meant to run has to
// start below it.
constexpr int32_t kWaitForConfirm = 32767;

// Tic the screen is at, -1 before the first. TakeConfirm can push it forward to skip a stage, so
// it does not measure elapsed time.
int32_t intertic = -1;
int32_t timer = 0;
int32_t sorttic = -1;
int32_t powertype = -1; // the power-level kind in use, -1 for none

bool UsingPower()
{
	return powertype >= 0 && powertype <= 1;
}

using Compare = void (*)(int32_t slot);

using yrvo::intermission::IsLocal;
using yrvo::intermission::IsRanked;

// Offers slot for the position being filled; ties keep the lower slot.
void OfferAt(int32_t slot, uint32_t candidate, bool taken)
{
	if (!taken)
		return;
	intermissiondata.value[intermissiondata.count] = candidate;
	intermissiondata.player[intermissiondata.count] = static_cast<int8_t>(slot);
}

void CompareTime(int32_t slot)
{
	const player_t &p = players[slot];
	// Lower is better here. A player without a finish gets kNoContest, one below kUnset, so it
	// still fills an empty position but loses to every real time.
	const uint32_t candidate = (p.pflags & PF_NOCONTEST) || p.realtime == standingsdata_t::kUnset
		? standingsdata_t::kNoContest
		: p.realtime;
	OfferAt(slot, candidate, candidate < intermissiondata.value[intermissiondata.count]);
}

void CompareScore(int32_t slot)
{
	const player_t &p = players[slot];
	const bool nocontest = p.pflags & PF_NOCONTEST;
	const uint32_t candidate = nocontest ? standingsdata_t::kNoContest : p.roundscore;
	const uint32_t current = intermissiondata.value[intermissiondata.count];
	OfferAt(slot, candidate, current == standingsdata_t::kUnset || (!nocontest && candidate > current));
}

// The total before this round's points, so the count-up starts from it.
void CompareRank(int32_t slot)
{
	const int16_t pending = intermissiondata.pending[slot];
	const uint32_t total = UsingPower() ? clientpowerlevels[slot][powertype] : players[slot].score;
	// The subtraction is unsigned and wraps, so a negative pending raises the result. A score of
	// 30 with 12 pending ranks as 18, and as pending shrinks to 0 the shown value climbs to 30;
	// with -5 pending, a level of 1000 starts at 1005.
	const uint32_t candidate = total - static_cast<uint32_t>(pending == standingsdata_t::kNoChange ? 0 : pending);
	const uint32_t current = intermissiondata.value[intermissiondata.count];
	OfferAt(slot, candidate, current == standingsdata_t::kUnset || candidate > current);
}

// Clears what a new ranking must refill. Modes 1 and 2 keep the pending amounts and the flashes of
// ranked players, since the count-up carries on across re-sorts; only mode 0 wipes them.
void ResetForMode(uint8_t mode)
{
	standingsdata_t &d = intermissiondata;
	// Mode 2 is stored as 1, so the checks for mode 1 in Y_Ticker hold after each counting step
	// too, and the header is written only on the first switch.
	d.mode = std::min<uint8_t>(mode, 1); // a re-sort keeps the total rankings
	std::fill(std::begin(d.value), std::end(d.value), standingsdata_t::kUnset);
	std::fill(std::begin(d.grade), std::end(d.grade), uint8_t{255});
	if (mode == 0)
	{
		d.encore = encoremode;
		std::fill(std::begin(d.flash), std::end(d.flash), uint8_t{0});
		std::fill(std::begin(d.pending), std::end(d.pending), standingsdata_t::kNoChange);
		return;
	}
	if (mode == 1)
	{
		std::snprintf(d.header, sizeof d.header, "Total Rankings");
		d.showgotthrough = false;
	}
	// A slot that is no longer ranked drops its pending amount, so CountUp never waits on a row
	// that is not listed.
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (!IsRanked(i))
			d.pending[i] = standingsdata_t::kNoChange;
}

void WriteValueText(int32_t position, int32_t slot)
{
	standingsdata_t &d = intermissiondata;
	char *text = d.valuetext[position];
	const uint32_t value = d.value[position];
	// A power level of 0 prints as dashes. The mode is tested before the kNoContest mark because
	// that mark is only used for the values of the round itself.
	if (d.mode != 0 && UsingPower() && clientpowerlevels[slot][powertype] == 0)
		std::snprintf(text, sizeof d.valuetext[0], "----");
	else if (d.mode != 0)
		std::snprintf(text, sizeof d.valuetext[0], "%u", value);
	else if (value == standingsdata_t::kNoContest)
		std::snprintf(text, sizeof d.valuetext[0], "RETIRED.");
	else if (intertype == int_time)
		std::snprintf(text, sizeof d.valuetext[0], "%u'%02u\"%02u", G_TicsToMinutes(value, true),
			G_TicsToSeconds(value), G_TicsToCentiseconds(value));
	else
		std::snprintf(text, sizeof d.valuetext[0], "%u", value);
}

// Needs d.player and d.count already filled. It walks the standings from the top, so with several
// local players the best placed one gives the header; the later cases apply only when no local
// player is ranked.
void WriteHeader()
{
	standingsdata_t &d = intermissiondata;
	d.header[0] = '\0';
	d.showgotthrough = false;
	d.localplayer = MAXPLAYERS;
	for (int32_t pos = 0; pos < d.count; pos++)
	{
		const int32_t slot = d.player[pos];
		if (slot < 0 || slot >= MAXPLAYERS || !IsRanked(slot) || !IsLocal(&players[slot]))
			continue;
		d.localplayer = static_cast<uint8_t>(slot);
		const player_t &p = players[slot];
		if (p.pflags & PF_NOCONTEST)
		{
			std::snprintf(d.header, sizeof d.header, "NO CONTEST...");
			return;
		}
		d.showgotthrough = true;
		d.showroundnum = true;
		// A skin number out of range leaves the header text empty, though the got-through banner
		// stays on.
		if (p.skin >= 0 && p.skin < numskins)
			std::snprintf(d.header, sizeof d.header, "%s",
				R_CanShowSkinInDemo(p.skin) ? skins[p.skin].realname : "???");
		return;
	}
	const bool normalevent = !grandprixinfo.gp || grandprixinfo.eventmode == GPEVENT_NONE;
	if (roundqueue.position != 0 && roundqueue.position <= roundqueue.size && normalevent)
	{
		std::snprintf(d.header, sizeof d.header, "ROUND");
		d.showroundnum = true;
		return;
	}
	if (K_CheckBossIntro() && bossinfo.bossname)
	{
		std::snprintf(d.header, sizeof d.header, "%s", bossinfo.bossname);
		return;
	}
	if (battleprisons)
	{
		std::snprintf(d.header, sizeof d.header, "PRISON BREAK");
		return;
	}
	const gametypedef_t *type = gametype >= 0 && gametype < MAXGAMETYPES ? gametypes[gametype] : nullptr;
	std::snprintf(d.header, sizeof d.header, "%s STAGE", type && type->name ? type->name : "");
}

// Mode 0 gives the finishers their Grand Prix points, already added to the
// total so that the total rankings count up to it.
void AwardRoundPoints(int32_t slot, uint8_t place, int32_t ranked)
{
	// This changes the player's score, so it may run just once per round. Places at or past the
	// total earn nothing: with 4 ranked, fourth place gets no points, but spectateGriefed raises
	// the total to 5 and fourth then scores. Under power levels Y_StartIntermission fills pending
	// instead.
	player_t &p = players[slot];
	const int32_t total = (spectateGriefed ? 1 : 0) + ranked;
	if (UsingPower() || (p.pflags & PF_NOCONTEST) || place >= total)
		return;
	const uint32_t points = K_CalculateGPRankPoints(place, static_cast<uint8_t>(total));
	intermissiondata.pending[slot] = static_cast<int16_t>(points);
	p.score += points;
}

// Each position of the round's standings goes into the replay being recorded.
void AddStanding(yrvo::StandingsJson &out, int32_t pos)
{
	const standingsdata_t &d = intermissiondata;
	const int32_t slot = d.player[pos];
	yrvo::StandingJson s;
	s.ranking = d.place[pos];
	s.name = player_names[slot];
	s.demoskin = d.skin[pos];
	s.skincolor = d.color[pos] < numskincolors ? skincolors[d.color[pos]].name : "";
	s.timeorscore = d.value[pos];
	out.standings.push_back(std::move(s));
}

// A Grand Prix off line whose queue ends on a rank-restricted round: how far
// the grade meter fills and whether that round shows as reachable.
void RoundQueueResult()
{
	standingsdata_t &d = intermissiondata;
	d.revealfinal = false;
	if (!grandprixinfo.gp)
		return;
	// The rank has to be brought up to date before K_CalculateGPGrade reads it below.
	K_UpdateGPRank(&grandprixinfo.rank);
	const bool gated = roundqueue.size >= 2 && roundqueue.size <= ROUNDQUEUE_MAX &&
		roundqueue.entries[roundqueue.size - 1].rankgated == 1;
	if (netgame || grandprixinfo.gamespeed == 0 || !gated)
		return;
	// True when just the last round of the queue is left to play.
	if (roundqueue.position == roundqueue.size - 1)
	{
		const int32_t grade = K_CalculateGPGrade(&grandprixinfo.rank);
		d.revealfinal = grade >= 4;
		// Grades 0 to 4 map onto 0 to 70 tics in whole numbers: grade 2 gives 35, grade 3 gives
		// 52, and 4 or more fills the meter.
		d.metertics = std::min(grade, 4) * 70 / 4;
		if (grandprixinfo.masterbots && grandprixinfo.rank.position <= 1)
		{
			d.revealfinal = true;
			d.metertics = 70;
		}
		// Off line the timer already holds the 32767 mark from PlanTimer, so this makes it 32802.
		// It still counts as waiting, and StartCountdown later recovers the extra 35 tics.
		timer += TICRATE;
	}
	if ((gamedata && gamedata->everseenspecial) || roundqueue.position == roundqueue.size)
		d.revealfinal = true;
}

// Builds the list as a selection sort: for each position every ranked slot not yet placed is
// offered to compare, and the winner is marked done. Mode 0 also awards points, writes the
// replay's standings and sets the header, so Y_StartIntermission calls it once with that mode;
// modes 1 and 2 only re-rank.
void CalculateMatchData(uint8_t mode, Compare compare)
{
	standingsdata_t &d = intermissiondata;
	ResetForMode(mode);
	int32_t ranked = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		ranked += IsRanked(i) ? 1 : 0;
	bool done[MAXPLAYERS] = {};
	std::fill(std::begin(d.skin), std::end(d.skin), uint8_t{0});
	std::fill(std::begin(d.color), std::end(d.color), uint16_t{0});
	std::fill(std::begin(d.player), std::end(d.player), int8_t{MAXPLAYERS});
	// The compare functions write at index d.count, so it must equal pos throughout the loop: zero
	// here, and raised only at the end of each pass.
	d.count = 0;
	d.showroundnum = false;
	d.fewplayers = ranked < 3;
	yrvo::StandingsJson standings;
	const bool recording = mode == 0 && demo.recording;
	for (int32_t pos = 0; pos < ranked; pos++)
	{
		for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
			if (IsRanked(slot) && !done[slot])
				compare(slot);
		const int32_t slot = d.player[pos];
		// The player entries start as MAXPLAYERS, so a position no slot took ends the list here
		// instead of indexing past players.
		if (slot < 0 || slot >= MAXPLAYERS)
			break;
		done[slot] = true;
		const player_t &p = players[slot];
		d.grade[slot] = K_PlayerTallyActive(&p) ? K_PlayerTallyProgress(&p).grade : 255;
		d.color[pos] = p.mo ? p.mo->color : 0;
		d.skin[pos] = static_cast<uint8_t>(p.skin);
		// Equal values share a place and the next one skips: scores 50, 40, 40, 30 give places 1,
		// 2, 2, 4.
		d.place[pos] = pos > 0 && d.value[pos] == d.value[pos - 1] ? d.place[pos - 1] : static_cast<uint8_t>(pos + 1);
		if (mode == 0)
			AwardRoundPoints(slot, d.place[pos], ranked);
		if (recording)
			AddStanding(standings, pos);
		WriteValueText(pos, slot);
		d.count++;
	}
	if (mode != 0)
		return;
	if (recording)
	{
		yrvo::write_current_demo_end_marker();
		yrvo::write_current_demo_standings(standings);
	}
	RoundQueueResult();
	WriteHeader();
}

bool SortPlanned()
{
	return sorttic >= 0;
}

// Sets how long the screen lasts and when the totals replace the round. With 10 seconds at 35 tics
// the timer is 350 and sorttic is max(175, 140) - 70 = 105. An interval of 0 leaves the timer at 0
// online, which makes Y_StartIntermission end at once; off line it waits for confirm with no
// totals.
void PlanTimer()
{
	timer = K_CanChangeRules(false) ? cv_inttime.value * TICRATE : 10 * TICRATE;
	sorttic = -1;
	if (timer == 0)
	{
		if (!netgame)
			timer = kWaitForConfirm;
		return;
	}
	const bool queued = !modeattacking && roundqueue.position != 0 && roundqueue.size != 0;
	if (grandprixinfo.gp || netgame || queued)
		sorttic = std::max(timer / 2, 140) - 70;
	// Off line the sort tic is fixed at 35, just past the hold at tic 17, because confirm rather
	// than the clock leads there. The test above has to run first, as it decides whether there is
	// a sort at all.
	if (!netgame)
	{
		timer = kWaitForConfirm;
		if (SortPlanned())
			sorttic = 35;
	}
}

void FinishIntermission()
{
	// The switch to the total rankings in Y_Ticker has already retired the bots, so they are
	// retired here only if that stage was never reached.
	if (intermissiondata.mode != 1)
		K_RetireBots();
	sorttic = -1;
	intertype = int_none;
}

// One counting step of the total rankings; true when a row changed, with
// settled set when every changed row reached its total.
bool CountUp(bool &settled)
{
	standingsdata_t &d = intermissiondata;
	bool changed = false;
	settled = true;
	for (int32_t pos = 0; pos < d.count; pos++)
	{
		const int32_t slot = d.player[pos];
		if (slot < 0 || slot >= MAXPLAYERS)
			continue;
		int16_t &pending = d.pending[slot];
		if (pending == 0 || pending == standingsdata_t::kNoChange)
			continue;
		d.flash[slot] = 1;
		changed = true;
		// Once an off-line player has confirmed and the countdown runs, whatever is left is paid
		// out in one step so the totals are complete before the screen closes.
		if (!netgame && timer < kWaitForConfirm)
			pending = 0;
		else if (!UsingPower())
			pending = static_cast<int16_t>(pending - 1);
		else if (std::abs(pending) <= 9)
			pending = 0;
		else
			pending = static_cast<int16_t>(pending > 0 ? pending - 10 : pending + 10);
		settled = settled && pending == 0;
	}
	return changed;
}

bool ConfirmPressed()
{
	// A press made while a menu is open belongs to that menu and is ignored here.
	const bool menuopen = hud_hooks.menu_open && hud_hooks.menu_open();
	return !menuopen && intermission_hooks.confirm_pressed && intermission_hooks.confirm_pressed();
}

int32_t ContinueLength()
{
	return yrvo::intermission::ContinueLength(roundqueue.size);
}

// Off line, the wait for confirm ends in the countdown to the next round. A
// wait above the mark holds the second a queue's final round added for its
// grade meter: the countdown keeps it rather than the wait never ending.
void StartCountdown()
{
	// With the timer at 32802 this adds 35 tics to the normal length; at exactly 32767 it adds
	// none.
	timer = ContinueLength() + std::max(0, timer - kWaitForConfirm);
}

// Off line, confirm moves the standings on; true when it moved them.
bool TakeConfirm()
{
	if (!ConfirmPressed())
		return false;
	// Tic 17 is where Y_Ticker holds the round's standings. Confirm either starts the countdown,
	// when no totals are planned, or jumps to sorttic so that they follow shortly.
	if (intertic == 17)
	{
		if (!SortPlanned())
		{
			intertic = 18;
			StartCountdown();
			return true;
		}
		intertic = sorttic;
		return true;
	}
	// A second press counts only from 16 tics after the sort tic, 51 off line. It jumps to at
	// least 121, where counting up begins, and the running countdown then makes CountUp finish in
	// one step. A timer already running is not restarted.
	if (timer >= kWaitForConfirm && intertic >= sorttic + 16)
	{
		intertic = std::max(intertic, sorttic + 86);
		StartCountdown();
	}
	return true;
}

// The marker's hop to the next round, and the grade meter toward a rank-restricted final.
void RoundQueueCues()
{
	const standingsdata_t &d = intermissiondata;
	if (roundqueue.size < 2 || roundqueue.position == 0 || timer > 71)
		return;
	if (d.revealfinal && roundqueue.position == roundqueue.size - 1)
	{
		// The timer drops by one each tic, so each of these equal tests is met once. A 35-tic
		// meter starts its sound at 71 and stops at 36. A meter of 0 goes straight to the closing
		// sound.
		if (timer == 71 && d.metertics > 0)
			Y_StartSound(sfx_gpmetr);
		if (71 - timer == d.metertics && timer >= 3)
		{
			Y_StopSound(sfx_gpmetr);
			Y_StartSound(sfx_s0721);
		}
		return;
	}
	int32_t last = roundqueue.size - 1;
	// While the rank-restricted final is not revealed, the hop sound must not announce it, so the
	// last reachable round is one earlier.
	if (!d.revealfinal && roundqueue.size <= ROUNDQUEUE_MAX && roundqueue.entries[roundqueue.size - 1].rankgated == 1)
		last--;
	if (timer == 62 && roundqueue.position <= last)
		Y_StartSound(sfx_s0721);
}

// The points a player would hold after this round's finishing points.
uint32_t ProjectedPoints(const player_t &p, uint8_t position, int32_t total)
{
	// 17 is never below total, which is at most 16 ranked players plus one, so a player with no
	// contest gains no points.
	const uint8_t place = (p.pflags & PF_NOCONTEST) ? 17 : position;
	return p.score + (place < total ? K_CalculateGPRankPoints(place, static_cast<uint8_t>(total)) : 0);
}

// Whether one of this machine's finished views leads on the points it will hold.
bool LocalPlayerLeads()
{
	int32_t total = spectateGriefed ? 1 : 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		total += IsRanked(i) ? 1 : 0;
	int64_t best = -1;
	for (int32_t view = 0; view <= r_splitscreen && view < 4; view++)
	{
		const int32_t slot = displayplayers[view];
		if (slot < 0 || slot >= MAXPLAYERS || !IsRanked(slot) || !players[slot].exiting)
			continue;
		best = std::max<int64_t>(best, ProjectedPoints(players[slot], players[slot].position, total));
	}
	if (best < 0)
		return false;
	// Rivals still racing are rated one place behind the last rival to finish: if others finished
	// first and third, each unfinished one is projected as fourth.
	uint8_t lastfinished = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (IsRanked(i) && !P_IsPartyPlayer(&players[i]) && players[i].exiting)
			lastfinished = std::max(lastfinished, players[i].position);
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t &p = players[i];
		if (!IsRanked(i) || P_IsPartyPlayer(&p))
			continue;
		const uint8_t position = p.exiting ? p.position : static_cast<uint8_t>(std::max(1, lastfinished + 1));
		// A tie counts against the local players, so they must be strictly ahead of every rival.
		if (ProjectedPoints(p, position, total) >= best)
			return false;
	}
	return true;
}

const char *IntermissionSong()
{
	if (modeattacking)
		return "timent";
	// The cup pointer is tested before its level count is read; without a cup the ordinary round
	// tune plays.
	const bool lastround = grandprixinfo.gp && roundqueue.size != 0 && grandprixinfo.cup &&
		roundqueue.roundnum >= grandprixinfo.cup->numlevels;
	if (lastround)
		return LocalPlayerLeads() ? "gprnds" : "gprnd5";
	return "racent";
}

} // namespace

// The installed hooks are left alone, so the screen can start again without installing them a
// second time.
void Y_ResetIntermission()
{
	intertype = int_none;
	intermissiondata = {};
	intertic = -1;
	timer = 0;
	sorttic = -1;
	powertype = -1;
	Y_ResetIntermissionDrawer();
	K_ResetEndCamera();
}

int32_t Y_IntermissionTic()
{
	return intertic;
}

int32_t Y_IntermissionTimer()
{
	return timer;
}

int32_t Y_IntermissionSortTic()
{
	return sorttic;
}

void Y_StartSound(int32_t sfx)
{
	if (intermission_hooks.start_sound)
		intermission_hooks.start_sound(sfx);
}

void Y_StopSound(int32_t sfx)
{
	if (intermission_hooks.stop_sound)
		intermission_hooks.stop_sound(sfx);
}

bool Y_ShouldDoIntermission()
{
	if (grandprixinfo.gp && grandprixinfo.eventmode != GPEVENT_NONE)
		return false;
	if (modeattacking && consoleplayer >= 0 && consoleplayer < MAXPLAYERS &&
		(players[consoleplayer].pflags & PF_NOCONTEST))
		return false;
	// skipstats has no effect in the attack modes, which show their result regardless.
	if (!modeattacking && skipstats)
		return false;
	if (nextmapoverride == NEXTMAP_TUTORIALCHALLENGE + 1 || tutorialchallenge)
		return false;
	return !(demo.playback && demo.attract == DEMO_ATTRACT_TITLE);
}

int32_t Y_DetermineIntermissionType()
{
	intertype = int_none;
	if (!Y_ShouldDoIntermission())
		return intertype;
	const gametypedef_t *type = gametype >= 0 && gametype < MAXGAMETYPES ? gametypes[gametype] : nullptr;
	intertype = type ? static_cast<int32_t>(type->intermission) : static_cast<int32_t>(int_none);
	if (intertype == int_scoreortimeattack)
	{
		int32_t racing = 0;
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			racing += IsRanked(i) ? 1 : 0;
		// A gametype that takes either kind is timed when at most one player is ranked, and scored
		// otherwise.
		intertype = racing <= 1 ? int_time : int_score;
	}
	else if (intertype != int_time && intertype != int_score)
		intertype = int_none;
	return intertype;
}

void Y_StartIntermission()
{
	intertic = -1;
	// The power kind and the timer must be set before the match data: AwardRoundPoints checks the
	// first, and RoundQueueResult may add to the second.
	powertype = K_UsingPowerLevels();
	PlanTimer();
	if (prevmap < 0 || prevmap >= nummapheaders || !mapheaderinfo[prevmap])
		I_Error("Y_StartIntermission: Internal map ID %d not found (nummapheaders = %d)", prevmap, nummapheaders);
	if (intertype == int_score)
		CalculateMatchData(0, CompareScore);
	else if (intertype == int_time)
		CalculateMatchData(0, CompareTime);
	SV_BumpMatchStats();
	if (UsingPower())
	{
		// This comes after CalculateMatchData, whose mode 0 would wipe pending, and before
		// K_CashInPowerLevels, so the increments are worked out from the levels as they stood.
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			intermissiondata.pending[i] = K_FinalPowerIncrement(&players[i],
				static_cast<int16_t>(clientpowerlevels[i][powertype]), players[i].clientPowerAdd);
		K_CashInPowerLevels();
	}
	// Reached with 0 only online. The points are already awarded by now, so skipping the screen
	// loses nothing of the result.
	if (timer == 0)
	{
		Y_EndIntermission();
		return;
	}
	G_SetGamestate(GS_INTERMISSION);
	D_RunIntermissionAutomation();
	if (demo.playback && intermission_hooks.clear_menus)
		intermission_hooks.clear_menus();
	if (musiccountdown < 2)
		Y_PlayIntermissionMusic();
	if (intermission_hooks.song_credit)
		intermission_hooks.song_credit();
}

void Y_EndIntermission()
{
	FinishIntermission();
}

// One tic of the screen. Off line it runs freely up to tic 17 and then stays there until
// TakeConfirm lets it pass; online it goes straight on to the timer.
void Y_Ticker()
{
	if (intertype == int_none)
		return;
	if (demo.recording)
		G_CheckDemoTitleEntry();
	if (paused || P_AutoPause())
		return;
	if (intermission_hooks.script_thinker)
		intermission_hooks.script_thinker();
	if (!netgame)
	{
		if (intertic <= 16)
		{
			intertic++;
			return;
		}
		if (!TakeConfirm() && intertic == 17)
			return;
	}
	intertic++;
	if (timer < kWaitForConfirm)
	{
		// Tested before the decrement, so the tic that finds the timer at 1 is the last. The
		// intermission is closed before G_AfterIntermission takes over, and nothing below may run
		// after that.
		const bool ends = timer < 2;
		timer--;
		if (ends)
		{
			FinishIntermission();
			G_AfterIntermission();
			return;
		}
	}
	RoundQueueCues();
	if (intertic < 35)
		return;
	// In the total rankings odd tics only clear the flashes. Counting thus happens on even tics,
	// and each changed row lights up for a single tic.
	if (intermissiondata.mode == 1 && (intertic & 1))
	{
		std::fill(std::begin(intermissiondata.flash), std::end(intermissiondata.flash), uint8_t{0});
		return;
	}
	if (intertype != int_time && intertype != int_score)
		return;
	// Off line, with sorttic at 35, the totals appear at tic 43. Bots are retired before the new
	// ranking is made.
	if (intermissiondata.mode == 0 && SortPlanned() && intertic >= sorttic + 8)
	{
		K_RetireBots();
		CalculateMatchData(1, CompareRank);
	}
	bool settled = false;
	// CountUp changes the pending amounts, so it stands last and runs only when the other
	// conditions hold. Off line counting starts at tic 122, the first even tic after 121.
	if (intermissiondata.mode == 1 && intertic > sorttic + 86 && intermissiondata.count > 0 && CountUp(settled))
	{
		Y_StartSound(settled ? sfx_chchng : sfx_ptally);
		// Ranks again after each step, since the values shown are totals less pending and rows may
		// change places as they climb.
		CalculateMatchData(2, CompareRank);
	}
}

void Y_PlayIntermissionMusic()
{
	if (intermission_hooks.play_tune)
		intermission_hooks.play_tune(IntermissionSong());
}
