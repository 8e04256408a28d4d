#include "game/f_finale.h"

#include "core/calltrace.h"
#include "core/i_time.h"
#include "core/z_zone.h"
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

cutscene_t *cutscenes[MAXCUTSCENES];
textprompt_t *textprompts[MAX_PROMPTS];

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

// Stand-in: the real one runs the title screen and its attract countdown; this one only notes the call.
void F_TitleScreenTicker(bool)
{
	CallTrace_Note("F_TitleScreenTicker");
}

// Stand-in: the real one draws the title screen; this one only notes the call.
void F_TitleScreenDrawer()
{
	CallTrace_Note("F_TitleScreenDrawer");
}

// Stand-in: the real one loads the title map or pictures; this one enters the title state.
void F_StartTitleScreen()
{
	CallTrace_Note("F_StartTitleScreen");
	G_SetGamestate(GS_TITLESCREEN);
}

// Stand-in: the real one scrolls the credits; this one only notes the call.
void F_CreditTicker()
{
	CallTrace_Note("F_CreditTicker");
}

// Stand-in: the real one draws the credits; this one only notes the call.
void F_CreditDrawer()
{
	CallTrace_Note("F_CreditDrawer");
}

// Stand-in: the real one goes on with the credits once a replay ends; this one only notes the call.
void F_ContinueCredits()
{
	CallTrace_Note("F_ContinueCredits");
}

// Stand-in: the credits do not defer yet; this one only notes the call.
void F_DeferContinueCredits()
{
	CallTrace_Note("F_DeferContinueCredits");
}

// Stand-in: the real one ends the credits replay at its time; this one only notes the call.
void F_TickCreditsDemoExit()
{
	CallTrace_Note("F_TickCreditsDemoExit");
}

// Stand-in: the real one fades the credits replay out; this one notes the call.
int32_t F_CreditsDemoExitFade()
{
	CallTrace_Note("F_CreditsDemoExitFade");
	return -1;
}

// Stand-in: the real one runs the cup evaluation; this one only notes the call.
void F_GameEvaluationTicker()
{
	CallTrace_Note("F_GameEvaluationTicker");
}

// Stand-in: the real one draws the cup evaluation; this one only notes the call.
void F_GameEvaluationDrawer()
{
	CallTrace_Note("F_GameEvaluationDrawer");
}

// Stand-in: the real one runs the intro; this one only notes the call.
void F_IntroTicker()
{
	CallTrace_Note("F_IntroTicker");
}

// Stand-in: the real one draws the intro; this one only notes the call.
void F_IntroDrawer()
{
	CallTrace_Note("F_IntroDrawer");
}

// Stand-in: the real one skips the intro on a key; this one notes the call.
bool F_IntroResponder(inputevent_t *)
{
	CallTrace_Note("F_IntroResponder");
	return false;
}

// Stand-in: the real one runs the cutscene; this one only notes the call.
void F_CutsceneTicker()
{
	CallTrace_Note("F_CutsceneTicker");
}

// Stand-in: the real one draws the cutscene; this one only notes the call.
void F_CutsceneDrawer()
{
	CallTrace_Note("F_CutsceneDrawer");
}

// Stand-in: the real one ends the cutscene on a key; this one notes the call.
bool F_CutsceneResponder(inputevent_t *)
{
	CallTrace_Note("F_CutsceneResponder");
	return false;
}

// Stand-in: the real one runs the waiting screen; this one only notes the call.
void F_WaitingPlayersTicker()
{
	CallTrace_Note("F_WaitingPlayersTicker");
}

// Stand-in: the real one draws the waiting screen; this one only notes the call.
void F_WaitingPlayersDrawer()
{
	CallTrace_Note("F_WaitingPlayersDrawer");
}

// Stand-in: the real one counts the attract replay down; this one only notes the call.
void F_AttractDemoTicker()
{
	CallTrace_Note("F_AttractDemoTicker");
}

// Stand-in: the real one types the open text prompt; this one only notes the call.
void F_TextPromptTicker()
{
	CallTrace_Note("F_TextPromptTicker");
}

// Stand-in: the real one draws the open text prompt; this one only notes the call.
void F_TextPromptDrawer()
{
	CallTrace_Note("F_TextPromptDrawer");
}

// Stand-in: the title screen sets it from its definition.
bool curbghide = false;

// Stand-in: the real one reads the credits' definitions from the base archives; this one only notes the call.
void F_LoadCreditsDefinitions()
{
	CallTrace_Note("F_LoadCreditsDefinitions");
}

// Stand-in: the real one plays the intro's scenes; this one enters the intro state.
void F_StartIntro()
{
	CallTrace_Note("F_StartIntro");
	G_SetGamestate(GS_INTRO);
}
