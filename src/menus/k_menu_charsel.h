// Character select: up to four local players join with their devices and each
// picks a profile, a character on the 9 x 9 grid of speed and weight, one of
// the cell's alternatives, a colour, a follower and its colour.
#pragma once

#include <cstdint>
#include <vector>

#include "menus/k_menu.h"

struct state_t;

constexpr int32_t CSCOLS = 9, CSROWS = 9;
constexpr int32_t MAXCLONES = 31;
constexpr int32_t CSEXPLOSIONS = 48;
constexpr int32_t CSFOLLOWERCATEGORIES = 64;

// The stages a player walks through.
enum charselstage_t : uint8_t
{
	CSSTEP_NONE = 0,
	CSSTEP_PROFILE,
	CSSTEP_ASKCHANGES,
	CSSTEP_CHARS,
	CSSTEP_ALTS,
	CSSTEP_COLORS,
	CSSTEP_FOLLOWERCATEGORY,
	CSSTEP_FOLLOWER,
	CSSTEP_FOLLOWERCOLORS,
	CSSTEP_READY,
};

struct setup_chargrid_t
{
	int16_t skinlist[MAXCLONES]; // skin numbers in number order, -1 past the count
	uint8_t numskins;
};
extern setup_chargrid_t setup_chargrid[CSCOLS][CSROWS];

struct setup_player_t
{
	int8_t gridx, gridy;
	uint8_t profilen;
	int32_t profilen_slide_time;
	int16_t profilen_slide_delta;
	int16_t skin; // under the cursor, -1 for none
	int8_t clonenum;
	int8_t rotate; // +6 or -6 when a choice moves, back to 0 a step a tic
	uint8_t delay; // tics of ignored input
	uint16_t color;
	uint8_t mdepth; // charselstage_t
	int32_t reset_flash;
	bool showextra;
	bool change_setup;
	int16_t followercategory; // index into setup_followercategories, -1 for none
	int16_t followern;        // -1 for none
	uint16_t followercolor;
	int32_t follower_tics;
	uint32_t follower_timer;
	uint8_t follower_frame;
	const state_t *follower_state;
	std::vector<uint16_t> colors; // offered in the colour stages
};
extern setup_player_t setup_player[MENUCMD_PLAYERS];

struct setup_explosion_t
{
	uint16_t x, y;
	uint8_t tics; // 0: free
	uint16_t color;
};
extern setup_explosion_t setup_explosions[CSEXPLOSIONS];

extern uint8_t setup_page, setup_maxpage;
extern uint32_t setup_animcounter;
// (usable followers, category number) of each category with a usable follower.
extern uint8_t setup_followercategories[CSFOLLOWERCATEGORIES][2];
extern uint8_t setup_numfollowercategories;

void M_CharacterSelect(int32_t choice);
void M_CharacterSelectInit();
bool M_CharacterSelectHandler(int32_t key);
void M_CharacterSelectTick();
bool M_CharacterSelectQuit();
bool M_CharacterSelectForceInAction();
void M_NewPlayerColors(setup_player_t *p);
uint16_t M_GetColorAfter(const std::vector<uint16_t> &list, uint16_t colour, int32_t amount);
void M_SetupProfileGridPos(setup_player_t *p);
void M_SetupReadyExplosions(bool charsel, uint16_t basex, uint16_t basey, uint16_t colour);

// Drawing.
void M_DrawCharacterBack();
void M_DrawCharacterSelect();
bool M_DrawCharacterSprite(int16_t x, int16_t y, int16_t skin, uint8_t spr2, uint8_t rotation, uint32_t frame,
	int32_t addflags, const uint8_t *colormap);
bool M_DrawFollowerSprite(int16_t x, int16_t y, int32_t num, bool charflip, int32_t addflags, const uint8_t *colormap,
	const setup_player_t *p);
void M_DrawCharSelectCircle(const setup_player_t *p, int16_t x, int16_t y);
void M_DrawCharSelectCursor(uint8_t num);
void M_DrawCharSelectExplosions(bool charsel, int16_t basex, int16_t basey);
struct profile_t;
void M_DrawProfileCard(int32_t x, int32_t y, bool greyed, const profile_t *p);

// The grid's face position of cell (column, row) from the grid's top-left corner.
int32_t M_CharSelectCellX(int32_t column);
int32_t M_CharSelectCellY(int32_t row);

// Back to a fresh start's records.
void M_ResetCharacterSelect();
