/*
 * Keeps one shared list of hidden view angles, sorted by start, and answers whether a span of
 * angles still has a visible part. Adding a span folds in the ranges it overlaps or touches, so a
 * check only has to look for one range that holds the whole span. A span across angle 0 is stored
 * and checked as two halves, one ending at 0xFFFFFFFF and one starting at 0. The list lasts
 * between calls until it is cleared or reset.
 */
#include "hardware/hw_clip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "render/r_main.h"

namespace
{
constexpr binangle_t kFullTurnEnd = 0xFFFFFFFF;
// A vertical aim past 46 degrees keeps every angle.
constexpr int64_t kSteepAim = 46LL * ANG1;

std::vector<glcliprange_t> ranges;

bool CheckRange(binangle_t start, binangle_t end)
{
	// With end at 0 the loop would report a visible span, because even a range starting at 0 meets
	// its start >= end test.
	if (end == 0 && !ranges.empty() && ranges.front().start == 0)
		return false;
	for (const glcliprange_t &range : ranges)
	{
		// The list is sorted, so no later range can cover the span either.
		if (range.start >= end)
			return true;
		if (range.start <= start && range.end >= end)
			return false;
	}
	return true;
}

// start > end: hidden when both (start, the end of the turn) and (0, end) are.
bool CheckAcrossZero(binangle_t start, binangle_t end)
{
	const auto upper = std::find_if(ranges.begin(), ranges.end(),
		[start](const glcliprange_t &r) { return r.start <= start && r.end == kFullTurnEnd; });
	if (upper == ranges.end())
		return true;
	const glcliprange_t &head = ranges.front();
	return !(head.start == 0 && (end == 0 || head.end >= end));
}
} // namespace

void gld_clipper_Clear()
{
	ranges.clear();
}

void gld_clipper_AddClipRange(binangle_t start, binangle_t end)
{
	// Ranges the new one covers go; one that covers it leaves nothing to do.
	for (std::size_t i = 0; i < ranges.size() && ranges[i].start < end;)
	{
		if (start <= ranges[i].start && ranges[i].end <= end)
		{
			ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i));
			continue;
		}
		if (ranges[i].start <= start && end <= ranges[i].end)
			return;
		i++;
	}
	// The first range it reaches widens and absorbs the ones it now touches.
	for (std::size_t i = 0; i < ranges.size() && ranges[i].start <= end; i++)
	{
		if (ranges[i].end < start)
			continue;
		glcliprange_t &range = ranges[i];
		// With 10-20 and 30-40 in the list, adding 20-30 widens the first to 10-30, which then
		// takes in the second and ends as 10-40.
		range.start = std::min(range.start, start);
		range.end = std::max(range.end, end);
		std::size_t j = i + 1;
		for (; j < ranges.size() && ranges[j].start <= range.end; j++)
			range.end = std::max(range.end, ranges[j].end);
		ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i + 1),
			ranges.begin() + static_cast<std::ptrdiff_t>(j));
		return;
	}
	const auto spot = std::find_if(ranges.begin(), ranges.end(),
		[end](const glcliprange_t &r) { return r.start >= end; });
	ranges.insert(spot, {start, end});
}

void gld_clipper_SafeAddClipRange(binangle_t start, binangle_t end)
{
	if (start > end)
	{
		gld_clipper_AddClipRange(start, kFullTurnEnd);
		gld_clipper_AddClipRange(0, end);
	}
	else
		gld_clipper_AddClipRange(start, end);
}

int32_t gld_clipper_SafeCheckRange(binangle_t start, binangle_t end)
{
	return (start > end ? CheckAcrossZero(start, end) : CheckRange(start, end)) ? 1 : 0;
}

const std::vector<glcliprange_t> &gld_clipper_Ranges()
{
	return ranges;
}

binangle_t gld_FrustumAngleFor(float fovdegrees, int32_t aiming)
{
	if (std::llabs(static_cast<long long>(aiming)) > kSteepAim)
		return kFullTurnEnd;
	const float pitch = static_cast<float>(std::min(std::fabs(aiming / 11930465.0), 90.0));
	// A field of view of 90 with a level aim gives 45 * 1.44 + 2 = 66.8, cut to 66 whole degrees.
	const float r = (pitch / 1.9f + 45.0f) * fovdegrees * 48.0f / 33.333324f / 90.0f + 2.0f;
	const int64_t angle = static_cast<int64_t>(static_cast<int32_t>(r)) * ANG1;
	return angle >= 0 && angle < 0x80000000LL ? static_cast<binangle_t>(angle) : kFullTurnEnd;
}

binangle_t gld_FrustumAngle(int32_t aiming)
{
	return gld_FrustumAngleFor(static_cast<float>(R_FOV(viewssnum)) * (1.0f / 65536.0f), aiming);
}

void HWR_ResetClipper()
{
	// clear() would keep the capacity; the swapped temporary takes the storage and frees it.
	std::vector<glcliprange_t>().swap(ranges);
}
