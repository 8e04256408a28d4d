// Fuzzes add-on scripts inside a running level: the input is a script that
// runs in the game's script state while a fixture room holds a few rings whose
// state runs a built-in action, so that the object, info-table and action
// libraries all answer. The level then runs a few tics (hooks and replaced
// actions run there), and the state, the tables and the level are reset.
#include <cstdint>
#include <string>

#include "info/info.h"
#include "lua/lua_script.h"
#include "math/m_random.h"
#include "objects/p_enemy.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/p_udmf.h"
#include "world/taglist.h"

#include "map_fuzz.h"

namespace
{
constexpr int32_t kActionState = S_FIRSTFREESLOT;

void SpawnRings()
{
	states[kActionState] = {0, 0, 2, A_SetTics, 3, 0, kActionState};
	for (int32_t i = 0; i < 4; i++)
	{
		mobj_t *ring = P_SpawnMobj((16 + 24 * i) * FRACUNIT, 48 * FRACUNIT, 0, MT_RING);
		if (ring)
			P_SetMobjState(ring, kActionState);
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	map_fuzz::InFixtureRoom([&] {
		SpawnRings();
		LUA_RunScriptText(std::string(reinterpret_cast<const char *>(data), size), "fuzz.lua");
		for (int tic = 0; tic < 3; tic++)
			P_Ticker(true);
	});
	LUA_Shutdown();
	LUA_ResetActionOverrides();
	gamestate = GS_NULL;
	map_fuzz::FreeLevel();
	P_ResetInfo();
	return 0;
}
