// The credits sequence: a start, the tic of each slide kind, the pages and
// sparkles of a "slide" slide, and the step from one slide to the next.
#include <algorithm>

#include "console/con_display.h"
#include "console/console.h"
#include "core/i_time.h"
#include "game/f_finale.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "info/info_gametypes.h"
#include "info/info_maincfg.h"
#include "resources/w_wad.h"
#include "hud/f_credits.h"
#include "hud/y_inter.h"
#include "math/m_easing.h"
#include "net/d_clisrv.h"
#include "resources/p_mapheader.h"
#include "math/m_random.h"
#include "screen/v_video.h"
#include "state/g_state.h"

credits_s g_credits;
credits_hooks_t credits_hooks;

namespace
{

// A credits replay ended: the credits go on at the next tic.
bool g_deferred_continue_credits = false;

constexpr uint32_t kReplaySkip = 30 * TICRATE;        // the replay's first 30 seconds pass by fast-forward
constexpr int32_t kReplayEnd = 350, kReplayFade = 66; // demoexit tics: the end and the fade before it

// 35 steps of 0x750 (1872) reach 65520, just short of FRACUNIT; the clamp in TickPages makes the
// next step land on it exactly.
constexpr fixed16_t kTransitionStep = 0x750; // a page's slide in 35 steps
constexpr int32_t kSlideFont = 22;

// Null once the sequence has run past its last slide, or when there are no slides. The pointer is
// into g_credits_slides, so it stays good when NextSlide resets g_credits.
const credits_slide_s *CurrentSlide()
{
	return g_credits.slide < g_credits_slides.size() ? &g_credits_slides[g_credits.slide] : nullptr;
}

// Also true past the end and for an empty list; adding to the index avoids subtracting from a size
// of zero.
bool LastSlide()
{
	return g_credits.slide + 1 >= g_credits_slides.size();
}

void InitSlide()
{
	const credits_slide_s *slide = CurrentSlide();
	if (slide && slide->type == CRED_TYPE_SLIDE)
		g_credits.pages = F_CreditsPages(slide->strings);
	CON_ClearHUD();
}

// The credits were seen to their end: progress that waits on it is given.
void FinishCredits()
{
	if (!gamedata)
		return;
	// The flag is set before the unlockables are checked, so that conditions resting on it can be
	// met at once. The update stands first in the test below because it must run even when the
	// first finish alone calls for a save.
	const bool first = !gamedata->everfinishcredits;
	gamedata->everfinishcredits = 1;
	if (M_UpdateUnlockablesAndExtraEmblems(true, true) || first)
		G_SaveGameData();
}

// Resets the whole sequence and carries over just what outlives a slide: the replays shown, the
// input delay and the fast-forward state. A new field of credits_s is therefore cleared between
// slides unless it is saved here too. Stepping past the last slide counts as finishing.
void NextSlide()
{
	const std::size_t slide = g_credits.slide + 1;
	const std::vector<uint16_t> demosplayed = std::move(g_credits.demosplayed);
	const int32_t inputdelay = g_credits.inputdelay;
	const bool fastforward = g_credits.fastforward;
	g_credits = {};
	g_credits.slide = slide;
	g_credits.demosplayed = demosplayed;
	g_credits.inputdelay = inputdelay;
	g_credits.fastforward = fastforward;
	g_credits.firsttic = true;
	if (CurrentSlide())
		InitSlide();
	else
		FinishCredits();
}

bool InDemosPlayed(uint16_t map)
{
	return std::find(g_credits.demosplayed.begin(), g_credits.demosplayed.end(), map) != g_credits.demosplayed.end();
}

// A race map of the base game with a staff replay, open and not shown yet.
bool CreditsReplayMap(uint16_t map)
{
	// The header is looked up only for an index below nummapheaders, and tested for null before
	// its fields are read. M_MapLocked takes the map's number counted from one, hence the map + 1.
	const mapheader_t *header = map < nummapheaders ? mapheaderinfo[map] : nullptr;
	return map < basenummapheaders && header && header->maplump != -1 && (header->typeoflevel & TOL_RACE) &&
		header->staffghostcount && header->staffghosts && !(header->menuflags & LF2_HIDEINMENU) &&
		!M_MapLocked(static_cast<uint16_t>(map + 1)) && !InDemosPlayed(map);
}

// Plays a staff replay of a map picked at random; false when none can be.
bool StartCreditsReplay()
{
	std::vector<uint16_t> maps;
	for (int32_t map = 0; map < std::min<int32_t>(basenummapheaders, nummapheaders); map++)
		if (CreditsReplayMap(static_cast<uint16_t>(map)))
			maps.push_back(static_cast<uint16_t>(map));
	if (maps.empty())
		return false;
	const uint16_t map = maps[M_RandomKey(static_cast<int32_t>(maps.size()))];
	// Noted before the replay is tried, so a map whose replay is refused is not picked again in
	// this run.
	g_credits.demosplayed.push_back(map);
	const mapheader_t &header = *mapheaderinfo[map];
	const staffbrief_t *ghost = header.staffghosts[M_RandomKey(header.staffghostcount)];
	if (!ghost)
		return false;
	demo.attract = DEMO_ATTRACT_CREDITS;
	g_fast_forward = kReplaySkip;
	g_fast_forward_clock_stop = I_GetTime() + 2 * TICRATE;
	// The archive goes in the upper 16 bits and the lump in the lower: archive 2, lump 5 gives
	// 0x20005.
	G_DoPlayDemoEx("", (static_cast<lumpnum_t>(ghost->wad) << 16) | ghost->lump);
	if (demo.playback)
		return true;
	demo.attract = DEMO_ATTRACT_OFF; // refused: the credits go on
	g_fast_forward = 0;
	g_fast_forward_clock_stop = UINT32_MAX;
	return false;
}

void TickStars()
{
	for (credits_star_s &star : g_credits.stars)
	{
		// Gravity of a quarter unit per step. The frame advances on even tics only, so a sparkle
		// lasts about 24 steps before it passes frame 11.
		star.momy += FRACUNIT / 4;
		if (g_credits.tics % 2 == 0)
			star.frame++;
	}
	std::erase_if(g_credits.stars, [](const credits_star_s &star) { return star.frame > 11; });
}

// A sparkle at the inner end of each line of the page that this step's
// parity picks, where the line stands as it slides.
void SpawnStars()
{
	const std::vector<std::string> &lines = g_credits.pages[g_credits.page];
	const fixed16_t offset = F_CreditsLineOffset(g_credits.transition, g_credits.leaving);
	for (std::size_t i = 0; i < lines.size(); i++)
	{
		if ((i + static_cast<std::size_t>(g_credits.tics)) % 2 != 0)
			continue;
		const bool left = i % 2 == 0;
		const fixed16_t width = V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, 0, kSlideFont, lines[i].c_str());
		const fixed16_t x = left ? 32 * FRACUNIT + width + offset : 288 * FRACUNIT - width - offset;
		// CurrentSlide() is not null here, because HandleTick has checked it before TickSlide
		// leads to this call.
		const fixed16_t y = (F_CreditsPageTop(lines.size(), !CurrentSlide()->label.empty()) +
								static_cast<int32_t>(i) * 30 + 16) *
			FRACUNIT;
		g_credits.stars.push_back({x, y, M_RandomRange(-2, 2) * (FRACUNIT / 4), 0, 0});
	}
}

// One step of a "slide" slide; true once its last page has come in.
bool TickPages()
{
	if (g_credits.pages.empty())
		return true;
	// The hold runs after a page has come in. By then leaving is already set and transition is 0,
	// which gives an offset of 0, so the page stands still in its place.
	if (g_credits.hold > 0)
	{
		g_credits.hold--;
		return false;
	}
	if (g_credits.transition < FRACUNIT)
	{
		g_credits.transition = std::min<fixed16_t>(g_credits.transition, FRACUNIT - kTransitionStep) + kTransitionStep;
		SpawnStars();
		return false;
	}
	// The last page never leaves: it reports done on this and each later step, which lets the wait
	// in HandleTick begin and run out.
	const bool lastpage = g_credits.page + 1 >= g_credits.pages.size();
	if (lastpage && !g_credits.leaving)
		return true;
	// Two phases alternate. A page that has come in is held for 70 steps and then leaves; one that
	// has left gives way to the next page, which enters from transition 0.
	if (!g_credits.leaving)
		g_credits.hold = 70;
	else
		g_credits.page = std::min(g_credits.page + 1, g_credits.pages.size() - 1);
	g_credits.transition = 0;
	g_credits.leaving = !g_credits.leaving;
	return false;
}

bool TickSlide(const credits_slide_s &slide)
{
	switch (slide.type)
	{
	case CRED_TYPE_MARNOTH:
		// The value climbs from tic 36, reaches 8 at tic 43, stays there through 52 and is back at
		// 0 by tic 60. The slide reports done from the start, and the wait of at least 70 tics
		// leaves room for all of this.
		g_credits.memorialfade += g_credits.tics >= 36 && g_credits.tics <= 52 ? 1 : -1;
		g_credits.memorialfade = std::clamp(g_credits.memorialfade, 0, 8);
		return true;
	case CRED_TYPE_SLIDE: return TickPages();
	case CRED_TYPE_SCROLL:
	{
		const uint64_t most = F_CreditsScrollMax(slide.height);
		g_credits.scroll = std::min<uint64_t>(g_credits.scroll + (g_credits.fastforward ? 4 : 1), most);
		// Done is reported 70 steps early, so at normal speed the 70 tics of waiting carry the
		// scroll to its end. Adding 70 on this side avoids an unsigned underflow when most is
		// below 70.
		return g_credits.scroll + 70 >= most;
	}
	default: return true;
	}
}

void HandleTick()
{
	const credits_slide_s *slide = CurrentSlide();
	if (!slide)
		return;
	g_credits.tics++;
	TickStars();
	const bool done = TickSlide(*slide);
	// While the wait runs, the slide keeps ticking but its result is ignored. When the wait ends,
	// a started replay holds back NextSlide; F_ContinueCredits makes that step after the replay.
	if (g_credits.wait > 0)
	{
		if (--g_credits.wait == 0 && !(slide->demo && !g_credits.fastforward && StartCreditsReplay()))
			NextSlide();
		return;
	}
	if (!done)
		return;
	if (slide->fade_out_music && credits_hooks.fade_out_music)
		credits_hooks.fade_out_music(slide->fade_out_music);
	g_credits.wait = LastSlide() ? 175 : 70;
}

} // namespace

fixed16_t F_CreditsLineOffset(fixed16_t transition, bool leaving)
{
	const fixed16_t t = std::clamp<fixed16_t>(transition, 0, FRACUNIT);
	// Entering goes from -320 to 0 and leaving from 0 to 320, so a page crosses the screen in one
	// direction.
	return leaving ? Easing_InOutSine(t, 0, 320 * FRACUNIT) : Easing_InOutSine(t, -320 * FRACUNIT, 0);
}

int32_t F_CreditsPageTop(std::size_t lines, bool captioned)
{
	// Rows are 30 units apart, so 15 per line centres the block: four captioned lines start at y
	// 55, one at 100. Without a caption everything sits 15 higher.
	return 115 - 15 * static_cast<int32_t>(lines) - (captioned ? 0 : 15);
}

void F_CreditsReset()
{
	// Dropped so that a continuation still pending from an earlier run cannot skip the first slide
	// of this one.
	g_deferred_continue_credits = false;
	g_credits = {};
	g_credits.inputdelay = 35;
	g_credits.firsttic = true;
}

void F_StartCredits()
{
	F_InitGameEvaluation();
	gamestate = GS_CREDITS;
	if (intermission_hooks.clear_menus)
		intermission_hooks.clear_menus();
	// The number counts from one, zero meaning no cutscene. The cutscene takes over here, before
	// the credits' music starts or their state is reset.
	if (g_credits_cutscene)
	{
		F_StartCustomCutscene(g_credits_cutscene - 1, false, false);
		return;
	}
	gameaction = GA_NOTHING;
	paused = 0;
	CON_ToggleOff();
	if (credits_hooks.start_music)
		credits_hooks.start_music();
	F_CreditsReset();
	InitSlide();
}

void F_ConsiderCreditsMusicUpdate()
{
	if (credits_hooks.update_music)
		credits_hooks.update_music();
}

void F_CreditTicker()
{
	g_credits.firsttic = false;
	F_ConsiderCreditsMusicUpdate();
	// Saved before the steps below, since the drawer blends from these values to the new ones.
	g_credits.prevtransition = g_credits.transition;
	g_credits.prevscroll = g_credits.scroll;
	if (g_credits.inputdelay > 0)
		g_credits.inputdelay--;
	else
		g_credits.fastforward = credits_hooks.fast_forward_held && credits_hooks.fast_forward_held();
	if (LastSlide())
		g_credits.fastforward = false;
	// Eight steps a tic, and a scroll moves 4 per step when hurried, so it runs 32 times as fast.
	// The loop stops if a step passes the last slide.
	const int32_t steps = g_credits.fastforward ? 8 : 1;
	for (int32_t i = 0; i < steps && CurrentSlide(); i++)
		HandleTick();
}

void F_TickCreditsDemoExit()
{
	g_credits.demoexit++;
	// A skip jumps to tic 286, where the fade is still 0, so the end still fades out over the
	// remaining 65 tics.
	if (credits_hooks.skip_pressed && credits_hooks.skip_pressed())
		g_credits.demoexit = std::max(g_credits.demoexit, kReplayEnd - kReplayFade + 2);
	const int32_t fade = F_CreditsDemoExitFade();
	if (fade >= 0 && credits_hooks.scale_sound_volume)
		credits_hooks.scale_sound_volume(31 - fade);
	if (g_credits.demoexit > kReplayEnd)
		G_CheckDemoStatus();
}

int32_t F_CreditsDemoExitFade()
{
	if (g_credits.demoexit < kReplayEnd - kReplayFade)
		return -1;
	// The strength gains 1 every two tics: 0 at tic 288, 1 at 290 and 31 at 350. The sound volume
	// mirrors it, falling from 31 to 0.
	return std::clamp(31 - (kReplayEnd - g_credits.demoexit) / 2, 0, 31);
}

void F_DeferContinueCredits()
{
	g_deferred_continue_credits = true;
	demo.attract = DEMO_ATTRACT_OFF;
}

bool F_IsDeferredContinueCredits()
{
	return g_deferred_continue_credits;
}

void F_ContinueCredits()
{
	g_deferred_continue_credits = false;
	// The replay's end faded the sound effects to nothing, so their full volume is put back before
	// the next slide.
	if (credits_hooks.scale_sound_volume)
		credits_hooks.scale_sound_volume(31);
	G_SetGamestate(GS_CREDITS);
	demo.attract = DEMO_ATTRACT_OFF;
	NextSlide();
}
