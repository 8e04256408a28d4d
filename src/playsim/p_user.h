// Players' per-tic logic.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "math/m_fixed.h"
#include "math/tables.h"
#include "playsim/d_ticcmd.h"
#include "playsim/p_user_round.h"

struct mobj_t;
struct ffloor_t;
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
// Removes the stumble, wavedash and trick indicators (with the trick
// indicator's overlay) and lets the player's references to them go.
void P_RemovePlayerIndicators(player_t *player);

// Clears the player's transient movement states.
void P_ResetPlayer(player_t *player);
// The player's tic before its object thinks, and the part after all objects thought.
void P_PlayerThink(player_t *player);
void P_PlayerAfterThink(player_t *player);

// Exit flag of a special-stage finish without the prize.
constexpr uint32_t PF_EXITEMPTYHANDED = 0x800;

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
	binangle_t angle, aiming;
	fixed16_t height;
	fixed16_t floorz, ceilingz;
	fixed16_t centerfloorz, centerceilingz; // of the followed object
	fixed16_t momx, momy, momz;
	fixed16_t pmomz; // the followed player's vertical push
	fixed16_t pan;   // sideways offset
	binangle_t pitch;
	fixed16_t old_x, old_y, old_z; // last tic's, for the view interpolation
	binangle_t old_angle, old_aiming;
	uint8_t freecamdelay; // the free camera's button delay
	bool freecamlevel;    // the free camera levels its aiming
	int8_t lowspeedpan;   // tics of a throw direction held while nearly stopped, to +-70
};
constexpr int32_t NUMLOCALVIEWS = 4;
extern camera_t camera[NUMLOCALVIEWS];
// The screen effect of each local view: 0 none, 1 water, 3 upside down, 4 heat, 5 mirror; cleared every tic.
extern int32_t postimgtype[NUMLOCALVIEWS];
void P_ResetPostImages();

// What the chase cameras ask of the game and its local views, which sit above
// the player code.
// Every program installs every field first thing (D_InstallHooks in app/);
// one listed there as intentionally empty answers 0 or false.
struct camera_hooks_t
{
	binangle_t (*local_angle)(int32_t view);
	int32_t (*local_aiming)(int32_t view);
	void (*clip_aiming)(int32_t *aiming); // holds a pitch inside the renderer's limits
	bool (*paused)();
	bool (*attack_mode)();
	bool (*end_camera)(); // the round-win camera runs
	void (*move_end_camera)(camera_t *camera);
	int32_t (*drift_spark_value)(const player_t *player); // the drift charge of one spark stage
};
extern camera_hooks_t camera_hooks;

// One tic of the camera behind the player; true when it is settled or did not need to move.
bool P_MoveChaseCamera(player_t *player, camera_t *thiscam, bool reset);
// Flies a replay's free camera from the view's local command.
void P_DemoCameraMovement(camera_t *thiscam, uint8_t view);
// Moves the camera by its momentum, out of walls; true when it is done for this tic.
bool P_CameraThinker(player_t *player, camera_t *thiscam, bool resetcalled);
// Sets the screen effect of every view showing the player from where its camera is.
void P_CalcChasePostImg(player_t *player, camera_t *thiscam);
// The screen effect of a view from the player's eyes (0 none): heat, water, reversed gravity, the encore mirror,
// the later one winning.
int32_t P_EyePostImg(const player_t *player);
// The camera's middle is in a heat wave.
bool P_CameraCheckHeat(const camera_t *thiscam);
// The camera's cut-down try-move; false when it could not go to (x, y).
bool P_TryCameraMove(fixed16_t x, fixed16_t y, camera_t *thiscam);
bool P_CheckCameraPosition(fixed16_t x, fixed16_t y, camera_t *thiscam);
void P_SlideCameraMove(camera_t *thiscam);
// The first playing player whose object stands in the 24-unit box about (x, y, z - 28) touches the hoop
// segment; radius is not used.
void P_CheckHoopPosition(mobj_t *hoopthing, fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t radius);
// Forgets the look-back delays and the screen effects (with the players' reset).
void P_ResetChaseCameraState();

// An alternative view: an object to look from (counted) for tics (-1: until changed).
struct altview_t
{
	mobj_t *mobj;
	int32_t tics;
};
// The title map's camera.
extern altview_t titlemapcam;

// The cameras let go of the level's subsectors when its memory is freed.
void P_ForgetCameraSubsectors();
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

// The killer's victory voice.
void P_PlayVictorySound(mobj_t *source);

// Hands the chase-camera settings their change handlers (before they register).
void P_InstallCvarHandlers();

// Flashes the player's palette (0, 0 clears it).
void P_FlashPal(player_t *player, int32_t type, int32_t duration);
// True while a single-player game pauses by itself (window out of focus).
bool P_AutoPause();
// Moves the chase cameras one tic.
void P_RunChaseCameras();

// What the game is doing, as the player think asks it of the game flow.
struct usergame_t
{
	bool circuit;     // the gametype races laps (GTR_CIRCUIT)
	bool bumpers;     // the gametype counts bumpers (GTR_BUMPERS)
	bool checkpoints; // a lone player retries instead of being reborn (GTR_CHECKPOINTS)
	bool lives;       // the gametype uses lives
	bool teams;       // the gametype has teams
	bool tutorial;
	bool inlevel;  // the game state is the level
	bool mapreset; // the map is resetting
	bool stoppedclock;
	bool exitcountdown;
	bool multiplayer; // a network or multiplayer game
	bool netgame;
	bool splitscreen;
	bool replay;           // a replay plays back
	bool replaycompat12;   // ... recorded by replay format 12 or older
	bool replaycompat11;   // ... recorded by replay format 11 or older
	bool replaycompat10;   // ... recorded by replay format 10 or older
	int32_t racecountdown; // tics before time over, 0 when not counting
	bool encore;
};

// What the player's tic asks of the zuda model, the game, the views and the
// HUD, which sit above the player code. Every program installs every field first thing (D_InstallHooks in app/);
// one listed there as intentionally empty does nothing and answers 0 or false.
struct user_hooks_t
{
	// The zuda model.
	int32_t (*update_steering)(int32_t steering, int32_t input);
	int32_t (*turn_value)(const player_t *player, int32_t steering);
	fixed16_t (*top_speed)(const player_t *player, bool boostpower, bool rubberband);
	fixed16_t (*ground_push)(player_t *player); // this tic's push on the ground
	bool (*uses_bot_movement)(const player_t *player);
	void (*update_bot_vars)(player_t *player); // a bot mover's counters from its command's bot bytes
	bool (*sliptiding)(const player_t *player);
	int32_t (*flashing_tics)(const player_t *player);
	void (*zuda_think)(player_t *player, ticcmd_t *cmd);
	void (*zuda_after_think)(player_t *player);
	void (*move_zuda)(player_t *player, bool onground);
	void (*zuda_trails)(player_t *player, bool onground); // boost, sparkle and wipe-out trails, drift dust
	void (*move_animation)(player_t *player);
	void (*respawn_checker)(player_t *player);
	void (*ingame_respawn)(player_t *player);
	fixed16_t (*respawn_offset)(const player_t *player, bool flip);
	// The facing toward the next waypoint of the player's respawn waypoint; false without one.
	bool (*respawn_facing)(const player_t *player, binangle_t *angle);
	void (*adjust_friction)(player_t *player, bool onground); // the ground's grip for this tic
	bool (*fastfall_bounce)(player_t *player);                // a fast fall's landing bounced
	// A landing tilted too far from its ground (pitch and roll before it) makes the zuda stumble: true when it did.
	bool (*check_stumble)(player_t *player, binangle_t pitch, binangle_t roll, bool fromair);
	binangle_t (*underwater_turn_adjust)(const player_t *player); // the extra push turn under water
	fixed16_t (*grow_shrink_speed_mul)(const player_t *player);   // the speed factor of a grown or shrunk kart
	bool (*slope_resistance)(const player_t *player);             // boosts that drive the kart up slopes
	// The game and its local views.
	usergame_t (*game)();
	int32_t (*views)();                   // local views in use (1 to 4)
	int32_t (*view_player)(int32_t view); // the player shown in a local view
	void (*set_local_angle)(int32_t view, binangle_t angle);
	void (*set_local_steering)(int32_t local, binangle_t angle);
	void (*set_local_aiming)(int32_t local, int32_t aiming);
	void (*retry)();
	void (*ghost_color)(player_t *player);
	// Spawning.
	void (*reborn)(int32_t playernum);      // resets a player waiting to be reborn
	bool (*podium)();                       // the podium sequence runs
	void (*podium_start)(player_t *player); // at spawn in the podium: the place and the waypoint to drive to
	bool (*shrink_cheat)(const player_t *player);
	void (*battle_bumpers)(player_t *player);   // a battle zuda's starting health and its orbiting bumpers
	void (*spawn_indicators)(player_t *player); // the stumble, wavedash and trick indicators that follow the zuda
	uint16_t (*team_color)(int32_t team);       // the colour of team 1 (red) or 2 (blue)
	bool (*could_view)(int32_t playernum);
	int32_t (*party_position)(int32_t playernum); // the view of a local party member, -1 for others
	void (*set_display_player)(int32_t view, int32_t playernum);
	const mapthing_t *(*camera_start)(); // where a view without a kart waits: the level's first start
	// The HUD.
	bool (*tally_active)(const player_t *player);
	void (*tally_start)(player_t *player);
	void (*hud_start)();
	void (*toggle_director)(int32_t view, bool on);
	uint16_t (*team_ring_color)(int32_t team); // the rings' colour of team 1 (red) or 2 (blue)
	// The player's companions.
	void (*chase_follow_item)(mobj_t *item); // the skin's follow item trails its player
	void (*handle_follower)(player_t *player);
	// The items.
	void (*spb_nuked)(); // an SPB caught in a blast: no SPB place, its cooldown over
	// The course objects: a reset or a hit ends a bungee's hold; a reset lets a turbine's kart go.
	void (*end_bungee)(player_t *player);
	void (*end_turbine)(player_t *player);
	// A menu is open over play that it pauses (no replay plays).
	bool (*menu_pauses)();
};
extern user_hooks_t user_hooks;

// The ground test of the player being moved, read by the zuda model.
extern bool onground;
// Tics run and tics run without their command having arrived.
extern uint32_t ticruned, ticmiss;
// No ground test made and no tic counted.
void P_ResetMoveCounts();
// The round's exit, countdown and target counters kept while the game has not
// installed its own, back at 0.
void P_ResetRoundFallbacks();

// Sets the facing of the player's local views and commands, without its controlangle.
void P_ForceLocalAngle(player_t *player, binangle_t angle);
// Turns the command into facing, aiming and push for this tic.
void P_MovePlayer(player_t *player);
// Sets viewbob, viewheight, viewheightdelta and viewz.
void P_CalcHeight(player_t *player);
// Counts an alternative view down, releasing its object at the end.
void P_TickAltView(altview_t *view);
// Puts the camera where the object is, looking its way.
void P_CameraLookFrom(camera_t *cam, const mobj_t *mo);
// The sideways view tilt from steering against the momentum.
binangle_t Quaketilt(const player_t *player);
// True while the player drives by itself in a level, past its first 175 tics.
bool P_PlayerMoving(int32_t playernum);
// One tic along a zoom tube.
void P_DoZoomTube(player_t *player);
// Whether the object breaks the bustable 3D floor this tic where it is headed
// on x and y, its vertical move still to come: the object mover's test, which
// the player's move shares.
bool P_FFloorBustedBy(const ffloor_t *rover, const mobj_t *mo);
// Hurts every shootable object (and every SPB) within radius times the map
// scale of the inflictor, in each axis and in distance.
void P_NukeEnemies(mobj_t *inflictor, mobj_t *source, fixed16_t radius);
// Interpolation, view height, HUD and cameras after a placement.
void P_AfterPlayerSpawn(int32_t playernum);

// Palette flashes.
constexpr int32_t PAL_WHITE = 1, PAL_MIXUP = 2, PAL_RECYCLE = 3, PAL_NUKE = 4;
