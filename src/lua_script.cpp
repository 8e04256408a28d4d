#include "lua_script.h"

// Stand-in: the real script layer drops the address from its table of valid
// userdata and from the per-object variables, and sets the address held inside
// the script-side handle to none. Without a script state there is nothing to do.
void LUA_InvalidateUserdata(void *)
{
}
