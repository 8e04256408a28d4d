// World points in the view being drawn, the tags over other players and the
// target markers: one list per view and frame, sorted far to near, thinned on
// a grid where markers overlap, with arrows at the edge for what is off screen.
#include "hud/k_hud_track.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "console/cvar_table.h"
#include "game/g_demo.h"
#include "game/g_party.h"
#include "hud/k_hud.h"
#include "hud/k_hud_elements.h"
#include "hud/k_hud_slots.h"
#include "hud/st_stuff.h"
#include "info/info.h"
#include "kart/k_color.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_position.h"
#include "kart/k_zuda_round.h"
#include "math/tables.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "objects/k_objects.h"
#include "playsim/d_player.h"
#include "playsim/d_ticcmd.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_sight.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "race/k_battle.h"
#include "race/k_boss.h"
#include "race/k_specialstage.h"
#include "race/k_waypoint.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "resources/r_patch.h"
#include "screen/screen.h"
#include "screen/v_draw.h"
#include "screen/v_video.h"
#include "state/g_state.h"
#include "world/r_geometry.h"

namespace
{
// Binary angles divide the circle into 2^32 steps. A sixth of that is 715827882.67, rounded up
// here and tested with <=. The pitch limit is one step past an eighth and tested with <, so
// exactly 45 degrees still counts.
constexpr int32_t kOnScreenAngle = 0x2AAAAAAB; // 60 degrees
constexpr int64_t kOnScreenPitch = 0x20000001; // 45 degrees

fixed16_t Tangent(binangle_t a)
{
	// The table runs from -90 to +90 degrees, so adding ANGLE_90 puts angle 0 in its middle. The
	// mask wraps the index every 180 degrees, as the tangent itself repeats.
	return finetangent[((a + ANGLE_90) >> ANGLETOFINESHIFT) & (FINEANGLES / 2 - 1)];
}
fixed16_t Sine(binangle_t a)
{
	return finesine[a >> ANGLETOFINESHIFT];
}
fixed16_t Cosine(binangle_t a)
{
	return finecosine[a >> ANGLETOFINESHIFT];
}

int32_t ViewWidth()
{
	// The view's width in base units, which can exceed 320: 1366 pixels at dupx 4 give 341. A dupx
	// of zero counts as 1 to avoid a division by zero.
	return vid.width / std::max(vid.dupx, 1);
}
int32_t ViewHeight()
{
	return vid.height / std::max(vid.dupy, 1);
}

// Saturates a 64-bit sum or difference instead of letting it wrap, so a point very far away keeps
// the right sign.
fixed16_t Clamped(int64_t v)
{
	return static_cast<fixed16_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
} // namespace

void K_ObjectTracking(screentrack_t *result, const vector3_t *point, bool reverse)
{
	*result = {};
	binangle_t camangle = viewangle, camaim = aimingangle, camroll = viewroll;
	if (reverse)
	{
		// Looking back turns the heading by half a circle and mirrors the aim. Unsigned arithmetic
		// lets both wrap around the circle.
		camangle += ANGLE_180;
		camaim = 0u - camaim;
	}
	else
		camroll = 0u - camroll;

	const int32_t basewidth = ViewWidth(), baseheight = ViewHeight();
	const int32_t width = r_splitscreen >= 2 ? basewidth / 2 : basewidth;
	const int32_t height = r_splitscreen >= 1 ? baseheight / 2 : baseheight;
	const fixed16_t hw = width * FRACUNIT / 2;

	// With the player's own field of view included, f is the tangent of (180 - fov) / 2, that is
	// the cotangent of half the field. At 90 degrees f is 1.0, so a 320 wide view gets a
	// fov_factor of 160 and a point 45 degrees aside lands 160 from the centre, right at the edge.
	const fixed16_t fov = R_FOV(viewcontext & 3), extrafov = R_PlayerFOV(viewcontext & 3, stplyr) - fov;
	fixed16_t f = Tangent(FixedAngle((180 * FRACUNIT - fov) / 2 - extrafov / 2));
	// With two views the factor shrinks to 10/17: 160 becomes about 94.
	if (r_splitscreen == 1)
		f = f * 10 / 17;
	result->fov_factor = FixedMul(f, hw);

	const fixed16_t d = R_PointToDist2(viewx, viewy, point->x, point->y);
	int32_t angle = AngleDeltaSigned(camangle, R_PointToAngle2(viewx, viewy, point->x, point->y));
	// Negated as unsigned, because the most negative angle has no positive counterpart in a signed
	// int.
	if (reverse)
		angle = static_cast<int32_t>(0u - static_cast<binangle_t>(angle));
	result->angle = angle;
	result->pitch = AngleDeltaSigned(camaim, R_PointToAngle2(0, 0, d, Clamped(int64_t{viewz} - point->z)));

	const fixed16_t dz = Clamped(int64_t{point->z} - viewz);
	int64_t x = FixedMul(Tangent(static_cast<binangle_t>(angle)), result->fov_factor);
	// Height over depth, where depth is the distance along the view's direction, not the straight
	// distance d. The added unit keeps the divisor from being zero when the depth rounds to zero.
	const fixed16_t slope = FixedDiv(dz, Clamped(int64_t{FixedMul(Cosine(static_cast<binangle_t>(angle)), d)} + 1));
	// Screen y grows downward, so a higher point gets a smaller y. With a level aim, a slope of
	// 0.25 and a factor of 160 the point lands 40 units above the centre.
	int64_t y = FixedMul(Clamped(int64_t{Tangent(camaim)} - slope), result->fov_factor);
	// The roll turns the point about the view's centre, so it has to come before the centre is
	// added below. The products need 64 bits.
	if (camroll)
	{
		const int64_t c = Cosine(camroll), s = Sine(camroll);
		const int64_t rx = (c * x - s * y) >> FRACBITS, ry = (s * x + c * y) >> FRACBITS;
		x = rx, y = ry;
	}
	// The encore mirror also works about the centre, so it too must precede the shift by hw.
	if (encoremode)
		x = -x;
	x += hw;
	// An odd view height is rounded down to even before it is halved.
	y += static_cast<int64_t>(height & ~1) * FRACUNIT / 2;
	result->scale = FixedDiv(hw, Clamped(int64_t{d} + 1));
	// The bounds are tested in the view's own units, before the shift to the 320 x 200 base. The
	// angle test can't be dropped: the tangent repeats every 180 degrees, so a point behind the
	// view could otherwise land inside the bounds.
	result->on_screen = d > 0 && std::abs(int64_t{angle}) <= kOnScreenAngle &&
		std::abs(int64_t{result->pitch}) < kOnScreenPitch && x >= 0 && x <= int64_t{width} * FRACUNIT && y >= 0 &&
		y <= int64_t{height} * FRACUNIT;

	// From the view's own units to the 320 x 200 base.
	x -= static_cast<int64_t>(basewidth - 320) * FRACUNIT / (r_splitscreen >= 2 ? 4 : 2);
	// A full view loses half the surplus and a halved one a quarter, which keeps centres aligned.
	// In width, a 360 base shifts x by 20 in a full view; in a 180 wide half view it shifts by 10,
	// taking the centre from 90 to 80.
	y -= static_cast<int64_t>(baseheight - 200) * FRACUNIT / (r_splitscreen >= 1 ? 4 : 2);
	result->x = Clamped(x);
	result->y = Clamped(y);
}

// ---------------------------------------------------------------- tags

namespace
{
bool ReplayCameraMovesFreely()
{
	return demo.playback && camera[viewcontext & 3].freecam;
}
} // namespace

// The first test that matches decides, so their order matters: a player in another local view gets
// the local tag even when it would also qualify for a name, and bots are settled before the name
// rules are reached.
tagkind_t K_WhichPlayerTag(const player_t *player)
{
	if (!player)
		return TAGKIND_NONE;
	const bool freecam = ReplayCameraMovesFreely();
	if (!freecam && player != stplyr && P_IsDisplayPlayer(player))
		return TAGKIND_LOCAL;
	// Tested ahead of the netgame and cv_seenames checks, so a rival's tag also shows offline and
	// with names turned off.
	if (player->bot)
		return (player->botstate.rival || cv_levelskull.value) ? TAGKIND_BOT : TAGKIND_NONE;
	if ((!demo.playback && !netgame) || !cv_seenames.value)
		return TAGKIND_NONE;
	// A free replay camera belongs to no racer, so names show regardless of race position, the
	// followed player's included.
	if (freecam)
		return TAGKIND_NAME;
	if (player == stplyr)
		return TAGKIND_NONE;
	if (!(gametyperules & GTR_CIRCUIT))
		return TAGKIND_NAME;
	// A position of 0 counts as unranked and gives no name. Otherwise names show within two
	// places: a viewer in 5th sees 3rd to 7th.
	if (player->position && stplyr && stplyr->position && std::abs(player->position - stplyr->position) <= 2)
		return TAGKIND_NAME;
	return TAGKIND_NONE;
}

namespace
{
constexpr uint8_t kSphereColours[18] = {73, 64, 52, 54, 55, 35, 34, 33, 202, 180, 181, 182, 164, 165, 166, 153, 152,
	131};

bool HoldsItem(const player_t &p)
{
	// Shared by the plate's drawing and by GridBox, so the overlap box widens exactly when an item
	// is drawn beside the name.
	return (gametyperules & GTR_ITEMARROWS) && p.itemtype && p.itemamount;
}

// The name plate's item: its box and icon in the player's colour, the count over them.
void DrawTagItem(const player_t &p, int32_t left, int32_t top, bool split)
{
	const int32_t dup = vid.dupx;
	const int32_t size = split ? 2 : 1;
	// V_NOSCALESTART makes the coordinates real pixels, so each base offset here is multiplied by
	// dup.
	const int32_t x = left + (split ? -22 : -40) * dup, y = top + (split ? -17 : -26) * dup;
	const uint32_t flags = V_NOSCALESTART;
	const uint8_t *colormap = K_HudColormap(TC_RAINBOW, p.dye);
	patch_t *box = kp_itembg[split ? 4 : 2];
	patch_t *icon = nullptr;
	// The invincibility icon runs through six frames of 3 tics each: entries 7 to 12, or 13 to 18
	// for the small one. A type that fits none of the cases leaves icon null, and just the box is
	// drawn.
	if (p.itemtype == KITEM_ZEDEROVO)
		icon = kp_zederovo[split ? 5 : 4];
	else if (p.itemtype == KITEM_INVINCIBILITY)
		icon = kp_invincibility[(split ? 13 : 7) + (leveltime % 18) / 3];
	else if (p.itemtype == KITEM_SAD || (p.itemtype > KITEM_NONE && p.itemtype < NUMKARTITEMS))
		icon = K_ItemIconSlot(p.itemtype, size);
	const fixed16_t scale = dup * FRACUNIT;
	if (box)
		V_DrawStretchyFixedPatch(x * FRACUNIT, y * FRACUNIT, scale, scale, flags, box, colormap);
	// With bit 2 of itemflags set the icon is left out on odd tics, so it flickers while its box
	// stays.
	if (icon && !((p.itemflags & 2) && (leveltime & 1)))
		V_DrawStretchyFixedPatch(x * FRACUNIT, y * FRACUNIT, scale, scale, flags, icon, nullptr);
	if (p.itemamount <= 1)
		return;
	const std::string count = fmt::format("{}", p.itemamount);
	const int32_t font = split ? 24 : 19;
	const fixed16_t scaled = dup * FRACUNIT;
	// Measured first so the count can be right-aligned: its right end stays put while more digits
	// grow to the left.
	const fixed16_t width = V_StringScaledWidth(scaled, scaled, scaled, flags, font, count.c_str());
	V_DrawStringScaled((left + (split ? -3 : -4) * dup) * FRACUNIT - width, (top + (split ? -4 : -2) * dup) * FRACUNIT,
		scaled, scaled, scaled, flags, nullptr, font, count.c_str());
}

void DrawSphereGauge(const player_t &p, int32_t left, int32_t top, bool split)
{
	const int32_t dup = vid.dupx;
	// The gauge is full at 40 spheres, and a negative count draws nothing.
	const int32_t s = std::clamp<int32_t>(p.spheres, 0, 40);
	const int32_t k = 17 * s / 41;
	// The first two rows use the colours one and two entries below the current one, with the index
	// held at 0 for a low count. At 20 spheres k is 340 / 41 = 8, giving entries 7, 6 and 8.
	const int32_t colours[4] = {kSphereColours[std::max(k, 1) - 1], kSphereColours[std::max(k, 2) - 2],
		kSphereColours[k], 31};
	// A sphere is 2 base units long, or 1 on the small plate, and a segment holds ten spheres. 25
	// spheres on the large plate make 50 units, drawn as 20, 20 and 10.
	const int32_t total = (split ? s : 2 * s) * dup, segment = (split ? 10 : 20) * dup;
	int32_t x = left + dup;
	const int32_t y = top + 4 * dup;
	for (int32_t done = 0; done < total; done += segment)
	{
		const int32_t w = std::min(segment, total - done);
		const int32_t flags = static_cast<int32_t>(V_NOSCALESTART);
		V_DrawFill(x, y, w, dup, colours[0] | flags);
		V_DrawFill(x, y + dup, w, dup, colours[1] | flags);
		V_DrawFill(x, y + 2 * dup, w, 2 * dup, colours[2] | flags);
		V_DrawFill(x, y + 4 * dup, w, dup, colours[3] | flags);
		// The gap of one unit between segments moves x but isn't counted in done, so it doesn't
		// eat into the gauge's length.
		x += w + dup;
	}
}

void DrawTyping(fixed16_t x, fixed16_t y, const player_t &p)
{
	if (!(p.cmd.flags & TCF_TYPING))
		return;
	const uint32_t flags = V_SPLITSCREEN | V_HUDTRANS;
	V_DrawStretchyFixedPatch(x, y, FRACUNIT, FRACUNIT, flags, kp_talk, nullptr);
	// Offsets of 3, 5 2/3 and 8 2/3 units, as 43691 / 65536 is two thirds. The dots join in turn
	// once the animation count reaches 16, 32 and 48.
	const fixed16_t dots[3] = {3 * FRACUNIT, 5 * FRACUNIT + 43691, 8 * FRACUNIT + 43691};
	for (int32_t i = 0; i < 3; i++)
		if (p.chattypinganim >= 16 * (i + 1))
			V_DrawStretchyFixedPatch(x + dots[i], y, FRACUNIT, FRACUNIT, flags, kp_typdot, nullptr);
}
void DrawNamePlate(fixed16_t x, fixed16_t y, const player_t &p, uint32_t flags)
{
	const int32_t view = viewcontext & 3;
	// K_DrawPlayerTag hands the plate the caller's flags without adding V_SPLITSCREEN, so the
	// offset of the view's column and row is added here. With four views, view 3 moves by both 160
	// and 100.
	if (r_splitscreen >= 2 && (view & 1))
		x += 160 * FRACUNIT;
	if ((r_splitscreen == 1 && view == 1) || (r_splitscreen >= 2 && view >= 2))
		y += 100 * FRACUNIT;
	// The index is the distance into the players array, so p must be an element of it and not a
	// copy.
	const int32_t pnum = static_cast<int32_t>(&p - players);
	const char *name = pnum >= 0 && pnum < MAXPLAYERS ? player_names[pnum] : "";
	const uint16_t colour = p.dye < MAXSKINCOLORS ? p.dye : 0;
	const uint32_t textcolour = colour ? skincolors[colour].chatcolor : 0;
	const uint8_t *stringmap = V_GetStringColormap(textcolour);
	const int32_t namewidth = yrvo::Draw::TextElement(name).font(yrvo::Draw::Font::kThin).width();
	const int32_t dupx = vid.dupx, dupy = vid.dupy;
	// The border left when the screen is no exact multiple of the base: 1366 pixels at dupx 4
	// leave 86, so 43 on each side. The fills take real pixels and need it added by hand.
	const int32_t extrax = std::max(vid.width - 320 * dupx, 0) / 2, extray = std::max(vid.height - 200 * dupy, 0) / 2;
	const int32_t left = FixedInt(FixedMul(x, dupx * FRACUNIT)) + 6 * dupx + extrax;
	const int32_t top = FixedInt(FixedMul(y, dupy * FRACUNIT)) - 16 * dupx + extray;
	const bool split = r_splitscreen >= 2;
	if (HoldsItem(p))
		DrawTagItem(p, left, top, split);
	if (gametyperules & GTR_SPHERES)
		DrawSphereGauge(p, left, top, split);
	// The fills take just the translucency bits from flags, since their position is already in
	// real pixels.
	const int32_t plate = static_cast<int32_t>(V_NOSCALESTART | (flags & V_ALPHAMASK));
	V_DrawFill(left, top, namewidth * dupx, 3 * dupx, (stringmap ? stringmap[31] : 31) | plate);
	V_DrawFill(left, top + 3 * dupx, namewidth * dupx, dupx, (stringmap ? stringmap[0] : 0) | plate);
	V_DrawStretchyFixedPatch(x, y, FRACUNIT, FRACUNIT, flags, kp_nametagstem, stringmap);
	yrvo::Draw::Chain(FixedInt(x) + 5.0f, FixedInt(y) - 26.0f)
		.flags(flags | textcolour)
		.font(yrvo::Draw::Font::kThin)
		.text(name);
	DrawTyping(x, y, p);
}

} // namespace

// The player must be an element of the players array, because the local tag and the name plate
// both derive its index from the pointer.
void K_DrawPlayerTag(fixed16_t x, fixed16_t y, const player_t *player, tagkind_t kind, uint32_t flags)
{
	if (!player)
		return;
	const int32_t frame = (leveltime / 7) % 2;
	// A tag behind another takes the caller's translucency in place of the HUD's.
	const uint32_t tagflags = V_SPLITSCREEN | ((flags & V_ALPHAMASK) ? (flags & V_ALPHAMASK) : uint32_t{V_HUDTRANS});
	switch (kind)
	{
	case TAGKIND_BOT: V_DrawStretchyFixedPatch(x, y, FRACUNIT, FRACUNIT, tagflags, kp_rival[frame], nullptr); break;
	case TAGKIND_LOCAL:
	{
		// The party position picks the row of kp_localtag; the clamp keeps an unexpected position
		// within its four rows.
		const int32_t row = std::clamp<int32_t>(G_PartyPosition(static_cast<int32_t>(player - players)), 0, 3);
		V_DrawStretchyFixedPatch(x, y, FRACUNIT, FRACUNIT, tagflags, kp_localtag[row][frame],
			K_HudColormap(TC_RAINBOW, player->dye));
		break;
	}
	// Gets the caller's flags rather than tagflags, because the plate works out its view's offset
	// itself.
	case TAGKIND_NAME: DrawNamePlate(x, y, *player, flags); break;
	default: break;
	}
}

// ---------------------------------------------------------------- target markers

namespace
{
// Cells are 20 x 10 base units, so 16 columns and 20 rows cover 320 x 200.
constexpr int32_t kGridColumns = 16, kGridRows = 20;

// One thing to draw. An object can give up to three entries: a marker, a tooltip and a tag, each
// with its own projected point. The object pointer is meant to last for the frame's drawing.
struct TargetTracking
{
	mobj_t *mobj = nullptr;
	screentrack_t result;
	// Horizontal distance from the origin to the object: the key for sorting and for the range
	// limits.
	fixed16_t cam_dist = 0;
	// Set by Overlap: false when a nearer entry of the same layer already took part of its box.
	bool foreground = false;
	tagkind_t tag = TAGKIND_NONE;
	bool marker = false;
	bool tooltip = false;
	char text[32] = {}; // the tooltip's
	uint32_t textflags = 0;
	std::optional<yrvo::Draw::Font> textfont;          // the drawing's when unset
	void (*draw)(const yrvo::Draw::Chain &) = nullptr; // a tooltip drawn by its own callback instead of a text
	fixed16_t tipz = 0;                                // the tooltip's offset above the tracked point
};

// A battle's target for the viewer: a duel's rival; outside overtime, the wanted player, or (for a wanted viewer)
// whoever holds an emerald.
bool IsTrackingTarget(const player_t *viewer, const player_t *p)
{
	if (!(gametyperules & GTR_BUMPERS) || !(gametyperules & GTR_CLOSERPLAYERS) || K_Cooperative() || !p || p->spectator)
		return false;
	if (inDuel)
		return true;
	if (battleovertime.enabled)
		return false;
	if (p->emeralds && K_IsPlayerWanted(viewer))
		return true;
	return K_IsPlayerWanted(p);
}

// The sight checks of the tic's frames. Nothing in the world moves between two tics, so every frame drawn in one
// asks the same questions (and four views of many markers ask hundreds a frame); an answer is kept for its tic
// and for the two places it was asked from.
struct SightAnswer
{
	fixed16_t from[3] = {}, to[3] = {};
	bool known = false, seen = false;
};
struct SightMemo
{
	uint32_t tic = 0;
	// Looked up by the viewer's object, then by the target's. The pointers serve as keys and are
	// not followed from here.
	std::unordered_map<const mobj_t *, std::unordered_map<const mobj_t *, SightAnswer>> answers;
};
SightMemo sightmemo;

bool Sees(player_t *viewer, mobj_t *mo)
{
	mobj_t *eye = viewer->mo;
	if (!eye || P_MobjWasRemoved(eye))
		return false;
	// Compares for inequality rather than order, so a tic count that jumps backward also drops the
	// old answers.
	if (sightmemo.tic != gametic)
	{
		sightmemo.answers.clear();
		sightmemo.tic = gametic;
	}
	const fixed16_t from[3] = {eye->x, eye->y, eye->z}, to[3] = {mo->x, mo->y, mo->z};
	// A pair not asked before gets a blank answer here, whose known flag is false and so forces
	// the check below.
	SightAnswer &answer = sightmemo.answers[eye][mo];
	// Exact positions are compared too, so if either end has moved within the tic the sight check
	// runs again.
	if (!answer.known || !std::equal(from, from + 3, answer.from) || !std::equal(to, to + 3, answer.to))
	{
		std::copy(from, from + 3, answer.from);
		std::copy(to, to + 3, answer.to);
		answer.known = true;
		answer.seen = P_CheckSight(eye, mo);
	}
	return answer.seen;
}

// Decides on a marker without projecting anything, so Collect can skip unwanted objects before the
// costlier work.
bool WantsMarker(player_t *viewer, mobj_t *mo)
{
	switch (mo->type)
	{
	case MT_PLAYER: return mo->player && mo->player != viewer && IsTrackingTarget(viewer, mo->player);
	// The sight check comes last, so it is skipped for a can that isn't drawn or is translucent.
	case MT_SPRAYCAN: return !(mo->renderflags & (RF_DONTDRAW | RF_TRANSMASK)) && Sees(viewer, mo);
	case MT_CDUFO:
	case MT_BATTLECAPSULE: return battleprisons;
	case MT_MONITOR: return IsTrackingTarget(viewer, viewer) && Obj_MonitorGetEmerald(mo) != 0;
	case MT_SUPER_PIPPIT: return viewer->mo && Obj_IsSuperPippitWhippable(mo, viewer->mo);
	case MT_EMERALD:
		// Always in a special stage with its catcher, else for a battle target; never one on its way into a capsule.
		return Obj_EmeraldCanHUDTrack(mo) && (specialstageinfo.ufo || IsTrackingTarget(viewer, viewer));
	default: return false;
	}
}

void SetTooltipText(TargetTracking *entry, std::string_view markup)
{
	const std::string text = yrvo::Draw::TextElement::Parse(markup);
	// Writes at most 31 characters and no terminator of its own. The text ends properly because
	// the entry's buffer starts out zeroed, so pass a fresh entry.
	fmt::format_to_n(entry->text, sizeof entry->text - 1, "{}", text);
}

// The way out of a bubble-shield trap: an arrow that flips side every 3 tics.
void DrawTrapArrow(const yrvo::Draw::Chain &at)
{
	yrvo::Draw::Chain chain = at;
	chain.font(yrvo::Draw::Font::kMenu);
	if ((leveltime / 3) & 1)
		chain.x(-12).align(yrvo::Draw::Align::kRight).text("\x1C");
	else
		chain.x(12).align(yrvo::Draw::Align::kLeft).text("\x1D");
}

// A tooltip: the button that frees the viewer from ice, a bubble-shield trap or a stuck top, and the debug numbers
// of the waypoints.
bool Tooltip(const player_t *viewer, const mobj_t *mo, TargetTracking *entry)
{
	// True when the object's tracer is the viewer's own object, which ties a trap or top to this
	// viewer.
	const bool mine = !P_MobjWasRemoved(viewer->mo) && mo->tracer == viewer->mo;
	switch (mo->type)
	{
	case MT_PLAYER:
		if (mo != viewer->mo || !viewer->icefrozen)
			return false;
		SetTooltipText(entry, "<r_animated>");
		// 64 units at the object's scale, on the side that its gravity makes up.
		entry->tipz = Clamped(int64_t{P_MobjFlip(mo)} * 64 * mo->scale);
		break;
	case MT_BUBBLESHIELDTRAP:
		if (!mine)
			return false;
		// Returns early since the text flags set below aren't used by a tooltip that draws itself.
		entry->draw = DrawTrapArrow;
		return true;
	case MT_GARDENTOP:
		if (!mine || !Obj_GardenTopPlayerNeedsHelp(mo))
			return false;
		SetTooltipText(entry, "Try <r_animated>!");
		entry->textfont = r_splitscreen >= 2 ? yrvo::Draw::Font::kThin : yrvo::Draw::Font::kMenu;
		break;
	case MT_WAYPOINT:
		if (!cv_kartdebugwaypoints.value)
			return false;
		fmt::format_to_n(entry->text, sizeof entry->text - 1, "{}", mo->movecount);
		if (viewer->nextwaypoint && viewer->nextwaypoint->mobj == mo)
			entry->textflags = V_GREENMAP;
		break;
	default: return false;
	}
	// Added with |= so that the green of the viewer's next waypoint survives.
	entry->textflags |= V_SPLITSCREEN;
	return true;
}

vector3_t TrackedPoint(const mobj_t *mo)
{
	// Blends last tic's position with this one's, so a marker moves as smoothly as the drawn
	// object. Half the height raises the point from the object's base to its middle.
	return {R_InterpolateFixed(mo->old_x, mo->x) + mo->sprxoff, R_InterpolateFixed(mo->old_y, mo->y) + mo->spryoff,
		R_InterpolateFixed(mo->old_z, mo->z) + mo->sprzoff + mo->height / 2};
}

// Walks the tracked objects and appends an entry for each thing to draw, in the objects' list
// order; sorting is left to the caller.
void Collect(const vector3_t &origin, player_t *viewer, std::vector<TargetTracking> &list)
{
	const uint32_t hidden = K_GetPlayerDontDrawFlag(viewer);
	for (mobj_t *mo = trackercap; mo; mo = mo->trackernext)
	{
		if (P_MobjWasRemoved(mo) || mo->health <= 0)
			continue;
		TargetTracking base;
		base.mobj = mo;
		const bool marker = WantsMarker(viewer, mo);
		// The tooltip fills in a copy, so its text, flags and callback don't end up in the marker
		// or tag entries made from base.
		TargetTracking tip = base;
		const bool tooltip = Tooltip(viewer, mo, &tip);
		const tagkind_t tag = mo->player ? K_WhichPlayerTag(mo->player) : TAGKIND_NONE;
		if (!marker && !tooltip && tag == TAGKIND_NONE)
			continue;
		const vector3_t point = TrackedPoint(mo);
		base.cam_dist = R_PointToDist2(origin.x, origin.y, point.x, point.y);
		if (marker)
		{
			TargetTracking entry = base;
			entry.marker = true;
			// Kept even when off screen, because DrawMarker may turn it into an arrow at the edge.
			K_ObjectTracking(&entry.result, &point, false);
			list.push_back(entry);
		}
		if (tooltip)
		{
			tip.cam_dist = base.cam_dist;
			tip.tooltip = true;
			const vector3_t tippoint{point.x, point.y, Clamped(int64_t{point.z} + tip.tipz)};
			K_ObjectTracking(&tip.result, &tippoint, false);
			list.push_back(tip);
		}
		// The player pointer can be used here because a tag other than none implies one. The cheap
		// tests run first and the sight check last.
		if (tag != TAGKIND_NONE && !mo->player->spectator && !(mo->renderflags & hidden) &&
			base.cam_dist <= FixedMul(8192 * FRACUNIT, mapobjectscale) && Sees(viewer, mo))
		{
			const vector3_t head = K_PlayerTagPoint(mo, viewer);
			TargetTracking entry = base;
			entry.tag = tag;
			K_ObjectTracking(&entry.result, &head, false);
			// A tag has no edge arrow, so one off screen is dropped here and takes no place in the
			// bounded list.
			if (entry.result.on_screen)
				list.push_back(entry);
		}
	}
}

// The box an entry takes on the overlap grid and its bit; false for none.
bool GridBox(const TargetTracking &e, int32_t box[4], uint8_t *bit)
{
	const int32_t x = FixedInt(e.result.x), y = FixedInt(e.result.y);
	if (e.tag == TAGKIND_NONE)
	{
		// Markers and tooltips share this 30 unit box and bit 1. Name plates use bit 2, so the two
		// layers can cross without thinning each other.
		box[0] = x - 15, box[1] = y - 15, box[2] = x + 15, box[3] = y + 15;
		*bit = 1;
		return true;
	}
	if (e.tag != TAGKIND_NAME)
		return false;
	const player_t &p = *e.mobj->player;
	const int32_t pnum = static_cast<int32_t>(&p - players);
	const int32_t w = yrvo::Draw::TextElement(player_names[pnum]).font(yrvo::Draw::Font::kThin).width();
	// The box widens to the left by 24 when an item is drawn beside the name.
	box[0] = HoldsItem(p) ? x - 24 : x, box[1] = y - 30, box[2] = x + w + 6, box[3] = y - 4;
	*bit = 2;
	return true;
}

// Needs the list sorted far to near: it walks backward, so the nearest entry claims its cells
// first and later ones are found to be behind it.
void Overlap(std::vector<TargetTracking> &list)
{
	std::array<uint8_t, kGridColumns * kGridRows> grid{};
	int32_t k = 0;
	for (auto it = list.rbegin(); it != list.rend(); ++it)
	{
		TargetTracking &e = *it;
		int32_t box[4];
		uint8_t bit = 0;
		// What takes no part in the grid is never behind anything.
		e.foreground = true;
		if (!e.result.on_screen || !GridBox(e, box, &bit))
			continue;
		// A marker at x 115, y 100 has a box from 100 to 130 and 85 to 115, so it takes columns 5
		// to 6 and rows 8 to 11. The limits keep the indices inside the grid.
		const int32_t c0 = std::max(box[0] / 20, 0), c1 = std::min(box[2] / 20, kGridColumns - 1);
		const int32_t r0 = std::max(box[1] / 10, 0), r1 = std::min(box[3] / 10, kGridRows - 1);
		bool taken = false;
		for (int32_t r = r0; r <= r1; r++)
			for (int32_t c = c0; c <= c1; c++)
			{
				uint8_t &cell = grid[static_cast<std::size_t>(r * kGridColumns + c)];
				if (cell & bit)
				{
					// The loop goes on after a hit, so an entry that is itself behind still claims
					// its free cells against those farther away.
					taken = true;
					continue;
				}
				cell |= bit;
				if (cv_debughudtracker.value)
					V_DrawFill(c * 20, r * 10, 20, 10, static_cast<int32_t>((39 + k % 9) | V_SPLITSCREEN));
			}
		e.foreground = !taken;
		k++;
	}
}

const uint8_t *MarkerColormap(const TargetTracking &e)
{
	const mobj_t *mo = e.mobj;
	if (mo->type == MT_PLAYER && mo->player && mo->player->emeralds)
	{
		// The emeralds it holds in turn, 17 tics each.
		std::vector<int32_t> held;
		for (int32_t i = 0; i < 7; i++)
			if (mo->player->emeralds & (1 << i))
				held.push_back(i);
		// With emeralds 0x12 the held bits are 1 and 4, so the colour is 147 for 17 tics, then 150
		// for 17.
		const int32_t which = held[(leveltime / 17) % held.size()];
		return K_HudColormap(TC_RAINBOW, 146 + which);
	}
	return nullptr;
}

void DrawArrow(const TargetTracking &e, const uint8_t *colormap)
{
	const bool split = r_splitscreen >= 2;
	int32_t width = ViewWidth(), height = ViewHeight();
	if (split)
		width /= 2;
	if (r_splitscreen >= 1)
		height /= 2;
	const targetarrow_t a = K_TargetArrowPoint(e.result, width, height, split ? 3 : 7);
	const int32_t frame = (leveltime / 3) % 2;
	patch_t *arrow = kp_capsuletarget_arrow[a.sideways ? 1 : 0][frame];
	fixed16_t ix = a.x, iy = a.y;
	// The icon sits 12 units inward from the arrow: to the right of one at the left edge, below
	// one at the top.
	if (a.sideways)
		ix += (a.mirrored ? 12 : -12) * FRACUNIT;
	else
		iy += (a.mirrored ? 12 : -12) * FRACUNIT;
	if (e.mobj->type == MT_CDUFO || e.mobj->type == MT_BATTLECAPSULE)
		K_HudPatchCentred(ix, iy, V_SPLITSCREEN, kp_capsuletarget_icon[frame], colormap);
	if (!arrow)
		return;
	// The patches point right and down, so left and up are drawn mirrored, and the position is
	// then moved by the patch's size on the mirrored axis.
	const uint32_t mirror = a.mirrored ? (a.sideways ? uint32_t{V_FLIP} : uint32_t{V_VFLIP}) : 0u;
	fixed16_t ax = a.x, ay = a.y;
	if (mirror == V_FLIP)
		ax += arrow->width * FRACUNIT;
	else if (mirror == V_VFLIP)
		ay += arrow->height * FRACUNIT;
	K_HudPatchCentred(ax, ay, V_SPLITSCREEN | mirror, arrow, colormap);
}

void DrawMarker(player_t *viewer, const TargetTracking &e)
{
	const mobj_t *mo = e.mobj;
	const bool blinking = mo->type == MT_SPRAYCAN || mo->type == MT_SUPER_PIPPIT;
	if (blinking && (leveltime & 1))
		return;
	const uint8_t *colormap = MarkerColormap(e);
	if (!e.result.on_screen)
	{
		// Spray cans get no arrow when off screen; they simply vanish until in view.
		if (mo->type != MT_SPRAYCAN && mo->type != MT_WAYPOINT)
			DrawArrow(e, colormap);
		return;
	}
	// A spray can was seen when it was collected; every other marker fades out of sight.
	const bool hidden = !blinking && !Sees(viewer, const_cast<mobj_t *>(mo));
	const bool split = r_splitscreen >= 2;
	const int32_t row = split ? 1 : 0;
	const bool near = e.cam_dist < FixedMul(1280 * FRACUNIT, mapobjectscale);
	uint32_t flags = V_SPLITSCREEN;
	// Out of sight wins over being behind another marker. The levels share the V_ALPHAMASK bits,
	// so adding both would mix them into a different one.
	if (hidden)
		flags |= V_30TRANS;
	else if (!e.foreground)
		flags |= V_80TRANS;
	// Picks a frame from the level time: frame(6, 2) shows six frames for 2 tics each and repeats
	// after 12.
	const auto frame = [](int32_t count, int32_t tics) { return static_cast<int32_t>((leveltime / tics) % count); };
	if (mo->type == MT_SPRAYCAN)
	{
		patch_t *patch = near ? kp_spraycantarget_near[row][frame(6, 2)] : kp_spraycantarget_far[row][frame(6, 2)];
		return K_HudPatchCentred(e.result.x, e.result.y, flags | V_ADD, patch, colormap);
	}
	if (near)
		return K_HudPatchCentred(e.result.x, e.result.y, flags, kp_capsuletarget_near[row][frame(8, 2)], colormap);
	const int32_t f = frame(2, 3);
	K_HudPatchCentred(e.result.x, e.result.y, flags, kp_capsuletarget_far[row][f], colormap);
	if (!split && e.foreground)
		K_HudPatchCentred(e.result.x, e.result.y, flags, kp_capsuletarget_far_text[f], colormap);
}

void DrawTooltip(const TargetTracking &e)
{
	const mobjtype_t type = e.mobj->type;
	// The tips that help the viewer get free are drawn even if their point counts as off screen,
	// but the distance limit below still applies to them.
	const bool always = type == MT_PLAYER || type == MT_BUBBLESHIELDTRAP || type == MT_GARDENTOP;
	if (!(always || e.result.on_screen) || e.cam_dist >= FixedMul(2048 * FRACUNIT, mapobjectscale))
		return;
	yrvo::Draw::Chain chain(static_cast<float>(e.result.x) / FRACUNIT, static_cast<float>(e.result.y) / FRACUNIT);
	chain.clip(0, 0, 320, 200).align(yrvo::Draw::Align::kCenter);
	if (e.draw)
		return e.draw(chain);
	yrvo::Draw::TextElement text{std::string(e.text)};
	text.flags(e.textflags);
	if (e.textfont)
		text.font(*e.textfont);
	chain.text(text);
}
} // namespace

targetarrow_t K_TargetArrowPoint(const screentrack_t &track, int32_t width, int32_t height, int32_t margin)
{
	// The sign is turned so that a positive dy points down, as on the screen.
	const fixed16_t pitch = static_cast<fixed16_t>(0u - static_cast<binangle_t>(track.pitch));
	fixed16_t dx = FixedMul(
		FixedMul(Sine(static_cast<binangle_t>(track.angle)), Cosine(static_cast<binangle_t>(pitch))), track.fov_factor);
	fixed16_t dy = FixedMul(Sine(static_cast<binangle_t>(pitch)), track.fov_factor);
	const fixed16_t length = FixedHypot(dx, dy);
	// With no length there is nothing to normalise, so the arrow falls back to pointing straight
	// down.
	if (length <= 0)
		dx = 0, dy = FRACUNIT;
	else
		dx = FixedDiv(dx, length), dy = FixedDiv(dy, length);
	// The arrow is pushed out from the centre, then clamped to the margin. In a 320 x 200 view
	// reach is 240, so a target straight to the right gives x 400, clamped to 313 with a margin of
	// 7, and y stays 100.
	const int32_t reach = std::max(width, height) - 80;
	const fixed16_t px = reach * dx + width * FRACUNIT / 2, py = reach * dy + height * FRACUNIT / 2;
	targetarrow_t a{};
	a.x = std::clamp(px, margin * FRACUNIT, (width - margin) * FRACUNIT);
	a.y = std::clamp(py, margin * FRACUNIT, (height - margin) * FRACUNIT);
	// A tie between the axes goes to the vertical arrow.
	a.sideways = std::abs(int64_t{dx}) > std::abs(int64_t{dy});
	a.mirrored = a.sideways ? dx < 0 : dy < 0;
	return a;
}

// Collects, sorts, trims, marks overlaps and draws, in that order. Both the trimming and Overlap
// rely on the sort, and drawing far to near puts nearer entries on top.
void K_drawTargetHUD(const vector3_t *origin, player_t *player)
{
	if (!origin || !player)
		return;
	// Static storage shared by the views, so each call must clear it first and the function must
	// not be entered again while it runs.
	static std::vector<TargetTracking> list; // kept between frames for its storage
	list.clear();
	Collect(*origin, player, list);
	if (list.empty())
		return;
	std::sort(list.begin(), list.end(),
		[](const TargetTracking &a, const TargetTracking &b) { return a.cam_dist > b.cam_dist; });
	// A list past its bound keeps the nearest.
	if (list.size() > static_cast<std::size_t>(TARGETHUD_MAXENTRIES))
		list.erase(list.begin(), list.end() - TARGETHUD_MAXENTRIES);
	Overlap(list);
	for (const TargetTracking &e : list)
	{
		if (e.tag != TAGKIND_NONE)
			K_DrawPlayerTag(e.result.x, e.result.y, e.mobj->player, e.tag, e.foreground ? 0u : uint32_t{V_60TRANS});
		else if (e.tooltip)
			DrawTooltip(e);
		else if (e.marker)
			DrawMarker(player, e);
	}
}

// ---------------------------------------------------------------- warnings and reticles

int32_t K_WarningFrame(const player_t &other, uint32_t tic)
{
	// Gives 0, 0, 1, 1 over four tics. Growth is tested before invincibility, so a rival with both
	// shows a steady 4, while one just holding the invincibility item flashes between 2 and 3.
	const int32_t b = (tic & 2) ? 1 : 0;
	if (other.itemtype == KITEM_GROW || other.growshrinktimer > 0)
		return other.invincibilitytimer ? 4 : 4 + b;
	if (other.invincibilitytimer)
		return 2;
	return other.itemtype == KITEM_INVINCIBILITY ? 2 + b : b;
}

void K_drawZudaWarnings()
{
	const player_t *me = stplyr;
	if (!me || !me->mo || P_MobjWasRemoved(me->mo) || me->playerstate != PST_LIVE || me->spectator ||
		me->awayviewtics || (me->cmd.buttons & BT_REARVIEW))
		return;
	// The warning distance follows both the map's scale and the game speed.
	const fixed16_t range = FixedMul(1280 * mapobjectscale, K_GetZudaGameSpeedScalar(gamespeed));
	const fixed16_t mx = R_InterpolateFixed(me->mo->old_x, me->mo->x),
					my = R_InterpolateFixed(me->mo->old_y, me->mo->y);
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t &other = players[i];
		const mobj_t *mo = other.mo;
		if (&other == me || !playeringame[i] || other.spectator || !mo || P_MobjWasRemoved(mo))
			continue;
		const vector3_t point = TrackedPoint(mo);
		const int64_t dx = int64_t{point.x} - mx, dy = int64_t{point.y} - my;
		// The test per axis comes first for a reason beyond speed: with both differences within
		// range, the sum of their squares fits in 64 bits.
		if (std::abs(dx) > range || std::abs(dy) > range || dx * dx + dy * dy > int64_t{range} * range)
			continue;
		screentrack_t t;
		K_ObjectTracking(&t, &point, false);
		if (!t.on_screen)
			continue;
		patch_t *patch = kp_check[K_WarningFrame(other, leveltime)];
		// The projection gives just x; the patch stands on the fixed CHEK_Y row however high or
		// far the rival is.
		if (patch)
			V_DrawStretchyFixedPatch(t.x, CHEK_Y * FRACUNIT, FRACUNIT, FRACUNIT,
				V_SPLITSCREEN | V_SNAPTOBOTTOM | V_HUDTRANS, patch, K_HudColormap(TC_DEFAULT, mo->color));
	}
}

// The count has two uses in K_drawBossReticles: an odd one draws the ring white, and an even one
// above 16 also allows the second patch. At time 20 the spot shows with count 20, at 21 it is
// hidden, and from 35 to 70 the count stays at 2^20.
int32_t K_WeakspotBlink(int32_t time, bool *shown)
{
	*shown = true;
	if (time < 35)
	{
		*shown = !(time & 1);
		return time;
	}
	if (time <= 70)
		return 1 << 20; // steady: a large even count
	// Here the spot stays shown; as the count falls its parity alternates, so the ring flashes
	// between white and its own colour.
	return WEAKSPOTANIMTIME - time;
}

void K_drawBossReticles()
{
	struct Reticle
	{
		screentrack_t track;
		const weakspot_t *spot;
		bool second;
	};
	std::array<Reticle, NUMWEAKSPOTS> shown{};
	std::size_t count = 0;
	for (const weakspot_t &spot : bossinfo.spots)
	{
		if (!spot.spot || P_MobjWasRemoved(spot.spot) || !spot.type || !spot.time)
			continue;
		const mobj_t *mo = spot.spot;
		const vector3_t point{R_InterpolateFixed(mo->old_x, mo->x), R_InterpolateFixed(mo->old_y, mo->y),
			R_InterpolateFixed(mo->old_z, mo->z) + mo->height / 2};
		Reticle r{{}, &spot, true};
		K_ObjectTracking(&r.track, &point, false);
		if (!r.track.on_screen)
			continue;
		// Two spots one above the other: the left one keeps only its ring.
		for (std::size_t i = 0; i < count; i++)
		{
			Reticle &earlier = shown[i];
			const int64_t dx = int64_t{r.track.x} - earlier.track.x;
			// The 5 unit bias shifts the height window depending on which spot is on the right.
			// With an earlier spot at (100, 80) and a new one at (130, 90), dx is 30 and dy is
			// -15, so they clash and the earlier one, being on the left, loses its second patch.
			// At y 95 dy is -20 and both keep it.
			const int64_t dy = int64_t{earlier.track.y} - r.track.y + (dx > 0 ? -5 : 5) * int64_t{FRACUNIT};
			if (std::abs(dx) > 50 * int64_t{FRACUNIT} || std::abs(dy) > 18 * int64_t{FRACUNIT})
				continue;
			(dx > 0 ? earlier : r).second = false;
			break;
		}
		// Stored after the loop, because the loop may still clear the new reticle's second flag.
		shown[count++] = r;
	}
	for (std::size_t i = 0; i < count; i++)
	{
		const Reticle &r = shown[i];
		bool visible = true;
		const int32_t c = K_WeakspotBlink(r.spot->time, &visible);
		if (!visible)
			continue;
		const int32_t kind = r.spot->type == 2 ? 1 : 0;
		const uint8_t *colormap = (c & 1) ? K_HudColormap(TC_ALLWHITE, 1) : K_HudColormap(TC_RAINBOW, r.spot->color);
		K_HudPatchCentred(r.track.x, r.track.y, V_SPLITSCREEN, kp_bossret[kind], colormap);
		if (r.second && !(c & 1) && c > 16)
			K_HudPatchCentred(r.track.x, r.track.y, V_SPLITSCREEN, kp_bossret[2 + kind], colormap);
	}
}

vector3_t K_PlayerTagPoint(const mobj_t *mo, const player_t *viewer)
{
	vector3_t head = TrackedPoint(mo);
	const bool flipped = viewer && viewer->mo && (viewer->mo->eflags & MFE_VERTICALFLIP);
	// 36 units at the object's scale from its middle, downward when the viewer is flipped, so the
	// tag appears above the kart on the viewer's own screen.
	head.z += (flipped ? -36 : 36) * mo->scale;
	return head;
}

void K_ResetTracking()
{
	// Answers are keyed by object address and mean nothing once those objects are gone, so the
	// whole memo is replaced by an empty one.
	sightmemo = {};
}
