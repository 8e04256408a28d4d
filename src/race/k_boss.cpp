#include "race/k_boss.h"

#include "core/calltrace.h"

// Stand-in: the real one resets the boss health bar's state; this one only notes the call.
void K_ResetBossInfo()
{
	CallTrace_Note("K_ResetBossInfo");
}

// Stand-in: boss fights come with the boss rules; none runs.
bool K_BossActive()
{
	return false;
}
