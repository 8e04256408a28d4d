#include "game/f_finale.h"

#include "core/calltrace.h"
#include "core/i_time.h"
#include "core/z_zone.h"
#include "game/f_local.h"
#include "game/f_wipe.h"
#include "info/info_scenes.h"
#include "info/info_wipes.h"
#include "screen/screen.h"
#include "game/g_game.h"

uint32_t attractcountdown = UINT32_MAX;

int32_t F_AttractDemoExitFade()
{
	if (attractcountdown >= 16)
		return 0;
	return 31 - 2 * static_cast<int32_t>(attractcountdown);
}

uint8_t introtoplay = 0;
uint8_t g_credits_cutscene = 0;
uint8_t useSeal = 1;
int32_t looptitle = 1;
char *titlemap = nullptr;
int32_t hidetitlepics = 0;
int32_t ttmode = 1;
char ttname[9] = "";
int16_t ttx = 0, tty = 0, ttloop = -1;
uint16_t tttics = 1;
int32_t titlescrollxspeed = 16, titlescrollyspeed = 0;
int32_t titlemusicstart = 38749;
uint8_t numDemos = 0;
int32_t demoDelayTime = 525, demoIdleTime = 105;

finale_counters_t g_finale;

creditsrunhooks_t credits_run_hooks;

void F_WipeToBlack(int32_t slot)
{
	F_WipeStartScreen();
	V_DrawFill(0, 0, 320, 200, 31);
	F_WipeEndScreen();
	F_RunWipe(slot, wipedefs[slot], false, "FADEMAP0", false, false);
}

void F_ResetFinale()
{
	F_ResetCutscenes();
	F_ResetEvaluation();
	F_ResetIntro();
	F_ResetTitle();
	g_finale = {};
	attractcountdown = UINT32_MAX;
	introtoplay = g_credits_cutscene = 0;
	useSeal = 1;
	looptitle = 1;
	Z_Free(titlemap);
	titlemap = nullptr;
	hidetitlepics = 0;
	ttmode = 1;
	ttname[0] = '\0';
	ttx = tty = 0;
	ttloop = -1;
	tttics = 1;
	titlescrollxspeed = 16;
	titlescrollyspeed = 0;
	titlemusicstart = 38749;
	numDemos = 0;
	curbghide = false;
	demoDelayTime = 525;
	demoIdleTime = 105;
	F_FreeScenes();
}

bool curbghide = false;
