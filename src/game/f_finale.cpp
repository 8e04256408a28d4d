#include "game/f_finale.h"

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

cutscene_t *cutscenes[MAXCUTSCENES];
textprompt_t *textprompts[MAX_PROMPTS];
