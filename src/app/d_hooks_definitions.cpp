// What the definition readers ask of the modules above them: the objects'
// action table, and the progress record a main configuration's own progress
// file replaces.
#include "app/d_hooks.h"

#include "game/g_game.h"
#include "game/m_cond.h"
#include "objects/p_actions.h"
#include "resources/deh_hooks.h"

namespace
{
void ForgetProgress()
{
	majormods = false;
	if (gamedata)
		gamedata->loaded = false;
	M_ClearUnlockables();
	M_ClearConditionSets();
	M_ClearEmblems();
	G_ClearRecords();
	M_ClearStats();
	M_ClearSecrets();
}
} // namespace

void D_InstallDefinitionHooks()
{
	definition_hooks = {.actions = [] { return static_cast<const actionpointer_t *>(actionpointers); },
		.save_game_data = [] { G_SaveGameData(); },
		.forget_progress = ForgetProgress,
		.sound_test_unlocked = [] { return M_SecretUnlocked(SECRET_SOUNDTEST, true); },
		.forget_spray_can_maps = M_ForgetSprayCanMaps};
}
