/*
 * Chooses which objects show a hitbox and in what colour, and draws the box straight into the
 * view's pixels. Project turns a corner into a column, a top and a height; DrawColumn draws the
 * upright there and DrawRow joins two corners along the top and bottom. Both write through
 * DrawRun, which clips to the view. The projection and view globals must already be set for the
 * split-screen view being drawn.
 */
#include "render/r_bbox.h"

#include <algorithm>
#include <cstdlib>

#include "console/cvar_table.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "render/r_draw.h"
#include "render/r_main.h"
#include "screen/screen.h"
#include "screen/v_video.h"

namespace
{

constexpr uint32_t kTangibleFlags = MF_SPECIAL | MF_SOLID | MF_SHOOTABLE | MF_PUSHABLE | MF_BOSS | MF_MISSILE |
	MF_SPRING | MF_ELEMENTAL | MF_ENEMY | MF_PAIN | MF_DONTPUNT | MF_PICKUPFROMBELOW;

// MF_NOCLIPTHING overrules the other flags, so a solid object that has it is not tangible.
bool Tangible(const mobj_t *mobj)
{
	return (mobj->flags & kTangibleFlags) && !(mobj->flags & MF_NOCLIPTHING);
}

// One projected corner: its column, top and height in 16.16 rows.
struct Corner
{
	int32_t column;
	fixed16_t x, top, height;
};

Corner Project(const bboxvis_t *vis, fixed16_t side, fixed16_t depth)
{
	// Keeps a corner at or behind the eye from dividing by zero or coming out mirrored.
	depth = std::max(depth, FRACUNIT);
	const fixed16_t horizontal = FixedDiv(projection[viewssnum & 3], depth);
	const fixed16_t vertical = FixedDiv(projectiony[viewssnum & 3], depth);
	Corner c;
	c.x = FixedWrapAdd(centerxfrac, FixedMul(side, horizontal));
	c.column = c.x / FRACUNIT;
	c.top = FixedWrapSub(centeryfrac, FixedMul(vis->toprelz, vertical));
	c.height = FixedMul(vis->thingheight, vertical);
	return c;
}

int32_t WholeRows(fixed16_t value)
{
	// Rounds up whatever the sign, so 1.25 and -1.25 both give 2. The 64-bit value is needed
	// because the lowest 32-bit number has no positive twin.
	const int64_t magnitude = std::llabs(static_cast<int64_t>(value));
	return static_cast<int32_t>((magnitude + FRACUNIT - 1) / FRACUNIT);
}

// Rows max(r, 0) up to min(r + n, viewheight) of a column in the box's colour.
void DrawRun(const bboxvis_t *vis, int32_t column, fixed16_t top, int32_t rows)
{
	if (column < 0 || column >= viewwidth || !topleft)
		return;
	const int32_t r = top / FRACUNIT;
	const int32_t last = std::min(r + rows, viewheight);
	for (int32_t y = std::max(r, 0); y < last; y++)
		topleft[static_cast<std::ptrdiff_t>(y) * vid.width + column] = vis->color;
}

void DrawColumn(const bboxvis_t *vis, const Corner &c)
{
	// Division cuts toward zero, so an x just under one column left of the view still gives column
	// 0. This bound admits exactly those corners.
	if (c.x >= -0xFFFF && c.column < viewwidth)
		DrawRun(vis, c.column, c.top, WholeRows(c.height));
}

// The top and bottom edges from corner a to corner b.
void DrawRow(const bboxvis_t *vis, const Corner &a, const Corner &b)
{
	// Corners in one column leave no edge to walk, and the span would be a zero divisor.
	if (a.column == b.column)
		return;
	const Corner &left = a.column < b.column ? a : b;
	const Corner &right = a.column < b.column ? b : a;
	if (left.column >= viewwidth || right.column < 0)
		return;
	const int32_t span = right.column - left.column;
	const auto step = [span](fixed16_t from, fixed16_t to) {
		const fixed16_t s = static_cast<fixed16_t>((static_cast<int64_t>(to) - from) / span);
		return s ? s : 1;
	};
	const fixed16_t topstep = step(left.top, right.top);
	const fixed16_t bottomstep = step(left.top + left.height, right.top + right.height);
	fixed16_t top = left.top, bottom = left.top + left.height;
	// Each column's run is as tall as the step to the next, so a steep edge has no gaps. Falling
	// 30 rows over 10 columns gives a step of 3 and runs of 3 rows.
	const int32_t toprows = std::max(WholeRows(topstep), 1), bottomrows = std::max(WholeRows(bottomstep), 1);
	// The walk starts at the left corner even when that is off the view, because top and bottom
	// must advance through the hidden columns. It stops before the right corner, where DrawColumn
	// puts the upright.
	for (int32_t x = left.column; x < std::min(right.column, viewwidth - 1); x++)
	{
		if (x >= 0)
		{
			DrawRun(vis, x, top, toprows);
			DrawRun(vis, x, bottom, bottomrows);
		}
		top = FixedWrapAdd(top, topstep);
		bottom = FixedWrapAdd(bottom, bottomstep);
	}
}

} // namespace

bool R_ThingBoundingBoxVisible(const mobj_t *mobj)
{
	if (mobj->type == MT_WAYPOINT || mobj == r_viewmobj)
		return false;
	switch (cv_renderhitbox.value)
	{
	case 1: return mobj->type != MT_RING && Tangible(mobj);
	case 2: return true;
	case 3: return !Tangible(mobj);
	case 4: return mobj->type == MT_RING;
	default: return false;
	}
}

// The first match decides, so an enemy that is also MF_SPECIAL gets 73, not 35.
uint8_t R_GetBoundingBoxColor(const mobj_t *mobj)
{
	if (mobj->player)
		return 255;
	if (mobj->flags & MF_NOCLIPTHING)
		return 7;
	if (mobj->flags & MF_SPECIAL)
		return 73;
	if (mobj->flags & (MF_BOSS | MF_MISSILE | MF_ENEMY | MF_PAIN))
		return 35;
	if (mobj->flags & MF_NOCLIP)
		return 152;
	return 0;
}

void R_DrawThingBoundingBox(const bboxvis_t *vis)
{
	const fixed16_t s = vis->worldx, d = vis->worldy, x = vis->xscale, y = vis->yscale;
	if (vis->paper)
	{
		// A paper object is a single upright plane, with its ends at opposite offsets from its
		// centre.
		const Corner a = Project(vis, s - x, d - y), b = Project(vis, s + x, d + y);
		DrawColumn(vis, a);
		DrawColumn(vis, b);
		DrawRow(vis, a, b);
		return;
	}
	// The offsets (-x, y) and (y, x) are at right angles and equally long, so with their sum as
	// the fourth corner they form a square.
	const Corner c[4] = {Project(vis, s, d), Project(vis, s - x, d + y), Project(vis, s + y, d + x),
		Project(vis, s + y - x, d + x + y)};
	for (const Corner &corner : c)
		DrawColumn(vis, corner);
	// The edges go round as 0, 1, 3, 2, since corners 0 and 3 are diagonal to each other.
	DrawRow(vis, c[0], c[1]);
	DrawRow(vis, c[1], c[3]);
	DrawRow(vis, c[3], c[2]);
	DrawRow(vis, c[2], c[0]);
}
