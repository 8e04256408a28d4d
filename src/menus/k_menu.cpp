// The menu engine.
#include "menus/m_menu.h"

#include "console/cvar_table.h"

namespace
{
// Stand-in (menus): does nothing; the real one sorts the server browser's list by the chosen key.
void M_SortServerList() {}
// Stand-in (menus): does nothing; the real one filters the add-ons menu by the search text.
void M_UpdateAddonsSearch() {}
// Stand-in (menus): does nothing; the real one applies the chosen Grand Prix difficulty to the cup menu.
void Dummygpdifficulty_OnChange() {}
// Stand-in (menus): does nothing; the real one shows the controls of the chosen menu player.
void Dummymenuplayer_OnChange() {}
// Stand-in (menus): does nothing; the real one switches the time-attack menu to the SPB attack mode.
void CV_SPBAttackChanged() {}
} // namespace

void M_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_serversort, M_SortServerList);
	CV_SetChangeHandler(cv_dummyaddonsearch, M_UpdateAddonsSearch);
	CV_SetChangeHandler(cv_dummygpdifficulty, Dummygpdifficulty_OnChange);
	CV_SetChangeHandler(cv_dummymenuplayer, Dummymenuplayer_OnChange);
	CV_SetChangeHandler(cv_dummyspbattack, CV_SPBAttackChanged);
}
