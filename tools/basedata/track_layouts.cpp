// The first cup's courses after MAP01: three centre lines of different
// shapes. Each starts on its home straight, heading east from the origin,
// with two more points behind the origin on the same straight, so that the
// grid stands on a straight stretch; all run anticlockwise.
#include "basedata/tracks.h"

namespace basedata
{

const std::vector<TrackLayout> &CupTrackLayouts()
{
	static const std::vector<TrackLayout> layouts = {
		// A kidney: long sweepers and one bend that turns the other way round a bay in the island.
		{"COASTBND",
			{{0, 0}, {1400, 0}, {2600, 300}, {3200, 1200}, {2900, 2300}, {2000, 2700}, {1400, 2350}, {700, 2650},
				{-300, 2550}, {-1100, 1900}, {-1450, 800}, {-1150, 150}, {-600, 0}},
			640, {0.2, 0.62}, {0.42}, {{0.85, 0}}, {{0.5, 0.3}}, "WALLBRIK", "WALLSTRP"},
		// A horseshoe: a hairpin dives into the middle of the island and climbs back out.
		{"CANYONHP",
			{{0, 0}, {2400, 0}, {3500, 300}, {3900, 1300}, {3600, 2400}, {2900, 2900}, {2350, 2500}, {2200, 1700},
				{1850, 1300}, {1350, 1300}, {1000, 1700}, {900, 2500}, {200, 2950}, {-600, 2600}, {-1000, 1600},
				{-1100, 700}, {-950, 150}, {-500, 0}},
			640, {0.15, 0.55}, {0.3, 0.75}, {{0.46, 0}}, {{0.9, -0.3}}, "OZSTONE2", "WALLBRIK"},
		// A triangle: three corners of different tightness and a chicane on its long side.
		{"THREECRN",
			{{0, 0}, {1800, 0}, {3300, 100}, {3800, 800}, {3200, 1500}, {2700, 1700}, {2400, 2300}, {1700, 3000},
				{900, 3300}, {200, 2900}, {-900, 1800}, {-1600, 700}, {-1300, 150}, {-700, 0}},
			704, {0.25, 0.7}, {0.5}, {{0.08, 0}, {0.6, 0.2}}, {{0.35, -0.3}}, "WALLSTRP", "OZSTONE2"},
	};
	return layouts;
}

} // namespace basedata
