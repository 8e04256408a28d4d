// A driver table that records its calls instead of drawing: the renderer's
// CPU-side tests install it, act, and read what reached the driver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hardware/hw_drv.h"

namespace yrvo::test
{

struct DriverCall
{
	std::string name;
	std::vector<long long> values; // integer arguments in order (DrawModel: frame, next frame, the two flips)
	std::string text;              // a text argument (LoadCustomShader)
	// DrawPolygon: x, y, s, t of each vertex, then the surface's colour
	// (nothing when it had no surface); DrawIndexedTriangles: the same of
	// each index's vertex, three to a triangle; Draw2DLine: x, y of both ends; SetTransform: x, y, z, the pitch and yaw
	// angles, flip and mirror.
	std::vector<float> vertices;
	// (DrawModel: the surface's colour, then its light level and polygon flags.)
	std::vector<int> colour;
	// The z of each vertex of vertices.
	std::vector<float> depths;
	// The texture record handed over (SetTexture, UpdateTexture, DeleteTexture).
	const glmiplevel_t *texture = nullptr;
};

// Installs the recording driver for its lifetime; the table it found comes back after.
// A texture it is given without a name gets the next one, as an upload does;
// a deleted one loses it.
class FakeDriver
{
public:
	FakeDriver();
	~FakeDriver();
	FakeDriver(const FakeDriver &) = delete;
	FakeDriver &operator=(const FakeDriver &) = delete;

	const std::vector<DriverCall> &calls() const;
	// The calls of one operation, in order.
	std::vector<DriverCall> Calls(const std::string &name) const;
	void Clear();
	// What CompileShaders answers.
	void SetCompileResult(bool ok);
	// What ReadRect reads back as packed RGB rows of width x height: byte i is i mod 251.
	static std::vector<uint8_t> ReadBackPattern(int width, int height);

private:
	hwdriver_t saved_;
};

} // namespace yrvo::test
