// The built-in rows of the state and object-type tables, and the editor
// numbers by which maps place object types.
//
// Three kinds of row:
// - Real rows, below: the kart, every type and state the game's own code
//   spawns or enters, and the types the base maps place. Effects leave on
//   their own: each effect state lasts a fixed number of tics and leads to
//   S_NULL.
// - Placeholders, for every other built-in row, in one form: a state shows
//   the "UNKN" sprite, holds (tics -1), runs no action and leads to S_NULL;
//   a type spawns into S_UNKNOWN with one health point, 16 units of radius,
//   32 of height and mass 100, and no flags: it falls to the floor and
//   touches nothing.
//   Names and numbers never move; a family's rows replace its placeholders
//   when its behaviour is built.
// - Editor numbers (kEditorNumbers): every other type has none (-1).
#include "info/info_rows.h"

#include <cstring>
#include <initializer_list>
#include <iterator>

#include "info/info.h"
#include "info/info_flags.h"
#include "info/sfx_numbers.h"
#include "math/m_fixed.h"

namespace
{

// Drawn only: no blockmap, no collision, no gravity.
constexpr int32_t kAttachedFlags = MF_NOBLOCKMAP | MF_NOCLIP | MF_NOCLIPHEIGHT | MF_NOCLIPTHING | MF_NOGRAVITY;
// Effects are drawn only as well, and keep their colours in encore mode.
constexpr int32_t kEffectFlags = kAttachedFlags | MF_DONTENCOREMAP;
// Thrown, dropped and trailing items: hit by karts and other items, riding slopes and terrain.
constexpr int32_t kItemFlags = MF_SHOOTABLE | MF_SLOPE | MF_APPLYTERRAIN | MF_DONTENCOREMAP;
// The frame bit of a picture laid flat (the renderer's FF_FLOORSPRITE).
constexpr uint32_t kFloorSprite = 0x800000;
// The Shrink drone's guns and laser particles: touched by karts, hung in the air.
constexpr int32_t kLaserFlags = MF_SPECIAL | MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPHEIGHT | MF_DONTENCOREMAP;
// Placeholders fall to the floor and touch nothing.
constexpr int32_t kPlaceholderFlags = 0;

constexpr state_t kPlaceholderState{SPR_UNKN, 0, -1, nullptr, 0, 0, S_NULL};

constexpr mobjinfo_t Row(int32_t spawnstate, int32_t radius, int32_t height, int32_t flags)
{
	mobjinfo_t info{};
	info.doomednum = -1;
	info.spawnstate = spawnstate;
	info.spawnhealth = 1;
	info.radius = radius * FRACUNIT;
	info.height = height * FRACUNIT;
	info.mass = 100;
	info.flags = flags;
	return info;
}

constexpr mobjinfo_t kPlaceholderType = Row(S_UNKNOWN, 16, 32, kPlaceholderFlags);

// An effect: drawn for its states' tics, then gone.
constexpr mobjinfo_t Effect(int32_t spawnstate, int32_t radius, int32_t height)
{
	return Row(spawnstate, radius, height, kEffectFlags);
}

// An object that stays until its behaviour or a pickup removes it.
constexpr mobjinfo_t Held(int32_t spawnstate, int32_t radius, int32_t height, int32_t flags)
{
	return Row(spawnstate, radius, height, flags);
}

struct type_row
{
	int32_t type;
	mobjinfo_t info;
};

// States first..last in number order, each showing sprite and frame for tics
// and leading to the next; the last leads to next.
struct state_run
{
	int32_t first, last;
	int32_t sprite;
	uint32_t frame;
	int32_t tics;
	int32_t next;
};

// clang-format off
// The types the game spawns, and the map things of the base maps.
constexpr type_row kTypeRows[] = {
	// Effects of the karts, items and the course: gone after their states' tics.
	{MT_BUMP, Effect(S_BUMP, 16, 16)},
	{MT_ITEMCLASH, Effect(S_CLASH1, 16, 16)},
	{MT_WIPEOUTTRAIL, Effect(S_WIPEOUTTRAIL, 8, 8)},
	{MT_DRIFTDUST, Effect(S_DRIFTDUST, 8, 8)},
	{MT_DRAFTDUST, Effect(S_DRAFTDUST1, 8, 8)},
	{MT_SPINDASHDUST, Effect(S_SPINDASHDUST, 8, 8)},
	{MT_SPINDASHWIND, Effect(S_SPINDASHWIND, 8, 8)},
	{MT_BRAKEDUST, Effect(S_BRAKEDUST, 8, 8)},
	{MT_FASTDUST, Effect(S_FASTDUST, 8, 8)},
	{MT_BBZDUST, Effect(S_BBZDUST, 8, 8)},
	{MT_SIGNSPARKLE, Effect(S_SIGNSPARKLE, 8, 8)},
	{MT_CHARGERELEASE, Effect(S_CHARGERELEASE, 16, 16)},
	{MT_CHARGEEXTRA, Effect(S_CHARGEEXTRA, 16, 16)},
	{MT_DRIFTELECTRICSPARK, Effect(S_DRIFTELECTRICSPARK, 8, 8)},
	{MT_DRIFTCLIPSPARK, Effect(S_DRIFTCLIPSPARK, 8, 8)},
	{MT_SPARK, Effect(S_SPARK, 8, 8)},
	{MT_HITLAG, Effect(S_HITLAG_1, 8, 8)},
	{MT_JANKSPARK, Effect(S_JANKSPARK1, 8, 8)},
	{MT_BANANA_SPARK, Effect(S_BANANA_SPARK, 8, 8)},
	{MT_SNEAKERTRAIL, Effect(S_SNEAKERTRAIL, 8, 8)},
	{MT_SPARKLETRAIL, Effect(S_SPARKLETRAIL, 8, 8)},
	{MT_WATERTRAIL, Effect(S_WATERTRAIL1, 16, 16)},
	{MT_WATERTRAILUNDERLAY, Effect(S_WATERTRAILUNDERLAY1, 16, 16)},
	{MT_FASTLINE, Effect(S_FASTLINE, 8, 8)},
	{MT_DOWNLINE, Effect(S_DOWNLINE, 8, 8)},
	{MT_DRIFTEXPLODE, Effect(S_DRIFTEXPLODE, 16, 16)},
	{MT_DRIFTCLIP, Effect(S_DRIFTCLIP, 8, 8)},
	{MT_GROW_PARTICLE, Effect(S_GROW_PARTICLE, 8, 8)},
	{MT_BOOSTSMOKE, Effect(S_BOOSTSMOKE, 8, 8)},
	{MT_SOFTLANDING, Effect(S_SOFTLANDING, 16, 8)},
	{MT_HOLDBUBBLE, Effect(S_HOLDBUBBLE, 16, 16)},
	{MT_GAINAX, Effect(S_GAINAX_MID1, 8, 8)},
	{MT_THOK, Effect(S_THOK, 8, 8)},
	{MT_DEZLASER, Effect(S_DEZLASER_TRAIL1, 8, 8)},
	{MT_POWERCLASH, Effect(S_POWERCLASH, 16, 16)},
	{MT_GUARDBREAK, Effect(S_GUARDBREAK, 16, 16)},
	{MT_INVULNFLASH, Effect(S_INVULNFLASH, 16, 16)},
	{MT_FIREDITEM, Effect(S_FIREDITEM, 8, 8)},
	{MT_SPBEXPLOSION, Effect(S_SPBEXPLOSION, 64, 64)},
	{MT_SMOKE, Effect(S_SMOKE, 8, 8)},
	{MT_SMOLDERING, Effect(S_SMOLDERING, 8, 8)},
	{MT_BOOMEXPLODE, Effect(S_BOOMEXPLODE, 16, 16)},
	{MT_BOOMPARTICLE, Effect(S_BOOMPARTICLE, 8, 8)},
	{MT_EXPLODE, Effect(S_XPLD1, 8, 8)},
	{MT_BOSSEXPLODE, Effect(S_BOSSEXPLODE, 16, 16)},
	{MT_BATTLEBUMPER_BLAST, Effect(S_BATTLEBUMPER_BLAST, 16, 16)},
	{MT_FZEROBOOM, Effect(S_FZEROBOOM1, 16, 16)},
	{MT_INSTASHIELDA, Effect(S_INSTASHIELDA, 16, 16)},
	{MT_INSTASHIELDB, Effect(S_INSTASHIELDB, 16, 16)},
	{MT_SMALLBUBBLE, Effect(S_SMALLBUBBLE, 4, 4)},
	{MT_MEDIUMBUBBLE, Effect(S_MEDIUMBUBBLE, 8, 8)},
	{MT_EXTRALARGEBUBBLE, Effect(S_EXTRALARGEBUBBLE, 12, 24)},
	{MT_CRUMBLEOBJ, Effect(S_CRUMBLEOBJ, 8, 8)},
	{MT_BOOSTFLAME, Effect(S_BOOSTFLAME, 8, 8)},
	{MT_DRIFTSPARK, Effect(S_DRIFTSPARK_A1, 8, 8)},
	{MT_DRIFTELECTRICITY, Effect(S_DRIFTELECTRICSPARK, 8, 8)},
	{MT_AIZDRIFTSTRAT, Effect(S_KARTAIZDRIFTSTRAT, 8, 8)},
	{MT_CHARGEFLICKER, Effect(S_INVULNFLASH, 16, 16)},
	{MT_CHARGESPARK, Effect(S_DRIFTELECTRICSPARK, 8, 8)},
	// Effects of explosions, enemies and the course, with no look of their own yet: drawn for their states' tics,
	// then gone. The versus boss's and the mines' blasts, above or under water; the dust of the vulture and the
	// grinder; the splash of an object meeting water or lava; the fog of a fog generator.
	{MT_VELKO3KBOSSEXPLODE, Effect(S_BOSSEXPLODE, 16, 16)},
	{MT_UWEXPLODE, Effect(S_XPLD1, 16, 16)},
	{MT_VTRAXBOOM, Effect(S_VTRAXBOOM1, 16, 16)},
	{MT_ARIDDUST, Effect(S_DRIFTDUST, 8, 8)},
	{MT_SPINDUST, Effect(S_DRIFTDUST, 8, 8)},
	{MT_SPLISH, Effect(S_SPLISH, 16, 8)},
	{MT_LAVASPLISH, Effect(S_SPLISH, 16, 8)},
	{MT_EERIEFOG, Effect(S_EERIEFOG1, 32, 32)},
	// Falling pieces: a mole's and a rock spawner's rubble breaks on the floor, a lava fall's rocks lie a while;
	// its falling lava settles on the floor or the water and smokes away.
	{MT_ROCKCRUMBLE1, Row(S_ROCKCRUMBLE1, 8, 8, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_DONTENCOREMAP)},
	{MT_LAVAFALLROCK, Row(S_ROCKCRUMBLE1, 8, 8, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_DONTENCOREMAP)},
	{MT_LAVAFALL_LAVA, Row(S_LAVAFALL_LAVA1, 8, 8, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_DONTENCOREMAP)},
	// Objects that hold: pickups and map things, items and what rides on karts.
	{MT_RING, Held(S_RING, 16, 24, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_FLINGRING, Held(S_FLINGRING, 16, 24, MF_SPECIAL | MF_SLOPE | MF_DONTENCOREMAP)},
	// A ring lost into debt is flung as a spike that touches nothing, bounces where it lands and goes three seconds after.
	{MT_DEBTSPIKE, Held(S_DEBTSPIKE, 16, 24, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_DONTENCOREMAP)},
	{MT_EMERALD, Held(S_CHAOSEMERALD1, 32, 48, MF_SPECIAL | MF_DONTENCOREMAP)},
	{MT_RANDOMITEM, Held(S_RINGBOX1, 36, 72, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	// A popped box's pieces fall and bounce (their landing decides), its dust cloud puffs and goes; a hit drop
	// target's colour change rides on it.
	{MT_ITEM_DEBRIS, Held(S_ITEMBACKDROP, 8, 8, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_DONTENCOREMAP)},
	{MT_ITEM_DEBRIS_CLOUD_SPAWNER, Effect(S_ITEM_DEBRIS_CLOUD_SPAWNER1, 8, 8)},
	{MT_DROPTARGET_MORPH, Held(S_DROPTARGET, 16, 32, kAttachedFlags)},
	// The SPB's manta rings (its behaviour measures who passes), its dust, and the Ridu's reticule on its target.
	{MT_MANTARING, Held(S_RING, 64, 64, kAttachedFlags)},
	{MT_SPBDUST, Effect(S_DRIFTDUST, 8, 8)},
	{MT_PLAYERRETICULE, Effect(S_THOK, 8, 8)},
	// An explosion's energy ball, its life set by its spawner.
	{MT_ZAVIK, Held(S_ZAVIK2, 32, 32, kEffectFlags)},
	// What the race's explosions and shields leave: the Ruvazed's blast and the flame shield's papers.
	{MT_RUVAZEDBOOM, Effect(S_BOOMEXPLODE, 32, 32)},
	{MT_FLAMESHIELDPAPER, Effect(S_FLAMESHIELDPAPER, 8, 8)},
	{MT_ITEMCAPSULE, Held(S_ITEMCAPSULE, 32, 112, MF_SPECIAL | MF_SHOOTABLE | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_ITEMCAPSULE_PART, Held(S_ITEMICON, 32, 32, kAttachedFlags | MF_SCENERY)},
	{MT_FLOATINGITEM, Held(S_ITEMICON, 32, 48, MF_SPECIAL | MF_SLOPE | MF_DONTENCOREMAP)},
	{MT_OVERLAY, Held(S_INVISIBLE, 8, 8, kAttachedFlags | MF_SCENERY)},
	{MT_WAVINGFLAG1, Held(S_WAVINGFLAG, 8, 208, MF_NOBLOCKMAP | MF_NOGRAVITY | MF_NOCLIPTHING)},
	{MT_WAVINGFLAG2, Held(S_WAVINGFLAG, 8, 208, MF_NOBLOCKMAP | MF_NOGRAVITY | MF_NOCLIPTHING)},
	{MT_WAVINGFLAGSEG1, Held(S_WAVINGFLAGSEG, 4, 1, kAttachedFlags)},
	{MT_WAVINGFLAGSEG2, Held(S_WAVINGFLAGSEG, 4, 1, kAttachedFlags)},
	{MT_FLAME, Held(S_FLAME, 8, 32, MF_NOBLOCKMAP | MF_NOGRAVITY | MF_NOCLIPTHING)},
	{MT_BANANA, Held(S_BANANA, 16, 32, kItemFlags)},
	{MT_BANANA_SHIELD, Held(S_BANANA_SHIELD, 16, 32, kItemFlags)},
	{MT_BOLZANITEM, Held(S_BOLZANITEM, 16, 32, kItemFlags)},
	{MT_BOLZANITEM_SHIELD, Held(S_BOLZANITEM_SHIELD, 16, 32, kItemFlags)},
	{MT_ZEDEROVO, Held(S_ZEDEROVO, 16, 32, kItemFlags)},
	{MT_ZEDEROVO_SHIELD, Held(S_ZEDEROVO_SHIELD, 16, 32, kItemFlags)},
	{MT_RIDU, Held(S_RIDU, 16, 32, kItemFlags)},
	{MT_RIDU_SHIELD, Held(S_RIDU_SHIELD, 16, 32, kItemFlags)},
	{MT_SSMINE, Held(S_SSMINE1, 16, 24, kItemFlags)},
	{MT_SSMINE_SHIELD, Held(S_SSMINE_SHIELD, 16, 24, kItemFlags)},
	{MT_LANDMINE, Held(S_LANDMINE, 16, 24, kItemFlags)},
	{MT_RUVAZED, Held(S_RUVAZED1, 16, 32, kItemFlags)},
	{MT_SPB, Held(S_SPB, 24, 48, kItemFlags | MF_NOGRAVITY)},
	{MT_SINK, Held(S_SINK, 16, 32, kItemFlags)},
	{MT_SINK_SHIELD, Held(S_SINK_SHIELD, 16, 32, kItemFlags)},
	{MT_DROPTARGET, Held(S_DROPTARGET, 16, 32, kItemFlags)},
	{MT_DROPTARGET_SHIELD, Held(S_DROPTARGET_SHIELD, 16, 32, kItemFlags)},
	{MT_ROCKETSNEAKER, Held(S_ROCKETSNEAKER, 16, 16, kItemFlags)},
	{MT_GARDENTOP, Held(S_GARDENTOP_FLOATING, 32, 32, kItemFlags)},
	{MT_GARDENTOPSPARK, Held(S_GARDENTOP_FLOATING, 8, 8, kAttachedFlags)},
	{MT_GARDENTOPARROW, Held(S_GARDENTOP_FLOATING, 8, 8, kAttachedFlags)},
	{MT_BATTLEUFO, Held(S_BATTLEUFO, 32, 64, MF_SHOOTABLE | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_BATTLEUFO_LEG, Held(S_BATTLEUFO_LEG, 8, 16, kAttachedFlags)},
	{MT_BATTLEUFO_BEAM, Effect(S_BATTLEUFO, 16, 4)},
	{MT_BATTLEUFO_SPAWNER, Held(S_INVISIBLE, 16, 32, MF_NOBLOCKMAP | MF_NOSECTOR | MF_NOGRAVITY)},
	// A broken prison's drop falls and waits to be collected; the turret's and the snail's cork flies until it hits;
	// a karma hitbox's wheels ride on it.
	{MT_PRISONBLZDROP, Held(S_PRISONBLZDROP, 16, 32, MF_SPECIAL | MF_DONTENCOREMAP)},
	{MT_CORK, Held(S_CORK, 8, 16, MF_NOBLOCKMAP | MF_MISSILE | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_KARMAWHEEL, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	// A follower floats through everything beside its kart, drawn just in front of it, its bubble around it; the
	// horn's note hangs over it (or marks a shrine).
	{MT_FOLLOWER, Held(S_INVISIBLE, 8, 16, MF_NOCLIP | MF_NOCLIPHEIGHT | MF_NOCLIPTHING)},
	{MT_FOLLOWERBUBBLE_FRONT, Held(S_FOLLOWERBUBBLE_FRONT, 8, 16, MF_NOCLIP | MF_NOCLIPHEIGHT | MF_NOCLIPTHING)},
	{MT_FOLLOWERBUBBLE_BACK, Held(S_FOLLOWERBUBBLE_BACK, 8, 16, MF_NOCLIP | MF_NOCLIPHEIGHT | MF_NOCLIPTHING)},
	{MT_HORNCODE, Held(S_HORNCODE, 36, 36, MF_NOCLIP | MF_NOCLIPHEIGHT | MF_DONTENCOREMAP)},
	// A battle's item spot: an unseen mark on the floor that holds its monitor; nothing touches it.
	{MT_PAPERITEMSPOT, Held(S_INVISIBLE, 16, 32, MF_NOBLOCKMAP | MF_SCENERY)},
	// The special stage's catcher flies its route through walls; its parts ride on it, the emerald's flare and
	// sparkles on the emerald.
	{MT_SPECIAL_UFO, Held(S_INVISIBLE, 108, 140, MF_SHOOTABLE | MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPHEIGHT | MF_DONTENCOREMAP)},
	{MT_SPECIAL_UFO_PIECE, Held(S_INVISIBLE, 32, 32, kAttachedFlags | MF_DONTENCOREMAP)},
	{MT_EMERALDFLARE, Held(S_INVISIBLE, 8, 8, kEffectFlags)},
	{MT_EMERALDSPARK, Effect(S_SIGNSPARKLE, 8, 8)},
	// The sparkle of a spent ring over the kart: it goes with its state.
	{MT_RINGSPARKS, Effect(S_SIGNSPARKLE, 8, 8)},
	// A talk point and its orbs run their own routines as scenery, the orbs circling it in the air.
	{MT_SCRIPT_THING, Held(S_UNKNOWN, 16, 32, MF_NOBLOCKMAP | MF_NOGRAVITY | MF_SCENERY)},
	{MT_SCRIPT_THING_ORB, Held(S_UNKNOWN, 8, 8, kAttachedFlags | MF_SCENERY)},
	// A checkpoint post thinks as scenery: its spin, arm, orb and the gate's glitter.
	{MT_CHECKPOINT_END, Held(S_UNKNOWN, 16, 32, MF_NOGRAVITY | MF_SCENERY)},
	{MT_MONITOR_PART, Held(S_MONITOR_SCREEN1A, 16, 32, MF_NOBLOCKMAP | MF_NOCLIP | MF_NOCLIPTHING | MF_NOGRAVITY)},
	{MT_MONITOR_SHARD, Held(S_MONITOR_BIG_SHARD, 4, 8, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_SCENERY | MF_DONTENCOREMAP)},
	{MT_MONITOR, Held(S_UNKNOWN, 48, 96, MF_SOLID | MF_SHOOTABLE | MF_DONTENCOREMAP)},
	{MT_SHRINK_POHBEE, Held(S_UNKNOWN, 16, 32, kAttachedFlags)},
	{MT_SHRINK_GUN, Held(S_UNKNOWN, 16, 32, kLaserFlags)},
	{MT_SHRINK_CHAIN, Held(S_UNKNOWN, 4, 4, kAttachedFlags)},
	{MT_SHRINK_LASER, Held(S_UNKNOWN, 16, 32, kAttachedFlags)},
	{MT_SHRINK_PARTICLE, Held(S_UNKNOWN, 8, 8, kLaserFlags)},
	{MT_DERURIZE, Held(S_DERURIZE_WAITING, 16, 32, kItemFlags)},
	// A broken Derurize's pieces burst, then show the Derurize; the returning one flies through walls to its thrower.
	{MT_DERURIZE_REBOUND, Held(S_DERURIZE_EXPLOSION_3A, 16, 32, kAttachedFlags)},
	{MT_BUBBLESHIELDTRAP, Held(S_BUBBLESHIELDTRAP, 24, 48, kAttachedFlags)},
	{MT_INSTAWHIP, Held(S_INSTAWHIP, 90, 60, kAttachedFlags)},
	{MT_INSTAWHIP_RECHARGE, Held(S_INSTAWHIP_RECHARGE1, 16, 16, kAttachedFlags | MF_SCENERY)},
	{MT_INSTAWHIP_REJECT, Held(S_INSTAWHIP, 16, 16, kAttachedFlags)},
	{MT_BLOCKRING, Held(S_INSTAWHIP, 32, 32, kAttachedFlags)},
	{MT_BLOCKBODY, Held(S_INSTAWHIP, 32, 32, kAttachedFlags)},
	{MT_POWERUP_AURA, Held(S_INSTAWHIP, 32, 32, kAttachedFlags | MF_SCENERY)},
	{MT_CHARGEAURA, Held(S_INSTAWHIP, 32, 32, kAttachedFlags)},
	{MT_GOTPOWERUP, Held(S_ITEMICON, 16, 32, kAttachedFlags | MF_SCENERY)},
	{MT_MEGABARRIER, Held(S_MEGABARRIER1, 32, 32, kAttachedFlags | MF_SCENERY)},
	// The Super Pippit swarm: its controller hangs over the owner; its birds touch the rivals they attack.
	{MT_SUPER_PIPPIT_CONTROLLER, Held(S_INVISIBLE, 16, 16, kAttachedFlags | MF_SCENERY)},
	{MT_SUPER_PIPPIT, Held(S_UNKNOWN, 16, 32, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_POGOSPRING, Held(S_POGOSPRING2, 48, 32, kItemFlags)},
	{MT_LIGHTNINGSHIELD, Held(S_LIGHTNINGSHIELD, 28, 56, kAttachedFlags)},
	{MT_BUBBLESHIELD, Held(S_BUBBLESHIELD1, 28, 56, kAttachedFlags)},
	{MT_FLAMESHIELD, Held(S_FLAMESHIELD1, 28, 56, kAttachedFlags)},
	{MT_FLAMESHIELDUNDERLAY, Held(S_FLAMESHIELDUNDERLAY, 28, 56, kAttachedFlags)},
	{MT_TIREGREASE, Held(S_TIREGREASE, 8, 8, kAttachedFlags)},
	// A kart's trip-wire blast and its brake-drift sparks ride on it while they last (their behaviour decides).
	{MT_TRIPWIREBOOST, Held(S_TRIPWIREBOOST_BOTTOM, 16, 16, kAttachedFlags)},
	{MT_BRAKEDRIFT, Held(S_BRAKEDRIFT, 16, 16, kAttachedFlags)},
	{MT_FLINGENERGY, Held(S_FLINGENERGY, 8, 8, kAttachedFlags)},
	{MT_ZUDA_LEFTOVER, Held(S_ZUDA_LEFTOVER, 16, 16, kItemFlags)},
	// A blown-apart wreck's parts fall and bounce, touching nothing (they show the wreck's picture).
	{MT_ZUDA_PARTICLE, Held(S_ZUDA_LEFTOVER_NOTIRES, 8, 8, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_DONTENCOREMAP)},
	{MT_FALLINGROCK, Held(S_FALLINGROCK, 32, 32, MF_SHOOTABLE | MF_DONTENCOREMAP)},
	// The duel bomb is met by touch: it blows up on the first zuda it may hit.
	{MT_DUELBOMB, Held(S_DUELBOMB, 32, 48, kItemFlags | MF_SPECIAL)},
	// The Vedevar: its centre is a mark the ghost circles; the ghost floats through walls, touched by karts (it has
	// one look, patrolling or returning); its shadow lies on the floor.
	{MT_VEDEVAR_CENTER, Held(S_VEDEVAR_CENTER, 32, 48, kAttachedFlags)},
	{MT_VEDEVAR, Held(S_VEDEVAR_RETURNING, 16, 32, MF_SPECIAL | MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPHEIGHT | MF_DONTENCOREMAP)},
	{MT_SHADOW, Held(S_INVISIBLE, 8, 8, kAttachedFlags | MF_SCENERY)},
	// The ring shooter: its base is touched by karts once used; its posts, panels, screen and tire grabbers are moved by
	// the base and drawn only.
	{MT_RINGSHOOTER, Held(S_INVISIBLE, 32, 64, MF_NOGRAVITY | MF_SCENERY | MF_DONTENCOREMAP)},
	{MT_RINGSHOOTER_PART, Held(S_INVISIBLE, 8, 48, kAttachedFlags)},
	{MT_RINGSHOOTER_SCREEN, Held(S_INVISIBLE, 16, 16, kAttachedFlags)},
	{MT_TIREGRABBER, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	{MT_BATTLEBUMPER, Held(S_BATTLEBUMPER1, 8, 8, kAttachedFlags | MF_SCENERY)},
	// A disguise's box: its sides stay in the spawn state, its top and bottom take their own.
	{MT_MAGICIANBOX, Held(S_UNKNOWN, 16, 16, kEffectFlags)},
	// A popped bumper's pieces, drawn for a moment where its last crystal burst.
	{MT_BATTLEBUMPER_DEBRIS, Effect(S_BATTLEBUMPER_EXDEBRIS2, 8, 8)},
	{MT_BATTLEPOINT, Held(S_BATTLEPOINT1A, 8, 8, kAttachedFlags)},
	{MT_SPHEREBOX, Held(S_RINGBOX1, 36, 72, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_OVERTIME_PARTICLE, Effect(S_OVERTIME_BULB1, 16, 16)},
	{MT_SMOOTHLANDING, Held(S_SMOOTHLANDING, 8, 8, kAttachedFlags)},
	{MT_WAVEDASH, Held(S_WAVEDASH, 8, 8, kAttachedFlags)},
	{MT_TRICKINDICATOR, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	// A trick's markers circle the zuda in the look of the indicator's arrow until the trick lands.
	{MT_SIDETRICK, Held(S_TRICKINDICATOR_OVERLAY_ARROW, 8, 8, kAttachedFlags)},
	{MT_FORWARDTRICK, Held(S_TRICKINDICATOR_OVERLAY_ARROW, 8, 8, kAttachedFlags)},
	{MT_FAKESHADOW, Held(S_FAKESHADOW, 8, 8, kAttachedFlags)},
	{MT_GHOST, Held(S_GHOST, 8, 8, kAttachedFlags)},
	{MT_PARTICLE, Held(S_PARTICLE, 4, 4, kAttachedFlags)},
	{MT_RAY, Held(S_INVISIBLE, 4, 4, 0)},
	{MT_HOOPCENTER, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	{MT_LOOPCENTERPOINT, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	// A loop's endpoints: a kart touching one with its row's facing enters the loop.
	{MT_LOOPENDPOINT, Held(S_INVISIBLE, 32, 96, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_SIGN, Held(S_SIGN_POLE, 8, 32, kItemFlags)},
	{MT_SIGN_PIECE, Held(S_SIGN_FACE, 8, 32, kAttachedFlags)},
	// Launchers and boosters: the dash rings and the air booster's hitbox catch the karts that touch them, a sneaker
	// panel boosts a kart driving over it, a trick balloon pops under one; the booster's arch and arrows, the
	// shine of its launch, the balloons' anchor points and the ark arrows are drawn only.
	{MT_DASHRING, Held(S_DASHRING_HORIZONTAL, 64, 128, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_RAINBOWDASHRING, Held(S_DASHRING_HORIZONTAL, 64, 128, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_ADVENTUREAIRBOOSTER, Held(S_ADVENTUREAIRBOOSTER, 32, 64, kAttachedFlags)},
	{MT_ADVENTUREAIRBOOSTER_PART, Held(S_ADVENTUREAIRBOOSTER, 16, 64, kAttachedFlags)},
	{MT_ADVENTUREAIRBOOSTER_HITBOX, Held(S_INVISIBLE, 96, 64, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_DVDPARTICLE, Held(S_DVDSHINE1, 8, 8, kEffectFlags)},
	{MT_SNEAKERPANEL, Held(S_SNEAKERPANEL, 64, 8, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_SNEAKERPANELSPAWNER, Held(S_INVISIBLE, 64, 8, kAttachedFlags)},
	{MT_TRICKBALLOON_RED, Held(S_TRICKBALLOON_RED1, 48, 96, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_TRICKBALLOON_YELLOW, Held(S_TRICKBALLOON_YELLOW1, 48, 96, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_TRICKBALLOON_RED_POINT, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	{MT_TRICKBALLOON_YELLOW_POINT, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	{MT_ARKARROW, Held(S_ARKARROW_0, 16, 32, kAttachedFlags | MF_SCENERY)},
	// Breakable boxes stand solid (a box stands on the one under it), are broken by a touch or a hit, and fall when
	// the one under them breaks; their faces and debris are drawn only.
	{MT_VORN_CRATE, Held(S_INVISIBLE, 32, 64, MF_SPECIAL | MF_SOLID | MF_SHOOTABLE | MF_SCENERY | MF_DONTENCOREMAP)},
	{MT_ICECAPBLOCK, Held(S_INVISIBLE, 32, 64, MF_SPECIAL | MF_SOLID | MF_SHOOTABLE | MF_SCENERY | MF_DONTENCOREMAP)},
	{MT_BOX_SIDE, Held(S_INVISIBLE, 32, 64, kAttachedFlags | MF_SCENERY)},
	{MT_BOX_DEBRIS, Held(S_VORN_CRATE_DEBRIS, 8, 8, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_DONTENCOREMAP)},
	// Rock piles burst under a kart's touch; their fragments tumble and go. Bonus balls float where they are put
	// (the patrolling kind drives at its speed) and give a ring boost to a kart that touches them.
	{MT_AZROCKS, Held(S_AZROCKS, 48, 48, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_EMROCKS, Held(S_EMROCKS, 48, 48, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_AZROCKS_PARTICLE, Held(S_AZROCKS_PARTICLE1, 8, 8, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_DONTENCOREMAP)},
	{MT_EMROCKS_PARTICLE, Held(S_EMROCKS_PARTICLE1, 8, 8, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_DONTENCOREMAP)},
	{MT_OBRUBALL, Held(S_OBRUBALL, 32, 64, MF_SPECIAL | MF_NOGRAVITY | MF_SCENERY | MF_DONTENCOREMAP)},
	{MT_AIROBRUBALL, Held(S_OBRUBALL, 32, 64, MF_SPECIAL | MF_NOGRAVITY | MF_SCENERY | MF_DONTENCOREMAP)},
	{MT_PATROLOBRUBALL, Held(S_OBRUBALL, 32, 64, MF_SPECIAL | MF_NOGRAVITY | MF_SCENERY | MF_DONTENCOREMAP)},
	// The spear's body hurts a kart it touches; its wall piece, hilts and tip are drawn only.
	{MT_SPEAR, Held(S_INVISIBLE, 16, 32, MF_PAIN | MF_NOGRAVITY | MF_SCENERY | MF_DONTENCOREMAP)},
	{MT_SPEARVISUAL, Held(S_SPEAR_TIP, 16, 32, kAttachedFlags | MF_SCENERY)},
	// Vehicles and carriers: a node hands a board to a kart in its reach (the board rides under its kart); a kart
	// touching a rocket, a bungee or a pulley's hook is carried; the pulley itself hangs from the ceiling.
	{MT_RIDEROIDNODE, Held(S_INVISIBLE, 32, 64, kAttachedFlags)},
	{MT_RIDEROID, Held(S_INVISIBLE, 32, 16, kAttachedFlags)},
	{MT_DLZ_ROCKET, Held(S_INVISIBLE, 48, 64, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_LSZ_BUNGEE, Held(S_INVISIBLE, 64, 64, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_IPULLUP, Held(S_INVISIBLE, 16, 32, MF_NOBLOCKMAP | MF_NOGRAVITY | MF_SPAWNCEILING | MF_SCENERY)},
	{MT_PULLUPHOOK, Held(S_INVISIBLE, 16, 32, MF_SPECIAL | MF_NOGRAVITY | MF_NOCLIPHEIGHT | MF_DONTENCOREMAP)},
	// See-saws: the centre turns its arm; a kart meeting a hitbox on the arm may be caught (the hitboxes block
	// nothing); the arm's pictures are drawn only and go three tics after their centre.
	{MT_DLZ_SEASAW_SPAWN, Held(S_INVISIBLE, 16, 32, MF_NOBLOCKMAP | MF_NOGRAVITY)},
	{MT_GPZ_SEASAW_SPAWN, Held(S_INVISIBLE, 16, 32, MF_NOBLOCKMAP | MF_NOGRAVITY)},
	{MT_SEASAW_VISUAL, Held(S_THOK, 16, 32, kAttachedFlags)},
	{MT_DLZ_SEASAW_HITBOX, Held(S_INVISIBLE, 16, 48, MF_SOLID | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_GPZ_SEASAW_HITBOX, Held(S_INVISIBLE, 16, 48, MF_SOLID | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	// A hover pad lifts a kart over it and a ring vacuum swallows the loose rings on it (neither blocks); a swallowed
	// ring spirals in, drawn only; the waterfall's spray comes from an unseen spawner.
	{MT_DLZ_HOVER, Held(S_INVISIBLE, 32, 16, MF_SOLID | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_DLZ_RINGVACCUM, Held(S_INVISIBLE, 32, 32, MF_SOLID | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_DLZ_SUCKEDRING, Held(S_RING, 16, 24, kAttachedFlags)},
	{MT_WATERFALLPARTICLESPAWNER, Held(S_INVISIBLE, 16, 16, MF_NOBLOCKMAP | MF_NOGRAVITY)},
	// A ball switch's ball is pushed by a touch and hit by attacks; its pad lies flat under it.
	{MT_BALLSWITCH_BALL, Held(S_BALLSWITCH_BALL, 24, 48, MF_SPECIAL | MF_SHOOTABLE | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_BALLSWITCH_PAD, Held(S_BALLSWITCH_PAD, 32, 8, kAttachedFlags)},
	// Water gimmicks: the turbine catches karts by distance, not by touch, and its blades and bubbles are drawn
	// only; the vovaruv floats, its bombs fall and burst; the faucet's drips and the rain fall through the floor and
	// splash.
	{MT_WATERPALACETURBINE, Held(S_WPZTURBINE, 64, 128, MF_NOBLOCKMAP | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_WATERPALACEBUBBLE, Held(S_WPZBUBBLE, 16, 16, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_NOGRAVITY)},
	{MT_WATERPALACEFOUNTAIN, Held(S_WPZFOUNTAIN, 16, 32, MF_NOBLOCKMAP | MF_NOGRAVITY)},
	{MT_VOVARUV, Held(S_VOVARUV, 32, 48, MF_NOBLOCKMAP | MF_NOGRAVITY)},
	{MT_VOVARUVBOMB, Held(S_VOVARUVBOMB, 16, 24, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_DONTENCOREMAP)},
	{MT_EMFAUCET, Held(S_EMFAUCET, 16, 16, MF_NOBLOCKMAP | MF_NOGRAVITY | MF_SCENERY)},
	{MT_EMFAUCET_DRIP, Held(S_EMFAUCET_DRIP, 4, 8, MF_NOBLOCKMAP | MF_NOCLIPHEIGHT | MF_NOCLIPTHING | MF_SCENERY)},
	{MT_EMFAUCET_PARTICLE, Held(S_EMFAUCET_PARTICLE, 4, 8, MF_NOBLOCKMAP | MF_NOCLIPHEIGHT | MF_NOCLIPTHING | MF_SCENERY)},
	{MT_EMRAINGEN, Held(S_EMRAINGEN, 16, 16, MF_NOBLOCKMAP | MF_NOGRAVITY | MF_SCENERY)},
	// Ice gimmicks: the vents and nozzles blow dust that a kart touches and is frozen by; the cube's pieces, the
	// nozzle's parts and the shards are drawn only.
	{MT_GGZFREEZETHRUSTER, Held(S_GGZFREEZETHRUSTER, 32, 16, MF_NOBLOCKMAP | MF_NOGRAVITY)},
	{MT_SIDEWAYSFREEZETHRUSTER, Held(S_SIDEWAYSFREEZETHRUSTER, 32, 48, MF_NOBLOCKMAP | MF_NOGRAVITY)},
	{MT_THRUSTERPART, Held(S_THRUSTERPART, 8, 8, kAttachedFlags | MF_SCENERY)},
	{MT_GGZICEDUST, Held(S_GGZICEDUST, 16, 16, MF_SPECIAL | MF_NOCLIPHEIGHT | MF_DONTENCOREMAP)},
	{MT_GGZICECUBE, Held(S_GGZICECUBE, 16, 48, kAttachedFlags | MF_SCENERY)},
	{MT_GGZICESHATTER, Held(S_GGZICESHATTER, 4, 4, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_DONTENCOREMAP)},
	// Flower gimmicks: a cluster lays out its clouds, which catch a kart touching them; the bulb swallows one, its
	// parts drawn only.
	{MT_AHZ_CLOUDCLUSTER, Held(S_CLOUDCLUSTER, 16, 16, MF_NOBLOCKMAP | MF_NOGRAVITY)},
	{MT_AGZ_CLOUDCLUSTER, Held(S_CLOUDCLUSTER, 16, 16, MF_NOBLOCKMAP | MF_NOGRAVITY)},
	{MT_SSZ_CLOUDCLUSTER, Held(S_CLOUDCLUSTER, 16, 16, MF_NOBLOCKMAP | MF_NOGRAVITY)},
	{MT_AHZ_CLOUD, Held(S_AHZCLOUD, 32, 16, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_AGZ_CLOUD, Held(S_AGZCLOUD, 32, 16, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_SSZ_CLOUD, Held(S_SSZCLOUD, 32, 16, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_AGZ_BULB, Held(S_AGZBULB, 48, 64, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_AGZ_BULB_PART, Held(S_AGZBULB_NEUTRAL, 32, 48, kAttachedFlags)},
	// The audience stands (or floats) in its follower's states; the pointing hand is drawn only, in its player's view.
	{MT_RANDOMAUDIENCE, Held(S_INVISIBLE, 16, 32, MF_SCENERY | MF_NOBLOCKMAP)},
	{MT_SERVANTHAND, Held(S_SERVANTHAND, 16, 16, kAttachedFlags)},
	// Hazards: the rolling ball hurts what it rolls over; the canisters are touched and burst into a blast that hurts.
	{MT_LSZ_BLZBALLSPAWNER, Held(S_INVISIBLE, 16, 16, MF_NOBLOCKMAP | MF_NOGRAVITY)},
	{MT_LSZ_BLZBALL, Held(S_BLZBALL, 16, 32, MF_PAIN | MF_SLOPE | MF_DONTENCOREMAP)},
	{MT_BETA_EMITTER, Held(S_BETA_EMITTER, 16, 16, MF_NOBLOCKMAP | MF_NOGRAVITY | MF_SCENERY)},
	{MT_BETA_PARTICLE_PHYSICAL, Held(S_BETA_PARTICLE_PHYSICAL, 16, 32, MF_SPECIAL | MF_DONTENCOREMAP)},
	{MT_BETA_PARTICLE_VISUAL, Held(S_BETA_PARTICLE_WHEEL, 8, 8, kAttachedFlags | MF_SCENERY)},
	{MT_BETA_PARTICLE_EXPLOSION, Held(S_BETA_PARTICLE_EXPLOSION, 16, 32, MF_SPECIAL | MF_NOGRAVITY | MF_SCENERY | MF_DONTENCOREMAP)},
	// Sealed-star scenery: drawn only and run by its own routines, except the bumper karts touch, the mace that hurts
	// and the Zezerozu with its orbiting stars. The candle builds itself, a hologram takes its first fade and a window
	// turns as they spawn.
	{MT_SSCANDLE, Held(S_SSCANDLE, 16, 32, MF_NOBLOCKMAP | MF_NOGRAVITY | MF_SCENERY | MF_RUNSPAWNFUNC)},
	{MT_SSCANDLE_FLAME, Held(S_UNKNOWN, 8, 16, kAttachedFlags)},
	{MT_SSCANDLE_SIDE, Held(S_UNKNOWN, 8, 16, kAttachedFlags)},
	{MT_SS_HOLOGRAM, Held(S_HOLOGRAM_CRAB, 16, 32, kAttachedFlags | MF_SCENERY | MF_RUNSPAWNFUNC)},
	{MT_SS_HOLOGRAM_ROTATOR, Held(S_INVISIBLE, 16, 16, MF_NOBLOCKMAP | MF_NOGRAVITY | MF_SCENERY)},
	{MT_SS_COIN_CLOUD, Held(S_INVISIBLE, 16, 16, kAttachedFlags)},
	{MT_SS_COIN, Held(S_UNKNOWN, 16, 16, kAttachedFlags | MF_SCENERY)},
	{MT_SS_GOBLET_CLOUD, Held(S_INVISIBLE, 16, 16, kAttachedFlags)},
	{MT_SS_GOBLET, Held(S_UNKNOWN, 16, 16, kAttachedFlags | MF_SCENERY)},
	{MT_SS_LAMP, Held(S_UNKNOWN, 16, 64, MF_NOBLOCKMAP | MF_NOGRAVITY)},
	{MT_SS_LAMP_BULB, Held(S_UNKNOWN, 8, 16, kAttachedFlags)},
	{MT_SSWINDOW, Held(S_SSWINDOW_INIT, 16, 16, kAttachedFlags | MF_RUNSPAWNFUNC)},
	{MT_SSWINDOW_SHINE, Held(S_UNKNOWN, 16, 16, kAttachedFlags)},
	{MT_SLSTMACE, Held(S_UNKNOWN, 32, 64, MF_PAIN | MF_NOGRAVITY)},
	{MT_SEALEDSTAR_BUMPER, Held(S_SEALEDSTAR_BUMPER, 32, 64, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_SSCHAIN, Held(S_UNKNOWN, 8, 8, MF_NOBLOCKMAP)},
	{MT_GACHATARGET, Held(S_UNKNOWN, 16, 32, MF_SHOOTABLE | MF_NOGRAVITY)},
	{MT_ZEZEROZU, Held(S_UNKNOWN, 24, 48, MF_SOLID)},
	{MT_ZEZEROZUSTAR, Held(S_UNKNOWN, 8, 16, MF_PAIN | MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPHEIGHT)},
	// Markers a map places for the course, the views and the specials: unseen, touching nothing, hanging where they
	// are put. A waypoint's radius is its thing's (or the map's); a bot hint stays in the blockmap, where the bots
	// look for it; a cheat check is met by touch.
	{MT_WAYPOINT, Held(S_INVISIBLE, 384, 32, kAttachedFlags)},
	{MT_WAYPOINT_RISER, Held(S_INVISIBLE, 16, 32, kAttachedFlags)},
	{MT_WAYPOINT_ANCHOR, Held(S_INVISIBLE, 16, 32, kAttachedFlags)},
	{MT_BEAMPOINT, Held(S_INVISIBLE, 16, 32, kAttachedFlags)},
	{MT_TELEPORTMAN, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	{MT_ALTVIEWMAN, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	{MT_ANGLEMAN, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	{MT_TUBEWAYPOINT, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	{MT_MINIMAPBOUND, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	{MT_SKYBOX, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	{MT_AXIS, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	{MT_AXISTRANSFER, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	{MT_AXISTRANSFERLINE, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	{MT_AMBIENT, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	// A polyobject's anchor and spawn spot: the level start reads their IDs and places, then leaves them be.
	{MT_POLYANCHOR, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	{MT_POLYSPAWN, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	{MT_BOTHINT, Held(S_INVISIBLE, 32, 32, MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPHEIGHT | MF_NOCLIPTHING)},
	{MT_CHEATCHECK, Held(S_INVISIBLE, 64, 128, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	// Scenery devices, unseen and run by their scenery routines: the mace centres turn their chains, the flame jets
	// breathe their flames on and off, the particle generators lay out their particles.
	{MT_MACEPOINT, Held(S_INVISIBLE, 16, 16, kAttachedFlags | MF_SCENERY)},
	{MT_CHAINMACEPOINT, Held(S_INVISIBLE, 16, 16, kAttachedFlags | MF_SCENERY)},
	{MT_CHAINPOINT, Held(S_INVISIBLE, 16, 16, kAttachedFlags | MF_SCENERY)},
	{MT_FIREBARPOINT, Held(S_INVISIBLE, 16, 16, kAttachedFlags | MF_SCENERY)},
	{MT_CUSTOMMACEPOINT, Held(S_INVISIBLE, 16, 16, kAttachedFlags | MF_SCENERY)},
	{MT_FLAMEJET, Held(S_FLAMEJETSTOP, 16, 16, kAttachedFlags | MF_SCENERY)},
	{MT_VERTICALFLAMEJET, Held(S_FLAMEJETSTOP, 16, 16, kAttachedFlags | MF_SCENERY)},
	{MT_PARTICLEGEN, Held(S_INVISIBLE, 8, 8, kAttachedFlags | MF_SCENERY)},
	// A mace's links and grab ends are drawn only, moved by their centre; the maces themselves hurt what they meet.
	{MT_SMALLMACECHAIN, Held(S_UNKNOWN, 8, 16, kAttachedFlags)},
	{MT_BIGMACECHAIN, Held(S_UNKNOWN, 16, 32, kAttachedFlags)},
	{MT_SMALLGRABCHAIN, Held(S_UNKNOWN, 8, 16, kAttachedFlags)},
	{MT_BIGGRABCHAIN, Held(S_UNKNOWN, 16, 32, kAttachedFlags)},
	{MT_SMALLMACE, Held(S_UNKNOWN, 17, 34, MF_PAIN | MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPHEIGHT | MF_SCENERY)},
	{MT_BIGMACE, Held(S_UNKNOWN, 34, 68, MF_PAIN | MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPHEIGHT | MF_SCENERY)},
	// A flame jet's flame flies off and burns out, hurting a kart it meets.
	{MT_FLAMEJETFLAME, Held(S_FLAMEJETFLAME1, 8, 16, MF_PAIN | MF_NOGRAVITY | MF_NOCLIPHEIGHT | MF_DONTENCOREMAP)},
	// Standing scenery: trunks, poles, statues and stalagmites stand solid on the floor; banners, ferns, kelp, jack-o'
	// lanterns and candles are drawn only. The tree builder leaves before its first tic.
	{MT_THZTREE, Held(S_UNKNOWN, 16, 128, MF_SOLID | MF_SCENERY)},
	{MT_HHZTREE_TOP, Held(S_UNKNOWN, 16, 128, MF_SOLID | MF_SCENERY)},
	{MT_SUNBEAMPALM_STEM, Held(S_UNKNOWN, 16, 128, MF_SOLID | MF_SCENERY)},
	{MT_CEZPOLE1, Held(S_UNKNOWN, 8, 192, MF_SOLID | MF_SCENERY)},
	{MT_CEZPOLE2, Held(S_UNKNOWN, 8, 192, MF_SOLID | MF_SCENERY)},
	{MT_DSZSTALAGMITE, Held(S_UNKNOWN, 16, 64, MF_SOLID | MF_SCENERY)},
	{MT_DSZ2STALAGMITE, Held(S_UNKNOWN, 16, 64, MF_SOLID | MF_SCENERY)},
	{MT_BLZSTATUE, Held(S_UNKNOWN, 16, 64, MF_SOLID | MF_SCENERY)},
	{MT_AAZTREE_HELPER, Held(S_INVISIBLE, 8, 8, kAttachedFlags)},
	{MT_BIGFERN, Held(S_UNKNOWN, 8, 16, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_SCENERY)},
	{MT_KELP, Held(S_UNKNOWN, 16, 64, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_SCENERY)},
	{MT_JACKO1, Held(S_UNKNOWN, 16, 32, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_SCENERY)},
	{MT_JACKO2, Held(S_UNKNOWN, 16, 32, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_SCENERY)},
	{MT_JACKO3, Held(S_UNKNOWN, 16, 32, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_SCENERY)},
	{MT_CANDLE, Held(S_UNKNOWN, 8, 48, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_SCENERY)},
	{MT_CANDLEPRICKET, Held(S_UNKNOWN, 8, 176, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_SCENERY)},
	{MT_FLAMEHOLDER, Held(S_UNKNOWN, 24, 80, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_SCENERY)},
	// The parts the standing scenery and the course hazards spawn beside them: drawn only, each held by its parent
	// (a tree's branches, leaves, coconuts and trunk, a pole's banner, a fern's leaves, a pine's sides, a propeller's
	// blades, a frog's tongue joints, a wall spike's base).
	{MT_CEZBANNER1, Held(S_UNKNOWN, 8, 192, kAttachedFlags | MF_SCENERY)},
	{MT_CEZBANNER2, Held(S_UNKNOWN, 8, 192, kAttachedFlags | MF_SCENERY)},
	{MT_THZTREEBRANCH, Held(S_UNKNOWN, 16, 128, kAttachedFlags | MF_SCENERY)},
	{MT_HHZTREE_PART, Held(S_UNKNOWN, 16, 128, kAttachedFlags | MF_SCENERY)},
	{MT_BIGFERNLEAF, Held(S_UNKNOWN, 16, 48, kAttachedFlags | MF_SCENERY)},
	{MT_SUNBEAMPALM_LEAF, Held(S_UNKNOWN, 16, 16, kAttachedFlags | MF_SCENERY)},
	{MT_AAZTREE_SEG, Held(S_UNKNOWN, 16, 32, kAttachedFlags | MF_SCENERY)},
	{MT_AAZTREE_LEAF, Held(S_UNKNOWN, 16, 16, kAttachedFlags | MF_SCENERY)},
	{MT_AAZTREE_COCONUT, Held(S_UNKNOWN, 8, 8, kAttachedFlags | MF_SCENERY)},
	{MT_DAYTONAPINETREE_SIDE, Held(S_UNKNOWN, 16, 128, kAttachedFlags | MF_SCENERY)},
	{MT_EZZPROPELLER_BLADE, Held(S_UNKNOWN, 16, 8, kAttachedFlags)},
	{MT_FROGTONGUE_JOINT, Held(S_UNKNOWN, 4, 4, kAttachedFlags)},
	{MT_WALLSPIKEBASE, Held(S_UNKNOWN, 16, 14, kAttachedFlags)},
	// The frog's tongue is shot along the walls' and floors' clipping and stopped by them; it touches no object.
	{MT_FROGTONGUE, Held(S_UNKNOWN, 4, 4, MF_NOGRAVITY | MF_NOCLIPTHING)},
	// The snakes: the head rises and sinks on its own momentum over its column of joints; the red one's head and
	// joints hurt, the blue one's stand solid and break under a stronger kart.
	{MT_ROBRA_HEAD, Held(S_UNKNOWN, 20, 40, MF_PAIN | MF_NOGRAVITY)},
	{MT_ROBRA_JOINT, Held(S_UNKNOWN, 16, 32, MF_PAIN | MF_NOGRAVITY | MF_NOCLIPHEIGHT)},
	{MT_BLUEROBRA_HEAD, Held(S_UNKNOWN, 20, 40, MF_SOLID | MF_NOGRAVITY)},
	{MT_BLUEROBRA_JOINT, Held(S_UNKNOWN, 16, 32, MF_SOLID | MF_NOGRAVITY | MF_NOCLIPHEIGHT)},
	// The snakes' bodies lie unseen on the floor and raise their heads; a propeller's hub hangs unseen where it is
	// put, turning its blades; a pine's trunk stands solid, drawn by its sides.
	{MT_ROBRA, Held(S_INVISIBLE, 16, 16, MF_NOBLOCKMAP | MF_NOCLIPTHING)},
	{MT_BLUEROBRA, Held(S_INVISIBLE, 16, 16, MF_NOBLOCKMAP | MF_NOCLIPTHING)},
	{MT_EZZPROPELLER, Held(S_INVISIBLE, 16, 8, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_NOGRAVITY)},
	{MT_DAYTONAPINETREE, Held(S_INVISIBLE, 16, 192, MF_SOLID | MF_SCENERY)},
	// The frog stands solid and is knocked out by a hit (with its tongue); the smashing spike ball hangs, stomps
	// down and rises again, hurting what it meets; a fire bar's flames hurt as a mace does.
	{MT_FROGGER, Held(S_FROGGER, 24, 32, MF_SOLID | MF_SHOOTABLE | MF_ENEMY)},
	{MT_SMASHINGSPIKEBALL, Held(S_SMASHSPIKE_FLOAT, 36, 72, MF_PAIN | MF_NOGRAVITY)},
	{MT_SMALLFIREBAR, Held(S_SMALLFIREBAR1, 17, 34, MF_PAIN | MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPHEIGHT | MF_SCENERY)},
	{MT_BIGFIREBAR, Held(S_BIGFIREBAR1, 34, 68, MF_PAIN | MF_NOGRAVITY | MF_NOCLIP | MF_NOCLIPHEIGHT | MF_SCENERY)},
	// A water drip hangs from the ceiling, its state coming round to let a drop fall.
	{MT_WATERDRIP, Held(S_DRIPA4, 8, 16, MF_NOBLOCKMAP | MF_NOGRAVITY | MF_SPAWNCEILING | MF_SCENERY)},
	// A medal floats where it is put, collected by touch, its sprite letter choosing its state; a shrine stands
	// solid and lights while a melody is played at it.
	{MT_EMBLEM, Held(S_EMBLEM1, 16, 32, MF_SPECIAL | MF_NOGRAVITY | MF_NOCLIPHEIGHT)},
	{MT_ANCIENTSHRINE, Held(S_ANCIENTSHRINE, 24, 48, MF_SOLID)},
	// A prison capsule stands solid and breaks under a hit; its pieces follow it on their momentum, drawn only.
	{MT_BATTLECAPSULE, Held(S_INVISIBLE, 64, 144, MF_SOLID | MF_SHOOTABLE | MF_DONTENCOREMAP)},
	{MT_BATTLECAPSULE_PIECE, Held(S_BATTLECAPSULE_SIDE1, 16, 16, kAttachedFlags | MF_SCENERY)},
	// Course pickups and hazards: a balloon floats and bobs, popped under a kart it throws up; a blue sphere and a spray
	// can hang where they are put for a kart to collect; a tumbleweed rolls off when a kart drives into it. A spike
	// and a wall spike stand solid once their thing's set-up makes them so, their states putting them out and in.
	{MT_BALLOON, Held(S_UNKNOWN, 32, 64, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_BLUESPHERE, Held(S_BLUESPHERE_SPAWN, 16, 24, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_SPRAYCAN, Held(S_UNKNOWN, 16, 32, MF_SPECIAL | MF_NOGRAVITY | MF_DONTENCOREMAP)},
	{MT_BIGTUMBLEWEED, Held(S_UNKNOWN, 24, 48, MF_SPECIAL | MF_DONTENCOREMAP)},
	{MT_LITTLETUMBLEWEED, Held(S_UNKNOWN, 12, 24, MF_SPECIAL | MF_DONTENCOREMAP)},
	{MT_SPIKE, Held(S_SPIKE1, 12, 40, MF_NOBLOCKMAP | MF_NOCLIPHEIGHT | MF_NOGRAVITY | MF_SCENERY)},
	{MT_WALLSPIKE, Held(S_WALLSPIKE1, 24, 14, MF_NOBLOCKMAP | MF_NOCLIPHEIGHT | MF_NOGRAVITY | MF_SCENERY)},
};

// The spawn states of the types above that have no named states of their own.
constexpr state_run kTypeStates[] = {
	{S_BUMP, S_BUMP, SPR_BUMP, 0, 10, S_NULL},
	{S_CLASH1, S_CLASH1, SPR_SPRK, 0, 10, S_NULL},
	{S_WIPEOUTTRAIL, S_WIPEOUTTRAIL, SPR_DUST, 0, 12, S_NULL},
	{S_DRIFTDUST, S_DRIFTDUST, SPR_DUST, 0, 10, S_NULL},
	{S_SPINDASHDUST, S_SPINDASHDUST, SPR_DUST, 0, 10, S_NULL},
	{S_SPINDASHWIND, S_SPINDASHWIND, SPR_LINE, 0, 8, S_NULL},
	{S_BRAKEDUST, S_BRAKEDUST, SPR_DUST, 0, 10, S_NULL},
	{S_FASTDUST, S_FASTDUST, SPR_DUST, 0, 10, S_NULL},
	{S_BBZDUST, S_BBZDUST, SPR_DUST, 0, 10, S_NULL},
	{S_SIGNSPARKLE, S_SIGNSPARKLE, SPR_SPRK, 0, 10, S_NULL},
	{S_CHARGERELEASE, S_CHARGERELEASE, SPR_SPRK, 0, 10, S_NULL},
	{S_CHARGEEXTRA, S_CHARGEEXTRA, SPR_SPRK, 0, 10, S_NULL},
	{S_DRIFTELECTRICSPARK, S_DRIFTELECTRICSPARK, SPR_SPRK, 0, 8, S_NULL},
	{S_DRIFTCLIPSPARK, S_DRIFTCLIPSPARK, SPR_SPRK, 0, 8, S_NULL},
	{S_DRIFTSPARK_A1, S_DRIFTSPARK_A1, SPR_SPRK, 0, 8, S_NULL},
	{S_TRIPWIREBOOST_BOTTOM, S_TRIPWIREBOOST_BOTTOM, SPR_LINE, 0, -1, S_TRIPWIREBOOST_BOTTOM},
	{S_SPARK, S_SPARK, SPR_SPRK, 0, 8, S_NULL},
	// A hit's sparks: state n of a burst of n sparks, the larger bursts a larger look, each gone after its tics.
	{S_HITLAG_1, S_HITLAG_1, SPR_SPRK, FF_FULLBRIGHT, 10, S_NULL},
	{S_HITLAG_2, S_HITLAG_2, SPR_SPRK, 1 | FF_FULLBRIGHT, 10, S_NULL},
	{S_HITLAG_3, S_HITLAG_3, SPR_SPRK, 2 | FF_FULLBRIGHT, 10, S_NULL},
	{S_HITLAG_4, S_HITLAG_4, SPR_SPRK, 3 | FF_FULLBRIGHT, 10, S_NULL},
	{S_HITLAG_5, S_HITLAG_5, SPR_SPRK, 4 | FF_FULLBRIGHT, 10, S_NULL},
	{S_HITLAG_6, S_HITLAG_6, SPR_SPRK, 5 | FF_FULLBRIGHT, 10, S_NULL},
	{S_HITLAG_7, S_HITLAG_7, SPR_SPRK, 6 | FF_FULLBRIGHT, 10, S_NULL},
	{S_HITLAG_8, S_HITLAG_8, SPR_SPRK, 7 | FF_FULLBRIGHT, 10, S_NULL},
	{S_HITLAG_9, S_HITLAG_9, SPR_SPRK, 8 | FF_FULLBRIGHT, 10, S_NULL},
	{S_BANANA_SPARK, S_BANANA_SPARK, SPR_SPRK, 0, 10, S_NULL},
	{S_SNEAKERTRAIL, S_SNEAKERTRAIL, SPR_TRAL, 0, 10, S_NULL},
	{S_SPARKLETRAIL, S_SPARKLETRAIL, SPR_TRAL, 0, 10, S_NULL},
	{S_FASTLINE, S_FASTLINE, SPR_LINE, 0, 6, S_NULL},
	{S_DOWNLINE, S_DOWNLINE, SPR_LINE, 0, 6, S_NULL},
	{S_DRIFTEXPLODE, S_DRIFTEXPLODE, SPR_BOOM, 0, 12, S_NULL},
	{S_DRIFTCLIP, S_DRIFTCLIP, SPR_SPRK, 0, 20, S_NULL},
	{S_GROW_PARTICLE, S_GROW_PARTICLE, SPR_SPRK, 0, 12, S_NULL},
	{S_BOOSTSMOKE, S_BOOSTSMOKE, SPR_SMOK, 0, 14, S_NULL},
	{S_SOFTLANDING, S_SOFTLANDING, SPR_LINE, 0, 12, S_NULL},
	{S_HOLDBUBBLE, S_HOLDBUBBLE, SPR_SPRK, 0, 12, S_NULL},
	{S_POWERCLASH, S_POWERCLASH, SPR_BOOM, 0, 12, S_NULL},
	{S_GUARDBREAK, S_GUARDBREAK, SPR_BOOM, 0, 12, S_NULL},
	{S_INVULNFLASH, S_INVULNFLASH, SPR_SPRK, 0, 8, S_NULL},
	{S_FIREDITEM, S_FIREDITEM, SPR_SPRK, 0, 6, S_NULL},
	{S_SPBEXPLOSION, S_SPBEXPLOSION, SPR_BOOM, 0, 20, S_NULL},
	{S_VTRAXBOOM1, S_VTRAXBOOM12, SPR_BOOM, FF_FULLBRIGHT, 2, S_NULL},
	{S_SPLISH, S_SPLISH, SPR_DUST, 0, 10, S_NULL},
	{S_EERIEFOG1, S_EERIEFOG5, SPR_SMOK, 0, 7, S_NULL},
	{S_ROCKCRUMBLE1, S_ROCKCRUMBLE1, SPR_ROCK, 9, 105, S_NULL},
	{S_LAVAFALL_LAVA1, S_LAVAFALL_LAVA1, SPR_FLAM, FF_FULLBRIGHT, 1, S_LAVAFALL_LAVA1},
	// The prison's drop: plain, then shining once the first tic finds the reward it stands for; its flare fades.
	{S_PRISONBLZDROP, S_PRISONBLZDROP, SPR_ITMO, 0, -1, S_PRISONBLZDROP},
	{S_PRISONBLZDROP_CD, S_PRISONBLZDROP_CD, SPR_ITMO, FF_FULLBRIGHT, -1, S_PRISONBLZDROP_CD},
	{S_PRISONBLZDROP_FLAREA1, S_PRISONBLZDROP_FLAREA1, SPR_SPRK, FF_FULLBRIGHT, 2, S_NULL},
	{S_PRISONBLZDROP_FLAREB1, S_PRISONBLZDROP_FLAREB1, SPR_SPRK, 1 | FF_FULLBRIGHT, 12, S_NULL},
	{S_CORK, S_CORK, SPR_ROCK, 9, -1, S_CORK},
	{S_FOLLOWERBUBBLE_FRONT, S_FOLLOWERBUBBLE_FRONT, SPR_BUBL, 0, -1, S_FOLLOWERBUBBLE_FRONT},
	{S_FOLLOWERBUBBLE_BACK, S_FOLLOWERBUBBLE_BACK, SPR_BUBL, 1, -1, S_FOLLOWERBUBBLE_BACK},
	{S_HORNCODE, S_HORNCODE, SPR_SPRK, 2 | FF_FULLBRIGHT, -1, S_HORNCODE},
	{S_SMOKE, S_SMOKE, SPR_SMOK, 0, 20, S_NULL},
	{S_SMOLDERING, S_SMOLDERING, SPR_SMOK, 0, 70, S_NULL},
	{S_BOOMEXPLODE, S_BOOMEXPLODE, SPR_BOOM, 0, 20, S_NULL},
	{S_BOOMPARTICLE, S_BOOMPARTICLE, SPR_BOOM, 0, 16, S_NULL},
	{S_BOSSEXPLODE, S_BOSSEXPLODE, SPR_BOOM, 0, 20, S_NULL},
	{S_BATTLEBUMPER_BLAST, S_BATTLEBUMPER_BLAST, SPR_BOOM, 0, 16, S_NULL},
	{S_INSTASHIELDA, S_INSTASHIELDA, SPR_SPRK, 0, 10, S_NULL},
	{S_INSTASHIELDB, S_INSTASHIELDB, SPR_SPRK, 0, 10, S_NULL},
	{S_CRUMBLEOBJ, S_CRUMBLEOBJ, SPR_NULL, 0, 35, S_NULL},
	{S_ITEM_DEBRIS_CLOUD_SPAWNER1, S_ITEM_DEBRIS_CLOUD_SPAWNER2, SPR_NULL, 0, 10, S_NULL},
	{S_RING, S_RING, SPR_RING, 0, -1, S_RING},
	{S_FLINGRING, S_FLINGRING, SPR_RING, 0, -1, S_FLINGRING},
	{S_ITEMCAPSULE, S_ITEMCAPSULE, SPR_CAPS, 0, -1, S_ITEMCAPSULE},
	{S_WAVINGFLAG, S_WAVINGFLAG, SPR_FLAG, 0, -1, S_WAVINGFLAG},
	{S_WAVINGFLAGSEG, S_WAVINGFLAGSEG, SPR_FLAG, 0, -1, S_WAVINGFLAGSEG},
	{S_BANANA, S_BANANA, SPR_BANA, 0, -1, S_BANANA},
	{S_BANANA_SHIELD, S_BANANA_SHIELD, SPR_BANA, 0, -1, S_BANANA_SHIELD},
	{S_BOLZANITEM, S_BOLZANITEM, SPR_ITMO, 0, -1, S_BOLZANITEM},
	{S_BOLZANITEM_SHIELD, S_BOLZANITEM_SHIELD, SPR_ITMO, 0, -1, S_BOLZANITEM_SHIELD},
	{S_ZEDEROVO, S_ZEDEROVO, SPR_PROJ, 0, -1, S_ZEDEROVO},
	{S_ZEDEROVO_SHIELD, S_ZEDEROVO_SHIELD, SPR_PROJ, 0, -1, S_ZEDEROVO_SHIELD},
	{S_RIDU, S_RIDU, SPR_PROJ, 0, -1, S_RIDU},
	{S_RIDU_SHIELD, S_RIDU_SHIELD, SPR_PROJ, 0, -1, S_RIDU_SHIELD},
	{S_SSMINE_SHIELD, S_SSMINE_SHIELD, SPR_MINE, 0, -1, S_SSMINE_SHIELD},
	{S_LANDMINE, S_LANDMINE, SPR_MINE, 0, -1, S_LANDMINE},
	{S_SPB, S_SPB, SPR_PROJ, 0, -1, S_SPB},
	{S_SINK_SHIELD, S_SINK_SHIELD, SPR_PROJ, 0, -1, S_SINK_SHIELD},
	{S_DROPTARGET, S_DROPTARGET, SPR_MINE, 0, -1, S_DROPTARGET},
	{S_DROPTARGET_SHIELD, S_DROPTARGET_SHIELD, SPR_MINE, 0, -1, S_DROPTARGET_SHIELD},
	{S_ROCKETSNEAKER, S_ROCKETSNEAKER, SPR_PROJ, 0, -1, S_ROCKETSNEAKER},
	{S_BUBBLESHIELDTRAP, S_BUBBLESHIELDTRAP, SPR_SHLD, 0, -1, S_BUBBLESHIELDTRAP},
	{S_INSTAWHIP, S_INSTAWHIP, SPR_SHLD, 0, -1, S_INSTAWHIP},
	{S_INSTAWHIP_RECHARGE1, S_INSTAWHIP_RECHARGE4, SPR_SHLD, 0, 1, S_INSTAWHIP_RECHARGE1},
	{S_MEGABARRIER1, S_MEGABARRIER1, SPR_SHLD, 0, -1, S_MEGABARRIER1},
	{S_MEGABARRIER2, S_MEGABARRIER2, SPR_SHLD, 0, -1, S_MEGABARRIER2},
	{S_MEGABARRIER3, S_MEGABARRIER3, SPR_SHLD, 0, -1, S_MEGABARRIER3},
	{S_LIGHTNINGSHIELD, S_LIGHTNINGSHIELD, SPR_SHLD, 0, -1, S_LIGHTNINGSHIELD},
	{S_FLAMESHIELDUNDERLAY, S_FLAMESHIELDUNDERLAY, SPR_SHLD, 0, -1, S_FLAMESHIELDUNDERLAY},
	{S_TIREGREASE, S_TIREGREASE, SPR_SMOK, 0, -1, S_TIREGREASE},
	{S_FLINGENERGY, S_FLINGENERGY, SPR_SPRK, 0, -1, S_FLINGENERGY},
	{S_ZUDA_LEFTOVER, S_ZUDA_LEFTOVER, SPR_ITMO, 0, -1, S_ZUDA_LEFTOVER},
	{S_ZUDA_LEFTOVER_NOTIRES, S_ZUDA_LEFTOVER_NOTIRES, SPR_ITMO, 0, -1, S_ZUDA_LEFTOVER_NOTIRES},
	{S_ZUDA_FIRE, S_ZUDA_FIRE, SPR_FLAM, 0, 16, S_NULL},
	{S_ZUDA_SMOKE, S_ZUDA_SMOKE, SPR_SMOK, 0, 35, S_NULL},
	{S_ZUDA_XPL01, S_ZUDA_XPL01, SPR_BOOM, 0, 20, S_NULL},
	{S_SLOWBOOM2, S_SLOWBOOM2, SPR_BOOM, 0, 20, S_NULL},
	{S_BRAKEDRIFT, S_BRAKEDRIFT, SPR_SPRK, 0, -1, S_BRAKEDRIFT},
	{S_FALLINGROCK, S_FALLINGROCK, SPR_ITMO, 0, -1, S_FALLINGROCK},
	{S_DUELBOMB, S_DUELBOMB, SPR_MINE, 0, -1, S_DUELBOMB},
	{S_VEDEVAR_CENTER, S_VEDEVAR_CENTER, SPR_NULL, 0, -1, S_VEDEVAR_CENTER},
	{S_VEDEVAR_RETURNING, S_VEDEVAR_RETURNING, SPR_ITMO, 0, -1, S_VEDEVAR_RETURNING},
	{S_RINGSHOOTER_NIPPLES, S_RINGSHOOTER_NIPPLES, SPR_ITMO, 0, -1, S_RINGSHOOTER_NIPPLES},
	{S_RINGSHOOTER_NUMBERBACK, S_RINGSHOOTER_NUMBERBACK, SPR_ITMN, 0, -1, S_RINGSHOOTER_NUMBERBACK},
	{S_RINGSHOOTER_NUMBERFRONT, S_RINGSHOOTER_NUMBERFRONT, SPR_ITMN, 0, -1, S_RINGSHOOTER_NUMBERFRONT},
	{S_RINGSHOOTER_FACE, S_RINGSHOOTER_FACE, SPR_PLAY, 0, -1, S_RINGSHOOTER_FACE},
	{S_SMOOTHLANDING, S_SMOOTHLANDING, SPR_LINE, 0, -1, S_SMOOTHLANDING},
	{S_WAVEDASH, S_WAVEDASH, SPR_LINE, 0, -1, S_WAVEDASH},
	{S_FAKESHADOW, S_FAKESHADOW, SPR_NULL, 0, -1, S_FAKESHADOW},
	{S_GHOST, S_GHOST, SPR_NULL, 0, -1, S_GHOST},
	{S_PARTICLE, S_PARTICLE, SPR_SPRK, 0, -1, S_PARTICLE},
	// A touched bumper shows its hit for 8 tics.
	{S_SEALEDSTAR_BUMPER, S_SEALEDSTAR_BUMPER, SPR_UNKN, 0, -1, S_SEALEDSTAR_BUMPER},
	{S_SEALEDSTAR_BUMPERHIT, S_SEALEDSTAR_BUMPERHIT, SPR_UNKN, 0, 8, S_SEALEDSTAR_BUMPER},
	// A flame jet waits unlit, then its states switch it on and off (for the times its thing gives, or a second each).
	{S_FLAMEJETSTOP, S_FLAMEJETSTOP, SPR_NULL, 0, 35, S_FLAMEJETSTART},
	{S_FLAMEJETSTART, S_FLAMEJETSTART, SPR_NULL, 0, 35, S_FLAMEJETSTOP},
	// Its flames burn out: the hanging kind's from the first state, the sideways kind's from the fourth, the upright
	// kind's from the seventh.
	{S_FLAMEJETFLAME1, S_FLAMEJETFLAME3, SPR_FLAM, FF_FULLBRIGHT, 4, S_NULL},
	{S_FLAMEJETFLAME4, S_FLAMEJETFLAME6, SPR_FLAM, FF_FULLBRIGHT, 4, S_NULL},
	{S_FLAMEJETFLAME7, S_FLAMEJETFLAME7, SPR_FLAM, FF_FULLBRIGHT, 12, S_NULL},
	// A popped balloon bursts, stays gone four seconds and comes back as a fresh copy in its place.
	{S_BALLOONPOP1, S_BALLOONPOP1, SPR_UNKN, 0, 2, S_BALLOONPOP2},
	{S_BALLOONPOP2, S_BALLOONPOP5, SPR_NULL, 0, 35, S_BALLOONPOP6},
	{S_BALLOONPOP6, S_BALLOONPOP6, SPR_NULL, 0, 1, S_NULL},
	{S_BLUESPHERE_SPAWN, S_BLUESPHERE_SPAWN, SPR_UNKN, 0, -1, S_BLUESPHERE_SPAWN},
	// The debt spike holds until its fuse; the shrine's frame (lit or not) is set by its behaviour.
	{S_DEBTSPIKE, S_DEBTSPIKE, SPR_DEBT, FF_FULLBRIGHT, -1, S_DEBTSPIKE},
	{S_ANCIENTSHRINE, S_ANCIENTSHRINE, SPR_SHRN, 0, -1, S_ANCIENTSHRINE},
	// The frog's states hold; its behaviour moves it between them.
	{S_FROGGER, S_FROGGER, SPR_UNKN, 0, -1, S_FROGGER},
	{S_FROGGER_ATTACK, S_FROGGER_ATTACK, SPR_UNKN, 0, -1, S_FROGGER_ATTACK},
	{S_FROGGER_JUMP, S_FROGGER_JUMP, SPR_UNKN, 0, -1, S_FROGGER_JUMP},
	// The smashing spike ball floats two seconds (longer by its thing's delay), eases up, stops, falls until it
	// stomps the ground (its behaviour), rests a second and rises until it is back at its height (its behaviour).
	{S_SMASHSPIKE_FLOAT, S_SMASHSPIKE_FLOAT, SPR_UNKN, 0, 70, S_SMASHSPIKE_EASE1},
	{S_SMASHSPIKE_EASE1, S_SMASHSPIKE_EASE1, SPR_UNKN, 0, 4, S_SMASHSPIKE_EASE2},
	{S_SMASHSPIKE_EASE2, S_SMASHSPIKE_EASE2, SPR_UNKN, 0, 10, S_SMASHSPIKE_FALL},
	{S_SMASHSPIKE_FALL, S_SMASHSPIKE_FALL, SPR_UNKN, 0, -1, S_SMASHSPIKE_FALL},
	{S_SMASHSPIKE_STOMP1, S_SMASHSPIKE_STOMP1, SPR_UNKN, 0, 35, S_SMASHSPIKE_RISE2},
	{S_SMASHSPIKE_RISE2, S_SMASHSPIKE_RISE2, SPR_UNKN, 0, -1, S_SMASHSPIKE_RISE2},
	// Fire bars flicker through their sixteen states, two tics each, round and round.
	{S_SMALLFIREBAR1, S_SMALLFIREBAR16, SPR_FLAM, FF_FULLBRIGHT, 2, S_SMALLFIREBAR1},
	{S_BIGFIREBAR1, S_BIGFIREBAR16, SPR_FLAM, FF_FULLBRIGHT, 2, S_BIGFIREBAR1},
	// A water drip lets a drop go every three seconds (its thing sets the first wait).
	{S_DRIPA4, S_DRIPA4, SPR_EMZF, 1, 105, S_DRIPA4},
};
// clang-format on

// Named states the kart, item and course code enter.
// clang-format off
constexpr state_run kNamedStates[] = {
	{S_NULL, S_NULL, SPR_NULL, 0, -1, S_NULL},
	{S_UNKNOWN, S_UNKNOWN, SPR_UNKN, 0, -1, S_UNKNOWN},
	{S_INVISIBLE, S_INVISIBLE, SPR_NULL, 0, -1, S_INVISIBLE},
	// Object placement's cursor; placement writes the chosen type's picture into it.
	{S_OBJPLACE_DUMMY, S_OBJPLACE_DUMMY, SPR_UNKN, 0, -1, S_NULL},
	// The finish line's beam and its end posts, and the waypoint view's orbs:
	// spawned anew every tic for the local views, each gone after one.
	{S_FINISHBEAM1, S_FINISHBEAM1, SPR_BEAM, 0, 1, S_NULL},
	{S_FINISHBEAMEND1, S_FINISHBEAMEND1, SPR_BEAM, 5, 1, S_NULL},
	{S_FINISHBEAMEND2, S_FINISHBEAMEND2, SPR_BEAM, 5, 1, S_NULL},
	{S_WAYPOINTORB, S_WAYPOINTORB, SPR_WAYP, 0, 1, S_NULL},
	{S_WAYPOINTSPLAT, S_WAYPOINTSPLAT, SPR_WAYP, 2, 1, S_NULL},
	// Item boxes and ring boxes turn, three tics a step.
	{S_RANDOMITEM1, S_RANDOMITEM12, SPR_RNDM, 0, 3, S_RANDOMITEM1},
	{S_RINGBOX1, S_RINGBOX12, SPR_RNDM, 1, 3, S_RINGBOX1},
	{S_ITEMICON, S_ITEMICON, SPR_ITEM, 0, -1, S_ITEMICON},
	{S_ITEMBACKDROP, S_ITEMBACKDROP, SPR_ITMI, 0, -1, S_ITEMBACKDROP},
	{S_ITEMCAPSULE_TOP_SIDE, S_ITEMCAPSULE_TOP_SIDE, SPR_CAPS, 1, -1, S_ITEMCAPSULE_TOP_SIDE},
	{S_ITEMCAPSULE_BOTTOM_SIDE_AIR, S_ITEMCAPSULE_BOTTOM_SIDE_AIR, SPR_CAPS, 2, -1, S_ITEMCAPSULE_BOTTOM_SIDE_AIR},
	{S_ITEMCAPSULE_BOTTOM_SIDE_GROUND, S_ITEMCAPSULE_BOTTOM_SIDE_GROUND, SPR_CAPS, 2, -1, S_ITEMCAPSULE_BOTTOM_SIDE_GROUND},
	{S_FASTRING1, S_FASTRING1, SPR_RING, 0, -1, S_FASTRING1},
	{S_RINGDEBT, S_RINGDEBT, SPR_RING, 0, -1, S_RINGDEBT},
	{S_CHAOSEMERALD1, S_CHAOSEMERALD1, SPR_ITMO, 0, -1, S_CHAOSEMERALD1},
	{S_FLAME, S_FLAME, SPR_FLAM, 0, -1, S_FLAME},
	{S_SSMINE1, S_SSMINE4, SPR_MINE, 0, 3, S_SSMINE1},
	{S_SSMINE_AIR1, S_SSMINE_AIR1, SPR_MINE, 0, -1, S_SSMINE_AIR1},
	{S_SSMINE_DEPLOY1, S_SSMINE_DEPLOY8, SPR_MINE, 0, 2, S_SSMINE1},
	{S_RUVAZED1, S_RUVAZED1, SPR_PROJ, 0, -1, S_RUVAZED1},
	{S_SINK, S_SINK, SPR_PROJ, 0, -1, S_SINK},
	{S_GARDENTOP_FLOATING, S_GARDENTOP_FLOATING, SPR_PROJ, 0, -1, S_GARDENTOP_FLOATING},
	{S_GARDENTOP_SINKING1, S_GARDENTOP_SINKING1, SPR_PROJ, 0, -1, S_GARDENTOP_SINKING1},
	// The monitor's parts hold; its shards fly 35 tics; its hit shows one tic, its break 35.
	{S_MONITOR_SCREEN1A, S_MONITOR_SCREEN1A, SPR_PROJ, 0, -1, S_MONITOR_SCREEN1A},
	{S_MONITOR_SCREEN1B, S_MONITOR_SCREEN1B, SPR_PROJ, 0, -1, S_MONITOR_SCREEN1B},
	{S_MONITOR_CRACKA, S_MONITOR_CRACKA, SPR_PROJ, 0, -1, S_MONITOR_CRACKA},
	{S_MONITOR_CRACKB, S_MONITOR_CRACKB, SPR_PROJ, 0, -1, S_MONITOR_CRACKB},
	{S_MONITOR_STAND, S_MONITOR_STAND, SPR_PROJ, 0, -1, S_MONITOR_STAND},
	{S_MONITOR_BIG_SHARD, S_MONITOR_BIG_SHARD, SPR_SPRK, 0, 35, S_NULL},
	{S_MONITOR_SMALL_SHARD, S_MONITOR_SMALL_SHARD, SPR_SPRK, 0, 35, S_NULL},
	{S_MONITOR_TWINKLE, S_MONITOR_TWINKLE, SPR_SPRK, 0, 35, S_NULL},
	{S_MONITOR_DAMAGE, S_MONITOR_DAMAGE, SPR_UNKN, 0, 1, S_UNKNOWN},
	{S_MONITOR_DEATH, S_MONITOR_DEATH, SPR_UNKN, 0, 35, S_NULL},
	{S_BATTLEUFO, S_BATTLEUFO, SPR_PROJ, 0, -1, S_BATTLEUFO},
	{S_BATTLEUFO_LEG, S_BATTLEUFO_LEG, SPR_PROJ, 0, -1, S_BATTLEUFO_LEG},
	{S_SHRINK_GUN_OVERLAY, S_SHRINK_GUN_OVERLAY, SPR_PROJ, 0, -1, S_SHRINK_GUN_OVERLAY},
	{S_DERURIZE_WAITING, S_DERURIZE_WAITING, SPR_PROJ, 0, -1, S_DERURIZE_WAITING},
	{S_DERURIZE_EXPLOSION_3A, S_DERURIZE_EXPLOSION_3B, SPR_SPRK, 0, 2, S_DERURIZE_WAITING},
	{S_DERURIZE_RETURNING, S_DERURIZE_RETURNING, SPR_PROJ, 0, -1, S_DERURIZE_RETURNING},
	{S_POGOSPRING2, S_POGOSPRING2, SPR_PROJ, 0, -1, S_POGOSPRING2},
	{S_BUBBLESHIELD1, S_BUBBLESHIELD1, SPR_SHLD, 0, -1, S_BUBBLESHIELD1},
	{S_FLAMESHIELD1, S_FLAMESHIELD1, SPR_SHLD, 0, -1, S_FLAMESHIELD1},
	{S_BATTLEBUMPER1, S_BATTLEBUMPER1, SPR_ITMO, 0, -1, S_BATTLEBUMPER1},
	{S_BATTLEBUMPER2, S_BATTLEBUMPER2, SPR_ITMO, 0, -1, S_BATTLEBUMPER2},
	{S_BATTLEBUMPER3, S_BATTLEBUMPER3, SPR_ITMO, 0, -1, S_BATTLEBUMPER3},
	{S_MAGICIANBOXTOP, S_MAGICIANBOXTOP, SPR_ITMO, 0, -1, S_MAGICIANBOXTOP},
	{S_MAGICIANBOXBOTTOM, S_MAGICIANBOXBOTTOM, SPR_ITMO, 0, -1, S_MAGICIANBOXBOTTOM},
	// A popped bumper's break-up: its fuse steps the crystal and its shell on.
	{S_BATTLEBUMPER_EXCRYSTALA1, S_BATTLEBUMPER_EXCRYSTALA1, SPR_ITMO, 0, -1, S_BATTLEBUMPER_EXCRYSTALA1},
	{S_BATTLEBUMPER_EXCRYSTALB1, S_BATTLEBUMPER_EXCRYSTALB1, SPR_ITMO, 0, -1, S_BATTLEBUMPER_EXCRYSTALB1},
	{S_BATTLEBUMPER_EXCRYSTALC1, S_BATTLEBUMPER_EXCRYSTALC1, SPR_ITMO, 0, -1, S_BATTLEBUMPER_EXCRYSTALC1},
	{S_BATTLEBUMPER_EXSHELLA1, S_BATTLEBUMPER_EXSHELLA1, SPR_ITMO, 0, -1, S_BATTLEBUMPER_EXSHELLA1},
	{S_BATTLEBUMPER_EXSHELLB1, S_BATTLEBUMPER_EXSHELLB1, SPR_ITMO, 0, -1, S_BATTLEBUMPER_EXSHELLB1},
	{S_BATTLEBUMPER_EXSHELLC1, S_BATTLEBUMPER_EXSHELLC1, SPR_ITMO, 0, -1, S_BATTLEBUMPER_EXSHELLC1},
	{S_BATTLEPOINT1A, S_BATTLEPOINT1A, SPR_ITMO, 0, 35, S_NULL},
	{S_BATTLEPOINT2A, S_BATTLEPOINT2A, SPR_ITMO, 0, 35, S_NULL},
	{S_BATTLEPOINT3A, S_BATTLEPOINT3A, SPR_ITMO, 0, 35, S_NULL},
	{S_CHAOSEMERALD_UNDER, S_CHAOSEMERALD_UNDER, SPR_ITMO, 0, -1, S_CHAOSEMERALD_UNDER},
	{S_OVERTIME_BULB1, S_OVERTIME_BULB1, SPR_PROJ, 0, 1, S_NULL},
	{S_OVERTIME_LASER, S_OVERTIME_LASER, SPR_PROJ, 0, 1, S_NULL},
	{S_OVERTIME_BULB2, S_OVERTIME_BULB2, SPR_PROJ, 0, 1, S_NULL},
	{S_TRICKINDICATOR_UNDERLAY, S_TRICKINDICATOR_UNDERLAY, SPR_LINE, 0, -1, S_TRICKINDICATOR_UNDERLAY},
	{S_TRICKINDICATOR_OVERLAY, S_TRICKINDICATOR_OVERLAY, SPR_LINE, 0, -1, S_TRICKINDICATOR_OVERLAY},
	{S_TRICKINDICATOR_OVERLAY_ARROW, S_TRICKINDICATOR_OVERLAY_ARROW, SPR_LINE, 0, -1, S_TRICKINDICATOR_OVERLAY_ARROW},
	{S_BACKTRICK, S_BACKTRICK, SPR_SPRK, 1 | FF_FULLBRIGHT, -1, S_BACKTRICK},
	{S_SIGN_POLE, S_SIGN_POLE, SPR_ITMO, 0, -1, S_SIGN_POLE},
	{S_SIGN_FACE, S_SIGN_FACE, SPR_ITMO, 0, -1, S_SIGN_FACE},
	{S_SIGN_BACK, S_SIGN_BACK, SPR_ITMO, 0, -1, S_SIGN_BACK},
	{S_SIGN_SIDE, S_SIGN_SIDE, SPR_ITMO, 0, -1, S_SIGN_SIDE},
	{S_SIGN_ERROR, S_SIGN_ERROR, SPR_ITMO, 0, -1, S_SIGN_ERROR},
	// Effects of the kart: sparks, flashes, rings of light, stickers, dust and smoke.
	{S_KARTINVULN1, S_KARTINVULN12, SPR_SPRK, 0, 1, S_NULL},
	{S_KARTINVULNB1, S_KARTINVULNB12, SPR_SPRK, 0, 1, S_NULL},
	{S_KARTINVLINES1, S_KARTINVLINES1, SPR_LINE, 0, 10, S_NULL},
	{S_KLIT1, S_KLIT12, SPR_SPRK, 0, 2, S_NULL},
	{S_KSPARK1, S_KSPARK13, SPR_SPRK, 0, 1, S_NULL},
	{S_LZIO11, S_LZIO19, SPR_SPRK, 0, 1, S_NULL},
	{S_LZIO21, S_LZIO29, SPR_SPRK, 0, 1, S_NULL},
	{S_CHECKPOINT_SPARK1, S_CHECKPOINT_SPARK1, SPR_SPRK, 0, 10, S_NULL},
	{S_EMERALDFLARE1, S_EMERALDFLARE1, SPR_SPRK, 0, 8, S_NULL},
	{S_DRIFTWARNSPARK1, S_DRIFTWARNSPARK1, SPR_SPRK, 0, 10, S_NULL},
	{S_JANKSPARK1, S_JANKSPARK4, SPR_SPRK, 0, 2, S_NULL},
	{S_GAINAX_MID1, S_GAINAX_MID1, SPR_SPRK, 0, 20, S_NULL},
	{S_GAINAX_HUGE, S_GAINAX_HUGE, SPR_SPRK, 0, 20, S_NULL},
	{S_GAINAX_TINY, S_GAINAX_TINY, SPR_SPRK, 0, 20, S_NULL},
	{S_THOK, S_THOK, SPR_SPRK, 0, 8, S_NULL},
	{S_DEZLASER_TRAIL1, S_DEZLASER_TRAIL1, SPR_SPRK, 0, 10, S_NULL},
	{S_BOOSTFLAME, S_BOOSTFLAME, SPR_SPRK, 0, 10, S_NULL},
	{S_KARTAIZDRIFTSTRAT, S_KARTAIZDRIFTSTRAT, SPR_DUST, 0, 10, S_NULL},
	{S_ZAVIK2, S_ZAVIK2, SPR_SPRK, 0, 1, S_NULL},
	{S_VTRAXSMOKE1, S_VTRAXSMOKE1, SPR_SMOK, 0, 20, S_NULL},
	{S_FLAMESHIELDPAPER, S_FLAMESHIELDPAPER, SPR_SHLD, 0, 10, S_NULL},
	{S_SMALLBUBBLE, S_SMALLBUBBLE, SPR_SPRK, 0, 35, S_NULL},
	{S_MEDIUMBUBBLE, S_MEDIUMBUBBLE, SPR_SPRK, 0, 35, S_NULL},
	{S_EXTRALARGEBUBBLE, S_EXTRALARGEBUBBLE, SPR_SPRK, 0, 35, S_NULL},
	{S_DRAFTDUST1, S_DRAFTDUST1, SPR_DUST, 0, 10, S_NULL},
	// The draft's later stages, each a puff of its own.
	{S_DRAFTDUST2, S_DRAFTDUST2, SPR_DUST, 0, 10, S_NULL},
	{S_DRAFTDUST3, S_DRAFTDUST3, SPR_DUST, 0, 10, S_NULL},
	{S_DRAFTDUST4, S_DRAFTDUST4, SPR_DUST, 0, 10, S_NULL},
	{S_DRAFTDUST5, S_DRAFTDUST5, SPR_DUST, 0, 10, S_NULL},
	{S_WATERTRAIL1, S_WATERTRAIL1, SPR_TRAL, 0, 8, S_NULL},
	{S_WATERTRAILUNDERLAY1, S_WATERTRAILUNDERLAY1, SPR_TRAL, 0, 8, S_NULL},
	{S_OPAQUESMOKE1, S_OPAQUESMOKE1, SPR_SMOK, 0, 20, S_NULL},
	{S_FZSLOWSMOKE1, S_FZSLOWSMOKE1, SPR_SMOK, 0, 20, S_NULL},
	{S_XPLD1, S_XPLD1, SPR_BOOM, 0, 16, S_NULL},
	{S_FZEROBOOM1, S_FZEROBOOM1, SPR_BOOM, 0, 16, S_NULL},
	{S_QUICKBOOM1, S_QUICKBOOM1, SPR_BOOM, 0, 16, S_NULL},
	{S_BUBBLESHIELDBLOWUP, S_BUBBLESHIELDBLOWUP, SPR_SHLD, 0, 10, S_NULL},
	{S_BUBBLESHIELDWAVE1, S_BUBBLESHIELDWAVE1, SPR_SHLD, 0, 10, S_NULL},
	{S_FLAMESHIELDDASH3, S_FLAMESHIELDDASH3, SPR_SHLD, 0, 10, S_NULL},
	{S_FLAMESHIELDLINE1, S_FLAMESHIELDLINE1, SPR_LINE, 0, 10, S_NULL},
	{S_KARMAFIREWORKTRAIL, S_KARMAFIREWORKTRAIL, SPR_SPRK, 0, 10, S_NULL},
	{S_BATTLEBUMPER_EXDEBRIS2, S_BATTLEBUMPER_EXDEBRIS2, SPR_ITMO, 0, 20, S_NULL},
	// Launchers and boosters. A dash ring's pitch kinds share its picture; its flash blinks over it.
	{S_DASHRING_30DEGREES, S_DASHRING_30DEGREES, SPR_DSHR, 0, -1, S_DASHRING_30DEGREES},
	{S_DASHRING_60DEGREES, S_DASHRING_60DEGREES, SPR_DSHR, 0, -1, S_DASHRING_60DEGREES},
	{S_DASHRING_HORIZONTAL, S_DASHRING_HORIZONTAL, SPR_DSHR, 0, -1, S_DASHRING_HORIZONTAL},
	{S_DASHRING_VERTICAL, S_DASHRING_VERTICAL, SPR_DSHR, 0, -1, S_DASHRING_VERTICAL},
	{S_DASHRING_30DEGREES_FLASH1, S_DASHRING_30DEGREES_FLASH1, SPR_DSHR, 1, -1, S_DASHRING_30DEGREES_FLASH1},
	{S_DASHRING_60DEGREES_FLASH1, S_DASHRING_60DEGREES_FLASH1, SPR_DSHR, 1, -1, S_DASHRING_60DEGREES_FLASH1},
	{S_DASHRING_HORIZONTAL_FLASH1, S_DASHRING_HORIZONTAL_FLASH1, SPR_DSHR, 1, -1, S_DASHRING_HORIZONTAL_FLASH1},
	{S_DASHRING_VERTICAL_FLASH1, S_DASHRING_VERTICAL_FLASH1, SPR_DSHR, 1, -1, S_DASHRING_VERTICAL_FLASH1},
	// The air booster's arch pieces (frames 0-3) and arrows, the exhausts and shine of a launch.
	{S_ADVENTUREAIRBOOSTER, S_ADVENTUREAIRBOOSTER, SPR_RING, 0, -1, S_ADVENTUREAIRBOOSTER},
	{S_ADVENTUREAIRBOOSTER_ARROW, S_ADVENTUREAIRBOOSTER_ARROW, SPR_LINE, 0, -1, S_ADVENTUREAIRBOOSTER_ARROW},
	{S_ADVENTUREAIRBOOSTER_EXHAUST1, S_ADVENTUREAIRBOOSTER_EXHAUST1, SPR_SMOK, 0, 12, S_NULL},
	{S_ADVENTUREAIRBOOSTER_EXHAUST2, S_ADVENTUREAIRBOOSTER_EXHAUST2, SPR_SMOK, 0, 16, S_NULL},
	{S_DVDSHINE1, S_DVDSHINE1, SPR_SPRK, 0, -1, S_DVDSHINE1},
	// The ark arrows' 42 symbols, each its own frame of one picture.
	{S_ARKARROW_0, S_ARKARROW_41, SPR_SPRK, 0, -1, S_ARKARROW_41},
	// Box debris: the pieces tumble for a second and a half and go; the crate's and the ice block's own pictures.
	{S_VORN_CRATE_DEBRIS, S_VORN_CRATE_DEBRIS, SPR_CRAT, 12, 52, S_NULL},
	{S_VORN_CRATE_DEBRIS_DIDUD, S_VORN_CRATE_DEBRIS_DIDUD, SPR_CRAT, 13, 52, S_NULL},
	{S_ICECAPBLOCK_DEBRIS, S_ICECAPBLOCK_DEBRIS, SPR_ICEB, 7, 52, S_NULL},
	// Rock piles: intact (the endless mine's rock over frames A-H), broken and waiting for a lap (shown as rubble),
	// and their fragments, which tumble for a second.
	{S_AZROCKS, S_AZROCKS, SPR_ROCK, 0, -1, S_AZROCKS},
	{S_AZROCKS_PARTICLE1, S_AZROCKS_PARTICLE1, SPR_ROCK, 9, 35, S_NULL},
	{S_AZROCKS_RESPAWN, S_AZROCKS_RESPAWN, SPR_ROCK, 8, -1, S_AZROCKS},
	{S_EMROCKS, S_EMROCKS, SPR_ROCK, 0, -1, S_EMROCKS},
	{S_EMROCKS_PARTICLE1, S_EMROCKS_PARTICLE2, SPR_ROCK, 9, 35, S_NULL},
	{S_EMROCKS_RESPAWN, S_EMROCKS_RESPAWN, SPR_ROCK, 8, -1, S_EMROCKS},
	{S_OBRUBALL, S_OBRUBALL, SPR_OBRU, 0, -1, S_OBRUBALL},
	// The spear's pieces: hilts, tip and wall plate.
	{S_SPEAR_HILT_BACK, S_SPEAR_HILT_BACK, SPR_SPER, 0, -1, S_SPEAR_HILT_BACK},
	{S_SPEAR_HILT_FRONT, S_SPEAR_HILT_FRONT, SPR_SPER, 1, -1, S_SPEAR_HILT_FRONT},
	{S_SPEAR_TIP, S_SPEAR_TIP, SPR_SPER, 2, -1, S_SPEAR_TIP},
	{S_SPEAR_WALL, S_SPEAR_WALL, SPR_SPER, 3, -1, S_SPEAR_WALL},
	// The sneaker panel lies on the floor, drawn larger when the panel is small.
	{S_SNEAKERPANEL, S_SNEAKERPANEL, SPR_SNKP, kFloorSprite, -1, S_SNEAKERPANEL},
	{S_SNEAKERPANEL_SMALL, S_SNEAKERPANEL_SMALL, SPR_SNKP, kFloorSprite, -1, S_SNEAKERPANEL_SMALL},
	{S_SNEAKERPANEL_TINY, S_SNEAKERPANEL_TINY, SPR_SNKP, kFloorSprite, -1, S_SNEAKERPANEL_TINY},
	// The ball switch's ball and pad, lit once it fired.
	{S_BALLSWITCH_BALL, S_BALLSWITCH_BALL, SPR_OBRU, 0, -1, S_BALLSWITCH_BALL},
	{S_BALLSWITCH_BALL_ACTIVE, S_BALLSWITCH_BALL_ACTIVE, SPR_OBRU, FF_FULLBRIGHT, -1, S_BALLSWITCH_BALL_ACTIVE},
	{S_BALLSWITCH_PAD, S_BALLSWITCH_PAD, SPR_RING, 0, -1, S_BALLSWITCH_PAD},
	{S_BALLSWITCH_PAD_ACTIVE, S_BALLSWITCH_PAD_ACTIVE, SPR_RING, FF_FULLBRIGHT, -1, S_BALLSWITCH_PAD_ACTIVE},
	// A drop of a waterfall's spray, gone after a second.
	{S_WATERFALLPARTICLE, S_WATERFALLPARTICLE, SPR_TRAL, 0, 35, S_NULL},
	// Water gimmicks.
	{S_WPZTURBINE, S_WPZTURBINE, SPR_WPWL, 0, -1, S_WPZTURBINE},
	{S_WPZBUBBLE, S_WPZBUBBLE, SPR_BUBL, 0, -1, S_WPZBUBBLE},
	{S_WPZFOUNTAIN, S_WPZFOUNTAIN, SPR_WPZF, 0, -1, S_WPZFOUNTAIN},
	{S_WPZFOUNTAINANIM, S_WPZFOUNTAINANIM, SPR_WPZF, 1, -1, S_WPZFOUNTAINANIM},
	{S_VOVARUV, S_VOVARUV, SPR_VOVA, 0, -1, S_VOVARUV},
	{S_VOVARUVBOMB, S_VOVARUVBOMB, SPR_VOVA, 1, -1, S_VOVARUVBOMB},
	{S_EMFAUCET, S_EMFAUCET, SPR_EMZF, 0, -1, S_EMFAUCET},
	{S_EMFAUCET_DRIP, S_EMFAUCET_DRIP, SPR_EMZF, 1, -1, S_EMFAUCET_DRIP},
	{S_EMFAUCET_PARTICLE, S_EMFAUCET_PARTICLE, SPR_EMZF, 2, -1, S_EMFAUCET_PARTICLE},
	{S_EMRAINGEN, S_EMRAINGEN, SPR_NULL, 0, -1, S_EMRAINGEN},
	// Ice gimmicks: the dust lasts 12 tics, about as long as a vent's takes to reach the ceiling; a cube piece shows one
	// crack more with each strike (frames B-F).
	{S_GGZFREEZETHRUSTER, S_GGZFREEZETHRUSTER, SPR_GGZT, 0, -1, S_GGZFREEZETHRUSTER},
	{S_SIDEWAYSFREEZETHRUSTER, S_SIDEWAYSFREEZETHRUSTER, SPR_GGZT, 1, -1, S_SIDEWAYSFREEZETHRUSTER},
	{S_THRUSTERPART, S_THRUSTERPART, SPR_GGZT, 2, -1, S_THRUSTERPART},
	{S_GGZICEDUST, S_GGZICEDUST, SPR_GGZI, 0, 12, S_NULL},
	{S_GGZICECUBE, S_GGZICECUBE, SPR_GGZI, 1, -1, S_GGZICECUBE},
	{S_GGZICESHATTER, S_GGZICESHATTER, SPR_GGZI, 6, -1, S_GGZICESHATTER},
	{S_GGZPARTICLE11, S_GGZPARTICLE11, SPR_GGZI, 6, -1, S_GGZPARTICLE11},
	{S_GGZPARTICLE21, S_GGZPARTICLE21, SPR_GGZI, 7, -1, S_GGZPARTICLE21},
	// Flower gimmicks: the bulb's head opens over a kart, holds and closes again.
	{S_CLOUDCLUSTER, S_CLOUDCLUSTER, SPR_NULL, 0, -1, S_CLOUDCLUSTER},
	{S_AGZCLOUD, S_AGZCLOUD, SPR_CLDS, 0, -1, S_AGZCLOUD},
	{S_AHZCLOUD, S_AHZCLOUD, SPR_CLDS, 4, -1, S_AHZCLOUD},
	{S_SSZCLOUD, S_SSZCLOUD, SPR_CLDS, 5, -1, S_SSZCLOUD},
	{S_AGZBULB, S_AGZBULB, SPR_AGZB, 4, -1, S_AGZBULB},
	{S_AGZBULB_BASE, S_AGZBULB_BASE, SPR_AGZB, 0, -1, S_AGZBULB_BASE},
	{S_AGZBULB_NEUTRAL, S_AGZBULB_NEUTRAL, SPR_AGZB, 1, -1, S_AGZBULB_NEUTRAL},
	{S_AGZBULB_ANIM1, S_AGZBULB_ANIM1, SPR_AGZB, 2, 4, S_AGZBULB_ANIM2},
	{S_AGZBULB_ANIM2, S_AGZBULB_ANIM2, SPR_AGZB, 3, 13, S_AGZBULB_NEUTRAL},
	{S_SERVANTHAND, S_SERVANTHAND, SPR_SRVH, 0, -1, S_SERVANTHAND},
	// Hazards: the ball's roll turns its frame (0-23) in its behaviour; a blast lasts 107 tics.
	{S_BLZBALL, S_BLZBALL, SPR_BLZB, 0, -1, S_BLZBALL},
	{S_BETA_EMITTER, S_BETA_EMITTER, SPR_NULL, 0, -1, S_BETA_EMITTER},
	{S_BETA_PARTICLE_PHYSICAL, S_BETA_PARTICLE_PHYSICAL, SPR_FUEL, 0, -1, S_BETA_PARTICLE_PHYSICAL},
	{S_BETA_PARTICLE_WHEEL, S_BETA_PARTICLE_WHEEL, SPR_FUEL, 1, -1, S_BETA_PARTICLE_WHEEL},
	{S_BETA_PARTICLE_ICON, S_BETA_PARTICLE_ICON, SPR_FUEL, 2, -1, S_BETA_PARTICLE_ICON},
	{S_BETA_PARTICLE_EXPLOSION, S_BETA_PARTICLE_EXPLOSION, SPR_FUEL, 3, 107, S_NULL},
	// The rocket's flames on either side (and its exhaust), bright.
	{S_DLZROCKET_L, S_DLZROCKET_L, SPR_DLZA, 1 | FF_FULLBRIGHT, -1, S_DLZROCKET_L},
	{S_DLZROCKET_R, S_DLZROCKET_R, SPR_DLZA, 2 | FF_FULLBRIGHT, -1, S_DLZROCKET_R},
	// Trick balloons sway between two frames; a popped one is gone for two seconds, then floats again.
	{S_TRICKBALLOON_RED1, S_TRICKBALLOON_RED2, SPR_ITMO, 0, 8, S_TRICKBALLOON_RED1},
	{S_TRICKBALLOON_RED_POP1, S_TRICKBALLOON_RED_POP1, SPR_NULL, 0, 70, S_TRICKBALLOON_RED1},
	{S_TRICKBALLOON_YELLOW1, S_TRICKBALLOON_YELLOW2, SPR_ITMO, 0, 8, S_TRICKBALLOON_YELLOW1},
	{S_TRICKBALLOON_YELLOW_POP1, S_TRICKBALLOON_YELLOW_POP1, SPR_NULL, 0, 70, S_TRICKBALLOON_YELLOW1},
};
// clang-format on

// Editor numbers, unique in 1-4095. These numbers are fixed and belong to no
// type: 1-35 player and team starts, 600-611 item patterns, 750 slope vertex,
// 777 and 778 copied slopes, 1705 and 1713 hoops.
// Fixed numbers of types, known to the level start, the binary map
// conversion and the map writer: the axis things, loops, waypoints, capsules,
// medals, the minimap's bounds, spray cans, ambient sounds, particle
// generators, maces, flame jets, the turbine and the polyobject anchor (760)
// and spawn spot (761). The rest are this game's own.
struct editor_number
{
	int32_t type;
	int32_t number;
};
// clang-format off
constexpr editor_number kEditorNumbers[] = {
	// Fixed.
	{MT_EMBLEM, 322}, {MT_AMBIENT, 700}, {MT_SPRAYCAN, 543}, {MT_PARTICLEGEN, 757}, {MT_MINIMAPBOUND, 770},
	{MT_SKYBOX, 780}, {MT_POLYANCHOR, 760}, {MT_POLYSPAWN, 761}, {MT_MACEPOINT, 1104}, {MT_CHAINMACEPOINT, 1105}, {MT_CHAINPOINT, 1107},
	{MT_FIREBARPOINT, 1109}, {MT_CUSTOMMACEPOINT, 1110}, {MT_FLAMEJET, 1300}, {MT_VERTICALFLAMEJET, 1301},
	{MT_AXIS, 1700}, {MT_AXISTRANSFER, 1701}, {MT_AXISTRANSFERLINE, 1702},
	{MT_WAYPOINT, 2001}, {MT_WAYPOINT_RISER, 2002}, {MT_WAYPOINT_ANCHOR, 2003}, {MT_BEAMPOINT, 2005},
	{MT_ITEMCAPSULE, 2010}, {MT_LOOPENDPOINT, 2020}, {MT_LOOPCENTERPOINT, 2021}, {MT_CHECKPOINT_END, 2030},
	{MT_DUELBOMB, 2050}, {MT_VEDEVAR_CENTER, 2055}, {MT_BOSSARENACENTER, 2130}, {MT_BLENDEYE_MAIN, 2131},
	{MT_BATTLECAPSULE, 2333},
	{MT_WATERPALACETURBINE, 3400}, {MT_SCRIPT_THING, 4096},
	// Pickups and item things.
	{MT_RING, 300}, {MT_RANDOMITEM, 301}, {MT_BLUESPHERE, 302}, {MT_SPHEREBOX, 303}, {MT_PAPERITEMSPOT, 304},
	{MT_BANANA, 310}, {MT_POGOSPRING, 311}, {MT_VORN_CRATE, 314},
	{MT_LANDMINE, 315}, {MT_DROPTARGET, 316}, {MT_BOLZANITEM, 317},
	// Viewpoints and markers.
	{MT_TELEPORTMAN, 330}, {MT_ALTVIEWMAN, 331}, {MT_ANGLEMAN, 332},
	{MT_CHEATCHECK, 334}, {MT_BOTHINT, 335},
	{MT_BATTLEUFO_SPAWNER, 3786}, {MT_TUBEWAYPOINT, 339}, {MT_ANCIENTSHRINE, 340},
	// Course devices and hazards.
	{MT_DASHRING, 400}, {MT_RAINBOWDASHRING, 401}, {MT_SNEAKERPANEL, 402}, {MT_SNEAKERPANELSPAWNER, 403},
	{MT_ADVENTUREAIRBOOSTER, 404}, {MT_GGZFREEZETHRUSTER, 405}, {MT_SIDEWAYSFREEZETHRUSTER, 406},
	{MT_SPIKE, 407}, {MT_WALLSPIKE, 408}, {MT_WALLSPIKEBASE, 409}, {MT_SMASHINGSPIKEBALL, 410}, {MT_SPEAR, 411},
	{MT_OBRUBALL, 412}, {MT_PATROLOBRUBALL, 413}, {MT_AIROBRUBALL, 414}, {MT_ARKARROW, 415},
	{MT_BETA_EMITTER, 416}, {MT_ICECAPBLOCK, 418}, {MT_BALLOON, 419},
	{MT_RIDEROIDNODE, 440}, {MT_DLZ_ROCKET, 441}, {MT_LSZ_BUNGEE, 442}, {MT_IPULLUP, 443}, {MT_DLZ_SEASAW_SPAWN, 444},
	{MT_GPZ_SEASAW_SPAWN, 445}, {MT_DLZ_HOVER, 446}, {MT_DLZ_RINGVACCUM, 447}, {MT_WATERFALLPARTICLESPAWNER, 448},
	{MT_BALLSWITCH_BALL, 449}, {MT_WATERPALACEFOUNTAIN, 450}, {MT_VOVARUV, 451}, {MT_EMFAUCET, 452}, {MT_EMRAINGEN, 453},
	{MT_AHZ_CLOUDCLUSTER, 454}, {MT_AGZ_CLOUDCLUSTER, 455}, {MT_SSZ_CLOUDCLUSTER, 456}, {MT_AGZ_BULB, 457},
	{MT_LSZ_BLZBALLSPAWNER, 458},
	// Scenery.
	{MT_WAVINGFLAG1, 500}, {MT_WAVINGFLAG2, 501}, {MT_FLAME, 502}, {MT_FLAMEHOLDER, 503}, {MT_CANDLE, 504},
	{MT_CANDLEPRICKET, 505}, {MT_JACKO1, 506}, {MT_JACKO2, 507}, {MT_JACKO3, 508}, {MT_BIGFERN, 509},
	{MT_KELP, 510}, {MT_BIGTUMBLEWEED, 511}, {MT_LITTLETUMBLEWEED, 512}, {MT_CEZBANNER1, 513},
	{MT_CEZBANNER2, 514}, {MT_CEZPOLE1, 515}, {MT_CEZPOLE2, 516}, {MT_DSZSTALAGMITE, 517},
	{MT_DSZ2STALAGMITE, 518}, {MT_THZTREE, 519}, {MT_SUNBEAMPALM_STEM, 520}, {MT_HHZTREE_TOP, 521},
	{MT_AAZTREE_HELPER, 522}, {MT_WATERDRIP, 523}, 
	{MT_BLZSTATUE, 528}, {MT_RANDOMAUDIENCE, 529},
	// Sealed-star scenery.
	{MT_SEALEDSTAR_BUMPER, 2461}, {MT_SS_COIN_CLOUD, 3474}, {MT_SS_HOLOGRAM, 3475}, {MT_SS_HOLOGRAM_ROTATOR, 3476},
	{MT_SS_LAMP, 3477}, {MT_SS_GOBLET_CLOUD, 3478}, {MT_SSCANDLE, 3492}, {MT_SSWINDOW, 3493}, {MT_ZEZEROZU, 3738},
	{MT_GACHATARGET, 3739},
};
// clang-format on

// The kart's 29 states, S_ZUDA_STILL to S_ZUDA_DEAD: each draws the
// character animation set of the same place in the set list (STIN ... DEAD),
// and all but the last loop on themselves, taking the set's next frame on
// every entry. Standing, slow and fast sets advance each tic, drifts every
// second tic, the spin-out each tic; the dead state holds its frame.
void FillKartStates()
{
	for (int32_t state = S_ZUDA_STILL; state <= S_ZUDA_DEAD; state++)
	{
		const bool drift = state >= S_ZUDA_DRIFT_L && state <= S_ZUDA_DRIFT_R_IN;
		const int32_t tics = state == S_ZUDA_DEAD ? -1 : drift ? 2 : 1;
		states[state] = state_t{SPR_PLAY, static_cast<uint32_t>(state - S_ZUDA_STILL), tics, nullptr, 0, 0, state};
	}
}

// The kart: 16 units across each way from its centre, 48 tall, solid,
// shootable, riding slopes and terrain, never punted; one health point (hits
// are counted by the kart model, not by health); mass 1000 for the bumps.
void FillKartType()
{
	mobjinfo_t &kart = mobjinfo[MT_PLAYER];
	kart = Row(S_ZUDA_STILL, 16, 48, MF_SOLID | MF_SHOOTABLE | MF_SLOPE | MF_DONTPUNT | MF_APPLYTERRAIN);
	kart.painstate = S_ZUDA_SPINOUT;
	kart.deathstate = S_ZUDA_DEAD;
	kart.xdeathstate = S_ZUDA_DEAD;
	kart.mass = 1000;
}

// Fields beyond the spawn state, size and flags.
void FillTypeDetails()
{
	// Falling lava smokes away where it settles; a cork flies at 20 units a tic and bursts where it hits.
	mobjinfo[MT_LAVAFALL_LAVA].deathstate = S_SMOKE;
	mobjinfo[MT_CORK].speed = 20 * FRACUNIT;
	mobjinfo[MT_CORK].damage = 1;
	mobjinfo[MT_CORK].deathstate = S_XPLD1;
	mobjinfo[MT_FOLLOWER].dispoffset = 1;
	mobjinfo[MT_FOLLOWERBUBBLE_FRONT].dispoffset = 2;
	mobjinfo[MT_FOLLOWERBUBBLE_BACK].dispoffset = -2;
	// After-images fade out within this many tics (their fuse).
	mobjinfo[MT_GHOST].damage = 8;
	// A loose ring that a pull lets go becomes a flung ring (which slows to its
	// cap); a pulled ring becomes a plain one. Emeralds stay what they are.
	for (const int32_t ring : {MT_RING, MT_FLINGRING})
	{
		mobjinfo[ring].reactiontime = MT_FLINGRING;
		mobjinfo[ring].painchance = MT_RING;
	}
	mobjinfo[MT_EMERALD].reactiontime = MT_EMERALD;
	mobjinfo[MT_EMERALD].deathsound = sfx_v3u9c;
	// The catcher takes 100 points of damage before it breaks at 1.
	mobjinfo[MT_SPECIAL_UFO].spawnhealth = 101;
	// A thrown Zederovo or Derurize wears one health at each wall bounce and goes at a wall on its last.
	mobjinfo[MT_ZEDEROVO].spawnhealth = 7;
	mobjinfo[MT_DERURIZE].spawnhealth = 7;
	// Fired items leave at their type's speed (scaled by the game speed and the map, on top of the thrower's own):
	// the projectiles, the drop target and the Vaveda Vud at 64 units a tic, the SPB at 96 and a bubble trap floats
	// off at 20.
	for (const int32_t fired : {MT_ZEDEROVO, MT_RIDU, MT_DERURIZE, MT_RUVAZED, MT_DROPTARGET, MT_GARDENTOP})
		mobjinfo[fired].speed = 64 * FRACUNIT;
	mobjinfo[MT_SPB].speed = 96 * FRACUNIT;
	mobjinfo[MT_BUBBLESHIELDTRAP].speed = 20 * FRACUNIT;
	// A held Zederovo or Ridu circles its kart by this step.
	mobjinfo[MT_ZEDEROVO_SHIELD].speed = mobjinfo[MT_RIDU_SHIELD].speed = 4 * FRACUNIT;
	// A zuda wreck is blown apart once (health 2 until then).
	mobjinfo[MT_ZUDA_LEFTOVER].spawnhealth = 2;
	// A monitor's health is one whole in 16.16: hits take shares of it.
	mobjinfo[MT_MONITOR].spawnhealth = FRACUNIT;
	mobjinfo[MT_MONITOR].painstate = S_MONITOR_DAMAGE;
	mobjinfo[MT_MONITOR].deathstate = S_MONITOR_DEATH;
	// The UFO's legs orbit 4 degrees a tic the other way round; its beam's particles fall ever faster.
	mobjinfo[MT_BATTLEUFO_LEG].speed = -4 * FRACUNIT;
	mobjinfo[MT_BATTLEUFO_BEAM].speed = -FRACUNIT / 2;
	// A duel bomb rolls 16 units a tic along its line.
	mobjinfo[MT_DUELBOMB].speed = 16 * FRACUNIT;
	// Battle bumpers orbit their zuda 4 degrees a tic.
	mobjinfo[MT_BATTLEBUMPER].speed = 4 * FRACUNIT;
	// A popped bumper stays in its first state until its fuse starts the break-up.
	mobjinfo[MT_BATTLEBUMPER].deathstate = S_BATTLEBUMPER1;
	mobjinfo[MT_PATROLOBRUBALL].speed = 4 * FRACUNIT;
	// The launchers' sounds: a ring's launch, the air booster's launch and its return to the first power level, a
	// popped trick balloon. A sneaker panel spawner lays a panel every five seconds unless its thing says otherwise.
	mobjinfo[MT_DASHRING].seesound = sfx_dashr;
	mobjinfo[MT_RAINBOWDASHRING].seesound = sfx_rainbr;
	mobjinfo[MT_ADVENTUREAIRBOOSTER].seesound = sfx_spdpad;
	mobjinfo[MT_ADVENTUREAIRBOOSTER].activesound = sfx_supert;
	mobjinfo[MT_TRICKBALLOON_RED].deathsound = sfx_v3u77;
	mobjinfo[MT_TRICKBALLOON_YELLOW].deathsound = sfx_v3u77;
	mobjinfo[MT_SNEAKERPANELSPAWNER].reactiontime = 5 * 35;
	// A hologram changes its fade level every 3 tics; a touched bumper rings; a Zezerozu paces 2 units a tic and
	// its stars orbit 4 degrees a tic.
	mobjinfo[MT_SS_HOLOGRAM].reactiontime = 3;
	mobjinfo[MT_SEALEDSTAR_BUMPER].seestate = S_SEALEDSTAR_BUMPERHIT;
	mobjinfo[MT_SEALEDSTAR_BUMPER].deathsound = sfx_ssbmpr;
	mobjinfo[MT_ZEZEROZU].speed = 2;
	mobjinfo[MT_ZEZEROZUSTAR].speed = 4 * FRACUNIT;
	// A tree's parts take their see state as they are placed: the look they keep.
	mobjinfo[MT_HHZTREE_PART].seestate = S_UNKNOWN;
	// A tumbleweed rolls on in the look it had; a balloon pops into its burst; a spike told to start retracted
	// enters its way in.
	mobjinfo[MT_BIGTUMBLEWEED].seestate = mobjinfo[MT_LITTLETUMBLEWEED].seestate = S_UNKNOWN;
	mobjinfo[MT_BALLOON].deathstate = S_BALLOONPOP1;
	mobjinfo[MT_SPIKE].meleestate = S_SPIKE4;
	mobjinfo[MT_WALLSPIKE].meleestate = S_WALLSPIKE4;
	// A propeller turns three blades 10 degrees a tic; a pine stands as four sides (two crossed pictures). A frog waits
	// two seconds between its attacks (or jumps); a snake raises its head ten tics after it is placed, and a lost head
	// comes back 20 times that later.
	mobjinfo[MT_EZZPROPELLER].mass = 3;
	mobjinfo[MT_EZZPROPELLER].speed = 10 * FRACUNIT;
	mobjinfo[MT_DAYTONAPINETREE].mass = 4;
	mobjinfo[MT_FROGGER].reactiontime = 2 * 35;
	mobjinfo[MT_ROBRA].reactiontime = mobjinfo[MT_BLUEROBRA].reactiontime = 10;
}

// A spike's five states: it comes out (and stands solid) and stays out; from its fuse it goes in (passable) and
// stays in, and the next fuse puts it out again.
void FillSpikeStates()
{
	static_assert(S_SPIKE5 == S_SPIKE1 + 4 && S_WALLSPIKE5 == S_WALLSPIKE1 + 4);
	for (const int32_t first : {S_SPIKE1, S_WALLSPIKE1})
	{
		const int32_t out = first + 2, in = first + 4;
		states[first] = state_t{SPR_UNKN, 0, 2, nullptr, 0, 0, first + 1};
		states[first + 1] = state_t{SPR_UNKN, 0, 2, nullptr, 0, 0, out};
		states[out] = state_t{SPR_UNKN, 0, -1, nullptr, 0, 0, out + 1};
		states[out + 1] = state_t{SPR_UNKN, 0, 2, nullptr, 0, 0, in};
		states[in] = state_t{SPR_NULL, 0, -1, nullptr, 0, 0, first};
	}
}

void FillRuns(const state_run *runs, std::size_t count)
{
	for (std::size_t i = 0; i < count; i++)
	{
		const state_run &run = runs[i];
		for (int32_t state = run.first; state <= run.last; state++)
			states[state] = state_t{run.sprite, run.frame, run.tics, nullptr, 0, 0,
				state == run.last ? run.next : state + 1};
	}
}

// A medal's 26 looks, one for each sprite letter of the medal's definition: each holds its frame of the medal sprite.
void FillEmblemStates()
{
	static_assert(S_EMBLEM26 == S_EMBLEM1 + 25);
	for (int32_t letter = 0; letter < 26; letter++)
		states[S_EMBLEM1 + letter] = state_t{SPR_EMBM, static_cast<uint32_t>(letter), -1, nullptr, 0, 0,
			S_EMBLEM1 + letter};
}

// The versus boss and its arena, its parts and its blobs. The boss, its eye, glass and generators show the unknown
// picture while they wait (no pictures of their own yet); the states they pass through hold until their code moves
// them on. A dead boss stays in its spawn state: its dying phases run on, and it is never removed by its death.
// clang-format off
constexpr type_row kVersusRows[] = {
	{MT_BOSSARENACENTER, Held(S_INVISIBLE, 16, 16, kAttachedFlags)},
	{MT_BLENDEYE_MAIN, Held(S_UNKNOWN, 32, 64, MF_SPECIAL | MF_BOSS | MF_NOGRAVITY)},
	{MT_BLENDEYE_EYE, Held(S_UNKNOWN, 12, 24, MF_NOGRAVITY | MF_NOBLOCKMAP)},
	{MT_BLENDEYE_GLASS, Held(S_UNKNOWN, 20, 40, MF_SOLID | MF_NOGRAVITY)},
	{MT_BLENDEYE_SHIELD, Held(S_BLENDEYE_SHIELD, 16, 48, MF_SOLID | MF_NOGRAVITY)},
	{MT_BLENDEYE_GENERATOR, Held(S_UNKNOWN, 24, 64, MF_SOLID | MF_SHOOTABLE)},
	{MT_BLENDEYE_BLZBEATER, Held(S_BLENDEYE_BLZBEATER, 40, 32, MF_SOLID | MF_NOGRAVITY | MF_PAIN)},
	{MT_BLENDEYE_BLUBBO, Held(S_BLENDEYE_BLUBBO_SPAWN_1, 8, 12, MF_SPECIAL | MF_NOGRAVITY | MF_NOCLIPHEIGHT | MF_NOHITLAGFORME)},
	{MT_BLENDEYE_BLUBBO_DUST, Effect(S_BLENDEYE_BLUBBO_DUST, 8, 8)},
	{MT_BLENDEYE_BLUBBO_DUST_COFFEE, Effect(S_BLENDEYE_BLUBBO_DUST, 8, 8)},
	{MT_SPIKEDTARGET, Held(S_SPIKEDTARGET, 16, 8, MF_NOBLOCKMAP | MF_NOCLIPTHING | MF_NOGRAVITY | MF_SCENERY | MF_DONTENCOREMAP)},
};
constexpr state_run kVersusStates[] = {
	{S_BLENDEYE_MAIN_LAUNCHED, S_BLENDEYE_MAIN_LAUNCHED, SPR_UNKN, 0, -1, S_BLENDEYE_MAIN_LAUNCHED},
	{S_BLENDEYE_EYE_FLASH, S_BLENDEYE_EYE_FLASH, SPR_UNKN, 0, -1, S_BLENDEYE_EYE_FLASH},
	{S_BLENDEYE_GLASS_STRESS, S_BLENDEYE_GLASS_STRESS, SPR_UNKN, 0, -1, S_BLENDEYE_GLASS_STRESS},
	{S_BLENDEYE_GENERATOR_BUSTED_L, S_BLENDEYE_GENERATOR_BUSTED_L, SPR_UNKN, 0, -1, S_BLENDEYE_GENERATOR_BUSTED_L},
	{S_BLENDEYE_GENERATOR_BUSTED_R, S_BLENDEYE_GENERATOR_BUSTED_R, SPR_UNKN, 0, -1, S_BLENDEYE_GENERATOR_BUSTED_R},
	{S_BLENDEYE_SHIELD, S_BLENDEYE_SHIELD, SPR_UNKN, 0, -1, S_BLENDEYE_SHIELD},
	{S_BLENDEYE_SHIELD_L, S_BLENDEYE_SHIELD_L, SPR_UNKN, 0, -1, S_BLENDEYE_SHIELD_L},
	{S_BLENDEYE_SHIELD_R, S_BLENDEYE_SHIELD_R, SPR_UNKN, 0, -1, S_BLENDEYE_SHIELD_R},
	{S_BLENDEYE_SHIELD_BUSTED, S_BLENDEYE_SHIELD_BUSTED, SPR_UNKN, 0, -1, S_BLENDEYE_SHIELD_BUSTED},
	{S_BLENDEYE_SHIELD_BUSTED_L, S_BLENDEYE_SHIELD_BUSTED_L, SPR_UNKN, 0, -1, S_BLENDEYE_SHIELD_BUSTED_L},
	{S_BLENDEYE_SHIELD_BUSTED_R, S_BLENDEYE_SHIELD_BUSTED_R, SPR_UNKN, 0, -1, S_BLENDEYE_SHIELD_BUSTED_R},
	{S_BLENDEYE_BLZBEATER, S_BLENDEYE_BLZBEATER, SPR_UNKN, 0, -1, S_BLENDEYE_BLZBEATER},
	{S_BLENDEYE_BLZBEATER_SPIN, S_BLENDEYE_BLZBEATER_SPIN, SPR_UNKN, 0, -1, S_BLENDEYE_BLZBEATER_SPIN},
	{S_BLENDEYE_FLAME, S_BLENDEYE_FLAME, SPR_FLAM, 0, -1, S_BLENDEYE_FLAME},
	{S_SPIKEDTARGET, S_SPIKEDTARGET, SPR_UNKN, 0, -1, S_SPIKEDTARGET},
	{S_SPIKEDLENS, S_SPIKEDLENS, SPR_LENS, 0, 5, S_NULL},
	// The blob: its spawn animation, idle, its landing back to idle, its shock, its burst; its dust puffs.
	{S_BLENDEYE_BLUBBO_SPAWN_1, S_BLENDEYE_BLUBBO_SPAWN_3, SPR_BLBC, 0, 3, S_BLENDEYE_BLUBBO},
	{S_BLENDEYE_BLUBBO, S_BLENDEYE_BLUBBO, SPR_BLBC, 0, -1, S_BLENDEYE_BLUBBO},
	{S_BLENDEYE_BLUBBO_LAND_1, S_BLENDEYE_BLUBBO_LAND_4, SPR_BLBC, 0, 2, S_BLENDEYE_BLUBBO},
	{S_BLENDEYE_BLUBBO_SHOCK, S_BLENDEYE_BLUBBO_SHOCK, SPR_BLBC, 0, -1, S_BLENDEYE_BLUBBO_SHOCK},
	{S_BLENDEYE_BLUBBO_DIE, S_BLENDEYE_BLUBBO_DIE, SPR_BLBC, FF_ANIMATE, 6, S_NULL},
	{S_BLENDEYE_BLUBBO_DUST, S_BLENDEYE_BLUBBO_DUST, SPR_BLBC, 0, 20, S_NULL},
};
// clang-format on

// The boss's base health, its pain sound and the states its code names by role; the blob's burst.
void FillVersusDetails()
{
	mobjinfo_t &boss = mobjinfo[MT_BLENDEYE_MAIN];
	boss.spawnhealth = 3;
	boss.painsound = sfx_mbs60;
	boss.raisestate = S_BLENDEYE_MAIN_LAUNCHED;
	boss.deathstate = S_UNKNOWN;
	boss.mass = 500;
	mobjinfo[MT_BLENDEYE_EYE].raisestate = S_BLENDEYE_EYE_FLASH;
	mobjinfo[MT_BLENDEYE_GLASS].painstate = S_BLENDEYE_GLASS_STRESS;
	mobjinfo[MT_BLENDEYE_GLASS].deathstate = S_NULL;
	mobjinfo[MT_BLENDEYE_GENERATOR].deathstate = S_BLENDEYE_GENERATOR_BUSTED_L;
	mobjinfo[MT_BLENDEYE_GENERATOR].xdeathstate = S_BLENDEYE_GENERATOR_BUSTED_R;
	mobjinfo[MT_BLENDEYE_BLUBBO].deathstate = S_BLENDEYE_BLUBBO_DIE;
	mobjinfo[MT_BLENDEYE_BLUBBO].deathsound = sfx_mbs4c;
}

} // namespace

void P_FillBuiltinRows()
{
	for (int32_t state = 0; state < S_FIRSTFREESLOT; state++)
		states[state] = kPlaceholderState;
	for (int32_t type = 0; type < MT_FIRSTFREESLOT; type++)
		mobjinfo[type] = kPlaceholderType;
	FillRuns(kNamedStates, std::size(kNamedStates));
	FillRuns(kTypeStates, std::size(kTypeStates));
	FillKartStates();
	FillSpikeStates();
	FillEmblemStates();
	for (const type_row &row : kTypeRows)
		mobjinfo[row.type] = row.info;
	FillRuns(kVersusStates, std::size(kVersusStates));
	for (const type_row &row : kVersusRows)
		mobjinfo[row.type] = row.info;
	FillKartType();
	FillTypeDetails();
	FillVersusDetails();
	for (const editor_number &entry : kEditorNumbers)
		mobjinfo[entry.type].doomednum = entry.number;
}

bool P_IsPlaceholderType(int32_t type)
{
	// The unknown object stands for things nothing else fits: the unknown picture is its own look.
	if (type < 0 || type >= MT_FIRSTFREESLOT || type == MT_UNKNOWN)
		return false;
	mobjinfo_t row = mobjinfo[type];
	row.doomednum = kPlaceholderType.doomednum;
	return std::memcmp(&row, &kPlaceholderType, sizeof row) == 0;
}
