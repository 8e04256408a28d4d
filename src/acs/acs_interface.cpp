#include "acs/acs_interface.h"

#include <string>

#include "acs/acs_environment.h"
#include "acs/vm/error.h"
#include "core/calltrace.h"
#include "game/d_main.h"
#include "state/g_state.h"
#include "game/g_player_scripts.h"
#include "world/p_mapheader.h"

// Stand-in (acs): notes the object; the real one starts every LAP script of the map's modules with the object as
// activator.
void ACS_RunLapScript(mobj_t *mo, line_t *)
{
	CallTrace_Note("ACS_RunLapScript", "%p", static_cast<void *>(mo));
}

void ACS_LoadLevelScripts(uint16_t map)
{
	ACSEnv.hubScope().active = true;
	ACSEnv.mapScope().active = true;
	if (map >= nummapheaders || !mapheaderinfo[map] || !mapheaderinfo[map]->lumpname)
		return;
	const mapheader_t *header = mapheaderinfo[map];
	const yrvo::acs::vm::ModuleName name{ACSEnv.strings.intern(header->lumpname),
		static_cast<uint32_t>(header->maplump)};
	try
	{
		yrvo::acs::vm::Module *module = ACSEnv.getModule(name);
		ACSEnv.mapScope().addModules({&module, 1});
	}
	catch (const yrvo::acs::vm::ReadError &)
	{
		// Reported by the module's load ("Failed to load ACS module ..."): the level plays without
		// scripts, alike on every machine with the same files.
	}
}

void ACS_Reset()
{
	ACSEnv.reset();
}

// Stand-in (acs): notes the call; the real one runs the level-start scripts.
void ACS_RunLevelStartScripts()
{
	CallTrace_Note("ACS_RunLevelStartScripts");
}

// Stand-in (acs): notes the call; the real one runs the player-enter script.
void ACS_RunPlayerEnterScript(int32_t)
{
	CallTrace_Note("ACS_RunPlayerEnterScript");
}

// Stand-in (acs): notes the player; the real one runs the map's respawn scripts.
void ACS_RunPlayerRespawnScript(int32_t playernum)
{
	CallTrace_Note("ACS_RunPlayerRespawnScript", "player %d", playernum);
}

void ACS_InvalidateMapScope()
{
	ACSEnv.hubScope().reset();
	ACSEnv.mapScope().reset();
}

namespace
{
// Stand-ins (acs): their shared note, the script's name, its numbers and its texts in quotes (a missing text as "").
void NoteScriptCall(const char *function, const char *name, const int32_t *args, std::size_t numargs,
	const char *const *stringargs, std::size_t numstringargs)
{
	if (!CallTrace_On())
		return;
	std::string detail = name;
	for (std::size_t i = 0; i < numargs; i++)
		detail += " " + std::to_string(args[i]);
	for (std::size_t i = 0; i < numstringargs; i++)
		detail += std::string(" \"") + (stringargs[i] ? stringargs[i] : "") + "\"";
	CallTrace_Note(function, "%s", detail.c_str());
}
} // namespace

// Stand-in (acs): map scripts do not run yet, so this notes the call and fails; the real one starts the script in the
// map's modules unless it runs already.
bool ACS_Execute(const char *name, const int32_t *args, std::size_t numargs, const char *const *stringargs,
	std::size_t numstringargs, activator_t *)
{
	NoteScriptCall("ACS_Execute", name, args, numargs, stringargs, numstringargs);
	return false;
}

// Stand-in (acs): as ACS_Execute, for starting a running script again.
bool ACS_ExecuteAlways(const char *name, const int32_t *args, std::size_t numargs, const char *const *stringargs,
	std::size_t numstringargs, activator_t *)
{
	NoteScriptCall("ACS_ExecuteAlways", name, args, numargs, stringargs, numstringargs);
	return false;
}

// Stand-ins (acs): each notes the call; the real ones pause or end the running script.
bool ACS_Suspend(const char *name)
{
	CallTrace_Note("ACS_Suspend", "%s", name);
	return false;
}

// Stand-in (acs): as ACS_Suspend.
bool ACS_Terminate(const char *name)
{
	CallTrace_Note("ACS_Terminate", "%s", name);
	return false;
}

// Stand-in (acs): notes the call; the real one starts the script machine and its environment.
void ACS_Init()
{
	CallTrace_Note("ACS_Init");
}

void ACS_InstallHooks()
{
	playerscript_hooks.enter = ACS_RunPlayerEnterScript;
	playerscript_hooks.respawn = ACS_RunPlayerRespawnScript;
}

// Stand-in (acs): writes nothing, as no map script runs between tics yet; the interpreter brings its saved state.
void ACS_Archive(savebuffer_t *)
{
	CallTrace_Note("ACS_Archive");
}

// Stand-in (acs): reads nothing, as ACS_Archive writes nothing; the interpreter brings its saved state back.
void ACS_UnArchive(savebuffer_t *)
{
	CallTrace_Note("ACS_UnArchive");
}
