/*
 * Holds the main configuration as plain globals, each defined with its start-up value, and puts
 * them all back on request. G_ResetMainConfig runs the game-flow and title helpers, then restores
 * the file names and start-up settings itself. The defaults stand twice, in the definitions and in
 * the reset code, so a changed default must be changed in both.
 */
#include "info/info_maincfg.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "core/z_zone.h"

char *tutorialchallengemap = nullptr;
char *podiummap = nullptr;
uint16_t skincolor_redteam = 22, skincolor_blueteam = 82, skincolor_redring = 21, skincolor_bluering = 81;
// Durations in tics, 35 to the second: underwatertics at 1050 is 30 seconds.
uint16_t invulntics = 700, sneakertics = 700, flashingtics = 52, fenroflytics = 280, underwatertics = 1050,
		 spacetimetics = 402, extralifetics = 140, vespralinktics = 70;
uint32_t gameovertics = 525;
uint8_t ammoremovaltics = 70;
uint8_t use1upSound = 0, maxXtraLife = 2;
uint16_t gamestartchallenge = 600;

constexpr char kGamedataFile[] = "queldata.dat";
constexpr char kTimeAttackFolder[] = "quelvarine";
char gamedatafilename[64] = "queldata.dat";
char timeattackfolder[64] = "quelvarine";
char savegamename[256] = "";
char gpbackup[256] = "";
bool savemoddata = false;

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

char *bootmap = nullptr;
char customversionstring[32] = "";

namespace
{
void ResetGameFlowSettings()
{
	// Both hold a zone block or null; nulling them after the free keeps a second reset from
	// freeing the same block again.
	Z_Free(tutorialchallengemap);
	Z_Free(podiummap);
	tutorialchallengemap = podiummap = nullptr;
	skincolor_redteam = 22;
	skincolor_blueteam = 82;
	skincolor_redring = 21;
	skincolor_bluering = 81;
	invulntics = sneakertics = 700;
	flashingtics = 52;
	fenroflytics = 280;
	underwatertics = 1050;
	spacetimetics = 402;
	extralifetics = 140;
	vespralinktics = 70;
	gameovertics = 525;
	ammoremovaltics = 70;
	use1upSound = 0;
	maxXtraLife = 2;
	gamestartchallenge = 600;
}

void ResetTitleSettings()
{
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
}
} // namespace

void G_ResetMainConfig()
{
	ResetGameFlowSettings();
	// Clearing all 64 bytes first leaves nothing of a longer earlier name behind; the copy then
	// brings its own terminator, 13 bytes for queldata.dat.
	std::fill(std::begin(gamedatafilename), std::end(gamedatafilename), '\0');
	std::copy(std::begin(kGamedataFile), std::end(kGamedataFile), gamedatafilename);
	std::fill(std::begin(timeattackfolder), std::end(timeattackfolder), '\0');
	std::copy(std::begin(kTimeAttackFolder), std::end(kTimeAttackFolder), timeattackfolder);
	// Only the first byte is cleared: these read as empty, though older characters stay behind it.
	savegamename[0] = gpbackup[0] = '\0';
	savemoddata = false;
	ResetTitleSettings();
	Z_Free(bootmap);
	bootmap = nullptr;
	customversionstring[0] = '\0';
}
