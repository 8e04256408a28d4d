// The highlight categories' table, shared by the command and its listing.
#pragma once

#include <cstdint>

namespace yrvo::r_debug::detail
{

struct highlight_option_t
{
	uint8_t colour;
	const char *keyword;
	const char *description;
};

inline constexpr highlight_option_t kHighlightOptions[] = {
	{150, "planes", "Sector floor/ceiling"},
	{73, "fofplanes", "FOF top/bottom"},
	{182, "fofsides", "FOF sides"},
	{122, "midtextures", "Two-sided midtexture"},
	{201, "walls", "Sector upper/lower texture, one-sided midtexture"},
	{35, "sprites", "Sprites"},
	{15, "sky", "Sky texture"},
};

} // namespace yrvo::r_debug::detail
