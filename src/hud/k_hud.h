// The race HUD, its messages and the spectator director.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "hud/k_endcam.h"
#include "hud/k_tally.h"
#include "math/m_fixed.h"

struct player_t;
struct mobj_t;
struct patch_t;

struct savebuffer_t;
// The round-win camera's 53 bytes of the network save.
void K_SaveEndCamera(savebuffer_t *save);
void K_LoadEndCamera(savebuffer_t *save);
// Closes the dialogue box.
void K_UnsetDialogue();
// The spectator director (hud/k_director): every view's off at level load, run a tic for each view shown.
void K_InitDirector();
void K_UpdateDirector();
// Whether the director can drive view 0 to 3 (it shows another player than the view's own); switches it on or off
// (a change lets the first cut happen at once), and whether it is on.
bool K_DirectorIsAvailable(uint8_t view);
void K_ToggleDirector(uint8_t view, bool on);
bool K_DirectorIsEnabled(uint8_t view);
// A hit on a player: each view showing it cuts to the attacker (the inflictor's player, else the source's) 35 tics on.
void K_DirectorFollowAttack(player_t *victim, mobj_t *inflictor, mobj_t *source);

// Whether the round-win camera freezes play.
bool K_EndCameraIsFreezing();
// Draws the dialogue box; K_TickDialogue runs it a tic (the game ticker's).
void K_DrawDialogue();
void K_TickDialogue();
// How far the dialogue box has slid in: 0 hidden, max fully shown.
fixed16_t K_GetDialogueSlide(fixed16_t max);

// A controller button's released and pressed pictures.
struct buttonpair_t
{
	int32_t button;  // as yrvo::Draw::Button
	int32_t version; // 0 or 1 for the face buttons
};
// The picture pair of a button kind (0-13) and version (clamped to 0-1); false outside the kinds.
bool K_ButtonPair(int32_t button, int32_t version, buttonpair_t *pair);
// Draws the released or the pressed picture of the pair.
void K_drawButton(fixed16_t x, fixed16_t y, uint32_t flags, const buttonpair_t &pair, bool pressed);
// Draws the pair pressing and releasing with time.
void K_drawButtonAnim(fixed16_t x, fixed16_t y, uint32_t flags, const buttonpair_t &pair, uint32_t tics);
// A sticker banner width wide at (x, y): its rounded ends and the plate between, 6 high when small, else 11.
void K_DrawSticker(int32_t x, int32_t y, int32_t width, uint32_t flags, bool small);
// The glyph pair (at rest, pressed) of a button pair; null outside the kinds.
patch_t *const *K_ButtonPatches(const buttonpair_t &pair);
// A level's thumbnail scaled to width (fixed point), at (x, y), or the
// picture of a level without one ("BLANKLVL") or of no level ("M_NOLVL"); a
// mirrored one (V_FLIP) covers the same box.
void K_DrawMapThumbnail(fixed16_t x, fixed16_t y, fixed16_t width, uint32_t flags, uint16_t map,
	const uint8_t *colormap);
// Any picture placed and scaled as a thumbnail.
void K_DrawLikeMapThumbnail(fixed16_t x, fixed16_t y, fixed16_t width, uint32_t flags, patch_t *patch,
	const uint8_t *colormap);

// Fills every picture slot of the race HUD; again after add-ons load, when
// only the slots the new archives hold change.
void K_LoadZudaHUDGraphics();
// Forgets every slot (archives are going away): null until the next load.
void K_UnloadZudaHUDGraphics();
// The lump name of an item kind's or roulette result's icon, small with
// tiny; the sad face for none or a kind outside the table.
const char *K_GetItemPatch(int32_t item, bool tiny);
// The slot of an item kind's icon: size 0 large, 1 small, 2 spy; the sad face
// (no spy size) outside the kinds.
patch_t *K_ItemIconSlot(int32_t item, int32_t size);

// The picture slots other modules draw with.
extern patch_t *kp_facenum[17];
extern patch_t *kp_unknownminimap;
extern patch_t *kp_blznum[6];
extern patch_t *kp_autoroulette, *kp_autoring;
extern patch_t *kp_capsuletarget_arrow[2][2];
extern patch_t *kp_capsuletarget_icon[2];
extern patch_t *kp_capsuletarget_far[2][2];
extern patch_t *kp_capsuletarget_far_text[2];
extern patch_t *kp_capsuletarget_near[2][8];
extern patch_t *kp_superpippittarget[2][4];
extern patch_t *kp_spraycantarget_far[2][6];
extern patch_t *kp_spraycantarget_near[2][6];
// Face buttons: [glyph set][at rest, pressed]; the others [at rest, pressed].
extern patch_t *kp_button_a[2][2], *kp_button_b[2][2], *kp_button_c[2][2], *kp_button_x[2][2], *kp_button_y[2][2],
	*kp_button_z[2][2];
extern patch_t *kp_button_start[2], *kp_button_l[2], *kp_button_r[2], *kp_button_up[2], *kp_button_down[2],
	*kp_button_right[2], *kp_button_left[2], *kp_button_dpad[2];

// The race HUD's anchors in 320 x 200 units, set for the number of views at
// the start of every K_drawZudaHUD; the right-hand column (ITEM2, LAPS2,
// POSI2) only with three or four views.
extern int32_t ITEM_X, ITEM_Y, ITEM2_X, ITEM2_Y, TIME_X, TIME_Y, LAPS_X, LAPS_Y, LAPS2_X, LAPS2_Y, POSI_X, POSI_Y,
	POSI2_X, POSI2_Y, FACE_X, FACE_Y, STCD_X, STCD_Y, CHEK_Y, MINI_X, MINI_Y, WANT_X, WANT_Y, TCOOL_X, TCOOL_Y;

// The HUD switches scripts turn off by name: bit i is the i-th name of the
// scripts' list. The target markers have none.
enum hudswitch_t : int32_t
{
	HUD_STAGETITLE,
	HUD_TEXTSPECTATOR,
	HUD_CROSSHAIR,
	HUD_SCORE,
	HUD_TIME,
	HUD_GAMETYPEINFO,
	HUD_MINIMAP,
	HUD_ITEM,
	HUD_POSITION,
	HUD_CHECK,
	HUD_MINIRANKINGS,
	HUD_BATTLERANKINGSBUMPERS,
	HUD_WANTED,
	HUD_SPEEDOMETER,
	HUD_FREEPLAY,
	HUD_RANKINGS,
	HUD_INTERMISSIONTALLY,
	HUD_INTERMISSIONMESSAGES,
	NUMHUDSWITCHES
};
struct hud_musicstate_t;

// What the HUD needs of the scripts, installed at start-up; unset, every switch is on.
struct hud_hooks_t
{
	bool (*hud_enabled)(int32_t bit);        // LUA_HudEnabled
	bool (*menu_open)();                     // a menu is shown
	const char *(*switch_name)(int32_t bit); // the scripts' name of the switch
	void (*start_sound)(const char *name);   // an effect by its name, heard everywhere
	void (*voice)(int32_t sfx);              // the effect started anew, heard everywhere
	// A palette picture (256 RGB triples) as a PNG file; false when it could not be written.
	bool (*save_png)(const char *path, const uint8_t *pixels, int32_t width, int32_t height, const uint8_t *palette);
	void (*start_sfx)(int32_t sfx);               // an effect by its number, heard everywhere
	void (*music_state)(hud_musicstate_t *state); // what the music overlay shows
};
extern hud_hooks_t hud_hooks;
bool K_HudSwitchOn(hudswitch_t which);
// The scripts' name of a switch ("" when unknown) and the element drawer it
// gates in the race HUD (null for the switches that gate nothing there).
const char *K_HudSwitchName(hudswitch_t which);
const char *K_HudSwitchGates(hudswitch_t which);

// The anchors at zero, no emerald-win banner, no stand-in hook: as at start-up.
void K_ResetHUD();
// Draws the race HUD of the view viewcontext names, for stplyr.
void K_drawZudaHUD();
// Handed the name of each element drawer as the frame calls it.
extern void (*K_HudElementHook)(const char *name);
// One local view's announcer queue: the front line types itself in a byte a
// tic, is shown, then erases itself; a persistent line comes back whenever
// the queue runs dry.
struct messagestate_t
{
	std::deque<std::string> queue; // the front line is the one shown
	std::string persistent_text;   // "" when none
	uint32_t timer = 0;            // tics in the current phase
	bool persistent = false;       // the front line is the persistent one: it does not leave by itself
	int32_t phase = 0;             // 0 typing in, 1 shown, 2 erasing
	int32_t hold_short = 70;       // tics shown while another line waits
	int32_t hold_long = 140;       // tics shown otherwise

	// Empties the queue and starts the phase over.
	void clear();
	// Puts the persistent line alone at the front.
	void restore();
	// One tic; an audible queue sounds a line as it starts typing.
	void tick(bool audible);
	// The front line's bytes shown now.
	std::string visible() const;
};
// The queue of local view 0 to 3.
const messagestate_t &K_MessageState(int32_t view);
// Every queue empty, no persistent line: as at start-up.
void K_ResetMessages();
// An announcer line (markup parsed, cut to 255 bytes) for every local view,
// or for the view of one local player who is not a bot: with interrupt the
// queue is cleared first; a persistent line replaces the persistent one.
void K_AddMessage(const char *text, bool interrupt, bool persistent);
void K_AddMessageForPlayer(player_t *player, const char *text, bool interrupt, bool persistent);
// The same, neither interrupting nor persistent.
void K_AddMessageForPlayer(player_t *player, const char *text);
// Every view's persistent line and queue cleared.
void K_ClearPersistentMessages();
// The persistent line of the player's view forgotten; the queue keeps what it shows.
void K_ClearPersistentMessageForPlayer(player_t *player);
// Advances every view's queue a game tic.
void K_TickMessages();
// Draws the front line of the view's queue on its strip.
void K_drawMessageStrip(int32_t view);
