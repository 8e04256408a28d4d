#include "game/d_event.h"

#include <mutex>

#include "console/con_input.h"
#include "console/console.h"
#include "game/g_game.h"

// Stand-in: the real dispatcher also hands what the console leaves to the
// control mapper, the menus (under the menu mutex) and the game.
void D_ProcessEvents()
{
	for (; eventtail != eventhead; eventtail = (eventtail + 1) & (MAXEVENTS - 1))
	{
		inputevent_t *event = &events[eventtail];
		HandleGamepadDeviceEvents(event);
		std::lock_guard<std::recursive_mutex> lock(con_mutex);
		CON_Responder(event);
	}
}
