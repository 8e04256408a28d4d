// Item capsules: the capsule's tic, its icon, panels and amount digits, and
// the parts' own tic.
#include <cstdint>
#include <vector>

#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_renderflags.h"
#include "playsim/p_user.h"

using namespace behave;

namespace
{

constexpr binangle_t kIconSpin = 0x2D82D82, kPanelSpin = 0xFD27D27D; // about 4 and -4 degrees a tic
// Fixed-point multipliers of the capsule's scale: 1.75 for the icon, about 1.3 for the lower
// panels of a grounded capsule.
constexpr fixed16_t kIconScale = 0x1C000, kGroundPanelScale = 0x14CCC;
constexpr int32_t kPanels = 5;
constexpr uint16_t kCapsuleSapphire = 79;

bool IsInvincibility(const mobj_t *capsule)
{
	return capsule->threshold == KITEM_INVINCIBILITY;
}

// Thresholds outside 1 to 23 become -1, for which AmountShown gives no digits.
int32_t CapsuleItem(const mobj_t *capsule)
{
	return capsule->threshold >= 1 && capsule->threshold <= 23 ? capsule->threshold : -1;
}

// The number the digits show, or -1 for none.
int32_t AmountShown(const mobj_t *capsule, int32_t item)
{
	const int32_t amount = capsule->movecount;
	if (item < 0 || item == KITEM_SPB || (inter_hooks.is_shield_item && inter_hooks.is_shield_item(item)))
		return -1;
	if (item == KITEM_ZEDEROVO)
	{
		const int32_t frame = behave_hooks.zederovo_frame ? behave_hooks.zederovo_frame(amount) : 0;
		// The number appears only when the amount exceeds the frame by more than one: with frame
		// 0, an amount of 2 is shown and 1 is not.
		return amount - 1 > frame ? amount : -1;
	}
	// Shows the worth instead of the count: a movecount of 4 reads 20, or 80 with the strongbox
	// flag. This case has no minimum, so 0 is shown as a digit.
	if (item == KITEM_SUPERRING)
		return amount * ((capsule->flags2 & MF2_STRONGBOX) ? 20 : 5);
	return amount > 1 ? amount : -1;
}

// Hangs a new overlay from before, which is the icon or the previous digit. Target leads back to
// before and before's tracer leads on to the digit, the chain that ShowDigits walks and trims.
mobj_t *NewDigit(mobj_t *before)
{
	mobj_t *digit = P_SpawnMobjFromMobjUnscaled(before, 0, 0, 0, MT_OVERLAY);
	if (Gone(digit))
		return nullptr;
	P_SetTarget2(&digit->target, before);
	P_SetMobjState(digit, S_INVISIBLE);
	if (Gone(digit))
		return nullptr;
	digit->spriteyoffset = 10 * FRACUNIT;
	digit->threshold = 1;
	// The encore view is mirrored, so the digit is flipped to read the right way round.
	if (mobj_hooks.encore && mobj_hooks.encore())
		digit->renderflags ^= RF_HORIZONTALFLIP;
	P_SetTarget2(&before->tracer, digit);
	return digit;
}

// Writes the number from its lowest digit up, reusing overlays already on the tracer chain and
// adding those needed. 125 becomes 5, 2 and 1 at offsets 0, 13 and 26. A negative number skips the
// loop, so every digit is trimmed.
void ShowDigits(mobj_t *icon, int32_t number)
{
	mobj_t *link = icon;
	int32_t position = 0;
	if (number >= 0)
	{
		// The body runs before the test so that 0 still gets one digit.
		do
		{
			mobj_t *digit = !Gone(link->tracer) ? link->tracer : NewDigit(link);
			if (!digit)
				return;
			digit->sprite = SPR_ITMN;
			digit->frame = static_cast<uint32_t>(number % 10) | FF_FULLBRIGHT;
			digit->spritexoffset = position * 13 * FRACUNIT;
			link = digit;
			position++;
			number /= 10;
		} while (number > 0 && position < 12);
	}
	// Digits beyond the number go, with whatever hangs from them.
	mobj_t *rest = link->tracer;
	// Cut the chain first, so the last digit kept does not point at a removed one.
	P_SetTarget2(&link->tracer, static_cast<mobj_t *>(nullptr));
	// The links are collected before the first removal, so removing one cannot break the walk. The
	// icon is spared should the chain lead back to it.
	for (mobj_t *extra : ChainLinks(rest, &mobj_t::tracer))
		if (extra != icon)
			P_RemoveMobj(extra);
}

// The first match wins: a colour in extravalue2 overrides the item's own, and also leaves out the
// half brightness of the ring item. Colour 0 means untinted.
void ColourPanels(mobj_t *capsule)
{
	uint16_t color = 0;
	uint32_t bright = 0;
	if (capsule->extravalue2)
		color = static_cast<uint16_t>(capsule->extravalue2);
	else if (capsule->threshold == KITEM_SUPERRING)
	{
		color = kGold;
		bright = RF_SEMIBRIGHT;
	}
	else if (capsule->args[3] & 2)
		color = kCapsuleSapphire;
	else if (capsule->threshold == KITEM_SPB)
		color = kJet;
	for (mobj_t *panel : ChainLinks(capsule->hnext, &mobj_t::hnext))
	{
		panel->color = color;
		panel->colorized = color != 0;
		panel->renderflags = (panel->renderflags & ~RF_BRIGHTMASK) | bright;
	}
}

mobj_t *NewPart(mobj_t *capsule, int32_t state)
{
	mobj_t *part = P_SpawnMobjFromMobjUnscaled(capsule, 0, 0, 0, MT_ITEMCAPSULE_PART);
	if (Gone(part))
		return nullptr;
	P_SetTarget2(&part->target, capsule);
	// A false result means the state change removed the part, so it must not be used.
	if (!P_SetMobjState(part, state))
		return nullptr;
	return part;
}

} // namespace

void P_RefreshItemCapsuleParts(mobj_t *capsule)
{
	const int32_t item = CapsuleItem(capsule);
	capsule->renderflags &= ~RF_BRIGHTMASK;
	// The colour is left alone here because P_ItemCapsuleThink sets it each tic through the
	// rainbow hook.
	if (IsInvincibility(capsule))
	{
		capsule->renderflags |= RF_FULLBRIGHT;
		capsule->colorized = 1;
	}
	else
	{
		capsule->renderflags |= RF_SEMIBRIGHT;
		capsule->color = 0;
		capsule->colorized = 0;
	}
	ColourPanels(capsule);
	mobj_t *icon = capsule->tracer;
	if (Gone(icon))
		return;
	// The icon remembers the item and amount last shown. P_ItemCapsuleThink compares against these
	// copies to decide when to refresh.
	icon->threshold = capsule->threshold;
	icon->movecount = capsule->movecount;
	if (behave_hooks.item_overlay)
		behave_hooks.item_overlay(icon, item, capsule->movecount & 0xFF);
	ShowDigits(icon, AmountShown(capsule, item));
}

void P_SpawnItemCapsuleParts(mobj_t *capsule)
{
	const bool ground = P_IsObjectOnGround(capsule);
	if (mobj_t *icon = NewPart(capsule, S_ITEMICON))
	{
		icon->movedir = static_cast<int32_t>(kIconSpin);
		icon->extravalue1 = kIconScale;
		// The icon stays upright even on a flipped capsule. MF2_CLASSICPUSH is what tells the part
		// thinker that this part is the icon and not a panel.
		icon->flags2 = (icon->flags2 & ~MF2_OBJECTFLIP) | MF2_CLASSICPUSH;
		icon->eflags &= static_cast<uint16_t>(~MFE_VERTICALFLIP);
		P_SetTarget2(&capsule->tracer, icon);
	}
	mobj_t *last = capsule;
	const int32_t spin = ground ? 0 : static_cast<int32_t>(kPanelSpin);
	for (int32_t k = 0; k < kPanels; k++)
	{
		// A fifth of the full circle per step: k = 1 gives 72 degrees, k = 2 gives 144. The top
		// and bottom panel of a pair share the angle.
		const binangle_t angle = static_cast<binangle_t>(k) * 0x33333333u;
		for (const bool top : {false, true})
		{
			mobj_t *panel = NewPart(capsule,
				top ? S_ITEMCAPSULE_TOP_SIDE
					: (ground ? S_ITEMCAPSULE_BOTTOM_SIDE_GROUND : S_ITEMCAPSULE_BOTTOM_SIDE_AIR));
			if (!panel)
				continue;
			panel->angle = angle;
			panel->movedir = spin;
			// Kept unscaled, since the part thinker multiplies it by the part's current scale. It
			// puts the top panel's upper edge level with the capsule's.
			panel->movefactor = top ? mobjinfo[MT_ITEMCAPSULE].height - mobjinfo[MT_ITEMCAPSULE_PART].height : 0;
			panel->extravalue1 = (!top && ground) ? kGroundPanelScale : 0;
			// Because last moves only after a successful spawn, a panel that failed leaves no gap
			// in the list that ColourPanels follows.
			P_SetTarget2(&last->hnext, panel);
			P_SetTarget2(&panel->hprev, last);
			last = panel;
		}
	}
	// Must come last: it reaches the icon through tracer and the panels through hnext, both filled
	// in above.
	P_RefreshItemCapsuleParts(capsule);
}

void P_ItemCapsuleThink(mobj_t *capsule)
{
	if (!Gone(capsule->target))
	{
		const mobj_t *carrier = capsule->target;
		P_MoveOrigin(capsule, carrier->x + carrier->sprxoff, carrier->y + carrier->spryoff,
			carrier->z + carrier->sprzoff);
	}
	// Grows toward the scale in extravalue1 without overshooting: at 60000 with a goal of 65536
	// and a speed of 8000, the 5536 left is less than a step, so the scale becomes 65536.
	if (capsule->scale < capsule->extravalue1)
	{
		const fixed16_t oldheight = capsule->height;
		const fixed16_t left = capsule->extravalue1 - capsule->scale;
		const fixed16_t scale = left < capsule->scalespeed ? capsule->extravalue1
														   : capsule->scale + capsule->scalespeed;
		capsule->destscale = scale;
		P_SetScale(capsule, scale);
		// Height grows upward from z, so a flipped capsule is lowered by the gain to keep its top
		// in place.
		if (capsule->eflags & MFE_VERTICALFLIP)
			capsule->z -= capsule->height - oldheight;
	}
	// The flag marks that the parts were spawned, so this happens once per capsule. An icon lost
	// later is not replaced here.
	if (!(capsule->flags2 & MF2_JUSTATTACKED))
	{
		capsule->flags2 |= MF2_JUSTATTACKED;
		P_SpawnItemCapsuleParts(capsule);
	}
	mobj_t *icon = capsule->tracer;
	if (Gone(icon))
		return;
	// Only item and amount are compared, so a change to extravalue2 alone does not recolour the
	// panels from here.
	if (capsule->threshold != icon->threshold || capsule->movecount != icon->movecount)
		P_RefreshItemCapsuleParts(capsule);
	if (IsInvincibility(capsule) && !Gone(capsule->tracer))
	{
		if (behave_hooks.rainbow_color)
			capsule->color = behave_hooks.rainbow_color(leveltime);
		const uint32_t frame = behave_hooks.invincibility_frame ? behave_hooks.invincibility_frame() : 0;
		capsule->tracer->frame = frame | FF_FULLBRIGHT | FF_PAPERSPRITE;
	}
}

// Keeps one part in step with its capsule: counts down the fuse, then copies scale, visibility and
// position. A part whose capsule is gone removes itself, so whoever removes a capsule need not
// remove its parts.
void P_ItemCapsulePartThinker(mobj_t *part)
{
	const bool blinking = part->fuse > 0;
	if (part->fuse > 0)
	{
		// Toggled each tic while the fuse runs, which makes the part blink until it is removed at
		// 0.
		part->renderflags ^= RF_DONTDRAW;
		if (--part->fuse == 0)
		{
			P_RemoveMobj(part);
			return;
		}
	}
	mobj_t *capsule = part->target;
	if (Gone(capsule))
	{
		P_RemoveMobj(part);
		return;
	}
	// An extravalue1 of 0 means the capsule's own scale. An icon with 1.75 on a half-size capsule
	// gets 0.875.
	const fixed16_t scale = part->extravalue1 ? FixedMul(capsule->scale, part->extravalue1) : capsule->scale;
	if (part->scale != scale)
	{
		part->destscale = scale;
		P_SetScale(part, scale);
	}
	const bool icon = part->flags2 & MF2_CLASSICPUSH;
	if (icon)
		part->renderflags = (part->renderflags & ~RF_DONTDRAW) | (capsule->renderflags & RF_DONTDRAW);
	else if (behave_hooks.extra_flags_no_z)
	{
		// Debris blinks on its own: the capsule's hiding does not undo the blink.
		const uint32_t hidden = part->renderflags & RF_DONTDRAW;
		behave_hooks.extra_flags_no_z(part, capsule);
		if (blinking)
			part->renderflags = (part->renderflags & ~RF_DONTDRAW) | hidden;
	}
	const fixed16_t lift = FixedMul(part->movefactor, part->scale);
	// When flipped, the lift is measured down from the capsule's top: a capsule 100 high, a part
	// 20 high and a lift of 30 give an offset of 50.
	const fixed16_t h = (part->eflags & MFE_VERTICALFLIP) ? capsule->height - (part->height + lift) : lift;
	// Angles wrap at a full turn, so the large kPanelSpin value acts as a small backward step.
	// Turning comes before the offset below, so that facing and position agree.
	part->angle += static_cast<binangle_t>(part->movedir);
	fixed16_t x = capsule->x + capsule->sprxoff, y = capsule->y + capsule->spryoff;
	if (!icon)
	{
		// A panel sits its own radius away from the centre, a quarter turn from its angle, so
		// spinning it also carries it around the capsule. The icon stays in the middle.
		x += FixedMul(part->radius, Cos(part->angle + ANGLE_90));
		y += FixedMul(part->radius, Sin(part->angle + ANGLE_90));
	}
	const fixed16_t z = capsule->z + capsule->sprzoff + h;
	// Most parts of a capsule at rest stay where they are: no position check then.
	if (x != part->x || y != part->y || z != part->z)
		P_MoveOrigin(part, x, y, z);
}
