#include "kart/k_zuda.h"

#include "core/calltrace.h"

// Stand-in: the real one resets the race timer; this one only notes the call.
void K_TimerReset()
{
	CallTrace_Note("K_TimerReset");
}

// Stand-in: the real one starts the race timer; this one only notes the call.
void K_TimerInit()
{
	CallTrace_Note("K_TimerInit");
}

// Stand-in: the real one re-applies the player's shrink cheat; this one only notes the call.
void K_UpdateShrinkCheat(int32_t)
{
	CallTrace_Note("K_UpdateShrinkCheat");
}

// Stand-in: the real one checks every player's spectating status; this one only notes the call.
void K_CheckSpectateStatus(bool)
{
	CallTrace_Note("K_CheckSpectateStatus");
}
