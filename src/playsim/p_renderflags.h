// How an object is drawn: the render flags of an object (renderflags) and the
// bits of a state's frame that the sprite drawers read.
#pragma once

#include <cstdint>

inline constexpr uint32_t RF_HORIZONTALFLIP = 0x1, RF_VERTICALFLIP = 0x2, RF_ABSOLUTEOFFSETS = 0x4,
						  RF_FLIPOFFSETS = 0x8, RF_NOSPLATROLLANGLE = 0x80, RF_BRIGHTMASK = 0x300,
						  RF_FULLBRIGHT = 0x100, RF_FULLDARK = 0x200, RF_SEMIBRIGHT = 0x300, RF_NOCOLORMAPS = 0x400,
						  RF_ALWAYSONTOP = 0x800, RF_PAPERSPRITE = 0x1000, RF_FLOORSPRITE = 0x2000,
						  RF_SHADOWDRAW = 0x4000, RF_SHADOWEFFECTS = 0x8000, RF_ABSOLUTELIGHTLEVEL = 0x10000,
						  RF_HIDEINSKYBOX = 0x40000, RF_DONTDRAWP1 = 0x100000, RF_BLENDMASK = 0x7000000,
						  RF_BLENDSHIFT = 24;
// The blend fields of the render flags and of a frame hold the blending style
// less one (0: none), so additive is 1 in each.
inline constexpr uint32_t RF_ADD = 0x1000000, FF_ADD = 0x1000;
inline constexpr uint32_t FF_BLENDMASK = 0x7000, FF_BLENDSHIFT = 12, FF_TRANSMASK = 0xF0000, FF_TRANSSHIFT = 16,
						  FF_FULLDARK = 0x200000, FF_SEMIBRIGHT = 0x300000, FF_PAPERSPRITE = 0x400000,
						  FF_FLOORSPRITE = 0x800000, FF_HORIZONTALFLIP = 0x2000000;
