// The join-requests screen of the pause menu.
#pragma once

#include <cstdint>

#include "menus/k_menu.h"

struct drpcjoinrequest_t;

struct discordrequestmenu_t
{
	int32_t tics;           // since the screen started; times the button hints
	int32_t answerdelay;    // tics left of the answer's animation, 0 when none runs
	int32_t answerlength;   // the animation's length, 26
	int32_t answeraccepted; // the last answer: 1 accepted, 0 declined
	int32_t removepending;  // the answered request goes on this tic
};
extern discordrequestmenu_t discordrequestmenu;
extern menudef_t MISC_DiscordRequestsDef;

// The pause menu's "DISCORD REQUESTS".
void M_DiscordRequests(int32_t choice);
// The name shown for a request: its first character and "..." for a streamer.
const char *M_GetDiscordName(const drpcjoinrequest_t *request);
void M_DiscordRequestHandler(int32_t choice);
void M_DiscordRequestTick();
void M_DrawDiscordRequests();
void M_ResetDiscordRequestsMenu();
