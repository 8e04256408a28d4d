// Special stages: a race round whose players chase the catcher UFO carrying the emerald, with a limit sweeping along
// the track behind them.
#pragma once

#include <cstdint>

struct mobj_t;
struct player_t;

struct specialstageinfo_t
{
	bool valid;        // the round is a special stage
	mobj_t *ufo;       // the catcher UFO the players chase (counted); none once it is gone
	uint32_t maxdist;  // the UFO's distance to the finish when it was made (set by its spawner)
	uint32_t beamdist; // players farther than this from the finish are out
};
extern specialstageinfo_t specialstageinfo;

// What the special stage asks of the modules above it; installed first thing (D_InstallHooks in app/).
struct specialstagehooks_t
{
	mobj_t *(*create_ufo)();              // spawns the catcher UFO at the starting waypoint and sets maxdist
	void (*level_volume)(int32_t volume); // the level music's volume, in per cent
};
extern specialstagehooks_t specialstage_hooks;

// The music's volume falls from 100 per cent to 0 over this many units (at the map's scale) before the finish.
constexpr int32_t SPECIALSTAGE_FADEDIST = 16000;

// Clears the record (level load).
void K_ResetSpecialStage();
// Arms the record and makes the catcher UFO in a gametype that races (circuit) to catch (catcher).
void K_InitSpecialStage();
// One tic: the music by the nearest local player's distance, the sweeping limit and who it puts out.
void K_TickSpecialStage();
// Sets the level music's volume for a distance to the finish.
void K_FadeOutSpecialMusic(uint32_t distance);
// The catcher UFO, while items may aim at it; else none.
mobj_t *K_GetPossibleSpecialTarget();
// True while the player has no emerald to bring home: its finish counts as no contest.
bool K_PlayerIsEmptyHandedInSpecial(const player_t *player);
// The stage's catcher UFO is gone or has less than 2 health.
bool K_SpecialStageUFOSmashed();
