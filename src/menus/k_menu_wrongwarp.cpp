// The wrong-warp screen a password opens: a mock title screen that falls
// apart, then characters running across in two lanes under a scrolling banner.
#include <algorithm>
#include <iterator>

#include "audio/music.h"
#include "audio/s_musicdef.h"
#include "math/m_random.h"
#include "menus/k_menu_extras.h"
#include "menus/m_menu.h"
#include "resources/r_skins.h"

namespace
{
constexpr int32_t kRunnersStart = 70, kSwallowedTics = 16;
// A runner moves 5 a tic from -48, so after 83 moves it stands at 367, still shown, and the 84th
// takes it to 372 and frees its slot.
constexpr int16_t kRunnerStartX = -48, kRunnerEndX = 368, kRunnerStep = 5;
constexpr fixed16_t kSpinChance = 5957;

const menuitem_t MISC_WrongWarpMenu[] = {{}};

bool firstbolzan = false;
// Lane of the last runner sent, 0 for slots 0 and 2 and 1 for slots 1 and 3.
int32_t antitailgate = 0;

bool OnScreen(uint8_t skin)
{
	for (const auto &runner : wrongwarp.wrongplayers)
		if (runner.skin == skin)
			return true;
	return false;
}

void Send(int32_t slot, uint8_t skin, bool spinout)
{
	wrongwarp.wrongplayers[slot] = {skin, kRunnerStartX, spinout};
	antitailgate = slot % 2;
}

void MoveRunners()
{
	for (auto &runner : wrongwarp.wrongplayers)
	{
		if (runner.skin == WRONGWARP_EMPTY)
			continue;
		runner.x = static_cast<int16_t>(runner.x + kRunnerStep);
		if (runner.x >= kRunnerEndX)
			runner.skin = WRONGWARP_EMPTY;
	}
}

// A random character into a free slot of the lane opposite the last runner's.
bool AnyUsableSkin()
{
	bool usable[MAXSKINS];
	R_GetUsableSkins(-1, false, usable);
	return std::find(std::begin(usable), std::end(usable), true) != std::end(usable);
}

void SendNextRunner()
{
	if (!AnyUsableSkin())
		return;
	const int32_t skin = R_GetLocalRandomSkin();
	// The range check comes before the narrowing to uint8_t, and it keeps WRONGWARP_EMPTY from
	// being stored as a character. A character already running is not sent twice; the turn is then
	// lost until the next delay runs out.
	if (skin < 0 || skin >= WRONGWARP_EMPTY || OnScreen(static_cast<uint8_t>(skin)))
		return;
	// After a runner in slot 0 the candidates are 1 and 3, after one in slot 3 they are 0 and 2.
	// If both are taken nobody is sent and the lane stays due.
	const int32_t first = antitailgate == 0 ? 1 : 0;
	for (int32_t slot : {first, first + 2})
		if (wrongwarp.wrongplayers[slot].skin == WRONGWARP_EMPTY)
		{
			Send(slot, static_cast<uint8_t>(skin), M_RandomFixed() < kSpinChance);
			return;
		}
}
} // namespace

wrongwarp_t wrongwarp;

menudef_t MISC_WrongWarpDef = {1, nullptr, 0, MISC_WrongWarpMenu, 0, 0, 0, 0, MENUF_SILENT | MENUF_BGINGAME, ".", 98, 0,
	M_DrawWrongWarp, M_DrawWrongWarpBack, M_WrongWarpTick, nullptr, nullptr, M_WrongWarpInputs};

void M_WrongWarp(int32_t)
{
	// Only the ticker restarts here; the runners and the first-runner flag are cleared when it
	// reaches kRunnersStart.
	wrongwarp.ticker = 0;
	M_SetupNextMenu(&MISC_WrongWarpDef, false);
	Music_Remap("menu_nocred", "YEAWAY");
	Music_Play("menu_nocred");
}

void M_WrongWarpTick()
{
	if (++wrongwarp.ticker < kRunnersStart)
		return;
	if (wrongwarp.ticker == kRunnersStart)
	{
		S_ShowMusicCredit();
		for (auto &runner : wrongwarp.wrongplayers)
			runner = {WRONGWARP_EMPTY, 0, false};
		firstbolzan = false;
	}
	else
		MoveRunners();
	if (wrongwarp.delay)
	{
		wrongwarp.delay--;
		return;
	}
	// A delay of 11 is counted down over 11 tics and acted on in the next, so the following try
	// comes 12 tics later. On the starting tic only the delay is drawn, which keeps the lanes
	// empty at first.
	wrongwarp.delay = M_RandomRange(11, 23);
	if (wrongwarp.ticker == kRunnersStart)
		return;
	if (!firstbolzan)
	{
		// The first runner is fixed: skin 0 in slot 0, not spinning.
		firstbolzan = true;
		Send(0, 0, false);
		return;
	}
	SendNextRunner();
}

bool M_WrongWarpInputs(int32_t)
{
	return wrongwarp.ticker <= kSwallowedTics;
}

void M_ResetWrongWarp()
{
	wrongwarp = {};
	MISC_WrongWarpDef.lastitem = 0;
	firstbolzan = false;
	antitailgate = 0;
}
