#include "acs/acs_interface.h"

std::vector<std::pair<mobj_t *, line_t *>> acs_runlapscript_calls;

// Stand-in: the real one starts every LAP script of the map's modules with
// the object as activator.
void ACS_RunLapScript(mobj_t *mo, line_t *line)
{
	acs_runlapscript_calls.emplace_back(mo, line);
}
