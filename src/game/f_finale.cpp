#include "game/f_finale.h"

#include "core/calltrace.h"
#include "core/i_time.h"
#include "core/z_zone.h"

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

// Stand-in: the real one captures the screen a wipe starts from; this one only notes the call.
void F_WipeStartScreen()
{
	CallTrace_Note("F_WipeStartScreen");
}

// Stand-in: the real one captures the screen a wipe ends on; this one only notes the call.
void F_WipeEndScreen()
{
	CallTrace_Note("F_WipeEndScreen");
}

// Stand-in: the real one runs the wipe of that slot with the slot's style;
// this one notes the call and records the tic the wipe ended at.
void F_RunWipe(int32_t, bool, const char *, bool, bool)
{
	CallTrace_Note("F_RunWipe");
	lastwipetic = I_GetTime();
}

uint32_t lastwipetic = 0;

// Stand-in: the real one tells whether the wipe stage shows a title; this one only notes the call.
bool WipeStageTitle()
{
	CallTrace_Note("WipeStageTitle");
	return false;
}

// Stand-in: the real one ends the text prompt that runs; this one only notes the call.
void F_EndTextPrompt(bool, bool)
{
	CallTrace_Note("F_EndTextPrompt");
}

void F_ResetFinale()
{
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
	demoDelayTime = 525;
	demoIdleTime = 105;
	lastwipetic = 0;
	for (cutscene_t *&cutscene : cutscenes)
	{
		if (cutscene)
			for (scene_t &scene : cutscene->scenes)
				Z_Free(scene.text);
		Z_Free(cutscene);
		cutscene = nullptr;
	}
	for (textprompt_t *&prompt : textprompts)
	{
		if (prompt)
			for (textpage_t &page : prompt->page)
				Z_Free(page.text);
		Z_Free(prompt);
		prompt = nullptr;
	}
}
