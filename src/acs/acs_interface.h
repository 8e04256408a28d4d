// Map scripts: the game's side of the ACS interpreter (script starts on game events).
#pragma once

#include <cstddef>
#include <cstdint>

struct mobj_t;
struct line_t;

// Starts the map's lap scripts for an object that crossed the finish line.
void ACS_RunLapScript(mobj_t *mo, line_t *line);

struct savebuffer_t;
// The script machine's state in the network save.
void ACS_Archive(savebuffer_t *save);
void ACS_UnArchive(savebuffer_t *save);

// Starts the script machine (start-up).
void ACS_Init();
// Hands the player code, which sits below, its scripts (playerscript_hooks).
void ACS_InstallHooks();

// Marks hub scope 0 and map scope 0 active and makes the map's module (the
// header's lump name and number; loaded the first time) map scope 0's single
// module, with the libraries it imports. A module that cannot be read is
// reported and the level plays without scripts.
void ACS_LoadLevelScripts(uint16_t map);
// Runs the level-start scripts.
void ACS_RunLevelStartScripts();
// Runs the player-enter script.
void ACS_RunPlayerEnterScript(int32_t playernum);
// Runs the map's respawn scripts for a player.
void ACS_RunPlayerRespawnScript(int32_t playernum);
// Resets hub scope 0, then map scope 0: their variables and modules go.
void ACS_InvalidateMapScope();
// The environment back to its start: no modules, no strings, fresh scopes.
void ACS_Reset();

struct activator_t;
// Starts the named map script with its integer and text arguments (the
// Always form also when it runs already); suspends or ends it. Each answers
// whether it succeeded.
bool ACS_Execute(const char *name, const int32_t *args, std::size_t numargs, const char *const *stringargs,
	std::size_t numstringargs, activator_t *activator);
bool ACS_ExecuteAlways(const char *name, const int32_t *args, std::size_t numargs, const char *const *stringargs,
	std::size_t numstringargs, activator_t *activator);
bool ACS_Suspend(const char *name);
bool ACS_Terminate(const char *name);
