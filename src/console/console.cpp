#include "console/console.h"

#include "core/calltrace.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "console/con_hold.h"
#include "console/cvar_table.h"
#include "console/con_hooks.h"
#include "core/m_misc.h"
#include "core/platform_hooks.h"
#include "core/i_time.h"
#include "core/z_zone.h"

uint32_t cht_debug = 0;
uint8_t refreshdirmenu = 0;

namespace
{
// The add-ons menu's bits belong to the main thread, which loads files and
// clears them. Alerts printed on worker threads (the master-server requests)
// print the same text and leave the bits alone: an unlocked change of them
// there could undo the loader's.
const std::thread::id bits_thread = std::this_thread::get_id();

void MarkAlert(uint8_t bit)
{
	if (std::this_thread::get_id() == bits_thread)
		refreshdirmenu |= bit;
}
} // namespace

void CON_ResetFlags()
{
	cht_debug = 0;
	refreshdirmenu = 0;
}

const debugFlagNames_s debug_flag_names[] = {
	{"None", DBG_NONE},
	{"Basic", DBG_BASIC},
	{"Detailed", DBG_DETAILED},
	{"Player", DBG_PLAYER},
	{"Render", DBG_RENDER},
	{"Renderer", DBG_RENDER},
	{"Polyobj", DBG_POLYOBJ},
	{"GameLogic", DBG_GAMELOGIC},
	{"Game", DBG_GAMELOGIC},
	{"Netplay", DBG_NETPLAY},
	{"Memory", DBG_MEMORY},
	{"Setup", DBG_SETUP},
	{"Lua", DBG_LUA},
	{"RNG", DBG_RNG},
	{"Randomizer", DBG_RNG},
	{"Music", DBG_MUSIC},
	{"PwrLv", DBG_PWRLV},
	{"PowerLevel", DBG_PWRLV},
	{"Demo", DBG_DEMO},
	{"Replay", DBG_DEMO},
	{nullptr, 0},
};

std::recursive_mutex con_mutex;

char con_buffer[CON_BUFFERSIZE];
std::size_t con_width = 0;
std::size_t con_totallines = 0;
std::size_t con_cy = 0;
std::size_t con_cx = 0;
char *con_line = con_buffer;
std::size_t con_scrollup = 0;
bool con_started = false;

uint8_t con_hudlines = 0;
int32_t con_hudtime[CON_MAXHUDLINES];
int con_hudupdate = 0;

namespace
{

constexpr std::size_t MESSAGE_SIZE = 8192;
// Terminal copies go out in pieces of at most this many bytes.
constexpr std::size_t TERMINAL_PIECE = 8190;
constexpr uint8_t COLOUR_WHITE = 0x80;

// Any thread may print; each formats into its own storage.
thread_local char printf_message[MESSAGE_SIZE];
thread_local char alert_message[MESSAGE_SIZE];
thread_local char debug_message[MESSAGE_SIZE];
thread_local char terminal_piece[TERMINAL_PIECE + 1];

class ConsoleLock
{
public:
	ConsoleLock() : held(!platform_hooks.exiting_on_signal())
	{
		if (held)
			con_mutex.lock();
	}
	~ConsoleLock()
	{
		if (held)
			con_mutex.unlock();
	}
	ConsoleLock(const ConsoleLock &) = delete;
	ConsoleLock &operator=(const ConsoleLock &) = delete;

private:
	bool held;
};

int32_t hud_seconds()
{
	return cons_hudtime.value;
}

// A HUD timer is a 32-bit tic count; longer settings are capped.
int32_t hud_tics()
{
	int32_t seconds = hud_seconds();
	return seconds > INT32_MAX / TICRATE ? INT32_MAX : seconds * TICRATE;
}

std::size_t hud_slots()
{
	return std::min<std::size_t>(con_hudlines, CON_MAXHUDLINES);
}

void set_hud_timer(std::size_t line)
{
	if (std::size_t slots = hud_slots())
		con_hudtime[line % slots] = hud_tics();
}

// The terminal and log copies waiting for the end of the holds
// (ConsoleOutputHold); guarded by the console mutex. holding mirrors
// held_depth for CON_LogMessage, which takes no lock outside a hold.
int held_depth = 0;
std::string held_text;
std::atomic<bool> holding{false};

bool kept_on_terminal(uint8_t byte)
{
	return (byte >= 0x20 && byte < 0x80) || byte == '\n';
}

// Copies text to the terminal and log without control bytes (the line feed
// stays) and without colour or glyph codes, in pieces of at most
// TERMINAL_PIECE bytes; the last piece goes even when empty.
void output_filtered(const char *text)
{
	std::size_t count = 0;
	for (const char *p = text; *p; p++)
	{
		if (!kept_on_terminal(static_cast<uint8_t>(*p)))
			continue;
		terminal_piece[count++] = *p;
		if (count == TERMINAL_PIECE)
		{
			terminal_piece[count] = '\0';
			platform_hooks.output(terminal_piece);
			count = 0;
		}
	}
	terminal_piece[count] = '\0';
	platform_hooks.output(terminal_piece);
}

// The same copy kept back while a hold lives (the console mutex held): only
// full pieces go out now.
void hold_filtered(const char *text)
{
	for (const char *p = text; *p;)
	{
		if (!kept_on_terminal(static_cast<uint8_t>(*p)))
		{
			p++;
			continue;
		}
		const char *run = p;
		const std::size_t room = TERMINAL_PIECE - held_text.size();
		while (*p && kept_on_terminal(static_cast<uint8_t>(*p)) && static_cast<std::size_t>(p - run) < room)
			p++;
		held_text.append(run, static_cast<std::size_t>(p - run));
		if (held_text.size() == TERMINAL_PIECE)
		{
			platform_hooks.output(held_text.c_str());
			held_text.clear();
		}
	}
}

// To the terminal and log, or kept back while a hold lives (the console
// mutex held).
void output_or_hold(const char *text)
{
	if (held_depth > 0)
		hold_filtered(text);
	else
		output_filtered(text);
}

void flush_held()
{
	if (held_text.empty())
		return;
	platform_hooks.output(held_text.c_str());
	held_text.clear();
}

// Writes one message into the text buffer, wrapping words at the line width.
class LineWriter
{
public:
	explicit LineWriter(uint8_t first) : columns(con_width - CON_COLOURSPACE)
	{
		if (first < 0x80)
		{
			put(static_cast<char>(COLOUR_WHITE));
			codes = 1;
		}
	}

	void write(const char *text)
	{
		while (*text)
		{
			auto byte = static_cast<uint8_t>(*text);
			if (byte >= 0x21 && byte <= 0x7F)
			{
				text = word(text);
				continue;
			}
			text++;
			if (byte >= 0x80)
				colour_code(byte);
			else if (byte == '\t')
				tab();
			else if (byte == '\n')
				line_break();
			else if (byte == '\r')
				carriage_return();
			else if (byte == ' ')
			{
				put(' ');
				break_if_full();
			}
		}
	}

private:
	std::size_t columns;
	std::size_t codes = 0; // bytes in the current line that take no column
	uint8_t colour = COLOUR_WHITE;

	std::size_t column() const { return con_cx - codes; }

	void put(char byte)
	{
		if (con_cx >= con_width)
			line_break();
		con_line[con_cx++] = byte;
	}

	void break_if_full()
	{
		if (column() >= columns)
			line_break();
	}

	const char *word(const char *text)
	{
		std::size_t length = 0;
		while (length < columns && static_cast<uint8_t>(text[length]) >= 0x21 &&
			static_cast<uint8_t>(text[length]) <= 0x7F)
			length++;
		if (column() + length > columns || con_cx + length > con_width)
			line_break();
		std::memcpy(con_line + con_cx, text, length);
		con_cx += length;
		return text + length;
	}

	void colour_code(uint8_t byte)
	{
		put(static_cast<char>(byte));
		codes++;
		colour = byte;
	}

	void tab()
	{
		for (std::size_t blanks = 4 - column() % 4; blanks > 0; blanks--)
			put(' ');
		break_if_full();
	}

	void carriage_return()
	{
		set_hud_timer(con_cy - 1);
		std::memset(con_line, ' ', con_width);
		con_cx = 0;
		codes = 0;
		colour = COLOUR_WHITE;
		con_hudupdate = 1;
	}

	void line_break()
	{
		set_hud_timer(con_cy);
		con_cy++;
		con_line = &con_buffer[(con_cy % con_totallines) * con_width];
		std::memset(con_line, ' ', con_width);
		con_hudupdate = 1;
		con_line[0] = static_cast<char>(colour);
		con_cx = 1;
		codes = 1;
	}
};

// Sets the line width and puts an empty buffer's write position on its last line.
void lay_out(std::size_t columns)
{
	con_width = columns ? columns + CON_COLOURSPACE : 49;
	con_totallines = CON_BUFFERSIZE / con_width;
	std::memset(con_buffer, ' ', CON_BUFFERSIZE);
	con_cx = 0;
	con_cy = con_totallines ? con_totallines - 1 : 0;
	con_line = &con_buffer[con_totallines ? con_cy * con_width : 0];
	con_scrollup = 0;
}

// Prints one kept line again: its bytes up to a zero byte and without
// trailing blanks (a blank line keeps one), then a line feed.
void reprint_line(const char *line, std::size_t width, char *scratch)
{
	std::size_t length = strnlen(line, std::min(width, CON_BUFFERSIZE - 2));
	std::memcpy(scratch, line, length);
	while (length > 1 && scratch[length - 1] == ' ')
		length--;
	scratch[length] = '\n';
	scratch[length + 1] = '\0';
	CON_Print(scratch);
}

} // namespace

void CONS_Printf(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	std::vsnprintf(printf_message, MESSAGE_SIZE, format, args);
	va_end(args);

	ConsoleLock lock;
	if (debugfile)
	{
		std::fputs(printf_message, debugfile);
		std::fflush(debugfile);
	}
	if (con_started)
		CON_Print(printf_message);
	output_or_hold(printf_message);
	con_scrollup = 0;
}

void CONS_Alert(alerttype_t level, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	std::vsnprintf(alert_message, MESSAGE_SIZE, format, args);
	va_end(args);

	// Prefix and message stay together when other threads print.
	ConsoleLock lock;
	switch (level)
	{
	case ALERT_NOTICE:
		CONS_Printf("%s",
			"\x83"
			"NOTICE:"
			"\x80 ");
		break;
	case ALERT_WARNING:
		MarkAlert(REFRESHDIR_WARNING);
		CONS_Printf("%s",
			"\x82"
			"WARNING:"
			"\x80 ");
		break;
	case ALERT_ERROR:
		MarkAlert(REFRESHDIR_ERROR);
		CONS_Printf("%s",
			"\x85"
			"ERROR:"
			"\x80 ");
		break;
	}
	CONS_Printf("%s", alert_message);
}

void CONS_Debug(uint32_t debugflags, const char *format, ...)
{
	if ((cht_debug & debugflags) != debugflags)
		return;
	va_list args;
	va_start(args, format);
	std::vsnprintf(debug_message, MESSAGE_SIZE, format, args);
	va_end(args);
	CONS_Printf("%s", debug_message);
}

void CON_LogMessage(const char *msg)
{
	if (!holding.load())
	{
		output_filtered(msg);
		return;
	}
	ConsoleLock lock;
	output_or_hold(msg);
}

ConsoleOutputHold::ConsoleOutputHold()
{
	ConsoleLock lock;
	if (held_depth++ == 0)
		holding.store(true);
}

ConsoleOutputHold::~ConsoleOutputHold()
{
	ConsoleLock lock;
	if (--held_depth > 0)
		return;
	holding.store(false);
	flush_held();
}

void CON_FlushHeldOutput()
{
	ConsoleLock lock;
	flush_held();
}

const char *CON_HeldOutput()
{
	return held_text.c_str();
}

void CON_Print(char *msg)
{
	if (!msg)
		return;
	if (msg[0] == 3)
		con_hooks.alert_sound();
	else if (msg[0] == 4)
	{
		msg[0] = '\x82';
		con_hooks.alert_sound();
	}

	ConsoleLock lock;
	if (!con_totallines)
		return;
	LineWriter writer(static_cast<uint8_t>(msg[0]));
	writer.write(msg);
}

void CON_ClearBuffer()
{
	std::lock_guard<std::recursive_mutex> lock(con_mutex);
	std::memset(con_buffer, 0, CON_BUFFERSIZE);
	con_cx = 0;
	con_cy = con_totallines ? con_totallines - 1 : 0;
	con_line = &con_buffer[con_totallines ? con_cy * con_width : 0];
	con_scrollup = 0;
}

void CON_ClearHUD()
{
	ConsoleLock lock;
	std::fill_n(con_hudtime, hud_slots(), 0);
	con_hudupdate = 1;
}

void CON_ResetBuffer(std::size_t columns)
{
	{
		ConsoleLock lock;
		lay_out(columns);
		// Lines never written start with a zero byte, so a later re-layout skips them.
		std::memset(con_buffer, 0, CON_BUFFERSIZE);
		// An empty buffer has no line over the game view; there are as many
		// slots for them as the setting says.
		std::fill_n(con_hudtime, CON_MAXHUDLINES, 0);
		con_hudlines = static_cast<uint8_t>(std::clamp<int32_t>(cons_hudlines.value, 0, CON_MAXHUDLINES));
	}
	con_started = true;
}

void CON_ResizeBuffer(std::size_t columns)
{
	auto *old_text = static_cast<char *>(Z_Malloc(CON_BUFFERSIZE, ZT_STATIC, nullptr));
	auto *scratch = static_cast<char *>(Z_Malloc(CON_BUFFERSIZE, ZT_STATIC, nullptr));
	{
		ConsoleLock lock;
		std::size_t old_width = con_width;
		std::size_t old_lines = con_totallines;
		std::size_t old_cy = con_cy;
		std::memcpy(old_text, con_buffer, CON_BUFFERSIZE);
		lay_out(columns);

		// The unfinished line con_cy itself is not carried over.
		if (old_width && old_lines)
			for (std::size_t n = old_cy + 1; n < old_cy + old_lines; n++)
			{
				const char *line = &old_text[(n % old_lines) * old_width];
				if (line[0])
					reprint_line(line, old_width, scratch);
			}
	}
	Z_Free(scratch);
	Z_Free(old_text);
}

// ---------------------------------------------------------------- colour maps

namespace
{
constexpr std::size_t kColourMaps = 15, kColourMapSize = 256;

constexpr std::array<uint8_t, kColourMaps * kColourMapSize> MakeColourMaps()
{
	// The base palette runs in ramps of sixteen shades, brightest first, from entry ramp × 16 (the data set's
	// PLAYPAL); the maps take theirs from 2 red, 3 yellow, 6 green, 7 teal, 8 cyan, 9 sky, 11 purple, 12 magenta,
	// 13 pink, 14 brown and 15 tan.
	constexpr auto shade = [](int ramp, int n) { return static_cast<uint8_t>(ramp * 16 + n); };
	constexpr int kYellowRamp = 3;
	// The glyph colour that index 0 becomes in each map, purple to tan: light shades, to read over dark
	// backdrops. The palette has no orange ramp: orange is a darker yellow, as the orange skin colour is.
	constexpr uint8_t glyph_colour[kColourMaps] = {shade(11, 2), shade(kYellowRamp, 3), shade(6, 2), shade(9, 4),
		shade(2, 2), 10, shade(kYellowRamp, 6), shade(8, 4), shade(11, 1), shade(kYellowRamp, 4), shade(7, 9),
		shade(12, 2), shade(13, 2), shade(14, 0), shade(15, 2)};
	std::array<uint8_t, kColourMaps * kColourMapSize> maps{};
	for (std::size_t m = 0; m < kColourMaps; m++)
	{
		for (std::size_t i = 0; i < kColourMapSize; i++)
			maps[m * kColourMapSize + i] = static_cast<uint8_t>(i);
		maps[m * kColourMapSize] = glyph_colour[m];
	}
	// Yellow tints a whole range of glyph shades (greys, white first): each to the yellow as far down its ramp.
	constexpr uint8_t yellow_shades[] = {1, 3, 6, 7, 8, 10, 12, 14, 15, 16, 21, 23, 24};
	for (const uint8_t grey : yellow_shades)
		maps[kColourMapSize + grey] = shade(kYellowRamp, 3 + (grey * 12 + 15) / 31);
	return maps;
}

constexpr std::array<uint8_t, kColourMaps *kColourMapSize> colourmaps = MakeColourMaps();

constexpr const uint8_t *ColourMap(std::size_t m)
{
	return colourmaps.data() + m * kColourMapSize;
}
} // namespace

const uint8_t *const purplemap = ColourMap(0), *const yellowmap = ColourMap(1), *const greenmap = ColourMap(2),
					 *const bluemap = ColourMap(3), *const redmap = ColourMap(4), *const graymap = ColourMap(5),
					 *const orangemap = ColourMap(6), *const skymap = ColourMap(7), *const lavendermap = ColourMap(8),
					 *const goldmap = ColourMap(9), *const aquamap = ColourMap(10), *const magentamap = ColourMap(11),
					 *const pinkmap = ColourMap(12), *const brownmap = ColourMap(13), *const tanmap = ColourMap(14);
