// The gametypes and level types: five gametypes and six level types built in,
// then those that definition files and scripts add.
#pragma once

#include <cstdint>

struct gametypedef_t
{
	const char *name;
	const char *constant;
	uint32_t rules;
	uint32_t tol;
	uint8_t intermission;
	int8_t speed;
	int32_t pointlimit;
	int32_t timelimit;
	char gppic[9];
	char gppicmini[9];
};
constexpr int32_t MAXGAMETYPES = 132;
// Ends with an empty entry.
extern gametypedef_t *gametypes[MAXGAMETYPES + 1];
// The gametypes in the table: the five built in, then the added ones.
extern int16_t numgametypes;

// Level types: flags that map headers carry; the table can be extended.
struct tolinfo_t
{
	const char *name; // none ends the table
	uint32_t flag;
};
constexpr uint32_t TOL_RACE = 0x1, TOL_BATTLE = 0x2, TOL_SPECIAL = 0x4, TOL_VERSUS = 0x8, TOL_TUTORIAL = 0x10,
				   TOL_TV = 0x100;
// The six built-in rows, one per flag from 0x200 to 0x40000000, and the end row.
constexpr int32_t NUMTOLNAMES = 6 + 22 + 1;
extern tolinfo_t TYPEOFLEVEL[NUMTOLNAMES];
// The next flag an added level type gets; 0x80000000 when none is left.
extern uint32_t lastcustomtol;

// Index of the first gametype named so (any case), or -1.
int32_t G_GetGametypeByName(const char *name);
// "GT_" and the name upper-cased without blanks and most punctuation; a zone
// block the caller frees.
char *G_PrepareGametypeConstant(const char *name);
// Stores a copy of the name with the flag in the first free level-type row.
void G_AddTOL(uint32_t newtol, const char *name);
// Only the built-in gametypes and level types, as at start-up.
void G_ResetGametypes();
