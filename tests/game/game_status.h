// The game's own state as the program writes it for the window tests
// ("-teststatus FILE": a line after each frame it draws). WindowedGame starts
// every windowed game with one, in its home folder.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "temp_dir.hpp"

struct GameStatus
{
	bool read = false; // a whole line was there
	unsigned long long frame = 0;
	uint32_t gametic = 0, leveltime = 0, starttime = 0;
	int state = -1, map = 0;
	int cardtic = 0, cardend = 0;
	int menu = 0, row = 0, paused = 0; // a menu open, and its row under the cursor
	int itemtype = 0, itemamount = 0, roulette = 0;
	int box = 0, boxfade = 0, boxclosing = 0;
	int scores = 0;
	int chattyping = 0, chatlines = 0; // the chat's input line open; the mini chat's lines shown

	// The level's title card was drawn over this frame.
	bool CardShown() const { return cardend > 0 && cardtic < cardend + 35; }
	// The start signal had not yet come at this frame's tic.
	bool BeforeTheStart() const { return leveltime < starttime; }
	// The menus' message box is shown whole and takes its answer.
	bool BoxTakesAnAnswer() const { return box && boxfade >= 9 && !boxclosing; }
};

inline std::string TestStatusPath(const std::string &home)
{
	return home + "/teststatus.txt";
}

// The file a program's arguments name after "-teststatus"; empty without one.
inline std::string TestStatusPathIn(const std::vector<std::string> &args)
{
	for (std::size_t i = 0; i + 1 < args.size(); i++)
		if (args[i] == "-teststatus")
			return args[i + 1];
	return {};
}

// The last whole line of the file; read is false while there is none.
inline GameStatus ReadGameStatus(const std::string &path)
{
	GameStatus status;
	// Only the file's end: it grows by a line a frame.
	std::ifstream in(path, std::ios::binary | std::ios::ate);
	const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
	in.seekg(size > 1024 ? size - 1024 : 0);
	std::string line, last;
	while (std::getline(in, line))
		if (!in.eof())
			last = line;
	if (last.empty())
		return status;
	status.read = std::sscanf(last.c_str(),
					  "frame=%llu gametic=%u state=%d map=%d leveltime=%u starttime=%u card=%d/%d menu=%d/%d paused=%d "
					  "item=%d/%d/%d box=%d/%d/%d scores=%d chat=%d/%d",
					  &status.frame, &status.gametic, &status.state, &status.map, &status.leveltime, &status.starttime,
					  &status.cardtic, &status.cardend, &status.menu, &status.row, &status.paused, &status.itemtype,
					  &status.itemamount, &status.roulette, &status.box, &status.boxfade, &status.boxclosing,
					  &status.scores, &status.chattyping, &status.chatlines) == 20;
	return status;
}

// Reads the status until it satisfies the test or the time is up; the last status read.
inline GameStatus WaitForGameStatus(const std::string &path, std::chrono::steady_clock::duration limit,
	const std::function<bool(const GameStatus &)> &wanted)
{
	GameStatus status;
	for (const auto end = std::chrono::steady_clock::now() + limit;;)
	{
		status = ReadGameStatus(path);
		if ((status.read && wanted(status)) || std::chrono::steady_clock::now() >= end)
			return status;
		std::this_thread::sleep_for(std::chrono::milliseconds(30));
	}
}
