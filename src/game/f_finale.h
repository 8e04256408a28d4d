// Title screen, attract replays, cutscenes and text prompts.
#pragma once

#include <cstdint>

struct inputevent_t;

// Tics left of an attract replay; all ones when it is not cut short.
extern uint32_t attractcountdown;

// The fade strength (0 to 31) of an attract replay's end.
int32_t F_AttractDemoExitFade();

struct mobj_t;

// The typewriter: types the text set by a cutscene, prompt page or the intro,
// at most once per clock tic. True while text is pending or a pause runs,
// false at the end of the text.
bool F_WriteText();
// Sets the typewriter to type text (not owned; none for nothing) at speed
// (0 to 15) after wait tics.
void F_StartTyping(const char *text, uint8_t speed, int32_t wait);
// The text typed so far.
const char *F_TypedText();
// Types eight characters a tic until cleared.
void F_SetTypingBoost(bool boost);

// Starts cutscene number (0-based) when it is defined.
void F_StartCustomCutscene(int32_t number, bool precutscene, bool resetplayer);
// Ends the cutscene: the level after a pre-level one, the evaluation after the
// credits' one, the title after the custom intro, else the next level.
void F_EndCutScene();

// Opens page pagenum of prompt promptnum for the object; postexectag's trigger
// lines run when the prompt ends.
void F_StartTextPrompt(int32_t promptnum, int32_t pagenum, mobj_t *mo, uint16_t postexectag, bool blockcontrols);
// Makes the page text, wrapped to the box, the typewriter's text.
void F_PreparePageText(const char *text);
// Goes to the page the current one names next, or ends the prompt.
void F_AdvanceToNextPage();
// The first page whose tag is tag; false, with -1 for both, when none.
bool F_GetPromptPageByNamedTag(const char *tag, int32_t *promptnum, int32_t *pagenum);
// Ends the text prompt that runs; its tag's trigger lines run unless noexec
// (with forceexec even when no prompt was open).
void F_EndTextPrompt(bool forceexec, bool noexec);
// True while a text prompt shows.
bool F_PromptActive();
// Whether the HUD hides an element at y, or all of it, under the prompt.
bool F_GetPromptHideHud(int32_t y);
bool F_GetPromptHideHudAll();

// The title and intro settings as at start-up, every cutscene and text prompt freed.
void F_ResetFinale();

// Where a staff ghost's attract run starts: the countdown to its cut (at
// most 30 seconds) and the tics run before it is shown.
constexpr int32_t NUMATTRACTSTARTS = 9;
struct attractstart_t
{
	uint32_t countdown;
	uint32_t fastforward;
};
attractstart_t F_StaffGhostStart(uint32_t total, uint32_t bestlap, uint8_t point);
// Draws the version text.
void F_VersionDrawer();
// Fills the screen with the picture tiled, scrolling by the speeds.
void F_SkyScroll(int32_t xspeed, int32_t yspeed, const char *patchname);
// Starts the title tune at its start position.
void F_PlayTitleScreenMusic();
// Shows the waiting-for-players screen.
void F_StartWaitingPlayers();
// Advances the title screen by one tic.
void F_TitleScreenTicker(bool run);
// Draws the title screen.
void F_TitleScreenDrawer();
// Starts the title screen.
void F_StartTitleScreen();
// What the game and the tic exchange ask of the credits, which the HUD runs
// (hud/f_credits.h); installed with every other table by D_InstallHooks (app/).
struct creditsrunhooks_t
{
	void (*ticker)();                // advances the credits by one tic
	void (*drawer)();                // draws them
	void (*continue_credits)();      // carries out a deferred continuation
	void (*defer_continue)();        // the credits go on at the next tic (a credits replay ended)
	bool (*continue_deferred)();     // whether the credits wait to go on
	void (*tick_demo_exit)();        // ends the credits replay when it is over
	void (*consider_music_update)(); // their song gives way to the title's once it has ended
	int32_t (*demo_exit_fade)();     // the fade strength of the credits replay's end; negative for none
};
extern creditsrunhooks_t credits_run_hooks;
// Evaluation kinds: a Grand Prix at the easiest speed, some Vuviv Urezizus
// missing, some Super Emeralds missing, all fourteen, no Grand Prix.
enum : int32_t
{
	EVAL_EASY,
	EVAL_SOME,
	EVAL_CHAOS,
	EVAL_ALL,
	EVAL_NONE,
};
// The kind a Grand Prix earns by its emeralds (bits 0-6 and 7-13) at the speed.
int32_t F_EvaluationKind(uint16_t emeralds, uint8_t speed, bool eventmode);
// Chooses the kind of the game that ended.
void F_InitGameEvaluation();
// The kind chosen.
int32_t F_EvaluationType();
// Shows the evaluation, or ends the game to the title when there is none.
void F_StartGameEvaluation();
// Wipes to black and ends the game to the title.
void F_StartGameEnd();
// Advances the cup evaluation by one tic.
void F_GameEvaluationTicker();
// Draws the cup evaluation.
void F_GameEvaluationDrawer();
// The intro's scene, 0 to 4.
int32_t F_IntroScene();
// Advances the intro by one tic.
void F_IntroTicker();
// Draws the intro.
void F_IntroDrawer();
// Takes a key that skips the intro; true when taken.
bool F_IntroResponder(inputevent_t *ev);
// Advances the cutscene by one tic.
void F_CutsceneTicker();
// Draws the cutscene.
void F_CutsceneDrawer();
// Takes a key that ends the cutscene; true when taken.
bool F_CutsceneResponder(inputevent_t *ev);
// Advances the waiting-for-players screen by one tic.
void F_WaitingPlayersTicker();
// Draws the waiting-for-players screen.
void F_WaitingPlayersDrawer();
// Advances the attract replay's countdown.
void F_AttractDemoTicker();
// Advances the text prompt by one tic.
void F_TextPromptTicker();
// Draws the text prompt.
void F_TextPromptDrawer();

// The running title map hides the title screen's background.
extern bool curbghide;

// Starts the intro.
void F_StartIntro();
