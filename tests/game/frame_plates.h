// Plates of one colour drawn across the screen (the round-end screens' bands and rows), found in a window's frame
// in 320 x 200 units.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>

#include "game/x_session.h"

// The commonest colour of a run of a row, and its share of the run.
struct RunColour
{
	uint32_t colour = 0;
	double share = 0.0;
};

inline RunColour Dominant(const RgbFrame &frame, int y, int x0, int x1)
{
	std::map<uint32_t, int> counts;
	const int py = y * frame.height / 200;
	const int px0 = x0 * frame.width / 320, px1 = x1 * frame.width / 320;
	for (int px = px0; px < px1; px++)
	{
		const uint8_t *p = frame.at(px, py);
		counts[p[0] << 16 | p[1] << 8 | p[2]]++;
	}
	RunColour best;
	for (const auto &[colour, count] : counts)
		if (count > best.share)
			best = {colour, static_cast<double>(count)};
	best.share /= std::max(1, px1 - px0);
	return best;
}

// A plate drawn over the screen's row y between x0 and x1: the run is one
// colour, unlike the empty stretch between the header and the standings.
inline bool PlateAcross(const RgbFrame &frame, int y, int x0, int x1)
{
	const RunColour plate = Dominant(frame, y, x0, x1), empty = Dominant(frame, 64, x0, x1);
	return plate.share >= 0.9 && plate.colour != empty.colour;
}

// The round-end screens' header band ("R_RTPBR" at (20, 24), 280 x 20), below the header's letters: the tally's
// and the standings' alike.
inline bool ShowsHeaderBand(const RgbFrame &frame)
{
	return !frame.empty() && PlateAcross(frame, 41, 24, 230);
}
