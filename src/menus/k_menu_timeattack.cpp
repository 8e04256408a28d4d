// The time-attack screen and its three sub-screens: the stored replays of the
// chosen map (best time, best lap, last run, the guest slot and staff ghosts),
// the ghosts that race along, switching maps and modes, and starting the run.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>

#include "audio/s_sound.h"
#include "console/command.h"
#include "console/con_display.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "game/g_demo.h"
#include "game/g_demo_info.h"
#include "game/g_game.h"
#include "game/g_records.h"
#include "game/m_cond.h"
#include "hud/k_hud_elements.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "menus/k_menu.h"
#include "menus/k_menu_drawtools.h"
#include "menus/k_menu_screens.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "render/r_draw.h"
#include "render/r_main.h"
#include "resources/w_wad.h"
#include "screen/v_draw.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

// Animation state for the drawing and tick code below: ticker counts up and paces the pictures,
// spbflicker counts down after a mode switch. The choice of map and gametype sits in levellist and
// the mode in cv_dummyspbattack. CV_SPBAttackChanged turns those, plus the replay files on disk,
// into the rows on show, so it has to run after one of them changes.
timeattackmenu_t timeattackmenu;
// Carries the choice from M_SetGuestReplay to M_WriteGuestReplay across the yes/no message. It
// points at a string literal naming the run to copy; null means the guest replay is to be deleted.
const char *TA_GuestReplay_Str = nullptr;

namespace
{
constexpr uint16_t kCall = MIK_CALL | MID_TEXT;
constexpr uint16_t kArrowsRow = MIK_ARROWS | MID_TEXT;
constexpr uint16_t kSubmenu = MIK_SUBMENU | MID_TEXT;
constexpr uint16_t kCvar = MIK_CVAR | MID_TEXT;
constexpr uint16_t kSeparator = MIK_SPACER | MID_HEADER;
// A hidden row stays in its table, so the row numbers hold. It disappears because M_DrawTimeAttack
// skips a row whose display bits are neither MID_TEXT nor MID_HEADER and gives it no height.
constexpr uint16_t kHidden = MIK_SPACER | MID_GRAYPATCH;

constexpr int32_t kSoundBeep = 413, kSoundGhost = 468, kSoundTransform = 481, kSoundError = 1355;

// Row numbers index the tables below and come back as the choice argument of the row handlers, so
// each enum must keep the order of its table. The closing enumerator gives the table its size.
enum : int16_t
{
	kTaReplay,
	kTaGuest,
	kTaGhosts,
	kTaGap,
	kTaStart,
	kTaRows
};
enum : int16_t
{
	kReplayHeading,
	kReplayBestTime,
	kReplayBestLap,
	kReplayLast,
	kReplayGap,
	kReplayGuest,
	kReplayStaff,
	kReplayGap2,
	kReplayBack,
	kReplayRows
};
enum : int16_t
{
	kGuestHeading,
	kGuestBestTime,
	kGuestBestLap,
	kGuestLast,
	kGuestGap,
	kGuestDelete,
	kGuestGap2,
	kGuestBack,
	kGuestRows
};
enum : int16_t
{
	kGhostBestTime,
	kGhostBestLap,
	kGhostLast,
	kGhostGuest,
	kGhostStaff,
	kGhostGap,
	kGhostBack,
	kGhostRows
};

void M_ReplayTimeAttack(int32_t choice);
void M_HandleStaffReplay(int32_t choice);
void M_SetGuestReplay(int32_t choice);
bool M_TimeAttackInputs(int32_t key);

constexpr std::array<menuitem_t, kTaRows> kTimeAttackRows = {{
	{kSubmenu, "Replay...", nullptr, "MENUI006", &PLAY_TAReplayDef},
	{kSubmenu, "Guest...", nullptr, "MENUI006", &PLAY_TAReplayGuestDef},
	{kSubmenu, "Ghosts...", nullptr, "MENUI006", &PLAY_TAGhostsDef},
	{kSeparator, "?", nullptr, "MENUI006"},
	{kCall, "Start", nullptr, "MENUI006", M_StartTimeAttack},
}};
// The working copy, whose row fields are rewritten while the menu is in use. PLAY_TimeAttackDef
// keeps a pointer to this array, so M_ResetTimeAttack copies the constant table back into it in
// place. The other three screens are paired the same way.
std::array<menuitem_t, kTaRows> PLAY_TimeAttack = kTimeAttackRows;
constexpr std::array<menuitem_t, kReplayRows> kReplayRowsStart = {{
	{kHidden, "Time Attack...", nullptr, "MENUI006"},
	{kCall, "Replay Best Time", nullptr, "MENUI006", M_ReplayTimeAttack},
	{kCall, "Replay Best Lap", nullptr, "MENUI006", M_ReplayTimeAttack},
	{kCall, "Replay Last", nullptr, "MENUI006", M_ReplayTimeAttack},
	{kSeparator, "?", nullptr, "MENUI006"},
	{kCall, "Replay Guest", nullptr, "MENUI006", M_ReplayTimeAttack},
	{kArrowsRow, "Replay Staff", nullptr, "MENUI006", M_HandleStaffReplay},
	{kSeparator, "?", nullptr, "MENUI006"},
	{kSubmenu, "Back", nullptr, "MENUI006", &PLAY_TimeAttackDef},
}};
std::array<menuitem_t, kReplayRows> PLAY_TAReplay = kReplayRowsStart;
constexpr std::array<menuitem_t, kGuestRows> kGuestRowsStart = {{
	{kSeparator, "Save as guest...", nullptr, "MENUI006"},
	{kCall, "Best Time", nullptr, "MENUI006", M_SetGuestReplay},
	{kCall, "Best Lap", nullptr, "MENUI006", M_SetGuestReplay},
	{kCall, "Last Run", nullptr, "MENUI006", M_SetGuestReplay},
	{kSeparator, "?", nullptr, "MENUI006"},
	{kCall, "Delete Guest", nullptr, "MENUI006", M_SetGuestReplay},
	{kSeparator, "?", nullptr, "MENUI006"},
	{kSubmenu, "Back", nullptr, "MENUI006", &PLAY_TimeAttackDef},
}};
std::array<menuitem_t, kGuestRows> PLAY_TAReplayGuest = kGuestRowsStart;
// Guest and Staff begin hidden until CV_SPBAttackChanged finds something to race. Best Time and
// Last keep their rows whatever is found, so the Ghosts screen has settings even on a map without
// replays.
constexpr std::array<menuitem_t, kGhostRows> kGhostRowsStart = {{
	{kCvar, "Best Time", nullptr, "MENUI006", &cv_ghost_besttime},
	{kCvar, "Best Lap", nullptr, "MENUI006", &cv_ghost_bestlap},
	{kCvar, "Last", nullptr, "MENUI006", &cv_ghost_last},
	{kHidden, "Guest", nullptr, "MENUI006", &cv_ghost_guest},
	{kHidden, "Staff", nullptr, "MENUI006", &cv_ghost_staff},
	{kSeparator, "?", nullptr, "MENUI006"},
	{kSubmenu, "Back", nullptr, "MENUI006", &PLAY_TimeAttackDef},
}};
std::array<menuitem_t, kGhostRows> PLAY_TAGhosts = kGhostRowsStart;

bool SpbAttack()
{
	return cv_dummyspbattack.value != 0;
}

const char *Character()
{
	return cv_skin[0].string ? cv_skin[0].string : "";
}

// Map numbers count from 1 while choosemap counts from 0, so choosemap 4 is map 5. A choosemap of
// -1 would give 0, which is why PlainNames tests the range before it builds a name.
int16_t ChosenMap()
{
	return static_cast<int16_t>(levellist.choosemap + 1);
}

// A map chosen whose lump name, like the character's name, may be part of a
// path; the screen offers no replay otherwise (starting the run says why).
bool PlainNames()
{
	if (levellist.choosemap < 0 || levellist.choosemap >= nummapheaders)
		return false;
	const char *mapname = G_BuildMapName(ChosenMap());
	return mapname && M_IsPlainFileName(mapname) && M_IsPlainFileName(Character());
}

// The path of one of the chosen map's replays ("time-best", "lap-best",
// "last"), or of its guest replay; empty when a name may not be part of a path.
std::string ReplayPath(const char *kind)
{
	return PlainNames() ? G_AttackReplayPath(ChosenMap(), Character(), SpbAttack(), kind) : std::string();
}

// Unlike ReplayPath, it passes null for the character, so the picked character does not decide
// which guest file is used. PlainNames still checks that character's name, and a bad one leaves
// the guest out as well.
std::string GuestPath()
{
	return PlainNames() ? G_AttackReplayPath(ChosenMap(), nullptr, SpbAttack(), "guest") : std::string();
}

// False for an empty path, a missing file or a directory. The error_code overload turns a
// filesystem failure into false too, where the other overload would throw out of the menu code.
bool Exists(const std::string &path)
{
	std::error_code error;
	return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// Null when choosemap lies outside the header list, so callers test the result before they use it.
const mapheader_t *ChosenHeader()
{
	const int16_t map = levellist.choosemap;
	return map >= 0 && map < nummapheaders ? mapheaderinfo[map] : nullptr;
}

// Best laps count only on circuits of more than one lap.
bool HasBestLap()
{
	// newgametype is checked against numgametypes before it indexes the list. The answer decides
	// things that must agree: the lap rows of the menus, the lap record drawn, and the
	// modeattacking value the run starts with.
	const gametypedef_t *gt = levellist.newgametype < numgametypes ? gametypes[levellist.newgametype] : nullptr;
	const mapheader_t *header = ChosenHeader();
	return gt && (gt->rules & GTR_CIRCUIT) && header && header->numlaps != 1;
}

void Show(menuitem_t &row, uint16_t status)
{
	row.status = status;
}

// Starts a replay stored as a file; M_HandleStaffReplay goes through the same steps for one stored
// as a lump. The screen to return to is recorded in restoreMenu before the menus close.
void PlayReplay(const std::string &path, menudef_t *back)
{
	restoreMenu = back;
	M_ClearMenus(true);
	demo.addmissingfiles = false;
	demo.forceplay = true;
	G_DoPlayDemoEx(path.c_str(), LUMPERROR);
}

// Loads the replay's info before anything is started, so one that does not load or has a nonzero
// addonstatus ends in a message with the menu still open.
void M_ReplayTimeAttack(int32_t choice)
{
	const char *kind = choice == kReplayLast ? "last" : choice == kReplayBestLap ? "lap-best" : "time-best";
	const std::string path = choice == kReplayGuest ? GuestPath() : ReplayPath(kind);
	menudemo_t info{};
	// A path too long for filepath is refused, not cut short: snprintf would truncate it, and the
	// info would then be read for a different name. The longest path accepted is one character
	// shorter than the buffer, which leaves room for the terminator.
	if (!path.empty() && path.size() < sizeof info.filepath)
	{
		std::snprintf(info.filepath, sizeof info.filepath, "%s", path.c_str());
		G_LoadDemoInfo(&info, true);
	}
	if (path.empty() || path.size() >= sizeof info.filepath || info.type != MD_LOADED || info.addonstatus != 0)
	{
		S_StartSound(nullptr, kSoundError);
		M_StartMessage("Invalid Replay", "Replay cannot be played on this version of the game", nullptr, MM_NOTHING,
			nullptr, "Back");
		return;
	}
	PlayReplay(path, &PLAY_TAReplayDef);
}

// Choices 0 and 1 come from the arrows and step cv_dummystaff; 2 plays the ghost it points to.
void M_HandleStaffReplay(int32_t choice)
{
	if (choice == 0 || choice == 1)
	{
		M_ChangeCvarDirect(choice, &cv_dummystaff);
		return;
	}
	if (choice != 2)
		return;
	const mapheader_t *header = ChosenHeader();
	const int32_t ghost = cv_dummystaff.value;
	// Ghosts count from 0, so with three of them the values 0 to 2 pass. A slot within the range
	// may still be null, and then nothing is played.
	if (!header || ghost < 0 || ghost >= header->staffghostcount || !header->staffghosts[ghost])
		return;
	const staffbrief_t &brief = *header->staffghosts[ghost];
	restoreMenu = &PLAY_TAReplayDef;
	M_ClearMenus(true);
	demo.addmissingfiles = false;
	demo.forceplay = true;
	// The lump number packs the wad into the upper 16 bits and the lump's place in that wad into
	// the lower 16: wad 2, lump 5 gives 2 * 65536 + 5 = 131077.
	G_DoPlayDemoEx("", (static_cast<lumpnum_t>(brief.wad) << 16) + brief.lump);
}

// Asks first when a guest replay exists, since overwriting and deleting both lose it. Without a
// guest file, a copy goes ahead at once with 1, the answer for yes, and a delete does nothing.
void M_SetGuestReplay(int32_t choice)
{
	TA_GuestReplay_Str = choice == kGuestBestTime ? "time-best"
		: choice == kGuestBestLap                 ? "lap-best"
		: choice == kGuestLast                    ? "last"
												  : nullptr;
	if (Exists(GuestPath()))
	{
		static char text[96];
		std::snprintf(text, sizeof text, "Are you sure you want to\n%s the guest replay data?\n",
			TA_GuestReplay_Str ? "overwrite" : "delete");
		M_StartMessage("Guest Replay", text, M_WriteGuestReplay, MM_YESNO);
	}
	else if (TA_GuestReplay_Str)
		M_WriteGuestReplay(1);
}

// Left and right change the map, across cups at either end of the list.
bool StepMap(int32_t step)
{
	int16_t cursor = static_cast<int16_t>(levellist.cursor + step);
	if (cursor < 0 || cursor >= levellist.mapcount)
	{
		// mapcount is read after the cup switch, so stepping right lands on the first map of the
		// new cup and stepping left on its last. Otherwise the cursor wraps within the list: with
		// 5 maps, -1 becomes (-1 + 5) % 5 = 4 and 5 becomes 0. The divisor is at least 1, so an
		// empty list cannot divide by zero.
		if (levellist.levelsearch.cup && M_LevelSelectCupSwitch(step > 0, false))
			cursor = step > 0 ? 0 : static_cast<int16_t>(levellist.mapcount - 1);
		else
			cursor = static_cast<int16_t>((cursor + levellist.mapcount) % std::max<int16_t>(levellist.mapcount, 1));
	}
	levellist.cursor = cursor;
	M_LevelSelectScrollDest();
	levellist.slide_time = 0;
	M_LevelSelected(levellist.cursor, false);
	// The new map may lack the replays behind the row the cursor was on, so the cursor goes to
	// Start, a row that is not hidden by CV_SPBAttackChanged.
	PLAY_TimeAttackDef.lastitem = kTaStart;
	itemOn = kTaStart;
	return true;
}

// Returns true when it has used the input. R toggles SPB attack where that is permitted; left and
// right change the map, unless the current row is of a kind that needs them for its own value.
bool M_TimeAttackInputs(int32_t)
{
	const menuplayercmd_t &cmd = menucmd[0];
	if (M_MenuButtonPressed(0, MENUBTN_R) && M_EncoreAttackTogglePermitted())
	{
		M_ChangeCvarDirect(1, &cv_dummyspbattack);
		timeattackmenu.spbflicker = 5;
		// SpbAttack() is read after the change and so tells the new mode. The sound of the
		// opposite switch is stopped first, so quick toggling does not pile the two up.
		S_StopSoundByNum(SpbAttack() ? kSoundGhost : kSoundTransform);
		S_StartSound(nullptr, SpbAttack() ? kSoundTransform : kSoundGhost);
		M_SetMenuDelay(0);
		return true;
	}
	const menuitem_t &row = currentMenu->items[itemOn];
	const uint16_t kind = row.status & MIK_MASK;
	if (cmd.horizontal && kind != MIK_ARROWS && kind != MIK_CVAR)
	{
		StepMap(cmd.horizontal > 0 ? 1 : -1);
		S_StartSound(nullptr, kSoundBeep);
		M_SetMenuDelay(0);
		return true;
	}
	return false;
}

} // namespace

menudef_t PLAY_TimeAttackDef = {kTaRows, &PLAY_LevelSelectDef, 0, PLAY_TimeAttack.data(), 0, 0, 0, 0, 0, nullptr, 2, 5,
	M_DrawTimeAttack, nullptr, M_TimeAttackTick, nullptr, nullptr, M_TimeAttackInputs};
menudef_t PLAY_TAReplayDef = {kReplayRows, &PLAY_TimeAttackDef, 0, PLAY_TAReplay.data(), 0, 0, 0, 0, 0, nullptr, 2, 5,
	M_DrawTimeAttack, nullptr, M_TimeAttackTick, nullptr, nullptr, nullptr};
menudef_t PLAY_TAReplayGuestDef = {kGuestRows, &PLAY_TimeAttackDef, 0, PLAY_TAReplayGuest.data(), 0, 0, 0, 0, 0,
	nullptr, 2, 5, M_DrawTimeAttack, nullptr, M_TimeAttackTick, nullptr, nullptr, nullptr};
menudef_t PLAY_TAGhostsDef = {kGhostRows, &PLAY_TimeAttackDef, 0, PLAY_TAGhosts.data(), 0, 0, 0, 0, 0, nullptr, 2, 5,
	M_DrawTimeAttack, nullptr, M_TimeAttackTick, nullptr, nullptr, nullptr};

// Needs both a gametype with GTR_ENCORE and the unlocked secret. The answer depends on
// levellist.newgametype, so M_PrepareTimeAttack settles the gametype before it asks.
bool M_EncoreAttackTogglePermitted()
{
	const gametypedef_t *gt = levellist.newgametype < numgametypes ? gametypes[levellist.newgametype] : nullptr;
	return gt && (gt->rules & GTR_ENCORE) && M_SecretUnlocked(SECRET_SPBATTACK, true);
}

// A nonzero menuupdate restarts the picture animation and lets SPB attack be dropped silently;
// with 0 the drop comes with flicker and sound. CV_SPBAttackChanged runs at the end in either
// case, so the rows match the final gametype and mode.
void M_PrepareTimeAttack(int32_t menuupdate)
{
	if (menuupdate)
		timeattackmenu.ticker = 0;
	if (levellist.guessgt != LEVELLIST_GUESSNORMAL)
	{
		levellist.newgametype = levellist.guessgt;
		const mapheader_t *header = ChosenHeader();
		const gametypedef_t *gt = levellist.newgametype < numgametypes ? gametypes[levellist.newgametype] : nullptr;
		// The guessed gametype is replaced when it shares no bit with the map's type of level: 4
		// against a tol of 3 gives 0, so a gametype is looked up from the map instead. A result of
		// -1 means none was found and the guess stays.
		if (header && gt && !(header->typeoflevel & gt->tol))
			if (const int16_t guess = G_GuessGametypeByTOL(header->typeoflevel); guess != -1)
				levellist.newgametype = static_cast<uint8_t>(guess);
	}
	if (SpbAttack() && (!levellist.levelsearch.timeattack || !M_EncoreAttackTogglePermitted()))
	{
		CV_StealthSetValue(&cv_dummyspbattack, 0);
		if (!menuupdate)
		{
			timeattackmenu.spbflicker = 5;
			S_StartSound(nullptr, kSoundGhost);
			S_StopSoundByNum(kSoundTransform);
		}
	}
	CV_SPBAttackChanged();
}

void CV_SPBAttackChanged()
{
	static int16_t laststaffmap = -1;
	const int16_t map = levellist.choosemap;
	if (map >= 0 && map < nummapheaders)
		G_UpdateTimeStickerMedals(static_cast<uint16_t>(map), false);
	// The rows that can come and go are hidden first, and the code below brings back those that
	// have something behind them. Without this, a row found for the previous map would stay
	// visible on the next.
	for (menuitem_t *row : {&PLAY_TimeAttack[kTaReplay], &PLAY_TimeAttack[kTaGuest], &PLAY_TimeAttack[kTaGhosts],
			 &PLAY_TAReplay[kReplayHeading], &PLAY_TAReplay[kReplayBestTime], &PLAY_TAReplay[kReplayBestLap],
			 &PLAY_TAReplay[kReplayLast], &PLAY_TAReplay[kReplayGuest], &PLAY_TAReplay[kReplayStaff],
			 &PLAY_TAReplayGuest[kGuestBestTime], &PLAY_TAReplayGuest[kGuestBestLap], &PLAY_TAReplayGuest[kGuestLast],
			 &PLAY_TAReplayGuest[kGuestDelete], &PLAY_TAGhosts[kGhostBestLap], &PLAY_TAGhosts[kGhostGuest],
			 &PLAY_TAGhosts[kGhostStaff]})
		Show(*row, kHidden);

	// Each file present shows its rows; one missing sends the guest screen's
	// remembered row to "Back".
	uint32_t found = 0;
	// found gathers what the screens can offer: 1 for the Replay row, 2 for Guest, 8 for the mode
	// heading. A best time adds 15, enough for all three. A guest replay alone adds 7, which gives
	// Replay and Guest but no heading, and staff ghosts alone add 5, which gives Replay but not
	// Guest.
	auto offer = [&](bool present, std::initializer_list<std::pair<menuitem_t *, uint16_t>> rows, uint32_t bits,
					 int16_t guestrow) {
		if (!present)
		{
			if (PLAY_TAReplayGuestDef.lastitem == guestrow)
				PLAY_TAReplayGuestDef.lastitem = kGuestBack;
			return;
		}
		for (const auto &[row, status] : rows)
			Show(*row, status);
		found |= bits;
	};
	offer(Exists(ReplayPath("time-best")),
		{{&PLAY_TAReplay[kReplayBestTime], kCall}, {&PLAY_TAReplayGuest[kGuestBestTime], kCall}}, 15, kGuestBestTime);
	offer(HasBestLap() && Exists(ReplayPath("lap-best")),
		{{&PLAY_TAReplay[kReplayBestLap], kCall}, {&PLAY_TAReplayGuest[kGuestBestLap], kCall},
			{&PLAY_TAGhosts[kGhostBestLap], kCvar}},
		15, kGuestBestLap);
	offer(Exists(ReplayPath("last")), {{&PLAY_TAReplay[kReplayLast], kCall}, {&PLAY_TAReplayGuest[kGuestLast], kCall}},
		15, kGuestLast);
	offer(Exists(GuestPath()),
		{{&PLAY_TAReplay[kReplayGuest], kCall}, {&PLAY_TAReplayGuest[kGuestDelete], kCall},
			{&PLAY_TAGhosts[kGhostGuest], kCvar}},
		7, kGuestDelete);

	const mapheader_t *header = ChosenHeader();
	if (!SpbAttack() && header && header->staffghostcount > 0)
	{
		dummystaff_cons_t[1].value = header->staffghostcount - 1; // the range's MAX
		// A new map starts at its first ghost. On the same map the pick is kept but held within
		// the list: with 3 ghosts, a value of 5 becomes 2.
		if (laststaffmap != map)
		{
			CV_StealthSetValue(&cv_dummystaff, 0);
			laststaffmap = map;
		}
		else
			CV_StealthSetValue(&cv_dummystaff, std::clamp(cv_dummystaff.value, 0, header->staffghostcount - 1));
		Show(PLAY_TAReplay[kReplayStaff], kArrowsRow);
		Show(PLAY_TAGhosts[kGhostStaff], kCvar);
		found |= 5;
	}

	// On the main screen the live cursor is itemOn, so it is copied to lastitem, moved to Start if
	// its row is gone, and copied back at the end. On another screen, such as Guest, itemOn
	// belongs to that screen and just the remembered row is corrected.
	if (currentMenu == &PLAY_TimeAttackDef)
		PLAY_TimeAttackDef.lastitem = itemOn;
	if (found & 1)
		Show(PLAY_TimeAttack[kTaReplay], kSubmenu);
	else if (PLAY_TimeAttackDef.lastitem == kTaReplay)
		PLAY_TimeAttackDef.lastitem = kTaStart;
	if (found & 2)
		Show(PLAY_TimeAttack[kTaGuest], kSubmenu);
	else if (PLAY_TimeAttackDef.lastitem == kTaGuest)
		PLAY_TimeAttackDef.lastitem = kTaStart;
	Show(PLAY_TimeAttack[kTaGhosts], kSubmenu);
	if ((found & 8) && M_EncoreAttackTogglePermitted())
	{
		Show(PLAY_TAReplay[kReplayHeading], kSeparator);
		PLAY_TAReplay[kReplayHeading].text = SpbAttack() ? "SPB Attack..." : "Time Attack...";
	}
	if (currentMenu == &PLAY_TimeAttackDef)
		itemOn = PLAY_TimeAttackDef.lastitem;
}

void M_TimeAttackTick()
{
	timeattackmenu.ticker++;
	if (timeattackmenu.spbflicker > 0)
		timeattackmenu.spbflicker--;
}

void M_StartTimeAttack(int32_t)
{
	// modeattacking becomes 3 where best laps count and 1 elsewhere. SPB attack adds 4 when
	// newgametype is 0, which makes 7 or 5.
	modeattacking = HasBestLap() ? 3 : 1;
	if (SpbAttack() && levellist.newgametype == 0)
		modeattacking |= 4;
	CON_ToggleOff();
	cht_debug = 0;
	if (demo.playback)
		G_StopDemo();
	PrepareLocalRound(0);
	SV_StartSinglePlayerServer(levellist.newgametype, false);

	// The run's own replay: recorded with "autorecord", else an old one goes.
	const std::string last = G_AttackReplayPath(ChosenMap(), Character(), SpbAttack(), "last");
	if (last.empty())
		CONS_Printf("This run is not recorded.\n");
	else if (cv_autorecord.value)
	{
		// G_RecordDemo gets the path without its last four characters, so a path of 30 is passed
		// as its first 26. ReplayPath("last") builds its path from the same arguments, which ties
		// the recording to the Replay Last row.
		G_RecordDemo(last.substr(0, last.size() - 4).c_str());
		demo.named = true; // the level start keeps it, not a round replay of its own
	}
	else
	{
		std::error_code error;
		std::filesystem::remove(last, error);
	}

	// The screen to return to and a copy of the level list are saved before the menus close. The
	// map change follows once these and the recording are set up.
	restoreMenu = &PLAY_TimeAttackDef;
	restorelevellist = levellist;
	CloseMenusForRound();
	D_MapChange(ChosenMap(), levellist.newgametype, SpbAttack(), true, 1, false, false);
	if (levellist.choosemap >= 0)
		G_UpdateTimeStickerMedals(static_cast<uint16_t>(levellist.choosemap), true);
}

// Runs as the answer to the yes/no message, or directly from M_SetGuestReplay. An answer other
// than 1 leaves the guest replay as it was.
void M_WriteGuestReplay(int32_t answer)
{
	if (answer != 1)
		return;
	const std::string guest = GuestPath();
	if (guest.empty())
		return;
	uint8_t *bytes = nullptr;
	std::size_t size = 0;
	if (TA_GuestReplay_Str)
	{
		// The source is read whole before the old guest is removed, so if it has vanished the
		// message appears and the guest survives. For a deletion bytes stays null, which skips the
		// write further down.
		const std::string source = ReplayPath(TA_GuestReplay_Str);
		size = source.empty() ? 0 : FIL_ReadFile(source.c_str(), &bytes);
		if (!bytes)
		{
			M_StartMessage("Guest Replay", "Replay to copy no longer exists!");
			return;
		}
	}
	std::error_code error;
	std::filesystem::remove(guest, error);
	if (bytes)
		FIL_WriteFile(guest.c_str(), bytes, size);
	Z_Free(bytes);
	// The files have just changed, so the rows are worked out again before the main screen opens;
	// a deletion may have taken away the Guest row.
	M_PrepareTimeAttack(0);
	M_SetupNextMenu(&PLAY_TimeAttackDef, true);
}

void M_ResetTimeAttack()
{
	timeattackmenu = {};
	TA_GuestReplay_Str = nullptr;
	M_ResetScreen(PLAY_TimeAttackDef, &PLAY_LevelSelectDef);
	M_ResetScreen(PLAY_TAReplayDef, &PLAY_TimeAttackDef);
	M_ResetScreen(PLAY_TAReplayGuestDef, &PLAY_TimeAttackDef);
	M_ResetScreen(PLAY_TAGhostsDef, &PLAY_TimeAttackDef);
	// The tune and background the level list gave them on opening.
	PLAY_TimeAttackDef.music = PLAY_TAReplayDef.music = nullptr;
	PLAY_TimeAttackDef.backgroundroutine = PLAY_TAReplayDef.backgroundroutine = nullptr;
	// Copying the constant tables back undoes the shown and hidden rows, the SPB heading and the
	// names set by M_SetTimeAttackPatch.
	PLAY_TimeAttack = kTimeAttackRows;
	PLAY_TAReplay = kReplayRowsStart;
	PLAY_TAReplayGuest = kGuestRowsStart;
	PLAY_TAGhosts = kGhostRowsStart;
}

void M_SetTimeAttackPatch(const char *patchname)
{
	for (menuitem_t &row : PLAY_TimeAttack)
		row.patchname = patchname;
	for (menuitem_t &row : PLAY_TAReplay)
		row.patchname = patchname;
}

namespace
{
constexpr int32_t kFontMenu = 1;
constexpr uint16_t kRedColour = 22;

// How far the screen has slid out or in: 240 pixels over a transition.
int32_t Slide()
{
	// The fraction is fixed point with 65536 as one, so halfway through, at 32768, the result is
	// 120.
	return menudraw::TransitionRuns() ? FixedMul(240, menudraw::TransitionFrac()) : 0;
}

// The left picture slides with the cup and level lists when one side of the
// transition is one of them.
int32_t PictureX(int32_t c)
{
	if (!menudraw::TransitionRuns())
		return 76;
	const auto list = [](const menudef_t *m) { return m == &PLAY_CupSelectDef || m == &PLAY_LevelSelectDef; };
	// The two sides differ when exactly one of them is a list, and then the picture moves left by
	// c: at c = 120 it goes from 76 to -44. Between two lists, or two other screens, it stays put.
	return list(menutransition.from) != list(menutransition.to) ? 76 - c : 76;
}

void CentredPatch(int32_t x, int32_t y, const char *name, uint32_t flags = 0)
{
	patch_t *patch = W_CachePatchName(name, ZT_CACHE);
	if (patch)
		menudraw::Patch(x - patch->width / 2, y - patch->height / 2, flags, patch);
}

void DrawLeftPicture(int32_t x, const mapheader_t &header)
{
	if (levellist.newgametype == 3)
	{
		CentredPatch(x, 73, "K_TEASR2", V_50TRANS);
		CentredPatch(x, 185, "K_TEASR4", V_50TRANS);
		CentredPatch(x, 129, "K_TEASR3");
		return;
	}
	if (levellist.newgametype == 2)
	{
		// w falls from 420 to 0 and rises again every 84 ticks, fading two pictures into each
		// other. At tick 0 K_FINB04 stands alone. At tick 21 w is 210 and the level 10 - 105 / 21
		// = 5, so it lies half transparent over K_FINB05. At tick 42 w is 0 and K_FINB05 is alone.
		const int32_t w = 10 * std::abs(static_cast<int32_t>(timeattackmenu.ticker % 84) - 42);
		if (w < 420)
			CentredPatch(x, 130, "K_FINB05");
		if (w >= 42)
		{
			const int32_t level = 10 - (w / 2) / 21; // 90% at 42, opaque at 420
			CentredPatch(x, 130, "K_FINB04", static_cast<uint32_t>(level) << V_ALPHASHIFT);
		}
		return;
	}
	if (header.minimap)
		menudraw::Patch(x - header.minimap->width / 2, 130 - header.minimap->height / 2, 0, header.minimap);
}

void RightText(int32_t right, int32_t y, uint32_t flags, const char *text)
{
	menudraw::Text(right - menudraw::TextWidth(flags, kFontMenu, text), y, flags, kFontMenu, text);
}

// The records of the chosen map; the rows start below them.
void DrawRecords(int32_t c, const mapheader_t &header)
{
	const maprecord_t &record = header.records;
	const bool spb = SpbAttack();
	// Without a lap record the best time moves up from 112 to 97. The button prompt and the SPB
	// badge are placed from liney, so they move with it.
	int32_t liney = 97;
	if (HasBestLap())
	{
		RightText(c + 292, 82, V_ORANGEMAP, "BEST LAP:");
		K_drawZudaTimestamp(spb ? record.spbattack_bestlap : record.timeattack_bestlap, c + 162, 88, 0, 2);
		liney = 112;
	}
	RightText(c + 292, liney, V_ORANGEMAP, "BEST TIME:");
	K_drawZudaTimestamp(spb ? record.spbattack_besttime : record.timeattack_besttime, c + 162, liney + 6, 0, 1);
	if (M_EncoreAttackTogglePermitted())
		yrvo::Draw::Chain(static_cast<float>(c + 197), static_cast<float>(liney - 3)).button(yrvo::Draw::Button::r);
	// While spbflicker runs down from 5, the badge is left out on odd ticks, which makes it blink
	// after a switch.
	if (spb && !(timeattackmenu.spbflicker > 0 && (timeattackmenu.ticker & 1)))
		menudraw::Patch(c + 169, liney - 1, 0, "K_SPBATK", R_GetTranslationColormap(TC_DEFAULT, kRedColour, GTC_CACHE));
}

const char *Ordinal(uint32_t index)
{
	static constexpr const char *kSuffix[] = {"st", "nd", "rd"};
	return index < 3 ? kSuffix[index] : "th";
}

// The value line of a row: a setting's text, or the staff ghost chosen.
std::string ValueText(const menuitem_t &item, const mapheader_t &header)
{
	if ((item.status & MIK_MASK) == MIK_CVAR)
		return item.action.cvar && item.action.cvar->string ? item.action.cvar->string : "";
	// The setting counts from 0 and the text from 1, so value 0 reads "1st - " and the ghost's
	// name. The print is limited to the size of the name array, so a name that fills it without a
	// terminator is not read past its end.
	const uint32_t k = static_cast<uint32_t>(std::max(cv_dummystaff.value, 0));
	char text[64];
	if (k >= header.staffghostcount)
		std::snprintf(text, sizeof text, "%u - Invalid ID", k + 1);
	else if (!header.staffghosts[k])
		std::snprintf(text, sizeof text, "%u - Invalid brief", k + 1);
	else
		std::snprintf(text, sizeof text, "%u%s - %.*s", k + 1, Ordinal(k),
			static_cast<int>(sizeof header.staffghosts[k]->name), header.staffghosts[k]->name);
	return text;
}

// One selectable row at y; returns how far the next row goes down.
int32_t DrawTextRow(int32_t c, int32_t y, int16_t row, const mapheader_t &header)
{
	const menuitem_t &item = currentMenu->items[row];
	const bool selected = row == itemOn;
	const uint32_t flags = selected ? uint32_t{V_AQUAMAP} : 0u;
	const bool last = row == currentMenu->itemcount - 1;
	// The last row, Start or Back, ends at the right edge, c + 304; the others begin at c + 165.
	const int32_t x = last ? c + 304 - menudraw::TextWidth(flags, kFontMenu, item.text) : c + 165;
	menudraw::Text(x, y, flags, kFontMenu, item.text);
	if (selected)
		menudraw::Patch(x - 24 - static_cast<int32_t>((I_GetTime() / 8) & 1), y, 0, "M_CURSOR");
	const uint16_t kind = item.status & MIK_MASK;
	if (kind != MIK_CVAR && kind != MIK_ARROWS)
		return 10;
	const std::string value = ValueText(item, header);
	menudraw::Text(c + 177, y + 10, flags, kFontMenu, value.c_str());
	// With a single staff ghost there is nothing to step through, so its row gets no arrows.
	const bool arrows = kind == MIK_CVAR || header.staffghostcount > 1;
	if (selected && arrows)
	{
		const int32_t wobble = skullAnimCounter / 5;
		menudraw::Text(c + 167 - wobble, y + 10, flags, kFontMenu, "\x1C");
		menudraw::Text(c + 177 + menudraw::TextWidth(flags, kFontMenu, value.c_str()) + 2 + wobble, y + 10, flags,
			kFontMenu, "\x1D");
	}
	return 20;
}
} // namespace

// The chosen map's block and picture, its records on the main screen, and the
// rows of the screen shown.
void M_DrawTimeAttack()
{
	const int32_t c = Slide();
	menudraw::Patch(c + 149, 70, 0, "BESTTIME");
	const mapheader_t *header = ChosenHeader();
	if (!header)
	{
		RightText(c + 292, 140, 0, "No map!?");
		return;
	}
	DrawLeftPicture(PictureX(c), *header);
	const bool main = currentMenu == &PLAY_TimeAttackDef;
	if (main)
		DrawRecords(c, *header);
	M_DrawLevelSelectBlock(0, 2, static_cast<uint16_t>(levellist.choosemap), true);

	// The main screen leaves room for the records above its rows. With Replay and Guest hidden
	// there, Ghosts is drawn at 140, the gap takes 150 and Start lands at 160.
	int32_t y = main ? 140 : 80;
	for (int16_t row = 0; row < currentMenu->itemcount; row++)
	{
		const menuitem_t &item = currentMenu->items[row];
		const uint16_t display = item.status & MID_MASK;
		if (!item.text || (display != MID_TEXT && display != MID_HEADER))
			continue;
		if (display == MID_TEXT)
			y += DrawTextRow(c, y, row, *header);
		else
		{
			if (item.text[0] != '?') // "?" is a gap between groups
				menudraw::Text(c + 165, y, V_ORANGEMAP, kFontMenu, item.text);
			y += 10;
		}
	}
}
