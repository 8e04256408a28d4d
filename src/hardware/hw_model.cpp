// The model list, model loading by extension and the frame tables.
#include "hardware/hw_model.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <strings.h>

#include "console/console.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "hardware/hw_drv.h"
#include "screen/screen.h"

// Two tables of model rows, one indexed by sprite number and one by skin number, are filled from a
// text list, and model files are turned into model records ready to draw. A row first gets a file
// name, scale and offset; the drawing code loads the model itself on first use through
// md2_readModel. Loading picks a reader by extension, merges meshes, then derives animation tables
// from the frame names. HWR_InitModels empties both tables and reads the whole list, while the two
// Add functions reopen it for a single row and do nothing once nomd2s is set.
md2_t md2_models[NUMSPRITES];
md2_t md2_playermodels[MAXSKINS];
bool nomd2s = false;

namespace
{

constexpr const char *kListName = "models.dat";
// Model files bigger than this are not read (an add-on's file, read whole).
constexpr std::size_t kMaxModelFileSize = 64u << 20;

// "models.dat" of the home folder, else of the program folder; null (and the
// message) when neither opens.
std::FILE *OpenList()
{
	// The home folder comes first, so a list there replaces the program folder's list as a whole;
	// the two are not merged.
	for (const char *folder : {yrvohome, yrvopath})
	{
		char path[512];
		std::snprintf(path, sizeof path, "%s/%s", folder, kListName);
		if (std::FILE *file = std::fopen(path, "rt"))
			return file;
	}
	CONS_Printf("%s %s\n", "Error while loading models.dat:", std::strerror(errno));
	return nullptr;
}

// The array sizes are the sscanf widths in ReadList plus a terminator (25 + 1 and 31 + 1). Change
// them together, or a long word overruns its array.
struct ListLine
{
	char name[26];
	char filename[32];
	float scale, offset;
};

// Calls each with every line of the list up to the first that does not give
// four values; each returns false to stop early.
template <typename Each>
void ReadList(std::FILE *file, Each each)
{
	char text[512];
	while (std::fgets(text, sizeof text, file))
	{
		ListLine line{};
		if (std::sscanf(text, "%25s %31s %f %f", line.name, line.filename, &line.scale, &line.offset) != 4)
			break;
		if (!each(line))
			break;
	}
	// The file is closed here on each way out of the loop, so callers hand it over and must not
	// close it themselves.
	std::fclose(file);
}

// The skin part of a "PLAYER" name, or null for another name.
const char *PlayerSkinName(const char *name)
{
	// Case does not matter: "playerabc" gives "abc". A bare "PLAYER" gives null and is then looked
	// up like an ordinary name.
	return strncasecmp(name, "PLAYER", 6) == 0 && std::strlen(name) > 6 ? name + 6 : nullptr;
}

// The file name becomes part of a path: names with folders or control bytes are refused.
bool Fill(md2_t &entry, const ListLine &line)
{
	// The check comes before any write, so a refused line leaves the row as it was.
	if (!M_IsPlainFileName(line.filename))
	{
		CONS_Alert(ALERT_WARNING, "Model file name %s in models.dat is not a plain file name, ignored\n",
			line.filename);
		return false;
	}
	std::snprintf(entry.filename, sizeof entry.filename, "%s", line.filename);
	entry.scale = line.scale;
	entry.offset = line.offset;
	// HWR_DrawModel passes over a row while notfound is set, so this is what makes the row usable.
	entry.notfound = false;
	return true;
}

void FillSkin(int32_t skin, const ListLine &line)
{
	md2_t &entry = md2_playermodels[skin];
	if (Fill(entry, line))
		entry.skin = skin;
}

// The sprite of a 4-character name, or -1.
int32_t SpriteNumber(const char *name)
{
	if (std::strlen(name) != 4)
		return -1;
	for (int32_t i = 0; i < NUMSPRITES; i++)
		if (strcasecmp(name, sprnames[i]) == 0)
			return i;
	return -1;
}

// The order settles name clashes: a "PLAYER" prefix means a skin only, then a four-character
// sprite name wins, and what is left is tried as a plain skin name. A skin that shares its name
// with a sprite therefore needs the prefix.
void ReadLine(const ListLine &line)
{
	if (const char *skinname = PlayerSkinName(line.name))
	{
		const int32_t skin = R_SkinAvailableEx(skinname, false);
		if (skin >= 0 && skin < MAXSKINS)
			FillSkin(skin, line);
		else
			CONS_Printf("Unknown sprite/player skin %s detected in models.dat\n", line.name);
		return;
	}
	const int32_t sprite = SpriteNumber(line.name);
	if (sprite >= 0)
	{
		Fill(md2_models[sprite], line);
		return;
	}
	const int32_t skin = R_SkinAvailableEx(line.name, false);
	if (skin >= 0 && skin < MAXSKINS)
		FillSkin(skin, line);
	else
		CONS_Printf("Unknown sprite/player skin %s detected in models.dat\n", line.name);
}

void ResetEntry(md2_t &entry)
{
	// Assigning a fresh row destroys the model and textures the old one owned; the texture
	// destructor also drops their uploads.
	entry = md2_t{};
}

bool StartsWith(const char *text, const char *prefix)
{
	return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The animation set named by the four characters, or -1.
int32_t Sprite2Number(const char *name)
{
	// The smaller of the two bounds keeps the search inside the name table and the result below
	// NUMPLAYERSPRITES.
	for (int32_t i = 0; i < std::min(free_spr2, NUMPLAYERSPRITES); i++)
		if (std::strncmp(name, spr2names[i], 4) == 0)
			return i;
	return -1;
}

uint32_t FirstMeshFrames(const model_t &model)
{
	if (model.meshes.empty())
		return 0;
	// Taking the smaller count makes each index valid both as a frame of the first mesh and as an
	// entry of framenames.
	return static_cast<uint32_t>(std::min<std::size_t>(model.meshes[0].numFrames, model.framenames.size()));
}

bool ReadFile(const char *path, std::vector<uint8_t> &bytes)
{
	// Opening at the end lets tellg give the size, which is checked before any memory is reserved.
	std::ifstream in(path, std::ios::binary | std::ios::ate);
	if (!in)
		return false;
	const std::streamoff size = in.tellg();
	if (size < 0 || static_cast<std::size_t>(size) > kMaxModelFileSize)
		return false;
	bytes.resize(static_cast<std::size_t>(size));
	in.seekg(0);
	return static_cast<bool>(in.read(reinterpret_cast<char *>(bytes.data()), size));
}

// The driver's list keeps the records it uploaded: an upload is dropped there
// before its record goes, whatever renderer is in use.
void DropUpload(glmiplevel_t &image)
{
	if (image.downloaded && vid.glavailable == VID_GL_LIBRARY_LOADED && hwdriver.slots[HW_SLOT_DeleteTexture])
		HWD(DeleteTexture)(&image);
}

} // namespace

modeltexture_t::~modeltexture_t()
{
	glmiplevel_t *variant = mipmap.next_variant;
	while (variant)
	{
		// The link is read before the record holding it is deleted.
		glmiplevel_t *next = variant->next_variant;
		DropUpload(*variant);
		if (variant->data)
			Z_Free(variant->data);
		delete variant->remap;
		delete variant;
		variant = next;
	}
	DropUpload(mipmap);
	if (mipmap.data)
		Z_Free(mipmap.data);
}

void HWR_InitModels()
{
	CONS_Printf("HWR_InitModels()...\n");
	for (md2_t &entry : md2_playermodels)
		ResetEntry(entry);
	for (md2_t &entry : md2_models)
		ResetEntry(entry);
	nomd2s = false;
	std::FILE *file = OpenList();
	if (!file)
	{
		// Later Add calls return at once instead of trying to open the list again.
		nomd2s = true;
		return;
	}
	ReadList(file, [](const ListLine &line) {
		ReadLine(line);
		return true;
	});
}

void HWR_AddPlayerModel(int32_t skin)
{
	if (nomd2s || skin < 0 || skin >= MAXSKINS)
		return;
	std::FILE *file = OpenList();
	if (!file)
		return;
	ReadList(file, [skin](const ListLine &line) {
		const char *skinname = PlayerSkinName(line.name);
		// The line matches with or without the "PLAYER" prefix, and the first match ends the
		// reading.
		if (strcasecmp(skinname ? skinname : line.name, skins[skin].name) != 0)
			return true;
		FillSkin(skin, line);
		return false;
	});
}

void HWR_AddSpriteModel(std::size_t sprite)
{
	if (nomd2s || sprite == static_cast<std::size_t>(SPR_PLAY) || sprite >= static_cast<std::size_t>(NUMSPRITES))
		return;
	std::FILE *file = OpenList();
	if (!file)
		return;
	ReadList(file, [sprite](const ListLine &line) {
		if (strncasecmp(line.name, "PLAYER", 6) == 0 || std::strlen(line.name) != 4 ||
			strcasecmp(line.name, sprnames[sprite]) != 0)
			return true;
		Fill(md2_models[sprite], line);
		return false;
	});
}

// Works from the frame names kept in memory, so changed animation-set names take effect without
// reading model files again.
void HWR_ReloadModels()
{
	for (md2_t &entry : md2_playermodels)
		if (entry.model)
			LoadModelSprite2(*entry.model);
	for (md2_t &entry : md2_models)
		if (entry.model)
			LoadModelInterpolationSettings(*entry.model);
}

void HWR_ResetModels()
{
	for (md2_t &entry : md2_playermodels)
		ResetEntry(entry);
	for (md2_t &entry : md2_models)
		ResetEntry(entry);
	nomd2s = false;
}

// A frame name is read as "SPR2_" or "SUPER", a four-character set name, an optional "+i", then an
// optional position. If ABCD is a known set, "SPR2_ABCD+i02" on model frame 7 stores 7 at position
// 2, raises numframes to at least 3 and turns interpolation on.
void LoadModelSprite2(model_t &model)
{
	model.spr2frames.reset();
	const uint32_t count = FirstMeshFrames(model);
	for (uint32_t i = 0; i < count; i++)
	{
		const char *name = model.framenames[i].data();
		// Prefix and set name take nine characters; anything shorter would put name + 9 beyond the
		// terminator.
		if (std::strlen(name) <= 8)
			continue;
		const bool super = StartsWith(name, "SUPER");
		if (!super && !StartsWith(name, "SPR2_"))
			continue;
		const int32_t spr2 = Sprite2Number(name + 5);
		if (spr2 < 0)
			continue;
		const char *rest = name + 9;
		const bool interpolate = StartsWith(rest, "+i");
		if (interpolate)
			rest += 2;
		// Created only when a set frame turns up, because a null table is how other code tells
		// that a model has no animation sets.
		if (!model.spr2frames)
			model.spr2frames = std::make_unique<std::array<modelspr2frames_t, 256>>();
		modelspr2frames_t &set = (*model.spr2frames)[spr2 | (super ? FF_SPR2SUPER : 0)];
		// A name with no position is appended after the highest one so far, until all 256 places
		// are taken.
		if (*rest)
		{
			// Up to three digits place the frame; a sign or other text is no position.
			int32_t position = 0;
			int32_t digits = 0;
			for (; digits < 3 && rest[digits] >= '0' && rest[digits] <= '9'; digits++)
				position = position * 10 + (rest[digits] - '0');
			if (digits == 0)
				continue;
			// Keeps three-digit positions inside the table: 300 becomes 44.
			position %= 256;
			set.frames[position] = static_cast<uint16_t>(i);
			set.numframes = std::max<uint16_t>(set.numframes, static_cast<uint16_t>(position + 1));
		}
		else if (set.numframes < set.frames.size())
			set.frames[set.numframes++] = static_cast<uint16_t>(i);
		// The flag belongs to the whole set, so the last frame read for it decides.
		set.interpolate = interpolate;
	}
}

// A frame is flagged when exactly two or three characters follow its first "+i": "RUN+i01" counts,
// "RUN+i1" does not.
void LoadModelInterpolationSettings(model_t &model)
{
	model.interpolate.fill(false);
	const uint32_t count = std::min<uint32_t>(FirstMeshFrames(model), MODEL_MAXINTERPFRAMES);
	for (uint32_t i = 0; i < count; i++)
	{
		const char *mark = std::strstr(model.framenames[i].data(), "+i");
		if (!mark)
			continue;
		const std::size_t after = std::strlen(mark + 2);
		model.interpolate[i] = after == 2 || after == 3;
	}
}

// Falls back step by step when the wanted set has no frames. A super set tries its normal form,
// then that set's default with the super bit put back. With 0x85 empty and a default of 2 for set
// 5, the order is 0x85, 0x05, 0x82, 0x02. Set 1 ends the walk even when empty.
uint8_t HWR_GetModelSprite2(const md2_t *entry, uint8_t spr2)
{
	if (!entry || !entry->model || !entry->model->spr2frames)
		return 0;
	if ((spr2 & ~FF_SPR2SUPER) >= std::min(free_spr2, NUMPLAYERSPRITES))
		return 0;
	const auto &sets = *entry->model->spr2frames;
	if (sets[spr2].numframes || spr2 == 1)
		return spr2;
	uint8_t carried = 0;
	// The step limit ends the walk when the defaults form a circle; the result is then 0.
	for (int32_t step = 0; step < 31; step++)
	{
		if (spr2 & FF_SPR2SUPER)
		{
			carried = FF_SPR2SUPER;
			spr2 &= ~FF_SPR2SUPER;
		}
		else
			spr2 = static_cast<uint8_t>((spr2defaults[spr2] & ~FF_SPR2SUPER) | carried);
		if (sets[spr2].numframes || spr2 == 1)
			return spr2;
	}
	return 0;
}

std::unique_ptr<model_t> LoadModelFromMemory(const char *path, const uint8_t *data, std::size_t size)
{
	const char *extension = std::strrchr(path, '.');
	if (!extension)
	{
		CONS_Printf("Model %s is lacking a file extension, unable to determine type!\n", path);
		return nullptr;
	}
	std::unique_ptr<model_t> model;
	std::string error;
	if (strcasecmp(extension, ".md3") == 0 || strcasecmp(extension, ".md3s") == 0)
		model = MD3_LoadModel(data, size, strcasecmp(extension, ".md3s") == 0, &error);
	else if (strcasecmp(extension, ".md2") == 0 || strcasecmp(extension, ".md2s") == 0)
		model = MD2_LoadModel(data, size, &error);
	else
	{
		CONS_Printf("Unknown model format: %s\n", extension);
		return nullptr;
	}
	if (!model)
	{
		CONS_Alert(ALERT_WARNING, "Model %s is damaged (%s), ignored\n", path, error.c_str());
		return nullptr;
	}
	model->filename = path;
	Optimize(*model);
	LoadModelSprite2(*model);
	// The per-frame flags serve models without animation sets; for the others the set's own flag
	// is used.
	if (!model->spr2frames)
		LoadModelInterpolationSettings(*model);
	for (mesh_t &mesh : model->meshes)
		mesh.uvs = mesh.baseuvs;
	// Equal pairs make UsesBuffers true until the coordinates are refitted to a sprite texture.
	model->max_s = model->max_t = model->vbo_max_s = model->vbo_max_t = 1;
	return model;
}

std::unique_ptr<model_t> LoadModel(const char *path)
{
	const char *extension = std::strrchr(path, '.');
	// The null data is never read, since the callee reports the lacking extension and returns
	// first.
	if (!extension)
		return LoadModelFromMemory(path, nullptr, 0);
	std::vector<uint8_t> bytes;
	if (!ReadFile(path, bytes))
		return nullptr;
	return LoadModelFromMemory(path, bytes.data(), bytes.size());
}

std::unique_ptr<model_t> md2_readModel(const char *relativepath)
{
	for (const char *folder : {yrvohome, yrvopath})
	{
		char path[512];
		std::snprintf(path, sizeof path, "%s/%s", folder, relativepath);
		// The first folder holding the file decides, even if loading it then fails.
		if (FIL_FileExists(path))
			return LoadModel(path);
	}
	return nullptr;
}

// Merging is all or nothing: one compact or animated mesh leaves the model unchanged. Meshes with
// materials 0, 1, 0 become two, the first joining the outer pair.
void Optimize(model_t &model)
{
	if (model.meshes.size() < 2)
		return;
	for (const mesh_t &mesh : model.meshes)
		if (mesh.IsCompact() || mesh.numFrames != 1 || mesh.frames.size() != 1)
			return;
	std::vector<int32_t> materials;
	for (const mesh_t &mesh : model.meshes)
		if (std::find(materials.begin(), materials.end(), mesh.frames[0].material) == materials.end())
			materials.push_back(mesh.frames[0].material);
	std::vector<mesh_t> merged;
	for (const int32_t material : materials)
	{
		mesh_t &out = merged.emplace_back();
		out.numFrames = 1;
		mdlframe_t &frame = out.frames.emplace_back();
		frame.material = material;
		for (const mesh_t &mesh : model.meshes)
		{
			const mdlframe_t &from = mesh.frames[0];
			if (from.material != material)
				continue;
			out.numTriangles += mesh.numTriangles;
			out.baseuvs.insert(out.baseuvs.end(), mesh.baseuvs.begin(), mesh.baseuvs.end());
			frame.vertices.insert(frame.vertices.end(), from.vertices.begin(), from.vertices.end());
			frame.normals.insert(frame.normals.end(), from.normals.begin(), from.normals.end());
			// White, opaque colours stand in for a mesh without any, so four bytes per vertex stay
			// in step with the positions.
			if (from.colors.empty())
				frame.colors.insert(frame.colors.end(), static_cast<std::size_t>(mesh.numVertices) * 4, 255);
			else
				frame.colors.insert(frame.colors.end(), from.colors.begin(), from.colors.end());
		}
		out.numVertices = out.numTriangles * 3;
		out.uvs = out.baseuvs;
	}
	CONS_Printf("Model::Optimize(): Model reduced from %d to %d meshes.\n", static_cast<int>(model.meshes.size()),
		static_cast<int>(merged.size()));
	model.meshes = std::move(merged);
}
