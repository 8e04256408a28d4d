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

std::vector<acscall_t> acs_calls;

namespace
{
acscall_t Call(const char *kind, const char *name, const int32_t *args, std::size_t numargs,
	const char *const *stringargs, std::size_t numstringargs)
{
	acscall_t call{kind, name, {}, {}};
	call.args.assign(args, args + numargs);
	for (std::size_t i = 0; i < numstringargs; i++)
		call.stringargs.emplace_back(stringargs[i] ? stringargs[i] : "");
	return call;
}
} // namespace

// Stand-in: the real one starts the script in the map's modules unless it
// runs already; map scripts do not run yet, so this records the call and fails.
bool ACS_Execute(const char *name, const int32_t *args, std::size_t numargs, const char *const *stringargs,
	std::size_t numstringargs, activator_t *)
{
	acs_calls.push_back(Call("Execute", name, args, numargs, stringargs, numstringargs));
	return false;
}

// Stand-in: as ACS_Execute, starting a running script again.
bool ACS_ExecuteAlways(const char *name, const int32_t *args, std::size_t numargs, const char *const *stringargs,
	std::size_t numstringargs, activator_t *)
{
	acs_calls.push_back(Call("ExecuteAlways", name, args, numargs, stringargs, numstringargs));
	return false;
}

// Stand-in: the real ones pause or end the running script; these record the call.
bool ACS_Suspend(const char *name)
{
	acs_calls.push_back(Call("Suspend", name, nullptr, 0, nullptr, 0));
	return false;
}

bool ACS_Terminate(const char *name)
{
	acs_calls.push_back(Call("Terminate", name, nullptr, 0, nullptr, 0));
	return false;
}
