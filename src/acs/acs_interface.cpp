#include "acs/acs_interface.h"

#include "core/calltrace.h"

std::vector<std::pair<mobj_t *, line_t *>> acs_runlapscript_calls;

// Stand-in: the real one starts every LAP script of the map's modules with
// the object as activator.
void ACS_RunLapScript(mobj_t *mo, line_t *line)
{
	acs_runlapscript_calls.emplace_back(mo, line);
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

// Stand-in: the real one drops the map's script scope; this one only notes the call.
void ACS_InvalidateMapScope()
{
	CallTrace_Note("ACS_InvalidateMapScope");
}
