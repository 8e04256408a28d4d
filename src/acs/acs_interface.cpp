#include "acs/acs_interface.h"

#include "core/calltrace.h"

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
