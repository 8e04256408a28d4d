// State the presentation's screens share: the tic counters every screen of the
// title, intro, evaluation, cutscene and prompt code steps.
#pragma once

#include <cstdint>

struct finale_counters_t
{
	int32_t finalecount;      // tics since the screen began
	int32_t timetonext;       // tics left in the scene or page
	int32_t stoptimer;        // tics of the scene
	int32_t animtimer;        // tics left for the picture
	int32_t skullAnimCounter; // the continue glyph's bob
	bool keypressed;          // a key was taken and not used yet
};
extern finale_counters_t g_finale;

// The typewriter's state back to nothing to type.
void F_ResetTypewriter();
// The cutscene and prompt state back to none.
void F_ResetCutscenes();
// The intro's and the title's state back to their start.
void F_ResetIntro();
void F_ResetTitle();
void F_ResetEvaluation();
// Sets up the cutscene's first scene (its number checked) and enters the cutscene state.
void F_BeginCutscene(int32_t number, bool precutscene, bool resetplayer);
// The number of the cutscene that plays, negative for none.
int32_t F_CutsceneNumber();
// Wipes to black through the slot's wipe.
void F_WipeToBlack(int32_t slot);
