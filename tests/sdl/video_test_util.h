// Helpers for tests of the window and event modules: starting graphics with a
// command line from a clean video state, and reading what a poll posted.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command.h"
#include "app/d_startup_settings.h"
#include "game/d_event.h"
#include "sdl/i_video.h"
#include "console/m_argv.h"
#include "screen/screen.h"

class VideoTest : public ::testing::Test
{
protected:
	void TearDown() override
	{
		testing::internal::CaptureStderr();
		I_ShutdownGraphics();
		testing::internal::GetCapturedStderr();
		myargc = 0;
		myargv = nullptr;
	}

	// Starts graphics as a fresh program would with these parameters; returns
	// what was printed.
	std::string StartGraphics(const std::vector<std::string> &params)
	{
		args_ = {"quelvarine"};
		args_.insert(args_.end(), params.begin(), params.end());
		argv_.clear();
		for (std::string &arg : args_)
			argv_.push_back(arg.data());
		myargc = static_cast<int>(argv_.size());
		myargv = argv_.data();
		D_RegisterBuiltinSettings();
		rendermode = render_soft;
		chosenrendermode = render_none;
		vid.glavailable = VID_GL_LIBRARY_NOTLOADED;
		allow_fullscreen = 0;
		setmodeneeded = 0;
		setrenderneeded = 0;
		testing::internal::CaptureStderr();
		I_StartupGraphics();
		return testing::internal::GetCapturedStderr();
	}

	// Polls and returns every event posted since the last call.
	static std::vector<inputevent_t> Collect()
	{
		I_OsPolling();
		std::vector<inputevent_t> posted;
		for (; eventtail != eventhead; eventtail = (eventtail + 1) % MAXEVENTS)
			posted.push_back(events[eventtail]);
		return posted;
	}

private:
	std::vector<std::string> args_;
	std::vector<char *> argv_;
};
