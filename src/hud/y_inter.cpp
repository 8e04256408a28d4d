#include "hud/y_inter.h"

#include "core/calltrace.h"

// Stand-in: the real one runs the round standings; this one only notes the call.
void Y_Ticker()
{
	CallTrace_Note("Y_Ticker");
}

// Stand-in: the real one runs the map vote; this one only notes the call.
void Y_VoteTicker()
{
	CallTrace_Note("Y_VoteTicker");
}

// Stand-in: the real one draws the round standings; this one only notes the call.
void Y_IntermissionDrawer()
{
	CallTrace_Note("Y_IntermissionDrawer");
}

// Stand-in: the real one draws the map vote; this one only notes the call.
void Y_VoteDrawer()
{
	CallTrace_Note("Y_VoteDrawer");
}

// Stand-in: the real one picks the intermission from the gametype and the players; this one notes the call.
int32_t Y_DetermineIntermissionType()
{
	CallTrace_Note("Y_DetermineIntermissionType");
	return 0;
}

// Stand-in: the real one starts the round standings; this one only notes the call.
void Y_StartIntermission()
{
	CallTrace_Note("Y_StartIntermission");
}

// Stand-in: the real one plays the intermission music; this one only notes the call.
void Y_PlayIntermissionMusic()
{
	CallTrace_Note("Y_PlayIntermissionMusic");
}
