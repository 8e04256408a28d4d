/*
 * Owns the counters that the full-screen sequences share, resets them with the sequences' own
 * state, and wipes to black from the screen showing to a filled one.
 */
#include "game/f_finale.h"

#include "core/calltrace.h"
#include "core/i_time.h"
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
	// 15 tics left give 1 and none left gives 31; all ones stops at the test above.
	return 31 - 2 * static_cast<int32_t>(attractcountdown);
}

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
	curbghide = false;
	F_FreeScenes();
}

bool curbghide = false;
