// The add-ons browser: walks the add-ons folder through the resource layer's
// listing, filters it by the search field, loads add-ons and runs scripts,
// and tells the player how each load went.
#include "menus/k_menu_addons.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/m_misc.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "menus/k_menu_screens.h"
#include "net/d_netcmd_game.h"
#include "resources/filesrch.h"
#include "resources/w_wad.h"

// Walks a folder tree held in shared state: menupath is the current folder, menudepthleft counts
// down from kTopDepth as folders are entered, and menupathindex and dir_on keep the path length
// and highlighted entry for each depth. M_Addons sets this up, then M_HandleAddons, the screen's
// handler row, reads input and sends a confirmed entry to ConfirmEntry. Loading is only requested
// there. M_AddonsRefresh, the screen's tick routine, picks up the outcome from refreshdirmenu and
// majormods and reports it. Changing depth, cutting or extending the path and rebuilding the
// listing must stay together, or the highlight would refer to another folder.
int32_t menuaddonoptions = 0;

namespace
{
constexpr int32_t kSoundBeep = 413, kSoundRefused = 368, kSoundWarning = 295, kSoundDone = 292, kSoundExec = 20;
constexpr std::size_t kTopDepth = MENUDEPTH - 1;
constexpr std::size_t kSearchLength = 31;
constexpr std::size_t kHeaderShown = 34;
constexpr const char *kHeader = "Add-ons Menu";

// The value of majormods last announced to the player. While majormods is set and this is 0, the
// notice about a gameplay-modifying add-on is still due.
int32_t prevmajormods = 0;

const menuitem_t MISC_AddonMenu[] = {
	{MIK_CVAR | MCV_TEXT | MID_TEXT, "Search for add-ons",
		"Provide a full or partial name to filter available files by.", nullptr, &cv_dummyaddonsearch, 0, 0},
	{MIK_HANDLER, nullptr, nullptr, nullptr, M_HandleAddons, 0, 0},
};

// Boxes name files and folders: their texts live until the next box.
char boxtext[1400];

// The format must take a character and then a string, in that order. A hex escape in it swallows
// any hex digits that follow, so "\x80" needs something like the newline after it. Text too long
// for boxtext is cut.
void Box(const char *format, const char *name, void (*routine)(int32_t) = nullptr, int32_t kind = MM_NOTHING)
{
	std::snprintf(boxtext, sizeof boxtext, format, '\x8B', name);
	M_StartMessage(kHeader, boxtext, routine, kind);
}

const char *Highlighted()
{
	// The remembered position may lie beyond the present listing, for example when the listing is
	// empty, so null must be expected.
	const std::size_t on = dir_on[menudepthleft];
	return dirmenu && on < sizedirmenu ? dirmenu[on] : nullptr;
}

// The entry's name without a folder's trailing slash, when it can only mean one file in this folder.
bool PlainEntryName(const char *entry, std::string &name)
{
	// The name starts DIR_STRING bytes into an entry, after its type byte. A folder entry "maps/"
	// becomes "maps".
	name = entry + DIR_STRING;
	if (!name.empty() && name.back() == '/')
		name.pop_back();
	return M_IsPlainFileName(name.c_str());
}

// Other players' games refuse an added file whose name has a quote, ';' or a control byte (their
// console would read it), so such a file is not loaded here either.
bool SendableName(const std::string &name)
{
	return std::none_of(name.begin(), name.end(),
		[](char c) { return c == '"' || c == ';' || std::iscntrl(static_cast<unsigned char>(c)); });
}

// The highlighted file's full path, inside the folder shown; false when there is no such file.
bool HighlightedPath(std::string &path)
{
	const char *entry = Highlighted();
	std::string name;
	if (!entry || !PlainEntryName(entry, name))
		return false;
	path = std::string(menupath) + name;
	return true;
}

// Hands the highlighted add-on to the loader; false (and a sound) when there is none it may take.
bool LoadHighlighted()
{
	std::string path;
	if (!HighlightedPath(path))
		return false;
	// The whole path is tested, so a ';' in a folder's name refuses the file as well.
	if (!SendableName(path))
	{
		S_StartSound(nullptr, kSoundRefused);
		Box("%c%s\x80\nThis file's name has a character\nother players' games refuse.\nRename it and try again.\n",
			Highlighted() + DIR_STRING);
		// True although nothing was loaded: the sound and box have already been given, and false
		// would make ConfirmEntry play the refusal again.
		return true;
	}
	D_AddFileLater(path.c_str());
	return true;
}

// Called when a folder that should be there can no longer be listed. It leaves the browser before
// opening the box.
void FolderGone()
{
	S_StartSound(nullptr, kSoundRefused);
	if (MISC_AddonsDef.previous)
		M_SetupNextMenu(MISC_AddonsDef.previous, false);
	else
		M_ClearMenus(true);
	std::snprintf(boxtext, sizeof boxtext, "\x82%s\x80\nThis folder no longer exists!\nAborting to main menu.\n",
		M_AddonsHeaderPath());
	M_StartMessage(kHeader, boxtext);
}

void CutPath()
{
	// Each depth's index is the path length there, slash included. With "addons/" at 7 and
	// "addons/maps/" at 12, going up writes the terminator at index 7 and leaves "addons/".
	menupath[std::min(menupathindex[menudepthleft], MENUPATH_SIZE - 1)] = '\0';
}

void EnterFolder(const char *entry)
{
	std::string name;
	// The 2 covers the slash and the terminator, so the two strcat calls below stay within
	// menupath.
	if (!PlainEntryName(entry, name) || std::strlen(menupath) + name.size() + 2 >= MENUPATH_SIZE)
	{
		S_StartSound(nullptr, kSoundRefused);
		return;
	}
	// Depth 0 is the last slot of the per-depth arrays; going further would step below index 0.
	if (menudepthleft == 0)
	{
		S_StartSound(nullptr, kSoundRefused);
		Box("%c%s\x80\nThis folder is too deep to navigate to!\n", M_AddonsHeaderPath());
		refreshdirmenu |= REFRESHDIR_NORMAL;
		return;
	}
	std::strcat(menupath, name.c_str());
	std::strcat(menupath, "/");
	menudepthleft--;
	menupathindex[menudepthleft] = std::strlen(menupath);
	if (preparefilemenu(false, false))
	{
		S_StartSound(nullptr, kSoundBeep);
		// The highlight starts on the second entry when there is one, otherwise on the first.
		dir_on[menudepthleft] = std::min<std::size_t>(1, sizedirmenu ? sizedirmenu - 1 : 0);
		return;
	}
	S_StartSound(nullptr, kSoundWarning);
	// The box is filled before the path is cut, because the header path must still name the empty
	// folder.
	Box("%c%s\x80\nThis folder is empty.\n", M_AddonsHeaderPath());
	// Undoes the step down. The parent has to be listed again as well, since the attempt above was
	// for the subfolder.
	menudepthleft++;
	CutPath();
	if (!preparefilemenu(true, false))
		FolderGone();
}

void GoUp()
{
	S_StartSound(nullptr, kSoundBeep);
	// At the top folder the depth stays put, which keeps the index inside the arrays; the same
	// folder is then listed again.
	if (menudepthleft < kTopDepth)
		menudepthleft++;
	CutPath();
	if (!preparefilemenu(false, false))
		FolderGone();
}

void ConfirmEntry()
{
	const char *entry = Highlighted();
	if (!entry)
	{
		S_StartSound(nullptr, kSoundRefused);
		return;
	}
	const uint8_t type = static_cast<uint8_t>(entry[DIR_TYPE]);
	if (type == EXT_FOLDER)
	{
		EnterFolder(entry);
		return;
	}
	// Asks M_AddonsRefresh to rebuild the listing. Folders return before this because EnterFolder
	// makes its own listing.
	refreshdirmenu |= REFRESHDIR_NORMAL;
	switch (type)
	{
	case EXT_UP: GoUp(); return;
	case EXT_TXT:
		Box("%c%s\x80\nThis file may not be a console script.\nAttempt to run anyways?\n", entry + DIR_STRING,
			M_AddonExec, MM_YESNO);
		return;
	case EXT_CFG:
		Box("%c%s\x80\nThis file may modify your settings.\nAttempt to run anyways?\n", entry + DIR_STRING, M_AddonExec,
			MM_YESNO);
		return;
	case EXT_WAD:
	case EXT_DUNV:
	case EXT_PK3:
	case EXT_VDL:
	case EXT_LUA:
		if (!LoadHighlighted())
			S_StartSound(nullptr, kSoundRefused);
		return;
	default: S_StartSound(nullptr, kSoundRefused); return;
	}
}

void Leave()
{
	closefilemenu(true);
	M_InitExtras(-1);
	if (MISC_AddonsDef.previous)
		M_SetupNextMenu(M_InterruptMenuWithChallenges(MISC_AddonsDef.previous), false);
	else
		M_ClearMenus(true);
}

void Forget()
{
	// Clearing the pointer after the free lets this run again harmlessly and makes RefreshName
	// return an empty text.
	std::free(refreshdirname);
	refreshdirname = nullptr;
}

const char *RefreshName()
{
	return refreshdirname ? refreshdirname : "";
}
} // namespace

// The values are positional and must follow the member order of menudef_t. MENUF_NOWRAP matters to
// M_HandleAddons: moving down from the last entry then fails silently instead of jumping to the
// search row.
menudef_t MISC_AddonsDef = {static_cast<int16_t>(std::size(MISC_AddonMenu)), nullptr, 0, MISC_AddonMenu, 50, 28, 0, 0,
	MENUF_NOWRAP, "EXTRAS", 0, 0, M_DrawAddons, M_DrawExtrasBack, M_AddonsRefresh, nullptr, nullptr, nullptr};

void M_Addons(int32_t)
{
	std::snprintf(menupath, MENUPATH_SIZE, "%s", addonsdir);
	menudepthleft = kTopDepth;
	const std::size_t length = std::strlen(menupath);
	// The path must end in a slash because file names are appended directly. "addons" becomes
	// "addons/" with index 7, the same as if the slash had been given.
	if (length && menupath[length - 1] == '/')
		menupathindex[kTopDepth] = length;
	else if (length + 1 < MENUPATH_SIZE)
	{
		menupath[length] = '/';
		menupath[length + 1] = '\0';
		menupathindex[kTopDepth] = length + 1;
	}
	else
		menupathindex[kTopDepth] = length;
	// Listed before the screen changes, so with nothing to show the player stays on the current
	// screen and just gets the message.
	if (!preparefilemenu(false, false))
	{
		M_StartMessage(kHeader,
			"No files/folders found.\n\nPut add-ons in the \"addons\" folder;\nthe community's add-on site has "
			"many.\n");
		return;
	}
	dir_on[menudepthleft] = 0;
	MISC_AddonsDef.lastitem = 0;
	MISC_AddonsDef.previous = currentMenu;
	M_SetupNextMenu(&MISC_AddonsDef, false);
}

const char *M_AddonsHeaderPath()
{
	static char header[MENUPATH_SIZE];
	// Starting one character before the index keeps the slash: for "addons/maps/" with index 7 the
	// copy starts at 6 and gives "addons/maps/". A longer real path in front is replaced by the
	// plain word.
	const std::size_t start = menupathindex[kTopDepth] ? std::min(menupathindex[kTopDepth] - 1, MENUPATH_SIZE - 1) : 0;
	const std::size_t used = std::strlen(menupath);
	std::snprintf(header, sizeof header, "addons%s", start < used ? menupath + start : "");
	const std::size_t length = std::strlen(header);
	if (length > kHeaderShown)
	{
		// Keeps the last 34 characters and overwrites the first three with dots. A text of 40 is
		// moved from offset 6, terminator included; the ranges overlap, hence memmove. The result
		// is a static buffer that the next call overwrites.
		std::memmove(header, header + length - kHeaderShown, kHeaderShown + 1);
		std::memcpy(header, "...", 3);
	}
	return header;
}

void M_HandleAddons(int32_t)
{
	const menuplayercmd_t &cmd = menucmd[0];
	const std::size_t last = sizedirmenu ? sizedirmenu - 1 : 0;
	std::size_t &on = dir_on[menudepthleft];
	if (cmd.vertical > 0)
	{
		// The list scrolls first, and the screen's cursor moves only at its ends: up from the
		// first entry reaches the search row through M_PrevOpt.
		if (on < last)
		{
			on++;
			S_StartSound(nullptr, kSoundBeep);
		}
		else if (M_NextOpt())
			S_StartSound(nullptr, kSoundBeep);
		M_SetMenuDelay(0);
	}
	else if (cmd.vertical < 0)
	{
		if (on > 0)
		{
			on--;
			S_StartSound(nullptr, kSoundBeep);
		}
		else if (M_PrevOpt())
			S_StartSound(nullptr, kSoundBeep);
		M_SetMenuDelay(0);
	}
	else if (M_MenuButtonPressed(0, MENUBTN_L))
	{
		// L goes four entries down and R four up, stopping at the ends. From 7 with last 9, L
		// gives 9; from 3, R gives 0 without the unsigned subtraction wrapping round.
		on = std::min(on + 4, last);
		S_StartSound(nullptr, kSoundBeep);
		M_SetMenuDelay(0);
	}
	else if (M_MenuButtonPressed(0, MENUBTN_R))
	{
		on = on > 4 ? on - 4 : 0;
		S_StartSound(nullptr, kSoundBeep);
		M_SetMenuDelay(0);
	}
	else if (M_MenuConfirmPressed(0))
	{
		M_SetMenuDelay(0);
		ConfirmEntry();
	}
	else if (M_MenuBackPressed(0))
	{
		M_SetMenuDelay(0);
		Leave();
	}
}

void M_AddonExec(int32_t answer)
{
	if (answer != 1)
		return;
	std::string path;
	// The path is built from the entry highlighted when the answer arrives, not from the one named
	// in the question.
	if (!HighlightedPath(path))
		return;
	S_StartSound(nullptr, kSoundExec);
	COM_BufAddFile(path.c_str());
}

void M_UpdateAddonsSearch()
{
	const char *text = cv_dummyaddonsearch.string ? cv_dummyaddonsearch.string : "";
	const std::size_t length = std::min(std::strlen(text), kSearchLength);
	// The search text is stored with its length in front and a terminator behind: "abc" becomes 3,
	// 'A', 'B', 'C', 0. Letters are raised to capitals unless the search is case sensitive.
	menusearch[0] = static_cast<char>(length);
	for (std::size_t i = 0; i < length; i++)
		menusearch[i + 1] = cv_addons_search_case.value
			? text[i]
			: static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
	menusearch[length + 1] = '\0';
	// Without an open listing the text is just stored.
	if (coredirmenu)
		searchfilemenu(nullptr);
}

void M_AddonsRefresh()
{
	if (refreshdirmenu & REFRESHDIR_NORMAL)
	{
		// Only this bit is cleared, so a load result waiting in the other bits survives for the
		// code below.
		refreshdirmenu &= static_cast<uint8_t>(~REFRESHDIR_NORMAL);
		if (!preparefilemenu(true, false))
		{
			Forget();
			FolderGone();
			return;
		}
	}
	if (!majormods && prevmajormods)
		prevmajormods = 0;
	// Goes on when a load has reported back or when majormods has been set and not yet announced.
	if (!(refreshdirmenu & REFRESHDIR_ADDFILE) && (!majormods || prevmajormods))
		return;
	// Copied and cleared before reporting, so that one result is not reported again on the next
	// tic. Failure comes before warnings or errors, and those before the notice about a modified
	// game.
	const uint8_t flags = refreshdirmenu;
	refreshdirmenu = 0;
	if (flags & REFRESHDIR_NOTLOADED)
	{
		S_StartSound(nullptr, kSoundRefused);
		std::snprintf(boxtext, sizeof boxtext,
			(flags & REFRESHDIR_MAX) ? "%c%s\x80\nMaximum number of addons reached.\nA file could not be loaded.\nIf "
									   "you wish to play with this addon, restart the game to clear existing ones.\n"
									 : "%c%s\x80\nA file was not loaded.\nCheck the console log for more info.\n",
			'\x8B', RefreshName());
		M_StartMessage(kHeader, boxtext, M_AddonsClearName, MM_NOTHING);
	}
	else if (flags & (REFRESHDIR_WARNING | REFRESHDIR_ERROR))
	{
		S_StartSound(nullptr, kSoundWarning);
		std::snprintf(boxtext, sizeof boxtext,
			"%c%s\x80\nA file was loaded with %s.\nCheck the console log for more info.\n", '\x8B', RefreshName(),
			(flags & REFRESHDIR_ERROR) ? "errors" : "warnings");
		M_StartMessage(kHeader, boxtext, M_AddonsClearName, MM_NOTHING);
	}
	else if (majormods && !prevmajormods)
	{
		S_StartSound(nullptr, kSoundDone);
		// Recorded at once, otherwise the same notice would open again on every tic.
		prevmajormods = majormods;
		std::snprintf(boxtext, sizeof boxtext,
			"%c%s\x80\nYou've loaded a gameplay-modifying addon.\nCheck the console log for more info.\n", '\x8B',
			RefreshName());
		M_StartMessage(kHeader, boxtext, M_AddonsClearName, MM_NOTHING);
	}
	else
	{
		S_StartSound(nullptr, kSoundDone);
		Forget();
	}
}

void M_AddonsClearName(int32_t)
{
	// While the modified-game notice is still due the name is kept, because that notice prints it.
	if (!majormods || prevmajormods)
		Forget();
}

void M_ResetAddonsMenu()
{
	// With this back at 0, a majormods that is still set would be announced again.
	prevmajormods = 0;
	menuaddonoptions = 0;
	boxtext[0] = '\0';
	MISC_AddonsDef.previous = nullptr;
	MISC_AddonsDef.lastitem = 0;
}
