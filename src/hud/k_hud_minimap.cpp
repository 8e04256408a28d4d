// The minimap: the level's map picture tinted by the leader, an icon for every
// player, ghost and tracked object, the facing dot of the local players, the
// special stage's progress bar and the waypoint overlay.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "hud/k_hud.h"
#include "hud/k_hud_elements.h"
#include "hud/k_hud_slots.h"
#include "hud/st_stuff.h"
#include "info/info.h"
#include "kart/k_color.h"
#include "kart/k_zuda_position.h"
#include "math/tables.h"
#include "objects/k_objects.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/p_user_round.h"
#include "race/k_battle.h"
#include "race/k_boss.h"
#include "race/k_specialstage.h"
#include "race/k_waypoint.h"
#include "render/r_fps.h"
#include "resources/r_patch.h"
#include "resources/r_skins.h"
#include "screen/screen.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

namespace
{
constexpr uint16_t kBlack = 5, kWhite = 1;
// Tics a Vedevar steal runs.
constexpr int32_t kVedevarTime = 490;
// An icon further than this from the origin (16.16) is off every screen.
constexpr int64_t kFarLimit = 1000LL * FRACUNIT;

// Where icons are measured from, the flags of other players' icons and of
// the local players'.
struct Frame
{
	int32_t x, y;
	uint32_t others, locals;
	// When set, icons are placed along the progress bar by distance to the finish instead of by
	// map position.
	bool special;
};

// Returns -1 for an object without a skin or with a pointer outside the skins table. Callers use
// the result as an index, so they must drop -1 first.
int32_t SkinNumber(const mobj_t *mo)
{
	if (!mo->skin)
		return -1;
	const std::ptrdiff_t skin = mo->skin - skins;
	return skin >= 0 && skin < numskins ? static_cast<int32_t>(skin) : -1;
}

patch_t *MinimapFace(int32_t skin)
{
	return R_CanShowSkinInDemo(skin) ? faceprefix[skin][2] : kp_unknownminimap;
}

// Null means the picture is drawn in its own colours.
const uint8_t *ObjectColormap(const mobj_t *mo, int32_t skin)
{
	if (!mo->color)
		return nullptr;
	return K_HudColormap(mo->colorized ? TC_RAINBOW : skin, mo->color);
}

fixed16_t InterpolatedX(const mobj_t *mo)
{
	return R_InterpolateFixed(mo->old_x, mo->x);
}
fixed16_t InterpolatedY(const mobj_t *mo)
{
	return R_InterpolateFixed(mo->old_y, mo->y);
}

// Before the start, or with nobody in first place, the map alternates between two colours every
// ten tics: at leveltime 25, 25 / 10 = 2 is even and gives kBlack. Afterwards it takes the
// leader's colour, and the rainbow once the leader has completed all laps.
uint16_t Tint()
{
	int32_t leader = -1;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && !players[i].spectator && players[i].position == 1)
			leader = i;
	if (leader < 0 || leveltime < starttime)
		return (leveltime / 10) % 2 == 0 ? kBlack : kWhite;
	if (players[leader].laps < numlaps)
		return players[leader].dye;
	return K_RainbowColor(leveltime);
}

bool HiddenByVedevar(const player_t &p)
{
	if (!p.vedevartimer)
		return false;
	// The icon is fully hidden from 473 down to 17 tics left. Outside that span it flickers on odd
	// tics, which marks the start and the end of the steal.
	if (p.vedevartimer > 16 && p.vedevartimer <= kVedevarTime - 17)
		return true;
	return leveltime & 1;
}

bool IsDisplayPlayer(int32_t pnum)
{
	for (int32_t v = 0; v <= r_splitscreen && v < 4; v++)
		if (displayplayers[v] == pnum)
			return true;
	return false;
}

// A player's icon: the no-contest marker or the face, the wanted reticle and
// for a local player the facing dot; false when nothing was drawn.
void DrawPlayer(const Frame &frame, int32_t pnum, uint32_t flags, bool local)
{
	// PlayerShown must have accepted the player: the object is read without a null test and the
	// skin is used as an index.
	const player_t &p = players[pnum];
	const mobj_t *mo = p.mo;
	const int32_t skin = SkinNumber(mo);
	if (mo->health < 1 && (p.pflags & PF_NOCONTEST))
	{
		// A player who is out of the race is marked where the tracer object stands, not at the
		// body. Without a visible tracer there is no icon, on the progress bar either.
		const mobj_t *marker = mo->tracer;
		if (!marker || P_MobjWasRemoved(marker) || (marker->renderflags & RF_DONTDRAW))
			return;
		if (frame.special)
			return K_drawZudaProgressionMinimapIcon(p.distancetofinish, frame.x, frame.y, flags, kp_nocontestminimap,
				K_HudColormap(TC_DEFAULT, mo->color));
		return K_drawZudaMinimapIcon(InterpolatedX(marker), InterpolatedY(marker), frame.x, frame.y, flags,
			kp_nocontestminimap, K_HudColormap(TC_DEFAULT, mo->color));
	}
	patch_t *face = MinimapFace(skin);
	const uint8_t *colormap = ObjectColormap(mo, skin);
	// The bar has no directions or targets, so the reticle and the facing dot below are left to
	// the map.
	if (frame.special)
		return K_drawZudaProgressionMinimapIcon(p.distancetofinish, frame.x, frame.y, flags, face, colormap);
	const fixed16_t x = InterpolatedX(mo), y = InterpolatedY(mo);
	K_drawZudaMinimapIcon(x, y, frame.x, frame.y, flags, face, colormap);
	const bool wanted = (gametyperules & GTR_POINTLIMIT) && !(gametyperules & GTR_BOSS) && K_IsPlayerWanted(&p);
	if (((gametyperules & GTR_CIRCUIT) && p.position == spbplace) || wanted)
		K_drawZudaMinimapIcon(x, y, frame.x, frame.y, flags, kp_wantedreticle, nullptr);
	if (!local)
		return;
	fixed16_t mx = 0, my = 0;
	// The dot needs the same offset the icon was drawn with. If the position is too far off the
	// map, the icon was skipped and the dot is too.
	if (!K_MinimapOffset(x, y, &mx, &my))
		return;
	binangle_t angle = R_InterpolateAngle(mo->old_angle, mo->angle);
	// Encore mode mirrors the map from left to right, so the angle is mirrored as well: 0 (east)
	// becomes 0x80000000 (west), while 0x40000000 (north) stays as it is.
	if (encoremode)
		angle = 0x80000000u - angle;
	const uint32_t fine = angle >> ANGLETOFINESHIFT;
	// The dot sits ten pixels from the icon's centre. The sine is subtracted because screen y
	// grows downwards.
	K_HudPatchCentred(frame.x * FRACUNIT + mx + 10 * finecosine[fine], frame.y * FRACUNIT + my - 10 * finesine[fine],
		flags, kp_minimapdot, colormap);
}

// The object tests come first because the later ones read through it. Finished players leave the
// map but stay on the special stage's bar.
bool PlayerShown(int32_t i, bool special)
{
	const player_t &p = players[i];
	if (!playeringame[i] || !p.mo || P_MobjWasRemoved(p.mo) || p.spectator || SkinNumber(p.mo) < 0)
		return false;
	if (!special && p.exiting)
		return false;
	if ((gametyperules & GTR_BUMPERS) && (p.pflags & PF_ELIMINATED))
		return false;
	return !P_MobjIsReappearing(p.mo);
}

// The other players' icons, from player 15 down; the local players found
// are set aside to be drawn last.
std::vector<int32_t> DrawOtherPlayers(const Frame &frame)
{
	std::vector<int32_t> locals;
	// Counting down lets lower player numbers paint over higher ones. The returned list has the
	// same descending order.
	for (int32_t i = MAXPLAYERS - 1; i >= 0; i--)
	{
		if (!PlayerShown(i, frame.special))
			continue;
		if (IsDisplayPlayer(i))
			locals.push_back(i);
		else if (!HiddenByVedevar(players[i]))
			DrawPlayer(frame, i, frame.others, false);
	}
	return locals;
}

void DrawLocalPlayers(const Frame &frame, const std::vector<int32_t> &locals)
{
	// A local player under the Vedevar flickers throughout instead of disappearing, so players can
	// still find themselves.
	for (const int32_t i : locals)
		if (!(players[i].vedevartimer && (leveltime & 1)))
			DrawPlayer(frame, i, frame.locals, true);
}

// The tracked objects worth a place on the map.
void DrawTracked(const Frame &frame)
{
	for (mobj_t *mo = trackercap; mo; mo = mo->trackernext)
	{
		if (P_MobjWasRemoved(mo) || mo->health <= 0)
			continue;
		patch_t *patch = nullptr;
		const uint8_t *colormap = nullptr;
		switch (mo->type)
		{
		case MT_SPB:
			patch = kp_spbminimap;
			colormap = mo->color ? K_HudColormap(TC_RAINBOW, mo->color) : nullptr;
			break;
		case MT_CDUFO: patch = battleprisons ? kp_capsuleminimap[2] : nullptr; break;
		case MT_BATTLECAPSULE: patch = kp_capsuleminimap[mo->extravalue1 ? 1 : 0]; break;
		case MT_SUPER_PIPPIT:
			patch = kp_superpippitminimap;
			// Without an owner the icon keeps its own colours.
			if (const mobj_t *owner = Obj_SuperPippitOwner(mo))
				colormap = K_HudColormap(TC_RAINBOW, owner->color);
			break;
		case MT_BATTLEUFO: patch = kp_battleufominimap; break;
		default: break;
		}
		if (patch)
			K_drawZudaMinimapIcon(InterpolatedX(mo), InterpolatedY(mo), frame.x, frame.y, frame.others, patch,
				colormap);
	}
	if (!K_BossActive())
		return;
	// A weak spot is drawn on even values of its time while that is 89 or more, so it blinks at
	// first and is steady below 89.
	for (const weakspot_t &spot : bossinfo.spots)
		if (spot.spot && !P_MobjWasRemoved(spot.spot) && spot.type && (spot.time < 89 || !(spot.time & 1)))
			K_drawZudaMinimapIcon(InterpolatedX(spot.spot), InterpolatedY(spot.spot), frame.x, frame.y, frame.locals,
				kp_wantedreticle, K_HudColormap(TC_RAINBOW, spot.color));
}

// The catcher UFO on the special stage's bar, or the emerald it drops once smashed.
void DrawCatcher(const Frame &frame)
{
	// The hook may be unset, and a distance of 0 is treated as having no catcher to show.
	const uint32_t distance = racehooks.ufo_distance ? racehooks.ufo_distance() : 0;
	mobj_t *ufo = specialstageinfo.ufo;
	if (!distance || !ufo || P_MobjWasRemoved(ufo))
		return;
	// The catcher keeps its emerald's number; one past the seventh is a super emerald.
	const bool super = ufo->cvmem > 7;
	patch_t *patch = ufo->health >= 2 ? kp_catcherminimap : kp_emeraldminimap[super ? 1 : 0];
	K_drawZudaProgressionMinimapIcon(distance, frame.x, frame.y, frame.locals, patch,
		K_HudColormap(TC_DEFAULT, ufo->color));
}

// The overtime barrier's centre, blinking until the barrier moves.
void DrawOvertimeItem(const Frame &frame)
{
	// Below 350 the icon shows on odd values of the counter; from 350 on it is steady.
	if (!(gametyperules & GTR_OVERTIME) || !battleovertime.enabled ||
		(battleovertime.enabled < 350 && !(battleovertime.enabled & 1)))
		return;
	K_drawZudaMinimapIcon(battleovertime.x, battleovertime.y, frame.x, frame.y, frame.others, kp_itemminimap,
		K_HudColormap(TC_RAINBOW, K_RainbowColor(leveltime)));
}

void DrawGhosts(const Frame &frame)
{
	// The callback captures nothing, so the frame travels through the context pointer. The
	// const_cast only fits that parameter; the callback reads the frame and does not change it.
	G_ForEachGhostObject(
		[](mobj_t *mo, void *context) {
			const Frame &f = *static_cast<const Frame *>(context);
			const int32_t skin = SkinNumber(mo);
			if (skin < 0)
				return;
			// A ghost without a colour of its own takes its skin's preferred one.
			const uint8_t *colormap = K_HudColormap(mo->colorized ? TC_RAINBOW : skin,
				mo->color ? mo->color : skins[skin].prefcolor);
			K_drawZudaMinimapIcon(InterpolatedX(mo), InterpolatedY(mo), f.x, f.y, f.others, MinimapFace(skin),
				colormap);
		},
		const_cast<Frame *>(&frame));
}

struct MiniWaypoint
{
	waypoint_t *waypoint;
	// The kind is both the index into kColors and the drawing order: higher kinds are painted
	// later and stay on top.
	uint8_t kind;
};

void DrawWaypoints(const Frame &frame, uint32_t snap)
{
	static constexpr uint8_t kColors[5] = {149, 32, 16, 64, 112};
	std::vector<MiniWaypoint> list;
	const std::size_t count = K_GetNumWaypoints();
	list.reserve(count);
	for (std::size_t i = 0; i < count; i++)
	{
		waypoint_t *w = K_GetWaypointFromIndex(i);
		if (!w || !w->mobj)
			continue;
		uint8_t kind = 0;
		// The first match wins, so the viewed player's next waypoint is marked as such even if it
		// is also a dead end, disabled or a shortcut.
		if (w == stplyr->nextwaypoint)
			kind = 4;
		else if (w->nextlinks.empty() || w->prevlinks.empty())
			kind = 3;
		else if (!K_GetWaypointIsEnabled(w))
			kind = 2;
		else if (K_GetWaypointIsShortcut(w))
			kind = 1;
		list.push_back({w, kind});
	}
	// The stable sort keeps waypoints of the same kind in index order, so overlapping squares do
	// not change places between frames.
	std::stable_sort(list.begin(), list.end(),
		[](const MiniWaypoint &a, const MiniWaypoint &b) { return a.kind < b.kind; });
	for (const MiniWaypoint &m : list)
	{
		fixed16_t mx = 0, my = 0;
		if (!K_MinimapOffset(m.waypoint->mobj->x, m.waypoint->mobj->y, &mx, &my))
			continue;
		const int32_t size = m.kind == 4 ? 6 : 3;
		// V_NOSCALESTART makes the fill work in real screen pixels, so the position is scaled here
		// while the squares keep their size at any resolution.
		const int32_t x = (frame.x + mx / FRACUNIT) * vid.dupx - size / 2;
		const int32_t y = (frame.y + my / FRACUNIT) * vid.dupy - size / 2;
		V_DrawFill(x, y, size, size, kColors[m.kind] | static_cast<int32_t>(V_NOSCALESTART | snap));
	}
}
} // namespace

// Scales a map position to a 16.16 offset from the frame's origin. With a zoom of 1/16, an x of
// 640 units becomes 40 pixels, less offs_x. On false the outputs are left untouched, so callers
// must not use them.
bool K_MinimapOffset(fixed16_t x, fixed16_t y, fixed16_t *mx, fixed16_t *my)
{
	const int64_t zoom = minimapinfo.zoom;
	int64_t ox = ((static_cast<int64_t>(x) * zoom) >> FRACBITS) - minimapinfo.offs_x;
	const int64_t oy = minimapinfo.offs_y - ((static_cast<int64_t>(y) * zoom) >> FRACBITS);
	if (encoremode)
		ox = -ox;
	// The limit is tested in 64 bits before narrowing; a far position would otherwise wrap around
	// and could land back on the map.
	if (std::llabs(ox) > kFarLimit || std::llabs(oy) > kFarLimit)
		return false;
	*mx = static_cast<fixed16_t>(ox);
	*my = static_cast<fixed16_t>(oy);
	return true;
}

void K_drawZudaMinimapIcon(fixed16_t x, fixed16_t y, int32_t hudx, int32_t hudy, uint32_t flags, patch_t *patch,
	const uint8_t *colormap)
{
	fixed16_t mx = 0, my = 0;
	if (!patch || !K_MinimapOffset(x, y, &mx, &my))
		return;
	V_DrawStretchyFixedPatch((hudx - patch->width / 2) * FRACUNIT + mx, (hudy - patch->height / 2) * FRACUNIT + my,
		FRACUNIT, FRACUNIT, flags, patch, colormap);
}

// Returns 0 to 120, or -1 when the distance is unknown and there should be no icon. A distance
// beyond the total counts as the start of the bar.
int32_t K_ProgressionBarPosition(uint32_t distance, uint32_t total)
{
	if (distance == UINT32_MAX)
		return -1;
	if (total == 0)
		return 0;
	// Below 120 the step would be 0: such totals take the exact ratio.
	const uint64_t covered = distance < total ? total - distance : 0;
	// With a total of 12050 the step is 100, so a distance of 3050 gives 9000 / 100 = 90. The step
	// is rounded down, so the result can pass 120 near the finish, and the cap below catches that.
	const uint64_t t = total >= 120 ? covered / (total / 120) : covered * 120 / total;
	return static_cast<int32_t>(std::min<uint64_t>(t, 120));
}

void K_drawZudaProgressionMinimapIcon(uint32_t distance, int32_t hudx, int32_t hudy, uint32_t flags, patch_t *patch,
	const uint8_t *colormap)
{
	const int32_t t = K_ProgressionBarPosition(distance, specialstageinfo.maxdist);
	if (t < 0 || !patch)
		return;
	K_HudPatchCentred((hudx + t) * FRACUNIT, hudy * FRACUNIT, flags, patch, colormap);
}

void K_drawZudaMinimap()
{
	const bool special = specialstageinfo.valid;
	patch_t *picture = special ? kp_wouldyoustillcatchmeifiwereaworm : minimapinfo.minimap_pic;
	if (!picture || (!special && (minimapinfo.map_w <= 0 || minimapinfo.map_h <= 0 || minimapinfo.zoom <= 0)))
		return;
	int32_t opacity = 4;
	// In split screen the map follows the HUD's translucency: a setting of 5 gives 4 * 5 / 10 = 2,
	// drawn at translucency level 8. At 0 the whole map is skipped, icons included.
	if (r_splitscreen > 0)
		opacity = 4 * std::clamp(st_translucency, 0, 10) / 10;
	if (opacity <= 0)
		return;
	uint32_t snap = 0;
	int32_t x = MINI_X, y = MINI_Y;
	if (special)
	{
		x = 160, y = r_splitscreen == 0 ? 180 : 100;
		snap = r_splitscreen == 0 ? uint32_t{V_SLIDEIN | V_SNAPTOBOTTOM} : 0u;
	}
	else
		snap = r_splitscreen == 0 ? uint32_t{V_SLIDEIN | V_SNAPTORIGHT}
			: r_splitscreen == 1  ? uint32_t{V_SNAPTORIGHT}
								  : 0u;
	const bool mirror = encoremode && !special;
	const uint32_t trans = static_cast<uint32_t>(10 - opacity) << V_ALPHASHIFT;
	K_HudPatch(x, y, snap | trans | (mirror ? uint32_t{V_FLIP} : 0u), picture, K_HudColormap(TC_DEFAULT, Tint()));

	// Undoing the picture's own offsets puts the frame at its corner, from which the icon offsets
	// are measured. The mirrored picture needs the horizontal offset with the opposite sign.
	Frame frame{x - (mirror ? -picture->leftoffset : picture->leftoffset), y - picture->topoffset,
		snap | V_HUDTRANSHALF, snap | V_HUDTRANS, special};
	// The bar is 120 pixels long, so its start lies 60 to the left of the centre.
	if (special)
		frame.x -= 60;
	else
		DrawGhosts(frame);
	if (!special)
		DrawOvertimeItem(frame);
	// Later icons cover earlier ones: ghosts lie at the bottom, then the other players, the
	// tracked objects and finally the local players.
	const std::vector<int32_t> locals = DrawOtherPlayers(frame);
	if (special)
		DrawCatcher(frame);
	else
		DrawTracked(frame);
	DrawLocalPlayers(frame, locals);
	if (!special && cv_kartdebugwaypoints.value)
		DrawWaypoints(frame, snap);
}
