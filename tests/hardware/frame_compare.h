// Two frames of the same view compared as a person would: their geometry as
// edge maps (Sobel on luminance), each frame's edges looked for in the other
// within a small distance, and their colour after a box blur, so that a
// texel's worth of sampling difference does not count. Pixels under a mask
// (such as objects one of the frames does not draw) are left out.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "game/game_process.h"
#include "game/x_session.h"

namespace yrvo::test::framecompare
{

using Mask = std::vector<bool>;

inline std::size_t Index(const RgbFrame &frame, int x, int y)
{
	return static_cast<std::size_t>(y) * frame.width + x;
}

// Two captures of a still view: at most one pixel in a hundred changed (the
// karts' idle frames may turn).
inline bool FewPixelsDiffer(const RgbFrame &a, const RgbFrame &b)
{
	if (a.rgb.size() != b.rgb.size() || a.rgb.empty())
		return false;
	std::size_t changed = 0;
	for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3)
		changed += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
	return changed * 100 <= a.rgb.size() / 3;
}

// The window's view once two captures a second apart agree (the intro's camera may still move on a loaded
// machine), after at most ten seconds the last capture.
inline RgbFrame SettledView(XSession &x, unsigned long window,
	std::chrono::steady_clock::duration apart = std::chrono::seconds(1))
{
	using namespace std::chrono_literals;
	RgbFrame frame = x.Capture(window);
	for (int tries = 0; tries < 10; tries++)
	{
		std::this_thread::sleep_for(Scaled(apart));
		RgbFrame next = x.Capture(window);
		const bool settled = FewPixelsDiffer(next, frame);
		frame = std::move(next);
		if (settled)
			break;
	}
	return frame;
}

// Pixels whose three channels add up to more than 24: drawn, not the dark of an empty or unhighlighted spot.
inline Mask Lit(const RgbFrame &frame)
{
	Mask mask(static_cast<std::size_t>(frame.width) * frame.height);
	for (int y = 0; y < frame.height; y++)
		for (int x = 0; x < frame.width; x++)
		{
			const uint8_t *p = frame.at(x, y);
			mask[Index(frame, x, y)] = p[0] + p[1] + p[2] > 24;
		}
	return mask;
}

// The mask grown (or, with grow false, shrunk) by radius pixels in every direction.
inline Mask Dilated(const Mask &mask, int width, int height, int radius, bool grow = true)
{
	Mask out(mask.size(), !grow);
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
		{
			bool any = false;
			for (int dy = -radius; dy <= radius && !any; dy++)
				for (int dx = -radius; dx <= radius && !any; dx++)
				{
					const int sx = x + dx, sy = y + dy;
					const bool inside = sx >= 0 && sy >= 0 && sx < width && sy < height;
					const bool set = inside ? mask[static_cast<std::size_t>(sy) * width + sx] : false;
					any = grow ? set : !set;
				}
			out[static_cast<std::size_t>(y) * width + x] = grow ? any : !any;
		}
	return out;
}

// The edge threshold of the geometry, above the floors' texel noise: neighbouring texels up to 40 levels apart give
// a Sobel length up to 160, and the software mode's palette rounds them a few levels either way.
constexpr double kGeometryEdge = 160.0;

// Sobel on luminance; a pixel is an edge when the gradient's length passes threshold.
inline Mask Edges(const RgbFrame &frame, double threshold = 128.0)
{
	std::vector<double> lum(static_cast<std::size_t>(frame.width) * frame.height);
	for (int y = 0; y < frame.height; y++)
		for (int x = 0; x < frame.width; x++)
		{
			const uint8_t *p = frame.at(x, y);
			lum[Index(frame, x, y)] = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
		}
	Mask edges(lum.size(), false);
	auto at = [&](int x, int y) {
		x = std::clamp(x, 0, frame.width - 1);
		y = std::clamp(y, 0, frame.height - 1);
		return lum[Index(frame, x, y)];
	};
	for (int y = 0; y < frame.height; y++)
		for (int x = 0; x < frame.width; x++)
		{
			const double gx = at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1) - at(x - 1, y - 1) -
				2 * at(x - 1, y) - at(x - 1, y + 1);
			const double gy = at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1) - at(x - 1, y - 1) -
				2 * at(x, y - 1) - at(x + 1, y - 1);
			edges[Index(frame, x, y)] = std::hypot(gx, gy) > threshold;
		}
	return edges;
}

// The share of a's edge pixels (outside skip) with an edge of b within radius pixels.
inline double EdgesFound(const Mask &a, const Mask &b, const Mask &skip, int width, int height, int radius = 2)
{
	const Mask near = Dilated(b, width, height, radius);
	std::size_t total = 0, found = 0;
	for (std::size_t i = 0; i < a.size(); i++)
		if (a[i] && !skip[i])
		{
			total++;
			found += near[i];
		}
	return total ? static_cast<double>(found) / static_cast<double>(total) : 1.0;
}

// The frame after a box blur of (2 radius + 1) pixels square, edges clamped.
inline RgbFrame Blurred(const RgbFrame &frame, int radius = 2)
{
	RgbFrame out = frame;
	for (int y = 0; y < frame.height; y++)
		for (int x = 0; x < frame.width; x++)
		{
			int sum[3] = {0, 0, 0}, count = 0;
			for (int dy = -radius; dy <= radius; dy++)
				for (int dx = -radius; dx <= radius; dx++)
				{
					const int sx = std::clamp(x + dx, 0, frame.width - 1), sy = std::clamp(y + dy, 0, frame.height - 1);
					const uint8_t *p = frame.at(sx, sy);
					for (int c = 0; c < 3; c++)
						sum[c] += p[c];
					count++;
				}
			for (int c = 0; c < 3; c++)
				out.rgb[Index(frame, x, y) * 3 + c] = static_cast<uint8_t>(sum[c] / count);
		}
	return out;
}

struct ColourDifference
{
	double mean[3] = {0, 0, 0}; // per channel, over the compared pixels
	double within = 1.0;        // the share whose three channels all lie within the tolerance
	double Worst() const { return std::max({mean[0], mean[1], mean[2]}); }
};

// The difference of two (blurred) frames over the pixels in keep.
inline ColourDifference Difference(const RgbFrame &a, const RgbFrame &b, const Mask &keep, int tolerance = 32)
{
	ColourDifference d;
	double sums[3] = {0, 0, 0};
	std::size_t count = 0, close = 0;
	for (std::size_t i = 0; i < keep.size(); i++)
		if (keep[i])
		{
			bool near = true;
			for (int c = 0; c < 3; c++)
			{
				const int diff = std::abs(a.rgb[i * 3 + c] - b.rgb[i * 3 + c]);
				sums[c] += diff;
				near = near && diff <= tolerance;
			}
			count++;
			close += near;
		}
	if (!count)
		return d;
	for (int c = 0; c < 3; c++)
		d.mean[c] = sums[c] / static_cast<double>(count);
	d.within = static_cast<double>(close) / static_cast<double>(count);
	return d;
}

// The absolute difference of two frames, brightened four times, for a person to look at.
inline RgbFrame DifferenceFrame(const RgbFrame &a, const RgbFrame &b)
{
	RgbFrame out = a;
	for (std::size_t i = 0; i < out.rgb.size() && i < b.rgb.size(); i++)
		out.rgb[i] = static_cast<uint8_t>(std::min(255, 4 * std::abs(a.rgb[i] - b.rgb[i])));
	return out;
}

inline std::size_t Count(const Mask &mask)
{
	return static_cast<std::size_t>(std::count(mask.begin(), mask.end(), true));
}

} // namespace yrvo::test::framecompare
