// The status layer: what lies over each view during a level (the race HUD,
// the viewpoint label, the TV frame), and the level's title card.
#pragma once

#include <string>
#include <vector>

#include <cstdint>

#include "math/m_fixed.h"

struct patch_t;
struct player_t;

// The player whose view is being drawn.
extern player_t *stplyr;
// The developer's read-outs of the switched-on debug categories at the right
// edge, of the view "devmode_screen" names; nothing when its player has no object.
void ST_drawDebugInfo();
// Its lines: right-aligned at y, in the small font or the normal one.
struct debugline_t
{
	int32_t y;
	bool small;
	std::string text;
	int32_t flags = 0; // a colour of the text
};
std::vector<debugline_t> ST_DebugLines();
// The palette the layer last set; -1 forces the next one.
extern int32_t st_palette;
// True until ST_Start starts the layer on a machine with a screen; the title card runs only once it has.
extern bool st_stopped;
// The HUD-wide opacity 0-10 of this frame, and the fade-in (0 to FRACUNIT)
// of the view whose HUD is being drawn.
extern int32_t st_translucency;
extern fixed16_t st_fadein;
// Whether the layer draws its HUD at all ("showhud").
extern bool st_overlay;

// Three face pictures per character: the first three frames of its "XTRA"
// sprites; "MISSING" where it has fewer.
constexpr int32_t NUMFACES = 3;
extern patch_t *faceprefix[255][NUMFACES];

// Start-up: the race HUD's picture slots and the layer's own pictures (not on
// a dedicated server); ST_LoadGraphics again after add-ons load.
void ST_Init();
void ST_LoadGraphics();
// Fills faceprefix for one character, or for every one.
void ST_LoadFaceGraphics(int32_t skin);
void ST_ReloadSkinFaceGraphics();
// Restarts the layer on the first displayed player, with the palette set anew.
void ST_Start();
// The same, when a replay's view moves to another player.
void ST_changeDemoView();
// Whether two players are on one side: both spectators, or no teams, or the same team.
bool ST_SameTeam(const player_t *a, const player_t *b);

// Advances the title card by one tic when run and the layer has started.
void ST_Ticker(bool run);
// Draws the layer of every view, the title card and the dialogue box.
void ST_Drawer();
// The fade-in of a view: over the 8 tics after the title card (or, with none,
// from the 17th tic of the map), and out over a finished player's tally's
// slide tics; frac is the frame's fraction of the tic.
fixed16_t ST_ViewFadeIn(int32_t slidetic, fixed16_t frac);
// The hint to save or name the replay being recorded, right-aligned at the top right.
void ST_DrawSaveReplayHint(uint32_t flags);
// The join-request envelope, blinking at the top right.
void ST_AskToJoinEnvelope();

// The title card: started by the level start, advanced per tic, drawn per frame.
void ST_startTitleCard();
void ST_runTitleCard();
void ST_drawTitleCard();
bool ST_preDrawTitleCard();
// One frame of the card before the level: the fade colour, the card, presented without the level.
void ST_preLevelTitleCardDrawer();
// The round's picture (small or large): bonus, Grand Prix event, round 1-10, or none.
patch_t *ST_getRoundPicture(bool small);

// Tics the card has run, its tic at the last drawn frame, its length (140)
// and the tics since it ended.
extern int32_t lt_ticker, lt_lasttic, lt_endtime, lt_exitticker;
// The level title's fade-in step: below 16 the level is drawn faded.
extern int32_t lt_fade;
// Where the card's pieces stand, in 320 x 200 units.
struct titlecardlayout_t
{
	int32_t chev1x, chev1y, chev2x, chev2y;
	uint32_t chevtflag;
	int32_t roundx, roundy, roundnumx, roundnumy;
	int32_t circletopx, circletopy, circlebottomx, circlebottomy;
	int32_t bannerx, bannery;
	int32_t bossletters; // letters of the boss's name typed in so far
};
extern titlecardlayout_t st_card;

// Puts back a fully shown HUD.
void ST_ResetFade();
// The layer as at start-up: stopped, no faces, no card running, the level unfaded.
void ST_Reset();
