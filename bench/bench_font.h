// A font of 8 x 8 glyphs for every code from 22 to 126, for the benchmarks that
// draw text without the base archives: v_hooks.font = BenchFont.
#pragma once

#include <cstdint>
#include <vector>

#include "resources/r_patch.h"
#include "screen/v_video.h"

inline const font_t *BenchFont(int32_t)
{
	struct Glyphs
	{
		std::vector<patch_t> glyphs = std::vector<patch_t>(105);
		std::vector<patch_t *> table;
		font_t font = {};
		Glyphs()
		{
			for (patch_t &glyph : glyphs)
			{
				glyph.width = 8;
				glyph.height = 8;
				table.push_back(&glyph);
			}
			font = {table.data(), 22, 105};
		}
	};
	static Glyphs glyphs;
	return &glyphs.font;
}
