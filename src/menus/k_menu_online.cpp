// The online branch of the play menu: the hub, the host set-up, the address
// entry with the last three joined servers, the room choice and the server
// browser, whose list comes from the master server on worker threads.
#include "menus/k_menu_online.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "core/m_joinedips.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "hwr2/i_video_frame.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "menus/k_menu_screens.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "net/d_clisrv_join.h"
#include "net/d_serverlist.h"
#include "net/mserv.h"
#include "screen/screen.h"
#include "sdl/i_video.h"
#include "state/g_state.h"

// Leads the player from the hub to hosting, to a typed or remembered address, or through the room
// choice to the server browser. Screens share their cursor, scroll and animation state in mpmenu,
// which their tick routines advance. The browser starts detached workers that may report a new
// version and then fetch a list; the list is handed over under a mutex, tagged with its query
// number, and the browser's tick takes it, asks the servers and sorts the answers. Joins from
// these screens end in M_JoinIP, which checks the address before connecting.
mpmenu_t mpmenu;

namespace
{
constexpr uint16_t kCall = MIK_CALL | MID_TEXT;
constexpr uint16_t kArrows = MIK_ARROWS | MID_TEXT;
constexpr uint16_t kCaption = MIK_CALL | MID_CAPTION;
constexpr uint16_t kTextCvar = MIK_CVAR | MID_TEXT | MCV_TEXT;
constexpr uint16_t kCvar = MIK_CVAR | MID_TEXT;
constexpr uint16_t kHeader = MIK_SPACER | MID_TEXT;
constexpr uint16_t kHandler = MIK_HANDLER;
constexpr uint16_t kList = MIK_CALL | MID_NONE;

constexpr int32_t kSoundBeep = 413, kSoundSkid = 376, kSoundFix = 292, kSoundFailure = 515, kSoundSlotEmpty = 113;
// Full widths in the order of mpmenu.extend: M_MPHostInit and the map selection open entry 0,
// M_MPJoinIPInit opens entry 2.
constexpr int16_t kExtendTargets[3] = {68, 12, 74};
constexpr uint32_t kIPLength = 32;
constexpr const char *kSlotTip = "The last 3 IPs you've succesfully joined are displayed here.";

// The placeholder takes the middle of a sentence, such as "host games on" or "see games from"; Nag
// fills it in.
constexpr const char *kNagText = "Hey! You've changed the game's\naddress for the Server Browser.\n\nYou won't be able "
								 "to %s the official Server Browser.\n\nUnless you're from the future, this\n"
								 "probably isn't what you want.\n";

int32_t m_waiting_mode = 0; // guarded by k_menu_mutex
// Makes refusing the fix use up at most one nag attempt between resets, however often the box is
// dismissed.
bool firstDismissedNagThisBoot = false;

// A fetched list waiting for the browser's tick, with the query it answers.
std::mutex ms_ServerList_mutex;
// An owned array, or null when nothing waits. A worker stores it under the mutex, and the tick
// swaps it out and deletes it.
msg_server_t *ms_ServerList = nullptr;
int32_t ms_ServerListQuery = 0;
// The server list's revision the browser last sorted.
uint32_t sortedrevision = 0;

// The browser's worker threads run detached; the count lets a reset wait for them.
std::mutex threads_mutex;
std::condition_variable threads_ended;
int32_t threads_running = 0;

void init_routine();
bool input_routine(int32_t);
void host_tick_routine();
} // namespace

// ---------------------------------------------------------------- screens

menuitem_t PLAY_MP_OptSelect[] = {
	{kCall, "Host Game", "Start your own online game!", nullptr, M_PreMPHostInit, 0, 0},
	{kCall, "Browse", "Search for game servers to play in.", nullptr, M_PreMPRoomSelectInit, 0, 0},
	{kArrows, "Direct Join", "Join an online game by its IP address.", nullptr, direct_join_routine, 0, 0},
	{kCall, "Back", nullptr, nullptr, M_GoBack, 0, 0},
};
menudef_t PLAY_MP_OptSelectDef = {static_cast<int16_t>(std::size(PLAY_MP_OptSelect)), &PLAY_MainDef, 0,
	PLAY_MP_OptSelect, 0, 0, 0, 0, 0, "NETMD2", 4, 5, M_DrawMPOptSelect, M_DrawBlzaChannel, M_MPOptSelectTick,
	init_routine, nullptr, input_routine};

// Not const, because host_tick_routine replaces the text of row 0 with the name of the chosen
// gametype.
menuitem_t PLAY_MP_Host[] = {
	{kArrows, "Gametype", "Choose the type of play on your serer.", nullptr, M_HandleHostMenuGametype, 0, 0},
	{kCaption, "Gameplay Options...", "Modify game mechanics.", nullptr, M_GameplayOptions, 0, 0},
	{kCaption, "Server Options...", "Update server settings.", nullptr, M_ServerOptions, 0, 0},
	{kCall, "Map Select", "Go on and select a course!", nullptr, M_MPSetupNetgameMapSelect, 0, 0},
	{kCall, "Back", nullptr, nullptr, M_GoBack, 0, 0},
};
menudef_t PLAY_MP_HostDef = {static_cast<int16_t>(std::size(PLAY_MP_Host)), &PLAY_MP_OptSelectDef, 3, PLAY_MP_Host, 0,
	0, 0, 0, 0, "NETMD2", 4, 5, M_DrawMPHost, M_DrawBlzaChannel, host_tick_routine, nullptr, M_MPResetOpts, nullptr};

namespace
{
// CONNECT and the three slots carry no routine of their own: M_JoinIPInputs acts on them according
// to itemOn.
const menuitem_t PLAY_MP_JoinIP[] = {
	{kTextCvar, "IP: ", "Type the IPv4 address of the server.", nullptr, &cv_dummyip, 0, 0},
	{kCall, "CONNECT ", "Attempt to connect to the server you entered the IP for.", nullptr, {}, 0, 0},
	{kHeader, "LAST IPs JOINED:", nullptr, nullptr, {}, 0, 0},
	{kCall, "servip1", kSlotTip, nullptr, {}, 0, 0},
	{kCall, "servip2", kSlotTip, nullptr, {}, 0, 0},
	{kCall, "servip3", kSlotTip, nullptr, {}, 0, 0},
};
} // namespace
menudef_t PLAY_MP_JoinIPDef = {static_cast<int16_t>(std::size(PLAY_MP_JoinIP)), &PLAY_MP_OptSelectDef, 0,
	PLAY_MP_JoinIP, 0, 0, 0, 0, 0, "NETMD2", -1, 1, M_DrawMPJoinIP, M_DrawBlzaChannel, M_MPOptSelectTick, nullptr,
	M_MPResetOpts, M_JoinIPInputs};

const menuitem_t PLAY_MP_RoomSelect[] = {
	{kHandler, nullptr, nullptr, nullptr, M_MPRoomSelect, 0, 0},
};
menudef_t PLAY_MP_RoomSelectDef = {static_cast<int16_t>(std::size(PLAY_MP_RoomSelect)), &PLAY_MP_OptSelectDef, 0,
	PLAY_MP_RoomSelect, 0, 0, 0, 0, 0, "NETMD2", 0, 0, M_DrawMPRoomSelect, nullptr, M_MPRoomSelectTick, nullptr,
	nullptr, nullptr};

namespace
{
// The last row stands for the whole server list. Its cursor is mpmenu.servernum, moved by
// M_ServerBrowserInputs, not itemOn.
const menuitem_t PLAY_MP_ServerBrowser[] = {
	{kCvar, "SORT BY", nullptr, nullptr, &cv_serversort, 0, 0},
	{kCall, "REFRESH", nullptr, nullptr, M_RefreshServers, 0, 0},
	{kList, nullptr, nullptr, nullptr, {}, 0, 0},
};
} // namespace
menudef_t PLAY_MP_ServerBrowserDef = {static_cast<int16_t>(std::size(PLAY_MP_ServerBrowser)), &PLAY_MP_OptSelectDef, 0,
	PLAY_MP_ServerBrowser, 32, 36, 0, 0, 0, "NETMD2", 0, 0, M_DrawMPServerBrowser, nullptr, M_MPServerBrowserTick,
	nullptr, M_ServerBrowserQuit, M_ServerBrowserInputs};

// ---------------------------------------------------------------- hub

namespace
{
bool AnyJoinedIP()
{
	return std::any_of(std::begin(joinedIPlist), std::end(joinedIPlist),
		[](const joinedip_t &entry) { return entry.address[0] != '\0'; });
}

// The clamp keeps an out-of-range console variable from indexing outside joinedIPlist. The entry
// returned may still be empty, so callers check its address.
joinedip_t &SelectedJoinedIP()
{
	return joinedIPlist[std::clamp<int32_t>(cv_dummyipselect.value, 0, NUMLOGIP - 1)];
}

// Prepares the Direct Join row when the hub opens. Without a remembered address it is a plain call
// row, as there is nothing for arrows to step through.
void init_routine()
{
	CV_StealthSetValue(&cv_dummyipselect, 0);
	if (!AnyJoinedIP())
	{
		PLAY_MP_OptSelect[mpos_directjoin].status = kCall;
		return;
	}
	PLAY_MP_OptSelect[mpos_directjoin].status = kArrows;
	// Moves from slot 0 to the first filled slot. If only slot 2 is filled, two steps are made;
	// the count bounds the loop in any case.
	for (int32_t step = 0; step < static_cast<int32_t>(NUMLOGIP) && !SelectedJoinedIP().address[0]; step++)
		CV_StealthSetValue(&cv_dummyipselect, (cv_dummyipselect.value + 1) % NUMLOGIP);
}

bool input_routine(int32_t)
{
	return false;
}

// Takes the text from the virtual keyboard. Null changes nothing, while an empty text joins
// nothing but still clears the typing cache.
const char *query_ip(const char *text)
{
	if (!text)
		return nullptr;
	if (*text)
		M_JoinIP(text);
	if (menutyping.cache)
		menutyping.cache[0] = '\0';
	return nullptr;
}

// The address is looked up again when the box closes, so it is the slot selected at that moment
// which is joined.
void confirm_ip_select(int32_t answer)
{
	if (answer == 1)
		M_JoinIP(SelectedJoinedIP().address);
}

// Puts the three widths back to closed, with their targets restored; zeroing mpmenu alone would
// leave every target at 0.
void ResetExtensions()
{
	for (int32_t i = 0; i < 3; i++)
		mpmenu.extend[i] = {0, kExtendTargets[i], 0};
}

// The box about a changed master-server address: yes puts the official one back.
void NagAnswer(int32_t answer, void (*next)(int32_t))
{
	// Restoring the address also restores the attempts, so a later change of address is warned
	// about afresh.
	if (answer == 1)
	{
		CV_Set(&cv_masterserver, cv_masterserver.defaultvalue);
		CV_Set(&cv_masterserver_nagattempts, cv_masterserver_nagattempts.defaultvalue);
		S_StartSound(nullptr, kSoundFix);
	}
	else if (!firstDismissedNagThisBoot)
	{
		if (cv_masterserver_nagattempts.value > 0)
			CV_SetValue(&cv_masterserver_nagattempts, cv_masterserver_nagattempts.value - 1);
		firstDismissedNagThisBoot = true;
	}
	// Either answer goes on to the screen the player asked for; the box delays the choice but does
	// not cancel it.
	next(0);
}

void M_PreMPHostInitChoice(int32_t answer)
{
	NagAnswer(answer, M_MPHostInit);
}

void M_PreMPRoomSelectInitChoice(int32_t answer)
{
	NagAnswer(answer, M_MPRoomSelectInit);
}

// True when the player is warned first (the answer goes on).
bool Nag(const char *what, void (*answer)(int32_t))
{
	// The official address needs no warning, and a player who has used up the attempts is left
	// alone.
	if (CV_IsSetToDefault(&cv_masterserver) || cv_masterserver_nagattempts.value <= 0)
		return false;
	// A local buffer is enough, as M_StartMessage copies the text. It keeps the header and labels
	// as pointers, so those must outlive the box.
	char text[400];
	std::snprintf(text, sizeof text, kNagText, what);
	M_StartMessage("Server Browser Alert", text, answer, MM_YESNO, "Fix and continue",
		"I changed the URL intentionally");
	return true;
}
} // namespace

// Opens the hub, or explains why it is locked. A choice of -1 skips the lock check and resets the
// state without switching menus.
void M_MPOptSelectInit(int32_t choice)
{
	if (choice != -1 && !M_SecretUnlocked(SECRET_ONLINE, true))
	{
		M_StartMessage("No Way? No Way!",
			"Online play is \x8bnot yet unlocked\x80.\n\nYou'll want experience in \x8bGrand Prix\x80\n"
			"before even thinking about facing\nopponents from across the world.\n",
			nullptr, MM_NOTHING, nullptr, nullptr);
		S_StartSound(nullptr, kSoundSkid);
		return;
	}
	mpmenu.modechoice = 0;
	mpmenu.ticker = 0;
	ResetExtensions();
	M_PrevMenuGametype(MENUGAMETYPE_HIDDENRULES);
	M_NextMenuGametype(MENUGAMETYPE_HIDDENRULES);
	if (cv_advertise.value)
		Get_rules();
	if (choice == -1)
		return;
	PLAY_MP_OptSelectDef.previous = currentMenu;
	M_SetupNextMenu(&PLAY_MP_OptSelectDef, false);
}

// Choice 2 types a new address, -1 asks before joining the selected one, and 0 and 1 step back and
// forward through the remembered ones.
void direct_join_routine(int32_t choice)
{
	switch (choice)
	{
	case 2: M_OpenVirtualKeyboard(kIPLength, query_ip, nullptr); return;
	case -1:
	{
		const joinedip_t &entry = SelectedJoinedIP();
		if (!entry.address[0])
			return;
		char text[320];
		std::snprintf(text, sizeof text, "Connect to %s?", entry.address);
		M_StartMessage("Direct Join", text, confirm_ip_select, MM_YESNO, "Connect", "Back");
		return;
	}
	case 0:
	case 1:
	{
		const int32_t step = choice == 0 ? -1 : 1;
		for (int32_t tries = 0; tries < 3; tries++)
		{
			// NUMLOGIP is added before the remainder so that stepping back from slot 0 wraps to
			// the last slot instead of going negative. Empty slots are passed over.
			CV_StealthSetValue(&cv_dummyipselect, (cv_dummyipselect.value + step + NUMLOGIP) % NUMLOGIP);
			if (SelectedJoinedIP().address[0])
				break;
		}
		return;
	}
	default: return;
	}
}

void M_PreMPHostInit(int32_t)
{
	if (!Nag("host games on", M_PreMPHostInitChoice))
		M_MPHostInit(0);
}

void M_PreMPRoomSelectInit(int32_t)
{
	if (!Nag("see games from", M_PreMPRoomSelectInitChoice))
		M_MPRoomSelectInit(0);
}

// Only marks the rows as closing; M_MPOptSelectTick then shrinks them tic by tic.
bool M_MPResetOpts()
{
	for (mpmenu_t::extension_t &extension : mpmenu.extend)
		extension.extend = 0;
	return true;
}

void M_MPOptSelectTick()
{
	mpmenu.ticker++;
	for (mpmenu_t::extension_t &e : mpmenu.extend)
	{
		if (e.extend)
		{
			// Covers two thirds of the remaining way, rounded down to an even width, and snaps
			// when within 8 of the target. For a target of 68 the widths run 0, 44, 60, 68.
			if (e.current < e.target - 8)
				e.current = static_cast<int16_t>(((e.current + 2 * e.target) / 3) & ~1);
			else
				e.current = e.target;
			continue;
		}
		// Closing keeps a third of the width, rounded up to even, and drops to 0 below 9: 68
		// becomes 22, then 22 gives 8 and so 0.
		const int16_t w = static_cast<int16_t>(e.current / 3);
		e.current = static_cast<int16_t>(w + (w % 2));
		if (e.current < 9)
			e.current = 0;
	}
}

// ---------------------------------------------------------------- host

namespace
{
// Runs the shared animation and then refreshes the first row. The row points at the gametype's own
// name, with a fixed text when the index or entry is not usable.
void host_tick_routine()
{
	M_MPOptSelectTick();
	const int16_t gt = menugametype;
	PLAY_MP_Host[0].text = gt >= 0 && gt < numgametypes && gametypes[gt] && gametypes[gt]->name ? gametypes[gt]->name
																								: "Gametype";
}

// Shows whatever rules are held at the moment of the call. Nothing appears unless the server is to
// be advertised, a server runs or a menu is up, and the rules are not empty.
void ShowRules()
{
	const std::string rules = GetMasterServerRules();
	if (cv_advertise.value && (serverrunning || gamestate == GS_MENU) && !rules.empty())
	{
		static char text[1024];
		std::snprintf(text, sizeof text, "%s", rules.c_str());
		M_StartMessage("Server List Rules", text);
	}
}
} // namespace

void M_MPHostInit(int32_t)
{
	mpmenu.extend[0].extend = 1;
	// Row 3 is Map Select, so this index has to follow when rows are added above it.
	PLAY_MP_HostDef.lastitem = 3;
	PLAY_MP_HostDef.previous = &PLAY_MP_OptSelectDef;
	M_SetupNextMenu(&PLAY_MP_HostDef, false);
	Get_rules();
	ShowRules();
}

void M_PopupMasterServerRules()
{
	ShowRules();
}

// Positive choices step forward and 0 steps back; a negative choice starts over from gametype 0.
void M_HandleHostMenuGametype(int32_t choice)
{
	if (choice > 0)
		M_NextMenuGametype(MENUGAMETYPE_HIDDENRULES);
	else if (choice == 0)
		M_PrevMenuGametype(MENUGAMETYPE_HIDDENRULES);
	else
	{
		menugametype = 0;
		M_PrevMenuGametype(MENUGAMETYPE_HIDDENRULES);
		M_NextMenuGametype(MENUGAMETYPE_HIDDENRULES);
	}
}

// The search settings are written before M_LevelListFromGametype is called. When that reports no
// list, the player stays here and is told which gametype has no levels.
void M_MPSetupNetgameMapSelect(int32_t)
{
	levellist.levelsearch.grandprix = false;
	levellist.levelsearch.timeattack = false;
	levellist.levelsearch.checklocked = true;
	levellist.netgame = true;
	mpmenu.extend[0].extend = 1;
	if (M_LevelListFromGametype(menugametype))
		return;
	S_StartSound(nullptr, kSoundFailure);
	static char text[128];
	const int16_t gt = menugametype;
	std::snprintf(text, sizeof text, "No levels available for\n%s Mode!\n",
		gt >= 0 && gt < numgametypes && gametypes[gt] && gametypes[gt]->name ? gametypes[gt]->name : "???");
	M_StartMessage("Online Play", text);
}

// ---------------------------------------------------------------- address entry

void M_MPJoinIPInit(int32_t)
{
	mpmenu.extend[2].extend = 1;
	PLAY_MP_JoinIPDef.previous = currentMenu;
	M_SetupNextMenu(&PLAY_MP_JoinIPDef, true);
}

// Returns true only for a confirm it handled itself; other input and other rows give false, the
// address field included.
bool M_JoinIPInputs(int32_t)
{
	if (!M_MenuConfirmPressed(0))
		return false;
	if (itemOn == mpjoin_connect)
	{
		M_SetMenuDelay(0);
		M_JoinIP(cv_dummyip.string);
		return true;
	}
	// The slot rows are taken as consecutive, in the order of joinedIPlist, so mpjoin_slot2 gives
	// index 1. An empty slot only makes a sound.
	if (itemOn >= mpjoin_slot1 && itemOn <= mpjoin_slot3)
	{
		M_SetMenuDelay(0);
		const joinedip_t &entry = joinedIPlist[itemOn - mpjoin_slot1];
		if (entry.address[0])
			M_JoinIP(entry.address);
		else
			S_StartSound(nullptr, kSoundSlotEmpty);
		return true;
	}
	return false;
}

// Accepts letters, digits and the listed punctuation, up to MAXSTRINGLENGTH characters; null and
// empty are refused. "my-host:99" passes, while "my host" fails at the space.
bool M_IsPlainAddress(const char *address)
{
	if (!address || !*address || std::strlen(address) > MAXSTRINGLENGTH)
		return false;
	// The cast matters: passing a negative char to isalnum is undefined, and bytes above 127 may
	// be negative.
	for (const char *c = address; *c; c++)
		if (!std::isalnum(static_cast<unsigned char>(*c)) && !std::strchr(".-_:[]", *c))
			return false;
	return true;
}

// The common end of typed, remembered and browsed joins. An empty address is ignored silently,
// while a malformed one gets a sound and a message.
void M_JoinIP(const char *address)
{
	if (!address || !*address)
		return;
	// Only a host name or number with its port is contacted.
	if (!M_IsPlainAddress(address))
	{
		S_StartSound(nullptr, kSoundFailure);
		M_StartMessage("Direct Join", "That is not a server address.\nUse letters, digits, '.', ':' and '-' only.\n");
		return;
	}
	M_PleaseWait();
	CL_ConnectLater(address);
}

// Draws and presents the notice at once instead of waiting for the next frame. Without a renderer
// or started graphics it does nothing.
void M_PleaseWait()
{
	if (rendermode == render_none || !graphics_started)
		return;
	M_DrawTextBox(56, 88, 24, 2);
	const char *text = "PLEASE WAIT...";
	// Centres the text on x 160. The width is in fixed point, so it is brought down to pixels
	// first: a text 100 pixels wide starts at 110.
	V_DrawStringScaled((160 - V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, 0, 0, text) / FRACUNIT / 2) * FRACUNIT,
		100 * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, 0, nullptr, 0, text);
	I_OsPolling();
	I_UpdateNoBlit();
	if (rendermode == render_soft)
		I_FinishUpdate();
}

// ---------------------------------------------------------------- rooms

void M_MPRoomSelectInit(int32_t)
{
	// With add-ons loaded the browser is not entered at all, and mpmenu keeps its former state.
	if (modifiedgame)
	{
		M_StartMessage("Server Browser & Add-Ons",
			"You have add-ons loaded.\nYou won't be able to join netgames!\n\nTo play online, restart the game\n"
			"and don't load any addons.\n\n\"Quelvarine\" will\nautomatically add everything\nyou need when you "
			"join.\n");
		return;
	}
	mpmenu.room = 0;
	mpmenu.ticker = 0;
	mpmenu.servernum = mpmenu.scrolln = 0;
	mpmenu.slide = 0;
	// The room choice appears only once add-ons are unlocked; otherwise room 0, the standard one,
	// is browsed directly.
	if (M_SecretUnlocked(SECRET_ADDONS, true))
	{
		PLAY_MP_RoomSelectDef.previous = currentMenu;
		M_SetupNextMenu(&PLAY_MP_RoomSelectDef, false);
		return;
	}
	M_ServersMenu(0);
}

void M_MPRoomSelect(int32_t)
{
	const menuplayercmd_t &cmd = menucmd[0];
	if (M_MenuBackPressed(0))
	{
		M_GoBack(0);
		M_SetMenuDelay(0);
	}
	else if (M_MenuConfirmPressed(0))
	{
		M_ServersMenu(0);
		M_SetMenuDelay(0);
	}
	else if (cmd.horizontal)
	{
		// There are two rooms, 0 and 1, so left and right both flip to the other.
		mpmenu.room ^= 1;
		S_StartSound(nullptr, kSoundBeep);
		M_SetMenuDelay(0);
	}
}

void M_MPRoomSelectTick()
{
	mpmenu.ticker++;
}

// ---------------------------------------------------------------- browser

namespace
{
// The query number as it stood when the worker was started. The worker owns this object and
// deletes it, or passes it on.
struct msquery_t
{
	int32_t query;
};

int32_t CurrentQuery()
{
	std::lock_guard<std::mutex> lock(ms_QueryId_mutex);
	return ms_QueryId;
}

// False once the browser has been opened again, which tells a worker that its result is no longer
// wanted.
bool Same_instance(int32_t query)
{
	return query == CurrentQuery();
}

void DropWaitingList()
{
	std::lock_guard<std::mutex> lock(ms_ServerList_mutex);
	delete[] ms_ServerList;
	ms_ServerList = nullptr;
}

// Runs on a worker. A current list passes into ms_ServerList and replaces one not yet collected; a
// superseded one is deleted here. The query is deleted in both cases.
void Fetch_servers_thread(msquery_t *query)
{
	M_SetWaitingMode(2);
	msg_server_t *list = GetShortServersList(query->query);
	if (list && Same_instance(query->query))
	{
		// Called before the list mutex is taken, so the menu mutex and the list mutex are not held
		// together here.
		M_SetWaitingMode(0);
		std::lock_guard<std::mutex> lock(ms_ServerList_mutex);
		delete[] ms_ServerList;
		ms_ServerList = list;
		ms_ServerListQuery = query->query;
	}
	else
		delete[] list;
	delete query;
}

// Runs on a worker and goes on to fetch the list in the same thread, so the version check comes
// first and one query object serves both steps.
void Check_new_version_thread(msquery_t *query)
{
	M_SetWaitingMode(1);
	char *version = GetMODVersion(query->query);
	if (version)
	{
		static char text[500];
		// Held only within this block: Fetch_servers_thread locks the same mutex through
		// M_SetWaitingMode and would deadlock if it were still held.
		std::lock_guard<std::mutex> lock(k_menu_mutex);
		std::snprintf(text, sizeof text,
			"A new update is available for Quelvarine.\nGet it from the makers' download page.\n\n"
			"You are using version: %s\nThe newest version is: %s\n",
			"v2.3", version);
		M_StartMessage("Game Update", text, nullptr, MM_NOTHING, nullptr, "Return to Menu");
	}
	delete[] version;
	// Fetch_servers_thread takes over the query and deletes it, so it must not be used or deleted
	// here afterwards.
	if (Same_instance(query->query))
		Fetch_servers_thread(query);
	else
		delete query;
}

void Spawn_masterserver_thread(void (*routine)(msquery_t *))
{
	MS_RefreshParams();
	// The number is read on the calling thread, so a reopening of the browser cannot slip in
	// between the call and the worker's start.
	auto *query = new msquery_t{CurrentQuery()};
	{
		std::lock_guard<std::mutex> lock(threads_mutex);
		// Counted before the thread exists; counting inside it would let M_WaitForBrowserThreads
		// see 0 while a worker was about to start.
		threads_running++;
	}
	std::thread([routine, query] {
		routine(query);
		std::lock_guard<std::mutex> lock(threads_mutex);
		threads_running--;
		threads_ended.notify_all();
	}).detach();
}

using comparator_t = int32_t (*)(const serverlistentry_t &, const serverlistentry_t &);

// Gives -1, 0 or 1 by comparing instead of subtracting, so values far apart cannot overflow.
int32_t Compare(int64_t a, int64_t b)
{
	return a < b ? -1 : a > b ? 1 : 0;
}

int32_t ServerListEntryComparator_time(const serverlistentry_t &a, const serverlistentry_t &b)
{
	if (const int32_t c = Compare(a.time, b.time))
		return c;
	return std::strcmp(a.servername, b.servername);
}

// Empty servers go last, counted as 17 players.
int32_t RecommendedPlayers(const serverlistentry_t &e)
{
	// A server with 3 players comes before one with 10, and an empty one follows both.
	return e.numberofplayer ? e.numberofplayer : 17;
}

int32_t ServerListEntryComparator_recommended(const serverlistentry_t &a, const serverlistentry_t &b)
{
	return Compare(RecommendedPlayers(a), RecommendedPlayers(b));
}

int32_t ServerListEntryComparator_avgpwrlv(const serverlistentry_t &a, const serverlistentry_t &b)
{
	return Compare(a.avgpwrlv, b.avgpwrlv);
}

// The swapped arguments turn the ascending order round: 8 players against 2 gives -1, so the
// fuller server comes first.
int32_t ServerListEntryComparator_numberofplayer_reverse(const serverlistentry_t &a, const serverlistentry_t &b)
{
	return Compare(b.numberofplayer, a.numberofplayer);
}

int32_t ServerListEntryComparator_numberofplayer(const serverlistentry_t &a, const serverlistentry_t &b)
{
	return Compare(a.numberofplayer, b.numberofplayer);
}

int32_t ServerListEntryComparator_maxplayer_reverse(const serverlistentry_t &a, const serverlistentry_t &b)
{
	return Compare(b.maxplayer, a.maxplayer);
}

int32_t ServerListEntryComparator_gametypename(const serverlistentry_t &a, const serverlistentry_t &b)
{
	return strcasecmp(a.gametypename, b.gametypename);
}

// Indexed by cv_serversort.value + 1, so -1 picks the recommended order and 0 the order by time.
// The entries have to stay in step with that variable's values.
constexpr comparator_t kComparators[] = {ServerListEntryComparator_recommended, ServerListEntryComparator_time,
	ServerListEntryComparator_avgpwrlv, ServerListEntryComparator_numberofplayer_reverse,
	ServerListEntryComparator_numberofplayer, ServerListEntryComparator_maxplayer_reverse,
	ServerListEntryComparator_gametypename};

// The largest scroll that still fills the page, or 0 when all servers fit on it.
int32_t MaxScroll()
{
	return std::max<int32_t>(static_cast<int32_t>(serverlistcount) - SERVERS_SHOWN, 0);
}

// Keeps the cursor and the scroll within a list that a refresh may have shortened.
void ClampBrowserCursor()
{
	const int32_t count = static_cast<int32_t>(serverlistcount);
	// For an empty list the upper bound is raised to 0, as std::clamp needs its low bound not to
	// exceed the high one.
	mpmenu.servernum = static_cast<uint8_t>(std::clamp<int32_t>(mpmenu.servernum, 0, std::max(count - 1, 0)));
	mpmenu.scrolln = static_cast<uint8_t>(std::min<int32_t>(mpmenu.scrolln, MaxScroll()));
	if (!count && itemOn == mpsb_list && currentMenu == &PLAY_MP_ServerBrowserDef)
		itemOn = mpsb_refresh;
}

void Beep()
{
	S_StartSound(nullptr, kSoundBeep);
	M_SetMenuDelay(0);
}

// The selection is checked against the current count, because the list may be empty or shorter by
// now.
void JoinSelectedServer()
{
	M_SetMenuDelay(0);
	if (mpmenu.servernum >= serverlistcount)
		return;
	// The join opens its own connection: the one the browser asked through ends first.
	char address[sizeof serverlist[0].address];
	// The address is copied out first, so the join does not depend on what ending the query does
	// to serverlist.
	std::memcpy(address, serverlist[mpmenu.servernum].address, sizeof address);
	CL_EndServerQuery();
	M_JoinIP(address);
}

// Past the last server the cursor and scroll return to the top and false is returned, leaving the
// move to the caller; a step within the list returns true.
bool ListRowDown()
{
	const int32_t count = static_cast<int32_t>(serverlistcount);
	if (mpmenu.servernum + 1 >= count)
	{
		mpmenu.slide = static_cast<int16_t>(mpmenu.scrolln * SERVER_ROW_HEIGHT);
		mpmenu.servernum = mpmenu.scrolln = 0;
		return false;
	}
	mpmenu.servernum++;
	// Scrolls once the cursor reaches the last visible row, keeping one more in view. Were 4 rows
	// shown of 10 servers, moving to server 3 would scroll to 1.
	if (mpmenu.scrolln < MaxScroll() && mpmenu.servernum >= SERVERS_SHOWN - 1)
	{
		mpmenu.scrolln++;
		mpmenu.slide = static_cast<int16_t>(mpmenu.slide + SERVER_ROW_HEIGHT);
	}
	Beep();
	return true;
}

bool ListRowUp()
{
	if (mpmenu.servernum == 0)
		return false;
	// Tested before the cursor moves. With 4 of 10 shown the largest scroll is 6, so going up from
	// server 7 moves only the cursor, and going up from 6 scrolls as well.
	if (mpmenu.servernum <= MaxScroll() && mpmenu.scrolln > 0)
	{
		mpmenu.scrolln--;
		mpmenu.slide = static_cast<int16_t>(mpmenu.slide - SERVER_ROW_HEIGHT);
	}
	mpmenu.servernum--;
	Beep();
	return true;
}
} // namespace

int32_t M_GetWaitingMode()
{
	return m_waiting_mode;
}

void M_SetWaitingMode(int32_t mode)
{
	std::lock_guard<std::mutex> lock(k_menu_mutex);
	m_waiting_mode = mode;
}

// Blocks until no worker is left. The caller must not hold the menu, query or list mutex, since a
// worker may need each of them to finish.
void M_WaitForBrowserThreads()
{
	std::unique_lock<std::mutex> lock(threads_mutex);
	threads_ended.wait(lock, [] { return threads_running == 0; });
}

void M_ServersMenu(int32_t)
{
	CL_UpdateServerList();
	mpmenu.ticker = 0;
	mpmenu.servernum = mpmenu.scrolln = 0;
	mpmenu.slide = 0;
	// The browser is reached from the room choice or directly from the hub, so the way back is
	// taken from the menu in use.
	PLAY_MP_ServerBrowserDef.previous = currentMenu;
	PLAY_MP_ServerBrowserDef.lastitem = 0;
	M_SetupNextMenu(&PLAY_MP_ServerBrowserDef, false);
	itemOn = mpsb_sortby;
	{
		std::lock_guard<std::mutex> lock(ms_QueryId_mutex);
		// Raised before the worker is spawned, which then carries the new number; workers from an
		// earlier opening find themselves superseded.
		ms_QueryId++;
	}
	DropWaitingList();
	Spawn_masterserver_thread(Check_new_version_thread);
}

// Keeps the query number and skips the version check, so a worker already fetching for this
// opening still counts as current.
void M_RefreshServers(int32_t)
{
	CL_UpdateServerList();
	ClampBrowserCursor();
	Spawn_masterserver_thread(Fetch_servers_thread);
}

void M_MPServerBrowserTick()
{
	mpmenu.ticker++;
	// Halves the offset each tick until it settles; division towards zero ends at 0 from either
	// side, as in 9, 4, 2, 1, 0.
	mpmenu.slide = static_cast<int16_t>(mpmenu.slide / 2);
	msg_server_t *list = nullptr;
	int32_t query = 0;
	{
		std::lock_guard<std::mutex> lock(ms_ServerList_mutex);
		// Only the pointer is exchanged under the lock, so a worker is not held up while the
		// servers are queried.
		std::swap(list, ms_ServerList);
		query = ms_ServerListQuery;
	}
	// A list of a superseded query (the browser was opened again meanwhile) is dropped.
	if (list && query == CurrentQuery())
		CL_QueryServerList(list, mpmenu.room ? SERVERLISTROOM_MODIFIED : SERVERLISTROOM_STANDARD);
	delete[] list;
	CL_TimeoutServerList();
	// Each answer takes its place in the chosen order.
	if (sortedrevision != serverlistrevision)
	{
		// Sorting waits for a change of revision, so an unchanged list is not sorted again each
		// tick.
		M_SortServerList();
		sortedrevision = serverlistrevision;
	}
	ClampBrowserCursor();
}

// A player who leaves the browser is no longer in the network game it opened to ask.
bool M_ServerBrowserQuit()
{
	CL_EndServerQuery();
	return true;
}

// Handles the list row itself and adjusts the moves that enter it or pass over it. It returns true
// only when a server was joined or the cursor moved within the list.
bool M_ServerBrowserInputs(int32_t)
{
	const menuplayercmd_t &cmd = menucmd[0];
	const int32_t count = static_cast<int32_t>(serverlistcount);
	if (itemOn == mpsb_sortby && cmd.vertical < 0)
	{
		if (count)
		{
			const int32_t old = mpmenu.scrolln;
			// Going up from the first row enters the list from below, so the cursor and scroll are
			// set to its end beforehand.
			mpmenu.servernum = static_cast<uint8_t>(count - 1);
			mpmenu.scrolln = static_cast<uint8_t>(MaxScroll());
			mpmenu.slide = static_cast<int16_t>((old - MaxScroll()) * SERVER_ROW_HEIGHT);
		}
		else
			M_PrevOpt();
		return false;
	}
	if (itemOn == mpsb_refresh && cmd.vertical > 0 && !count)
	{
		// With no servers an extra step is made, so that the cursor does not come to rest on the
		// empty list row.
		M_NextOpt();
		return false;
	}
	if (itemOn != mpsb_list)
		return false;
	if (M_MenuConfirmPressed(0))
	{
		JoinSelectedServer();
		return true;
	}
	if (cmd.vertical > 0)
		return ListRowDown();
	if (cmd.vertical < 0)
		return ListRowUp();
	return false;
}

// Reorders serverlist in place, so an index such as mpmenu.servernum may mean another server
// afterwards. An order outside the table leaves the list as it is.
void M_SortServerList()
{
	const int32_t order = cv_serversort.value + 1;
	if (order < 0 || order >= static_cast<int32_t>(std::size(kComparators)))
		return;
	const comparator_t compare = kComparators[order];
	const uint32_t count = std::min<uint32_t>(serverlistcount, MAXSERVERLIST);
	std::stable_sort(serverlist, serverlist + count, [compare](const serverlistentry_t &a, const serverlistentry_t &b) {
		// Servers equal in the chosen order are ranked by time, and the stable sort keeps their
		// former order if that is equal too.
		if (const int32_t c = compare(a, b))
			return c < 0;
		return a.time < b.time;
	});
}

void M_ResetOnlineMenus()
{
	// Comes first: once no worker runs, the shared state below can be cleared without one writing
	// to it again.
	M_WaitForBrowserThreads();
	DropWaitingList();
	ms_ServerListQuery = 0; // no thread is left to store a list
	mpmenu = {};
	ResetExtensions();
	m_waiting_mode = 0;
	firstDismissedNagThisBoot = false;
	sortedrevision = 0;
	PLAY_MP_OptSelect[mpos_directjoin].status = kArrows;
	PLAY_MP_Host[0].text = "Gametype";
	// The loop clears the remembered row of four screens; the host screen's is then set back to
	// Map Select below.
	for (menudef_t *screen : {&PLAY_MP_HostDef, &PLAY_MP_JoinIPDef, &PLAY_MP_RoomSelectDef, &PLAY_MP_ServerBrowserDef})
		screen->lastitem = 0;
	PLAY_MP_OptSelectDef.previous = &PLAY_MainDef;
	PLAY_MP_HostDef.previous = &PLAY_MP_OptSelectDef;
	PLAY_MP_HostDef.lastitem = 3;
	PLAY_MP_JoinIPDef.previous = PLAY_MP_RoomSelectDef.previous = PLAY_MP_ServerBrowserDef.previous =
		&PLAY_MP_OptSelectDef;
}
