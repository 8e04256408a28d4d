// The settings of the main configuration: what definition files set for the
// game flow, the title screen and the start-up, and the progress file's name.
#pragma once

#include <cstdint>

// The game flow's.
extern char *tutorialchallengemap;
extern char *podiummap;
extern uint16_t skincolor_redteam, skincolor_blueteam, skincolor_redring, skincolor_bluering;
extern uint16_t invulntics, sneakertics, flashingtics, fenroflytics, underwatertics, spacetimetics, extralifetics,
	vespralinktics;
extern uint32_t gameovertics;
extern uint8_t ammoremovaltics;
extern uint8_t use1upSound, maxXtraLife;
// The challenge a new game starts at, MAXUNLOCKABLES (1024) for none.
extern uint16_t gamestartchallenge;

// The progress file's name and what is derived from it.
extern char gamedatafilename[64];
extern char timeattackfolder[64];
extern char savegamename[256];
extern char gpbackup[256];
extern bool savemoddata;

// The title screen and the intro.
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

// The map the game starts on instead of the title screen, and the version text
// an add-on shows.
extern char *bootmap;
extern char customversionstring[32];

// Every setting back to its start-up value.
void G_ResetMainConfig();
