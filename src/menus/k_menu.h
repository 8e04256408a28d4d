// The menu framework: screens as static tables of rows, the engine that moves
// a cursor over them, per-player menu commands, the message box and text entry.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct consvar_t;
struct inputevent_t;
struct menudef_t;

// ---------------------------------------------------------------- rows

// Row kind, status & MIK_MASK.
constexpr uint16_t MIK_CALL = 0x0;    // confirm calls action(itemOn)
constexpr uint16_t MIK_ARROWS = 0x2;  // left 0, right 1, confirm 2, C -1
constexpr uint16_t MIK_HANDLER = 0x4; // action(-1) every tic the menu takes input
constexpr uint16_t MIK_SUBMENU = 0x6; // confirm enters the screen action
constexpr uint16_t MIK_CVAR = 0x8;    // steps the console variable action
constexpr uint16_t MIK_SPACER = 0xA;  // not selectable
constexpr uint16_t MIK_MASK = 0xE;

// Display type, status & MID_MASK, as the generic drawer reads it.
constexpr uint16_t MID_NONE = 0x00;
constexpr uint16_t MID_PATCH = 0x10;
constexpr uint16_t MID_TEXT = 0x20;
constexpr uint16_t MID_TEXTALT = 0x30;
constexpr uint16_t MID_JUMP = 0x40;
constexpr uint16_t MID_GAP = 0x50;
constexpr uint16_t MID_CAPTION = 0x60;
constexpr uint16_t MID_GRAYPATCH = 0x70;
constexpr uint16_t MID_HIDDEN = 0x80;
constexpr uint16_t MID_FADEDTEXTAT = 0x90;
constexpr uint16_t MID_FADEDTEXT = 0xA0;
constexpr uint16_t MID_HEADER = 0xB0;
constexpr uint16_t MID_LOCKED = 0xC0;
constexpr uint16_t MID_MASK = 0xF0;

// Row flags.
constexpr uint16_t MIF_CENTERED = 0x100;    // picture centred on the 320-wide screen
constexpr uint16_t MIF_NOTMODIFIED = 0x200; // call and submenu rows: refused in a modified game

// Console-variable subkind of MIK_CVAR rows, status & MCV_MASK.
constexpr uint16_t MCV_PLAIN = 0x000;
constexpr uint16_t MCV_SLIDER = 0x200;
constexpr uint16_t MCV_TEXT = 0x400;
constexpr uint16_t MCV_NOVALUE = 0x600;
constexpr uint16_t MCV_INTEGER = 0x800;
constexpr uint16_t MCV_HIDDENINTEGER = 0xA00;
constexpr uint16_t MCV_RESETONLEAVE = 0xC00;
constexpr uint16_t MCV_MASK = 0xE00;

// What a row acts on, by its kind.
union menuaction_t
{
	void (*routine)(int32_t choice);
	consvar_t *cvar;
	menudef_t *submenu;

	constexpr menuaction_t() : routine(nullptr) {}
	constexpr menuaction_t(void (*r)(int32_t)) : routine(r) {}
	constexpr menuaction_t(consvar_t *cv) : cvar(cv) {}
	constexpr menuaction_t(menudef_t *menu) : submenu(menu) {}
};

struct menuitem_t
{
	uint16_t status = {};
	const char *text = {};
	const char *tooltip = {};   // null: no tooltip strip
	const char *patchname = {}; // up to 8 characters
	menuaction_t action = {};
	int32_t argument1 = {};
	int32_t argument2 = {};
};

// ---------------------------------------------------------------- screens

// Screen flags.
constexpr uint16_t MENUF_SWAPAXES = 0x1; // the cursor moves left/right; up steps values right
constexpr uint16_t MENUF_SILENT = 0x2;   // no cursor, step, confirm or back sounds
constexpr uint16_t MENUF_NOWRAP = 0x4;   // the cursor stops at the ends
constexpr uint16_t MENUF_BGINGAME = 0x8; // the background is drawn over a game too

struct menudef_t
{
	int16_t itemcount = {};
	menudef_t *previous = {}; // null: Back closes the menu
	int16_t lastitem = {};    // the row the cursor returns to
	const menuitem_t *items = {};
	int16_t x = {}, y = {};
	int16_t param1 = {}, param2 = {};
	uint16_t flags = {};
	const char *music = {}; // a song, "." for silence, null for the menu music
	int16_t transitiongroup = {};
	int16_t transitiontics = {}; // 0: never starts a transition
	void (*drawroutine)() = nullptr;
	void (*backgroundroutine)() = nullptr;
	void (*tickroutine)() = nullptr;
	void (*openroutine)() = nullptr;
	bool (*closeroutine)() = nullptr;            // false refuses the change
	bool (*inputroutine)(int32_t key) = nullptr; // true: the input was taken
};

// ---------------------------------------------------------------- menu commands

// Menu buttons.
constexpr uint32_t MENUBTN_A = 0x001; // confirm
constexpr uint32_t MENUBTN_B = 0x002; // back
constexpr uint32_t MENUBTN_C = 0x004; // reset or extra
constexpr uint32_t MENUBTN_X = 0x008; // also back
constexpr uint32_t MENUBTN_Y = 0x010;
constexpr uint32_t MENUBTN_Z = 0x020;
constexpr uint32_t MENUBTN_L = 0x040;
constexpr uint32_t MENUBTN_R = 0x080;
constexpr uint32_t MENUBTN_START = 0x100;
constexpr uint32_t MENUBTN_SCREENSHOT = 0x200;
constexpr uint32_t MENUBTN_STARTMOVIE = 0x400;
constexpr uint32_t MENUBTN_STARTLOSSLESS = 0x800;

// One local player's menu input of this tic and the tic before.
struct menuplayercmd_t
{
	int8_t vertical = {};   // -1 up, +1 down
	int8_t horizontal = {}; // -1 left, +1 right
	uint32_t buttons = {};
	int8_t prevvertical = {}, prevhorizontal = {};
	uint32_t buttonsheld = {}; // the buttons of the tic before
	int16_t delay = {};        // tics before the menu reads this player again
	uint32_t delaycount = {};  // repeats since the inputs were released
};
constexpr int32_t MENUCMD_PLAYERS = 4;
extern menuplayercmd_t menucmd[MENUCMD_PLAYERS];
void M_ResetMenuCommands();

// Samples a local player's controls into menucmd (allowescape: Escape backs out too).
void M_UpdateMenuCMD(int32_t player, bool allowescape);
// Starts the repeat delay after an action: 6, 5, 4, 3, 2, 2, ... tics.
void M_SetMenuDelay(int32_t player);
// A button of the mask pressed this tic while none of the mask was down the tic before.
bool M_MenuButtonPressed(int32_t player, uint32_t mask);
bool M_MenuButtonHeld(int32_t player, uint32_t mask);
bool M_MenuConfirmPressed(int32_t player);
bool M_MenuConfirmHeld(int32_t player);
bool M_MenuBackPressed(int32_t player);
bool M_MenuBackHeld(int32_t player);
bool M_MenuExtraPressed(int32_t player);
bool M_MenuExtraHeld(int32_t player);

// ---------------------------------------------------------------- engine state

// The transition between two screens of one group: an outgoing phase counting
// tic up to from's transitiontics, then an incoming one counting down to 0.
struct menutransition_t
{
	int16_t tic = {};
	int16_t target = {};
	menudef_t *from = {};
	menudef_t *to = {};
	bool incoming = {};
};

extern menudef_t *currentMenu;
extern int16_t itemOn;
extern menudef_t *restoreMenu;   // reopened on the title; null for the main menu
extern bool menuwipe;            // the drawer finishes a wipe between screens
extern int32_t menuKey;          // the last key pressed (1-255), -1 for none
extern int16_t skullAnimCounter; // 8 down to 1, a step a tic
extern menutransition_t menutransition;

// The engine's input entry and tic.
bool M_Responder(inputevent_t *ev);
void M_Ticker();
// Enters a screen: with a transition or a fade in the menu-only state, unless notransition.
void M_SetupNextMenu(menudef_t *menu, bool notransition);
// Back: the previous screen, or closes the menu.
void M_GoBack(int32_t choice);
// A screen's cursor memory and Back target as the program starts them: the first row, previous.
void M_ResetScreen(menudef_t &screen, menudef_t *previous);
// Moves the cursor one selectable row; true when it moved (or came round).
bool M_NextOpt();
bool M_PrevOpt();
// True when the engine takes no input this tic (a transition, a wipe, a shortcut).
bool M_NoFurtherInput();
// The engine's private input gate back to open.
void M_ResetMenuEngine();
// Back on the title's profile screen: the cursor, no transition, wipe or screen to restore.
void M_ResetMenuNavigation();

// ---------------------------------------------------------------- console-variable rows

// Steps the variable of the row under the cursor: 0 left, 1 right, 2 confirm, -1 reset.
void M_ChangeCvar(int32_t choice);
// Steps a variable without asking.
void M_ChangeCvarDirect(int32_t choice, consvar_t *cv);
// Answer of the confirmation box: a yes steps the row's variable right.
void M_ChangeCvarResponse(int32_t answer);
// Query routine of text rows: stores a text into the row's variable; the variable's text.
const char *M_QueryCvarAction(const char *replace);

// ---------------------------------------------------------------- opening and closing

void M_StartControlPanel();
// Closes the menu; askclose asks the screen's closeroutine first.
void M_ClearMenus(bool callexitmenufunc);
void M_SelectableClearMenus(int32_t choice);
// Starts the music the current (or restored) screen asks for.
void M_PlayMenuJam();
void M_ValidateRestoreMenu();
menudef_t *M_SpecificMenuRestore(menudef_t *torestore);
// The one-time notice about the special stages' order; true when it opened.
bool M_ConsiderSealedSwapAlert();

// ---------------------------------------------------------------- message box

enum menumessagekind_t : int32_t
{
	MM_NOTHING = 0,
	MM_YESNO = 1,
};

struct menumessage_t
{
	bool active;
	uint8_t closing; // 3 when answered, counted down
	int32_t kind;
	const char *header;
	char message[256]; // word-wrapped
	int8_t fade;       // 1 to 9 opening, back to 0 closing
	int32_t width;
	int32_t height;
	uint16_t timer; // tics fully shown
	void (*routine)(int32_t answer);
	int32_t answer; // 1 confirm, 2 back on yes/no boxes
	const char *defaultlabel;
	const char *confirmlabel;
};
extern menumessage_t menumessage;
// Closes the box without its answer routine.
void M_ResetMessage();

void M_StartMessage(const char *header, const char *text, void (*routine)(int32_t) = nullptr, int32_t kind = MM_NOTHING,
	const char *confirmlabel = nullptr, const char *defaultlabel = nullptr);
void M_StopMessage(int32_t answer);
// One tic of the box with player 0's input.
void M_HandleMenuMessage();
// One tic without input; true while the box is fully shown and not closing.
bool M_MenuMessageTick();

// ---------------------------------------------------------------- text entry

struct menutyping_t
{
	bool active;
	bool closing;
	bool keyboardtyping; // a physical keyboard, no on-screen keyboard
	int8_t fade;         // to 9 typing, to 18 with the on-screen keyboard
	int8_t keyboardx, keyboardy;
	bool capslock;
	bool shift;
	const char *(*queryroutine)(const char *replace);
	menudef_t *dummymenu;
	uint32_t cachelen;
	char *cache; // cachelen + 1 bytes
};
extern menutyping_t menutyping;

constexpr int32_t VIRTUALKEYBOARD_ROWS = 5, VIRTUALKEYBOARD_COLUMNS = 12;
extern const int16_t virtualKeyboard[VIRTUALKEYBOARD_ROWS][VIRTUALKEYBOARD_COLUMNS];
extern const int16_t shift_virtualKeyboard[VIRTUALKEYBOARD_ROWS][VIRTUALKEYBOARD_COLUMNS];

void M_OpenVirtualKeyboard(uint32_t cachelen, const char *(*queryroutine)(const char *), menudef_t *dummymenu);
// One key of text entry (-1: the tic without a key); true when it took the key.
bool M_MenuTypingInput(int32_t key);
void M_SwitchVirtualKeyboard(bool gamepad);
// Applies one key to the text; true when the key was used.
bool M_ChangeStringCvar(int32_t key);
void M_AbortVirtualKeyboard();
// Ends text entry, freeing its text, and forgets the keyboard's cursor and case.
void M_ResetTyping();

// ---------------------------------------------------------------- drawing

void M_Drawer();
void M_DrawMenuBackground();
void M_PickMenuBGMap();
// 1: reset and pick a background map; 0: refresh with the slide; other: refresh only.
void M_UpdateMenuBGImage(int32_t mode);
void M_DrawExtrasBack();
void M_DrawMenuForeground();
void M_DrawMenuMessage();
// The text-entry box with the on-screen keyboard.
void M_DrawMenuTyping();

// (tics + frame fraction) / duration in 16.16; 1.0 once tics reach the duration.
fixed16_t M_TimeFrac(int32_t tics, int32_t duration);
fixed16_t M_ReverseTimeFrac(int32_t tics, int32_t duration);
fixed16_t M_DueFrac(uint32_t start, int32_t duration);
void M_DrawCursorHand(int32_t x, int32_t y);
void M_DrawUnderline(int32_t left, int32_t right, int32_t y);
void M_DrawTextBox(int32_t x, int32_t y, int32_t width, int32_t lines);
// A key drawn leftwards from *x; *x moves to its left edge.
void M_DrawMediocreKeyboardKey(const char *label, int32_t *x, int32_t y, bool pressed);
// Text with caret colour codes (^1 ... ) as the thin font draws it.
void M_DrawCaretString(int32_t x, int32_t y, const char *text, uint32_t flags);

// Generic screen drawers.
// The strip across the top with the selected row's tooltip.
void M_DrawMenuTooltip();
void M_DrawGenericMenu();
void M_DrawZudaGamemodeMenu();
void M_FlipZudaGamemodeMenu(bool flip);
void M_DrawHorizontalMenu();
void M_DrawMessageMenu();
void M_DrawImageDef();

// The title-menu background's state, for tests.
struct menubackground_t
{
	int16_t mapid;
	char imagename[9];
	fixed16_t imagescroll;
	fixed16_t text1scroll, text2scroll;
	uint32_t flipstart; // gm_flipStart
};
extern menubackground_t menubackground;
void M_ResetMenuBackground();
