#include "hud/y_inter.h"

#include "core/calltrace.h"

// Stand-in (intermission): notes the call; the real one runs the round standings.
void Y_Ticker()
{
	CallTrace_Note("Y_Ticker");
}

// Stand-in (podium): notes the call; the real one runs the map vote.
void Y_VoteTicker()
{
	CallTrace_Note("Y_VoteTicker");
}

// Stand-in (intermission): notes the call; the real one draws the round standings.
void Y_IntermissionDrawer()
{
	CallTrace_Note("Y_IntermissionDrawer");
}

// Stand-in (podium): notes the call; the real one draws the map vote.
void Y_VoteDrawer()
{
	CallTrace_Note("Y_VoteDrawer");
}

// Stand-in (intermission): notes the call; the real one picks the intermission from the gametype and the players.
int32_t Y_DetermineIntermissionType()
{
	CallTrace_Note("Y_DetermineIntermissionType");
	return 0;
}

// Stand-in (intermission): notes the call; the real one starts the round standings.
void Y_StartIntermission()
{
	CallTrace_Note("Y_StartIntermission");
}

// Stand-in (intermission): notes the call; the real one plays the intermission music.
void Y_PlayIntermissionMusic()
{
	CallTrace_Note("Y_PlayIntermissionMusic");
}
