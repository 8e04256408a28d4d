// The replay browser's summary of a replay file, read without playing it.
#pragma once

#include <cstdint>

#include "game/g_demo.h"

struct menudemostanding_t
{
	uint8_t ranking;
	char name[22];
	uint8_t skin;
	uint16_t color;
	uint32_t timeorscore;
};

enum : uint8_t
{
	MD_LOADED = 1,
	MD_OUTDATED = 3, // written by another version or subversion
	MD_INVALID = 4,
};

struct menudemo_t
{
	char filepath[1280]; // room for a replay path of up to 1279 bytes
	uint8_t type;
	char title[65];
	uint16_t map;
	uint8_t addonstatus;
	int32_t gametype;
	uint8_t kartspeed; // 0x40 added in encore mode
	uint8_t numlaps;
	bool gp;
	uint8_t numstandings;
	menudemostanding_t standings[16];
};

// Fills pdemo from the file its path names; a file it can't read gets type
// MD_INVALID and the title "INVALID REPLAY".
void G_LoadDemoInfo(menudemo_t *pdemo, bool acceptsingleplayer);
// Adds the standings of one UBJSON info record; false when it is not valid
// UBJSON of the expected shape.
bool load_ubjson_standing(menudemo_t *pdemo, const uint8_t *data, std::size_t size, const demoskin_t *skins,
	uint8_t numskins);
