/*
 * Turns key events into edits of the console's input line, commands to run and key bindings.
 * CON_Responder first passes a key down through key_down_gate, which handles the console key and,
 * while the console is not ready, the bindings; what is left goes to the cursor, delete, Ctrl or
 * plain key handlers. Those change the line through the CON_Input functions, which keep input_len,
 * input_cur and input_sel in step with the text. Enter hands the line to the command buffer and
 * moves on to the next slot of the history.
 */
#include "console/con_input.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>

#include <strings.h>

#include "console/command.h"
#include "console/cvar_table.h"
#include "console/con_display.h"
#include "console/console.h"
#include "console/con_hooks.h"
#include "core/inputevent.h"
#include "core/m_misc.h"
#include "core/platform_hooks.h"
#include "core/z_zone.h"

// A ring of lines: inputline is the slot being edited, the others are history. Slots are stepped
// with & (CON_INPUTLINES - 1), so the count must be a power of two.
char inputlines[CON_INPUTLINES][CON_MAXPROMPTCHARS];
int32_t inputline = 0;
int32_t inputhist = 0;
size_t input_len = 0;
size_t input_cur = 0;
// The selection's fixed end; the cursor is the other, and equal values mean nothing is selected.
size_t input_sel = 0;

char *bindtable[NUMINPUTS];
// The script flag of the line that made each binding, carried to what it runs.
static int32_t bindflags[NUMINPUTS];

// The prefix as typed when completion began, kept while the line itself shows a match. Empty means
// no completion is under way.
static char completion[80];
static int32_t skips, com_skips, var_skips, alias_skips;
// Set while the console key is held, so that repeated key-down events toggle only once.
static bool consdown = false;

static char *line()
{
	return inputlines[inputline];
}

static size_t jump_word(const char *text)
{
	return static_cast<size_t>(M_JumpWord(text));
}

static size_t jump_word_reverse(const char *text, size_t offset)
{
	return static_cast<size_t>(M_JumpWordReverse(text, static_cast<int32_t>(offset)));
}

static std::string clipboard_paste()
{
	const char *text = platform_hooks.clipboard_paste();
	return text ? text : "";
}

void CON_InputAddChar(char ch)
{
	std::lock_guard<std::recursive_mutex> lock(con_mutex);
	if (input_len >= CON_MAXPROMPTCHARS - 1)
		return;
	char *text = line();
	std::memmove(text + input_cur + 1, text + input_cur, input_len - input_cur);
	text[input_cur++] = ch;
	text[++input_len] = '\0';
	input_sel = input_cur;
}

void CON_InputAddString(const char *text)
{
	std::lock_guard<std::recursive_mutex> lock(con_mutex);
	const size_t length = std::strlen(text);
	// A string that does not fit with its terminator is refused whole, unlike in
	// CON_InputSetString, which cuts it.
	if (input_len + length >= CON_MAXPROMPTCHARS)
		return;
	char *edited = line();
	std::memmove(edited + input_cur + length, edited + input_cur, input_len - input_cur);
	std::memcpy(edited + input_cur, text, length);
	input_cur += length;
	input_len += length;
	edited[input_len] = '\0';
	input_sel = input_cur;
}

void CON_InputSetString(const char *text)
{
	std::lock_guard<std::recursive_mutex> lock(con_mutex);
	char *edited = line();
	// The line is wiped before text is read, so text must not point into it; the history functions
	// pass a copy.
	std::memset(edited, 0, CON_MAXPROMPTCHARS);
	const size_t length = std::min(std::strlen(text), CON_MAXPROMPTCHARS - 1);
	std::memcpy(edited, text, length);
	input_len = input_cur = input_sel = length;
}

void CON_InputClear()
{
	std::lock_guard<std::recursive_mutex> lock(con_mutex);
	std::memset(line(), 0, CON_MAXPROMPTCHARS);
	input_len = input_cur = input_sel = 0;
}

void CON_InputDelChar()
{
	std::lock_guard<std::recursive_mutex> lock(con_mutex);
	if (!input_cur)
		return;
	char *text = line();
	std::memmove(text + input_cur - 1, text + input_cur, input_len - input_cur);
	text[--input_len] = '\0';
	input_sel = --input_cur;
}

void CON_InputDelSelection()
{
	std::lock_guard<std::recursive_mutex> lock(con_mutex);
	const size_t start = std::min(input_cur, input_sel);
	const size_t end = std::max(input_cur, input_sel);
	if (start >= end)
		return;
	char *text = line();
	// Deleting 1 to 3 of "abcdef" moves "def" down, giving "adefef"; zeroing the last two bytes
	// leaves "adef".
	std::memmove(text + start, text + end, input_len - end);
	std::memset(text + input_len - (end - start), 0, end - start);
	input_len -= end - start;
	input_cur = input_sel = start;
}

void AdjustTextSize(int32_t direction)
{
	// Levels 1 to 3 stand for the values 256, 512 and 768, and level 4 for 0, the largest text. On
	// small screens neighbouring levels can give the same scale, so the step is wider: at scale 2
	// it is 2, and one step down from level 4 sets 512.
	int32_t level = (cv_constextsize.value >> 8) & 3;
	if (level == 0)
		level = 4;
	const int32_t scale = con_hooks.screen_scale();
	const int32_t step = scale >= 3 ? 1 : 4 - scale;
	if (level == 4 && direction > 0)
		return;
	level = std::clamp(level + step * direction, 1, 4);
	CV_SetValue(&cv_constextsize, (level & 3) << 8);
}

int32_t CON_ShiftChar(int32_t key)
{
	if ((key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z'))
	{
		// Shift and caps lock cancel each other out for letters; other characters look at Shift
		// alone.
		if (platform_hooks.shift_down() == platform_hooks.caps_lock())
			return key;
		return con_hooks.shifted(key);
	}
	// Indexes the string by distance from KEY_KEYPAD7, so the key codes must run in this order
	// without gaps.
	if (key >= KEY_KEYPAD7 && key <= KEY_KPADDEL)
		return "789-456+1230."[key - KEY_KEYPAD7];
	if (key == KEY_KPADSLASH)
		return '/';
	if (platform_hooks.shift_down() && key >= 0 && key < 128)
		return con_hooks.shifted(key);
	return key;
}

// ---------------------------------------------------------------------------
// Completion

static bool capture_prefix()
{
	const size_t length = std::strlen(line());
	if (length < 1 || length >= 40 || std::strchr(line(), ' '))
		return false;
	std::strcpy(completion, line());
	skips = com_skips = var_skips = alias_skips = 0;
	return true;
}

// Finds match number s, counting through commands, then variables, then aliases. The counters are
// running totals learned as s grows: com_skips is the commands found, var_skips those plus the
// variables, and alias_skips all three. With two commands and one variable matching, s = 2 finds
// no third command and asks for variable 2 - 2 = 0; the counters then stand at 2, 3 and 3.
static const char *find_match(int32_t s)
{
	if (s <= com_skips)
		if (const char *name = COM_CompleteCommand(completion, s))
		{
			if (s == com_skips)
				com_skips++, var_skips++, alias_skips++;
			return name;
		}
	if (s <= var_skips)
		if (const char *name = CV_CompleteVar(completion, s - com_skips))
		{
			if (s == var_skips)
				var_skips++, alias_skips++;
			return name;
		}
	if (s <= alias_skips)
		if (const char *name = COM_CompleteAlias(completion, s - var_skips))
		{
			if (s == alias_skips)
				alias_skips++;
			return name;
		}
	return nullptr;
}

static void cycle_completion()
{
	// The first Tab captures the prefix and shows match 0; later ones step forward, or back with
	// Shift. Past the last match skips is taken back, so the line stays on that match.
	if (!completion[0])
	{
		if (!capture_prefix())
			return;
	}
	else if (platform_hooks.shift_down())
	{
		if (skips > 0)
			skips--;
	}
	else
		skips++;

	if (const char *name = find_match(skips))
	{
		std::string text = std::string(name) + ' ';
		CON_InputSetString(text.c_str());
	}
	else
		skips--;
}

static void list_matches(const char *heading, const char *(*complete)(const char *, size_t))
{
	CONS_Printf("%s", heading);
	const size_t prefix = std::strlen(completion);
	size_t k = 0;
	for (const char *name; (name = complete(completion, k)) != nullptr; k++)
		CONS_Printf("  \x83%s\x80%s\n", completion, name + prefix);
	if (!k)
		CONS_Printf("  (none)\n");
}

static void list_completions()
{
	if (!completion[0] && !capture_prefix())
		return;
	list_matches("\nCommands:\n", COM_CompleteCommand);
	list_matches("Variables:\n", CV_CompleteVar);
	list_matches("Aliases:\n", COM_CompleteAlias);
	// The next Tab starts again from the line as it then stands.
	completion[0] = '\0';
}

// ---------------------------------------------------------------------------
// History

static void history_back()
{
	int32_t slot = inputhist;
	do
		slot = (slot - 1) & (CON_INPUTLINES - 1);
	while (slot != inputline && !inputlines[slot][0]);
	// Nothing older was found, so the slot after the edited one is taken, the oldest when the ring
	// is full.
	if (slot == inputline)
		slot = (inputline + 1) & (CON_INPUTLINES - 1);
	std::string text = inputlines[slot];
	inputhist = slot;
	CON_InputSetString(text.c_str());
}

static void history_forward()
{
	if (inputhist == inputline)
		return;
	int32_t slot = inputhist;
	do
		slot = (slot + 1) & (CON_INPUTLINES - 1);
	while (slot != inputline && !inputlines[slot][0]);
	// Back at the newest end: the line is emptied, as browsing has already overwritten what was
	// typed there.
	if (slot == inputline)
	{
		inputhist = inputline;
		CON_InputClear();
		return;
	}
	std::string text = inputlines[slot];
	inputhist = slot;
	CON_InputSetString(text.c_str());
}

// ---------------------------------------------------------------------------
// The responder

// Key code 0 marks an empty slot, never a key: a motion event (key 0) must not
// look like a release of an unbound slot of the console control.
static bool is_console_key(int32_t key)
{
	return key != KEY_NULL && con_hooks.is_console_key(key);
}

static bool is_any_control_key(int32_t key)
{
	return key != KEY_NULL && con_hooks.is_control_key(key);
}

// The farthest the text scrolls back; never below 0.
static size_t scroll_limit()
{
	// Signed, because a tall console can show more rows than the buffer holds. With 500 lines and
	// a height of 96, it is 500 - (80 >> 3) = 490.
	const int64_t limit = static_cast<int64_t>(con_totallines) - ((con_curlines - 16) >> 3);
	return limit > 0 ? static_cast<size_t>(limit) : 0;
}

// The line as the console and its log show it: a line that carries credentials is shown with its command only.
static std::string echoed_line(const std::string &text)
{
	// Affects only what is printed; run_line queues the full text. "Login abc" shows as "Login
	// ********", while the word alone is shown as it is.
	const size_t start = text.find_first_not_of(' ');
	if (start == std::string::npos)
		return text;
	const size_t end = text.find(' ', start);
	const std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
	for (const char *secret : {"set_http_login", "login", "password"})
		if (end != std::string::npos && !strcasecmp(word.c_str(), secret))
			return text.substr(0, end) + " ********";
	return text;
}

static void run_line()
{
	if (!input_len)
		return;
	std::string text = line();
	COM_BufAddTextEx((text + "\n").c_str(), 0);
	CONS_Printf("\x86%c\x80%s\n", '$', echoed_line(text).c_str());
	// The slot must advance before CON_InputClear, which would otherwise erase the line just run
	// from the history. The slot cleared is the ring's oldest.
	inputline = (inputline + 1) & (CON_INPUTLINES - 1);
	inputhist = inputline;
	CON_InputClear();
}

static void move_cursor(int32_t key)
{
	if (key == KEY_LEFTARROW && input_cur > 0)
		input_cur = platform_hooks.ctrl_down() ? jump_word_reverse(line(), input_cur) : input_cur - 1;
	else if (key == KEY_RIGHTARROW && input_cur < input_len)
		input_cur += platform_hooks.ctrl_down() ? jump_word(line() + input_cur) : 1;
	// With Shift held, input_sel stays behind as the anchor and the selection grows or shrinks
	// with the cursor.
	if (!platform_hooks.shift_down())
		input_sel = input_cur;
}

static void delete_key(int32_t key)
{
	// With nothing selected, the character or word to delete is selected first, so one routine
	// does the removal.
	if (input_sel == input_cur)
	{
		if (key == KEY_DEL)
		{
			if (input_cur == input_len)
				return;
			input_sel = input_cur + (platform_hooks.ctrl_down() ? jump_word(line() + input_cur) : 1);
		}
		else
		{
			if (!input_cur)
				return;
			input_sel = platform_hooks.ctrl_down() ? jump_word_reverse(line(), input_cur) : input_cur - 1;
		}
	}
	CON_InputDelSelection();
}

static void copy_selection()
{
	const size_t start = std::min(input_cur, input_sel);
	platform_hooks.clipboard_copy(line() + start, std::max(input_cur, input_sel) - start);
}

static void ctrl_key(int32_t key)
{
	// Folds letters to lower case, so the shortcuts work with either code.
	switch (key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key)
	{
	case KEY_END: con_scrollup = 0; break;
	case KEY_HOME: con_scrollup = scroll_limit(); break;
	case KEY_TAB: list_completions(); break;
	case 'a':
		input_sel = 0;
		input_cur = input_len;
		break;
	case 'c': copy_selection(); break;
	case 'v':
	{
		std::string text = clipboard_paste();
		if (input_sel != input_cur)
			CON_InputDelSelection();
		if (!text.empty())
			CON_InputAddString(text.c_str());
		completion[0] = '\0';
		break;
	}
	case 'x':
		copy_selection();
		CON_InputDelSelection();
		completion[0] = '\0';
		break;
	case '-': AdjustTextSize(-1); break;
	case '=': AdjustTextSize(+1); break;
	default: break;
	}
}

static void plain_key(int32_t key)
{
	switch (key)
	{
	case KEY_HOME:
	case KEY_END:
		input_cur = key == KEY_HOME ? 0 : input_len;
		if (!platform_hooks.shift_down())
			input_sel = input_cur;
		return;
	case KEY_PGUP:
		if (con_scrollup < scroll_limit())
			con_scrollup++;
		return;
	case KEY_PGDN:
		if (con_scrollup > 0)
			con_scrollup--;
		return;
	case KEY_TAB: cycle_completion(); return;
	default: break;
	}
	// Home, End, paging and Tab have returned above and keep a completion going; other keys end it
	// here.
	completion[0] = '\0';
	if (key == KEY_ENTER)
		run_line();
	else if (key == KEY_UPARROW)
		history_back();
	else if (key == KEY_DOWNARROW)
		history_forward();
	else
	{
		const int32_t c = CON_ShiftChar(key);
		if (c < 32 || c > 127)
			return;
		if (input_sel != input_cur)
			CON_InputDelSelection();
		CON_InputAddChar(static_cast<char>(c));
	}
}

// A key down with the console closed or not yet ready; returns whether the
// event is finished, storing the answer in *taken.
static bool key_down_gate(int32_t key, bool *taken)
{
	*taken = false;
	if (con_hooks.keys_locked())
		return true;
	// Codes from 256 up are left to other handlers unless bound to a control.
	if (key >= 256 && !is_any_control_key(key))
		return true;
	if (is_console_key(key))
	{
		if (!consdown)
		{
			consoletoggle = true;
			consdown = true;
		}
		*taken = true;
		return true;
	}
	if (!consoleready && key < NUMINPUTS)
	{
		// Not taken under a menu or without a binding, so that other handlers can have the key.
		if (con_hooks.menu_open() || !bindtable[key])
			return true;
		COM_BufAddTextEx(bindtable[key], bindflags[key]);
		COM_BufAddTextEx("\n", bindflags[key]);
		*taken = true;
		return true;
	}
	return false;
}

bool CON_Responder(inputevent_t *event)
{
	if (con_hooks.chat_open())
		return false;
	const int32_t key = event->data1;
	if (event->type != ev_keydown && event->type != ev_console)
	{
		if (is_console_key(key))
			consdown = false;
		return false;
	}
	bool taken = false;
	// An ev_console event skips the gate, so it neither toggles the console nor fires a binding.
	if (event->type == ev_keydown && key_down_gate(key, &taken))
		return taken;

	switch (key)
	{
	case KEY_LCTRL:
	case KEY_RCTRL:
	case KEY_LSHIFT:
	case KEY_RSHIFT:
	case KEY_LALT:
	case KEY_RALT: return true;
	case KEY_LEFTARROW:
	case KEY_RIGHTARROW: move_cursor(key); return true;
	case KEY_ESCAPE:
		if (event->type == ev_keydown)
		{
			consoletoggle = true;
			return true;
		}
		break;
	case KEY_DEL:
	case KEY_BACKSPACE: delete_key(key); return true;
	default: break;
	}
	// Arrows and delete keys were handled above and check Ctrl themselves for whole words.
	if (platform_hooks.ctrl_down())
		ctrl_key(key);
	else
		plain_key(key);
	return true;
}

// ---------------------------------------------------------------------------
// Bindings

void CONS_Bind_f()
{
	const size_t argc = COM_Argc();
	// Two arguments, the command and a key, remove that key's binding; three replace it.
	if (argc == 1 || argc >= 4)
	{
		CONS_Printf("bind <keyname> [<command>]: create shortcut keys to command(s)\n");
		CONS_Printf("\x82"
					"Bind table :\n");
		bool any = false;
		for (int32_t key = 0; key < NUMINPUTS; key++)
			if (bindtable[key])
			{
				CONS_Printf("%s : \"%s\"\n", con_hooks.key_name(key), bindtable[key]);
				any = true;
			}
		if (!any)
			CONS_Printf("(empty)\n");
		return;
	}
	const int32_t key = con_hooks.key_number(COM_Argv(1));
	if (key <= 0 || key >= NUMINPUTS)
	{
		CONS_Alert(ALERT_NOTICE, "Invalid key name\n");
		return;
	}
	if (bindtable[key])
	{
		Z_Free(bindtable[key]);
		bindtable[key] = nullptr;
	}
	if (argc == 3)
	{
		bindtable[key] = Z_StrDup(COM_Argv(2));
		bindflags[key] = COM_Flags() & COM_FROMLUA;
	}
}

// Frees the strings that bindtable owns and nulls the pointers, so a second call finds nothing to
// free.
void CON_ClearBindings()
{
	for (char *&binding : bindtable)
		if (binding)
		{
			Z_Free(binding);
			binding = nullptr;
		}
	std::fill(std::begin(bindflags), std::end(bindflags), 0);
}

void CON_ResetInput()
{
	consdown = false;
	CON_ClearBindings();
	std::memset(inputlines, 0, sizeof inputlines);
	inputline = inputhist = 0;
	input_len = input_cur = input_sel = 0;
	completion[0] = '\0';
	skips = com_skips = var_skips = alias_skips = 0;
}

void CON_InputInit()
{
	CON_ClearBindings();
	COM_AddDebugCommand("bind", CONS_Bind_f);
}
