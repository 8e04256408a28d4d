// The records and flag words that cross the legacy renderer's driver table:
// what the renderer fills and the OpenGL driver turns into state and draws.
#pragma once

#include <cstdint>

// One polygon's surface: its colour, colormap tint and fog, and its light.
struct FSurfaceInfo
{
	uint64_t polyflags; // read by DrawModel only; the other draws take their flags as an argument
	uint8_t poly_color[4];
	uint8_t tint_color[4];
	uint8_t fade_color[4];
	uint64_t light_level; // 0 to 255
	uint64_t fade_start;  // colormap rows 0 to 31
	uint64_t fade_end;
	int32_t directional; // takes the directional model light
};

// A vertex handed to OpenGL as it is: position then texture coordinates, 20 bytes.
struct FPolyVertex
{
	float x, y, z;
	float s, t;
};
static_assert(sizeof(FPolyVertex) == 20);

struct F2DPoint
{
	float x, y;
};

struct FColorFloat
{
	float red, green, blue, alpha;
};

// A camera or model placement (angles in degrees).
struct FViewTransform
{
	float x, y, z;
	float anglex, angley, anglez;
	float scalex, scaley, scalez;
	float fovx, fovy;
	uint8_t splitprojection;
	int32_t flip;
	int32_t shearing;
	float viewaiming;
	int32_t roll;
	float rollangle;
	float centerx, centery;
	float rollx, rollz;
	int32_t mirror;
};

// One run of the sky dome's vertices: mode 0 a fan, 1 a strip, others nothing.
struct FSkyLoop
{
	int32_t mode;
	int32_t vertex_count;
	int32_t first_vertex;
	int32_t use_texture;
};

// A sky vertex: position, texture coordinates and an RGBA colour, 24 bytes.
struct FSkyVertex
{
	float x, y, z;
	float s, t;
	uint8_t r, g, b, a;
};
static_assert(sizeof(FSkyVertex) == 24);

// The sky dome as the driver draws it; the sky builder fills the rest.
struct FSkyDome
{
	uint32_t vbo; // the driver's vertex buffer, 0 when none
	int32_t rows, columns;
	int32_t loopcount;
	FSkyLoop *loops;
	uint32_t vertex_count;
	FSkyVertex *data;
	int32_t texture;
	int32_t width, height;
	uint32_t rebuild; // the vertex buffer must be made again
};

// Texture formats.
enum : uint32_t
{
	GLTEX_PALETTE8 = 0x01,
	GLTEX_PALETTE8_ALPHA8 = 0x02,
	GLTEX_RGBA = 0x10,
	GLTEX_ALPHA8 = 0x20,
	GLTEX_INTENSITY8_ALPHA8 = 0x22,
};

// Texture flags.
enum : uint32_t
{
	GLTEXF_WRAPS = 0x01,
	GLTEXF_WRAPT = 0x02,
	GLTEXF_CHROMAKEY = 0x10,
	GLTEXF_TRANSPARENT = 0x40,
	GLTEXF_BRIGHTMAP = 0x80,
};

// Polygon flags.
enum : uint32_t
{
	POLY_MASKED = 0x1,
	POLY_TRANSLUCENT = 0x2,
	POLY_PREMULTIPLIED = 0x4,
	POLY_ADD = 0x8,
	POLY_REVERSESUBTRACT = 0x10,
	POLY_SUBTRACT = 0x20,
	POLY_MULTIPLY = 0x40,
	POLY_DEPTHWRITE = 0x100,
	POLY_NODEPTHTEST = 0x200,
	POLY_NOCOLORWRITE = 0x400,
	POLY_DECAL = 0x800,
	POLY_MODULATED = 0x1000,
	POLY_NOTEXTURE = 0x2000,
	POLY_SHADERCOLORS = 0x8000,
	POLY_CLAMPT = 0x10000,
	POLY_WRAPS = 0x20000,
	POLY_WRAPT = 0x40000,
	POLY_WIREFRAME = 0x200000,
	POLY_FOGWALL = 0x20000000,
	POLY_NOALPHATEST = 0x40000000,
};
// The bits that choose the blend function.
constexpr uint32_t POLY_BLENDBITS = 0x2000017F;
// Every bit SetBlend reacts to.
constexpr uint32_t POLY_STATEBITS = 0x20073F7F;

// SetSpecialState ids.
enum : int32_t
{
	HWSTATE_MODELLIGHTING = 1,
	HWSTATE_SHADERS = 2,
	HWSTATE_TEXTUREFILTER = 3,
	HWSTATE_ANISOTROPY = 4,
};

// Values of HWSTATE_SHADERS.
enum : int32_t
{
	SHADERS_OFF = 0,
	SHADERS_ON = 1,
	SHADERS_BUILTINONLY = 2,
};

// SetShaderInfo ids.
enum : int32_t
{
	SHADERINFO_LEVELTIME = 1,
	SHADERINFO_LIGHT_X = 2,
	SHADERINFO_LIGHT_Y = 3,
	SHADERINFO_LIGHT_Z = 4,
	SHADERINFO_LIGHT_CONTRAST = 5,
	SHADERINFO_LIGHT_BACKLIGHT = 6,
	// How far a wall stays at its sector's brightest light row: 16 x 640 x the view's centre column / the screen
	// width, 5120 for a view as wide as the screen, as the software mode's wall light scale.
	SHADERINFO_LIGHT_SCALE = 7,
};

// The light scale of a view as wide as the screen.
constexpr int32_t kFullViewLightScale = 5120;

// Shader program numbers; -1 is none.
enum : int32_t
{
	SHADER_DEFAULT = 0,
	SHADER_FLOOR = 1,
	SHADER_WALL = 2,
	SHADER_SPRITE = 3,
	SHADER_SPRITE_DEPTH = 4,
	SHADER_MODEL = 5,
	SHADER_MODEL_LIGHTING = 6,
	SHADER_WATER = 7,
	SHADER_FOG = 8,
	SHADER_SKY = 9,
	NUMSHADERTARGETS = 10,
	HWR_MAXSHADERS = 16,
};
