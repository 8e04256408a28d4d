// How a round ends for the players, their counted resources, the round's
// limits and the tunes that go with them.
#pragma once

#include <cstdint>

#include "world/p_specials.h"

#include "math/m_fixed.h"

struct mobj_t;
struct player_t;

// The player finishes the round with the player flags added (PF_NOCONTEST for a no-contest).
void P_DoPlayerExit(player_t *player, uint32_t flags);
// Every player still racing finishes; givelife asks for the Grand Prix extra life.
void P_DoAllPlayersExit(uint32_t flags, bool givelife);
// The no-contest exit at the end of the time limit.
void P_DoTimeOver(player_t *player);

// The griefing value moved by one tic of the player's progress, below limit; the new value.
uint32_t P_IncrementGriefValue(player_t *player, uint32_t value, uint32_t limit);
// One tic of the griefing check; punish asks for the warning and the penalties.
void P_CheckRaceGriefing(player_t *player, bool punish);
// Moves a spectator into play; false when it may not join.
bool P_SpectatorJoinGame(player_t *player);
// Makes the player a spectator at once, in gametypes with teams or spectators: it no longer asks to join and
// respawns as a spectator (also after its object's death).
void P_SetPlayerSpectator(int32_t playernum);

// The lowest and highest lap of the players racing (0 outside lap gametypes;
// 255 and 0 when nobody races).
uint8_t P_FindLowestLap();
uint8_t P_FindHighestLap();
// The emerald the current cup gives, 0 for none.
int32_t P_GetNextEmerald();
// One of this machine's local players.
bool P_IsMachineLocalPlayer(const player_t *player);
// Shown in a local view that is not a free-flying camera.
bool P_IsDisplayPlayer(const player_t *player);
// In this machine's party, outside replay playback.
bool P_IsPartyPlayer(const player_t *player);

// Counted resources, kept within their limits: the change actually made.
int32_t P_GivePlayerRings(player_t *player, int32_t amount);
int32_t P_GivePlayerSpheres(player_t *player, int32_t amount);
void P_GivePlayerLives(player_t *player, int32_t amount);
void P_AddPlayerScore(player_t *player, int32_t amount);
void P_PlayRinglossSound(mobj_t *source);
void P_PlayDeathSound(mobj_t *source);

// The start countdown's tune; exact starts it only on its own tic.
void P_StartPositionMusic(bool exact);
// Chooses and plays the round's finish song.
void P_EndingMusic();
// Keeps the invincibility and growth tunes as long as their timers.
void P_InvincGrowMusic();

// The fading after-image of an object, and the dark linked copy offset units below it.
mobj_t *P_SpawnGhostMobj(mobj_t *mobj);
mobj_t *P_SpawnFakeShadow(mobj_t *mobj, uint8_t offset);

// ------------------------------------------------------------------ round limits

// The battle overtime barrier; count 0 when there is no overtime.
struct battleovertime_t
{
	uint16_t enabled; // tics of overtime
	fixed16_t radius, initial_radius;
	uint32_t start;
	fixed16_t x, y, z;
};

// The overtime barrier, owned here and cleared with the level; the round's
// time and point limits live beside its start time (world/p_specials.h).
extern battleovertime_t battleovertime;
// Clears the round's clock, limits and overtime.
void P_ResetRoundLimits();

// End the round at its time or point limit.
void P_CheckTimeLimit();
void P_CheckPointLimit();
// The end-of-race test after the set of racers changed; true when it ended
// the race for the players still racing.
bool P_CheckRacers();
// The same test after a racer left the race (became a spectator or left the game) during a level: when no racer is
// left to finish, the level exit begins, as after a finish.
void P_RacerLeftRace();
// A prison was broken by inflictor (may be none or removed) for source (may be none).
void P_AddBrokenPrison(mobj_t *prison, mobj_t *inflictor, mobj_t *source);

// ------------------------------------------------------------------ what the round asks above it

// The game's rules and state as the round's code reads them.
struct roundgame_t
{
	bool circuit, spheres, pointlimit, powerstones, specialstart, overtime, bumpers, boss, lives, teams;
	bool grandprix;
	uint8_t gpeventmode; // 0 normal round, 1 bonus round, 2 special stage
	bool masterbots;
	int32_t gamespeed;
	bool specialstage; // a special stage runs
	uint8_t modeattacking;
	bool replay, encore, cooperative, canchangerules, bossintro, allowretry, rounddone, prisonbreak;
	uint8_t r_splitscreen;
	int32_t displayplayers[4];
	bool freecam[4]; // the view's camera flies free
	uint32_t redscore, bluescore;
	uint32_t oldbest;          // the map's record time, 0xFFFFFFFF none
	const char *positionmusic; // the map's position tune, empty or null for the default
	uint32_t replayfinishtic;  // the tic the replay saw this machine's players finish, 0 none
	bool cup;                  // a Grand Prix cup or the map's cup is known
	int32_t cupemerald;        // the cup's emerald
	int32_t cupslot;           // the cup's place among the sealed swaps (1..7)
};

// The counters the round's code writes, owned by the game.
struct roundvars_t
{
	bool *legitimateexit;
	uint32_t *musiccountdown, *exitcountdown, *racecountdown, *mapreset;
	bool *spectateGriefed;
	int32_t *numtargets, *maptargets;
};

// The game, the zuda model, the HUD, the music and the scripts, which sit
// above the player code. Every program installs every field first thing (D_InstallHooks in app/);
// one listed there as intentionally empty does nothing and answers false or 0.
struct round_hooks_t
{
	roundgame_t (*game)();
	roundvars_t vars;
	bool (*party_local)(int32_t playernum);
	void (*begin_level_exit)();
	void (*update_positions)();
	bool (*losing)(const player_t *player);
	void (*lose_life)(player_t *player);
	void (*clear_fake_skin)(player_t *player);
	void (*finalize_power_levels)(player_t *player);
	int32_t (*tally_delay)();
	void (*start_tally)(player_t *player);
	void (*make_reappear)(mobj_t *mobj);
	void (*finished)(player_t *player, bool losing); // records, profiles and the replay's finish tic
	void (*finish_script)(player_t *player);
	void (*recheck_all)();
	void (*message)(player_t *player, const char *text);
	void (*titlecard_echo)(player_t *player, const char *text, int32_t tics);
	void (*chat)(const char *text);
	bool (*team_switch)(player_t *player, int32_t team); // the script hook; false refuses
	int32_t (*shield_of_item)(int32_t itemtype);         // 0 none
	void (*battle_points)(player_t *player, int32_t points);
	void (*prison_counted)();                                      // the progress record's count to the next drop
	void (*prison_reward_drop)(mobj_t *prison, mobj_t *source);    // the Grand Prix prison reward
	bool (*add_rings_to_record)(player_t *player, int32_t amount); // false without a progress record
	void (*music_play)(const char *tune);
	void (*music_remap)(const char *tune, const char *song);
	void (*music_delay_end)(const char *tune, uint32_t tics);
	bool (*music_playing)(const char *tune);
};
extern round_hooks_t round_hooks;
