// The action column of the built-in states that run a general action (and
// the bubbles' rise), with the arguments those states give it. The info tables hold the rest of each
// row but cannot name actions, so start-up fills this column in before the
// pristine copies of the tables are taken; a reset of the tables keeps it.
#include "objects/p_enemy.h"

#include "info/info.h"
#include "info/sfx_numbers.h"
#include "playsim/p_mobj.h"

namespace
{

struct action_row
{
	int32_t state;
	actionfn_t action;
	int32_t var1, var2;
};

// clang-format off
constexpr action_row kActionRows[] = {
	// Flames, torches and fire bars give off particles; light beams pick a new size and colour.
	{S_FLAME, A_FlameParticle, 0, 0}, {S_FIRETORCH, A_FlameParticle, 0, 0}, {S_MARBLETORCH, A_FlameParticle, 0, 0},
	{S_SMALLFIREBAR3, A_FlameParticle, 0, 0}, {S_SMALLFIREBAR7, A_FlameParticle, 0, 0},
	{S_SMALLFIREBAR11, A_FlameParticle, 0, 0}, {S_SMALLFIREBAR15, A_FlameParticle, 0, 0},
	{S_BIGFIREBAR3, A_FlameParticle, 0, 0}, {S_BIGFIREBAR7, A_FlameParticle, 0, 0},
	{S_BIGFIREBAR11, A_FlameParticle, 0, 0}, {S_BIGFIREBAR15, A_FlameParticle, 0, 0},
	{S_LIGHTBEAM1, A_LightBeamReset, 0, 0},
	// Debris and dust: a random frame of seven extra, a shape in a random range, a fresh copy.
	{S_BRICKDEBRIS, A_DebrisRandom, 7, 0}, {S_WOODDEBRIS, A_DebrisRandom, 7, 0},
	{S_BALLOONPOP6, A_SpawnFreshCopy, 0, 0},
	// Lava falls: rocks while telling, lava while shooting, falling lava that checks its floor.
	{S_LAVAFALL_TELL, A_LavafallRocks, 0, 0}, {S_LAVAFALL_SHOOT, A_LavafallLava, 0, 0},
	{S_LAVAFALL_LAVA1, A_FallingLavaCheck, 0, 0},
	{S_MORB1, A_FireShrink, 2 * FRACUNIT / 3, 12}, {S_MORB9, A_FireShrink, 1, 12},
	// Turning, rolling and moving.
	{S_FJSPINAXISA2, A_ChangeAngleRelative, 6, 6}, {S_FJSPINAXISB2, A_ChangeAngleRelative, -6, -6},
	{S_JANKSPARK4, A_ChangeAngleRelative, 180, 180}, {S_SSWINDOW_INIT, A_ChangeAngleRelative, -90, -90},
	{S_TNTBARREL_EXPL1, A_RollAngle, 0, 1}, {S_TNTBARREL_FLYING, A_RollAngle, 14, 0},
	{S_ADVENTUREAIRBOOSTER, A_RollAngle, 8, 0},
	{S_FLAMEJETFLAMEB1, A_MoveRelative, 0, 5}, {S_FLAMEJETFLAMEB2, A_MoveRelative, 0, 7},
	{S_CDUFO, A_Thrust, 5, 2},
	{S_SMASHSPIKE_EASE1, A_ZThrust, 4, 0x10001}, {S_SMASHSPIKE_EASE2, A_ZThrust, 0, 0x10001},
	{S_SMASHSPIKE_FALL, A_ZThrust, -6, 1}, {S_SMASHSPIKE_RISE2, A_ZThrust, 6, 0x10001},
	// Scales.
	{S_DERURIZE_WAITING, A_SetScale, FRACUNIT, 0}, {S_DERURIZE_RETURNING, A_SetScale, FRACUNIT / 2, 1},
	{S_BATTLEUFO, A_SetScale, 3 * FRACUNIT / 2, 0}, {S_BATTLEUFO_LEG, A_SetScale, FRACUNIT, 0},
	{S_GPZ_TREETHING_B, A_SetScale, 4 * FRACUNIT, 0}, {S_GPZ_TREETHING_M, A_SetScale, 4 * FRACUNIT, 0},
	{S_GPZ_TREETHING_S, A_SetScale, 4 * FRACUNIT, 0},
	// Sounds from the object (1) or its target (2).
	{S_SSMINE_DEPLOY8, A_PlaySound, sfx_cdfm39, 1}, {S_RUVAZED1, A_PlaySound, sfx_s1bd, 1},
	{S_INSTAWHIP_RECHARGE2, A_PlaySound, sfx_s3ka0, 2}, {S_INSTAWHIP_RECHARGE4, A_PlaySound, sfx_v3u7c, 2},
	{S_SSCHAINSOUND, A_PlaySound, sfx_ssthnk, 1}, {S_BADNIK_EXPLOSION_SHOCKWAVE2, A_PlaySound, sfx_v3u3d, 1},
	// Random waits.
	{S_BLUESPHERE_SPAWN, A_SetRandomTics, 1, 35}, {S_CANNONLAUNCHER3, A_SetRandomTics, 17, 105},
	{S_LIGHTBEAM12, A_SetRandomTics, 4, 35}, {S_TNTDUST_2, A_SetRandomTics, 2, 35},
	{S_EERIEFOG1, A_SetRandomTics, 5, 9}, {S_EERIEFOG2, A_SetRandomTics, 5, 9}, {S_EERIEFOG3, A_SetRandomTics, 5, 9},
	{S_EERIEFOG4, A_SetRandomTics, 5, 9}, {S_EERIEFOG5, A_SetRandomTics, 5, 9},
	// Flame jets switch on and off; spikes come out solid and go in passable.
	{S_FLAMEJETSTART, A_ToggleFlameJet, 0, 0}, {S_FLAMEJETSTOP, A_ToggleFlameJet, 0, 0},
	{S_SPIKE1, A_SpikeRetract, 1, 0}, {S_SPIKE4, A_SpikeRetract, 0, 0},
	{S_WALLSPIKE1, A_SpikeRetract, 1, 0}, {S_WALLSPIKE4, A_SpikeRetract, 0, 0},
	// Flags: 0 replaces them all, 1 removes, 2 adds.
	{S_TNTBARREL_EXPL2, A_SetObjectFlags, MF_NOCLIP | MF_NOGRAVITY | MF_NOBLOCKMAP, 0},
	{S_PIPPIT_16_FLAP2, A_SetObjectFlags, MF_NOGRAVITY, 1},
	{S_SPECIALSTAGEBOMB_DISARM, A_SetObjectFlags, MF_NOCLIPTHING, 2},
	{S_SPECIALSTAGEBOMB_RESET, A_SetObjectFlags, MF_NOCLIPTHING, 1},
	// Loops that count their passes, and a spark that goes its other way every second time.
	{S_SPECIALSTAGEBOMB_FLICKERLOOP, A_Repeat, 35, S_SPECIALSTAGEBOMB_FLICKER1},
	{S_DERURIZE_EXPLOSION_3B, A_Repeat, 8, S_DERURIZE_EXPLOSION_3A},
	{S_SPRK1, A_ModuloToState, 2, S_SPRK3},
	// Sealed-star scenery: the candle builds itself, holograms take a random fade, a chain spawner shatters.
	{S_SSCANDLE, A_MakeSSCandle, 0, 0}, {S_HOLOGRAM_BIRD, A_HologramRandomTranslucency, 0, 0},
	{S_HOLOGRAM_CRAB, A_HologramRandomTranslucency, 0, 0}, {S_HOLOGRAM_FISH, A_HologramRandomTranslucency, 0, 0},
	{S_HOLOGRAM_SQUID, A_HologramRandomTranslucency, 0, 0},
	{S_SSCHAIN_SPAWNER_SHATTER, A_SSChainShatter, 0, 0},
	// Bubbles rise as they appear, the small and medium ones straight, the largest at its own speed.
	{S_SMALLBUBBLE, A_BubbleRise, 1, 1024}, {S_MEDIUMBUBBLE, A_BubbleRise, 1, 1024},
	{S_EXTRALARGEBUBBLE, A_BubbleRise, 0, 1024},
	// The versus boss's blobs keep the picture they were given; the landing runs once, the burst animates.
	{S_BLENDEYE_BLUBBO_SPAWN_1, A_BlendEyeBlubboHack, 0, 0}, {S_BLENDEYE_BLUBBO_SPAWN_2, A_BlendEyeBlubboHack, 0, 0},
	{S_BLENDEYE_BLUBBO_SPAWN_3, A_BlendEyeBlubboHack, 0, 0}, {S_BLENDEYE_BLUBBO, A_BlendEyeBlubboHack, 0, 0},
	{S_BLENDEYE_BLUBBO_LAND_1, A_BlendEyeBlubboHack, 0, 0}, {S_BLENDEYE_BLUBBO_LAND_2, A_BlendEyeBlubboHack, 0, 0},
	{S_BLENDEYE_BLUBBO_LAND_3, A_BlendEyeBlubboHack, 0, 0},
	{S_BLENDEYE_BLUBBO_LAND_4, A_BlendEyeBlubboHack, 1, S_BLENDEYE_BLUBBO_LAND_1},
	{S_BLENDEYE_BLUBBO_SHOCK, A_BlendEyeBlubboHack, 0, 0}, {S_BLENDEYE_BLUBBO_DIE, A_BlendEyeBlubboHack, 2, 2},
	{S_BLENDEYE_BLUBBO_DUST, A_BlendEyeBlubboHack, 0, 0},
};
// clang-format on

} // namespace

void P_AttachBuiltinActions()
{
	for (const action_row &row : kActionRows)
	{
		state_t &st = states[row.state];
		st.action = row.action;
		st.var1 = row.var1;
		st.var2 = row.var2;
	}
}
