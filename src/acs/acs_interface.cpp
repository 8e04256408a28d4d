#include "acs/acs_interface.h"

#include <string>

#include "core/calltrace.h"
#include "game/d_main.h"
#include "game/g_player_scripts.h"

// Stand-in: the real one starts every LAP script of the map's modules with
// the object as activator; this one notes the object.
void ACS_RunLapScript(mobj_t *mo, line_t *)
{
	CallTrace_Note("ACS_RunLapScript", "%p", static_cast<void *>(mo));
}

// Stand-in: the real one loads the map's script module; this one only notes the call.
void ACS_LoadLevelScripts(uint16_t)
{
	CallTrace_Note("ACS_LoadLevelScripts");
}

// Stand-in: the real one runs the level-start scripts; this one only notes the call.
void ACS_RunLevelStartScripts()
{
	CallTrace_Note("ACS_RunLevelStartScripts");
}

// Stand-in: the real one runs the player-enter script; this one only notes the call.
void ACS_RunPlayerEnterScript(int32_t)
{
	CallTrace_Note("ACS_RunPlayerEnterScript");
}

// Stand-in: the real one runs the map's respawn scripts; this one only notes the player.
void ACS_RunPlayerRespawnScript(int32_t playernum)
{
	CallTrace_Note("ACS_RunPlayerRespawnScript", "player %d", playernum);
}

// Stand-in: the real one drops the map's script scope; this one only notes the call.
void ACS_InvalidateMapScope()
{
	CallTrace_Note("ACS_InvalidateMapScope");
}

namespace
{
// Notes the script's name, its numbers and its texts in quotes (a missing text as "").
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

// Stand-in: the real one starts the script in the map's modules unless it
// runs already; map scripts do not run yet, so this notes the call and fails.
bool ACS_Execute(const char *name, const int32_t *args, std::size_t numargs, const char *const *stringargs,
	std::size_t numstringargs, activator_t *)
{
	NoteScriptCall("ACS_Execute", name, args, numargs, stringargs, numstringargs);
	return false;
}

// Stand-in: as ACS_Execute, starting a running script again.
bool ACS_ExecuteAlways(const char *name, const int32_t *args, std::size_t numargs, const char *const *stringargs,
	std::size_t numstringargs, activator_t *)
{
	NoteScriptCall("ACS_ExecuteAlways", name, args, numargs, stringargs, numstringargs);
	return false;
}

// Stand-in: the real ones pause or end the running script; these note the call.
bool ACS_Suspend(const char *name)
{
	CallTrace_Note("ACS_Suspend", "%s", name);
	return false;
}

bool ACS_Terminate(const char *name)
{
	CallTrace_Note("ACS_Terminate", "%s", name);
	return false;
}

// Stand-in: the real one starts the script machine and its environment; this one only notes the call.
void ACS_Init()
{
	CallTrace_Note("ACS_Init");
}

// Start-up sits below the script machine and reaches it through its hook,
// installed as this module loads.
static const bool acs_startup_hooked = [] {
	startup_hooks.acs_init = ACS_Init;
	playerscript_hooks.enter = ACS_RunPlayerEnterScript;
	playerscript_hooks.respawn = ACS_RunPlayerRespawnScript;
	return true;
}();
