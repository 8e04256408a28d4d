// The player record: one per player slot, kept for as long as the program runs.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "playsim/d_ticcmd.h"
#include "math/tables.h"
#include "state/g_state.h"

struct mobj_t;
struct waypoint_t;

enum playerstate_t : int32_t
{
	PST_LIVE = 0,
	PST_DEAD = 1,
	PST_REBORN = 2,
};

enum carrytype_t : int32_t
{
	CR_NONE = 0,
	CR_SLIDING = 1,
	CR_ZOOMTUBE = 2,
	CR_DASHRING = 3,
};

// The kind of item a player holds (itemtype); scripts and definition files
// know these by name.
enum itemkind_t : int8_t
{
	KITEM_SAD = -1, // the roulette's "nothing"
	KITEM_NONE = 0,
	KITEM_SNEAKER,
	KITEM_ROCKETSNEAKER,
	KITEM_INVINCIBILITY,
	KITEM_BANANA,
	KITEM_BOLZAN,
	KITEM_ZEDEROVO,
	KITEM_RIDU,
	KITEM_MINE,
	KITEM_LANDMINE,
	KITEM_RUVAZED,
	KITEM_SPB,
	KITEM_GROW,
	KITEM_SHRINK,
	KITEM_LIGHTNINGSHIELD,
	KITEM_BUBBLESHIELD,
	KITEM_FLAMESHIELD,
	KITEM_VEDEVAR,
	KITEM_POGOSPRING,
	KITEM_SUPERRING,
	KITEM_KITCHENSINK,
	KITEM_DROPTARGET,
	KITEM_GARDENTOP,
	KITEM_DERURIZE,
	NUMKARTITEMS
};

// Results of the item roulette: 1 to 23 are the item kinds themselves, then
// the results that give several of one item.
enum itemresult_t : int32_t
{
	KRITEM_DUALSNEAKER = NUMKARTITEMS,
	KRITEM_TRIPLESNEAKER,
	KRITEM_TRIPLEBANANA,
	KRITEM_TRIPLEZEDEROVO,
	KRITEM_QUADZEDEROVO,
	KRITEM_DUALJAWZ,
	KRITEM_TRIPLEDERURIZE,
	NUMKARTRESULTS
};

// The shield a zuda carries (curshield); KSHIELD_TOP is riding a top.
enum shieldkind_t : uint8_t
{
	KSHIELD_NONE = 0,
	KSHIELD_LIGHTNING = 1,
	KSHIELD_BUBBLE = 2,
	KSHIELD_FLAME = 3,
	KSHIELD_TOP = 4,
	NUMKARTSHIELDS = 5
};

// How a spin-out behaves (spinouttype): three property bits, and the kind
// number in the bits above them.
enum spinoutkind_t : uint8_t
{
	KSPIN_THRUST = 1 << 0,   // slowed at once
	KSPIN_IFRAMES = 1 << 1,  // invulnerable while it runs
	KSPIN_AIRTIMER = 1 << 2, // counts down in the air too
	KSPIN_TYPEBIT = 1 << 3,
	KSPIN_SPINOUT = (1 * KSPIN_TYPEBIT) | KSPIN_IFRAMES | KSPIN_THRUST,
	KSPIN_WIPEOUT = (2 * KSPIN_TYPEBIT) | KSPIN_IFRAMES,
	KSPIN_STUNG = 4 * KSPIN_TYPEBIT,
	KSPIN_EXPLOSION = (8 * KSPIN_TYPEBIT) | KSPIN_AIRTIMER | KSPIN_IFRAMES,
};
// Selects the kind number of a spinoutkind_t; signed, as scripts read it.
inline constexpr int32_t KSPIN_TYPEMASK = ~(KSPIN_TYPEBIT - 1);

// The class of animation a player's object is in, set by the player state setter.
enum panim_t : int32_t
{
	PA_ETC = 0,
	PA_STILL = 1,
	PA_SLOW = 2,
	PA_FAST = 3,
	PA_DRIFT = 4,
	PA_HURT = 5,
};

// Entries of the kart HUD array (karthud), in the order scripts number them.
enum karthudtype_t : int32_t
{
	khud_itemblink = 0,
	khud_itemblinkmode,
	khud_rouletteoffset,
	khud_ringframe,
	khud_ringtics,
	khud_ringdelay,
	khud_ringspblock,
	khud_lapanimation,
	khud_laphand,
	khud_finish,
	khud_fault,
	khud_BOOSTCAM,
	khud_destboostcam,
	khud_TIMEOVERCAM,
	khud_AIRCAM,
	khud_enginesnd,
	khud_voices,
	khud_tauntvoices,
	khud_taunthorns,
	khud_yougotem,
	khud_trickcool,
	NUMKARTHUD,
};

// Player flags; bit n is entry n of the player-flag name list.
enum playerflags_t : uint32_t
{
	PF_GODMODE = 1u << 0,
	PF_UPDATEMYRESPAWN = 1u << 1,
	PF_AUTOROULETTE = 1u << 2,
	PF_GAINAX = 1u << 3,
	PF_KICKSTARTACCEL = 1u << 4,
	PF_POINTME = 1u << 5,
	PF_CASTSHADOW = 1u << 6,
	PF_WANTSTOJOIN = 1u << 7,
	PF_STASIS = 1u << 8,
	PF_FAULT = 1u << 9,
	PF_ELIMINATED = 1u << 10,
	PF_NOCONTEST = 1u << 11,
	PF_LOSTLIFE = 1u << 12,
	PF_RINGLOCK = 1u << 13,
	PF_ANALOGSTICK = 1u << 14,
	PF_TRUSTWAYPOINTS = 1u << 15,
	PF_FREEZEWAYPOINTS = 1u << 16,
	PF_AUTORING = 1u << 17,
	PF_DRIFTINPUT = 1u << 18,
	PF_GETSPARKS = 1u << 19,
	PF_DRIFTEND = 1u << 20,
	PF_BRAKEDRIFT = 1u << 21,
	PF_AIRFAILSAFE = 1u << 22,
	PF_TRICKDELAY = 1u << 23,
	PF_TUMBLELASTBOUNCE = 1u << 24,
	PF_TUMBLESOUND = 1u << 25,
	PF_HITFINISHLINE = 1u << 26,
	PF_WRONGWAY = 1u << 27,
	PF_SHRINKME = 1u << 28,
	PF_SHRINKACTIVE = 1u << 29,
	PF_VOID = 1u << 30,
	PF_NOFASTFALL = 1u << 31,
};

// The loop a player orbits: radius 0 means none.
struct looprecord_t
{
	fixed16_t radius;
	fixed16_t revolution, min_revolution, max_revolution;
	binangle_t yaw;
	struct
	{
		fixed16_t x, y, z;
	} origin;
	struct
	{
		fixed16_t x, y;
	} origin_shift, shift;
	bool flip;
	// The chase camera's ride: it zooms to dist over zoomintime tics from entry and back over zoomouttime after
	// the exit, and pans by pan at panrate a tic, reached over panramp tics, returning over panreturn.
	struct
	{
		uint32_t enter_tic, exit_tic;
		uint32_t zoomouttime, zoomintime;
		fixed16_t dist;
		binangle_t pan;
		fixed16_t panrate;
		uint32_t panramp, panreturn;
	} camera;
};

// The player record holds each subsystem's per-player state as that subsystem lands (items, bots, respawn, HUD, rounds,
// followers); code adds fields here as it needs them.
// What a player did this round that the unlock conditions test.
struct roundconditions_t
{
	bool recheck; // something changed that in-round conditions may test
	bool felloff;
	bool touchedoffroad;
	bool touchedsneakerpanel;
	bool wentintodebt;
	bool faulted; // FAULT during POSITION
	bool tripwirehyuu, whiphyuu, spbneuter, landminedunk, hitmidair, hitdrafterlookback, giantracershrunkenorbi,
		returnmarktosender;
	uint32_t hazardlaps;          // one bit per lap hurt by the course; bit 0 is POSITION
	uint32_t targetattackmethods; // bits of the ways targets were hit
	uint8_t derurizestate;        // 0xFF once the single-Derurize deed failed
	uint32_t maxspeedpercent;     // best speed, in percent of the top speed
	uint32_t drafttics;           // longest tether in tics
	uint32_t draftstreak;         // the tether running now, in tics
	uint8_t growbeams;            // own Shrink beams touched in a row
	uint32_t wetflags;            // 4 touched a liquid surface, 8 went under
	uint32_t triggers;            // bits the unlock-trigger special sets
	bool changedsettings;         // changed character or colour during the round
};

// The item roulette of a player: the reel of results and where it stands.
inline constexpr int32_t ITEM_LIST_SIZE = NUMKARTRESULTS * 8;
struct roulettedata_t
{
	int32_t active;              // the roulette is running
	uint64_t reellength;         // results on the reel
	int8_t reel[ITEM_LIST_SIZE]; // the results in reel order
	uint8_t oddscolumn;          // odds column of the reel; 255 until chosen
	uint8_t playing;             // players in the race when the reel was filled
	uint8_t exiting;             // of those, the finished ones
	uint32_t oddsdistance;       // scaled distance behind the leader
	uint32_t owndistance;        // scaled distance to the finish
	uint32_t leaderdistance;     // first place's (a special stage: the UFO's); all ones none
	uint32_t seconddistance;     // second place's (a special stage: the nearest player's); all ones none
	uint32_t leadgap;            // scaled gap of second place behind the leader
	uint64_t index;              // reel slot under the item window
	uint8_t soundcycle;          // 0 to 7, picks the slot-advance sound
	uint32_t speed;              // a slot stays speed + 1 tics
	uint32_t tics;               // tics left in the current slot
	uint32_t elapsed;            // tics the roulette has spun
	int32_t bolzan;              // ends in the Bolzan bomb
	int32_t ringbox;             // the ring-box slot machine (results 0 to 5)
	int32_t autoroulette;        // rolls by itself
	uint8_t holdtics;            // while non-zero the roulette is frozen and counts this down
};

// A zuda's respawn: it flies along the waypoint route as a ghost, hovers over its drop point and falls back onto
// the track (kart/k_respawn steps it).
enum respawnstate_t : uint8_t
{
	RESPAWNST_NONE = 0,
	RESPAWNST_MOVE = 1, // flying to the drop point
	RESPAWNST_DROP = 2, // hovering, then falling
};
struct respawnvars_t
{
	uint8_t state;                    // respawnstate_t
	waypoint_t *waypoint;             // the waypoint flown to; none for a point off the graph
	fixed16_t pointx, pointy, pointz; // the point flown to
	binangle_t pointfacing;           // facing at a point that has no waypoint
	bool flip;                        // the point hangs from the ceiling
	int32_t timer;                    // hover tics left at the drop point
	int32_t preairtime;               // the air time when the respawn began
	uint32_t distanceleft;            // map units still to fly along the route
	int32_t dropdash;                 // tics accelerate has been held while dropping
	bool viafault;                    // the respawn began from a fault
	bool exactpoint;                  // the point was set from outside: go there, fly no distance
	bool fromshooter;                 // a ring shooter's respawn: the e-brake cannot end it
	bool freshstart;                  // the first tic of travel (the e-brake is ignored)
	bool quickreturn;                 // fly at least a 35th of the way to the point each tic
	fixed16_t quickspeed;             // that speed, measured once per point
};

// What a computer-driven slot keeps between tics: its difficulty and rank marks, the rubber band that keeps it near
// the leader, and the confirm counters its decisions step through.
struct botstate_t
{
	int32_t style;        // 0 normal; 1 the bot sends an empty command every tic
	uint8_t difficulty;   // 1 to 13
	uint8_t diffincrease; // the rise earned in the last cup round, applied before the next
	int32_t rival;        // the cup's rival mark
	fixed16_t rubberband; // speed factor toward the leader, 1.0 when not a bot
	int32_t itemdelay;    // tics before the bot may use an item
	uint32_t itemconfirm; // tics the bot has wanted to use its item
	int8_t turnconfirm;   // turn-direction counter, -4 to 4
	uint32_t spindashconfirm;
	uint32_t respawnconfirm; // stuck counter
	uint8_t itempriority;    // best item priority seen in the roulette
	uint32_t itemtimeout;    // tics waited on the roulette
};

// What a player's end-of-round tally counts on a line.
enum tally_stat_e : uint8_t
{
	TALLY_STAT_NONE,
	TALLY_STAT_TIME,
	TALLY_STAT_TOTALRINGS,
};
enum tally_bonus_e : uint8_t
{
	TALLY_BONUS_NONE,
	TALLY_BONUS_RING,
	TALLY_BONUS_LAP,
	TALLY_BONUS_PRISON,
	TALLY_BONUS_SCORE,
	TALLY_BONUS_EMERALD,
};

// A player's end-of-round tally; hud/k_tally runs and draws it. All zero is
// the inactive tally that K_InitPlayerTally starts from.
struct player_t;
struct level_tally_t
{
	int32_t active;
	player_t *owner;
	uint16_t gt;            // the gametype at the start
	int32_t showgotthrough; // the header names the character under the got-through banner
	char header[64];
	int32_t showroundnum;
	int32_t voicesound; // the character's win or lose voice for the grade
	uint32_t time;      // the finishing time, at most 209999 tics
	uint16_t totalrings;
	uint8_t livesgained;
	tally_stat_e stats[2];
	uint8_t position;   // 17 for no contest; 0 where places do not count
	uint8_t numplayers; // 0 where places do not count
	uint8_t rings;
	uint16_t lappoints, maxlappoints;
	uint16_t prisons, totalprisons;
	int32_t points;
	int32_t pointlimit; // minus the best score where the gametype has no limit
	uint8_t emeralds;
	tally_bonus_e bonuses[2];
	int32_t grade; // 0 (E) to 4 (A), -1 none
	int32_t state;
	int32_t slidetic; // 0 to 8 from the start; the status layer fades under it
	int32_t delay;
	fixed16_t transition;
	int32_t transitiontime;
	uint8_t line; // lines count from 1
	uint8_t linecount;
	int32_t statshown[2];
	int32_t bonusshown[2];
	uint8_t ticksound;
	uint8_t lifeflash;
	int32_t showgrade;
	int32_t done;
	int32_t fastforwardready; // the fast-forward button was up on the previous tic
};

struct player_t
{
	mobj_t *mo;
	int32_t playerstate;
	int32_t panim; // panim_t
	int32_t spectator;
	uint32_t pflags;
	int32_t skin;
	uint8_t availabilities[32];
	uint8_t fakeskin; // 255 none
	uint8_t lastfakeskin;
	uint8_t kartspeed, kartweight;
	uint32_t charflags;
	int32_t followitem;
	mobj_t *followmobj;
	int8_t rings;
	binangle_t controlangle; // the facing the commands build up
	int32_t onconveyor;
	fixed16_t cmomx, cmomy;
	fixed16_t rmomx, rmomy;
	uint8_t carry; // carrytype_t
	fixed16_t speed;
	fixed16_t lastspeed; // speed at the last animation choice
	fixed16_t boostpower;
	binangle_t drawangle;
	uint16_t flashing;
	binangle_t aizdrifttilt;
	binangle_t underwatertilt;
	uint8_t stairjank;
	uint8_t curshield; // shieldkind_t
	uint8_t laps, latestlap;
	uint8_t powerlevellap; // the last lap whose power-level booking was made
	int32_t cheatchecknum;
	uint32_t exiting;
	uint16_t nocontrol;
	mobj_t *awayviewmobj;
	int32_t awayviewtics;
	respawnvars_t respawn;
	int32_t fastfall;
	fixed16_t fastfallbase; // the speed the fast fall started from
	uint8_t trickpanel;
	uint8_t tumblebounces;
	fixed16_t viewheight;
	uint16_t tumbleheight;
	uint16_t spinouttimer;
	uint8_t spinouttype; // spinoutkind_t of the running spin-out
	uint8_t icefrozen;
	uint16_t springstars; // tics of the stars after a spring launch
	uint16_t springcolor;
	uint16_t tiregrease; // tics of reduced friction
	uint16_t invincibilitytimer;
	uint16_t vedevartimer;
	uint8_t bolzanexplode;
	uint8_t bubbleblowup; // the bubble shield is blown up

	// Race standing and laps.
	int32_t ctfteam; // 0 none, 1 red, 2 blue
	int16_t spheres;
	uint16_t dye;            // the kart's colour
	uint8_t position;        // race position, 1 leads
	int32_t respawnstart;    // the respawn's start flag (with respawn.state 1: lap crossings do not count)
	uint16_t bigwaypointgap; // runs while the player is far off the waypoint path
	int32_t laptime;         // tics of the current lap; -1 for a lap that cannot count
	int32_t bestlap, lastlap;
	int32_t lappoints;
	uint8_t startboost;
	uint16_t lapblink; // blink counter of a fault before the start
	int32_t karthud[NUMKARTHUD];
	uint16_t spindash; // non-zero while charging a spin dash
	uint8_t lives;
	uint8_t xtralife;

	// Specials on objects, views and rides.
	uint32_t roundscore;
	uint32_t score;
	uint32_t checkpointid;                       // the last checkpoint passed, 0 for none
	mobj_t *skyboxviewpoint, *skyboxcenterpoint; // counted
	int32_t rideroid;                            // riding a rider vehicle (its object is mo->tracer)
	int32_t rdnodepull;                          // being drawn into a rider vehicle's node
	binangle_t rideroidangle;                    // the rider vehicle's heading
	int32_t rideroidspeed;                       // its speed in units a tic
	binangle_t rideroidrollangle;                // its lean
	fixed16_t rdaddmomx, rdaddmomy, rdaddmomz;   // the momentum steering adds to it
	uint8_t bungee;                              // 0 none, 1 stretching down, 2 pulling up
	int32_t lasthover;                           // the tic a hover pad last held the kart
	int32_t dlzrocket;                           // riding a rocket: tics since mounting, from 1
	binangle_t dlzrocketangle;                   // the rocket's heading
	binangle_t dlzrocketanglev;                  // its pitch (signed)
	int32_t dlzrocketspd;                        // its speed in units a tic
	int32_t onpulley;                            // a pulley hook holds the kart
	int32_t seasaw;                              // on a see-saw
	int32_t seasawcooldown;                      // tics before a see-saw may catch the kart again
	int32_t seasawdist;                          // the kart's distance from the see-saw's centre, whole units
	binangle_t seasawangle;                      // the kart's angle round the centre
	int32_t seasawangleadd;                      // the swing's progress
	int32_t seasawmoreangle;                     // the base of the whip's end
	int32_t seasawdir;                           // 0 swinging, 1 whipping back
	binangle_t turbineangle;                     // the kart's place on a turbine's orbit
	fixed16_t turbineheight;                     // the height the turbine lifts it to
	int32_t turbinespd;                          // the turbine's fast mode: twice the pull and the spin
	int32_t cloud;                               // tics a cloud still holds the kart
	int32_t cloudlaunch;                         // tics of the dust trail after a cloud's launch
	int32_t cloudbuf;                            // tics before another cloud may catch the kart
	int32_t tulip;                               // tics inside a bulb
	int32_t tuliplaunch;                         // tics of the dust trail after a bulb's launch
	int32_t tulipbuf;                            // tics before another bulb may catch the kart
	int32_t icecubelasttouch;                    // the tic freezing dust last touched the kart
	uint8_t icecubehits;                         // times the ice cube was struck
	int32_t icecubefrozenat;                     // the tic it froze
	mobj_t *servanthand;                         // the pointing hand over the kart (counted)
	uint8_t handtimer;                           // 0 to 35: how long the player has needed the hand
	binangle_t handangle;                        // where the hand points

	// The tic's command, and the bot that drives a bot slot.
	ticcmd_t cmd;
	bool bot;
	botstate_t botstate;

	// Round results.
	int32_t hudrings;          // rings held at the finish
	int32_t totalring;         // rings banked over a Grand Prix
	int16_t clientPowerAdd;    // pending power-level change
	uint32_t spectatorreentry; // tics before a spectator may join again
	uint32_t spectatewait;     // tics a spectator has wanted to join

	// Joining, rebirth and the records that survive it.
	uint32_t jointime; // tics since the slot joined; 0 and 1 count as a fresh join
	uint8_t splitscreenindex;
	int32_t followerskin;
	bool followerready;
	uint16_t followercolor;
	mobj_t *follower; // the follower object (counted)
	uint32_t griefvalue;
	uint8_t griefstrikes;
	bool griefwarned; // "Get moving!" was shown for the running griefing count
	uint8_t exitholdtics;
	uint8_t lastsafelap;
	int32_t lastsafecheatcheck;
	uint16_t lapcooldown;
	int32_t itemtype;
	int32_t itemamount;
	uint8_t itemflags;
	int16_t growshrinktimer; // negative while shrunk
	uint8_t ringvolume;
	uint8_t ringtransparency;
	uint8_t sparkleanim; // which of the 20 places around the zuda the next spent ring's sparks take
	fixed16_t topaccel;
	int32_t bolzanblame;
	int8_t lastdraft; // the drafted slot, 16 a non-player target, -1 none
	int32_t pitblame;
	int32_t joinedround;             // set when a spectator joins; read by the next rebirth
	level_tally_t tally;             // the end-of-round tally
	uint32_t roundevents;            // what happened to the player this round
	uint32_t realtime;               // tics of the round so far; the finishing time once done
	fixed16_t viewz;                 // the eye's height
	fixed16_t viewheightdelta;       // per-tic recovery of viewheight after a step
	fixed16_t viewbob;               // the eye's bob on odd tics
	binangle_t tilt;                 // the view's sideways tilt
	binangle_t viewrollangle;        // the view's roll
	fixed16_t fovadd;                // degrees scripts add to the view's field of view
	binangle_t olddrawangle;         // drawangle of the previous tic
	uint16_t flashcount;             // tics of the palette flash
	uint16_t flashpal;               // its palette (PAL_)
	uint32_t airtime, lastairtime;   // tics off the ground; the last such run
	int32_t deadtimer;               // tics since death, stops at INT32_MAX
	uint32_t currentlaptime;         // 0xFFFFFFFF: not counted
	uint16_t karmadelay;             // tics before a bumperless player may act
	int8_t throwdir;                 // -1 backward, 0, 1 forward
	uint8_t kickstarthold;           // 0 to 36
	uint8_t chattypingtimer;         // tics since the last keystroke, counting down
	uint8_t chattypinganim;          // frame of the typing indicator
	ticcmd_t oldcmd;                 // the previous tic's command
	int32_t markedfordeath;          // set by the death-pit checks
	uint32_t timeshit, timeshitprev; // hits this tic and the previous
	fixed16_t outrun;                // the terrain's top speed bonus
	int16_t steering;                // -800 to 800
	int32_t aiming;                  // vertical look (binary angle)
	int8_t drift;                    // -5 to 5
	int8_t aizdriftstraft;           // sliptide direction
	binangle_t aizdriftturn;         // sliptide body turn
	uint8_t wipeoutslow;             // tics of the wipe-out slow-down
	binangle_t boostangle;           // direction of the last boost
	int8_t glancedir;                // 1, -1 glance; 2, -2 look back
	uint8_t justdi;                  // directional influence this hit
	int32_t gardentopcharge;         // charge of the top's release
	binangle_t underwaterlean;       // lean of the underwater turn
	uint32_t overspeedpercent;       // the highest speed over the top speed, in per cent
	uint8_t dashpadcooldown;         // tics before the next dash pad
	uint16_t sneakertimer;           // tics of the sneaker boost
	uint16_t flamedash;              // flame-shield dash
	int32_t turbine;                 // riding a turbine
	bool tempcheckpoint;             // the respawn point is a temporary one
	uint8_t bumpunstuck;             // grows with each wall bounce
	uint16_t underwatertics;         // tics under water without the bubble shield
	int32_t offroad;                 // the off-road slowdown
	looprecord_t loopstate;          // the loop orbit being ridden; radius 0 when none

	// Hit-lag and the tic's previous command.
	int32_t nullhitlag;       // hit-lag that does not hold the object
	uint16_t fakeskinflicker; // tics of the disguise's flicker after its reveal
	int32_t ringburst;        // rings to scatter when the hit-lag ends

	// Speed, steering and the boost sums.
	fixed16_t speedboost;         // added fraction of top speed, fading by seventeenths
	fixed16_t accelboost;         // added fraction of acceleration
	fixed16_t handleboost;        // added fraction of steering
	uint8_t numboosts;            // boosts summed this tic
	uint8_t bananadrag;           // tics a held banana chain has dragged
	uint8_t numsneakers;          // sneakers stacked in sneakertimer
	uint16_t counterdash;         // tics of the counter dash
	uint16_t driftboost;          // tics of the drift boost
	uint16_t strongdriftboost;    // tics of its strong part
	uint16_t gateboost;           // tics of the gate boost
	uint8_t gatesound;            // the gate sound of the next manta ring in a row (0-4)
	uint16_t ringboost;           // tics of the ring boost
	uint16_t wavedashboost;       // tics of the wavedash boost
	fixed16_t wavedashpower;      // its strength, 1.0 full
	uint16_t trickcharge;         // tics of the trick charge
	uint16_t infinitether;        // tics of the infinite tether
	uint8_t spindashboost;        // tics of the spindash boost
	fixed16_t spindashspeed;      // released spindash strength, 0 to 1.0
	uint8_t trickboost;           // tics of the trick boost
	fixed16_t trickboostpower;    // its speed
	uint8_t dropdashboost;        // tics of the respawn drop-dash boost
	fixed16_t draftpower;         // strength of the draft, 0 to 1.0
	uint8_t justbumped;           // tics since the last zuda bump
	uint8_t tripwirerebounddelay; // tics before another tripwire bounce
	uint8_t fakeboost;            // tics of a boost that only counts for tripwires
	uint8_t tripwirepass;         // tripwirepass_t
	uint8_t tricklock;            // trick steering lock
	uint8_t dashringpulltics;     // tics of a dash ring's pull to its centre
	uint8_t dashringpushtics;     // tics of the launch a dash ring or air booster gave

	// The zuda's per-tic timers and its drift, trick, slip-tide and spindash controls.
	uint16_t draftleeway;             // tics a draft survives without a target
	uint32_t spheredigestion;         // tics until the next sphere is digested
	uint8_t instashield;              // tics of the insta-shield flash
	uint8_t noebrakemagnet;           // tics the e-brake does not pull back
	uint8_t sadtimer;                 // tics of the sad face of an empty roulette
	uint8_t ringdelay;                // tics before the next ring use
	uint8_t pickuprings;              // rings flying toward the zuda
	uint8_t nextringaward;            // tics since the super ring's last ring
	uint8_t stealingtimer;            // tics of a Vedevar steal
	uint8_t floorboost;               // tics of the boost pad's lingering boost
	uint8_t bolzantransferdelay;      // tics before the bomb may pass again
	uint8_t tripwirestate;            // 1 passed, 2 bounced: its sound this tic
	uint16_t tripwireleniency;        // tics tripwires still let the zuda pass
	uint8_t preventfailsafe;          // tics the air failsafe is locked
	uint8_t tripwireunstuck;          // grows while stuck at a tripwire
	uint8_t finalfailsafe;            // tics the respawn button has been held
	uint8_t ignoreairtimeleniency;    // tics timers run in the air too
	uint8_t instawhipcharge;          // charge of the insta-whip
	uint8_t defenselockout;           // tics before guarding again
	uint8_t bumperinflate;            // tics of the bumper's push
	uint8_t ringvisualwarning;        // the no-ring warning's tics
	uint8_t lastpickuptype;           // what was taken last: 1 item box, 2 a boss's box, 3 capsule
	uint8_t confirmvictim;            // the slot just hit
	uint8_t confirmvictimdelay;       // tics before the hit is confirmed
	uint8_t bubblecool;               // tics before the bubble shield blows again
	uint16_t superring;               // rings still to award
	uint16_t speedpunt;               // tics of the punt boost, at most 140
	uint16_t invincibilityextensions; // invincibility extended by hits
	uint16_t rocketsneakertimer;      // tics of the rocket sneakers
	uint16_t progressivethrust;       // grows in pain, 0 to 140
	int16_t incontrol;                // tics in control (up) or in pain (down), -175 to 175
	int32_t oldguard;                 // the zuda guarded last tic
	int32_t dotrickfx;                // the trick effect plays this tic
	int32_t stingfx;                  // the sting sound plays this tic
	int32_t analoginput;              // the last command steered by analog stick
	uint8_t ringboxdelay;             // tics before a ring box pays out
	int8_t itemscale;                 // held items: 0 map scale, 1 grown, 2 shrunk
	mobj_t *whip;                     // the insta-whip object
	mobj_t *trickIndicator;           // the trick indicator (counted); its tracer is the overlay
	mobj_t *stumbleIndicator;         // how near a landing is to a stumble (counted)
	mobj_t *wavedashIndicator;        // the sliptide's charge (counted)
	uint8_t shrinklaserdelay;         // tics between shrink lasers
	uint8_t emptyusetimer;            // tics of pressing attack with nothing to use
	uint16_t stuckprompt;             // counts down to the respawn prompt
	uint32_t ebraketics;              // tics of e-braking
	uint8_t clashdelay;               // tics before the next clash sound
	uint8_t icecubeshake;             // shakes left in the ice cube
	uint8_t positiondelay;            // tics before the HUD shows a new position
	int32_t driftcharge;              // -1: the sparks are lost
	int8_t aizdriftextend;            // the sliptide kept past the drift
	uint16_t wavedash;                // sliptide charge
	uint8_t wavedashdelay;            // tics since the sliptide ended
	uint8_t tricktime;                // tics since the trick panel launched
	uint8_t trickboostdecay;          // the trick boost lost to the fall speed
	int8_t lastjawztarget;            // the Ridu's target slot, 16 the special-stage target, -1 none
	uint8_t jawztargetdelay;          // tics before the Ridu's target may change
	uint16_t ruvazedcharge;           // charge of the Ruvazed throw
	bool ruvazedtap;                  // the button was let go before one Ruvazed charged
	uint16_t flamemeter;              // the flame shield's meter, filling while held
	uint8_t flamelength;              // the flame shield's meter length
	uint8_t ringboxaward;             // the award level of the pending ring box
	bool autoringfire;                // the automatic ring use wants a ring this tic
	uint8_t oldposition;              // race position of the last tic
	uint8_t topdriftheld;             // tics the floating top's drift is held, to 46
	// Damage and pickups.
	uint8_t emeralds;            // one bit per emerald, 0x7F all seven
	uint32_t distancetofinish;   // along the course
	uint32_t lastpickupdistance; // distancetofinish at the last box or capsule; 0 none
	// Race positions.
	uint32_t distancetofinishprev; // distancetofinish a tic ago
	uint8_t topgrace;              // tics a top rider in the lead keeps the top near the pack
	waypoint_t *currentwaypoint;   // the waypoint the zuda is at
	waypoint_t *nextwaypoint;      // the waypoint it heads for
	binangle_t nextwaypointangle;  // the direction to nextwaypoint
	uint8_t checkskip;             // tics of the skipped cheat-check cue
	bool flipdi;                   // a banana hit flips the directional influence
	uint8_t respawncooldown;       // tics after a respawn ends
	roundconditions_t roundconditions;
	roulettedata_t roulette;

	// Battle power-ups: the tics left of each timed one, the Super Pippit
	// swarm's controller, and the flash of a power-up just picked up.
	uint16_t smonitortics;
	uint16_t barriertics;
	uint16_t badgetics;
	mobj_t *swarmcontroller;
	mobj_t *pippitattacker; // the swarm bird that last hit this player (counted)
	mobj_t *hovervedevar;   // the first Vedevar ghost queued above this player with a stolen item (counted)
	mobj_t *ringshooter;    // the ring shooter this player built and has not used yet (counted)
	uint8_t powerupvfxtimer;
	uint8_t clashcooldown; // tics two guarding karts that bump do not clash

	uint8_t public_key[32]; // the key the player joined with (kept through rebirths)
};

extern player_t players[MAXPLAYERS];
// The tics of a full tire grease.
constexpr int32_t greasetics = 105;
extern int32_t playeringame[MAXPLAYERS];
// The console (network node) that owns each slot.
extern uint8_t playerconsole[MAXPLAYERS];
