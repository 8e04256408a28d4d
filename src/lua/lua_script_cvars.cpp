// Change handlers of the script settings.
#include "lua/lua_script.h"

#include "console/cvar_table.h"

namespace
{
// Stand-in (scripts): does nothing; the real one restarts the averaging of hook timings over the new number of tics.
void lua_profile_OnChange() {}
} // namespace

void LUA_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_lua_profile, lua_profile_OnChange);
}
