/*
 * Fills ticker_hooks with the level's own steps, so the ticker drives this code through function
 * pointers. The level_clock hook counts the map time and, when told to run, steps the level
 * timers: race countdown, darkness, music fade, exit countdown and the rest. The after_think hook
 * runs the griefing check and then the countdown cues. The fade state lives in g_musicfade, which
 * G_MusicFadeVolume reads and MusicFade marks once the volume has been given back.
 */
#include "game/g_level_tic.h"

#include "audio/music.h"
#include "audio/s_sound.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_position.h"
#include "math/m_easing.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_behave.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

musicfade_t g_musicfade = {};

namespace
{

constexpr int kCountdownBeep = sfx_cntdwn, kStartSignal = sfx_cntgo;
constexpr uint32_t kDarknessTics = 8;

void RewindStep(uint32_t time)
{
	// Moves back to a multiple of four: 10 becomes 8, and 8 becomes 4. The test keeps zero from
	// wrapping round.
	if (timeinmap)
		timeinmap = (timeinmap - 1) & ~3u; // stepped back with the level clock
	G_PreviewRewind(time);
}

bool AnyTallyRunning()
{
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !players[i].spectator && players[i].tally.active && !players[i].tally.done)
			return true;
	return false;
}

void ExitCountdown()
{
	if (!exitcountdown || AnyTallyRunning())
		return;
	// The count rests at 1, because 0 means that no exit is pending. A running tally holds it
	// where it is.
	if (exitcountdown > 1)
		exitcountdown--;
	if (exitcountdown != 1)
		return;
	if (demo.playback)
		G_FinishExitLevel();
	else if (server)
		SendNetXCmdForPlayer(0, XD_EXITLEVEL, nullptr, 0);
}

void MusicFade()
{
	const int32_t volume = G_MusicFadeVolume();
	if (volume >= 0)
	{
		Music_LevelVolume(volume);
		// The flag makes the return to 100 happen once per fade, so this code does not force the
		// volume on every later tic.
		g_musicfade.restored = 0;
	}
	else if (!g_musicfade.restored)
	{
		Music_LevelVolume(100);
		g_musicfade.restored = 1;
	}
}

void MapReset()
{
	// Values 0 and 1 are both idle, so the reset fires on the step from 2 to 1 and does not
	// repeat.
	if (mapreset < 2)
		return;
	if (--mapreset == 1 && server)
		D_MapChange(gamemap, gametype, encoremode, true, 0, false, false);
}

void LevelClock(bool run)
{
	if (!g_fast_forward)
		timeinmap++;
	if (gameflowhooks.teams_tic)
		gameflowhooks.teams_tic();
	if (run)
		G_RunLevelTimers();
}

void StartLevelMusic()
{
	if (Music_Playing("level_nosync"))
		return;
	Music_Play(P_UseContinuousLevelMusic() ? "level_nosync" : "level");
}

bool GriefingWatched()
{
	const bool waypoints = racehooks.num_waypoints && racehooks.num_waypoints() > 0;
	return netgame && !K_Cooperative() && timelimitintics == 0 && g_pointlimit == 0 && (gametyperules & GTR_CIRCUIT) &&
		leveltime > starttime && waypoints;
}

bool Racing(const player_t &p)
{
	return p.mo && !P_MobjWasRemoved(p.mo) && p.mo->health > 0 && !p.spectator && !p.exiting &&
		!(p.pflags & PF_NOCONTEST) && !p.bot;
}

bool TimeAttackWithContinuousMusic()
{
	return modeattacking && P_UseContinuousLevelMusic();
}

} // namespace

fixed16_t G_DarknessAt(uint32_t start, uint32_t end)
{
	if (leveltime > end)
		return 0;
	// Ramps up over eight tics, holds, then ramps down over the last eight. With start 100 and end
	// 200, tic 104 gives t = 4, half the peak, and tic 197 gives t = 3. Eight times 8192 is a full
	// 65536.
	uint32_t t = end - leveltime;
	if (t >= kDarknessTics)
		t = leveltime - start < kDarknessTics ? leveltime - start : kDarknessTics;
	const fixed16_t peak = (gametyperules & GTR_BUMPERS) ? 0x5555 : 0x2492;
	return Easing_Linear(static_cast<fixed16_t>(t * 8192), 0, peak);
}

int32_t G_MusicFadeVolume()
{
	const musicfade_t &fade = g_musicfade;
	if (leveltime < fade.start || leveltime > fade.end)
		return -1;
	const int64_t half = (fade.end - fade.start) >> 1;
	const int64_t length = fade.length ? fade.length : 1;
	// The distance from the middle gives both ramps at once. With start 100, end 200 and length
	// 10, half is 50 and floor 40: tic 105 has d = 45 and volume 50, and tics 110 to 190 give 0.
	int64_t d = static_cast<int64_t>(leveltime) - (fade.start + half);
	d = d < 0 ? -d : d;
	const int64_t floor = half - length;
	return static_cast<int32_t>(((d > floor ? d : floor) - floor) * 100 / length);
}

void G_RunLevelTimers()
{
	if (racecountdown > 1)
		racecountdown--;
	const fixed16_t dark = G_DarknessAt(g_darkness.start, g_darkness.end);
	for (fixed16_t &view : g_darkness.value)
		view = dark;
	MusicFade();
	ExitCountdown();
	K_RunItemCooldowns();
	if (racehooks.tick_boss_info)
		racehooks.tick_boss_info();
	if (racehooks.tick_special_stage)
		racehooks.tick_special_stage();
	if ((gametyperules & GTR_POINTLIMIT) && wantedcalcdelay)
		wantedcalcdelay--;
	// Counted in every gametype: mines flash screens in races too.
	if (bombflashtimer)
		bombflashtimer--;
}

void G_CheckRaceGriefing()
{
	if (!GriefingWatched())
		return;
	// Bots count towards the field, though Racing keeps them from being checked themselves.
	int32_t field = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		field += playeringame[i] && !players[i].spectator;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && Racing(players[i]))
			P_CheckRaceGriefing(&players[i], field >= 2);
}

void G_CountdownMusicCues()
{
	if (musiccountdown == 0)
	{
		const uint32_t s = starttime;
		if (leveltime < s + 35)
		{
			if (leveltime == s + 17)
				StartLevelMusic();
			else if (s != introtime)
			{
				// The offsets are added to leveltime instead of being taken from s, so an early
				// start time cannot wrap below zero.
				const bool beep = leveltime + 105 == s || leveltime + 70 == s || leveltime + 35 == s;
				if (beep || leveltime == s)
				{
					S_StartSound(nullptr, leveltime == s ? kStartSignal : kCountdownBeep);
					if (!TimeAttackWithContinuousMusic())
						P_StartPositionMusic(true);
				}
			}
		}
	}
	// The later cue at starttime + 17 then finds "level_nosync" playing and leaves it alone.
	if (TimeAttackWithContinuousMusic() && leveltime == 4)
		StartLevelMusic();
}

void G_ResetLevelTicker()
{
	g_musicfade = {};
}

void G_InstallLevelTicker()
{
	ticker_hooks.paused = [] { return paused != 0; };
	ticker_hooks.rewinding = [] { return demo.rewinding; };
	ticker_hooks.rewind_step = RewindStep;
	ticker_hooks.after_think = [] {
		G_CheckRaceGriefing();
		G_CountdownMusicCues();
	};
	ticker_hooks.level_clock = LevelClock;
	ticker_hooks.update_positions = K_UpdateAllPlayerPositions;
	ticker_hooks.map_reset = MapReset;
	ticker_hooks.views = [](bool) {
		if (gamestate == GS_LEVEL)
			P_RunChaseCameras();
	};
}
