#include "d_event.h"

#include "con_input.h"
#include "g_game.h"

// Stand-in: the real dispatcher holds the console mutex around the console's
// responder and hands what the console leaves to the control mapper, the menus
// (under the menu mutex) and the game.
void D_ProcessEvents()
{
	for (; eventtail != eventhead; eventtail = (eventtail + 1) & (MAXEVENTS - 1))
	{
		inputevent_t *event = &events[eventtail];
		HandleGamepadDeviceEvents(event);
		CON_Responder(event);
	}
}
