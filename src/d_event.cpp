#include "d_event.h"

#include "con_input.h"

inputevent_t events[MAXEVENTS];
int32_t eventhead = 0;
int32_t eventtail = 0;

void D_PostEvent(const inputevent_t *event)
{
	events[eventhead] = *event;
	eventhead = (eventhead + 1) & (MAXEVENTS - 1);
}

// Stand-in: the real dispatcher also hands each event to gamepad-device
// handling before the console, and what the console leaves to the control
// mapper, the menus (under the menu mutex) and the game, and holds the console
// mutex around the console's responder.
void D_ProcessEvents()
{
	for (; eventtail != eventhead; eventtail = (eventtail + 1) & (MAXEVENTS - 1))
	{
		inputevent_t *event = &events[eventtail];
		CON_Responder(event);
	}
}
