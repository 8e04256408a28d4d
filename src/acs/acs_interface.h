// The game's side of the map scripts: script starts on game events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct mobj_t;
struct line_t;

// Starts the map's lap scripts for an object that crossed the finish line.
void ACS_RunLapScript(mobj_t *mo, line_t *line);
// Stand-in record: the (object, line) of each ACS_RunLapScript call.
extern std::vector<std::pair<mobj_t *, line_t *>> acs_runlapscript_calls;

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
// Stand-in record of the calls above.
struct acscall_t
{
	std::string kind; // "Execute", "ExecuteAlways", "Suspend", "Terminate"
	std::string name;
	std::vector<int32_t> args;
	std::vector<std::string> stringargs; // a missing text is recorded empty
};
extern std::vector<acscall_t> acs_calls;
