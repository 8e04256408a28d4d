#include "basedata/art_karts.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace basedata
{

namespace
{

struct Vec
{
	double x, y, z;
};
Vec operator+(Vec a, Vec b)
{
	return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator-(Vec a, Vec b)
{
	return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(Vec a, double s)
{
	return {a.x * s, a.y * s, a.z * s};
}
double Dot(Vec a, Vec b)
{
	return a.x * b.x + a.y * b.y + a.z * b.z;
}

constexpr int kRecolour = kRecolourStart / kRampLength;

// The kart's parts in model units: x forward, y to its left, z up, the
// ground at z 0. A part is a box (corners lo, hi) or a ball (centre lo,
// radius hi.x), one ramp each; ramp 0 with dark set is the greys' dark end.
struct Part
{
	bool ball;
	Vec lo, hi;
	int ramp;
	int base_shade; // added to the light's shade: darker materials
	bool wheel;
};

std::vector<Part> KartParts(const CharacterLook &look)
{
	std::vector<Part> parts = {
		{false, {-13, -8, 3}, {12, 8, 9}, kRecolour, 0, false}, // the body
		{false, {10, -5, 3}, {18, 5, 7}, kRecolour, 1, false},  // the nose
		{false, {-19, -7, 4}, {-13, 7, 11}, 0, 6, false},       // the engine
		{false, {-20, -9, 10}, {-17, 9, 12}, 0, 8, false},      // the spoiler
		{false, {-11, -5, 9}, {-5, 5, 15}, 0, 9, false},        // the seat
		{false, {-7, -5, 9}, {-1, 5, 19}, kRecolour, 2, false}, // the driver's suit
		{false, {1, -3, 12}, {3, 3, 15}, 0, 10, false},         // the steering wheel
		{false, {6, -13, 0}, {14, -8, 7}, 0, 11, true},         // the wheels
		{false, {6, 8, 0}, {14, 13, 7}, 0, 11, true},
		{false, {-17, -14, 0}, {-8, -8, 8}, 0, 11, true},
		{false, {-17, 8, 0}, {-8, 14, 8}, 0, 11, true},
		{true, {-4, 0, 24}, {6, 0, 0}, look.skin_ramp, 0, false}, // the head
		{true, {1.4, -2.2, 25}, {1.3, 0, 0}, 0, 14, false},       // the eyes
		{true, {1.4, 2.2, 25}, {1.3, 0, 0}, 0, 14, false},
	};
	using Crown = CharacterLook::Crown;
	const int hair = look.hair_ramp;
	switch (look.crown)
	{
	case Crown::kHair: parts.push_back({true, {-5.5, 0, 26}, {5.6, 0, 0}, hair, 0, false}); break;
	case Crown::kEars:
		parts.push_back({true, {-5.5, 0, 26}, {5.4, 0, 0}, hair, 0, false});
		parts.push_back({true, {-5, -4, 31}, {2.5, 0, 0}, hair, 1, false});
		parts.push_back({true, {-5, 4, 31}, {2.5, 0, 0}, hair, 1, false});
		break;
	case Crown::kSpikes:
		parts.push_back({true, {-5.5, 0, 26}, {5.5, 0, 0}, hair, 0, false});
		for (int i = 0; i < 3; i++)
			parts.push_back({true, {-10.0 - i * 2, 0, 28.0 - i * 2}, {3.0 - i * 0.5, 0, 0}, hair, 1, false});
		break;
	case Crown::kHelmet:
		parts.push_back({true, {-4, 0, 24.5}, {7, 0, 0}, hair, 0, false});
		parts.push_back({false, {2, -4, 22}, {4, 4, 26}, 0, 12, false}); // the visor
		break;
	case Crown::kHat:
		parts.push_back({true, {-5, 0, 26}, {5.5, 0, 0}, 0, 3, false});
		parts.push_back({false, {-11, -8, 28}, {3, 8, 29}, hair, 1, false}); // the brim
		parts.push_back({false, {-8, -5, 29}, {0, 5, 35}, hair, 0, false});  // the crown
		break;
	}
	return parts;
}

struct Hit
{
	double t;
	Vec normal;
	const Part *part;
	Vec point;
};

std::optional<Hit> Intersect(const Part &part, Vec origin, Vec dir)
{
	if (part.ball)
	{
		const Vec oc = origin - part.lo;
		const double r = part.hi.x, b = Dot(oc, dir), c = Dot(oc, oc) - r * r, disc = b * b - c;
		if (disc < 0)
			return std::nullopt;
		const double t = -b - std::sqrt(disc);
		const Vec point = origin + dir * t;
		return Hit{t, (point - part.lo) * (1 / r), &part, point};
	}
	double tmin = -std::numeric_limits<double>::infinity(), tmax = std::numeric_limits<double>::infinity();
	Vec normal{0, 0, 0};
	const double o[3] = {origin.x, origin.y, origin.z}, d[3] = {dir.x, dir.y, dir.z};
	const double lo[3] = {part.lo.x, part.lo.y, part.lo.z}, hi[3] = {part.hi.x, part.hi.y, part.hi.z};
	for (int axis = 0; axis < 3; axis++)
	{
		if (std::abs(d[axis]) < 1e-9)
		{
			if (o[axis] < lo[axis] || o[axis] > hi[axis])
				return std::nullopt;
			continue;
		}
		double t1 = (lo[axis] - o[axis]) / d[axis], t2 = (hi[axis] - o[axis]) / d[axis];
		const double sign = t1 < t2 ? -1 : 1;
		if (t1 > t2)
			std::swap(t1, t2);
		if (t1 > tmin)
		{
			tmin = t1;
			normal = {axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0};
		}
		tmax = std::min(tmax, t2);
		if (tmin > tmax)
			return std::nullopt;
	}
	return Hit{tmin, normal, &part, origin + dir * tmin};
}

// The picture of parts seen from view angle (radians, 0 the kart's front),
// rolled by roll radians, scale pixels per model unit, with model point
// centre at the picture's pixel (cx, cy).
IndexedPicture Render(const std::vector<Part> &parts, int width, int height, double view, double roll, double scale,
	Vec centre, int cx, int cy, int frame)
{
	// Camera axes in model space: the camera looks down at the kart by a
	// fifth of a right angle from the side view.
	const double elevation = 0.35;
	const Vec toward{std::cos(view), std::sin(view), 0}; // from the kart to the camera, level
	const Vec right{-toward.y, toward.x, 0};
	const Vec up = Vec{0, 0, std::cos(elevation)} - toward * std::sin(elevation);
	const Vec forward = toward * -std::cos(elevation) - Vec{0, 0, std::sin(elevation)};
	// Lit from the camera's upper left.
	Vec light = up * 0.6 + toward * 0.6 - right * 0.5;
	light = light * (1 / std::sqrt(Dot(light, light)));
	IndexedPicture picture = Blank(width, height);
	const double cr = std::cos(roll), sr = std::sin(roll);
	for (int py = 0; py < height; py++)
		for (int px = 0; px < width; px++)
		{
			const double sx = (px + 0.5 - cx) / scale, sy = (cy - py - 0.5) / scale;
			Vec origin = centre + right * sx + up * sy - forward * 100;
			Vec dir = forward;
			// The roll turns the kart about its length: turn the ray the other way.
			origin = {origin.x, origin.y * cr + (origin.z - 8) * sr, -origin.y * sr + (origin.z - 8) * cr + 8};
			dir = {dir.x, dir.y * cr + dir.z * sr, -dir.y * sr + dir.z * cr};
			std::optional<Hit> best;
			for (const Part &part : parts)
				if (auto hit = Intersect(part, origin, dir); hit && hit->t > 0 && (!best || hit->t < best->t))
					best = hit;
			if (!best)
				continue;
			Vec n = best->normal;
			n = {n.x, n.y * cr - n.z * sr, n.y * sr + n.z * cr};
			const double lit = std::clamp(Dot(n, light), 0.0, 1.0);
			int shade = best->part->base_shade + static_cast<int>((1 - lit) * 9 + 0.5) + 1;
			// The tyres' tread turns with the frame.
			if (best->part->wheel && (static_cast<int>(std::floor(best->point.x + best->point.z)) + frame) % 3 == 0)
				shade -= 3;
			picture.at(px, py) = Shade(best->part->ramp, std::clamp(shade, 0, 15));
		}
	// A dark outline keeps the silhouette readable on any road.
	const IndexedPicture before = picture;
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			if (before.at(x, y) < 0)
				for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
				{
					const int nx = x + dx, ny = y + dy;
					if (nx >= 0 && ny >= 0 && nx < width && ny < height && before.at(nx, ny) >= 0)
						picture.at(x, y) = Shade(0, 15);
				}
	return picture;
}

} // namespace

const std::vector<CharacterLook> &Characters()
{
	using Crown = CharacterLook::Crown;
	static const std::vector<CharacterLook> kCharacters = {
		{"bolzan", 14, 15, Crown::kSpikes},
		{"tinvarro", 3, 15, Crown::kEars},
		{"quenna", 12, 15, Crown::kHair},
		{"moribel", 0, 15, Crown::kHelmet},
		{"dastrum", 5, 14, Crown::kHat},
	};
	return kCharacters;
}

IndexedPicture KartPicture(const CharacterLook &look, int rotation, int lean, int frame)
{
	constexpr double kEighth = 3.14159265358979 / 4;
	const int width = 56, height = 48;
	// Rotation 3 shows the kart's side with its nose to the picture's right.
	IndexedPicture picture = Render(KartParts(look), width, height, -(rotation - 1) * kEighth, lean * 0.25, 1.0,
		{0, 0, 0}, width / 2, height - 6, frame);
	picture.leftoffset = width / 2;
	picture.topoffset = height - 4;
	return picture;
}

IndexedPicture Portrait(const CharacterLook &look, int size)
{
	// A three-quarter view of the head, framed by the portrait.
	const double scale = size / 18.0;
	IndexedPicture face = Render(KartParts(look), size, size, 0.4, 0, scale, {-4, 0, 26}, size / 2, size / 2, 0);
	IndexedPicture framed = Plate(size, size, 0, 13);
	for (std::size_t i = 0; i < face.pixels.size(); i++)
		if (face.pixels[i] >= 0)
			framed.pixels[i] = face.pixels[i];
	return framed;
}

void AddSkinSprites(yrvo::fixtures::Pk3Builder &pk3, const std::string &folder, const CharacterLook &look,
	uint16_t method)
{
	const struct
	{
		const char *prefix;
		int lean;
	} sets[] = {{"STIN", 0}, {"STIL", -1}, {"STIR", 1}};
	// One frame a set: the kart states step through a set's frames, and that
	// step is part of the world every machine keeps alike.
	for (const auto &set : sets)
		for (int rotation = 1; rotation <= 8; rotation++)
			pk3.File(folder + set.prefix + "A" + std::to_string(rotation),
				yrvo::fixtures::PatchLump(KartPicture(look, rotation, set.lean, 0)), method);
	const struct
	{
		const char *name;
		int size;
	} faces[] = {{"XTRAA0", 16}, {"XTRAB0", 32}, {"XTRAC0", 12}};
	for (const auto &face : faces)
		pk3.File(folder + face.name, yrvo::fixtures::PatchLump(Portrait(look, face.size)), method);
}

} // namespace basedata
