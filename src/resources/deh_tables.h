// Names shared by definition files and scripts: the built-in name tables, the
// general constants, the action table and the names given to free slots.
#pragma once

#include <array>
#include <cstdint>

#include "info/info.h"

// A position no name matches.
#define DEH_PLACEHOLDER "\x01"

extern const std::array<const char *, S_FIRSTFREESLOT> STATE_LIST;     // with the "S_" prefix
extern const std::array<const char *, MT_FIRSTFREESLOT> MOBJTYPE_LIST; // with the "MT_" prefix
extern const char *const MOBJFLAG_LIST[32];
extern const char *const MOBJFLAG2_LIST[30];
extern const char *const MOBJEFLAG_LIST[15];
extern const char *const MAPTHINGFLAG_LIST[4];
extern const char *const PLAYERFLAG_LIST[32];
extern const char *const GAMETYPERULE_LIST[26];
extern const char *const ML_LIST[16];
extern const char *const MSF_LIST[15];
extern const char *const SSF_LIST[18];
extern const char *const SD_LIST[5];
extern const char *const TO_LIST[3];
extern const char *const KARTHUD_LIST[21];
extern const char *const COLOR_ENUMS[SKINCOLOR_FIRSTFREESLOT];

struct int_const_t
{
	const char *n; // none ends the table
	int32_t v;
};
constexpr int32_t NUM_INT_CONST = 599;
extern const int_const_t INT_CONST[NUM_INT_CONST + 1];

struct actionpointer_t
{
	actionfn_t action;
	const char *name; // upper case
};
// The number of built-in actions; the table of them is the objects'
// (objects/p_actions.h), which the readers reach through definition_hooks.
constexpr int32_t NUMACTIONS = 257;

// Names given to free slots, without their prefix; none marks a free entry.
extern char *FREE_STATES[NUMSTATEFREESLOTS];
extern char *FREE_MOBJS[NUMMOBJFREESLOTS];
extern char *FREE_SKINCOLORS[NUMCOLORFREESLOTS];
// Free sprites in use: bit (s mod 8) of byte (s - SPR_FIRSTFREESLOT) / 8.
extern uint8_t used_spr[(NUMSPRITEFREESLOTS / 8) + 1];
// Every free slot unnamed and no free sprite in use, as at start-up (the names'
// memory is the caller's to free first).
void DEH_ClearFreeslotNames();

inline bool DEH_SpriteSlotUsed(int32_t sprite)
{
	const int32_t slot = sprite - SPR_FIRSTFREESLOT;
	return used_spr[slot / 8] & (1u << (sprite % 8));
}
inline void DEH_MarkSpriteSlotUsed(int32_t sprite)
{
	const int32_t slot = sprite - SPR_FIRSTFREESLOT;
	used_spr[slot / 8] |= static_cast<uint8_t>(1u << (sprite % 8));
}
