// What the column and span drawers share: wrapping texture positions, and the
// perspective stepping of sloped rows (the drawer benchmark uses it too).
#pragma once

#include <cstdint>

#include "render/r_draw.h"
#include "render/r_main.h"

namespace yrvo::draw
{

// The floor modulo: a position brought into 0..size-1.
inline int64_t WrapPosition(int64_t position, int64_t size)
{
	const int64_t rest = position % size;
	return rest < 0 ? rest + size : rest;
}

// A position that was in 0..size-1 before one step, back in range: one
// addition or subtraction for a step smaller than the size.
inline int64_t StepIntoRange(int64_t position, int64_t size)
{
	if (position >= size)
		position -= size;
	else if (position < 0)
		position += size;
	return position >= 0 && position < size ? position : WrapPosition(position, size);
}

// How many more steps keep a position of 0..size-1 inside that range.
inline int64_t StepsInRange(int64_t position, int64_t step, int64_t size)
{
	if (step > 0)
		return (size - 1 - position) / step;
	if (step < 0)
		return position / -step;
	return INT64_MAX;
}

// The low 32 bits of a value truncated to a 64-bit integer; an infinite,
// undefined or out-of-range value converts to the most negative one, whose
// low bits are 0.
inline uint32_t TruncToU32(double value)
{
	if (!(value >= -0x1p63 && value < 0x1p63))
		return 0;
	return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(value)));
}

// The pixels of a sloped row from x1 to x2: pixel(u, v, i) for the i-th
// pixel, u and v its texture position (the source's form: packed for
// power-of-two sources, 16.16 otherwise). The position is divided out once
// every 16 pixels and stepped linearly in between; the last pixel of a group
// lies one step short of the group's end position.
template <typename Pixel>
inline void StepSlopedRow(const drawspandata_t *ds, Pixel &&pixel)
{
	const auto dx = static_cast<float>(ds->x1 - centerx);
	const auto dy = static_cast<float>(centery - ds->y);
	double iz = ds->sz.x * dx + ds->sz.y * dy + ds->sz.z;
	double uz = ds->su.x * dx + ds->su.y * dy + ds->su.z;
	double vz = ds->sv.x * dx + ds->sv.y * dy + ds->sv.z;
	double startu = uz * (1.0 / iz);
	double startv = vz * (1.0 / iz);
	const double izstep = ds->sz.x * 16.0f;
	const double uzstep = ds->su.x * 16.0f;
	const double vzstep = ds->sv.x * 16.0f;

	int32_t width = ds->x2 - ds->x1 + 1;
	int32_t i = 0;
	for (; width >= 16; width -= 16)
	{
		uz += uzstep;
		vz += vzstep;
		iz += izstep;
		const double endz = 1.0 / iz;
		const double endu = uz * endz;
		const double endv = vz * endz;
		const uint32_t ustep = TruncToU32((endu - startu) * 0.0625);
		const uint32_t vstep = TruncToU32((endv - startv) * 0.0625);
		uint32_t u = TruncToU32(startu);
		uint32_t v = TruncToU32(startv);
		for (int32_t k = 0; k < 16; k++, i++, u += ustep, v += vstep)
			pixel(u, v, i);
		startu = endu;
		startv = endv;
	}
	if (width == 1)
		pixel(TruncToU32(startu), TruncToU32(startv), i);
	else if (width > 1)
	{
		const double endz = 1.0 / (iz + static_cast<double>(ds->sz.x) * width);
		const double endu = endz * (uz + static_cast<double>(ds->su.x) * width);
		const double endv = endz * (vz + static_cast<double>(ds->sv.x) * width);
		const double share = 1.0 / width;
		const uint32_t ustep = TruncToU32((endu - startu) * share);
		const uint32_t vstep = TruncToU32((endv - startv) * share);
		uint32_t u = TruncToU32(startu);
		uint32_t v = TruncToU32(startv);
		for (; width > 0; width--, i++, u += ustep, v += vstep)
			pixel(u, v, i);
	}
}

// Divides in hardware. A precomputed divider (libdivide's) was measured slower
// than the processor's division in the sloped row's loop, so the drawers use this.
struct HardwareDivider
{
	uint32_t divisor;
	explicit HardwareDivider(uint32_t d) : divisor(d) {}
	friend uint32_t operator/(uint32_t n, const HardwareDivider &d) { return n / d.divisor; }
};

// The texel index of a 16.16 position on a source of any size, each axis
// wrapped by floor modulo. Divider divides an unsigned 32-bit value by one
// side.
template <typename Divider>
struct AnySizeIndex
{
	Divider columns, rows;
	uint32_t width, height;

	AnySizeIndex(uint32_t w, uint32_t h) : columns(w), rows(h), width(w), height(h) {}

	static uint32_t Wrap(int32_t c, const Divider &divider, uint32_t size)
	{
		if (c >= 0)
			return static_cast<uint32_t>(c) - static_cast<uint32_t>(c) / divider * size;
		return static_cast<uint32_t>(c) + (static_cast<uint32_t>(-c - 1) / divider + 1) * size;
	}
	uint32_t operator()(uint32_t u, uint32_t v) const
	{
		const uint32_t column = Wrap(static_cast<int32_t>(u) >> 16, columns, width);
		const uint32_t row = Wrap(static_cast<int32_t>(v) >> 16, rows, height);
		return row * width + column;
	}
};

} // namespace yrvo::draw
