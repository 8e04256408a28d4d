// Title screen, attract replays, cutscenes and text prompts.
#pragma once

#include <cstdint>

// Tics left of an attract replay; all ones when it is not cut short.
extern uint32_t attractcountdown;

// The fade strength (0 to 31) of an attract replay's end.
int32_t F_AttractDemoExitFade();

// Title-screen and intro settings that definition files may change.
extern uint8_t introtoplay;
extern uint8_t g_credits_cutscene;
extern uint8_t useSeal;
extern int32_t looptitle;
extern char *titlemap;
extern int32_t hidetitlepics;
extern int32_t ttmode; // 1 the game's own title pictures, 2 user pictures
extern char ttname[9];
extern int16_t ttx, tty, ttloop;
extern uint16_t tttics;
extern int32_t titlescrollxspeed, titlescrollyspeed;
extern int32_t titlemusicstart;
// Attract-mode replays.
extern uint8_t numDemos;
extern int32_t demoDelayTime, demoIdleTime;

// Captures the screen a wipe starts from.
void F_WipeStartScreen();
// Captures the screen a wipe ends on.
void F_WipeEndScreen();
// Runs the wipe of that slot with the slot's style.
void F_RunWipe(int32_t kind, bool drawmenu, const char *fademap, bool reverse, bool encorewiggle);
// Tells whether the wipe stage shows a title.
bool WipeStageTitle();
// Ends the text prompt that runs.
void F_EndTextPrompt(bool forceexec, bool noexec);
// The real-time tic at which the last wipe ended.
extern uint32_t lastwipetic;
