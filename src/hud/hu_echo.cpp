// The heads-up layer's tic and frame: the centre echo, the title-card echoes,
// the rankings toggle and the "Resynching" notice over the chat.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "core/i_time.h"
#include "game/d_main.h"
#include "game/g_input.h"
#include "game/g_party.h"
#include "hud/hu_chat.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/p_user_round.h"
#include "screen/v_video.h"
#include "sdl/i_system.h"
#include "state/g_state.h"

// Two kinds of timed text share this code, drawn together with the chat and rankings. The centre
// echo counts cechotimer down in HU_Ticker, while each title-card echo keeps its start tic and is
// measured against gametic, so it needs no work per tic. Both store their text through EchoText,
// and the drawing loops cut it at the backslashes. HU_Drawer puts up slot 0 of g_tcecho instead of
// the per-view slots for as long as it runs.
std::string cechotext;
int32_t cechotimer = 0;
int32_t cechoduration = 5 * TICRATE;
int32_t cechoflags = 0;
tcecho_t g_tcecho[NUM_TCECHOS];

namespace
{
int32_t resynch_ticker = 0;
bool rankingsheld = false;

// An echo's text as stored: lines end with a backslash, at most 1023 characters.
std::string EchoText(const char *text)
{
	std::string stored(text, strnlen(text, HU_ECHOTEXT));
	// The closing backslash lets Lines and the drawing loops treat the last line like the others:
	// "A\B" is stored as "A\B\" and counts as 2.
	if (stored.size() < HU_ECHOTEXT)
		stored += '\\';
	return stored;
}

int32_t Lines(const std::string &text)
{
	return static_cast<int32_t>(std::count(text.begin(), text.end(), '\\'));
}
} // namespace

void HU_StartCEcho(const char *text)
{
	cechotext = EchoText(text);
	cechotimer = cechoduration;
}

void HU_DoCEcho(const char *text)
{
	I_OutputMsg("%s\n", text);
	HU_StartCEcho(text);
}

void HU_ClearCEcho()
{
	cechotext.clear();
	cechotimer = 0;
}

void HU_SetCEchoDuration(int32_t seconds)
{
	cechoduration = seconds * TICRATE;
}

void HU_SetCEchoFlags(int32_t flags)
{
	// The low eight bits are dropped: 0x1234 is kept as 0x1200.
	cechoflags = flags & ~0xFF;
}

void HU_DoTitlecardCEchoForDuration(player_t *player, const char *text, bool interrupt, int32_t duration)
{
	int32_t index = 0;
	if (player)
	{
		if (!P_IsDisplayPlayer(player))
			return;
		// Slot 0 belongs to no single view. A displayed player's echo goes to slots 1 to 4 by
		// party position, with positions past 3 sharing slot 4. The subtraction needs a pointer
		// into the players array.
		index = 1 + std::min<int32_t>(G_PartyPosition(static_cast<int32_t>(player - players)), 3);
	}
	tcecho_t &echo = g_tcecho[index];
	// Without interrupt, an echo still running in this slot wins, and the new text is neither
	// logged nor kept.
	if (!interrupt && HU_TitlecardCEchoRunning(index))
		return;
	I_OutputMsg("%s\n", text);
	echo.text = EchoText(text);
	echo.start = gametic;
	// Duration 0 means one by length: "GO" is stored as 3 characters and lasts 213 tics.
	echo.duration = duration ? duration : static_cast<int32_t>(echo.text.size()) + 210;
}

void HU_DoTitlecardCEcho(player_t *player, const char *text, bool interrupt)
{
	HU_DoTitlecardCEchoForDuration(player, text, interrupt, 0);
}

void HU_ClearTitlecardCEcho()
{
	// Elapsed time is never below 0, so a zero duration is enough to end an echo.
	for (tcecho_t &echo : g_tcecho)
		echo.duration = 0;
}

bool HU_TitlecardCEchoRunning(int32_t index)
{
	if (index < 0 || index >= NUM_TCECHOS)
		return false;
	const tcecho_t &echo = g_tcecho[index];
	// A start later than gametic counts as 0 elapsed. The subtraction is done in 64 bits so that
	// it can't overflow.
	const int64_t elapsed = std::max<int64_t>(int64_t{gametic} - echo.start, 0);
	return elapsed < echo.duration;
}

void HU_ResetEchoes()
{
	HU_ClearCEcho();
	cechoduration = 5 * TICRATE;
	cechoflags = 0;
	for (tcecho_t &echo : g_tcecho)
		echo = tcecho_t{};
	resynch_ticker = 0;
	rankingsheld = false;
}

void HU_Start() {}

void HU_Ticker()
{
	if (dedicated)
		return;
	hu_tick = (hu_tick + 1) % 8;
	const bool rankings = G_PlayerInputDown(0, gc_rankings, 0);
	// Only the press flips the rankings, so holding the key for many tics toggles them once.
	if (rankings && !rankingsheld)
		hu_showscores = !hu_showscores;
	rankingsheld = rankings;
	hu_keystrokes = false;
	HU_TickChat();
	if (cechotimer > 0)
		cechotimer--;
	if (gamestate == GS_LEVEL)
		resynch_ticker++;
}

namespace
{
void DrawCEcho()
{
	if (cechotimer <= 0)
		return;
	// Each line lifts the top by half its 12-row step, keeping the block centred on 102: 2 lines
	// start at 90, 17 at 0, and 18 are refused. Zeroing the timer then keeps the warning from
	// repeating each frame.
	int32_t y = 102 - 6 * Lines(cechotext);
	if (y < 0)
	{
		CONS_Alert(ALERT_WARNING, "CEcho contained too many lines, not displaying\n");
		cechotimer = 0;
		return;
	}
	std::size_t from = 0;
	for (std::size_t to; (to = cechotext.find('\\', from)) != std::string::npos; from = to + 1, y += 12)
		V_DrawCenteredString(160, y, static_cast<uint32_t>(cechoflags) | V_SPLITSCREEN,
			cechotext.substr(from, to - from).c_str());
}

void DrawResynch()
{
	if (!hu_redownloadinggamestate)
		return;
	char text[16];
	// The precision cuts the dots to 0 to 3, changing every 16 tics: a ticker of 40 shows two.
	std::snprintf(text, sizeof text, "Resynching%.*s", (resynch_ticker / 16) % 4, "...");
	V_DrawCenteredString(160, 180, V_YELLOWMAP, text);
}
} // namespace

EchoPlacement HU_TitlecardCEchoPlacement(int32_t index, int32_t lines)
{
	if (index == 0 || r_splitscreen == 0)
		return {160, 98 - 16 * lines, 32, false};
	const int32_t position = index - 1;
	if (r_splitscreen == 1)
		return {160, (position == 0 ? 48 : 148) - 9 * lines, 18, true};
	// Odd positions go right, and 2 and 3 go to the lower half: position 3 with 2 lines starts at
	// x 240, y 130.
	return {(position & 1) ? 240 : 80, (position < 2 ? 48 : 148) - 9 * lines, 18, true};
}

void HU_DrawTitlecardCEcho(int32_t index)
{
	if (index >= 1 && index - 1 > r_splitscreen)
		return;
	if (!HU_TitlecardCEchoRunning(index))
		return;
	tcecho_t &echo = g_tcecho[index];
	const int32_t elapsed = static_cast<int32_t>(std::max<int64_t>(int64_t{gametic} - echo.start, 0));
	const EchoPlacement place = HU_TitlecardCEchoPlacement(index, Lines(echo.text));
	if (place.y < 0)
	{
		CONS_Alert(ALERT_WARNING, "CEcho contained too many lines, not displaying\n");
		echo.duration = 0;
		return;
	}
	int32_t y = place.y, before = 0;
	std::size_t from = 0;
	for (std::size_t to; (to = echo.text.find('\\', from)) != std::string::npos; from = to + 1, y += place.step)
	{
		const std::string line = echo.text.substr(from, to - from);
		// Each line's clock starts once the characters above it have had a tic apiece. In
		// "READY\GO\" the second line first shows at 6 tics elapsed.
		const int32_t timer = elapsed - before;
		before += static_cast<int32_t>(line.size());
		if (timer <= 0)
			continue;
		const int32_t x = place.x - V_CenteredTitleCardStringOffset(line.c_str(), place.small);
		V_DrawTitleCardStringFixed(x * FRACUNIT, y * FRACUNIT, FRACUNIT, line.c_str(), 0, false, timer,
			echo.duration * 2 / 3, place.small);
	}
}

void HU_Drawer()
{
	// Later calls draw over earlier ones, so the mini chat lies under the rankings, the open chat
	// over them, and the echoes on top.
	if (!chat_on)
		HU_DrawMiniChat();
	if (gamestate == GS_LEVEL)
	{
		if (hu_showscores && (netgame || multiplayer))
		{
			if (K_HudSwitchOn(HUD_RANKINGS))
				HU_DrawRankings();
			D_ScriptHud(HUDHOOK_SCORES);
		}
		DrawResynch();
	}
	if (chat_on)
		HU_DrawChat();
	DrawCEcho();
	// The per-view echoes keep ageing while slot 0 hides them, and may run out unseen.
	if (HU_TitlecardCEchoRunning(0))
		HU_DrawTitlecardCEcho(0);
	else
		for (int32_t i = 1; i < NUM_TCECHOS; i++)
			HU_DrawTitlecardCEcho(i);
}
