/*
 * Checks the text side of the system layer: turning an 80 by 25 text screen into terminal output,
 * ASCII case conversion, console input and message output. Formatting is tested on byte arrays
 * alone, while the input tests replace standard input with a pipe, poll the reader and compare
 * both its echo and the events left in the global queue. The raw-mode test changes terminal
 * settings, so it runs on a pseudo-terminal in a child process. Several tests set globals such as
 * consolevent, logstream and framebuffer and put them back before they end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include <fmt/format.h>

#include "support/test_world.h"
#include "game/d_event.h"
#include "sdl/i_system.h"
#include "sdl/i_tty.h"
#include "process_helpers.h"

namespace unity_sdl_i_tty_test
{

namespace
{

std::string escape(const char *code)
{
	return std::string("\033[") + code + "m";
}

// 80 columns by 25 rows at two bytes a cell, character first and attribute second, makes 4000
// bytes.
std::vector<uint8_t> blank_screen()
{
	return std::vector<uint8_t>(4000, 0);
}

} // namespace

TEST(EndText, ColoursChangeOnlyWithTheAttributeAndResetEachRow)
{
	std::vector<uint8_t> screen = blank_screen();
	for (size_t i = 0; i < 2000; i++)
		screen[i * 2] = 'a';
	// The low half of an attribute is the text colour and the high half the background: 0x1F gives
	// bright white (1;37) on blue (44), and 0x07 gives 37 on 40.
	screen[0] = 0x41;
	screen[1] = 0x1F;
	screen[2] = 0x42;
	screen[3] = 0x1F;
	screen[4] = 0x43;
	screen[5] = 0x07;
	screen[160] = 0x44; // first cell of the second row, attribute 0: default colours
	screen[162] = 0x45;
	screen[163] = 0x1F;

	const std::string text = I_FormatEndTxt(screen.data(), screen.size());
	// Going from 0x07 to attribute 0 within a row writes 30 and 40, but the reset at the end of a
	// row already counts as attribute 0, so the D that opens the second row needs no codes.
	const std::string row1 = escape("1;37") + escape("44") + "AB" + escape("37") + escape("40") + "C" + escape("30") +
		escape("40") + std::string(77, 'a') + "\033[0m\n";
	const std::string row2 = "D" + escape("1;37") + escape("44") + "E" + escape("30") + escape("40") +
		std::string(78, 'a') + "\033[0m\n";
	ASSERT_TRUE(text.starts_with(row1 + row2)) << text.substr(0, 200);
	std::string rest;
	for (int row = 2; row < 25; row++)
		rest += fmt::format("{}\033[0m\n", std::string(80, 'a'));
	EXPECT_EQ(text, row1 + row2 + rest + "\033[0m\n");
}

TEST(EndText, ControlBytesNeverReachTheTerminal)
{
	std::vector<uint8_t> screen = blank_screen();
	// 0x1B and 0x9B both start terminal sequences, the second as a single byte. They and 0x07,
	// 0x7F and 0x00 each turn into a space, while the printable 0xDB passes through.
	const uint8_t hostile[] = {0x1B, '[', '2', 'J', 0x9B, '3', 'J', 0x07, 0x7F, 0x00, 0xDB};
	for (size_t i = 0; i < sizeof hostile; i++)
		screen[i * 2] = hostile[i];
	const std::string text = I_FormatEndTxt(screen.data(), screen.size());
	EXPECT_TRUE(text.starts_with(" [2J 3J   \xDB")) << text.substr(0, 20);
	for (unsigned char c : text)
	{
		const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
		EXPECT_TRUE(!control || c == '\033' || c == '\n') << int(c);
	}
	EXPECT_EQ(text.find("\033[2J"), std::string::npos);
}

TEST(EndText, AShortLumpPrintsOnlyWhatItHolds)
{
	// Five bytes hold two whole cells and a character without its attribute; that last one is
	// dropped.
	const uint8_t cells[] = {'h', 0x02, 'i', 0x02, '!'};
	EXPECT_EQ(I_FormatEndTxt(cells, sizeof cells), escape("32") + escape("40") + "hi\033[0m\n");
	EXPECT_EQ(I_FormatEndTxt(nullptr, 0), "\033[0m\n");
}

TEST(CaseConversion, OnlyAsciiLettersChange)
{
	char text[] = "Abc\xe9-z9";
	EXPECT_EQ(strupr(text), 1);
	EXPECT_STREQ(text, "ABC\xe9-Z9");
	EXPECT_EQ(strlwr(text), 1);
	EXPECT_STREQ(text, "abc\xe9-z9");
}

namespace
{

// Empties the ring by moving the tail up to the head, wrapping at MAXEVENTS, so a later call sees
// just what was posted in between.
std::vector<inputevent_t> drain_events()
{
	std::vector<inputevent_t> out;
	for (; eventtail != eventhead; eventtail = (eventtail + 1) % MAXEVENTS)
		out.push_back(events[eventtail]);
	return out;
}

std::vector<int> console_keys(const std::vector<inputevent_t> &list)
{
	std::vector<int> keys;
	for (const inputevent_t &ev : list)
	{
		EXPECT_EQ(ev.type, ev_console);
		// The OR is zero only if all three fields are zero.
		EXPECT_EQ(ev.data2 | ev.data3 | ev.device, 0);
		keys.push_back(ev.data1);
	}
	return keys;
}

// Feeds bytes to the terminal reader through a pipe in place of standard
// input, and collects what it echoes on standard output.
class TerminalInput : public TestWorld
{
protected:
	void SetUp() override
	{
		ASSERT_EQ(pipe(in_), 0);
		saved_stdin_ = dup(STDIN_FILENO);
		dup2(in_[0], STDIN_FILENO);
		// Without this, a poll on the empty pipe would block the test.
		fcntl(STDIN_FILENO, F_SETFL, O_NONBLOCK);
		drain_events();
		consolevent = 1;
		// Makes byte 127 the erase key, which the tests send as \x7f.
		tty_erase = 127;
	}
	void TearDown() override
	{
		// Ends any half-typed line while the pipe and consolevent are still in place, because the
		// reader keeps its line from one call to the next.
		typed("\n");
		consolevent = 0;
		dup2(saved_stdin_, STDIN_FILENO);
		close(saved_stdin_);
		close(in_[0]);
		close(in_[1]);
		drain_events();
		TestWorld::TearDown();
	}

	std::string typed(const std::string &bytes)
	{
		testing::internal::CaptureStdout();
		ssize_t written = write(in_[1], bytes.data(), bytes.size());
		EXPECT_EQ(written, static_cast<ssize_t>(bytes.size()));
		// One poll more than there are bytes, which is enough even if a poll takes a single byte.
		for (size_t i = 0; i < bytes.size() + 1; i++)
			I_GetConsoleEvents();
		return testing::internal::GetCapturedStdout();
	}

	int in_[2];
	int saved_stdin_;
};

} // namespace

TEST_F(TerminalInput, TypedKeysBecomeConsoleEvents)
{
	EXPECT_EQ(typed("\x7f"), "") << "a backspace on an empty line echoes nothing";
	// The 0x08 wipes the b with back, space, back. Bytes 0xC8 and 0x01 neither echo nor post an
	// event, so the line now holds just "a".
	EXPECT_EQ(typed("ab\x08\xc8\x01"), "ab\b \b");
	// Enter wipes the two characters left, "a" and "c", from the terminal.
	EXPECT_EQ(typed("c\n"), "c\b \b\b \b");
	EXPECT_EQ(console_keys(drain_events()), (std::vector<int>{8, 'a', 'b', 8, 'c', 13}));
}

TEST_F(TerminalInput, MessagesRedrawTheTypedLineBelowThem)
{
	typed("abc");
	drain_events();
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	I_OutputMsg("hello %d\n", 5);
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "hello 5\n");
	// Three erasures clear "abc" before the message, and the line is echoed again after it. The
	// message itself goes to standard error.
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "\b \b\b \b\b \babc");
}

TEST_F(TerminalInput, AFullLineTakesNoMoreCharacters)
{
	std::string echo;
	size_t posted = 0;
	for (int chunk = 0; chunk < 3; chunk++)
	{
		echo += typed(std::string(100, 'x'));
		// Draining after each chunk spares the ring from holding all the events at once. Of 300
		// characters, 100 + 100 + 55 are taken.
		posted += drain_events().size();
	}
	EXPECT_EQ(echo, std::string(255, 'x'));
	EXPECT_EQ(posted, 255u);
}

TEST(OutputMsg, GoesToTheLogAndStandardErrorUnlessFramebuffer)
{
	char path[] = "/tmp/yrvo-log-XXXXXX";
	int fd = mkstemp(path);
	ASSERT_GE(fd, 0);
	close(fd);
	logstream = std::fopen(path, "w");

	testing::internal::CaptureStderr();
	I_OutputMsg("one %s", "two\n");
	framebuffer = 1;
	I_OutputMsg("three\n");
	framebuffer = 0;
	// 9000 characters are cut to 8191, in the log as well as on standard error.
	I_OutputMsg("%s", std::string(9000, 'z').c_str());
	const std::string err = testing::internal::GetCapturedStderr();
	// Closing flushes the log, so the file is complete when it is read back.
	std::fclose(logstream);
	logstream = nullptr;

	EXPECT_EQ(err, "one two\n" + std::string(8191, 'z'));
	EXPECT_EQ(read_file(path), "one two\nthree\n" + std::string(8191, 'z'));
	unlink(path);
}

namespace
{
// In a death-test child: a pseudo-terminal as standard input goes raw and comes back.
void check_raw_terminal()
{
	int master, slave;
	if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
		_exit(2);
	dup2(slave, STDIN_FILENO);
	consolevent = 1;
	I_StartupTTY();
	termios raw;
	tcgetattr(STDIN_FILENO, &raw);
	// With VMIN and VTIME both 0, a read returns at once even when nothing was typed.
	bool ok = !(raw.c_lflag & (ICANON | ECHO)) && raw.c_cc[VMIN] == 0 && raw.c_cc[VTIME] == 0;
	I_ShutdownTTY();
	termios restored;
	tcgetattr(STDIN_FILENO, &restored);
	ok = ok && (restored.c_lflag & ICANON) && consolevent == 0;
	_exit(ok ? 0 : 1);
}
} // namespace

TEST(TerminalConsole, RawModeOnATerminalIsRestoredAtShutdown)
{
	EXPECT_EXIT(check_raw_terminal(), testing::ExitedWithCode(0), "Shutdown tty console\n");
}

} // namespace unity_sdl_i_tty_test
