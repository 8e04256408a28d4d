#include "game/d_event.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include "console/con_input.h"
#include "console/console.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "hud/hu_stuff.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "sdl/i_events.h"
#include "sdl/i_joy.h"
#include "state/d_netstate.h"

inputevent_t events[MAXEVENTS];
int32_t eventhead = 0;
int32_t eventtail = 0;

void D_ResetEvents()
{
	eventhead = eventtail = 0;
	std::fill(std::begin(events), std::end(events), inputevent_t{});
}

void D_PostEvent(const inputevent_t *ev)
{
	const int32_t next = (eventhead + 1) & (MAXEVENTS - 1);
	if (next == eventtail)
		return;
	events[eventhead] = *ev;
	eventhead = next;
}

int D_GetKey()
{
	G_ResetAllDeviceResponding();
	int key = 0;
	for (; eventtail != eventhead; eventtail = (eventtail + 1) & (MAXEVENTS - 1))
	{
		const inputevent_t *ev = &events[eventtail];
		HandleGamepadDeviceEvents(ev);
		if (ev->type == ev_keydown || ev->type == ev_console)
			key = ev->data1;
	}
	return key;
}

void HandleGamepadDeviceEvents(const inputevent_t *ev)
{
	if (ev->type == ev_gamepad_device_added)
	{
		G_RegisterAvailableGamepad(ev->device);
		char guid[64];
		char name[256];
		I_GetGamepadGuid(ev->device, guid, sizeof guid);
		I_GetGamepadName(ev->device, name, sizeof name);
		CONS_Alert(ALERT_NOTICE, "Gamepad device %d connected: %s (%s)\n", ev->device, name, guid);
		return;
	}
	if (ev->type != ev_gamepad_device_removed)
		return;
	CONS_Alert(ALERT_NOTICE, "Gamepad device %d disconnected\n", ev->device);
	bool lost = false;
	for (int32_t player = 0; player < MAXSPLITSCREENPLAYERS; player++)
	{
		if (G_GetDeviceForPlayer(player) != ev->device)
			continue;
		G_SetDeviceForPlayer(player, -1);
		lost = true;
	}
	G_UnregisterAvailableGamepad(ev->device);
	// A local game waits for its player; a network game or a replay runs on.
	if (lost && Playing() && !netgame && !demo.playback)
		M_StartControlPanel();
}

// Passes one event down the chain; the console takes typing first.
static void RespondTo(inputevent_t *ev, bool full)
{
	if (ev->type == ev_gamepad_device_added || ev->type == ev_gamepad_device_removed)
		HandleGamepadDeviceEvents(ev);
	if (ev->type == ev_keydown || ev->type == ev_keyup)
		I_SetKeyModifiers(ev->data3); // a Shift let go later in the same frame still shifts this key
	{
		std::lock_guard<std::recursive_mutex> lock(con_mutex);
		if (CON_Responder(ev))
		{
			hu_keystrokes = true;
			return;
		}
	}
	G_MapEventsToControls(ev);
	if (!full)
		return;
	bool taken;
	{
		std::lock_guard<std::mutex> lock(k_menu_mutex);
		taken = M_Responder(ev);
	}
	if (!taken)
		G_Responder(ev);
}

void D_ProcessEvents(bool full)
{
	G_ResetAllDeviceResponding();
	// Events that responders post while this range drains wait for the next call.
	const int32_t head = eventhead;
	int32_t tail = eventtail;
	eventtail = head;
	// The menus and the controls read the keys held once the events are in: a key let go in the same range it went
	// down in (a tap shorter than a slowed frame) is let go in the next one, so that this frame sees it pressed.
	std::vector<std::pair<int32_t, int32_t>> pressed; // device, key
	for (; tail != head; tail = (tail + 1) & (MAXEVENTS - 1))
	{
		// A copy: a responder that posts a burst of events may reuse this slot.
		inputevent_t ev = events[tail];
		const std::pair<int32_t, int32_t> key{ev.device, ev.data1};
		if (ev.type == ev_keyup && std::find(pressed.begin(), pressed.end(), key) != pressed.end())
		{
			D_PostEvent(&ev);
			continue;
		}
		if (ev.type == ev_keydown && !ev.data2)
			pressed.push_back(key);
		RespondTo(&ev, full);
	}
	for (int32_t player = 0; player < MAXSPLITSCREENPLAYERS; player++)
		M_UpdateMenuCMD(player, false);
}
