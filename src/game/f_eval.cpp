// The evaluation after a Grand Prix: the verdict by the emeralds collected.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "audio/music.h"
#include "audio/s_sound.h"
#include "console/con_display.h"
#include "core/calltrace.h"
#include "game/f_draw.h"
#include "game/f_finale.h"
#include "game/f_local.h"
#include "game/f_wipe.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/m_cond.h"
#include "info/info_maincfg.h"
#include "math/tables.h"
#include "menus/m_menu.h"
#include "playsim/d_player.h"
#include "resources/r_skins.h"
#include "screen/screen.h"
#include "screen/v_video.h"

namespace
{

constexpr uint16_t CHAOS_BITS = 0x7F;
constexpr uint16_t SUPER_BITS = 0x7F << 7;
// The marathon's options as its line names them.
constexpr uint8_t MARATHON_NOCUTSCENES = 4, MARATHON_INGAMETIMER = 8;

// F_InitGameEvaluation fills this before F_StartGameEvaluation reads the kind; the ticker and the
// drawers then only read it.
struct evaluation_t
{
	int32_t type = EVAL_NONE;
	uint16_t emeralds;
};
evaluation_t ev;

// The title and the subtitle of the kind; the subtitle may be empty.
void Verdict(int32_t type, const char **title, const char **subtitle)
{
	// Indexed by kind, EVAL_EASY to EVAL_ALL. A kind added before EVAL_NONE needs its own entry
	// here, or the range check below lets the index run past the end.
	static constexpr const char *subtitles[] = {"Brave a higher difficulty", "...push your rank harder",
		"Further challenge awaits!", "You're too cool!"};
	*title = type == EVAL_ALL ? "CONGRATULATIONS" : "TRY AGAIN...";
	*subtitle = type >= 0 && type < EVAL_NONE ? subtitles[type] : "";
	if (marathonmode)
	{
		*title = "COOL RUN!";
		*subtitle = "";
	}
	// Tested last, so the cheat line also replaces the empty subtitle of a marathon.
	if (usedCheats)
		*subtitle = "Cheated games can't unlock extras!";
}

void EndGameToTitle()
{
	F_WipeToBlack(1);
	nextmap = static_cast<int16_t>(NEXTMAP_TITLE);
	G_EndGame();
}

// The seal's fade s: 10 draws the overlay alone, 0 or less none.
int32_t SealFade(int32_t c)
{
	if (c < 52)
		return 0;
	// Below 0 at first, 1 at c = 111 and 10 at c = 138, where 2 / 3 gives 0.
	if (c < 140)
		return 10 - (140 - c) / 3;
	// A wave of 70 tics that joins the climb without a jump: 10 at c = 140, 0 at 175, 10 again at
	// 210.
	return std::abs(((c - 140) % 70) - 35) * 10 / 35;
}

void DrawSeal(int32_t c)
{
	const fixed16_t x = 160 * FRACUNIT, y = 108 * FRACUNIT;
	if (ev.type == EVAL_ALL)
	{
		// Fades in over the first 35 tics and out over the 35 before 630, the length
		// F_StartGameEvaluation sets for this kind: c = 7 gives 10 - 70 / 35 = 8.
		const int32_t trans = 10 - std::min(10, 10 * std::min(c, 630 - c) / 35);
		if (trans < 10)
			F_DrawPicture("K_FING01", x, y, FRACUNIT, static_cast<uint32_t>(std::max(trans, 0)) << V_ALPHASHIFT);
		return;
	}
	const int32_t s = SealFade(c);
	if (s < 10)
	{
		char base[9] = "K_FINB01";
		if (c >= 140)
			base[7] = '5';
		else if (c >= 52)
			std::snprintf(base, sizeof base, "K_FINB0%u", 2u + static_cast<unsigned>(c & 1));
		F_DrawPicture(base, x, y, FRACUNIT, 0);
	}
	if (s > 0)
		F_DrawPicture("K_FINB04", x, y, FRACUNIT, static_cast<uint32_t>(10 - std::min(s, 10)) << V_ALPHASHIFT);
}

void DrawMissingEmeralds(int32_t c)
{
	if ((ev.type != EVAL_SOME && ev.type != EVAL_CHAOS) || c < 1)
		return;
	// While the kind is EVAL_SOME, gaps in bits 7 to 13 are not shown.
	const int32_t first = ev.type == EVAL_SOME ? 0 : 7;
	const int32_t s = SealFade(c);
	int32_t trans = std::max(0, 10 - c);
	// In step with the seal: 3 at c = 139, where s is 10, then between 3 and 6 as s swings between
	// 10 and 0.
	if (useSeal && c >= 141)
		trans = (10 - s) / 3 + 3;
	else if (useSeal && s > 0)
		trans = s / 3;
	for (int32_t k = 0; k < 7; k++)
	{
		if (ev.emeralds & (1u << (first + k)))
			continue;
		// Each k keeps its own slot, about 51 degrees from the next, so a collected one leaves a
		// gap in the ring, which turns one degree a tic.
		const int32_t degrees = (c % 360) + k * 360 / 7;
		const uint32_t fine = (static_cast<binangle_t>(degrees) * ANG1) >> ANGLETOFINESHIFT;
		const fixed16_t x = 154 * FRACUNIT + 75 * finesine[(fine + FINEANGLES / 4) & FINEMASK];
		const fixed16_t y = 102 * FRACUNIT + 75 * finesine[fine & FINEMASK];
		F_DrawPicture(ev.type == EVAL_SOME ? "EMEMAP" : "SUPMAP", x, y, FRACUNIT,
			static_cast<uint32_t>(std::min(trans, 10)) << V_ALPHASHIFT);
	}
}

} // namespace

int32_t F_EvaluationKind(uint16_t emeralds, uint8_t speed, bool eventmode)
{
	if (!eventmode && speed == 0)
		return EVAL_EASY;
	// The lower seven come first: 0x3F80, with all the upper bits but none of the lower, is still
	// EVAL_SOME, while 0x007F is EVAL_CHAOS.
	if ((emeralds & CHAOS_BITS) != CHAOS_BITS)
		return EVAL_SOME;
	if ((emeralds & SUPER_BITS) != SUPER_BITS)
		return EVAL_CHAOS;
	return EVAL_ALL;
}

int32_t F_EvaluationType()
{
	return ev.type;
}

void F_ResetEvaluation()
{
	ev = {};
}

void F_InitGameEvaluation()
{
	if (!grandprixinfo.gp)
	{
		ev = {EVAL_NONE, 0};
		return;
	}
	const bool bonus = grandprixinfo.eventmode == GPEVENT_BONUS;
	// A bonus event looks up 3 in place of the game's speed, and the same flag keeps a speed of 0
	// from ending as EVAL_EASY.
	ev.emeralds = M_CheckCupEmeralds(bonus ? 3 : grandprixinfo.gamespeed);
	ev.type = F_EvaluationKind(ev.emeralds, grandprixinfo.gamespeed, bonus);
}

void F_StartGameEvaluation()
{
	S_StopMusicCredit();
	if (ev.type == EVAL_NONE)
	{
		EndGameToTitle();
		return;
	}
	G_SetGamestate(GS_EVALUATION);
	M_ClearMenus(false);
	g_finale.timetonext = ev.type == EVAL_ALL ? 630 : 490;
	gameaction = GA_NOTHING;
	paused = 0;
	g_finale.keypressed = false;
	CON_ToggleOff();
	g_finale.finalecount = -1;
}

void F_StartGameEnd()
{
	EndGameToTitle();
}

void F_GameEvaluationTicker()
{
	const int32_t musicat = ev.type == EVAL_ALL ? 1 : 17;
	if (g_finale.finalecount == musicat)
	{
		Music_Stop("credits");
		Music_Remap("shore", ev.type == EVAL_ALL ? "_SHORE" : "_DRIFT");
		Music_Play("shore");
	}
	if (++g_finale.finalecount >= g_finale.timetonext)
	{
		EndGameToTitle();
		return;
	}
	// A confirm at count 300 moves the end to 335. With 35 tics or fewer left it is ignored, since
	// it could only keep or lengthen the wait.
	if (g_finale.finalecount >= 280 && !g_finale.keypressed && g_finale.timetonext - g_finale.finalecount > 35 &&
		!menuactive && M_MenuConfirmPressed(0))
	{
		g_finale.keypressed = true;
		g_finale.timetonext = g_finale.finalecount + 35;
	}
	// Met once per evaluation, and before count 280, so a player who confirms early still gets the
	// win counted and saved.
	if (g_finale.finalecount == 245 && !usedCheats && gamedata)
	{
		gamedata->timesBeaten++;
		M_UpdateUnlockablesAndExtraEmblems(true, true);
		G_SaveGameData();
	}
}

namespace
{
// The marathon's line: the character, the timer kind and whether cutscenes played.
void DrawMarathonLine()
{
	const int32_t skin = players[displayplayers[0]].skin;
	const char *character = skin >= 0 && skin < numskins ? skins[skin].realname : "";
	char line[64];
	std::snprintf(line, sizeof line, "%s, %s%s", character,
		(marathonmode & MARATHON_INGAMETIMER) ? "In-game timer" : "RTA timer",
		(marathonmode & MARATHON_NOCUTSCENES) ? "" : " w/ cutscenes");
	// The red of the ultimate difficulty comes with that difficulty.
	V_DrawCenteredString(160, 182, V_SNAPTOBOTTOM | V_YELLOWMAP, line);
}
} // namespace

void F_GameEvaluationDrawer()
{
	V_DrawFill(0, 0, 320, 200, 31);
	const int32_t c = g_finale.finalecount;
	if (useSeal)
		DrawSeal(c);
	DrawMissingEmeralds(c);
	const char *title, *subtitle;
	Verdict(ev.type, &title, &subtitle);
	F_DrawString(FONT_GAMEMODE, ALIGN_CENTRE, 160 * FRACUNIT, 15 * FRACUNIT, 0, title);
	if (subtitle[0])
		F_DrawString(FONT_SUBTITLE, ALIGN_CENTRE, 160 * FRACUNIT, 171 * FRACUNIT, 0, subtitle);
	if (marathonmode)
		DrawMarathonLine();
	// Both numbers follow the ticker's limits: the first reaches 0 at 280, when confirming starts
	// to work, the second 35 tics before the end, at c = 455 of 490.
	if (gameflowhooks.intermission_button)
		gameflowhooks.intermission_button(280 - c, c - g_finale.timetonext + 35, false);
}
