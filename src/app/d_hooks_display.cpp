// What the layers below the HUD and the presenter ask of them: the game and
// the tic exchange run the credits (hud/); the platform's frame, the level
// load and the game's frame and wipes end frames on the presenter (hwr2/).
#include "app/d_hooks.h"

#include "game/f_finale.h"
#include "hud/f_credits.h"
#include "hwr2/i_video_frame.h"
#include "sdl/i_video.h"

void D_InstallDisplayHooks()
{
	credits_run_hooks = {.ticker = F_CreditTicker,
		.drawer = F_CreditDrawer,
		.continue_credits = F_ContinueCredits,
		.defer_continue = F_DeferContinueCredits,
		.continue_deferred = F_IsDeferredContinueCredits,
		.tick_demo_exit = F_TickCreditsDemoExit,
		.consider_music_update = F_ConsiderCreditsMusicUpdate,
		.demo_exit_fade = F_CreditsDemoExitFade};
	display_hooks = {.finish_update = I_FinishUpdate,
		.display_software_screen = VID_DisplaySoftwareScreen,
		.capture_wipe_screen = SCR_CaptureWipeScreen,
		.draw_wipe = SCR_DrawWipe};
}
