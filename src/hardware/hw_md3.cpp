// The MD3 reader: one mesh per surface, compact (indexed, 16-bit) or float frames.
#include <array>
#include <cmath>
#include <numbers>

#include "hardware/hw_model.h"
#include "hardware/hw_model_read.h"

namespace
{

using hwmodel::Bytes;

// Turns the bytes of an MD3 file into a model_t with one mesh per surface. MD3_LoadModel reads the
// frame names, then steps from surface to surface by the length each one states; ReadSurface must
// accept a surface before its tables are read. The caller's choice then sends it to ReadFloatMesh,
// which unrolls the triangles into float corners, or to ReadCompactMesh, which keeps shared
// vertices, indices and 16-bit positions. Both look up their normals in NormalTable.
constexpr int32_t kIdent = 0x33504449; // "IDP3"
constexpr int32_t kVersion = 15;
constexpr std::size_t kHeaderSize = 108;
constexpr std::size_t kSurfaceHeaderSize = 108;
constexpr int32_t kFrameSize = 56;
// Close to 1/64: a stored 640 becomes 9.99936.
constexpr float kFloatScale = 0.015624f;

// The fields follow the file's order, which ReadSurface relies on when it fills them by position.
// The offsets count from the start of the surface, and ofsend is also the distance to the next
// one.
struct Surface
{
	int32_t numframes, numshaders, numverts, numtris;
	int32_t ofstris, ofsshaders, ofsst, ofsxyz, ofsend;
};

bool Fail(std::string *error, const char *why)
{
	if (error)
		*error = why;
	return false;
}

// The encoded normal's unit vector, by latitude (high byte) and longitude (low byte).
const std::array<std::array<float, 3>, 65536> &NormalTable()
{
	// Built on the first call and kept until the program ends. It takes 786432 bytes, so it is
	// made on the heap rather than in a local.
	static const auto table = [] {
		auto out = std::make_unique<std::array<std::array<float, 3>, 65536>>();
		for (int lat = 0; lat < 256; lat++)
			for (int lng = 0; lng < 256; lng++)
			{
				// A byte covers the full circle in 256 steps, 64 being 90 degrees. Code 0 gives
				// (0, 0, 1), and code 0x4040 gives (0, 1, 0) but for rounding.
				const double a = lat * 2 * std::numbers::pi / 256, b = lng * 2 * std::numbers::pi / 256;
				(*out)[lat << 8 | lng] = {static_cast<float>(std::cos(a) * std::sin(b)),
					static_cast<float>(std::sin(a) * std::sin(b)), static_cast<float>(std::cos(b))};
			}
		return out;
	}();
	return *table;
}

bool ReadSurface(const Bytes &file, std::size_t at, Surface &s, std::string *error)
{
	// The whole header must fit before its ident is read, as the offset may come from the previous
	// surface's stated length.
	if (!file.Fits(static_cast<int64_t>(at), 1, kSurfaceHeaderSize) || file.S32(at) != kIdent)
		return Fail(error, "a surface lies outside the file");
	// The nine numbers start at byte 72, after the ident, a 64-byte name and the flags, and end
	// with the 108-byte header.
	auto field = [&](int n) { return file.S32(at + 72 + n * 4u); };
	s = {field(0), field(1), field(2), field(3), field(4), field(5), field(6), field(7), field(8)};
	// A positive ofsend also makes the caller move forward through the file instead of reading the
	// same surface again.
	if (s.numframes <= 0 || s.numverts <= 0 || s.numtris <= 0 || s.numshaders < 0 || s.ofsend <= 0)
		return Fail(error, "bad surface counts");
	// Offsets are added in 64 bits, so a large one cannot wrap round to a place inside the file.
	const int64_t base = static_cast<int64_t>(at);
	if (!file.Fits(base + s.ofstris, s.numtris, 12) || !file.Fits(base + s.ofsshaders, s.numshaders, 68) ||
		!file.Fits(base + s.ofsst, s.numverts, 8) ||
		!file.Fits(base + s.ofsxyz, static_cast<int64_t>(s.numverts) * s.numframes, 8) || !file.Fits(base, 1, s.ofsend))
		return Fail(error, "a surface table lies outside the file");
	if (static_cast<int64_t>(s.numframes) * s.numtris * 3 > hwmodel::kMaxFrameVertices)
		return Fail(error, "too many frames and triangles");
	for (int32_t i = 0; i < s.numtris * 3; i++)
	{
		// The mesh readers use these numbers as they are, so a bad one has to be caught here.
		const int32_t vertex = file.S32(static_cast<std::size_t>(base + s.ofstris) + i * 4u);
		if (vertex < 0 || vertex >= s.numverts)
			return Fail(error, "a triangle names a vertex the surface does not have");
	}
	return true;
}

void ReadFloatMesh(const Bytes &file, std::size_t at, const Surface &s, mesh_t &mesh)
{
	const auto &normals = NormalTable();
	// A vertex is made per triangle corner, so a vertex shared by four triangles is stored four
	// times and no index list is needed.
	mesh.numVertices = s.numtris * 3;
	mesh.frames.resize(s.numframes);
	auto index = [&](int32_t i) { return static_cast<std::size_t>(file.S32(at + s.ofstris + i * 4u)); };
	for (int32_t i = 0; i < mesh.numVertices; i++)
	{
		const std::size_t st = at + s.ofsst + index(i) * 8;
		mesh.baseuvs.push_back(file.F32(st));
		mesh.baseuvs.push_back(file.F32(st + 4));
	}
	for (int32_t f = 0; f < s.numframes; f++)
	{
		mdlframe_t &frame = mesh.frames[f];
		for (int32_t i = 0; i < mesh.numVertices; i++)
		{
			// Frames lie one after another, numverts records of 8 bytes each. With 100 vertices,
			// vertex 5 of frame 2 is record 205, 1640 bytes into the table.
			const std::size_t v = at + s.ofsxyz + (static_cast<std::size_t>(f) * s.numverts + index(i)) * 8;
			const float x = file.S16(v) * kFloatScale, y = file.S16(v + 2) * kFloatScale;
			const float z = file.S16(v + 4) * kFloatScale;
			// The file's z comes second, and the third value is 1 minus y after scaling: a stored
			// (64, 128, 192) becomes about (1, 3, -1).
			frame.vertices.insert(frame.vertices.end(), {x, z, 1 - y});
			const auto &n = normals[static_cast<uint16_t>(file.S16(v + 6))];
			frame.normals.insert(frame.normals.end(), {n[0], n[2], n[1]});
		}
	}
}

void ReadCompactMesh(const Bytes &file, std::size_t at, const Surface &s, mesh_t &mesh)
{
	const auto &normals = NormalTable();
	mesh.numVertices = s.numverts;
	// The narrowing loses nothing: the caller refuses surfaces of more than 65536 vertices in this
	// mode, so the highest index is 65535.
	for (int32_t i = 0; i < s.numtris * 3; i++)
		mesh.indices.push_back(static_cast<uint16_t>(file.S32(at + s.ofstris + i * 4u)));
	for (int32_t i = 0; i < s.numverts; i++)
	{
		mesh.baseuvs.push_back(file.F32(at + s.ofsst + i * 8u));
		mesh.baseuvs.push_back(file.F32(at + s.ofsst + i * 8u + 4));
	}
	mesh.tinyframes.resize(s.numframes);
	for (int32_t f = 0; f < s.numframes; f++)
	{
		tinyframe_t &frame = mesh.tinyframes[f];
		for (int32_t i = 0; i < s.numverts; i++)
		{
			const std::size_t v = at + s.ofsxyz + (static_cast<std::size_t>(f) * s.numverts + i) * 8;
			// Positions stay in the file's 16-bit units; kFloatScale is not applied here, so
			// whoever draws these frames has to scale them.
			const int16_t x = file.S16(v), y = file.S16(v + 2), z = file.S16(v + 4);
			frame.vertices.insert(frame.vertices.end(), {x, z, static_cast<int16_t>(1 - y)});
			const auto &n = normals[static_cast<uint16_t>(file.S16(v + 6))];
			// Unit components are packed into signed bytes and cut toward zero: 1 becomes 127, -1
			// becomes -127 and 0.5 becomes 63.
			frame.normals.insert(frame.normals.end(),
				{static_cast<int8_t>(127 * n[0]), static_cast<int8_t>(127 * n[2]), static_cast<int8_t>(127 * n[1])});
		}
	}
}

} // namespace

std::unique_ptr<model_t> MD3_LoadModel(const uint8_t *data, std::size_t size, bool usefloat, std::string *error)
{
	const Bytes file(data, size);
	if (!data || size < kHeaderSize || file.S32(0) != kIdent || file.S32(4) != kVersion)
	{
		Fail(error, "not an MD3 file");
		return nullptr;
	}
	const int32_t numframes = file.S32(76), numsurfaces = file.S32(84);
	const int32_t ofsframes = file.S32(92), ofssurfaces = file.S32(100);
	// Just the first surface's header is tested here; ReadSurface tests it fully, and the later
	// ones as they are reached.
	if (numframes <= 0 || numsurfaces <= 0 || !file.Fits(ofsframes, numframes, kFrameSize) ||
		!file.Fits(ofssurfaces, 1, kSurfaceHeaderSize))
	{
		Fail(error, "bad header counts or offsets");
		return nullptr;
	}
	auto model = std::make_unique<model_t>();
	for (int32_t f = 0; f < numframes; f++)
	{
		// The name is the last 16 bytes of a 56-byte frame record, from byte 40. The zeroed
		// seventeenth char ends a name that fills the field.
		std::array<char, 17> name{};
		file.Name(static_cast<std::size_t>(ofsframes) + f * static_cast<std::size_t>(kFrameSize) + 40, 16)
			.copy(name.data(), 16);
		model->framenames.push_back(name);
	}
	std::size_t at = static_cast<std::size_t>(ofssurfaces);
	int32_t shaders = 0;
	int64_t total = 0;
	for (int32_t i = 0; i < numsurfaces; i++)
	{
		Surface s;
		if (!ReadSurface(file, at, s, error))
			return nullptr;
		// Only compact meshes have this limit, since their indices are 16 bits wide.
		if (!usefloat && s.numverts > 65536)
		{
			Fail(error, "a surface has too many vertices");
			return nullptr;
		}
		// ReadSurface limits one surface; this sum limits the whole model, so many surfaces below
		// the limit cannot add up past it.
		total += static_cast<int64_t>(s.numframes) * s.numtris * 3;
		if (total > hwmodel::kMaxFrameVertices)
		{
			Fail(error, "too many frames and triangles");
			return nullptr;
		}
		if (i == 0)
			shaders = s.numshaders;
		// Materials are laid out in blocks as long as the first surface's shader count: with 3
		// shaders, surface 2 starts at 6. The cap of 65535 is the last place in the largest table
		// made below.
		const int32_t material = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(i) * shaders, 65535));
		mesh_t &mesh = model->meshes.emplace_back();
		mesh.numTriangles = s.numtris;
		mesh.numFrames = s.numframes;
		if (usefloat)
			ReadFloatMesh(file, at, s, mesh);
		else
			ReadCompactMesh(file, at, s, mesh);
		// Just one of the two frame lists was filled, so the other loop does nothing.
		for (mdlframe_t &frame : mesh.frames)
			frame.material = material;
		for (tinyframe_t &frame : mesh.tinyframes)
			frame.material = material;
		// If the header promises more surfaces than the file holds, the next ReadSurface fails and
		// the model built so far is released.
		at += static_cast<std::size_t>(s.ofsend);
	}
	// Four surfaces with 2 shaders give 8 materials, so the highest start, 6, lies inside. Without
	// shaders one material remains for index 0. The entries are left at their defaults; no shader
	// names are read.
	const int64_t materials = std::max<int64_t>(1, static_cast<int64_t>(numsurfaces) * shaders);
	model->materials.resize(static_cast<std::size_t>(std::min<int64_t>(materials, 65536)));
	return model;
}
