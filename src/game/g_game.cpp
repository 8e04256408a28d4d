#include "game/g_game.h"

bool demorecording = false;
bool usedCheats = false;

// Stand-in: the real one also prints the notice and ends a running time attack.
void G_SetUsedCheats()
{
	usedCheats = true;
}

// Stand-in: the real one sets the progress record's unclean mark and writes
// byte 1 at offset 5 of "queldata.dat" in the home folder.
void G_DirtyGameData() {}

// Stand-in: the real one saves the progress file and then the profiles file.
void G_SaveGameData() {}

// Stand-in: the real one ends the replay being recorded or played (saving it).
void G_CheckDemoStatus()
{
	demorecording = false;
}

// Stand-in: the real one clears the responding flag of the keyboard and of
// every registered gamepad.
void G_ResetAllDeviceResponding() {}

// Stand-in: the real one registers an added gamepad and drops a removed one.
void HandleGamepadDeviceEvents(const inputevent_t *) {}

// Stand-in: the real game-state machine and the time-attack and marathon modes set these.
gamestate_t gamestate = GS_NULL;
int16_t gamemap = 1;
roundqueue_t roundqueue;
uint8_t paused = 0;
uint8_t modeattacking = 0;
uint8_t marathonmode = 0;

bool modifiedgame = false;
std::vector<std::pair<bool, bool>> g_setgamemodified_calls;
int32_t g_loadgamedata_calls = 0;

// Stand-in: the real one marks the game as modified only once the base archives
// are loaded and while the add-ons menu is not loading files, and with major
// ends a running time attack or leaves a marathon run. This one records the call.
void G_SetGameModified(bool silent, bool major)
{
	g_setgamemodified_calls.emplace_back(silent, major);
}

// Stand-in: the real one reads the progress file into the progress record.
// This one counts the calls.
void G_LoadGameData()
{
	g_loadgamedata_calls++;
}
