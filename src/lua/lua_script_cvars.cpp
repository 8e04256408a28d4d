// Change handlers of the script settings.
#include "lua/lua_script.h"

#include "console/cvar_table.h"
#include "lua/lua_profile.h"

void LUA_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_lua_profile, lua_profile_OnChange);
}
