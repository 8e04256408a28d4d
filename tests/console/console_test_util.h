// Helpers for tests of the console language: a started console and captured output.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/command.h"
#include "console/command_internal.h"
#include "game/d_main.h"
#include "net/d_netxcmd.h"
#include "support/test_world.h"

// Starts the console language once and leaves the buffer clean around each
// test, in the test world.
class ConsoleTest : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		COM_Init();
		Drain();
		// An empty plain entry: the buffer's flags are those of a typed line
		// again, whatever line an earlier test ran last.
		COM_BufAddTextEx("\n", 0);
		Drain();
		con_destlines = 0;
		execversion_enabled = false;
	}
	void TearDown() override
	{
		Drain();
		TestWorld::TearDown();
	}

	static void Drain()
	{
		while (COM_WaitCount() > 0)
			COM_BufTicker();
		testing::internal::CaptureStderr();
		COM_BufExecute();
		testing::internal::GetCapturedStderr();
	}

	// Queues text and runs the buffer; returns what was printed.
	static std::string Run(const std::string &text, int32_t flags = 0)
	{
		testing::internal::CaptureStderr();
		COM_BufAddTextEx(text.c_str(), flags);
		COM_BufExecute();
		return testing::internal::GetCapturedStderr();
	}

	static std::string Ticker()
	{
		testing::internal::CaptureStderr();
		COM_BufTicker();
		return testing::internal::GetCapturedStderr();
	}
};
