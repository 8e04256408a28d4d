// The title screen, its attract replays, and the waiting-for-players screen.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/music.h"
#include "audio/s_sound.h"
#include "console/con_display.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/d_main.h"
#include "game/f_draw.h"
#include "game/f_finale.h"
#include "game/f_local.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "info/info_colors.h"
#include "info/info_maincfg.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "info/info.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "render/r_draw.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/r_geometry.h"
#include "resources/r_patch.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

namespace
{

constexpr int32_t sfx_titlestart = sfx_tstart;
constexpr int32_t sfx_titlesplash = sfx_tsplsh;
constexpr int32_t sfx_typeclick = sfx_tclick;
constexpr int32_t MAXUSERPICS = 99;
constexpr uint32_t ATTRACT_LONGEST = 1050;
// The splash's lettering never folds away: its exit lies past any timer it is given.
constexpr int32_t SPLASH_NO_EXIT = INT16_MAX;

struct title_t
{
	char curbgname[9];
	int32_t curbgcolor;
	int32_t curbgxspeed, curbgyspeed;
	int32_t curhidepics;
	int32_t curttmode;
	char curttname[9];
	int32_t curttx, curtty, curttloop, curtttics;
	int32_t menuanimtimer;
	int32_t demoDelayLeft, demoIdleLeft;
	int32_t ttuser_count;
	bool cache_gametrulystarted;
	std::vector<std::string> userpics;
};
title_t title;

// The attract state lives for the whole run.
struct attract_t
{
	uint8_t startpoint = 255;
	bool ghostturn;
	bool credit;
};
attract_t attract;

struct waiting_t
{
	int32_t skin = -1;
	uint8_t *colormap;
};
waiting_t waiting;

void CacheUserPictures()
{
	title.userpics.clear();
	if (title.curttmode != 2 || !title.curttname[0])
		return;
	if (W_LumpExists(title.curttname))
	{
		title.userpics.emplace_back(title.curttname);
		return;
	}
	if (std::strlen(title.curttname) > 6)
		return;
	for (int32_t n = 1; n <= MAXUSERPICS; n++)
	{
		char name[sizeof title.curttname + 12]; // the base name is at most 6 letters here: 8 in all
		std::snprintf(name, sizeof name, "%s%02d", title.curttname, n);
		if (!W_LumpExists(name))
			break;
		title.userpics.emplace_back(name);
	}
}

// How many "TDEMO%03u" lumps exist in a row from 0.
int32_t NumberedReplays()
{
	int32_t count = 0;
	char name[9];
	while (count < 99)
	{
		std::snprintf(name, sizeof name, "TDEMO%03d", count);
		if (!W_LumpExists(name))
			break;
		count++;
	}
	return count;
}

void PlayNumberedReplay(int32_t count)
{
	char name[9];
	std::snprintf(name, sizeof name, "TDEMO%03d", M_RandomKey(count));
	demo.attract = DEMO_ATTRACT_TITLE;
	attractcountdown = UINT32_MAX;
	G_DoPlayDemoEx(name, W_CheckNumForName(name));
	if (!demo.playback)
		demo.attract = DEMO_ATTRACT_OFF; // refused: the title stays
}

void PlayStaffGhost()
{
	title.demoIdleLeft = demoIdleTime;
	const uint16_t map = G_RandMap(3, 0xFFFE, true, false, nullptr);
	if (map == 0 || map > nummapheaders || !mapheaderinfo[map - 1])
		return;
	const mapheader_t &header = *mapheaderinfo[map - 1];
	if (!header.staffghostcount || !header.staffghosts)
		return;
	const staffbrief_t *ghost = header.staffghosts[M_RandomKey(header.staffghostcount)];
	if (!ghost)
		return;
	attract.startpoint = attract.startpoint == 255 ? static_cast<uint8_t>(M_RandomKey(NUMATTRACTSTARTS))
												   : static_cast<uint8_t>((attract.startpoint + 1) % NUMATTRACTSTARTS);
	const attractstart_t start = F_StaffGhostStart(ghost->time, ghost->lap, attract.startpoint);
	attractcountdown = start.countdown;
	g_fast_forward = start.fastforward;
	g_fast_forward_clock_stop = I_GetTime() + TICRATE * 2;
	attract.credit = true;
	demo.attract = DEMO_ATTRACT_TITLE;
	G_DoPlayDemoEx("", (static_cast<lumpnum_t>(ghost->wad) << 16) | ghost->lump);
	if (!demo.playback)
	{
		demo.attract = DEMO_ATTRACT_OFF; // refused: the title stays
		attractcountdown = UINT32_MAX;
		g_fast_forward = 0;
	}
}

void StartAttract()
{
	const bool ghost = attract.ghostturn;
	attract.ghostturn = !attract.ghostturn;
	const int32_t numbered = ghost ? 0 : NumberedReplays();
	if (numbered > 0)
		PlayNumberedReplay(numbered);
	else
		PlayStaffGhost();
}

void TickAttract()
{
	if (!cv_rollingdemos.value || !title.cache_gametrulystarted)
		return;
	if (title.demoDelayLeft > 0)
	{
		title.demoDelayLeft--;
		return;
	}
	if (menuactive || con_destlines > 0)
	{
		title.demoIdleLeft = demoIdleTime;
		return;
	}
	if (--title.demoIdleLeft > 0)
		return;
	title.demoIdleLeft = demoIdleTime;
	StartAttract();
}

void StartTitleSounds()
{
	if (!title.cache_gametrulystarted)
		S_StartSound(nullptr, sfx_titlestart);
	else if (!Music_Playing("title"))
		F_PlayTitleScreenMusic();
}

void SplashSounds(int32_t oldcount, int32_t count)
{
	if (title.cache_gametrulystarted || oldcount < 17)
		return;
	if (count == 98)
		S_StartSound(nullptr, sfx_titlesplash);
	if (count >= 22 && count <= 72 && count != 42 && (count - 22) % 5 == 0)
		S_StartSound(nullptr, sfx_typeclick);
}

void DrawSplash()
{
	const int32_t c = g_finale.finalecount;
	if (c >= 17)
	{
		const char *name = "QUELVARINE";
		const fixed16_t x = (160 - V_TitleCardStringWidth(name, false) / 2) * FRACUNIT;
		V_DrawTitleCardStringFixed(x, 80 * FRACUNIT, FRACUNIT, name, V_TRANSLUCENT, false,
			std::min((c - 17) / 5, SPLASH_NO_EXIT - 1), SPLASH_NO_EXIT, false);
	}
	if (c >= 88)
	{
		const int32_t t = std::max(0, 10 - (c - 87) / 4);
		if (t <= 9)
			F_DrawString(FONT_THIN, ALIGN_CENTRE, 160 * FRACUNIT, 112 * FRACUNIT,
				V_AQUAMAP | (static_cast<uint32_t>(t) << V_ALPHASHIFT), "Press any input to proceed.");
		if (t <= 2)
		{
			const uint32_t flags = static_cast<uint32_t>(t + 7) << V_ALPHASHIFT;
			V_SetClipRect(0, 0, 320 * FRACUNIT, 200 * FRACUNIT, 0);
			F_DrawString(FONT_MENU, ALIGN_LEFT, -(c % 330) * FRACUNIT, 64 * FRACUNIT, flags, "Technical Ruzi Racer");
			F_DrawString(FONT_MENU, ALIGN_LEFT, ((c % 330) - 330) * FRACUNIT, 129 * FRACUNIT, flags,
				"Technical Ruzi Racer");
			V_ClearClipRect();
		}
	}
	if (c >= 5)
		F_DrawString(FONT_MENU, ALIGN_CENTRE, 160 * FRACUNIT, 93 * FRACUNIT,
			static_cast<uint32_t>(10 - std::min(10, c / 5)) << V_ALPHASHIFT, "Dr. Tazmerov's");
}

const uint8_t *SkinColormap(const char *skinname, uint16_t missingcolour)
{
	const int32_t skin = R_SkinAvailable(skinname);
	if (skin < 0)
		return R_GetTranslationColormap(TC_DEFAULT, missingcolour, GTC_CACHE);
	return R_GetTranslationColormap(skin, skins[skin].prefcolor, GTC_CACHE);
}

void DrawModeOne()
{
	char electricity[9];
	std::snprintf(electricity, sizeof electricity, "KTSELCT%u", 1u + static_cast<uint32_t>(g_finale.finalecount) % 6u);
	const uint8_t *partner = SkinColormap("fenro", 31);
	F_DrawPicture("KTSTAIL1", 0, 0, FRACUNIT, 0, partner);
	F_DrawPicture(electricity, 0, 0, FRACUNIT, V_ADD);
	F_DrawPicture("KTSCHAR1", 0, 0, FRACUNIT, 0, SkinColormap("bolzan", 22));
	F_DrawPicture("KTSPART1", 0, 0, FRACUNIT, 0, partner);
	// The alternate bumper "KTSJUMPR1" comes with the unlock that asks for it.
	F_DrawPicture("KTSBUMPR1", 0, 0, FRACUNIT, 0);
}

void DrawModeTwo()
{
	if (title.userpics.empty())
		return;
	const int32_t count = static_cast<int32_t>(title.userpics.size());
	int32_t n = std::max(title.ttuser_count, 0);
	if (n >= count)
	{
		n = title.curttloop >= 0 && title.curttloop < count ? title.curttloop : count - 1;
		title.ttuser_count = n;
	}
	F_DrawPicture(title.userpics[n].c_str(), title.curttx * FRACUNIT, title.curtty * FRACUNIT, FRACUNIT, 0);
	const int32_t tics = title.curtttics > 0 ? title.curtttics : 1;
	if (g_finale.finalecount % tics == 0)
		title.ttuser_count = n + 1;
}

// The title camera at the first player start, else the first battle start;
// nowhere without either.
void PlaceTitleCamera()
{
	camera_t &cam = camera[0];
	const mapthing_t *start = numcoopstarts > 0 ? playerstarts[0] : numdmstarts > 0 ? deathmatchstarts[0] : nullptr;
	if (start)
	{
		cam.x = start->x * FRACUNIT;
		cam.y = start->y * FRACUNIT;
		cam.subsector = R_PointInSubsector(cam.x, cam.y);
		cam.z = cam.subsector->sector->floorheight + start->z * FRACUNIT;
		cam.angle = static_cast<binangle_t>(start->angle % 360) * ANG1;
	}
	else
	{
		cam.x = cam.y = cam.z = 0;
		cam.angle = 0;
		cam.subsector = nullptr;
	}
	cam.aiming = 0;
	cam.chase = true;
	// Nothing to interpolate from: the view starts where the camera stands.
	cam.old_x = cam.x;
	cam.old_y = cam.y;
	cam.old_z = cam.z;
	cam.old_angle = cam.angle;
	cam.old_aiming = cam.aiming;
}

// The title map's index when it names a map whose header and lump exist, else -1.
int32_t TitleMapIndex()
{
	if (!titlemap)
		return -1;
	const uint16_t index = G_MapNumber(titlemap);
	if (index >= nummapheaders || !mapheaderinfo[index] || mapheaderinfo[index]->maplump == -1)
		return -1;
	return index;
}

// Loads the title map behind the title; false when there is none to load.
// Stops the start when the load itself gave the title map up.
bool LoadTitleMap(bool *stop)
{
	const int32_t index = TitleMapIndex();
	if (!title.cache_gametrulystarted || index < 0)
		return false;
	const gamestate_t wipe = wipegamestate;
	titlemapinaction = true;
	gamemap = static_cast<int16_t>(index + 1);
	G_DoLoadLevelEx(true, GS_TITLESCREEN);
	if (!titlemap)
	{
		*stop = true;
		return true;
	}
	players[displayplayers[0]].playerstate = PST_DEAD;
	PlaceTitleCamera();
	wipegamestate = wipe;
	return true;
}

// The first live camera object of the title map, or none.
mobj_t *FindTitleCameraObject()
{
	for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
	{
		mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		if (!P_MobjWasRemoved(mo) && mo->type == MT_ALTVIEWMAN)
			return mo;
	}
	return nullptr;
}

// The title camera follows the map's camera object, or turns in place.
void TickTitleCamera()
{
	if (!titlemapcam.mobj || P_MobjWasRemoved(titlemapcam.mobj) || titlemapcam.mobj->type != MT_ALTVIEWMAN)
		P_SetTarget2(&titlemapcam.mobj, FindTitleCameraObject());
	camera_t &cam = camera[0];
	const mobj_t *mo = titlemapcam.mobj;
	if (!mo)
	{
		cam.angle += static_cast<binangle_t>(static_cast<int64_t>(titlescrollxspeed) * ANG1 / 64);
		return;
	}
	P_CameraLookFrom(&cam, mo);
}

} // namespace

attractstart_t F_StaffGhostStart(uint32_t total, uint32_t bestlap, uint8_t point)
{
	const uint32_t lap = bestlap == UINT32_MAX ? 0 : bestlap;
	const uint32_t table[NUMATTRACTSTARTS] = {0, 525, lap / 2, 0, 1400, lap, 0, 0, total};
	attractstart_t start;
	start.countdown = std::min(total, ATTRACT_LONGEST);
	start.fastforward = std::min(table[point % NUMATTRACTSTARTS], total - start.countdown);
	return start;
}

void F_ResetTitle()
{
	title = {};
	attract = {};
	waiting = {};
	curbghide = false;
}

void F_StartTitleScreen()
{
	encoremode = false;
	if (gamestate == GS_TITLESCREEN || gamestate == GS_WAITINGPLAYERS)
		wipegamestate = GS_TITLESCREEN;
	else
	{
		title.ttuser_count = 0;
		g_finale.finalecount = 0;
		wipetypepost = 0;
	}
	title.cache_gametrulystarted = M_GameTrulyStarted();
	bool stop = false;
	if (!LoadTitleMap(&stop))
	{
		G_SetGamestate(GS_TITLESCREEN);
		titlemapinaction = false;
		gamemap = 1;
		CON_ClearHUD();
	}
	if (stop)
		return;
	title.menuanimtimer = 0;
	g_finale.animtimer = g_finale.skullAnimCounter = 0;
	title.demoDelayLeft = demoDelayTime;
	title.demoIdleLeft = demoIdleTime;
	std::strcpy(title.curbgname, "TITLESKY");
	title.curbgcolor = -1;
	title.curbgxspeed = titlescrollxspeed;
	title.curbgyspeed = titlescrollyspeed;
	curbghide = true;
	title.curhidepics = hidetitlepics;
	title.curttmode = ttmode;
	std::memcpy(title.curttname, ttname, sizeof title.curttname);
	title.curttx = ttx;
	title.curtty = tty;
	title.curttloop = ttloop;
	title.curtttics = tttics;
	CacheUserPictures();
	// A box left open over the new title fades in again.
	if (menumessage.active && !menumessage.closing)
		menumessage.fade = 1;
}

void F_TitleScreenTicker(bool run)
{
	title.menuanimtimer++;
	if (run)
	{
		if (g_finale.finalecount == 0)
			StartTitleSounds();
		else if (!menuactive)
			M_MenuMessageTick();
		const int32_t old = g_finale.finalecount++;
		SplashSounds(old, g_finale.finalecount);
	}
	if (gameaction != GA_NOTHING || gamestate != GS_TITLESCREEN)
		return;
	if (titlemapinaction)
		TickTitleCamera();
	TickAttract();
}

void F_TitleScreenDrawer()
{
	if (!title.cache_gametrulystarted)
		V_DrawFill(0, 0, 320, 200, 31);
	else if (title.curbgcolor >= 0)
		V_DrawFill(0, 0, 320, 200, title.curbgcolor);
	else if (!(curbghide && titlemapinaction) || gamestate == GS_WAITINGPLAYERS)
		F_SkyScroll(title.curbgxspeed, title.curbgyspeed, title.curbgname);
	if (gamestate != GS_TITLESCREEN && gamestate != GS_WAITINGPLAYERS)
		return;
	if (!title.curhidepics)
	{
		if (!title.cache_gametrulystarted)
			DrawSplash();
		else if (title.curttmode == 1)
			DrawModeOne();
		else if (title.curttmode == 2)
			DrawModeTwo();
		F_DrawPicture("KTSCR", 0, 0, FRACUNIT, 0);
	}
	D_ScriptHud(HUDHOOK_TITLE);
	F_VersionDrawer();
	if (g_finale.finalecount > 0)
		M_DrawMenuMessage();
}

void F_VersionDrawer()
{
	int32_t trans = 5;
	if (gamestate == GS_TITLESCREEN)
	{
		if (g_finale.finalecount < 55)
			return;
		trans = 10 - std::min(5, (g_finale.finalecount - 52) / 3);
	}
	const uint32_t flags = V_NOSCALESTART | (static_cast<uint32_t>(trans) << V_ALPHASHIFT);
	F_DrawString(FONT_THIN, ALIGN_LEFT, vid.dupx * FRACUNIT, (vid.height - 10 * vid.dupy) * FRACUNIT, flags, "v2.3");
}

void F_SkyScroll(int32_t xspeed, int32_t yspeed, const char *patchname)
{
	if (rendermode == render_none)
		return;
	V_DrawFill(0, 0, vid.width, vid.height, 31 | V_NOSCALESTART);
	if (!patchname || !patchname[0])
		return;
	const lumpnum_t lump = W_CheckNumForName(patchname);
	if (lump == LUMPERROR)
		return;
	patch_t *patch = W_CachePatchNum(lump, ZT_CACHE);
	if (!xspeed && !yspeed)
	{
		V_DrawPatchFill(patch);
		return;
	}
	const int32_t pw = patch->width, ph = patch->height;
	if (pw <= 0 || ph <= 0)
		return; // a picture without size tiles nothing
	const int32_t dup = std::min(vid.dupx, vid.dupy);
	const int32_t w = pw * dup, h = ph * dup;
	const int32_t columns = std::max(3, (vid.width + w - 1) / w + 2);
	const int32_t rows = std::max(3, (vid.height + h - 1) / h + 2);
	const int64_t t = static_cast<int64_t>(title.menuanimtimer - 1) * FRACUNIT + rendertimefrac;
	const auto offset = [t](int32_t speed, int32_t size) {
		const int32_t sign = speed > 0 ? 1 : speed < 0 ? -1 : 0;
		const int64_t moved = (t * speed / 16) / FRACUNIT + sign * size;
		return static_cast<int32_t>(((moved % size) + size) % size);
	};
	const int32_t xoff = offset(xspeed, pw) * dup, yoff = offset(yspeed, ph) * dup;
	const int32_t x0 = (xspeed >= 0 ? xoff : -xoff) - 2 * w;
	const int32_t y0 = (yspeed >= 0 ? yoff : -yoff) - 2 * h;
	for (int32_t row = 0; row < rows; row++)
		for (int32_t column = 0; column < columns; column++)
			V_DrawStretchyFixedPatch((x0 + column * w) * FRACUNIT, (y0 + row * h) * FRACUNIT, FRACUNIT, FRACUNIT,
				V_NOSCALESTART, patch, nullptr);
}

void F_PlayTitleScreenMusic()
{
	// The tune loops unless looptitle is off: the music module's loop switch has not landed.
	Music_Seek("title", static_cast<uint32_t>(titlemusicstart));
	Music_Play("title");
}

void F_AttractDemoTicker()
{
	g_finale.keypressed = false;
	if (g_fast_forward)
		return;
	if (demo.attract == DEMO_ATTRACT_CREDITS)
		credits_run_hooks.consider_music_update();
	if (attractcountdown == UINT32_MAX)
		return;
	if (attract.credit)
	{
		S_ShowMusicCredit();
		attract.credit = false;
	}
	// The sound fades out with the picture over the last 16 tics.
	const int32_t fade = attractcountdown < 16 ? static_cast<int32_t>(2 * attractcountdown) : 31;
	S_SetSfxVolume(cv_soundvolume.value * fade / 31);
	if (attractcountdown > 0 && --attractcountdown > 0)
		return;
	g_attractnowipe = true;
	G_CheckDemoStatus();
}

void F_StartWaitingPlayers()
{
	wipegamestate = GS_TITLESCREEN;
	g_finale.finalecount = 0;
	waiting.skin = R_GetLocalRandomSkin();
	const uint16_t colour = waiting.skin >= 0 ? skins[waiting.skin].prefcolor : 0;
	waiting.colormap = R_GetTranslationColormap(waiting.skin >= 0 ? waiting.skin : TC_DEFAULT, colour, GTC_CACHE);
}

void F_WaitingPlayersTicker()
{
	if (paused)
		return;
	if (++g_finale.finalecount == 2)
		Music_Play("wait");
}

void F_WaitingPlayersDrawer()
{
	V_DrawFill(0, 0, 320, 200, 31);
	F_DrawString(FONT_CREDITS, ALIGN_CENTRE, 160 * FRACUNIT, 48 * FRACUNIT, 0, "You will join");
	F_DrawString(FONT_CREDITS, ALIGN_CENTRE, 160 * FRACUNIT, 64 * FRACUNIT, 0, "the next race...");
	char frame[9];
	std::snprintf(frame, sizeof frame, "FSTNA%u", 1u + (static_cast<uint32_t>(g_finale.finalecount) % 8u) / 4u);
	F_DrawPicture(frame, 160 * FRACUNIT, 150 * FRACUNIT, FRACUNIT, V_FLIP, waiting.colormap);
}
