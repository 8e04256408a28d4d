#include "race/k_grandprix.h"

#include "core/calltrace.h"

// Stand-in: the real one updates the bots of a match race; this one only notes the call.
void K_UpdateMatchRaceBots()
{
	CallTrace_Note("K_UpdateMatchRaceBots");
}
