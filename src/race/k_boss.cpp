#include "race/k_boss.h"

#include "core/calltrace.h"

// Stand-in (race): notes the call; the real one resets the boss health bar's state.
void K_ResetBossInfo()
{
	CallTrace_Note("K_ResetBossInfo");
}

// Stand-in (race): none runs; boss fights come with the boss rules.
bool K_BossActive()
{
	return false;
}

// Stand-in (race): no boss, so no boss title card; it comes with the boss rules.
bool K_CheckBossIntro()
{
	return false;
}
