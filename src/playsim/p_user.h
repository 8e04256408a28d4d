// Players' per-tic logic.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "math/m_fixed.h"
#include "math/tables.h"

struct mobj_t;
struct player_t;

// Clears every player's cheat states.
void P_ResetPlayerCheats();

// In goo: under goo water, unless a spectator's or without gravity.
bool P_IsObjectInGoop(const mobj_t *mo);
// Standing on its floor (on its ceiling under reversed gravity), never in goo.
bool P_IsObjectOnGround(const mobj_t *mo);

// Whether the player's character is drawn at full brightness.
bool P_PlayerFullbright(const player_t *player);

// Spinning out, tumbling, faulted or frozen.
bool P_PlayerInPain(const player_t *player);
// Whether a landing counts; landing tells that the object just hit its floor,
// a and b are its orientation angles before the landing.
bool P_PlayerHitFloor(player_t *player, bool landing, binangle_t a, binangle_t b);

// Clears the player's transient movement states.
void P_ResetPlayer(player_t *player);
// The player's tic before its object thinks, and the part after all objects thought.
void P_PlayerThink(player_t *player);
void P_PlayerAfterThink(player_t *player);
// The player finishes the race with exit flags.
void P_DoPlayerExit(player_t *player, uint32_t flags);
// Every player finishes.
void P_DoAllPlayersExit(uint32_t flags, bool hold);
// The lowest lap among the players still racing.
uint8_t P_FindLowestLap();
// True for a player shown in a local view; for a player controlled on this machine.
bool P_IsDisplayPlayer(const player_t *player);
bool P_IsPartyPlayer(const player_t *player);

// Exit flag of a special-stage finish without the prize.
constexpr uint32_t PF_EXITEMPTYHANDED = 0x800;

// Stand-in records and answers for the stand-ins above.
struct userstandin_t
{
	std::vector<player_t *> resets;
	std::vector<std::pair<player_t *, uint32_t>> exits;
	int32_t allexits;
	std::vector<const player_t *> displayed; // P_IsDisplayPlayer and P_IsPartyPlayer answer true for these
};
extern userstandin_t userstandin;

// Sets the player's facing and the angle its next commands start from.
void P_SetPlayerAngle(player_t *player, binangle_t angle);

// Places each local view's chase camera at its player or the first start.
void P_PlaceChaseCameras();
// No player in the game, every player record and local camera empty, as at start-up.
void P_ResetPlayers();

struct subsector_t;

// The chase camera of one local view.
struct camera_t
{
	bool chase; // following the player from behind
	fixed16_t x, y, z;
	fixed16_t radius;
	subsector_t *subsector;
	bool freecam; // the free-flying replay camera
};
constexpr int32_t NUMLOCALVIEWS = 4;
extern camera_t camera[NUMLOCALVIEWS];

// An alternative view: an object to look from (counted) for tics (-1: until changed).
struct altview_t
{
	mobj_t *mobj;
	int32_t tics;
};
// The title map's camera.
extern altview_t titlemapcam;

// Puts a view's chase camera behind the player.
void P_ResetCamera(player_t *player, camera_t *thiscam);
// Switches a view's free-flying replay camera.
void P_ToggleDemoCamera(uint8_t view);
struct mapthing_t;
// Spawns the player's object (reborn when waiting to be), and places it at a
// start (null: the origin) or at its last cheat check.
void P_SpawnPlayer(int32_t playernum);
void P_MovePlayerToSpawn(int32_t playernum, mapthing_t *mthing);
void P_MovePlayerToCheatcheck(int32_t playernum);

// Adds to a player's score.
void P_AddPlayerScore(player_t *player, uint32_t amount);

// Hands the chase-camera settings their change handlers (before they register).
void P_InstallCvarHandlers();

// Flashes the player's palette (0, 0 clears it).
void P_FlashPal(player_t *player, int32_t type, int32_t duration);
// Gives the player its extra lives of the round.
void P_GivePlayerLives(player_t *player, int32_t lives);
// Plays the music of a round's end.
void P_EndingMusic();
// Keeps the invincibility and growth music going.
void P_InvincGrowMusic();
// True while a single-player game pauses by itself (window out of focus).
bool P_AutoPause();
// Moves the chase cameras one tic.
void P_RunChaseCameras();
