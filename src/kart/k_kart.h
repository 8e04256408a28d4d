// The kart model: driving, items, race positions and the effects of the track.
#pragma once

#include <cstdint>
#include <vector>

#include "math/m_fixed.h"
#include "math/tables.h"

struct mobj_t;
struct player_t;

// A player passes a trip-wire line (state 1: entering).
void K_ApplyTripWire(player_t *player, int32_t state);
// True while the player rides a floating top that is not grinding.
bool K_IsRidingFloatingTop(const player_t *player);
// Removes the player's items.
void K_StripItems(player_t *player);
// Recomputes every player's race position.
void K_UpdateAllPlayerPositions();
// The direction of an object's momentum; its facing when slower than threshold.
binangle_t K_MomentumAngleEx(const mobj_t *mo, fixed16_t threshold);
// Start-boost effects.
void K_SpawnDriftBoostExplosion(player_t *player, int32_t stage);
void K_SpawnDriftElectricSparks(player_t *player, int32_t color, bool shockwave);
// Whether a player is in a losing position.
bool K_IsPlayerLosing(const player_t *player);

// Stand-in records: what the stand-ins above were asked to do, for tests.
struct kartstandin_t
{
	std::vector<player_t *> tripwires; // K_ApplyTripWire with state 1
	std::vector<player_t *> strippeditems;
	std::vector<player_t *> startboosts;      // K_SpawnDriftBoostExplosion
	std::vector<const player_t *> losing;     // players K_IsPlayerLosing answers true for
	std::vector<const player_t *> ridingtops; // K_IsRidingFloatingTop answers true for
	std::vector<const mobj_t *> waterrunners; // K_WaterRun answers true for
};
extern kartstandin_t kartstandin;

// True when the object is fast enough to skim across water.
bool K_WaterRun(const mobj_t *mo);
// True while the player holds a floating top down.
bool K_IsHoldingDownTop(const player_t *player);

// True for the object types placed as items in duel maps.
bool K_IsDuelItem(int32_t type);

// True in a race of exactly two players.
extern bool inDuel;
// No duel, and the stand-in answers below as at start-up.
void K_ResetKart();
// The zuda model: speed, steering, drifting and the rules the world asks about.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct player_t;

// True while the player holds the emergency brake.
bool K_PlayerEBrake(const player_t *player);
// The top-speed factor of a game speed (1.0 at normal speed).
fixed16_t K_GetZudaGameSpeedScalar(int32_t speed);

// Stand-in settings of the two answers above, for tests.
void K_SetPlayerEBrakeStandIn(bool braking);
void K_SetGameSpeedScalarStandIn(fixed16_t scalar);

// Gives (amount > 0) or takes rings; overload lets the count pass its usual cap.
void K_AwardPlayerRings(player_t *player, int32_t amount, bool overload);

// The full length, in tics, of a player's flashing (invulnerability) after a
// hit: 1 in bumper gametypes, else the base time plus an eighth of it per
// point of the speed stat (the base time for none).
int32_t K_GetZudaFlashing(const player_t *player);

// True for players the bot logic drives (bots, finished players, the podium).
bool K_PlayerUsesBotMovement(const player_t *player);
// The steering value moved toward the commanded turning for one tic.
int32_t K_UpdateSteeringValue(int32_t steering, int32_t input);
// The player's turn for a steering value (shifted left 16 it is an angle).
int32_t K_GetZudaTurnValue(const player_t *player, int32_t steering);
// Stops the player's item roulette.
void K_StopRoulette(player_t *player);
// Removes the player's follower object.
void K_RemoveFollower(player_t *player);
// True when another zuda stands at the respawn point.
bool K_CheckPlayersRespawnColliding(const player_t *player, fixed16_t x, fixed16_t y);
// True when time-attack rules apply.
bool K_TimeAttackRules();

// A player pays a life (a retry, a lost round).
void K_PlayerLoseLife(player_t *player);
