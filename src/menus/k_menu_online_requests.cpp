// The join-requests screen of the pause menu: the first pending request from
// the chat service, accepted or declined by player 1, answered through the
// presence interface, then the next; the last one returns to the pause menu.
#include "menus/k_menu_online_requests.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "audio/s_sound.h"
#include "console/cvar_table.h"
#include "hud/k_hud.h"
#include "kart/k_color.h"
#include "menus/k_menu_drawtools.h"
#include "menus/k_menu_screens.h"
#include "net/discord.h"
#include "render/r_draw.h"
#include "screen/v_draw.h"
#include "screen/v_video.h"

// The handler starts an answer by setting answerdelay, the tick counts it down and removes the
// request, and the drawer derives the whole animation from it.
discordrequestmenu_t discordrequestmenu;

namespace
{
using menudraw::Patch;
using menudraw::Text;
using menudraw::TextWidth;

constexpr int32_t kFontThin = 2;
constexpr int32_t kAnswerLength = 26;
constexpr int32_t kSoundAccept = 421, kSoundDecline = 515;
constexpr uint16_t kColourGrey = 3, kColourRed = 22, kColourGreen = 55;
constexpr int16_t kResumeRow = PAUSE_RESUME;
constexpr uint16_t kHiddenRow = MIK_SPACER | MID_GRAYPATCH;

const menuitem_t MISC_DiscordRequests[] = {
	{MIK_HANDLER, nullptr, nullptr, nullptr, M_DiscordRequestHandler, 0, 0},
};

// Tics since the answer was given: 20 left of 26 gives 6. It is 0 when no animation runs, which is
// also the layout at rest.
int32_t Elapsed()
{
	return discordrequestmenu.answerdelay ? discordrequestmenu.answerlength - discordrequestmenu.answerdelay : 0;
}

void DrawButton(int32_t x, int32_t y, yrvo::Draw::Button button)
{
	// Positions come in whole pixels and are turned into fixed point here. If no picture pair is
	// found for the button, nothing is drawn.
	buttonpair_t pair{};
	if (K_ButtonPair(static_cast<int32_t>(button), 0, &pair))
		K_drawButtonAnim(x * FRACUNIT, y * FRACUNIT, V_SNAPTORIGHT, pair,
			static_cast<uint32_t>(discordrequestmenu.tics));
}
} // namespace

menudef_t MISC_DiscordRequestsDef = {static_cast<int16_t>(std::size(MISC_DiscordRequests)), &PAUSE_MainDef, 0,
	MISC_DiscordRequests, 0, 0, 0, 0, 0, nullptr, 0, 0, M_DrawDiscordRequests, nullptr, M_DiscordRequestTick, nullptr,
	nullptr, nullptr};

void M_DiscordRequests(int32_t)
{
	// The length must be set before an answer can be given, since the handler copies it into
	// answerdelay. The menu left behind is stored for the tick to return to.
	discordrequestmenu.answerlength = kAnswerLength;
	MISC_DiscordRequestsDef.previous = currentMenu;
	M_SetupNextMenu(&MISC_DiscordRequestsDef, true);
}

// A null request gives an empty name, so the drawer can measure it with an empty list. Without
// streamer mode the pointer is into the request's own string and must not be kept past its
// removal.
const char *M_GetDiscordName(const drpcjoinrequest_t *request)
{
	if (!request)
		return "";
	if (cv_discordstreamer.value)
		return DRPC_HideUsername(request->username.c_str());
	return request->username.c_str();
}

void M_DiscordRequestHandler(int32_t)
{
	// An answered request stays first in the list while its animation runs, so without this test a
	// second press would answer it again.
	if (discordrequestmenu.answerdelay || !discordRequestList)
		return;
	int32_t answer, sound;
	// Confirm is tested first, so it wins if both kinds of button are pressed at once.
	if (M_MenuConfirmPressed(0))
		answer = DISCORD_REPLY_YES, sound = kSoundAccept;
	else if (M_MenuButtonPressed(0, MENUBTN_B | MENUBTN_X))
		answer = DISCORD_REPLY_NO, sound = kSoundDecline;
	else
		return;
	// The reply goes out at once, but the request is left in the list because the drawer still
	// shows its name sliding away.
	drpc_backend->respond(discordRequestList->userId.c_str(), answer);
	discordrequestmenu.answeraccepted = answer;
	discordrequestmenu.answerdelay = discordrequestmenu.answerlength;
	S_StartSound(nullptr, sound);
	M_SetMenuDelay(0);
}

void M_DiscordRequestTick()
{
	discordrequestmenu.tics++;
	// The step from 1 to 0 marks the removal, which follows in this same tic; a delay of 26 thus
	// ends on the 26th tick. A delay already at 0 marks nothing.
	if (discordrequestmenu.answerdelay && --discordrequestmenu.answerdelay == 0)
		discordrequestmenu.removepending = 1;
	if (!discordrequestmenu.removepending)
		return;
	if (discordRequestList)
		DRPC_RemoveRequest(discordRequestList);
	discordrequestmenu.removepending = 0;
	// More requests are waiting: the next one is now first and, with answerdelay at 0, can be
	// answered.
	if (discordRequestList)
		return;
	PAUSE_Main[PAUSE_DISCORDREQUESTS].status = kHiddenRow;
	if (menudef_t *previous = MISC_DiscordRequestsDef.previous)
	{
		M_SetupNextMenu(previous, true);
		// Set after the switch so that this choice stands, away from the requests row that was
		// just hidden.
		itemOn = kResumeRow;
	}
	else
		M_ClearMenus(true);
}

void M_DrawDiscordRequests()
{
	const int32_t e = Elapsed();
	const bool animating = discordrequestmenu.answerdelay != 0;
	const bool accepted = discordrequestmenu.answeraccepted != 0;
	const uint16_t colour = !animating ? kColourGrey : accepted ? kColourGreen : kColourRed;
	Patch(56, 150, 0, "K_LAPE01", R_GetTranslationColormap(TC_DEFAULT, colour, GTC_CACHE));
	// Bobs with the counter: at 0 the hand is drawn at 150, at 4 it is at its lowest, 154.
	if (animating)
		Patch(56, 154 - std::abs(skullAnimCounter - 4), 0, accepted ? "K_LAPH02" : "K_LAPH03");

	const drpcjoinrequest_t *first = discordRequestList;
	const char *name = M_GetDiscordName(first);
	K_DrawSticker(100 + 32 * e, 131, TextWidth(0, kFontThin, name), 0, false);
	// The answered name leaves to the right by 32 pixels a tic; at e = 5 it starts at 260.
	Text(100 + 32 * e, 132, V_YELLOWMAP, kFontThin, name);

	const char *asks = "...would like to join!";
	K_DrawSticker(100, 145, TextWidth(0, kFontThin, asks), 0, true);
	Text(100, 143, 0, kFontThin, asks);

	// The hints' sticker runs under both buttons' pictures and words.
	const int32_t declinex = 116 + TextWidth(0, kFontThin, "Accept") + 6;
	K_DrawSticker(100, 159, declinex + 30 + TextWidth(0, kFontThin, "Decline") - 100, 0, true);
	DrawButton(100, 155, yrvo::Draw::Button::a);
	Text(116, 157, 0, kFontThin, "Accept");
	DrawButton(declinex, 155, yrvo::Draw::Button::b);
	DrawButton(declinex + 14, 155, yrvo::Draw::Button::x);
	Text(declinex + 30, 157, 0, kFontThin, "Decline");

	// While the first name leaves, the waiting ones move into the places they will have after its
	// removal. The next name's sticker goes from 114 to 132 by the fifth tic, within a pixel of
	// the first name's place, and the one after it from 102 to 114. Later names stack 12 pixels
	// higher each.
	int32_t sticker = 114 + std::min(4 * e, 18), text = 115 + std::min(4 * e, 18);
	int32_t place = 0;
	for (const drpcjoinrequest_t *request = first ? first->next : nullptr; request; request = request->next, place++)
	{
		if (place == 1)
		{
			sticker = 102 + std::min(4 * e, 12);
			text = 103 + std::min(4 * e, 12);
		}
		else if (place > 1)
		{
			sticker -= 12;
			text -= 12;
		}
		// Names go upwards, so once one is above the screen the rest would be too.
		if (sticker < -12)
			break;
		const char *waiting = M_GetDiscordName(request);
		K_DrawSticker(100, sticker, TextWidth(0, kFontThin, waiting), 0, false);
		Text(100, text, 0, kFontThin, waiting);
	}
}

void M_ResetDiscordRequestsMenu()
{
	// This clears answerlength as well; M_DiscordRequests writes it again before the screen opens.
	discordrequestmenu = {};
	MISC_DiscordRequestsDef.previous = &PAUSE_MainDef;
}
