// Patches: pictures stored column by column as runs of opaque pixels (posts).
#pragma once

#include <cstddef>
#include <cstdint>

struct glpicture_t;

// Rotated copies of a patch: slots 1-71 unflipped, angles + 1 to 2 x angles - 1 flipped.
struct rotsprite_t
{
	int32_t angles;
	struct patch_t **patches;
};

struct patch_t
{
	int16_t width, height;
	int16_t leftoffset, topoffset;
	int32_t *columnofs; // each column's offset into columns
	uint8_t *columns;   // the posts of every column
	glpicture_t *hardware;
	void *flats[4]; // 16-bit flats, one per flip variant
	rotsprite_t *rotated;
};

// Makes a patch from a column-post picture of size bytes (8-bit pixels); with
// dest null a new patch (tag 14). A column whose posts would run past the
// picture reads as empty (one warning per picture).
patch_t *Patch_Create(const uint8_t *source, std::size_t size, patch_t *dest);
// The same for posts of pixelbytes bytes per pixel (2 or 4 in 16- and 32-bit pictures).
patch_t *Patch_CreateDepth(const uint8_t *source, std::size_t size, patch_t *dest, std::size_t pixelbytes);
void Patch_Free(patch_t *patch);
void Patch_FreeData(patch_t *patch);
void Patch_FreeTags(int32_t lowtag, int32_t hightag);
bool Patch_WasFreedThisFrame();
void Patch_ResetFreedThisFrame();
// Makes flats[flip & 3]: the patch as a 16-bit flat.
void Patch_GenerateFlat(patch_t *patch, uint8_t flip);
