// The first-run sequence: a typed conversation over an animated background
// that sends a new player to the video and sound options and the profile
// editor, then lets the title menus open. Only the stage is kept on disk.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "hud/k_dialogue.h"
#include "math/m_fixed.h"

struct menuitem_t;

enum gonerspeakers_t : int32_t
{
	GONERSPEAKER_BOLZAN = 0,
	GONERSPEAKER_FENRO = 1,
	GONERSPEAKER_NONE = 2, // a cue without text
};

struct gonerchatline_t
{
	gonerspeakers_t speaker = GONERSPEAKER_NONE;
	std::string text;  // word-wrapped when the line is made
	int32_t delay = 0; // tics after the typing; once shown, the lines it takes
	void (*cue)() = nullptr;
};

// The assistant's animation behind the conversation.
struct gonerbackground_t
{
	bool electric = true;
	fixed16_t electricprogress = FRACUNIT;
	bool lookcamera = false;
	bool nextlookcamera = false;
	int32_t blinktimer = 0;
	int32_t blinkremainder = 0;
	int32_t focus = GONERSPEAKER_NONE;
	fixed16_t pantimer = 0;
	int32_t mouth = 1;
	fixed16_t panfromx = 0, pantox = 0;
	fixed16_t panfromy = 20 * FRACUNIT, pantoy = 20 * FRACUNIT;
	int32_t blackout = 0;
};

struct gonerspeaker_t
{
	fixed16_t offset;
	int32_t skin; // -1 until looked up, or when absent
};

struct gonerstate_t
{
	std::deque<gonerchatline_t> todigest; // still to show, front first
	std::deque<gonerchatline_t> output;   // already shown, newest first
	yrvo::Dialogue::Typewriter typewriter;
	int32_t delay = 0;
	int32_t scroll = 0;
	int32_t scrollend = -1;
	int32_t levelworking = 0;
	int32_t lasttypelooking = 0;
	int32_t youactuallylooked = 0;
	bool gdq = false;
	bool first = false;
	int32_t lastseenlevel = 0;
	bool leftoff = false;
	int32_t holdcount = 0;
	int32_t savedlevel = -1;  // the stage last written with the game data
	uint32_t lastdrawtic = 0; // the background's frame clock
	gonerspeaker_t speakers[2] = {{0, -1}, {6 * FRACUNIT, -1}};
	gonerbackground_t background;
};
extern gonerstate_t goner;
extern menuitem_t MAIN_Goner[];

void M_GonerTick();
bool M_GonerInputs(int32_t key);
void M_GonerDrawer();
void M_GonerProfile(int32_t choice);
void M_GonerTutorial(int32_t choice);
void M_GonerConclude(int32_t choice);
void M_GonerSurveyResponse(int32_t answer);
void M_GonerResetText();
// Queues the lines of the stage being worked through.
void M_AddGonerLines();
// Shows the commands up to the stage's, and with next the following one too.
void M_GonerRailroad(bool next);
// The background back at rest, as at start-up.
void M_GonerBGRest();
// Forgets the sequence's run: queues, counters, background, the music flag.
void M_ResetGoner();
