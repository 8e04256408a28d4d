// Timed replay runs: what the "timedemo" command asks for.
#pragma once

#include <string>

struct timedemo_t
{
	bool csv = false;   // append the results to timedemo.csv in the home folder
	std::string csv_id; // the trial identifier
	std::string name;   // the replay's name, at most 255 characters
	bool quit = false;  // quit the program after the run
	bool nodrawers = false, noblit = false;
};
extern timedemo_t timedemo;
// No timed run asked for, as at start-up.
void G_ResetTimedRun();
