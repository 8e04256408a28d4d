// The settings pages of the options: game rules for the following races and
// battles, the HUD and chat box, hosting a server, and the data pages for
// video recording, replays and add-on handling. Every row is a console
// variable stepped by the generic option handling.
#include <iterator>

#include "console/cvar_table.h"
#include "game/m_cond.h"
#include "menus/k_menu.h"
#include "menus/k_menu_screens.h"

namespace
{
// Builds eight option pages from static row tables and offers them as global menudef_t objects.
// Small helpers make the rows, Page wraps a table into a constant page, and each global starts as
// a copy of its constant. Two tables stay writable because one row in each follows an unlock: open
// hooks set that row's status, and M_ResetRulePages gives it a fixed value again along with fresh
// page copies. The pages refer to one another by address, through submenu rows and parent
// pointers, so a reset overwrites the globals in place.
constexpr uint16_t kSetting = MIK_CVAR | MID_TEXT, kTextSetting = MIK_CVAR | MCV_TEXT | MID_TEXT;
constexpr uint16_t kBar = MIK_CVAR | MCV_SLIDER | MID_TEXT, kSubmenu = MIK_SUBMENU | MID_TEXT;
constexpr uint16_t kSpacer = MIK_SPACER, kHeader = MIK_SPACER | MID_HEADER, kGap = MIK_SPACER | MID_JUMP;
constexpr uint16_t kHiddenSetting = MIK_SPACER | MID_GRAYPATCH; // a blank line without a picture
// Positions counted from 0 in gameplayRows and dataAdvancedRows. Headers and spacers count too, so
// inserting a row above either target means changing its number here, or the unlock would act on
// another row.
constexpr int32_t kEncoreRow = 3, kAddonsRow = 0;

// Any status passed in must contain MIK_CVAR, since the action slot holds a variable pointer. The
// three used here differ only in the extra flag for text entry or a slider.
constexpr menuitem_t Setting(const char *text, const char *tooltip, consvar_t *cv, uint16_t status = kSetting)
{
	return menuitem_t{status, text, tooltip, nullptr, cv, 0, 0};
}
constexpr menuitem_t Header(const char *text)
{
	return menuitem_t{kHeader, text, nullptr, nullptr, menuaction_t{}, 0, 0};
}
// The action is value-initialised, so a spacer or gap carries no variable or screen.
constexpr menuitem_t Spacer(uint16_t status = kSpacer)
{
	return menuitem_t{status, nullptr, nullptr, nullptr, menuaction_t{}, 0, 0};
}
// Takes the address of the target screen, which may be defined further down; only its declaration
// is needed at this point.
constexpr menuitem_t Submenu(const char *text, const char *tooltip, menudef_t *screen)
{
	return menuitem_t{kSubmenu, text, tooltip, nullptr, screen, 0, 0};
}

// Not const, because M_ShowEncoreRow rewrites the status of the Encore row. The page keeps a
// pointer to this array, so such a change shows without rebuilding the page.
menuitem_t gameplayRows[] = {
	Header("Race..."),
	Setting("Game Speed", "Gear for the next map.", &cv_kartspeed),
	Setting("Frantic Items", "Make item odds crazier with more powerful items!", &cv_kartfrantic),
	Setting("Encore Mode", "Play in Encore Mode next map.", &cv_kartencore),
	Setting("Exit Countdown", "How long players have to finish after 1st place finishes.", &cv_countdowntime),
	Setting("Last Place Explodes", "Once the standings are complete, give the race an explosive finish!",
		&cv_karteliminatelast),
	Header("Battle..."),
	Setting("Time Limit", "Time limit for Battle rounds.", &cv_timelimit),
	Setting("Point Limit", "How many strikes it takes to win a Battle.", &cv_pointlimit),
	Setting("Starting Bumpers", "How many bumpers players start with in Battle.", &cv_kartbumpers),
	Spacer(kGap),
	Submenu("Random Item Toggles...", "Which items appear in your games.", &OPTIONS_GameplayItemsDef),
};

// Labels and variable names do not always match: the FPS row drives cv_ticrate. Go by the pointer
// when tracing a setting.
const menuitem_t hudRows[] = {
	Setting("Show HUD (F3)", "Toggles the Heads-Up display. Great for taking screenshots!", &cv_showhud),
	Spacer(),
	Setting("Speedometer", "Choose which speed unit to display on the speedometer.", &cv_kartspeedometer),
	Spacer(),
	Setting("Show FPS", "Displays the framerate in the lower right corner of the screen.", &cv_ticrate),
	Setting("Show \"FOCUS LOST\"", "Displays \"FOCUS LOST\" when the game cannot accept inputs.", &cv_showfocuslost),
	Spacer(),
	Submenu("Online Chat Options...", "Visual options for the online chat box.", &OPTIONS_HUDOnlineDef),
};

// Width and height use the slider status, while the other settings here keep the plain one. The
// tint row changes cons_backcolor, not a variable with chat in its name.
const menuitem_t hudOnlineRows[] = {
	Setting("Show Chat", "Show chat by default or keep it hidden until you open it.", &cv_consolechat),
	Spacer(),
	Setting("Chat Box Tint", "Change the background color of the chat box.", &cons_backcolor),
	Setting("Chat Box Width", "Change the width of the Chat Box.", &cv_chatwidth, kBar),
	Setting("Chat Box Height", "Change the height of the Chat Box.", &cv_chatheight, kBar),
	Spacer(),
	Setting("Message Fadeout Time (s)", "How long chat messages stay displayed with the chat closed.", &cv_chattime),
	Setting("Message Fadeout Tint", "Shows the tint for new chat messages when the box is closed.", &cv_chatbacktint),
};

// Name and contact are free text and need kTextSetting; the remaining settings use the default
// status. The table holds no limits or defaults, so those have to be looked up with the variables
// themselves.
const menuitem_t serverRows[] = {
	Header("Advertising..."),
	Setting("Server Name", "Name of your server.", &cv_servername, kTextSetting),
	Setting("Server Contact", "How you should be contacted for Master Server moderation.", &cv_server_contact,
		kTextSetting),
	Setting("Advertise", "Display your server in the Browser for other players to join.", &cv_advertise),
	Header("Players..."),
	Setting("Maximum Players", "How many players can play at once.", &cv_maxplayers),
	Setting("Maximum Connections", "How many players & spectators can connect to the server.", &cv_maxconnections),
	Setting("CPU Level", "Bots can fill unused slots. How strong should they be?", &cv_kartbot),
	Setting("Use PWR.LV", "Should players should be rated on their performance?", &cv_kartusepwrlv),
	Setting("Antigrief Timer (seconds)", "How long can players stop progressing before they're removed?",
		&cv_antigrief),
	Header("Progression..."),
	Setting("Intermission", "How long to stay on the result screen.", &cv_inttime),
	Setting("Map Progression", "How the next map is chosen.", &cv_advancemap),
	Setting("Vote Timer", "How long players have to vote.", &cv_votetime),
	Header("Permissions..."),
	Setting("Allow Joining", "Let players connect to your server.", &cv_allownewplayer),
	Setting("Allow Downloads", "Let players download missing files from your server.", &cv_downloading),
	Setting("Pause Permissions", "Who is allowed to pause the game?", &cv_pause),
	Header("Chat..."),
	Setting("Mute Chat", "Prevent everyone but admins from sending chat messages.", &cv_mute),
	Setting("Chat Spam Protection", "Prevent too many messages from a single player.", &cv_chatspamprotection),
	Setting("Rounds Needed To Chat",
		"How many rounds players must complete before they can chat. Good vs. ban evaders.", &cv_gamestochat),
	Spacer(kGap),
	Submenu("Advanced...", "Advanced options. Be careful when messing with these!", &OPTIONS_ServerAdvancedDef),
};

// Units change from row to row: the delay limit is in tics, but the time a player may stay above
// it is in seconds. Nothing here converts values, so a label must name the unit its variable
// really uses.
const menuitem_t serverAdvancedRows[] = {
	Header("Master Server"),
	Setting("Server Browser Address", "Default is https://ms.quelvarine.net/ms/api", &cv_masterserver, kTextSetting),
	Setting("Debug Log", "Save technical info about communication with the Master Server.", &cv_masterserver_debug),
	Header("Network Connection"),
	Setting("Resynch. Attempts", "How many times to attempt sending data to desynchronized players.",
		&cv_resynchattempts),
	Setting("Delay Limit (tics)", "Players above the delay limit will get kicked from the server.", &cv_maxping),
	Setting("Delay Timeout (seconds)", "Players must be above the delay limit for this long before being kicked.",
		&cv_pingtimeout),
	Setting("Connection Timeout (tics)", "Players not giving any network activity for this long are kicked.",
		&cv_nettimeout),
	Setting("Join Timeout (tics)", "Players taking too long to join are kicked.", &cv_jointimeout),
	Header("Addon Downloading"),
	Setting("Max File Transfer", "Maximum size of each file that joining players may download. (KB)", &cv_maxsend),
	Setting("File Transfer Speed", "File transfer packet rate. Larger values send more data.", &cv_downloadspeed),
	Header("Logging"),
	Setting("Log Joiner IPs", "Shows the IP address of connecting players as they join.", &cv_showjoinaddress),
	Setting("Log Resynch", "Shows which players need resynchronization.", &cv_blamecfail),
	Setting("Log Transfers", "Shows when players are downloading files from you.", &cv_noticedownload),
};

// Writable for the sake of its first row, whose status OpenDataAdvanced sets. That row has no
// tooltip, so the pointer is null.
menuitem_t dataAdvancedRows[] = {
	Submenu("Addons...", nullptr, &OPTIONS_DataAdvancedAddonDef),
	Spacer(),
	Header("Replays (Advanced)..."),
	Setting("Net Consistency Quality", "For filesize, how often do we write position data in online replays?",
		&cv_netdemosyncquality),
};

// The first group governs how files are identified and listed, the second how a search by name
// matches them.
const menuitem_t dataAddonRows[] = {
	Header("Addon List"),
	Setting("Identify Addons via", "Set whether to consider the extension or contents of a file.", &cv_addons_md5),
	Setting("Show Unsupported Files", "Sets whether non-addon files should be shown.", &cv_addons_showall),
	Header("Addon Search"),
	Setting("Matching", "Set where to check for the text pattern when looking up addons via name.",
		&cv_addons_search_type),
	Setting("Case Sensitivity", "Set whether to consider the case when searching for addons..", &cv_addons_search_case),
};

// Despite the name, these rows cover video only: limits, picture and sound for WebM recording,
// then the format for lossless recording.
const menuitem_t dataScreenshotRows[] = {
	Header("WebM Recording (F9)"),
	Setting("Max. Duration (s)", "Automatically stop recording after this much time.", &cv_movie_duration),
	Setting("Max. File Size (MB)", "Automatically stop recording when the video file reaches this size.",
		&cv_movie_size),
	Spacer(),
	Setting("Real-Time Data", "If enabled, shows fps, duration and filesize of recording in real-time.",
		&cv_movie_showfps),
	Spacer(),
	Setting("Resolution", "Video resolution.", &cv_movie_resolution),
	Setting("Max. FPS", "Video framerate.", &cv_movie_fps),
	Setting("Record Audio", "Record audio.", &cv_movie_sound),
	Header("Lossless Recording (F10)"),
	Setting("Recording Format", "Which file format will lossless recordings use?", &cv_lossless_recorder),
};

// Encore is offered once it is unlocked here; the hub applies the server's table.
void OpenGameplay()
{
	// Evaluated whenever the hook runs, so an unlock gained in the meantime appears the next time
	// the page is opened.
	M_ShowEncoreRow(M_SecretUnlocked(SECRET_ENCORE, true));
}

void OpenDataAdvanced()
{
	// While locked, the row turns into a spacer but keeps its text and target screen, so restoring
	// the status is enough to bring the submenu back. The table keeps its length either way.
	dataAdvancedRows[kAddonsRow].status = M_SecretUnlocked(SECRET_ADDONS, true) ? kSubmenu : kSpacer;
}

// The row count is deduced from the array, so it follows the table when rows are added: hudRows
// has 8 entries and yields 8. Passing a pointer instead of an array would not compile. Pages
// without an open hook get null.
template <size_t N>
constexpr menudef_t Page(const menuitem_t (&rows)[N], int16_t y, int16_t colour, menudef_t *previous,
	void (*open)() = nullptr)
{
	return menudef_t{static_cast<int16_t>(N), previous, 0, rows, 48, y, colour, 0, 0, nullptr, 2, 5,
		M_DrawGenericOptions, M_DrawOptionsCogs, M_OptionsTick, open, nullptr, nullptr};
}

// The pages as the program starts them; the hub and the submenus change their parents, rows and tunes.
constexpr menudef_t kGameplayPage = Page(gameplayRows, 80, 26, nullptr, OpenGameplay);
// Each fixed parent is the page whose submenu row leads here or the hub above it, so Back retraces
// the way in. Gameplay and server start with a null parent instead.
constexpr menudef_t kHudPage = Page(hudRows, 80, 29, &OPTIONS_MainDef);
constexpr menudef_t kHudOnlinePage = Page(hudOnlineRows, 80, 29, &OPTIONS_HUDDef);
constexpr menudef_t kServerPage = Page(serverRows, 70, 90, nullptr);
// The parent is the global page, not its constant, because the constants only serve as sources for
// copying.
constexpr menudef_t kServerAdvancedPage = Page(serverAdvancedRows, 70, 90, &OPTIONS_ServerDef);
constexpr menudef_t kDataAdvancedPage = Page(dataAdvancedRows, 80, 84, &OPTIONS_DataDef, OpenDataAdvanced);
constexpr menudef_t kDataAddonPage = Page(dataAddonRows, 80, 84, &OPTIONS_DataAdvancedDef);
constexpr menudef_t kDataScreenshotPage = Page(dataScreenshotRows, 80, 84, &OPTIONS_DataDef);
} // namespace

// The live, changeable pages. Rows and parents elsewhere hold their addresses, so code may alter
// their contents but must keep using these same objects.
menudef_t OPTIONS_GameplayDef = kGameplayPage;
menudef_t OPTIONS_HUDDef = kHudPage;
menudef_t OPTIONS_HUDOnlineDef = kHudOnlinePage;
menudef_t OPTIONS_ServerDef = kServerPage;
menudef_t OPTIONS_ServerAdvancedDef = kServerAdvancedPage;
menudef_t OPTIONS_DataAdvancedDef = kDataAdvancedPage;
menudef_t OPTIONS_DataAdvancedAddonDef = kDataAddonPage;
menudef_t OPTIONS_DataScreenshotDef = kDataScreenshotPage;

void M_ResetRulePages()
{
	// Assignment copies the whole definition, which undoes a changed parent, row pointer or tune
	// in one go, while pointers to the page stay valid.
	OPTIONS_GameplayDef = kGameplayPage;
	OPTIONS_HUDDef = kHudPage;
	OPTIONS_HUDOnlineDef = kHudOnlinePage;
	OPTIONS_ServerDef = kServerPage;
	OPTIONS_ServerAdvancedDef = kServerAdvancedPage;
	OPTIONS_DataAdvancedDef = kDataAdvancedPage;
	OPTIONS_DataAdvancedAddonDef = kDataAddonPage;
	OPTIONS_DataScreenshotDef = kDataScreenshotPage;
	// The page copies hold only pointers to their rows, so changed row statuses survive the
	// assignments above and need resetting separately.
	dataAdvancedRows[kAddonsRow].status = kSubmenu;
	// Leaves the Encore row blank, although its table entry starts out as a normal setting. It
	// returns once OpenGameplay or another caller passes true.
	M_ShowEncoreRow(false);
}

void M_ShowEncoreRow(bool unlocked)
{
	// Only the status changes. The row keeps its place, text and variable, so the rows below do
	// not move, kEncoreRow stays right and the setting can be shown again. Hiding it does not
	// alter the value of cv_kartencore.
	gameplayRows[kEncoreRow].status = unlocked ? kSetting : kHiddenSetting;
}
