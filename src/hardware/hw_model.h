// 3D models for the legacy OpenGL renderer: the model list "models.dat" and
// its two tables, the in-memory model record both model formats load into,
// mesh merging and the frame tables of character animations.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hardware/hw_defs.h"
#include "hardware/hw_glob.h"
#include "info/info.h"
#include "math/m_fixed.h"
#include "resources/r_skins.h"

// One material per MD2 skin or MD3 surface shader; not used for drawing.
struct modelmaterial_t
{
	std::string name;
};

// A frame of a float mesh: three floats per vertex for positions and normals.
struct mdlframe_t
{
	int32_t material = 0;
	std::vector<float> vertices;
	std::vector<float> normals;
	std::vector<float> tangents; // empty unless merged from meshes that had them
	std::vector<uint8_t> colors; // RGBA per vertex, empty unless merged
	uint32_t vboID = 0;
};

// A frame of a compact mesh: positions in 1/64 map units, normals scaled by 127.
struct tinyframe_t
{
	int32_t material = 0;
	std::vector<int16_t> vertices;
	std::vector<int8_t> normals;
	std::vector<uint8_t> colors; // RGB per vertex, empty
	uint32_t vboID = 0;
};

// Float meshes are not indexed (numVertices = 3 x numTriangles); compact ones are.
struct mesh_t
{
	int32_t numVertices = 0;
	int32_t numTriangles = 0;
	std::vector<float> uvs;     // the coordinates in use, two per vertex
	std::vector<float> baseuvs; // as loaded
	int32_t numFrames = 0;
	std::vector<mdlframe_t> frames;
	std::vector<tinyframe_t> tinyframes;
	std::vector<uint16_t> indices; // compact meshes: three per triangle
	bool IsCompact() const { return !tinyframes.empty(); }
};

constexpr int32_t MODEL_MAXINTERPFRAMES = 256;

// The model frames of one animation set (bit 0x80 of its number: the super variant).
struct modelspr2frames_t
{
	std::array<uint16_t, 256> frames{};
	uint16_t numframes = 0; // up to 256: a frame placed at 255 counts 256
	bool interpolate = false;
};

struct model_s
{
	std::vector<modelmaterial_t> materials;
	std::vector<mesh_t> meshes;
	std::string filename;
	std::vector<std::array<char, 17>> framenames; // 16 characters and a terminator each
	std::array<bool, MODEL_MAXINTERPFRAMES> interpolate{};
	std::unique_ptr<std::array<modelspr2frames_t, 256>> spr2frames;
	float max_s = 1, max_t = 1;
	float vbo_max_s = 1, vbo_max_t = 1;
	uint32_t vbocontext = 0; // the driver's context the buffers were made in
	// The driver's sprite-texture refit came after the buffers were made.
	bool UsesBuffers() const { return max_s == vbo_max_s && max_t == vbo_max_t; }
};
using model_t = model_s;

// A model's own texture (or its "_blend" texture): an RGBA image the driver uploads.
struct modeltexture_t
{
	glmiplevel_t mipmap{};
	~modeltexture_t();
};

// One row of the list, for a sprite or a character skin.
struct md2_t
{
	char filename[32] = {};
	float scale = -1;
	float offset = 0;
	std::unique_ptr<model_t> model;
	std::unique_ptr<modeltexture_t> texture;
	bool notexturefile = false;
	std::unique_ptr<modeltexture_t> blendtexture;
	bool noblendfile = false;
	bool notfound = true;
	int32_t skin = -1;
	bool error = false;
};

extern md2_t md2_models[NUMSPRITES];
extern md2_t md2_playermodels[MAXSKINS];
// Set when "models.dat" could not be opened: the list functions do nothing.
extern bool nomd2s;

// HWR_InitModels fills the two tables from "models.dat" of the home folder, else
// of the program folder; it, HWR_ReloadModels, HWR_AddPlayerModel and
// HWR_AddSpriteModel are declared with the renderer's tables.

// Loads "models/<name>" from the home folder, else the program folder; null when neither opens.
std::unique_ptr<model_t> md2_readModel(const char *relativepath);
// Loads a model file by its extension (".md2", ".md2s", ".md3", ".md3s"); null on failure.
std::unique_ptr<model_t> LoadModel(const char *path);
// The same from bytes already read, named by path for its extension and messages.
std::unique_ptr<model_t> LoadModelFromMemory(const char *path, const uint8_t *data, std::size_t size);
// Readers of the two formats, from the file's bytes; null (and a warning) when the
// file is not a well-formed model (*error says why).
std::unique_ptr<model_t> MD2_LoadModel(const uint8_t *data, std::size_t size, std::string *error);
std::unique_ptr<model_t> MD3_LoadModel(const uint8_t *data, std::size_t size, bool usefloat, std::string *error);
// Merges the single-frame float meshes of a model by material.
void Optimize(model_t &model);
// The animation-set frame table from the frame names (replacing an earlier one).
void LoadModelSprite2(model_t &model);
// The per-frame interpolation flags from the frame names (models without animation sets).
void LoadModelInterpolationSettings(model_t &model);
// The animation set of the entry's model that has frames for the wanted one; 0 when none.
uint8_t HWR_GetModelSprite2(const md2_t *entry, uint8_t spr2);

// The model tables empty and unread, as at start-up (textures and buffers dropped).
void HWR_ResetModels();

struct mobj_t;
struct patch_t;

// What the sprite drawing hands over for an object drawn as a model: the
// object and its sprite's patch and colormap. The model is lit by the
// object's sector and blended by its blend style and translucency as its
// sprite would be.
struct hwmodelsprite_t
{
	mobj_t *mobj = nullptr;
	patch_t *gpatch = nullptr;
	const uint8_t *colormap = nullptr;
	bool precip = false;
	// The view transform's flip and mirror (the post-image effect of the view).
	int32_t viewflip = 0, viewmirror = 0;
};

// The model entry an object is drawn with (a character's skin entry, else
// its sprite's), or null for a sprite number out of range.
md2_t *HWR_ModelEntry(mobj_t &mobj);
// Draws the object as its listed model; false when the sprite is to be drawn instead.
bool HWR_DrawModel(const hwmodelsprite_t &sprite);

// The model frame an object shows and the one it moves toward (-1: none),
// with the duration and remaining tics the driver blends by.
struct modelframes_t
{
	int32_t frame = 0;
	int32_t nextframe = -1;
	float duration = 0;
	float tics = 0;
};
modelframes_t HWR_ModelFrames(const md2_t &entry, const mobj_t &mobj, fixed16_t renderfrac);

// Scales the model's texture coordinates to the used share of a sprite texture.
void adjustTextureCoords(model_t &model, const glpicture_t &picture);
