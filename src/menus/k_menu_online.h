// The online screens: the hub (host, browse, join by address), the host
// set-up, the address entry, the room choice and the server browser with its
// two worker threads.
#pragma once

#include <cstdint>

#include "menus/k_menu.h"

struct mpmenu_t
{
	uint8_t modechoice;
	struct extension_t
	{
		int16_t extend;  // non-zero: sliding open
		int16_t target;  // width when open
		int16_t current; // width now
	} extend[3];         // 0 host options, 1 (unused), 2 address entry
	uint8_t room;        // 0 core servers, 1 modded servers
	int32_t ticker;
	uint8_t servernum; // the server under the cursor
	uint8_t scrolln;   // the first server row shown
	int16_t slide;     // the list's vertical slide in pixels
};
extern mpmenu_t mpmenu;

extern menudef_t PLAY_MP_HostDef, PLAY_MP_JoinIPDef, PLAY_MP_RoomSelectDef, PLAY_MP_ServerBrowserDef;
extern menuitem_t PLAY_MP_OptSelect[], PLAY_MP_Host[];

enum : int16_t
{
	mpos_host,
	mpos_browse,
	mpos_directjoin,
	mpos_back
};
enum : int16_t
{
	mpjoin_ip,
	mpjoin_connect,
	mpjoin_header,
	mpjoin_slot1,
	mpjoin_slot2,
	mpjoin_slot3
};
enum : int16_t
{
	mpsb_sortby,
	mpsb_refresh,
	mpsb_list
};
// Server rows shown at once; the cursor stays in the fifth once the list scrolls.
constexpr int32_t SERVERS_SHOWN = 6, SERVER_ROW_HEIGHT = 18;

// Hub: -1 refreshes without opening.
void direct_join_routine(int32_t choice);
void M_PreMPHostInit(int32_t choice);
void M_PreMPRoomSelectInit(int32_t choice);
void M_MPHostInit(int32_t choice);
void M_HandleHostMenuGametype(int32_t choice);
void M_MPSetupNetgameMapSelect(int32_t choice);
void M_PopupMasterServerRules();
void M_MPJoinIPInit(int32_t choice);
bool M_JoinIPInputs(int32_t key);
void M_MPOptSelectTick();
bool M_MPResetOpts();
// Joins a typed or remembered address; an empty one does nothing, one that is
// not a plain host name or address is refused with a box.
void M_JoinIP(const char *address);
// A host name, IPv4 or bracketed IPv6 address with an optional port: letters,
// digits and ".-_:[]" only, at most 255 characters, not empty.
bool M_IsPlainAddress(const char *address);
void M_PleaseWait();

void M_MPRoomSelectInit(int32_t choice);
void M_MPRoomSelect(int32_t choice);
void M_MPRoomSelectTick();
void M_ServersMenu(int32_t choice);
void M_RefreshServers(int32_t choice);
void M_MPServerBrowserTick();
bool M_ServerBrowserQuit();
bool M_ServerBrowserInputs(int32_t key);
// Sorts the browser's list by "serversort".
void M_SortServerList();

// 0 idle, 1 checking for a newer version, 2 loading the server list. The
// reader holds k_menu_mutex (the menu's tic and drawer do); the setter takes it.
int32_t M_GetWaitingMode();
void M_SetWaitingMode(int32_t mode);
// Waits until the browser's worker threads have ended (the caller must not hold k_menu_mutex).
void M_WaitForBrowserThreads();

void M_DrawMPOptSelect();
void M_DrawMPHost();
void M_DrawMPJoinIP();
void M_DrawMPRoomSelect();
void M_DrawMPServerBrowser();
void M_DrawMasterServerReminder();
void M_DrawBlzaChannel();
void M_DrawBlzaChannelAlignable(bool centered);

// The screens, the record and the threads' hand-over as at program start.
void M_ResetOnlineMenus();
