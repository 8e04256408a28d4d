/*
 * Turns a picture's bytes (header, column offsets, columns of posts) into a patch_t with its own
 * copy of the column data, and frees such patches again. Patch_CreateDepth walks each column once,
 * so later readers can follow columnofs to an end byte without knowing the data's size. Flats are
 * made on demand and kept in the patch until Patch_FreeData drops them with the columns, rotations
 * and renderer records. That release also raises a flag, which stays up until
 * Patch_ResetFreedThisFrame.
 */
#include "resources/r_patch.h"

#include <cstring>
#include <vector>

#include "console/console.h"
#include "core/z_zone.h"
#include "resources/r_hooks.h"
#include "resources/r_patchrotation.h"
#include "resources/r_picformats.h"
#include "resources/w_wad.h"
#include "sdl/i_system.h"

namespace
{

bool g_patch_was_freed_this_frame = false;

constexpr std::size_t kHeaderSize = 8;
constexpr uint8_t kColumnEnd = 0xFF;

// The end of the column starting at offset, or 0 when its posts run past size.
std::size_t ColumnEnd(const uint8_t *source, std::size_t size, std::size_t offset, std::size_t pixelbytes)
{
	std::size_t at = offset;
	while (at < size)
	{
		if (source[at] == kColumnEnd)
			return at + 1;
		if (size - at < 3)
			return 0;
		// Four bytes surround a post's pixels: 5 pixels of one byte make a post of 9 bytes.
		const std::size_t post = 4 + source[at + 1] * pixelbytes;
		if (size - at < post)
			return 0;
		at += post;
	}
	// Posts that stop exactly at size with no end byte count as unreadable too.
	return 0;
}

} // namespace

patch_t *Patch_CreateDepth(const uint8_t *source, std::size_t size, patch_t *dest, std::size_t pixelbytes)
{
	patch_t *patch = dest ? dest : static_cast<patch_t *>(Z_Calloc(sizeof(patch_t), ZT_PATCH, nullptr));
	if (!source)
		return patch;
	if (size == 0)
		I_Error("Patch_Create: no source size!");
	const int16_t width = static_cast<int16_t>(source[0] | source[1] << 8);
	const std::size_t columns = width > 0 ? static_cast<std::size_t>(width) : 0;
	const std::size_t table = kHeaderSize + 4 * columns;
	if (size <= table)
		I_Error("Patch_Create: no column data!");

	patch->width = width;
	patch->height = static_cast<int16_t>(source[2] | source[3] << 8);
	patch->leftoffset = static_cast<int16_t>(source[4] | source[5] << 8);
	patch->topoffset = static_cast<int16_t>(source[6] | source[7] << 8);

	// One end byte after the copied data stands for every column that can't be read.
	const std::size_t datasize = size - table;
	patch->columns = static_cast<uint8_t *>(Z_Calloc(datasize + 1, ZT_PATCH_DATA, nullptr));
	std::memcpy(patch->columns, source + table, datasize);
	patch->columns[datasize] = kColumnEnd;
	patch->columnofs = static_cast<int32_t *>(Z_Calloc(4 * columns + 1, ZT_PATCH_DATA, nullptr));
	bool broken = false;
	for (std::size_t x = 0; x < columns; x++)
	{
		const uint8_t *entry = source + kHeaderSize + 4 * x;
		// The top byte is widened before its shift; as an int, 0x80 or more there would turn
		// negative.
		const std::size_t offset = entry[0] | entry[1] << 8 | entry[2] << 16 | static_cast<std::size_t>(entry[3]) << 24;
		const bool readable = offset >= table && offset < size && ColumnEnd(source, size, offset, pixelbytes) != 0;
		// Source offsets count from the picture's start, these from the copied data: with 2
		// columns the table ends at 16, so 20 becomes 4.
		patch->columnofs[x] = static_cast<int32_t>(readable ? offset - table : datasize);
		broken = broken || !readable;
	}
	if (broken)
		CONS_Alert(ALERT_WARNING, "Patch_Create: columns running past the picture's end are left empty\n");
	return patch;
}

patch_t *Patch_Create(const uint8_t *source, std::size_t size, patch_t *dest)
{
	return Patch_CreateDepth(source, size, dest, 1);
}

void Patch_FreeData(patch_t *patch)
{
	// The renderer frees its records with their textures (they go before the patch does).
	if (patch->hardware)
		picture_hooks.free_hardware_patch(patch);
	for (void *&flat : patch->flats)
	{
		Z_Free(flat);
		flat = nullptr;
	}
	RotatedPatch_Free(patch->rotated);
	patch->rotated = nullptr;
	Z_Free(patch->columnofs);
	Z_Free(patch->columns);
	patch->columnofs = nullptr;
	patch->columns = nullptr;
	g_patch_was_freed_this_frame = true;
}

void Patch_Free(patch_t *patch)
{
	// missingpat is kept because other holders may still point to it.
	if (!patch || patch == missingpat)
		return;
	Patch_FreeData(patch);
	Z_Free(patch);
}

// Each block in the tag range is taken for a patch_t, so the range must leave out ZT_PATCH_DATA,
// which tags raw column data.
void Patch_FreeTags(int32_t lowtag, int32_t hightag)
{
	Z_IterateTags(lowtag, hightag, [](void *block) {
		Patch_FreeData(static_cast<patch_t *>(block));
		return true;
	});
}

bool Patch_WasFreedThisFrame()
{
	return g_patch_was_freed_this_frame;
}

void Patch_ResetFreedThisFrame()
{
	g_patch_was_freed_this_frame = false;
}

void Patch_GenerateFlat(patch_t *patch, uint8_t flip)
{
	// The low two bits of flip choose the slot, but the conversion gets the whole value.
	void *&flat = patch->flats[flip & 3];
	if (!flat)
		flat = Picture_Convert(PICFMT_PATCH, patch, PICFMT_FLAT16, 0, nullptr, 0, 0, 0, 0, flip);
}
