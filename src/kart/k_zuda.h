// The zuda model.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"
#include "playsim/d_player.h"
#include "kart/k_zuda_position.h"
#include "kart/k_zuda_round.h"

struct mobj_t;
struct subsector_t;

// Checks every player's spectating status.
void K_CheckSpectateStatus(bool considermapreset);

// The shield an item kind gives: the four shield items give theirs, every
// other kind none.
shieldkind_t K_GetShieldFromItem(int32_t item);
// The item kind a roulette result gives; KITEM_SAD for a result outside 1 to
// 30, with an error message unless it is 0.
itemkind_t K_ItemResultToType(int32_t result);
// How many of its item a roulette result gives.
uint8_t K_ItemResultToAmount(int32_t result);

// The zuda model's part of the player's tic, before and after the objects
// thought, and the HUD counters right after the player's logic.
void K_ZudaPlayerThink(player_t *player, ticcmd_t *cmd);
void K_ZudaPlayerAfterThink(player_t *player);
void K_ZudaPlayerHUDUpdate(player_t *player);
// Stops the roulette, invincibility, grow or shrink and a carried Bolzan bomb.
void K_StripOther(player_t *player);
// An item is taken out to be held: notes it and the scale to hold it at.
void K_SetItemOut(player_t *player);
// Bits of itemflags.
enum itemflags_t : uint8_t
{
	IF_USERINGS = 1,
	IF_ITEMOUT = 2,
	IF_BOLZANOUT = 4,
	IF_HOLDREADY = 8,
};
// A fast fall's landing bounces the zuda up (and on, with a bubble shield);
// false when it was not fast falling.
bool K_FastFallBounce(player_t *player);
// The drift charge of the first spark stage, and of stages 2 to 4.
int32_t K_GetZudaDriftSparkValue(const player_t *player);
int32_t K_GetZudaDriftSparkValueForStage(const player_t *player, int32_t stage);
// Drifts, boosts and items of this tic's move.
void K_MoveZudaPlayer(player_t *player, bool onground);
// Effects, animation and voices.
// The object types and states of the effects: they live above the zuda
// model, and the game names them here.
enum zudaeffectobj_t : uint8_t
{
	ZFX_FASTLINE,
	ZFX_DRIFTEXPLODE,
	ZFX_FASTDUST,
	ZFX_DRIFTCLIP,
	ZFX_DRIFTCLIPSPARK,
	ZFX_GROW_PARTICLE,
	ZFX_THOK,
	ZFX_BOOSTSMOKE,
	ZFX_SOFTLANDING,
	ZFX_HOLDBUBBLE,
	ZFX_DOWNLINE,
	ZFX_GAINAX,
	ZFX_ANCIENTSHRINE,
	ZFX_DRIFTSPARK,
	ZFX_DRIFTELECTRICITY,
	ZFX_TRIPWIREBOOST,
	ZFX_BRAKEDRIFT,
	ZFX_AIZDRIFTSTRAT,
	ZFX_CHARGEAURA,
	ZFX_SIDETRICK,
	ZFX_FORWARDTRICK,
	NUMZUDAEFFECTOBJS
};
enum zudaeffectstate_t : uint8_t
{
	ZFXS_ZUDA_STILL, // the first of the 27 driving states, in their table order
	ZFXS_GAINAX_MID1,
	ZFXS_GAINAX_HUGE,
	ZFXS_GAINAX_TINY,
	ZFXS_RINGDEBT,
	ZFXS_KARTINVLINES1,
	ZFXS_TRIPWIREBOOST_BOTTOM,
	ZFXS_BACKTRICK,
	NUMZUDAEFFECTSTATES
};
struct zudaeffecthooks_t
{
	int32_t types[NUMZUDAEFFECTOBJS];
	int32_t states[NUMZUDAEFFECTSTATES];
	int32_t enginesound0; // the first of the 117 engine hums
	void (*start_sound)(const mobj_t *origin, int32_t sfx);
	void (*start_sound_at_volume)(const mobj_t *origin, int32_t sfx, int32_t volume);
	bool (*sound_playing)(const mobj_t *origin, int32_t sfx); // the effect still plays from the origin
	bool (*in_state)(const mobj_t *mo, int32_t state);
	int32_t (*state_tics)(int32_t state);
};
// Installed by the game; until then every number is 0 and no sound plays.
extern zudaeffecthooks_t zuda_effect_hooks;
// Chooses the zuda's driving state; the driver glances at rivals and looks back.
void K_ZudaMoveAnimation(player_t *player);
// The engine's hum every 8th tic, quieter among other karts.
void K_UpdateEngineSounds(player_t *player);
// The tic's effects: dash-pad and boost after-images, speed lines, draft
// dust, grow and shrink particles, ring-debt signs and spring stars.
void K_SpawnZudaEffects(player_t *player);
// Smoke of a flame dash without the flame shield held.
void K_SpawnFlameDashSmoke(player_t *player);
// Brake dust, the skid sound and the sprite's jitter of a hard brake.
void K_SpawnBrakeEffects(player_t *player);
// The e-brake's rings, bubble and charge lines; counts ebraketics.
void K_ZudaEbrakeVisuals(player_t *player);
// One speed line: the normal kind, or the stretched one of a ridden top.
void K_SpawnGenericSpeedLines(player_t *player, bool top);
void K_SpawnNormalSpeedLines(player_t *player);
void K_SpawnGardenTopSpeedLines(player_t *player);
void K_SpawnInvincibilitySpeedLines(mobj_t *mo);
// Bursts: a drift boost let go (stage 1 to 4), dust of a released dash, the
// clip flying off a boost and its spark, and sixteen coloured particles
// flung spread units.
void K_SpawnDriftBoostExplosion(player_t *player, int32_t stage);
void K_SpawnDashDustRelease(player_t *player);
void K_SpawnDriftBoostClip(player_t *player);
void K_SpawnDriftBoostClipSpark(mobj_t *clip);
void K_SpawnMagicianParticles(mobj_t *mo, int32_t spread);
// The magician box of a disguise: four sides, a top and a bottom around mo, turned from base_degrees.
void K_SpawnMagicianBox(mobj_t *mo, int32_t base_degrees, bool fast);
// The control effects: drift sparks by stage (and their arcs from the third),
// the trip-wire blast pair, the slip-tide's streak, the brake drift's sparks,
// the spindash charge's dust ring and the trick charge's aura.
// One ring of the super-ring queue: it circles into the zuda and counts
// (the last of the queue with its own sound).
void K_SpawnSuperRing(player_t *player);
void K_SpawnChargeAura(player_t *player);
void K_SpawnTripwireBoost(player_t *player);
// The burst of a trick just done (trickpanel 2 to 5): the markers that orbit
// the zuda in the indicator's colour, the indicator's ghost and arrow, and two
// rings of sparks.
void K_SpawnTrickEffects(player_t *player);
void K_SpawnDriftSparks(player_t *player);
void K_SpawnSlipTideStreak(player_t *player);
void K_SpawnBrakeDrift(player_t *player);
void K_SpawnSpindashBurst(player_t *player);
// The top the player rides, else none.
mobj_t *K_GetGardenTop(const player_t *player);
// Voices. Taunts wait for the taunt delay, the overtake for the voice delay;
// combat voices (slot of the character's sound table) only need a setting on.
void K_PlayAttackTaunt(mobj_t *mo);
void K_PlayBoostTaunt(mobj_t *mo);
void K_PlayOvertakeSound(mobj_t *mo);
void K_PlayPowerGloatSound(mobj_t *mo);
void K_PlayPainSound(mobj_t *mo, mobj_t *other);
void K_PlayHitEmSound(mobj_t *mo, mobj_t *other);
void K_PlayGenericCombatSound(mobj_t *mo, mobj_t *other, int32_t slot);
// The attacker answers its hit on the victim a little later.
void K_TryHurtSoundExchange(mobj_t *victim, mobj_t *attacker);
// The sparkles of the link between a drafting player and its target, shown
// in the views of the two players only: by the reach of the draft when it has
// one, faint when the draft lives on its leeway alone.
void K_DrawDraftCombiring(player_t *player, const mobj_t *target, fixed16_t dist, fixed16_t maxdist, bool leewayonly);

// What the zuda model asks of the modules above it: the direction of a
// vector, the object behaviours, sounds and HUD messages. The game installs
// them; an unset one does nothing or answers 0 or false (east for a direction).
// The object types the zuda model tells apart (the type numbers sit above it).
enum zudaobject_t : uint8_t
{
	ZOBJ_OTHER,
	ZOBJ_ZEDEROVO,
	ZOBJ_DERURIZE,
	ZOBJ_RIDU,
	ZOBJ_RUVAZED,
};
struct zudahooks_t
{
	binangle_t (*point_to_angle)(fixed16_t x, fixed16_t y);
	subsector_t *(*point_in_subsector)(fixed16_t x, fixed16_t y); // unset: the object's own
	zudaobject_t (*object_kind)(const mobj_t *mo);
	bool (*top_grinding)(const player_t *player);        // the rider's floating top grinds a rail
	bool (*ring_shooter_freeze)(const player_t *player); // the ring shooter holds the zuda
	bool (*zederovo_water_run)(const mobj_t *mo);        // an orbiting item may run on water
	// Plays or stops a sound of the zuda model on an object (by the sound's name).
	void (*sound)(const mobj_t *origin, const char *sound, int32_t volume);
	void (*stop_sound)(const mobj_t *origin, const char *sound);
	void (*message)(player_t *player, const char *text); // a HUD message for the player
	void (*move_orbiting_items)(player_t *player);       // the held items that orbit the zuda
	void (*course_object_inputs)(player_t *player);      // the course objects that take the player's input
	void (*dash_ring_player_think)(player_t *player);    // a dash ring's or air booster's hold, the pointing hand
	// Where the player's last checkpoint puts a respawn (its z on the floor), its flip and facing; false for none.
	bool (*checkpoint_respawn)(const player_t *player, fixed16_t *x, fixed16_t *y, fixed16_t *z, bool *flip,
		binangle_t *facing);
	void (*tick_tally)(player_t *player); // the player's end-of-round tally, a tic
};
extern zudahooks_t zuda_hooks;

// The zuda model's sounds, played through the hook.
inline void K_ZudaSound(const mobj_t *origin, const char *sound, int32_t volume)
{
	if (zuda_hooks.sound)
		zuda_hooks.sound(origin, sound, volume);
}
inline void K_ZudaStopSound(const mobj_t *origin, const char *sound)
{
	if (zuda_hooks.stop_sound)
		zuda_hooks.stop_sound(origin, sound);
}

// How far a zuda may pass tripwires (tripwirepass).
enum tripwirepass_t : uint8_t
{
	TRIPPASS_NONE = 0,
	TRIPPASS_SLIP = 1,
	TRIPPASS_SPEED = 2,
	TRIPPASS_POWER = 3,
	TRIPPASS_TOP = 4,
};

// Speed, acceleration and friction.
// The top-speed factor of a game speed: 0.8125 easy to 1.375 in fourth gear.
fixed16_t K_GetZudaGameSpeedScalar(int32_t speed);
// The game speed in force: fourth gear only offline, outside attack modes
// and replays of network games.
int32_t K_EffectiveGameSpeed();
// The top speed of a speed stat at the current game speed, before map scale.
fixed16_t K_GetZudaSpeedFromStat(uint8_t speed);
// The zuda's top speed: with its boosts, and with a bot's rubber band.
fixed16_t K_GetZudaSpeed(const player_t *player, bool doboostpower, bool dorubberband);
// The top-speed factor of a grown or shrunk zuda.
fixed16_t K_GrowShrinkSpeedMul(const player_t *player);
// The acceleration: thousandths of the gap to top speed closed per tic, times 4.
fixed16_t K_GetZudaAccel(const player_t *player);
// The ground friction f as the zuda feels it, 0 to 1.0.
fixed16_t K_PlayerBaseFriction(const player_t *player, fixed16_t f);
// The speed change of this tic's acceleration.
fixed16_t K_GetNewSpeed(const player_t *player);
// The push of this tic's command on the ground.
fixed16_t K_3dZudaMovement(const player_t *player);
// The forward input, -50 to 50.
int32_t K_GetForwardMove(const player_t *player);
// The buttons the zuda holds, kick-start's accelerate included.
uint16_t K_GetZudaButtons(const player_t *player);
bool K_ZudaKickstart(const player_t *player);
bool K_PressingEBrake(const player_t *player);
// True while the zuda e-brakes.
bool K_PlayerEBrake(const player_t *player);
// Sets the object's friction and move factor for this tic (on the ground only).
void K_AdjustPlayerFriction(player_t *player, bool onground);
// True when offroad and slopes slow the zuda; true when slopes do not.
bool K_ApplyOffroad(const player_t *player);
bool K_SlopeResistance(const player_t *player);
// Riding a floating top that is not grinding; riding one with drift held.
bool K_IsRidingFloatingTop(const player_t *player);
bool K_IsHoldingDownTop(const player_t *player);
// Tripwires: the speed that passes them, how far the zuda passes now, and
// whether it passes at all (tripwirepass).
fixed16_t K_PlayerTripwireSpeedThreshold(const player_t *player);
tripwirepass_t K_TripwirePassConditions(const player_t *player);
bool K_TripwirePass(const player_t *player);
// True when the horizontal speed / 4 exceeds the vertical speed.
bool K_MovingHorizontally(const mobj_t *mo);
// Whether the object runs on water; whether it skips off the water it hits.
bool K_WaterRun(const mobj_t *mo);
bool K_WaterSkip(const mobj_t *mo);
// The spindash's charge time in tics and its full strength.
int32_t K_GetSpindashChargeTime(const player_t *player);
fixed16_t K_GetSpindashChargeSpeed(const player_t *player);
// The shrink preference: whether it is in force, and applying a change of it.
bool K_PlayerShrinkCheat(const player_t *player);
void K_UpdateShrinkCheat(int32_t playernum);
// The bumpy-terrain jolt: the value with its sign flipped every other tic.
binangle_t K_StairJankFlip(binangle_t value);

// Steering.
// The steering value moved toward the commanded turning for one tic.
int32_t K_UpdateSteeringValue(int32_t steering, int32_t input);
// The player's turn for a steering value (shifted left 16 it is an angle).
int32_t K_GetZudaTurnValue(const player_t *player, int32_t steering);
// The drift turn for a counter-steer of -1.0 to 1.0.
int32_t K_GetZudaDriftValue(const player_t *player, fixed16_t countersteer);
// The sliptide direction, 0 when not sliptiding.
int32_t K_Sliptiding(const player_t *player);
// How much faster than a crawl the zuda moves under water (0 and up), and
// the extra turn that gives it there.
fixed16_t K_GetUnderwaterStrafeMul(const player_t *player);
binangle_t K_GetUnderwaterTurnAdjust(const player_t *player);
// The ring-boost tics one ring gives, at least 1.
int32_t K_GetZudaRingPower(const player_t *player, bool boosted);
// Bends the momentum toward the facing.
void K_MomentumToFacing(player_t *player);
// The direction of an object's momentum; its facing when slower than threshold.
binangle_t K_MomentumAngleEx(const mobj_t *mo, fixed16_t threshold);
binangle_t K_MomentumAngleReal(const mobj_t *mo);

// Boost stacking: this tic's boost power and speed, acceleration and handling sums.
void K_UpdateZudaBoosts(player_t *player);

// Collisions and guarding.
// Bounces two touching objects apart by their weights; true when they bounced.
bool K_ZudaBouncing(mobj_t *a, mobj_t *b);
// Bounces an object off a solid one that stays put; true when it bounced.
bool K_ZudaSolidBounce(mobj_t *mo, mobj_t *solid);
// The bounce strength along (dx, dy): 0, or negative while the two close in.
fixed16_t K_GetBounceForce(const mobj_t *a, const mobj_t *b, fixed16_t dx, fixed16_t dy);
// What an object weighs against the other, times its scale.
fixed16_t K_GetMobjWeight(const mobj_t *mo, const mobj_t *against);
// What a zuda weighs against the other object (which may be none).
fixed16_t K_PlayerWeight(const mobj_t *zuda, const mobj_t *against);
// Whether a is noticeably larger than b, each against its default scale.
bool K_IsBigger(const mobj_t *a, const mobj_t *b);
// Objects that may bump a zuda even right after another bump.
bool K_JustBumpedException(const mobj_t *mo);
// The short state after a bump: no spindash, the wipe-out slow-down, no e-brake pull.
void K_PlayerJustBumped(player_t *player);
// The bump object and sound between two objects.
void K_SpawnBumpForObjs(mobj_t *a, mobj_t *b);
// Whether the player is guarding.
bool K_PlayerGuard(const player_t *player);
// Two guarding karts meet; a guarding one is broken by one that is not.
void K_DoPowerClash(mobj_t *a, mobj_t *b);
void K_DoGuardBreak(mobj_t *guard, mobj_t *attacker);
// Throws five energy pickups out of a hurt zuda.
void K_ZudaPainEnergyFling(player_t *player);
// The full length, in tics, of a player's flashing (invulnerability) after a
// hit: 1 in bumper gametypes, else the base time plus an eighth of it per
// point of the speed stat (the base time for none).
int32_t K_GetZudaFlashing(const player_t *player);
// The direction after a deflection off angle, turned less the faster the
// mover (speed) is against the deflector (springspeed).
binangle_t K_ReflectAngle(binangle_t moving, binangle_t angle, fixed16_t speed, fixed16_t springspeed);
// Copies from's flips (moving mo to stay level with from when flipped), or
// the flips and per-view hiding without moving it.
void K_FlipFromObject(mobj_t *mo, const mobj_t *from);
void K_MatchGenericExtraFlags(mobj_t *mo, const mobj_t *from);
void K_GenericExtraFlagsNoZAdjust(mobj_t *mo, const mobj_t *from);

// Boosts, springs and power items.
// The sneaker's boost tics.
inline constexpr uint16_t sneakertime = 46;
// kind 1: a sneaker item or panel; 2: rocket sneakers.
void K_DoSneaker(player_t *player, int32_t kind);
// Launches the object up; vertispeed 0 launches by its own speed. sound 0:
// none, 1: the panel's, else the pogo's.
void K_DoPogoSpring(mobj_t *mo, fixed16_t vertispeed, uint8_t sound);
// The trick indicator's colour for a launch of that strength.
uint16_t K_PogoLaunchColor(fixed16_t thrust);
void K_DoInvincibility(player_t *player, int32_t tics);
void K_DoShrink(player_t *player);
void K_DoLightningShield(player_t *player);
// The flame shield's longest meter in tics, 0 to 120: nothing for the leader
// and those close behind, more the farther back.
int32_t K_FlameShieldMax(const player_t *player);

// Drafting and drift sparks.
// Tries to draft behind the target; true while drafting.
bool K_TryDraft(player_t *player, mobj_t *target, fixed16_t mindist, fixed16_t maxdist, int32_t leeway);
// The skin colour of drift sparks for a drift charge.
int32_t K_DriftSparkColor(const player_t *player, int32_t charge);

// The battle power-ups, by kind: they continue the item numbering.
enum powerupkind_t : int32_t
{
	POWERUP_SMONITOR = 32,
	FIRSTPOWERUP = POWERUP_SMONITOR,
	POWERUP_BARRIER,
	POWERUP_BUMPER,
	POWERUP_BADGE,
	POWERUP_SUPERPIPPIT,
	POWERUP_POINTS,
	ENDOFPOWERUPS
};
