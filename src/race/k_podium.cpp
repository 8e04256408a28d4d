/*
 * Picks and loads the podium level, writes the cup's result into its win data, and ticks first the
 * podium scene, then the results screen. K_StartCeremony loads the level as GS_CEREMONY;
 * K_ResetCeremony fills g_podiumData and records the win only while that state is set.
 * K_CeremonyTicker then runs the scene until K_FinishCeremony raises the ranking flag, and from
 * there podiumData_s::Tick steps through numbered states to G_EndGame. The queries answer false or
 * 0 outside the ceremony, whatever g_podiumData still holds. Sound, the confirm button and the
 * view are reached through podium_hooks.
 */
#include "race/k_podium.h"

#include <algorithm>
#include <cstdio>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "info/info_cups.h"
#include "info/info_maincfg.h"
#include "info/sfx_numbers.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "race/k_grandprix.h"
#include "race/k_rank.h"
#include "race/k_waypoint.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"

podiumData_s g_podiumData;

// The defaults do nothing and report no press, so the ceremony can tick before real hooks are
// installed; the callers here also test an entry for null before using it.
podiumhooks_t podium_hooks = {
	[] { return false; },
	[](int32_t, int32_t) {},
	[](int32_t) {},
	[] {},
	[](const cupheader_t *, fixed16_t, fixed16_t, int32_t, bool, uint8_t) {},
};

namespace
{
constexpr int32_t kCupSlotAltPodium = CUPCACHE_MAX - 1;
constexpr int16_t kGametypeRace = 0;
constexpr int32_t kFullVolume = 255, kSRankVolume = 200;

void PlaySound(int32_t sfx, int32_t volume = kFullVolume)
{
	if (podium_hooks.start_sound)
		podium_hooks.start_sound(sfx, volume);
}

bool ConfirmPressed()
{
	return podium_hooks.confirm_pressed && podium_hooks.confirm_pressed();
}

// The next state and its delay; a slide restarts the transition.
void Step(podiumData_s &data, int32_t state, int32_t delay, int32_t slide = 0)
{
	data.state = state;
	data.delay = delay;
	if (slide)
	{
		// Tick adds FRACUNIT / transitionTime a tic, rounded down: with FRACUNIT at 65536 a slide
		// of 17 adds 3855, reaches 65535 after 17 tics and is clamped to full on the 18th. Without
		// a slide the transition stays as it was, normally full, and only the delay is waited out.
		data.transition = 0;
		data.transitionTime = slide;
	}
}

// The skin's own sound for a skin sound, or the table's row where the skin has none.
int32_t SkinSound(uint8_t skin, skinsound_t sound)
{
	return skin < numskins ? skins[skin].soundsid[sound] : 0;
}

} // namespace

bool K_PodiumSequence()
{
	return gamestate == GS_CEREMONY;
}

bool K_PodiumRanking()
{
	return K_PodiumSequence() && g_podiumData.ranking;
}

uint8_t K_PodiumGrade()
{
	return K_PodiumSequence() ? static_cast<uint8_t>(g_podiumData.grade) : 0;
}

bool K_PodiumHasEmerald()
{
	return K_PodiumSequence() && g_podiumData.rank.emerald;
}

// Results screen -----------------------------------------------------------------

void podiumData_s::Init()
{
	fastForward = false;
	if (grandprixinfo.gp && grandprixinfo.cup)
	{
		rank = grandprixinfo.rank;
		cup = grandprixinfo.cup;
		emeraldnum = cup->emeraldnum;
	}
	// Without a cup there is no record to show: the screen stays empty.
	grade = K_CalculateGPGrade(&rank);
	delay = 17;
	transition = 0;
	transitionTime = 17;
	displayLevel = 0;
	std::snprintf(header, sizeof header, "%s", rank.position < 4 ? "CONGRATULATIONS" : "NO GOOD...");
	const bool won = rank.position < 4 && grade >= GRADE_C;
	gradeVoice = SkinSound(rank.skin, won ? SKSKWIN : SKSKLOSE);
}

// States 3 and 5 both come here, so states 4 and 5 loop once per round. With a roundcount of 5,
// displayLevel goes from 1 to 5; levels 1 to 4 play sfx_podrvl, level 5 plays sfx_podfin and state
// 5 then leaves for state 6.
void podiumData_s::NextLevel()
{
	state = 4;
	delay = 5;
	displayLevel++;
}

void podiumData_s::Tick()
{
	// A tic does one thing: count down the delay, advance the transition, or act on the state. The
	// delay set by Step thus runs out before its slide begins, and a state's action waits for
	// both.
	if (delay >= 1)
	{
		delay--;
		return;
	}
	if (transition < FRACUNIT)
	{
		transition = transitionTime < 1 ? FRACUNIT : std::min(transition + FRACUNIT / transitionTime, FRACUNIT);
		return;
	}
	switch (state)
	{
	case 0: Step(*this, 1, 17, 17); break;
	case 1: Step(*this, 2, 7, 17); break;
	case 2: Step(*this, 3, 7); break;
	case 3: NextLevel(); break;
	case 4:
		if (podium_hooks.stop_sound)
			podium_hooks.stop_sound(sfx_podrvl);
		PlaySound(displayLevel < rank.roundcount ? sfx_podrvl : sfx_podfin);
		Step(*this, 5, 17);
		break;
	case 5:
		if (displayLevel < rank.roundcount)
			NextLevel();
		else
			Step(*this, 6, 7, 17);
		break;
	case 6: Step(*this, 7, 7); break;
	case 7: Step(*this, 8, 17, 5); break;
	case 8:
		PlaySound(sfx_rank);
		if (K_CalculateGPGrade(&rank) >= GRADE_S)
			PlaySound(sfx_srank, kSRankVolume);
		Step(*this, 9, 17);
		break;
	case 9:
		if (cv_kartvoices.value)
			PlaySound(gradeVoice);
		Step(*this, PODIUM_STATE_CONFIRM, 175);
		break;
	case PODIUM_STATE_CONFIRM:
		// The button is read only here, after the 175 tics of delay; a press during the earlier
		// states has no effect.
		if (ConfirmPressed())
			Step(*this, PODIUM_STATE_END, 70);
		break;
	case PODIUM_STATE_END:
		// The state does not move on from here, so every further tic that K_CeremonyTicker lets
		// through sets nextmap and ends the game again.
		nextmap = static_cast<int16_t>(
			grandprixinfo.gp && grandprixinfo.cup && grandprixinfo.cup->playcredits ? NEXTMAP_CREDITS : NEXTMAP_TITLE);
		G_EndGame();
		break;
	default: break;
	}
}

// Starting and the level load ------------------------------------------------------

namespace
{
// The podium level's number (0-based), or NEXTMAP_INVALID.
uint16_t PodiumLevel()
{
	const cupheader_t *cup = grandprixinfo.cup;
	// The cup's own podium, cached in the last slot of its level list, goes before the general
	// podiummap.
	if (cup && cup->cachedlevels[kCupSlotAltPodium] != NEXTMAP_INVALID)
		return cup->cachedlevels[kCupSlotAltPodium];
	return podiummap ? G_MapNumber(podiummap) : NEXTMAP_INVALID;
}

bool Loadable(uint16_t level)
{
	return level < nummapheaders && mapheaderinfo[level] && mapheaderinfo[level]->maplump != -1;
}
} // namespace

bool K_StartCeremony()
{
	// A Grand Prix of single maps has no cup record to show.
	if (!grandprixinfo.gp || !grandprixinfo.cup)
		return false;
	const uint16_t level = PodiumLevel();
	if (!Loadable(level))
		return false;
	// Levels count from 0 and gamemap from 1. The refusals above come before any global is
	// changed, so a false return leaves the game as it was.
	gamemap = static_cast<int16_t>(level + 1);
	g_reloadingMap = false;
	encoremode = grandprixinfo.encore;
	// A pending save is restored before the loop below, so that its players also get their lives
	// and places there. Its lives are zeroed even when the load refuses it, so it no longer counts
	// as pending here.
	if (savedata.lives >= 1)
	{
		K_LoadGrandPrixSaveGame();
		savedata.lives = 0;
	}
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (!playeringame[slot])
			continue;
		player_t &player = players[slot];
		// Nobody enters the podium without a life. Bots are taken out of spectating, while human
		// spectators stay spectators.
		player.lives = std::max<uint8_t>(player.lives, 1);
		if (player.bot)
			player.spectator = false;
	}
	G_SetGametype(kGametypeRace);
	G_DoLoadLevelEx(false, GS_CEREMONY);
	wipegamestate = GS_CEREMONY;
	if (podium_hooks.single_view)
		podium_hooks.single_view();
	return true;
}

namespace
{
void ChooseMusicVariant()
{
	const uint8_t place = g_podiumData.rank.position;
	// First place asks for track 2, second and third for track 1, the rest for track 0. The clamp
	// below fits this to the map: with two tracks a winner's 2 becomes 1, and with one or none it
	// becomes 0.
	uint8_t variant = place == 1 ? 2 : place <= 3 ? 1 : 0;
	const mapheader_t *header = gamemap >= 1 && gamemap <= nummapheaders ? mapheaderinfo[gamemap - 1] : nullptr;
	if (header)
	{
		uint8_t count = header->musname_size;
		if (encoremode && header->encoremusname_size)
			count = header->encoremusname_size;
		const uint8_t tracks = std::max<uint8_t>(count, 1);
		variant = std::min<uint8_t>(variant, tracks - 1);
	}
	mapmusrng = variant;
}

// The cup whose emerald the podium shows; stores a newly won sealed swap.
cupheader_t *EmeraldCup(cupheader_t *cup)
{
	cupheader_t **swaps = gamedata ? gamedata->sealedswaps : nullptr;
	const bool full = swaps && std::all_of(swaps, swaps + GDMAX_SEALEDSWAPS, [](const cupheader_t *c) { return c; });
	// Outside these cases the emerald depends on the order in which cups are won, not on the cup
	// itself.
	if (!swaps || full || cup->id >= basenumkartcupheaders || M_SecretUnlocked(SECRET_SPECIALATTACK, true))
		return cup;
	// Stops at the cup's own slot or at the first empty one, so a cup won before keeps its
	// emerald. With A and B stored, B gives slot 1 and emerald 2, while a new cup gives slot 2 and
	// emerald 3; the new cup is stored only if the emerald was won.
	uint8_t slot = 0;
	while (slot < GDMAX_SEALEDSWAPS && swaps[slot] && swaps[slot] != cup)
		slot++;
	if (slot == GDMAX_SEALEDSWAPS)
		return cup;
	if (!swaps[slot] && g_podiumData.rank.emerald)
		swaps[slot] = cup;
	g_podiumData.emeraldnum = static_cast<uint8_t>(slot + 1);
	return K_BaseCupWithEmerald(g_podiumData.emeraldnum);
}

// The cup's best results at each speed up to the one played; a worse placement keeps the best.
void RecordWin(cupheader_t *cup, cupheader_t *emeraldcup)
{
	const gpRank_t &rank = g_podiumData.rank;
	const int32_t played = grandprixinfo.masterbots ? 3 : std::min<int32_t>(grandprixinfo.gamespeed, 3);
	// A win also counts for the slower speeds: played at speed 2, it updates entries 2, 1 and 0.
	// Master bots use entry 3.
	for (int32_t speed = played; speed >= 0; speed--)
	{
		cupwindata_t &win = cup->windata[speed];
		// A best_placement of 0 means no result yet, so any first result is taken.
		const bool worseplace = win.best_placement != 0 && rank.position > win.best_placement;
		if (!worseplace)
			win.best_placement = std::min<uint8_t>(rank.position, 15);
		const bool lowergrade = g_podiumData.grade < win.best_grade;
		if (!lowergrade)
			win.best_grade = g_podiumData.grade;
		if (rank.emerald && emeraldcup)
			emeraldcup->windata[speed].got_emerald = true;
		// Placement and grade are kept separately, and the skin follows if either holds up or an
		// emerald was won. Fourth place after a best of second, but with a higher grade, keeps the
		// 2 and still changes the skin.
		if (!(worseplace && lowergrade && !rank.emerald))
		{
			win.best_skin = rank.skin;
			win.best_skin_unloaded = nullptr;
		}
	}
}
} // namespace

void K_ResetCeremony()
{
	// Cleared even outside a ceremony, so the ranking and fast-forward flags of an earlier one
	// cannot carry over.
	g_podiumData = podiumData_s{};
	if (!K_PodiumSequence())
		return;
	g_podiumData.Init();
	ChooseMusicVariant();
	cupheader_t *cup = g_podiumData.cup;
	if (!cup)
		return;
	// EmeraldCup also sets the emerald number shown and may return null, in which case no emerald
	// is recorded.
	RecordWin(cup, EmeraldCup(cup));
	prevmap = static_cast<int16_t>(gamemap - 1);
	G_UpdateVisited();
}

// The ceremony's tic ------------------------------------------------------------------

namespace
{
void FollowCamera()
{
	P_TickAltView(&titlemapcam);
	if (titlemapcam.mobj)
		P_CameraLookFrom(&camera[0], titlemapcam.mobj);
}

void TickScene()
{
	if (!g_podiumData.fastForward)
	{
		if (!ConfirmPressed())
			return;
		g_podiumData.fastForward = true;
		// The first press skips ahead to PODIUM_FAST_FORWARD_TIC. In a netgame, or past that tic,
		// nothing is added, so with g_fast_forward at 0 the next running tic opens the results.
		if (!netgame && leveltime < PODIUM_FAST_FORWARD_TIC)
			g_fast_forward = PODIUM_FAST_FORWARD_TIC - leveltime;
		return;
	}
	if (g_fast_forward == 0)
		K_FinishCeremony();
}
} // namespace

void K_CeremonyTicker(bool run)
{
	if (gameaction != GA_NOTHING || !K_PodiumSequence())
		return;
	// The camera follows even on tics that do not run the ceremony.
	FollowCamera();
	if (!run)
		return;
	if (g_podiumData.ranking)
		g_podiumData.Tick();
	else
		TickScene();
}

void K_FinishCeremony()
{
	if (!K_PodiumSequence())
		return;
	g_podiumData.ranking = true;
	g_fast_forward = 0;
}

// Podium places and waypoints ------------------------------------------------------

namespace
{
// Whether other stands ahead of player on the podium. Equal scores: only a bot counts a human ahead of it, so a human
// beats a bot; between two humans or two bots the lower slot wins.
bool AheadOnPodium(const player_t *other, const player_t *player)
{
	if (other->score != player->score)
		return other->score > player->score;
	if (other->bot != player->bot)
		return player->bot;
	return other < player;
}

waypoint_t *FirstNext(const waypoint_t *waypoint)
{
	return waypoint && !waypoint->nextlinks.empty() ? waypoint->nextlinks.front() : nullptr;
}
} // namespace

// Counts the players ahead and adds one. Ties are always broken, so places are distinct: a human
// and a bot on 30 points and another on 20 get 1, 2 and 3. Spectating bots count, spectating
// humans do not.
uint8_t K_GetPodiumPosition(const player_t *player)
{
	uint8_t position = 1;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t *other = &players[i];
		if (other == player || !playeringame[i] || (other->spectator && !other->bot))
			continue;
		if (AheadOnPodium(other, player))
			position++;
	}
	return position;
}

void K_InitializePodiumWaypoint(player_t *player)
{
	if (!player || !player->mo)
		return;
	if (player->position == 0)
		player->position = K_GetPodiumPosition(player);
	player->currentwaypoint = player->nextwaypoint = nullptr;
	if (player->position < 1 || player->position > MAXPLAYERS)
		return;
	// The podium level's waypoint IDs are the places: third place heads for waypoint 3.
	player->currentwaypoint = K_GetWaypointFromID(player->position);
	player->nextwaypoint = FirstNext(player->currentwaypoint);
}

void K_UpdatePodiumWaypoints(player_t *player)
{
	if (!player || !player->mo || !player->currentwaypoint || !player->currentwaypoint->mobj)
		return;
	const mobj_t *mo = player->mo, *target = player->currentwaypoint->mobj;
	const fixed16_t flat = FixedHypot(target->x - mo->x, target->y - mo->y);
	const fixed16_t distance = FixedHypot(flat, target->z - mo->z);
	// Reached when the distance in three dimensions is within both radii together. One call
	// advances one waypoint at most; past the last, currentwaypoint becomes null and later calls
	// return at the top.
	if (distance > mo->radius + target->radius)
		return;
	player->currentwaypoint = player->nextwaypoint;
	player->nextwaypoint = FirstNext(player->currentwaypoint);
}

cupheader_t *K_BaseCupWithEmerald(uint8_t emeraldnum)
{
	for (cupheader_t *cup = kartcupheaders; cup; cup = cup->next)
		if (cup->id < basenumkartcupheaders && cup->emeraldnum == emeraldnum)
			return cup;
	return nullptr;
}
