// The add-ons browser: the add-ons folder and its subfolders, a search
// field, loading add-ons and running scripts while the game runs.
#pragma once

#include <cstdint>

#include "menus/k_menu.h"

extern menudef_t MISC_AddonsDef;
// Which screen the pause menu's ADDONS opens: 1 the browser, 0 the add-on options.
extern int32_t menuaddonoptions;

void M_Addons(int32_t choice);
void M_HandleAddons(int32_t choice);
void M_AddonsRefresh();
// "addons" and the path below the add-ons folder, its start cut to "..." past 34 characters.
const char *M_AddonsHeaderPath();
void M_AddonsClearName(int32_t answer);
void M_AddonExec(int32_t answer);
void M_UpdateAddonsSearch();
void M_DrawAddons();
// The add-ons loaded beyond the base archives and music files, as the footer counts them.
long M_AddonsLoadedCount();
// The gameplay-modifying notice's memory as at program start.
void M_ResetAddonsMenu();
