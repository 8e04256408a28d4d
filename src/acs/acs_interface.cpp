/*
 * Turns game events and named requests into script starts, pauses and stops on map scope 0 of the
 * shared ACSEnv. An event is packed into a ThreadInfo naming its activator and goes through
 * StartType, which picks the plain or the forced start; a named request has its name looked up by
 * Named and, where it carries texts, its arguments merged by ACS_MixArgs. ACS_LoadLevelScripts
 * gives the scope its module, so it has to run before the level's first start, and
 * ACS_InvalidateMapScope clears the scope again. Started threads then advance through ACS_Tick,
 * while ACS_RunClockScripts compares the level time with the race's fixed moments.
 */
#include "acs/acs_interface.h"

#include <algorithm>
#include <string>

#include "acs/acs_environment.h"
#include "acs/acs_thread.h"
#include "acs/vm/error.h"
#include "game/g_player_scripts.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "race/k_battle.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"
#include "world/p_specials.h"

namespace
{
using yrvo::acs::StringValue;
using yrvo::acs::ThreadInfo;
namespace vm = yrvo::acs::vm;

// The activator of an event's start: the object, and for the lap its line.
ThreadInfo Activator(mobj_t *mo, line_t *line = nullptr)
{
	ThreadInfo info;
	info.setObject(mo);
	info.line = line;
	return info;
}

// Starts by type carry no arguments, hence the null list with a count of 0; what a script learns
// of the event comes from info, which may be null when the event has no activator.
void StartType(acsstarttype_t type, const ThreadInfo *info, bool forced)
{
	vm::MapScope &scope = ACSEnv.mapScope();
	if (forced)
		scope.scriptStartTypeForced(type, info, nullptr, 0);
	else
		scope.scriptStartType(type, info, nullptr, 0);
}

void StartForPlayer(acsstarttype_t type, player_t *player)
{
	// A null player does not cancel the start: the scripts run with a null object as activator. An
	// out-of-range number such as -1 becomes null in Player and ends up here too.
	const ThreadInfo info = Activator(player ? player->mo : nullptr);
	StartType(type, &info, true);
}

player_t *Player(int32_t playernum)
{
	return playernum >= 0 && playernum < MAXPLAYERS ? &players[playernum] : nullptr;
}

// The named script of map scope 0 (none for no name or an unknown one).
vm::ScriptRef Named(const char *name)
{
	// Callers hand the empty reference on to the scope without testing it, so the scope's answer
	// is also the answer for a missing name.
	if (!name)
		return {};
	return ACSEnv.mapScope().findScriptRefByName(ACSEnv.strings.intern(name));
}

ThreadInfo FromActivator(const activator_t *activator)
{
	ThreadInfo info;
	if (!activator)
		return info;
	info.setObject(activator->mo);
	info.line = activator->line;
	info.side = activator->side;
	info.sector = activator->sector;
	info.po = activator->po;
	return info;
}
} // namespace

void ACS_LoadLevelScripts(uint16_t map)
{
	// Both scopes are made active before the header is checked, so a map without a header or lump
	// name still leaves them active, just with no module.
	ACSEnv.hubScope().active = true;
	ACSEnv.mapScope().active = true;
	if (map >= nummapheaders || !mapheaderinfo[map] || !mapheaderinfo[map]->lumpname)
		return;
	const mapheader_t *header = mapheaderinfo[map];
	// The map's own lump number goes into the name, not the result of a search by text. A maplump
	// of -1 would become 4294967295, the all-ones value that getModuleName uses for no lump.
	const vm::ModuleName name{ACSEnv.strings.intern(header->lumpname), static_cast<uint32_t>(header->maplump)};
	try
	{
		vm::Module *module = ACSEnv.getModule(name);
		// The list is a span over the one local pointer. A ReadError from getModule skips this
		// line, so a module that failed to load is not added.
		ACSEnv.mapScope().addModules({&module, 1});
	}
	catch (const vm::ReadError &)
	{
		// Reported by the module's load ("Failed to load ACS module ..."): the level plays without
		// scripts, alike on every machine with the same files.
	}
}

void ACS_InvalidateMapScope()
{
	ACSEnv.hubScope().reset();
	// The map scope lies inside the hub scope, so it is fetched anew after the hub's reset instead
	// of being held in a reference across it.
	ACSEnv.mapScope().reset();
}

void ACS_RunLevelStartScripts()
{
	StartType(ACS_ST_OPEN, nullptr, false);
}

void ACS_RunPlayerEnterScript(int32_t playernum)
{
	StartForPlayer(ACS_ST_ENTER, Player(playernum));
}

void ACS_RunPlayerRespawnScript(int32_t playernum)
{
	StartForPlayer(ACS_ST_RESPAWN, Player(playernum));
}

void ACS_RunPlayerDeathScript(player_t *player)
{
	StartForPlayer(ACS_ST_DEATH, player);
}

void ACS_RunPlayerFinishScript(player_t *player)
{
	StartForPlayer(ACS_ST_FINISH, player);
}

void ACS_RunLapScript(mobj_t *mo, line_t *line)
{
	const ThreadInfo info = Activator(mo, line);
	StartType(ACS_ST_LAP, &info, true);
}

void ACS_RunPositionScript()
{
	StartType(ACS_ST_POSITION, nullptr, false);
}

void ACS_RunOvertimeScript()
{
	StartType(ACS_ST_OVERTIME, nullptr, false);
}

void ACS_RunCatcherScript(mobj_t *catcher)
{
	const ThreadInfo info = Activator(catcher);
	StartType(ACS_ST_UFO, &info, false);
}

void ACS_RunEmeraldScript(mobj_t *emerald)
{
	const ThreadInfo info = Activator(emerald);
	StartType(ACS_ST_EMERALD, &info, false);
}

void ACS_RunGameOverScript()
{
	StartType(ACS_ST_GAMEOVER, nullptr, false);
}

void ACS_RunClockScripts()
{
	// Equality, not "at least", limits the start to a single tic; a later tic no longer matches.
	if (starttime > introtime && leveltime == starttime)
		ACS_RunPositionScript();
	// Needs a positive limit and no prison round. With starttime 200 and a limit of 4200 tics,
	// overtime starts at leveltime 4401.
	if ((gametyperules & GTR_OVERTIME) && !battleprisons && timelimitintics > 0 &&
		leveltime == starttime + timelimitintics + 1)
		ACS_RunOvertimeScript();
}

void ACS_Tick()
{
	if (ACSEnv.hasActiveThread())
		ACSEnv.exec();
}

std::vector<int32_t> ACS_MixArgs(std::span<const int32_t> args, std::span<const char *const> stringargs)
{
	std::vector<int32_t> mixed;
	// Numbers {5, 0, 0} with texts {"a", "b"} share two places: 5 wins over "a", the 0 gives way
	// to "b", and the last 0 is copied as it stands. At most one of the two loops after the shared
	// part has anything to add.
	const std::size_t both = std::min(args.size(), stringargs.size());
	for (std::size_t i = 0; i < both; i++)
		mixed.push_back(args[i] != 0 ? args[i] : stringargs[i] ? StringValue(stringargs[i]) : 0);
	for (std::size_t i = both; i < args.size(); i++)
		mixed.push_back(args[i]);
	for (std::size_t i = both; i < stringargs.size(); i++)
		mixed.push_back(StringValue(stringargs[i]));
	return mixed;
}

bool ACS_Execute(const char *name, const int32_t *args, std::size_t numargs, const char *const *stringargs,
	std::size_t numstringargs, activator_t *activator)
{
	const ThreadInfo info = FromActivator(activator);
	// A null pointer is allowed with a count of 0, which makes an empty span; any other count must
	// match the list's real length.
	const std::vector<int32_t> mixed = ACS_MixArgs({args, numargs}, {stringargs, numstringargs});
	return ACSEnv.mapScope().scriptStart(Named(name), &info, mixed.data(), mixed.size());
}

bool ACS_ExecuteAlways(const char *name, const int32_t *args, std::size_t numargs, const char *const *stringargs,
	std::size_t numstringargs, activator_t *activator)
{
	const ThreadInfo info = FromActivator(activator);
	const std::vector<int32_t> mixed = ACS_MixArgs({args, numargs}, {stringargs, numstringargs});
	return ACSEnv.mapScope().scriptStartForced(Named(name), &info, mixed.data(), mixed.size());
}

int32_t ACS_ExecuteResult(const char *name, const int32_t *args, std::size_t numargs, activator_t *activator)
{
	const ThreadInfo info = FromActivator(activator);
	// The numbers are passed unmixed, so a text can be given only as a string value already.
	return ACSEnv.mapScope().scriptStartResult(Named(name), &info, args, numargs);
}

bool ACS_Suspend(const char *name)
{
	return ACSEnv.mapScope().scriptPause(Named(name));
}

bool ACS_Terminate(const char *name)
{
	return ACSEnv.mapScope().scriptStop(Named(name));
}

void ACS_Init() {}

void ACS_Shutdown() {}

void ACS_InstallHooks()
{
	playerscript_hooks.enter = ACS_RunPlayerEnterScript;
	playerscript_hooks.respawn = ACS_RunPlayerRespawnScript;
	playerscript_hooks.gameover = ACS_RunGameOverScript;
}
