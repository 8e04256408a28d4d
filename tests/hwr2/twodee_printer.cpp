/*
 * Turns recorded 2D batches into text. Both print functions walk lists and commands in stored
 * order and share one formatter per command; they only read the batch, so they can be called
 * before a flush. Optional state such as clip or flip is printed only when set, which keeps the
 * expected text short.
 */
#include "hwr2/twodee_printer.h"

#include <fmt/format.h>

#include "resources/r_patch.h"

namespace yrvo::test
{
namespace
{

// The names are indexed by enumerator value, so their order must follow Draw2dBlend. A value past
// the end prints "?".
const char *BlendName(hwr2::Draw2dBlend blend)
{
	static const char *const names[] = {"alpha", "multiply", "additive", "subtractive", "reversesubtractive", "invert"};
	const auto index = static_cast<std::size_t>(blend);
	return index < std::size(names) ? names[index] : "?";
}

std::string PrintCommand(const hwr2::Draw2dCommand &cmd)
{
	if (const auto *q = std::get_if<hwr2::Draw2dPatchQuad>(&cmd))
	{
		std::string line = fmt::format("quad v{} {} rect {:g} {:g} {:g} {:g} rgba {:g} {:g} {:g} {:g} {}",
			q->first_vertex, q->patch ? fmt::format("patch {}x{}", q->patch->width, q->patch->height) : "untextured",
			q->xmin, q->ymin, q->xmax, q->ymax, q->r, q->g, q->b, q->a, BlendName(q->blend));
		if (q->clip)
			line += fmt::format(" clip {:g} {:g} {:g} {:g}", q->clip_left, q->clip_right, q->clip_top, q->clip_bottom);
		if (q->colormap)
			line += " colormap";
		if (q->flip)
			line += " flip";
		if (q->vflip)
			line += " vflip";
		return line;
	}
	// A command that isn't a quad must be a vertex run; std::get throws for anything else.
	const auto &run = std::get<hwr2::Draw2dVertices>(cmd);
	std::string line = fmt::format("run i{} v{} n{} {}", run.first_index, run.first_vertex, run.elements,
		BlendName(run.blend));
	// -1 marks a run without a flat.
	if (run.flat_lumpnum != -1)
		line += fmt::format(" flat {}", run.flat_lumpnum);
	if (run.lines)
		line += " lines";
	return line;
}

} // namespace

std::string PrintTwodee(const hwr2::Twodee &batch)
{
	std::string text;
	for (std::size_t i = 0; i < batch.lists.size(); i++)
	{
		const hwr2::Draw2dList &list = batch.lists[i];
		text += fmt::format("list {}: {} vertices, {} indices\n", i, list.vertices.size(), list.indices.size());
		for (const hwr2::Draw2dCommand &cmd : list.cmds)
			text += PrintCommand(cmd) + "\n";
	}
	return text;
}

// Leaves out the list headers, so the text doesn't show where one list ends and the next begins.
std::string PrintCommands()
{
	std::string text;
	for (const hwr2::Draw2dList &list : g_2d.lists)
		for (const hwr2::Draw2dCommand &cmd : list.cmds)
			text += PrintCommand(cmd) + "\n";
	return text;
}

void ClearTwodee()
{
	ResetTwodee();
}

} // namespace yrvo::test
