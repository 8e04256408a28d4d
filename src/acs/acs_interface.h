// Map scripts: the game's side of the script machine. The level loader
// resets the scopes and loads the map's module, game events start the
// scripts of a start type, the level ticker runs every thread once per tic,
// and line specials 475 to 478 start, pause and stop named scripts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct mobj_t;
struct line_t;
struct player_t;

// Start types: the script type numbers of a module (the thousands of an old
// module's script number).
enum acsstarttype_t : uint32_t
{
	ACS_ST_OPEN = 1,      // level start
	ACS_ST_RESPAWN = 2,   // a player respawns
	ACS_ST_DEATH = 3,     // a player's object dies
	ACS_ST_ENTER = 4,     // a player enters the level
	ACS_ST_LAP = 5,       // a player's object crosses the finish line for a lap
	ACS_ST_POSITION = 6,  // the race start
	ACS_ST_OVERTIME = 7,  // overtime begins
	ACS_ST_UFO = 8,       // the special stage's catcher is hit
	ACS_ST_EMERALD = 9,   // its emerald is collected
	ACS_ST_GAMEOVER = 10, // the round ends in a game over
	ACS_ST_FINISH = 11,   // a player finishes
};

// Starts the map's lap scripts for an object that crossed the finish line.
void ACS_RunLapScript(mobj_t *mo, line_t *line);

struct savebuffer_t;
// The script machine's state in the network save (acs/acs_save.cpp): a block that does not fit fails
// the save, one refused fails the load, each with its "ACS_Archive: " or "ACS_UnArchive: " message.
void ACS_Archive(savebuffer_t *save);
void ACS_UnArchive(savebuffer_t *save);

// Start-up and shutdown: nothing is left to do (the environment is made with
// the program).
void ACS_Init();
void ACS_Shutdown();
// Installs the scripts' hooks in the lower layers: player enter, respawn and
// death, a player's finish, the tic and the clock.
void ACS_InstallHooks();

// Marks hub scope 0 and map scope 0 active and makes the map's module (the
// header's lump name and number; loaded the first time) map scope 0's single
// module, with the libraries it imports. A module that cannot be read is
// reported and the level plays without scripts.
void ACS_LoadLevelScripts(uint16_t map);
// The starts of the game's events, by start type: plain (a running script
// is not started again, a paused one resumes) for the level start, position,
// overtime, catcher, emerald and game over; forced (a new thread always)
// for the player events and the lap.
void ACS_RunLevelStartScripts();
void ACS_RunPlayerEnterScript(int32_t playernum);
void ACS_RunPlayerRespawnScript(int32_t playernum);
void ACS_RunPlayerDeathScript(player_t *player);
void ACS_RunPlayerFinishScript(player_t *player);
void ACS_RunPositionScript();
void ACS_RunOvertimeScript();
void ACS_RunCatcherScript(mobj_t *catcher);
void ACS_RunEmeraldScript(mobj_t *emerald);
void ACS_RunGameOverScript();
// The level ticker's clock: the position script at the race start (when it
// lies after the intro), the overtime script one tic after the time limit.
void ACS_RunClockScripts();
// Runs every active thread once (nothing when none is active).
void ACS_Tick();
// Resets hub scope 0, then map scope 0: their threads end, their variables and modules go.
void ACS_InvalidateMapScope();
// The environment back to its start: no modules, no strings, fresh scopes.
void ACS_Reset();

// A script's arguments from a special's numbers and texts: at each place the
// number when it is not 0, else the text (as a string value) when there is
// one, else 0; the longer list's rest follows (a missing text as "").
std::vector<int32_t> ACS_MixArgs(std::span<const int32_t> args, std::span<const char *const> stringargs);

struct activator_t;
// Starts the named map script with its integer and text arguments unless it
// runs already (a paused one resumes); the Always form starts another
// thread even then. Each answers whether a thread was started or resumed.
bool ACS_Execute(const char *name, const int32_t *args, std::size_t numargs, const char *const *stringargs,
	std::size_t numstringargs, activator_t *activator);
bool ACS_ExecuteAlways(const char *name, const int32_t *args, std::size_t numargs, const char *const *stringargs,
	std::size_t numstringargs, activator_t *activator);
// Starts the named script and runs it at once until it first stops: its
// result (1 unless it set another; 0 when it could not start).
int32_t ACS_ExecuteResult(const char *name, const int32_t *args, std::size_t numargs, activator_t *activator);
// Pauses or ends the named script; false when it does not run.
bool ACS_Suspend(const char *name);
bool ACS_Terminate(const char *name);
