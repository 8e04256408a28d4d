// The podium ceremony: after a cup's last round the players drive to their
// places on the podium level, then the results screen steps through the cup's
// record and grade.
#pragma once

#include <cstdint>

#include "game/g_grandprix.h"
#include "math/m_fixed.h"

struct cupheader_t;
struct player_t;

// The results screen over the ceremony; g_podiumData is cleared at every level load.
struct podiumData_s
{
	bool ranking; // the results screen is up (the scene is over)
	gpRank_t rank;
	int32_t grade;
	int32_t state; // step of the results sequence, 0 to 11
	int32_t delay;
	fixed16_t transition; // 0 to FRACUNIT, the step's slide or zoom
	int32_t transitionTime;
	uint8_t displayLevel; // rounds of the record shown so far
	int32_t gradeVoice;
	cupheader_t *cup;
	uint8_t emeraldnum; // 0 none, 1-7 chaos, 8-14 super
	bool fastForward;
	char header[64];

	void Init();
	void NextLevel();
	void Tick();
};
extern podiumData_s g_podiumData;

// The last step of the results screen, and what it does there.
inline constexpr int32_t PODIUM_STATE_CONFIRM = 10, PODIUM_STATE_END = 11;
// The scene runs undrawn up to this level tic when the player skips it.
inline constexpr uint32_t PODIUM_FAST_FORWARD_TIC = 2100;

// What the podium asks of the sound and the menus above it; installed by D_InstallHooks.
struct podiumhooks_t
{
	bool (*confirm_pressed)(); // local player 0 pressed confirm with no menu open
	void (*start_sound)(int32_t sfx, int32_t volume);
	void (*stop_sound)(int32_t sfx);
	void (*single_view)(); // one view of the whole screen
	// The cup's monitor at (x, y) of the 320 x 200 screen: the locked frame (0, or 1-4), with its trophy
	// (1 gold, 2 silver, 3 bronze, 0 none) when asked.
	void (*draw_cup)(const cupheader_t *cup, fixed16_t x, fixed16_t y, int32_t lockedframe, bool showtrophy,
		uint8_t trophy);
};
extern podiumhooks_t podium_hooks;

// Tells whether the podium ceremony runs.
bool K_PodiumSequence();
// The results screen is up.
bool K_PodiumRanking();
// Starts the podium ceremony; false when it cannot start.
bool K_StartCeremony();
// Tells whether the podium ceremony shows an emerald.
bool K_PodiumHasEmerald();
// The base data's cup that carries this emerald number; none when no base cup does.
cupheader_t *K_BaseCupWithEmerald(uint8_t emeraldnum);
// The grade of the cup the podium shows, 0 (E) to 5 (S); valid in the ceremony.
uint8_t K_PodiumGrade();
// The player's place on the podium, 1 first.
uint8_t K_GetPodiumPosition(const player_t *player);

// At every level load: clears the screen; in the ceremony sets it up and
// records the cup's result in the progress.
void K_ResetCeremony();
// Advances the podium ceremony by one tic.
void K_CeremonyTicker(bool run);
// Ends the scene: the results screen comes up.
void K_FinishCeremony();
// At spawn in the podium: the player's place and the waypoint it drives to.
void K_InitializePodiumWaypoint(player_t *player);
// Moves the player's waypoints along the podium's route.
void K_UpdatePodiumWaypoints(player_t *player);
