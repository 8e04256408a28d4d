/*
 * Checks the console's output: what the print functions store in the text buffer, what they send
 * to the terminal and which HUD timers they start. A test typically prints into a narrow buffer
 * and then reads the console's globals: finished lines from con_buffer by line number, the
 * unfinished line from con_line up to con_cx. con_cy is the number of the line being written, so a
 * test notes it before printing to find its text afterwards. Terminal output is compared through a
 * captured stderr; the last tests print inside holds and from several threads.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/test_world.h"
#include "core/m_misc.h"
#include "console/con_display.h"
#include "console/console.h"
#include "console/con_hold.h"
#include "console/cvar_table.h"
#include "net/d_netxcmd.h"
#include "resources/w_wad.h"

namespace unity_console_console_output_test
{

namespace
{

// A console ten columns wide (21 bytes a line) with four HUD lines.
class ConsoleOutput : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		CON_ResetBuffer(10);
		// With four HUD lines, a line's timer is con_hudtime[number % 4]; five seconds at 35 tics
		// each make the 175 the tests expect.
		con_hudlines = 4;
		cons_hudtime.value = 5;
		CON_ClearHUD();
	}
	void TearDown() override
	{
		con_hudlines = 0;
		TestWorld::TearDown();
	}

	static std::string line(std::size_t number)
	{
		return std::string(&con_buffer[(number % con_totallines) * con_width], con_width);
	}
	// The line being written, up to the write position.
	static std::string current() { return std::string(con_line, con_cx); }
	// A line with its trailing blanks cut.
	static std::string trimmed(std::size_t number)
	{
		// c_str() ends the text at the first null byte, and the blanks are cut after that. A line
		// of blanks alone gives npos + 1 = 0 and so an empty string.
		std::string text = line(number).c_str();
		return text.substr(0, text.find_last_not_of(' ') + 1);
	}

	static std::string print(const char *text)
	{
		testing::internal::CaptureStderr();
		// Passing the text as an argument and not as the format keeps a percent sign in it, such
		// as in "50%", literal.
		CONS_Printf("%s", text);
		return testing::internal::GetCapturedStderr();
	}
};

TEST_F(ConsoleOutput, LayoutPutsTheWritePositionOnTheLastLine)
{
	EXPECT_EQ(con_width, 21u);
	EXPECT_EQ(con_totallines, 16384u / 21);
	EXPECT_EQ(con_cy, con_totallines - 1);
	EXPECT_EQ(con_cx, 0u);
	CON_ResetBuffer(0);
	EXPECT_EQ(con_width, 49u);
}

// "cls" empties the whole buffer, not only the visible lines, and the next
// text starts on the last line again.
TEST_F(ConsoleOutput, ClearingEmptiesTheBufferAndWritesFromTheLastLine)
{
	for (int i = 0; i < 1000; i++)
		print("line that wraps around the buffer\n");
	print("tail");
	CONS_Clear_f();
	EXPECT_EQ(std::string(con_buffer, CON_BUFFERSIZE), std::string(CON_BUFFERSIZE, '\0'));
	EXPECT_EQ(con_cy, con_totallines - 1);
	EXPECT_EQ(con_cx, 0u);
	EXPECT_EQ(con_scrollup, 0u);
	const std::size_t last = con_cy;
	print("next\n");
	EXPECT_EQ(trimmed(last).substr(1), "next");
}

TEST_F(ConsoleOutput, TextStartsWhiteUnlessItBringsItsOwnColour)
{
	print("abc");
	EXPECT_EQ(current(),
		"\x80"
		"abc");
	CON_ResetBuffer(10);
	print("\x85"
		  "abc");
	EXPECT_EQ(current(),
		"\x85"
		"abc");
}

TEST_F(ConsoleOutput, WordsWrapWholeAndOverlongWordsAreCut)
{
	std::size_t first = con_cy;
	print("aaaa bbbbbbb\n");
	EXPECT_EQ(trimmed(first),
		"\x80"
		"aaaa");
	EXPECT_EQ(trimmed(first + 1),
		"\x80"
		"bbbbbbb");

	CON_ResetBuffer(10);
	first = con_cy;
	// The 36 characters are cut into 10, 10, 10 and 6. The colour code at the start of each line
	// takes a byte but no column.
	print("0123456789abcdefghijklmnopqrstuvwxyz\n");
	EXPECT_EQ(trimmed(first),
		"\x80"
		"0123456789");
	EXPECT_EQ(trimmed(first + 1),
		"\x80"
		"abcdefghij");
	EXPECT_EQ(trimmed(first + 2),
		"\x80"
		"klmnopqrst");
	EXPECT_EQ(trimmed(first + 3),
		"\x80"
		"uvwxyz");
}

TEST_F(ConsoleOutput, WrappedLinesKeepTheirColour)
{
	std::size_t first = con_cy;
	print("\x85"
		  "red text that wraps");
	EXPECT_EQ(trimmed(first),
		"\x85"
		"red text");
	// "that wraps" is exactly 10 columns and still fits; the red code is repeated because each
	// stored line carries its own colour.
	EXPECT_EQ(trimmed(first + 1),
		"\x85"
		"that wraps");
}

TEST_F(ConsoleOutput, TabsStopAtMultiplesOfFour)
{
	struct Case
	{
		const char *text;
		const char *expected;
	};
	// A tab from column 0, 3 or 2 ends at column 4, adding 4, 1 or 2 blanks; the colour code is
	// not counted.
	for (Case c : {Case{"\t|", "\x80    |"},
			 Case{"abc\t|",
				 "\x80"
				 "abc |"},
			 Case{"ab\t|",
				 "\x80"
				 "ab  |"}})
	{
		CON_ResetBuffer(10);
		print(c.text);
		EXPECT_EQ(current(), c.expected) << c.text;
	}
}

TEST_F(ConsoleOutput, CarriageReturnRewritesTheLineAndRefreshesTheOneBefore)
{
	print("first\n");
	CON_ClearHUD();
	std::size_t line_number = con_cy;
	// The carriage return goes back to the start of the line, so 60% overwrites 50% and only one
	// line is finished. The line before gets its timer started again too, although CON_ClearHUD
	// had just zeroed it.
	print("50%\r60%\n");
	EXPECT_EQ(trimmed(line_number), "60%");
	EXPECT_EQ(con_cy, line_number + 1);
	EXPECT_EQ(con_hudtime[(line_number - 1) % 4], 5 * 35);
	EXPECT_EQ(con_hudtime[line_number % 4], 5 * 35);
	EXPECT_EQ(con_hudupdate, 1);
}

TEST_F(ConsoleOutput, HudTimersFollowFinishedLinesOnlyWhenHudLinesAreOn)
{
	std::size_t line_number = con_cy;
	print("shown\n");
	EXPECT_EQ(con_hudtime[line_number % 4], 175);
	CON_ClearHUD();
	for (int32_t timer : con_hudtime)
		EXPECT_EQ(timer, 0);

	con_hudlines = 0;
	print("hidden\nlines\n");
	for (int32_t timer : con_hudtime)
		EXPECT_EQ(timer, 0);
}

TEST_F(ConsoleOutput, RadioBytePlaysAndTurnsYellow)
{
	// This has to be a writable array, since CON_Print replaces the leading \x04 with the yellow
	// code \x82 in the caller's own text.
	char text[] = "\x04"
				  "radio";
	CON_Print(text);
	EXPECT_EQ(text[0], '\x82');
	EXPECT_EQ(current(),
		"\x82"
		"radio");
	CON_Print(nullptr);
}

TEST_F(ConsoleOutput, TerminalCopyDropsControlAndColourBytes)
{
	// The tab is dropped, not expanded to blanks, so "low" and "and" run together; of the control
	// bytes only the newline survives.
	EXPECT_EQ(print("\x82"
					"yel\x07low\tand\r\x85red\n"),
		"yellowandred\n");
}

TEST_F(ConsoleOutput, MessagesBeforeTheConsoleStartsReachOnlyTheTerminalAndDebugFile)
{
	con_started = false;
	std::FILE *log = std::tmpfile();
	ASSERT_NE(log, nullptr);
	debugfile = log;
	std::string before(con_buffer, CON_BUFFERSIZE);
	EXPECT_EQ(print("\x83"
					"early\n"),
		"early\n");
	// Detached before the file is closed, so that no later message is written to it.
	debugfile = nullptr;
	EXPECT_EQ(std::string(con_buffer, CON_BUFFERSIZE), before);

	char written[32] = {};
	std::rewind(log);
	std::size_t count = std::fread(written, 1, sizeof written - 1, log);
	std::fclose(log);
	EXPECT_EQ(std::string(written, count),
		"\x83"
		"early\n");
}

TEST_F(ConsoleOutput, DebugMessagesNeedEveryNamedCategory)
{
	struct Case
	{
		uint32_t enabled, flags;
		bool prints;
	};
	// Each bit in flags must be enabled: memory alone does not print a message marked memory and
	// setup. DBG_NONE asks for no category and prints even with nothing enabled.
	for (Case c :
		{Case{DBG_MEMORY, DBG_MEMORY | DBG_SETUP, false}, Case{DBG_MEMORY | DBG_SETUP, DBG_MEMORY | DBG_SETUP, true},
			Case{0, DBG_NONE, true}, Case{DBG_BASIC, DBG_DETAILED, false}})
	{
		cht_debug = c.enabled;
		testing::internal::CaptureStderr();
		CONS_Debug(c.flags, "dbg %d\n", 1);
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.prints ? "dbg 1\n" : "") << c.enabled << " " << c.flags;
	}
}

TEST_F(ConsoleOutput, DebugNamesEndWithAnEmptyRow)
{
	std::size_t rows = 0;
	while (debug_flag_names[rows].str)
		rows++;
	EXPECT_EQ(rows, 20u);
	EXPECT_STREQ(debug_flag_names[10].str, "Memory");
	EXPECT_EQ(debug_flag_names[10].flag, DBG_MEMORY);
}

TEST_F(ConsoleOutput, AlertsPrefixTheLevelAndFlagTheAddonsMenu)
{
	struct Case
	{
		alerttype_t level;
		const char *stored;
		const char *terminal;
		uint8_t flag;
	};
	// Level 7 matches none of the alert levels, so its text gets no prefix and sets no menu bit.
	for (Case c : {Case{ALERT_NOTICE,
					   "\x83"
					   "NOTICE:\x80 \x80hi",
					   "NOTICE: hi\n", 0},
			 Case{ALERT_WARNING,
				 "\x82"
				 "WARNING:\x80 \x80hi",
				 "WARNING: hi\n", REFRESHDIR_WARNING},
			 Case{ALERT_ERROR,
				 "\x85"
				 "ERROR:\x80 \x80hi",
				 "ERROR: hi\n", REFRESHDIR_ERROR},
			 Case{static_cast<alerttype_t>(7), "\x80hi", "hi\n", 0}})
	{
		CON_ResetBuffer(30);
		refreshdirmenu = 0;
		std::size_t line_number = con_cy;
		testing::internal::CaptureStderr();
		CONS_Alert(c.level, "%s\n", "hi");
		EXPECT_EQ(testing::internal::GetCapturedStderr(), c.terminal);
		EXPECT_EQ(trimmed(line_number), c.stored);
		EXPECT_EQ(refreshdirmenu, c.flag);
	}
}

TEST_F(ConsoleOutput, LogMessageGoesOutWholeInPiecesWithoutTouchingTheBuffer)
{
	std::string text;
	for (int i = 0; i < 20000; i++)
		text += static_cast<char>('a' + i % 26);
	// The two added bytes must vanish without costing a neighbouring character, the second one
	// close to where the first 8190-byte piece ends. The 20000 letters also go well past the 8191
	// at which CONS_Printf cuts a message.
	std::string noisy = "\x81" + text.substr(0, 8190) + "\x01" + text.substr(8190);
	std::string before(con_buffer, CON_BUFFERSIZE);

	testing::internal::CaptureStderr();
	CON_LogMessage(noisy.c_str());
	EXPECT_EQ(testing::internal::GetCapturedStderr(), text);
	EXPECT_EQ(std::string(con_buffer, CON_BUFFERSIZE), before);
}

TEST_F(ConsoleOutput, OverlongMessagesAreCut)
{
	std::string huge(20000, 'x');
	EXPECT_EQ(print(huge.c_str()), std::string(8191, 'x'));
}

TEST_F(ConsoleOutput, ManyColourCodesStayInsideTheLine)
{
	CON_ResetBuffer(1);
	std::string codes;
	// The 40 codes on either side of the x take no columns but do take bytes, so the line's byte
	// limit has to hold apart from the column count.
	for (int i = 0; i < 40; i++)
		codes += static_cast<char>(0x81 + i % 15);
	print((codes + "x" + codes + "\n").c_str());
	EXPECT_LE(con_cx, con_width);
}

TEST_F(ConsoleOutput, ResizingWrapsTheKeptLinesAgain)
{
	print("one\n\ntwo three four\n");
	// At 10 columns "two three four" was broken after "three". The resize keeps that break: its 14
	// columns would fit in 20, but "four" stays on a line of its own.
	CON_ResizeBuffer(20);
	EXPECT_EQ(con_width, 31u);
	EXPECT_EQ(con_scrollup, 0u);
	// The three kept lines above the write position, blank line included, now
	// unwrapped at the larger width.
	std::size_t cy = con_cy;
	EXPECT_EQ(trimmed(cy - 4), "\x80one");
	EXPECT_EQ(trimmed(cy - 3), "\x80\x80");
	EXPECT_EQ(trimmed(cy - 2), "\x80\x80two three");
	EXPECT_EQ(trimmed(cy - 1),
		"\x80\x80"
		"four");
}

TEST_F(ConsoleOutput, ColourMapsTintGlyphColours)
{
	EXPECT_EQ(yellowmap, purplemap + 256);
	EXPECT_EQ(tanmap, purplemap + 14 * 256);
	// What colours the tinted entries take is checked against the base palette (TextColoursHaveTheirHues).
	EXPECT_NE(purplemap[0], 0);
	EXPECT_NE(yellowmap[24], 24);
	EXPECT_EQ(yellowmap[2], 2);
	EXPECT_EQ(redmap[1], 1);
	EXPECT_EQ(redmap[255], 255);
}

TEST_F(ConsoleOutput, HeldMessagesGoOutTogetherWhenTheLastHoldEndsAsTheyWouldHaveGoneOneByOne)
{
	const auto print_all = [] {
		CONS_Printf("one\n");
		CONS_Alert(ALERT_WARNING, "two\n");
		CON_LogMessage("\x82log only\n");
		CONS_Printf("three four five six\n");
	};
	// The run without a hold is the reference. Both runs begin on a freshly reset buffer of 10
	// columns, so the text and line number can be compared directly.
	testing::internal::CaptureStderr();
	print_all();
	const std::string terminal = testing::internal::GetCapturedStderr();
	const std::string buffer(con_buffer, CON_BUFFERSIZE);
	const std::size_t lines = con_cy;

	CON_ResetBuffer(10);
	testing::internal::CaptureStderr();
	{
		ConsoleOutputHold hold;
		{
			ConsoleOutputHold nested;
			print_all();
		}
		EXPECT_EQ(CON_HeldOutput(), terminal) << "a nested hold's end sends nothing";
	}
	EXPECT_EQ(testing::internal::GetCapturedStderr(), terminal);
	EXPECT_STREQ(CON_HeldOutput(), "");
	EXPECT_EQ(std::string(con_buffer, CON_BUFFERSIZE), buffer) << "the console's buffer took each message at once";
	EXPECT_EQ(con_cy, lines);
}

TEST_F(ConsoleOutput, AHoldSendsFullPiecesAtOnceAndTheRestWhenFlushed)
{
	const std::string half(5000, 'x');
	testing::internal::CaptureStderr();
	{
		ConsoleOutputHold hold;
		CONS_Printf("%s", half.c_str());
		CONS_Printf("%s", half.c_str());
		// Of the 10000 characters one full piece of 8190 has already gone out, leaving 1810.
		EXPECT_EQ(std::string(CON_HeldOutput()).size(), 10000u - 8190u);
		CON_FlushHeldOutput();
		EXPECT_STREQ(CON_HeldOutput(), "");
		CONS_Printf("end\n");
	}
	EXPECT_EQ(testing::internal::GetCapturedStderr(), half + half + "end\n");
}

TEST_F(ConsoleOutput, ThreadsPrintWithoutMixingLines)
{
	std::vector<std::thread> threads;
	testing::internal::CaptureStderr();
	for (int t = 0; t < 4; t++)
		threads.emplace_back([t] {
			for (int i = 0; i < 200; i++)
				CONS_Printf("t%d line\n", t);
		});
	for (auto &thread : threads)
		thread.join();
	std::string output = testing::internal::GetCapturedStderr();
	// "t0 line" and its newline are 8 bytes, so 4 threads with 200 lines each make 6400, and every
	// multiple of 8 must start a line.
	EXPECT_EQ(output.size(), 800u * 8);
	for (std::size_t at = 0; at < output.size(); at += 8)
		ASSERT_EQ(output.substr(at + 2, 6), " line\n") << at;
}

// Alerts printed on worker threads (a master-server request's error) print their text and leave the add-ons menu's
// bits to the main thread, which sets and clears them meanwhile: none of its bits is lost.
TEST_F(ConsoleOutput, AlertsFromOtherThreadsLeaveTheMenuBitsAlone)
{
	refreshdirmenu = 0;
	testing::internal::CaptureStderr();
	std::vector<std::thread> threads;
	for (const alerttype_t level : {ALERT_WARNING, ALERT_ERROR})
		threads.emplace_back([level] {
			for (int i = 0; i < 200; i++)
				CONS_Alert(level, "request %d failed\n", i);
		});
	for (int i = 0; i < 2000; i++)
	{
		// These updates read and write back the whole byte, so a worker writing to it in between
		// could lose a change or have its own bit lost.
		refreshdirmenu |= REFRESHDIR_NORMAL;
		refreshdirmenu &= static_cast<uint8_t>(~REFRESHDIR_NORMAL);
	}
	refreshdirmenu |= REFRESHDIR_ADDFILE;
	for (auto &thread : threads)
		thread.join();
	const std::string printed = testing::internal::GetCapturedStderr();
	EXPECT_NE(printed.find("WARNING: request 199 failed\n"), std::string::npos);
	EXPECT_NE(printed.find("ERROR: request 199 failed\n"), std::string::npos);
	// A warning or error bit here would mean that a worker had written to the flags.
	EXPECT_EQ(refreshdirmenu, REFRESHDIR_ADDFILE);
	refreshdirmenu = 0;
}

} // namespace

} // namespace unity_console_console_output_test
