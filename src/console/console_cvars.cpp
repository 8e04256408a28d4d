// Change handlers of the console-appearance settings.

#include <algorithm>
#include <mutex>

#include "console/con_display.h"
#include "console/console.h"
#include "console/cvar_table.h"

void CONS_backcolor_Change()
{
	CON_SetupBackColormap();
}

void CONS_height_Change()
{
	std::lock_guard<std::recursive_mutex> lock(con_mutex);
	// A closed console, at 0 lines, stays closed; an open one gets its new target height.
	if (con_destlines > 0 && !con_startup)
		con_destlines = CON_TargetHeight();
}

void CONS_hudlines_Change()
{
	{
		std::lock_guard<std::recursive_mutex> lock(con_mutex);
		// Must run before con_hudlines changes: it zeroes only as many timers as the old count
		// covers, so lowering the count first would leave stale ones.
		CON_ClearHUD();
		con_hudlines = static_cast<uint8_t>(std::clamp<int32_t>(cons_hudlines.value, 0, CON_MAXHUDLINES));
	}
	CONS_Printf("Number of console HUD lines is now %d\n", con_hudlines);
}

void CV_constextsize_OnChange()
{
	if (!con_startup)
		con_recalc = 1;
}
