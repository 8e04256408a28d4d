// The pictures a HUD drawer put in the 2D batch, read back for the HUD tests.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "hwr2/twodee.h"
#include "hwr2/twodee_printer.h"

namespace yrvo::test
{

// The batch's picture quads, in drawing order.
inline std::vector<const hwr2::Draw2dPatchQuad *> BatchQuads()
{
	std::vector<const hwr2::Draw2dPatchQuad *> quads;
	for (const auto &list : g_2d.lists)
		for (const auto &cmd : list.cmds)
			if (const auto *q = std::get_if<hwr2::Draw2dPatchQuad>(&cmd); q && q->patch)
				quads.push_back(q);
	return quads;
}

// What draw put in an emptied batch: "NAME@x,y" for each picture names knows.
template <typename Fn>
std::vector<std::string> DrawnPictures(const std::map<const patch_t *, std::string> &names, Fn draw)
{
	ClearTwodee();
	draw();
	std::vector<std::string> out;
	for (const auto *q : BatchQuads())
		if (auto it = names.find(q->patch); it != names.end())
			out.push_back(fmt::format("{}@{:g},{:g}", it->second, std::min(q->xmin, q->xmax), q->ymin));
	return out;
}

} // namespace yrvo::test
