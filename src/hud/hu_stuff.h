// HUD messages: chat and centre messages.
#pragma once

#include "hud/hu_songcredit.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "math/m_fixed.h"
#include "screen/v_video.h"

struct inputevent_t;

struct player_t;

// The centre echo: its text (lines end with a backslash), tics left, duration
// in tics and draw flags.
extern std::string cechotext;
extern int32_t cechotimer, cechoduration, cechoflags;
constexpr std::size_t HU_ECHOTEXT = 1023;
// Shows text in the centre of every view ("\\" ends a line), written to the log too.
void HU_DoCEcho(const char *text);
// The same without the log line.
void HU_StartCEcho(const char *text);
// Adds a line to the chat log and the mini chat, with the chat sound when asked.
void HU_AddChatText(const char *text, bool playsound);
void HU_SetCEchoFlags(int32_t flags);
void HU_SetCEchoDuration(int32_t seconds);

// The title-card echoes: 0 for every view, 1-4 for the local party's views.
struct tcecho_t
{
	std::string text;
	uint32_t start = 0;
	int32_t duration = 0;
};
constexpr int32_t NUM_TCECHOS = 5;
extern tcecho_t g_tcecho[NUM_TCECHOS];
// Shows big lettering for a player's view (null: every view) for duration
// tics (0: the text's length + 210); a running echo stays unless interrupt.
void HU_DoTitlecardCEchoForDuration(player_t *player, const char *text, bool interrupt, int32_t duration);
void HU_DoTitlecardCEcho(player_t *player, const char *text, bool interrupt);
bool HU_TitlecardCEchoRunning(int32_t index);
void HU_DrawTitlecardCEcho(int32_t index);
// Where an echo of that many lines starts, its line step and letter size.
struct EchoPlacement
{
	int32_t x, y, step;
	bool small;
};
EchoPlacement HU_TitlecardCEchoPlacement(int32_t index, int32_t lines);
// Both echoes cleared, their settings back.
void HU_ResetEchoes();
// Set while the game state is downloaded again ("Resynching").
extern bool hu_redownloadinggamestate;
// At a player's spawn: nothing to do.
void HU_Start();

// Set when a key went into text input (console or chat) since the last
// command was built: that command carries the typing flag.
extern bool hu_keystrokes;

// True while the rankings screen is shown.
extern bool hu_showscores;
// The rankings screen's facts: its title and the two columns (label over
// value; an empty label draws nothing).
struct hu_scorecolumn_t
{
	std::string label, value;
};
struct hu_scoresheet_t
{
	std::string title;
	hu_scorecolumn_t left, right;
};
hu_scoresheet_t HU_ScoresSheet();
// The rankings' standings: the players racing with a kart, by position (ties
// by slot), with their laps, finish times or scores.
struct standingsdata_t;
void HU_FillScoresStandings(standingsdata_t *data);
// The spectators' names along the bottom at a level time, each with its x; a
// name past the left edge has lost its first characters.
struct hu_spectatorname_t
{
	int32_t x;
	std::string name;
};
std::vector<hu_spectatorname_t> HU_SpectatorStrip(uint32_t time);
// Draws the rankings screen.
void HU_DrawRankings();
// True while the chat input line is open.
extern bool chat_on;
// Maps a character (below 128) to the one the same key types with Shift held.
extern const char *const shiftxform;

// Clears the centred message.
void HU_ClearCEcho();
// Clears the title-card message.
void HU_ClearTitlecardCEcho();
// Loads the fonts' glyphs and the shared heads-up pictures (nothing on a
// dedicated server); again after add-ons load, which replace what they hold.
void HU_LoadGraphics();
// Takes a key for the chat line; true when taken.
bool HU_Responder(inputevent_t *ev);
// Advances the HUD by one tic.
void HU_Ticker();
// Draws the chat and the messages.
void HU_Drawer();
// Erases what the HUD drew outside the views.
void HU_Erase();
// Advances the automap by one tic.
void AM_Ticker();
// Takes a key for the automap (opening it with Tab in developer mode); true when taken.
bool AM_Responder(inputevent_t *ev);
// Draws the open automap.
void AM_Drawer();
// Closes the automap.
void AM_Stop();

// True while the automap is open.
extern bool automapactive;

// Starts the HUD: the placeholder picture "MISSING" first (fatal when no
// archive has it), the fonts on a machine with a screen, then HU_LoadGraphics.
void HU_Init();

struct patch_t;
// Loads the picture named by format into *slot (slot may be null: the picture
// is only returned) and returns the slot's picture. While an add-on batch is
// being set up only its files are searched, newest first, and a name none of
// them has leaves the slot as it was; otherwise a missing name gives a
// required slot missingpat and leaves an optional one as it was.
patch_t *HU_UpdateOrBlankPatch(patch_t **slot, bool required, const char *format, ...)
	__attribute__((format(printf, 3, 4)));

// A registered font: its glyph table (entry i is character start + i, null
// for a glyph no archive has), the lump prefix and, in the low 2 bits of
// settings, how many digits of the character code follow the prefix.
struct hufont_t
{
	font_t font;
	char prefix[9];
	uint8_t settings;
};
constexpr int32_t MAX_FONTS = 32;
// The registered fonts, numbered in registration order.
extern hufont_t fontv[MAX_FONTS];
extern int32_t fontc;
// Registers a copy of spec with an empty glyph table: its number, or -1 when
// MAX_FONTS are registered (nothing changes then).
int32_t Font_DumbRegister(const hufont_t &spec);
// The same, then loads the new font's glyphs.
int32_t Font_Register(const hufont_t &spec);
// Loads the glyphs of every registered font as optional pictures.
void Font_Load();
// Registers the game's HU_FONTS fonts in their fixed numbering.
void HU_RegisterFonts();
// The game's fonts.
constexpr int32_t HU_FONTS = 25;
// Registered font fontno; null outside the table.
const font_t *HU_Font(int32_t fontno);
// Forgets the registered fonts and the loaded pictures; the next use
// registers and loads them again.
void HU_ResetFonts();

// The slash of the frame-rate counter ("FRAMESL").
patch_t *HU_FrameSlash();
// The pictures of a level without a thumbnail ("BLANKLVL") and of no level ("M_NOLVL").
patch_t *HU_BlankLevelPatch();
patch_t *HU_NoLevelPatch();
// The picture of a level not yet visited, one of four frames (frame taken modulo 4).
patch_t *HU_UnvisitedLevelPatch(uint32_t frame);

// The HUD's blink counter, 0-7, one step a tic.
extern int32_t hu_tick;
// The HUD as at start-up: the blink counter at 0, the fonts and pictures
// forgotten, chat, key display and automap closed, the centre message's
// settings and the status display's fades back.
void HU_Reset();
// The border erase's remembered counts as at start-up.
void HU_ResetBorderErase();
// A player's connection figures at fixed x, y: the bar graphic of the ping
// (over a box coloured by the packet loss), and the larger of ping and
// mindelay (tics) as a number below the graphic (side 0), right of it
// (positive) or left of it (negative), in tics or, with "pingmeasurement",
// milliseconds.
void HU_drawPing(fixed16_t x, fixed16_t y, uint32_t ping, uint32_t mindelay, uint32_t packetloss, uint32_t flags,
	int8_t side);
// The small ping meter of the race HUD at whole pixels x, y: "MPING1" to
// "MPING5" by the ping, or "MPINGL" when the delay is the local one; snapped
// right, x counts from the view's right edge less the meter's width.
void HU_drawMiniPing(int32_t x, int32_t y, uint32_t ping, uint32_t mindelay, uint32_t flags);
