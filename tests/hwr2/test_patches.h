// Pictures for the 2D renderer's tests, drawn as rows of text: '.' is a
// transparent pixel, any other character the palette index of its code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fixtures/picture_builder.h"
#include "resources/r_patch.h"

namespace yrvo::hwr2::test
{

struct PatchFree
{
	void operator()(patch_t *patch) const { Patch_Free(patch); }
};
using PatchPtr = std::unique_ptr<patch_t, PatchFree>;

inline PatchPtr MakePatch(const std::vector<std::string> &rows)
{
	fixtures::IndexedPicture picture;
	picture.height = static_cast<int32_t>(rows.size());
	picture.width = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
	for (const std::string &row : rows)
		for (char c : row)
			picture.pixels.push_back(c == '.' ? int16_t{-1} : static_cast<int16_t>(static_cast<uint8_t>(c)));
	const fixtures::Bytes lump = fixtures::PatchLump(picture);
	return PatchPtr(Patch_Create(lump.data(), lump.size(), nullptr));
}

// A w × h picture of one index everywhere.
inline PatchPtr SolidPatch(int w, int h, char index = 'A')
{
	return MakePatch(
		std::vector<std::string>(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), index)));
}

} // namespace yrvo::hwr2::test
