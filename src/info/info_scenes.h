// The cutscenes and text prompts definition files describe.
#pragma once

#include <cstdint>

// Cutscenes: picture scenes with typed text and music, filled from CUTSCENE blocks.
constexpr int32_t MAXCUTSCENES = 128;
constexpr int32_t MAXSCENES = 128;
// Pictures of one scene or prompt page.
constexpr int32_t MAXPICS = 8;
constexpr int32_t PICNAMELEN = 8; // fixed width: no terminator when full

struct scene_t
{
	uint8_t numpics;
	char picname[MAXPICS][PICNAMELEN];
	uint8_t pichires[MAXPICS];
	char *text; // zone text or none
	int16_t xcoord[MAXPICS];
	int16_t ycoord[MAXPICS];
	uint16_t picduration[MAXPICS];
	uint8_t musicloop;
	int16_t textxpos;
	int16_t textypos;
	char music[7];
	uint16_t musictrack;
	uint32_t musicpos;
	uint8_t fadecolor;
	uint8_t fadeinid;
	uint8_t fadeoutid;
};

struct cutscene_t
{
	scene_t scenes[MAXSCENES];
	int32_t numscenes;
};
// Each created zeroed by the first block of its number.
extern cutscene_t *cutscenes[MAXCUTSCENES];

// Text prompts: the in-level message boxes, filled from PROMPT blocks.
constexpr int32_t MAX_PROMPTS = 291;
constexpr int32_t MAX_PAGES = 128;
constexpr int32_t PROMPTTAGLEN = 33;     // fixed width: no terminator when full
constexpr int32_t PROMPTNAMELEN = 34;    // colour byte and up to 31 characters, always terminated
constexpr int32_t PROMPTICONNAMELEN = 8; // fixed width

struct textpage_t
{
	uint8_t numpics;
	uint8_t picmode;   // 0 stay on the last picture, 1 loop, 2 hide
	uint8_t pictoloop; // 1-based; 0 and 1 both mean the first
	uint8_t pictostart;
	char picname[MAXPICS][PICNAMELEN];
	uint8_t pichires[MAXPICS];
	int16_t xcoord[MAXPICS];
	int16_t ycoord[MAXPICS];
	uint16_t picduration[MAXPICS];
	char music[7];
	uint16_t musictrack;
	uint8_t musicloop;
	char tag[PROMPTTAGLEN];
	char name[PROMPTNAMELEN];
	char iconname[PROMPTICONNAMELEN];
	int32_t rightside;
	int32_t iconflip;
	uint8_t hidehud; // 0 show the HUD, 1 hide its low part, 2 hide it all
	uint8_t lines;
	int32_t backcolor;
	uint8_t align;         // 0 left, 1 right, 2 centre
	uint8_t verticalalign; // 0 top, 1 bottom, 2 middle
	uint8_t textspeed;
	int32_t textsfx;
	uint8_t nextprompt; // 1-based; 0 the same prompt
	uint8_t nextpage;   // 1-based; 0 the following page
	char nexttag[PROMPTTAGLEN];
	int32_t timetonext;
	char *text; // zone text or none
};

struct textprompt_t
{
	textpage_t page[MAX_PAGES];
	int32_t numpages;
};
// Each created zeroed by the first block of its number.
extern textprompt_t *textprompts[MAX_PROMPTS];

// Frees every cutscene and text prompt.
void F_FreeScenes();
