#include "render/r_things.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "console/console.h"
#include "core/z_zone.h"
#include "math/tables.h"
#include "resources/r_spriteinfo.h"
#include "resources/w_wad.h"
#include "core/calltrace.h"

fixed16_t rollcosang[ROTANGLES];
fixed16_t rollsinang[ROTANGLES];

// Single precision, as the tables have always been made.
void R_InitRollTables()
{
	for (int32_t step = 1; step < ROTANGLES; step++)
	{
		const binangle_t angle = FixedAngle((step * ROTANGDIFF) << FRACBITS);
		const float radians = static_cast<float>(-(static_cast<double>(angle) * M_PI / 2147483648.0));
		rollcosang[step] = static_cast<fixed16_t>(std::cos(radians) * 65536.0f);
		rollsinang[step] = static_cast<fixed16_t>(std::sin(radians) * 65536.0f);
	}
}

namespace
{
constexpr int32_t MAXFRAMES = 64;

// The rotation of a rotation character: 0-16, 17 left, 18 right; -1 for none.
int32_t RotationIndex(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'A' && c <= 'G')
		return c - 'A' + 10;
	if (c == 'L')
		return 17;
	if (c == 'R')
		return 18;
	return -1;
}

void Install(spriteframeinfo_t &frame, uint32_t picture, int32_t rotation, bool mirrored)
{
	const auto put = [&](int32_t slot) {
		frame.patchlump[slot] = picture;
		frame.mirrorbits = static_cast<uint16_t>(
			mirrored ? frame.mirrorbits | 1u << slot : frame.mirrorbits & ~(1u << slot));
		frame.rolledpatches[0][slot] = frame.rolledpatches[1][slot] = nullptr;
	};
	if (rotation == 0)
	{
		frame.rotationmode = ROTMODE_SINGLE;
		for (int32_t slot = 0; slot < 16; slot++)
			put(slot);
		return;
	}
	if (rotation >= 17)
	{
		const bool left = rotation == 17;
		frame.rotationmode = static_cast<uint8_t>(
			(frame.rotationmode == ROTMODE_NONE ? 0 : frame.rotationmode & ROTMODE_LEFTRIGHT) |
			(left ? ROTMODE_LEFT : ROTMODE_RIGHT));
		for (int32_t slot = 0; slot < 16; slot++)
			if (((slot & 7) < 4) == left)
				put(slot);
		return;
	}
	const int32_t slot = rotation - 1;
	frame.rotationmode = slot > 7 ? ROTMODE_SIXTEEN : ROTMODE_EIGHT;
	put(slot);
}
} // namespace

// Stand-in: the real reader also measures each picture for the sprite cache,
// reports overlapping rotations and refuses frames with missing pictures or
// rotations; this one records from the lump names which frames and
// directions each sprite has.
bool R_AddSingleSpriteDef(const char *name, spritedefinition_t *definition, uint16_t wadnum, uint16_t startlump,
	uint16_t endlump)
{
	spriteframeinfo_t sprtemp[MAXFRAMES];
	std::memset(sprtemp, 0xFF, sizeof sprtemp);
	int32_t maxframe = -1;
	if (definition->numframes)
	{
		std::memcpy(sprtemp, definition->framelist, definition->numframes * sizeof *sprtemp);
		maxframe = static_cast<int32_t>(definition->numframes) - 1;
	}
	if (wadnum >= numwadfiles || !wadfiles[wadnum])
		return false;
	const uint16_t end = std::min(endlump, wadfiles[wadnum]->numlumps);
	int32_t installed = 0;
	for (uint16_t lump = startlump; lump < end; lump++)
	{
		const char *lumpname = wadfiles[wadnum]->lumps[lump].name;
		if (std::strncmp(lumpname, name, 4) != 0)
			continue;
		const int32_t frame = R_SpriteFrameNumber(lumpname[4]);
		const int32_t rotation = RotationIndex(lumpname[5]);
		if (frame < 0 || rotation < 0)
		{
			CONS_Alert(ALERT_WARNING, "Bad sprite name: %s\n", lumpname);
			continue;
		}
		if (W_LumpLengthPwad(wadnum, lump) <= 8)
			continue;
		const uint32_t picture = static_cast<uint32_t>(wadnum) << 16 | lump;
		Install(sprtemp[frame], picture, rotation, false);
		maxframe = std::max(maxframe, frame);
		if (lumpname[6])
		{
			const int32_t frame2 = R_SpriteFrameNumber(lumpname[6]);
			const int32_t rotation2 = RotationIndex(lumpname[7]);
			if (frame2 < 0 || rotation2 < 0)
				CONS_Alert(ALERT_WARNING, "Bad sprite name: %s\n", lumpname);
			else
			{
				Install(sprtemp[frame2], picture, rotation2, true);
				maxframe = std::max(maxframe, frame2);
			}
		}
		installed++;
	}
	if (maxframe < 0 || installed == 0)
		return false;
	const uint64_t numframes = static_cast<uint64_t>(maxframe) + 1;
	if (definition->numframes < numframes)
	{
		Z_Free(definition->framelist);
		definition->framelist = static_cast<spriteframeinfo_t *>(
			Z_Malloc(numframes * sizeof *sprtemp, ZT_STATIC, nullptr));
	}
	definition->numframes = numframes;
	std::memcpy(definition->framelist, sprtemp, numframes * sizeof *sprtemp);
	return true;
}

void R_FreeSpriteDef(spritedefinition_t *definition)
{
	Z_Free(definition->framelist);
	definition->framelist = nullptr;
	definition->numframes = 0;
}

// Stand-in: the real one collects the frames and rotations of every sprite
// the file brings.
void R_AddSpriteDefs(uint16_t)
{
	CallTrace_Note("R_AddSpriteDefs");
}

// Stand-in: draw nodes do not exist yet.
void R_InitDrawNodes()
{
	CallTrace_Note("R_InitDrawNodes");
}

// Stand-in: the real one builds the sprite definitions of every loaded archive; this one only notes the call.
void R_InitSprites()
{
	CallTrace_Note("R_InitSprites");
}

std::size_t visspritecount;

// Stand-in: sprites are not projected yet; the view has none.
void R_ClearSprites()
{
	visspritecount = 0;
}

// Stand-in: the real one projects the sector's objects as sprites.
void R_AddSprites(sector_t *, int32_t) {}

// Stand-in: the real one projects the weather's objects near the view.
void R_AddPrecipitationSprites() {}

// Stand-in: the real one clips the pass's sprites by its draw segments.
void R_ClipSprites(std::size_t, portalwindow_t *) {}

// Stand-in: the real one draws sprites, masked middles and 3D-floor sides
// back to front; this one notes the call with the number of passes.
void R_DrawMasked(maskcount_t *, int32_t nummasks)
{
	CallTrace_Note("R_DrawMasked", "%d", nummasks);
}
