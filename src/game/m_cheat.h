// The cheat console commands for testing a level, and object placement.
#pragma once

#include <cstdint>

struct player_t;

// Registers the cheat commands as debug commands.
void M_RegisterCheatCommands();

// Object placement (objectplacing, g_game.h): the first player's object
// becomes a cursor that adds map things to the loaded level.
// The chosen object type (0: none yet) and its editor number.
extern int32_t op_currentthing, op_currentdoomednum;
// The cursor's whole-unit height from the floor (or ceiling) shifted left by 4, with "op_flags".
extern uint16_t op_displayflags;

// "objectplace [-silent] [thing number]": starts, changes or ends placement.
void Command_ObjectPlace_f();
// Steps the chosen type forward (steps > 0) or back; 0 only refreshes the cursor.
void OP_CycleThings(int32_t steps);
// One tic of the cursor: moves it by the player's command and places things.
void OP_ObjectplaceMovement(player_t *player);
// Whether placement freezes the world.
bool OP_FreezeObjectplace();
// Leaves placement without giving the player its state back (a level load).
void OP_ResetObjectplace();
// The level tic while placing: only the cursor and the first camera move;
// false when placement is off.
bool OP_Ticker();
