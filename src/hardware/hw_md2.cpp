// The MD2 reader: one float mesh, frames of 8-bit packed vertices.
#include <array>
#include <cmath>

#include "hardware/hw_model.h"
#include "hardware/hw_model_read.h"

namespace
{

using hwmodel::Bytes;

// Turns the bytes of an MD2 file into a model_t with a single mesh. MD2_LoadModel tests the
// identity, ReadHeader picks out the counts and offsets, and Check must accept them before any
// table is read, since the later loops index without tests of their own. Triangles are unrolled,
// so three corners in a row make one triangle in both the texture coordinates and the frames;
// FaceNormals relies on that order.
constexpr int32_t kIdent = 0x32504449; // "IDP2"
constexpr int32_t kVersion = 8;
constexpr int32_t kHeaderSize = 68;
constexpr int32_t kFrameHeaderSize = 40;

// The fields stand in the order ReadHeader fills them by position, so moving one here means moving
// it there.
struct Header
{
	int32_t skinwidth, skinheight, framesize;
	int32_t numskins, numvertices, numst, numtris, numframes;
	int32_t ofsskins, ofsst, ofstris, ofsframes;
};

Header ReadHeader(const Bytes &file)
{
	// Fields are counted in 32-bit words from the start of the file, with ident and version as 0
	// and 1. Word 9 is skipped.
	auto at = [&](int field) { return file.S32(static_cast<std::size_t>(field) * 4); };
	return {at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(10), at(11), at(12), at(13), at(14)};
}

bool Fail(std::string *error, const char *why)
{
	if (error)
		*error = why;
	return false;
}

bool Check(const Bytes &file, const Header &h, std::string *error)
{
	if (h.numtris <= 0 || h.numframes <= 0 || h.numvertices <= 0 || h.numst <= 0 || h.numskins < 0)
		return Fail(error, "bad counts");
	// A frame is a 40-byte header and 4 bytes per vertex. Dividing avoids the overflow a product
	// could have: 100 vertices need 440 bytes, and 439 gives 99 and is refused.
	if (h.framesize < kFrameHeaderSize || (h.framesize - kFrameHeaderSize) / 4 < h.numvertices)
		return Fail(error, "frames too small for their vertices");
	if (!file.Fits(h.ofsskins, h.numskins, 64) || !file.Fits(h.ofsst, h.numst, 4) ||
		!file.Fits(h.ofstris, h.numtris, 12) || !file.Fits(h.ofsframes, h.numframes, h.framesize))
		return Fail(error, "a table lies outside the file");
	// Limits the unrolled vertices over all frames, counted in 64 bits, before memory is reserved
	// for them.
	if (static_cast<int64_t>(h.numframes) * h.numtris * 3 > hwmodel::kMaxFrameVertices)
		return Fail(error, "too many frames and triangles");
	for (int32_t t = 0; t < h.numtris; t++)
		for (int c = 0; c < 3; c++)
		{
			const std::size_t corner = static_cast<std::size_t>(h.ofstris) + t * 12u + c * 2u;
			// A triangle is three 16-bit vertex numbers followed by three texture coordinate
			// numbers, hence the 6 bytes between them. The numbers are unsigned: read as signed,
			// 40000 would turn negative and pass the test.
			const int32_t vertex = static_cast<uint16_t>(file.S16(corner));
			const int32_t st = static_cast<uint16_t>(file.S16(corner + 6));
			if (vertex >= h.numvertices || st >= h.numst)
				return Fail(error, "a triangle names a vertex the file does not have");
		}
	return true;
}

// The file holds a normal number per vertex into a fixed table the project
// does not carry; each corner takes its triangle's own face normal instead.
void FaceNormals(mdlframe_t &frame)
{
	frame.normals.resize(frame.vertices.size());
	for (std::size_t t = 0; t + 9 <= frame.vertices.size(); t += 9)
	{
		// Nine floats are one triangle. The cross product of its two edges from the first corner
		// is the normal: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1).
		const float *v = &frame.vertices[t];
		const float ax = v[3] - v[0], ay = v[4] - v[1], az = v[5] - v[2];
		const float bx = v[6] - v[0], by = v[7] - v[1], bz = v[8] - v[2];
		float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
		const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
		// A triangle without area has length 0 and keeps a zero normal instead of being divided by
		// zero.
		if (length > 0)
			nx /= length, ny /= length, nz /= length;
		for (int c = 0; c < 3; c++)
		{
			frame.normals[t + c * 3] = nx;
			frame.normals[t + c * 3 + 1] = ny;
			frame.normals[t + c * 3 + 2] = nz;
		}
	}
}

} // namespace

std::unique_ptr<model_t> MD2_LoadModel(const uint8_t *data, std::size_t size, std::string *error)
{
	const Bytes file(data, size);
	// The size test stands before the reads so that a short file is refused first.
	if (!data || size < kHeaderSize || file.S32(0) != kIdent || file.S32(4) != kVersion)
	{
		Fail(error, "not an MD2 file");
		return nullptr;
	}
	const Header h = ReadHeader(file);
	if (!Check(file, h, error))
		return nullptr;
	auto model = std::make_unique<model_t>();
	// There is at least one material; a file without skins gets one with an empty name.
	for (int32_t i = 0; i < std::max(1, h.numskins); i++)
		model->materials.push_back({i < h.numskins ? file.Name(h.ofsskins + i * 64u, 64) : std::string()});
	mesh_t &mesh = model->meshes.emplace_back();
	mesh.numTriangles = h.numtris;
	mesh.numVertices = h.numtris * 3;
	mesh.numFrames = h.numframes;
	// Texture coordinates are stored in pixels, so 64 on a skin 128 wide becomes 0.5. A size of
	// zero or less counts as 1, which avoids a division by zero.
	const float width = static_cast<float>(std::max(1, h.skinwidth));
	const float height = static_cast<float>(std::max(1, h.skinheight));
	auto corner = [&](int32_t t, int c, int field) {
		return static_cast<uint16_t>(file.S16(static_cast<std::size_t>(h.ofstris) + t * 12u + field * 6u + c * 2u));
	};
	for (int32_t t = 0; t < h.numtris; t++)
		for (int c = 0; c < 3; c++)
		{
			const std::size_t st = static_cast<std::size_t>(h.ofsst) + corner(t, c, 1) * 4u;
			mesh.baseuvs.push_back(file.S16(st) / width);
			mesh.baseuvs.push_back(file.S16(st + 2) / height);
		}
	mesh.frames.resize(h.numframes);
	for (int32_t f = 0; f < h.numframes; f++)
	{
		const std::size_t at = static_cast<std::size_t>(h.ofsframes) + static_cast<std::size_t>(f) * h.framesize;
		const float scale[3] = {file.F32(at), file.F32(at + 4), file.F32(at + 8)};
		const float move[3] = {file.F32(at + 12), file.F32(at + 16), file.F32(at + 20)};
		// One char longer than the 16-byte field and zeroed, so a name that fills the field still
		// ends in a zero.
		std::array<char, 17> name{};
		file.Name(at + 24, 16).copy(name.data(), 16);
		model->framenames.push_back(name);
		mdlframe_t &frame = mesh.frames[f];
		frame.vertices.reserve(static_cast<std::size_t>(mesh.numVertices) * 3);
		for (int32_t t = 0; t < h.numtris; t++)
			for (int c = 0; c < 3; c++)
			{
				const std::size_t v = at + kFrameHeaderSize + corner(t, c, 0) * 4u;
				// Bytes are spread over the frame's own box: 200 with scale 0.5 and move -50 gives
				// 50.
				const float x = file.U8(v) * scale[0] + move[0];
				const float y = file.U8(v + 1) * scale[1] + move[1];
				const float z = file.U8(v + 2) * scale[2] + move[2];
				// Turns the axes so that the file's z comes second: (1, 2, 3) becomes (1, 3, -2).
				// This is a pure rotation, so the winding of the triangles is kept.
				frame.vertices.insert(frame.vertices.end(), {x, z, -y});
			}
		// Runs once the frame's vertices are complete, on the turned axes, so the normals need no
		// turning.
		FaceNormals(frame);
	}
	return model;
}
