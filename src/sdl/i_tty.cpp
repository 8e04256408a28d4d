/*
 * Runs a one-line console on the terminal and carries the lowest text output. While consolevent is
 * set, I_GetConsoleEvents polls single bytes, echoes and stores the printable ones, and posts keys
 * through input_hooks. I_OutputMsg shares that stored line: it wipes it from the terminal, prints,
 * then draws it again, so messages and typing do not mix. The end screen is turned into terminal
 * colour escapes separately from the console.
 */
#include "sdl/i_tty.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <termios.h>
#include <unistd.h>

#include "state/g_state.h"
#include "sdl/i_events.h"
#include "sdl/i_system.h"

int consolevent = 0;
int framebuffer = 0;
int tty_erase = 127;

char logfilename[1024] = "";
FILE *logstream = nullptr;

static termios tty_tc;

// What the user typed on the terminal since the last Enter.
static struct
{
	size_t cursor;
	char buffer[256];
} tty_con;

// Nesting depth of I_OutputMsg calls: the typed line is erased on the way up from 0 and redrawn on
// the way back to 0.
static int ttycon_hide = 0;

static void write_out(const void *data, size_t size)
{
	if (size)
		std::fwrite(data, 1, size, stdout);
}

static void erase_typed_chars()
{
	// Each round steps back, blanks the character and steps back again. The cursor count stays as
	// it was, so I_OutputMsg can redraw the line from the buffer.
	for (size_t i = 0; i < tty_con.cursor; i++)
		write_out("\b \b", 3);
	std::fflush(stdout);
}

void I_StartupTTY()
{
	if (!isatty(STDIN_FILENO))
	{
		I_OutputMsg("stdin is not a tty, tty console mode failed\n");
		consolevent = 0;
		return;
	}
	std::memset(&tty_con, 0, sizeof tty_con);
	tcgetattr(STDIN_FILENO, &tty_tc);
	tty_erase = tty_tc.c_cc[VERASE];
	termios raw = tty_tc;
	// Echo and line buffering go off because I_GetConsoleEvents does both itself. With VMIN and
	// VTIME at 0, read returns at once when nothing was typed, so polling never stalls the game
	// loop.
	raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON);
	raw.c_iflag &= ~static_cast<tcflag_t>(ISTRIP | INPCK);
	raw.c_cc[VMIN] = 0;
	raw.c_cc[VTIME] = 0;
	tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
}

void I_ShutdownTTY()
{
	if (!consolevent)
		return;
	// Printed while consolevent is still set, so the typed line is hidden and redrawn around it.
	I_OutputMsg("Shutdown tty console\n");
	consolevent = 0;
	tcsetattr(STDIN_FILENO, TCSADRAIN, &tty_tc);
	tty_tc = {};
	tty_erase = 127;
}

void I_ShutdownLog()
{
	if (logstream)
	{
		// Must come before the close, since I_OutputMsg writes to logstream.
		I_OutputMsg("I_ShutdownSystem(): end of logstream.\n");
		std::fclose(logstream);
		logstream = nullptr;
	}
	logfilename[0] = '\0';
	// Graphics shut down before this, and they speak on standard error again.
	framebuffer = 0;
}

void I_OutputMsg(const char *format, ...)
{
	char text[8192];
	va_list ap;
	va_start(ap, format);
	int n = std::vsnprintf(text, sizeof text, format, ap);
	va_end(ap);
	if (n < 0)
		return;
	// vsnprintf returns the length the whole text needed, not what fitted: 9000 is cut here to the
	// 8191 characters stored.
	size_t len = std::min(static_cast<size_t>(n), sizeof text - 1);

	if (logstream)
	{
		std::fwrite(text, 1, len, logstream);
		std::fflush(logstream);
	}
	if (consolevent)
	{
		if (ttycon_hide == 0 && tty_con.cursor)
			erase_typed_chars();
		ttycon_hide++;
	}
	if (!framebuffer)
		std::fwrite(text, 1, len, stderr);
	if (consolevent)
	{
		if (--ttycon_hide == 0 && tty_con.cursor)
		{
			write_out(tty_con.buffer, tty_con.cursor);
			std::fflush(stdout);
		}
	}
	if (!framebuffer)
		std::fflush(stderr);
}

static void post_console_key(int32_t key)
{
	inputevent_t ev{};
	ev.type = ev_console;
	ev.data1 = key;
	input_hooks.post_event(&ev);
}

void tty_Clear()
{
	erase_typed_chars();
}

void I_GetConsoleEvents()
{
	if (!consolevent)
		return;
	unsigned char key = 0;
	if (read(STDIN_FILENO, &key, 1) != 1 || key == 0)
		return;

	if (key == tty_erase || key == 8 || key == 127)
	{
		if (tty_con.cursor > 0)
		{
			tty_con.buffer[--tty_con.cursor] = '\0';
			write_out("\b \b", 3);
			std::fflush(stdout);
		}
		// Posted even when the local line is empty.
		post_console_key(8);
	}
	else if (key == '\n')
	{
		// Erase before zeroing the cursor, which tells how many characters to wipe.
		tty_Clear();
		tty_con.cursor = 0;
		tty_con.buffer[0] = '\0';
		post_console_key(13);
	}
	else if (key >= 32 && key <= 126)
	{
		// A full line takes no more characters, so the console and the echo
		// keep matching what is stored.
		if (tty_con.cursor >= sizeof tty_con.buffer - 1)
			return;
		tty_con.buffer[tty_con.cursor++] = static_cast<char>(key);
		tty_con.buffer[tty_con.cursor] = '\0';
		write_out(&key, 1);
		std::fflush(stdout);
		post_console_key(key);
	}
}

// clang-format off
static const char *const foreground_codes[16] = {
	"30", "34", "32", "36", "31", "35", "33", "37",
	"1;30", "1;34", "1;32", "1;36", "1;31", "1;35", "1;33", "1;37",
};
// clang-format on
// clang-format off
static const char *const background_codes[16] = {
	"40", "44", "42", "46", "41", "45", "43", "47",
	"1;40", "1;44", "1;42", "1;46", "1;41", "1;45", "1;43", "1;47",
};
// clang-format on

// Control bytes from an add-on's text screen would reach the terminal as
// escape sequences of its own; they show as blanks.
static char screen_char(uint8_t c)
{
	if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
		return ' ';
	return static_cast<char>(c);
}

std::string I_FormatEndTxt(const uint8_t *lump, std::size_t size)
{
	constexpr size_t cells = 80 * 25;
	// Two bytes make a cell, so a short lump gives fewer cells and an odd last byte is ignored.
	const size_t available = std::min(cells, size / 2);
	std::string out;
	uint8_t last_attribute = 0;
	for (size_t i = 0; i < available; i++)
	{
		const uint8_t character = lump[i * 2];
		const uint8_t attribute = lump[i * 2 + 1];
		if (attribute != last_attribute)
		{
			out += "\033[";
			// The low four bits pick the foreground and the high four the background: 0x1F gives
			// codes 1;37 and 44.
			out += foreground_codes[attribute & 0x0F];
			out += "m\033[";
			out += background_codes[attribute >> 4];
			out += 'm';
			last_attribute = attribute;
		}
		out += screen_char(character);
		if ((i + 1) % 80 == 0)
		{
			out += "\033[0m\n";
			// The reset at the row's end dropped the colours, so the next coloured cell must send
			// its codes again.
			last_attribute = 0;
		}
	}
	out += "\033[0m\n";
	return out;
}

void ShowEndTxt(const uint8_t *cells, std::size_t size)
{
	std::string text = I_FormatEndTxt(cells, size);
	write_out(text.data(), text.size());
	std::fflush(stdout);
}

int strupr(char *text)
{
	// The cast keeps bytes above 127 from reaching toupper as negative values, which it does not
	// accept.
	for (; *text; text++)
		*text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
	return 1;
}

int strlwr(char *text)
{
	for (; *text; text++)
		*text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
	return 1;
}
