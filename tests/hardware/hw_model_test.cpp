// Models of the legacy renderer on the CPU side: the model list and its two
// tables, the MD2 and MD3 readers and their refusals, mesh merging, the
// animation-set frame tables and fallbacks, the frame choice, and the model
// textures with their coloured variants through the recording driver.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "fixtures/model_builder.h"
#include "game/d_main.h"
#include "fixtures/picture_builder.h"
#include "hardware/fake_driver.h"
#include "hardware/hw_model.h"
#include "hardware/hw_model_texture.h"
#include "hardware/r_opengl.h"
#include "render/r_data.h"
#include "resources/skin_test_util.h"
#include "resources/picture_test_util.h"
#include "resources/r_patch.h"
#include "hardware/hw_main.h"
#include "screen/screen.h"
#include "console/cvar_table.h"
#include "render/r_things.h"
#include "playsim/p_mobj_think.h"
#include "support/scoped_value.h"
#include "support/engine_states.h"
#include "sdl/i_video.h"
#include "world/p_setup.h"
#include "world/r_defs.h"
#include "core/z_zone.h"
#include "screen/v_video.h"
#include "temp_dir.hpp"

namespace unity_hardware_hw_model_test
{

using testing::HasSubstr;
using testing::Not;
using yrvo::fixtures::Md2File;
using yrvo::fixtures::Md3File;
using yrvo::fixtures::ModelMesh;
using yrvo::fixtures::Tetrahedron;
using yrvo::test::Captured;
using yrvo::test::FakeDriver;

namespace
{

// These numbers index the set table of a model and must agree with the engine's own set numbers.
// The four letters after SPR2_ in a frame name select the same sets.
constexpr uint8_t kSTIN = 0, kSTIL = 1, kSTGL = 3, kSTLL = 5;

// The home and program folders are fresh folders of the test's own.
class Models : public skintest::SkinTest
{
protected:
	void SetUp() override
	{
		SkinTest::SetUp();
		// Both folders are global character arrays, so their whole contents are copied, not a
		// pointer to them.
		std::memcpy(saved_home_, yrvohome, sizeof saved_home_);
		std::memcpy(saved_path_, yrvopath, sizeof saved_path_);
		std::snprintf(yrvohome, sizeof yrvohome, "%s", home_.path().c_str());
		std::snprintf(yrvopath, sizeof yrvopath, "%s", program_.path().c_str());
		// Only the home folder gets a models folder. The program folder starts empty, so a list
		// found by a test is one it wrote itself.
		std::filesystem::create_directories(home_.path() / "models");
	}
	void TearDown() override
	{
		// The globals get their old paths back here, while the temporary folders still exist;
		// those are removed later with the fixture's members.
		std::memcpy(yrvohome, saved_home_, sizeof yrvohome);
		std::memcpy(yrvopath, saved_path_, sizeof yrvopath);
		SkinTest::TearDown();
	}

	void WriteHome(const std::string &name, const std::string &text) const
	{
		// Binary mode keeps model bytes and line ends exactly as given, since WriteModel sends its
		// data through here too.
		std::ofstream(home_.file(name), std::ios::binary) << text;
	}
	void WriteModel(const std::string &name, const yrvo::fixtures::Bytes &bytes) const
	{
		WriteHome("models/" + name, std::string(bytes.begin(), bytes.end()));
	}
	// Loads the list, returning what it printed.
	static std::string InitModels()
	{
		return Captured([] { HWR_InitModels(); });
	}
	// A skin "zuda" loaded from an add-on.
	void AddZuda()
	{
		// The skin goes through the normal add-on path, so it gets a real skin number. The check
		// makes sure of one before a test uses it as an index.
		skintest::WadBuilder wad;
		skintest::AddSkin(wad, "name = zuda\n");
		AddSkins("zuda.wad", wad.Build());
		ASSERT_GE(R_SkinAvailableEx("zuda", false), 0);
	}

	TempDir home_, program_;

private:
	char saved_home_[sizeof yrvohome];
	char saved_path_[sizeof yrvopath];
};

// The model is read from memory, so the name needs no file behind it; its extension still chooses
// the reader. What was printed is dropped unless the caller asks for it.
std::unique_ptr<model_t> Load(const std::string &name, const yrvo::fixtures::Bytes &bytes,
	std::string *printed = nullptr)
{
	std::unique_ptr<model_t> model;
	const std::string out = Captured([&] { model = LoadModelFromMemory(name.c_str(), bytes.data(), bytes.size()); });
	if (printed)
		*printed = out;
	return model;
}

// Frees what a decoder or the colouring made (the test's own arrays are not freed).
struct Owned
{
	// The empty start value matters: when a decoder fails and leaves the data null, there is
	// nothing to free. The pixels come from the zone allocator and go back through Z_Free.
	glmiplevel_t image{};
	~Owned()
	{
		if (image.data)
			Z_Free(image.data);
	}
};

// The name a free sprite slot gets for the length of a test.
class FreeSprite
{
public:
	explicit FreeSprite(const char *name)
	{
		// A sprite name is four characters and a terminator, hence the five bytes here and in the
		// destructor.
		std::memcpy(saved_, sprnames[SPR_FIRSTFREESLOT], 5);
		std::snprintf(sprnames[SPR_FIRSTFREESLOT], 5, "%s", name);
	}
	~FreeSprite() { std::memcpy(sprnames[SPR_FIRSTFREESLOT], saved_, 5); }

private:
	char saved_[5];
};

TEST_F(Models, TheListFillsSpriteAndSkinEntriesAndStopsAtAShortLine)
{
	// The list is matched against names known when it is read, so the sprite and the skin must
	// exist before InitModels. The list spells the sprite "tire", which shows that case is
	// ignored.
	FreeSprite tire("TIRE");
	AddZuda();
	const int32_t zuda = R_SkinAvailableEx("zuda", false);
	// Six lines cover the outcomes: a sprite, a skin after the PLAYER prefix, an unknown name, a
	// path instead of a file name, a line with three values, and a good line that is not reached
	// because of it.
	WriteHome("models.dat",
		"tire tire.md2 2.5 -4\n"
		"PLAYERzuda kart.md3 1.0 0.5\n"
		"ABCD none.md2 1 0\n"
		"THOK ../escape.md2 1 0\n"
		"BOMB bomb.md2 1.0\n"
		"ZUDA late.md2 1 0\n");
	const std::string printed = InitModels();
	EXPECT_THAT(printed, HasSubstr("HWR_InitModels()...\n"));

	const md2_t &tireentry = md2_models[SPR_FIRSTFREESLOT];
	EXPECT_STREQ(tireentry.filename, "tire.md2");
	EXPECT_FLOAT_EQ(tireentry.scale, 2.5f);
	EXPECT_FLOAT_EQ(tireentry.offset, -4.0f);
	EXPECT_FALSE(tireentry.notfound);

	const md2_t &skin = md2_playermodels[zuda];
	EXPECT_STREQ(skin.filename, "kart.md3");
	EXPECT_EQ(skin.skin, zuda);
	EXPECT_FALSE(skin.notfound);

	// An unknown name is reported and skipped, and the lines after it are still read.
	EXPECT_THAT(printed, HasSubstr("Unknown sprite/player skin ABCD detected in models.dat\n"));
	EXPECT_TRUE(md2_models[SPR_THOK].notfound) << "a file name with a folder is refused";
	EXPECT_THAT(printed, HasSubstr("not a plain file name"));
	EXPECT_TRUE(md2_models[SPR_ZUDA].notfound) << "the three-value line ended the reading";
	// Bad lines, even one that ends the reading, do not switch models off altogether.
	EXPECT_FALSE(nomd2s);
}

TEST_F(Models, PlayerAloneIsASkinNameAndAddedSkinsAndSpritesFindTheirLines)
{
	FreeSprite tire("TIRE");
	WriteHome("models.dat", "PLAYER alone.md2 1 0\nzuda zuda.md2 3 0\nTIRE tire.md2 1 0\n");
	// PLAYER with no skin name behind it is looked up like any other name and not found.
	EXPECT_THAT(InitModels(), HasSubstr("Unknown sprite/player skin PLAYER detected"));

	AddZuda();
	const int32_t zuda = R_SkinAvailableEx("zuda", false);
	// The list is consulted again for the new skin, and a line with the bare skin name serves as
	// well as one with the prefix.
	HWR_AddPlayerModel(zuda);
	EXPECT_STREQ(md2_playermodels[zuda].filename, "zuda.md2");
	EXPECT_FLOAT_EQ(md2_playermodels[zuda].scale, 3.0f);

	// InitModels has already filled this entry, so it is emptied first; otherwise the old contents
	// would pass the check without any work by HWR_AddSpriteModel.
	md2_models[SPR_FIRSTFREESLOT] = md2_t{};
	HWR_AddSpriteModel(SPR_FIRSTFREESLOT);
	EXPECT_STREQ(md2_models[SPR_FIRSTFREESLOT].filename, "tire.md2");
	HWR_AddSpriteModel(SPR_PLAY);
	EXPECT_TRUE(md2_models[SPR_PLAY].notfound);
}

TEST_F(Models, ASkinAddedWhileTheLegacyRendererRunsFindsItsLine)
{
	WriteHome("models.dat", "PLAYERzuda kart.md3 2 0\n");
	// The list is read while the skin is still unknown, so the entry checked at the end can only
	// come from adding the file.
	InitModels();
	// The renderer has to be running before the add-on is loaded, as the lookup is made while the
	// file is being added.
	yrvo::test::UseRenderMode(render_opengl);
	skintest::WadBuilder wad;
	skintest::AddSkin(wad, "name = zuda\n");
	const std::string path = Write("zuda.wad", wad.Build());
	Captured([&] { P_AddWadFile(path.c_str()); });
	const int32_t zuda = R_SkinAvailableEx("zuda", false);
	ASSERT_GE(zuda, 0);
	EXPECT_STREQ(md2_playermodels[zuda].filename, "kart.md3");
	EXPECT_EQ(md2_playermodels[zuda].skin, zuda);
}

TEST_F(Models, ASpriteGivenFramesByAnAddOnFindsItsLine)
{
	WriteHome("models.dat", "TIRE tire.md2 1 0\n");
	InitModels();
	// The slot gets its name after the list was read, which leaves the entry unfilled until the
	// add-on brings a frame for the sprite.
	FreeSprite tire("TIRE");
	Captured([] { R_InitSprites(); });
	yrvo::test::UseRenderMode(render_opengl);
	skintest::WadBuilder wad;
	// Sprite lumps count only between the S_START and S_END markers. TIREA0 is frame A of TIRE,
	// with rotation 0 serving all angles.
	wad.Lump("S_START", skintest::Bytes{});
	wad.Lump("TIREA0", skintest::Sprite());
	wad.Lump("S_END", skintest::Bytes{});
	const std::string path = Write("tire.wad", wad.Build());
	const std::string printed = Captured([&] { P_AddWadFile(path.c_str()); });
	EXPECT_STREQ(md2_models[SPR_FIRSTFREESLOT].filename, "tire.md2") << printed;
}

TEST_F(Models, AMissingListDisablesTheListForTheRun)
{
	const std::string printed = InitModels();
	EXPECT_THAT(printed, HasSubstr("Error while loading models.dat: "));
	EXPECT_TRUE(nomd2s);
	// A list written after the failed start is not looked at: nomd2s stays set, and the sprite
	// keeps its notfound mark.
	WriteHome("models.dat", "THOK thok.md2 1 0\n");
	HWR_AddSpriteModel(SPR_THOK);
	EXPECT_TRUE(md2_models[SPR_THOK].notfound);
}

TEST_F(Models, TheProgramFolderListIsReadWhenTheHomeHasNone)
{
	// No list is written to the home folder, so this one is reached by falling back.
	std::ofstream(program_.file("models.dat")) << "THOK thok.md2 1 0\n";
	InitModels();
	EXPECT_STREQ(md2_models[SPR_THOK].filename, "thok.md2");
}

TEST_F(Models, TheModelWritersSetLoads)
{
	// The model writer is a separate program, run with the folder to fill and the sprite name to
	// list. Its exit status must be 0 before the files are worth reading.
	const std::string command = std::string(YRVO_MODELWRITER_PATH) + " " + home_.path().string() + " THOK";
	ASSERT_EQ(std::system(command.c_str()), 0);
	InitModels();
	EXPECT_STREQ(md2_models[SPR_THOK].filename, "tetra.md2");
	for (const char *name : {"models/tetra.md2", "models/tetra.md3"})
	{
		std::unique_ptr<model_t> model;
		Captured([&] { model = md2_readModel(name); });
		ASSERT_NE(model, nullptr) << name;
		ASSERT_NE(model->spr2frames, nullptr) << name;
		// Both formats must give the same sets. The super variant of a set has its own entry,
		// found by adding the FF_SPR2SUPER bit to the index.
		EXPECT_EQ((*model->spr2frames)[kSTIN].numframes, 4) << name;
		EXPECT_EQ((*model->spr2frames)[kSTIN | FF_SPR2SUPER].numframes, 1) << name;
	}
	int32_t width = 0, height = 0;
	// Each image is freed when its Owned goes out of scope, also when a check fails.
	Owned png, blend, pcx;
	// The loader gets the model's file name and swaps the extension itself; a name without one,
	// like tetra_blend, works too.
	EXPECT_EQ(PNG_Load("tetra.md2", &width, &height, png.image), GLTEX_RGBA);
	EXPECT_EQ(width, 64);
	EXPECT_EQ(PNG_Load("tetra_blend", &width, &height, blend.image), GLTEX_RGBA);
	EXPECT_EQ(PCX_Load("tetrapcx", &width, &height, pcx.image), GLTEX_RGBA);
	EXPECT_EQ(height, 64);
}

TEST_F(Models, ExtensionsChooseTheReader)
{
	const ModelMesh mesh = Tetrahedron({"stand"});
	std::string printed;
	EXPECT_EQ(Load("models/tetra", Md2File(mesh), &printed), nullptr);
	EXPECT_THAT(printed, HasSubstr("Model models/tetra is lacking a file extension, unable to determine type!\n"));
	EXPECT_EQ(Load("models/tetra.obj", Md2File(mesh), &printed), nullptr);
	EXPECT_THAT(printed, HasSubstr("Unknown model format: .obj\n"));
	// Correct MD2 bytes under an MD3 name are refused: the extension picks the reader, and that
	// reader then checks the contents.
	EXPECT_EQ(Load("models/tetra.md3", Md2File(mesh), &printed), nullptr);
	EXPECT_THAT(printed, HasSubstr("Model models/tetra.md3 is damaged (not an MD3 file), ignored"));

	// The trailing s asks for float frames. Plain .md3 gives compact frames of small integers,
	// while .md3s and .md2s do not.
	const auto md2 = Load("tetra.md2s", Md2File(mesh));
	ASSERT_NE(md2, nullptr);
	EXPECT_FALSE(md2->meshes[0].IsCompact());
	const auto compact = Load("tetra.md3", Md3File({mesh}));
	ASSERT_NE(compact, nullptr);
	EXPECT_TRUE(compact->meshes[0].IsCompact());
	const auto floats = Load("tetra.md3s", Md3File({mesh}));
	ASSERT_NE(floats, nullptr);
	EXPECT_FALSE(floats->meshes[0].IsCompact());
	EXPECT_EQ(floats->filename, "tetra.md3s");
}

TEST_F(Models, Md2CornersTurnTheHeightAxisUp)
{
	// MD2 stores each coordinate in one byte. A range of 51 over 255 steps is 0.2 a step, which is
	// why the positions below are compared within 0.3.
	ModelMesh mesh = Tetrahedron({"a", "b"}, 51);
	const auto model = Load("t.md2", Md2File(mesh));
	ASSERT_NE(model, nullptr);
	const mesh_t &m = model->meshes[0];
	ASSERT_EQ(m.numTriangles, 4);
	// Corners are not shared between triangles here: four triangles of three corners make twelve
	// vertices, so corner 1 starts at float 3 of the positions and float 2 of the texture
	// coordinates.
	ASSERT_EQ(m.numVertices, 12);
	ASSERT_EQ(m.numFrames, 2);
	EXPECT_STREQ(model->framenames[1].data(), "b");
	// Triangle 0, corner 1 is vertex 1 = (51, 0, 0) in frame 0 and (51, 0, 1) in frame 1.
	const float *corner = &m.frames[1].vertices[3];
	EXPECT_NEAR(corner[0], 51, 0.3);
	EXPECT_NEAR(corner[1], 1, 0.3) << "the file's height becomes y";
	EXPECT_NEAR(corner[2], 0, 0.3) << "the file's y negated becomes z";
	EXPECT_FLOAT_EQ(m.uvs[2], 1.0f) << "s over the skin width";
	for (float n : m.frames[0].normals)
		EXPECT_LE(std::abs(n), 1.0001f);
}

TEST_F(Models, Md3CompactAndFloatFramesScaleAndFlipAlike)
{
	// MD3 positions are whole numbers of 1/64 unit, so a size of 2 is stored as 128.
	const ModelMesh mesh = Tetrahedron({"a"}, 2);
	const auto compact = Load("t.md3", Md3File({mesh}));
	const auto floats = Load("t.md3s", Md3File({mesh}));
	ASSERT_NE(compact, nullptr);
	ASSERT_NE(floats, nullptr);
	const mesh_t &c = compact->meshes[0];
	// The compact form keeps the file's four shared vertices and reaches them through twelve
	// indices; the float form below writes out all twelve corners and needs none.
	EXPECT_EQ(c.numVertices, 4);
	EXPECT_EQ(c.indices, (std::vector<uint16_t>{0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2}));
	// Vertex 2 is (0, 2, 0): 128 units of y become 1 - 128 in z.
	EXPECT_EQ(c.tinyframes[0].vertices[6], 0);
	// Three numbers make a vertex, so 6 to 8 belong to vertex 2. The file's height lands in the
	// middle one and is 0 here.
	EXPECT_EQ(c.tinyframes[0].vertices[7], 0);
	EXPECT_EQ(c.tinyframes[0].vertices[8], 1 - 128);
	// Encoded normal 0 is straight up the file's z, which becomes y.
	EXPECT_EQ(c.tinyframes[0].normals[1], 127);
	EXPECT_EQ(c.tinyframes[0].normals[2], 0);

	const mesh_t &f = floats->meshes[0];
	// Corner 2 of the first triangle owns positions 6 to 8 and texture coordinates 4 and 5, which
	// explains the two indices checked.
	EXPECT_EQ(f.numVertices, 12);
	// Triangle 0, corner 2 is vertex 2.
	EXPECT_FLOAT_EQ(f.frames[0].vertices[8], 1 - 128 * 0.015624f);
	EXPECT_FLOAT_EQ(f.uvs[5], 1.0f);
}

// A damaged file is refused with a warning, never read past its end.
TEST_F(Models, DamagedFilesAreRefused)
{
	const yrvo::fixtures::Bytes md2 = Md2File(Tetrahedron({"a", "b"}));
	const yrvo::fixtures::Bytes md3 = Md3File({Tetrahedron({"a", "b"})});
	// The bytes are taken by value, so each case damages a copy and the two good files stay good.
	// The copy by memcpy works at any offset, aligned or not.
	auto set32 = [](yrvo::fixtures::Bytes bytes, std::size_t at, int32_t value) {
		std::memcpy(&bytes[at], &value, 4);
		return bytes;
	};
	// Offsets follow the file headers. An MD3 header takes 108 bytes and each of the two frames
	// 56, so the surface starts at 220: its vertex count is at +80, and its triangles follow its
	// own 108-byte header. An MD2 frame size of 40 leaves room for the frame header but no
	// vertices. The huge values make offset or size sums overflow 32 bits if they are added
	// carelessly.
	const struct
	{
		const char *what;
		const char *name;
		yrvo::fixtures::Bytes bytes;
	} cases[] = {
		{"truncated MD2", "t.md2", yrvo::fixtures::Bytes(md2.begin(), md2.end() - 10)},
		{"MD2 frames past the end", "t.md2", set32(md2, 40, 1000)},
		{"MD2 negative triangles", "t.md2", set32(md2, 32, -1)},
		{"MD2 triangle beyond the vertices", "t.md2", set32(md2, 24, 2)},
		{"MD2 frame size too small", "t.md2", set32(md2, 16, 40)},
		{"MD2 huge offset", "t.md2", set32(md2, 52, 0x7FFFFFF0)},
		{"truncated MD3", "t.md3", yrvo::fixtures::Bytes(md3.begin(), md3.end() - 4)},
		{"MD3 surfaces past the end", "t.md3", set32(md3, 84, 2)},
		{"MD3 frames past the end", "t.md3", set32(md3, 76, 100000)},
		{"MD3 bad triangle index", "t.md3", set32(md3, 108 + 2 * 56 + 108, 9)},
		{"MD3 surface vertex count", "t.md3s", set32(md3, 108 + 2 * 56 + 80, 0x10000000)},
		{"empty", "t.md2", {}},
	};
	for (const auto &row : cases)
	{
		std::string printed;
		// Refusal means both a null model and a message, so that a damaged file is not mistaken
		// for one that was never read.
		EXPECT_EQ(Load(row.name, row.bytes, &printed), nullptr) << row.what;
		EXPECT_THAT(printed, HasSubstr("is damaged")) << row.what;
	}
}

TEST_F(Models, SingleFrameFloatMeshesMergeByMaterial)
{
	model_t model;
	// The meshes of material 0 are first and third, with another between them, so merging has to
	// gather meshes that are not neighbours.
	for (int32_t material : {0, 1, 0})
	{
		mesh_t &mesh = model.meshes.emplace_back();
		mesh.numTriangles = 1;
		mesh.numVertices = 3;
		mesh.numFrames = 1;
		mesh.baseuvs.assign(6, static_cast<float>(material));
		mdlframe_t &frame = mesh.frames.emplace_back();
		frame.material = material;
		// The list already holds the new mesh, so the positions are filled with 1, 2 and 3 and
		// later tell which mesh a vertex came from.
		frame.vertices.assign(9, static_cast<float>(model.meshes.size()));
		frame.normals.assign(9, 0);
	}
	// Only the last mesh has colours: three vertices of four values. The merged mesh needs colours
	// for all six vertices, so the first three must be filled in.
	model.meshes[2].frames[0].colors.assign(12, 7);
	const std::string printed = Captured([&] { Optimize(model); });
	EXPECT_THAT(printed, HasSubstr("Model::Optimize(): Model reduced from 3 to 2 meshes.\n"));
	ASSERT_EQ(model.meshes.size(), 2u);
	const mesh_t &first = model.meshes[0];
	EXPECT_EQ(first.numTriangles, 2);
	EXPECT_EQ(first.numVertices, 6);
	// The second mesh merged starts after three vertices, at position float 9 and colour value 12.
	EXPECT_EQ(first.frames[0].vertices[0], 1);
	EXPECT_EQ(first.frames[0].vertices[9], 3) << "meshes of one material in their order";
	EXPECT_EQ(first.frames[0].colors[0], 255) << "a mesh without colours is filled white";
	EXPECT_EQ(first.frames[0].colors[12], 7);

	// Meshes with more than one frame are left alone, even though their materials agree, and
	// nothing is printed.
	model_t twoframes;
	twoframes.meshes.resize(2);
	for (mesh_t &mesh : twoframes.meshes)
	{
		mesh.numFrames = 2;
		mesh.frames.resize(2);
	}
	EXPECT_THAT(Captured([&] { Optimize(twoframes); }), Not(HasSubstr("Optimize")));
	EXPECT_EQ(twoframes.meshes.size(), 2u);
}

TEST_F(Models, FrameNamesFillTheAnimationSets)
{
	// Traced for STIN: frame 0 goes to position 3 and makes the count 4; frame 2 has no number and
	// goes to 4, making it 5; frame 6 goes to 255, making it 256. SPR2_QQQQ1 names no known set
	// and SPR2_STI is too short, so they add nothing to the sets checked.
	const auto model = Load("c.md2",
		Md2File(Tetrahedron(
			{"SPR2_STIN+i3", "SUPERSTIN", "SPR2_STIN", "SPR2_STGL", "SPR2_QQQQ1", "SPR2_STI", "SPR2_STIN255"})));
	ASSERT_NE(model, nullptr);
	ASSERT_NE(model->spr2frames, nullptr);
	const auto &sets = *model->spr2frames;
	const modelspr2frames_t &stin = sets[kSTIN];
	EXPECT_EQ(stin.frames[3], 0) << "SPR2_STIN+i3 at position 3";
	EXPECT_EQ(stin.numframes, 256) << "position 255 counts 256 frames without wrapping the count";
	EXPECT_EQ(stin.frames[4], 2) << "a frame without a number is appended at the count";
	EXPECT_EQ(stin.frames[255], 6);
	EXPECT_FALSE(stin.interpolate) << "the last frame placed decides";
	const modelspr2frames_t &super = sets[kSTIN | FF_SPR2SUPER];
	EXPECT_EQ(super.numframes, 1);
	EXPECT_EQ(super.frames[0], 1);
	EXPECT_EQ(sets[kSTGL].numframes, 1) << "nine characters name a set without a number";

	// The count is the highest position plus one, so a lone frame at position 3 still counts as
	// four.
	const auto one = Load("c.md2", Md2File(Tetrahedron({"SPR2_STIN+i3"})));
	EXPECT_TRUE((*one->spr2frames)[kSTIN].interpolate);
	EXPECT_EQ((*one->spr2frames)[kSTIN].numframes, 4);

	// The first three names carry something other than digits where the number belongs and are not
	// placed. SPR2_STIN2 is model frame 3 at position 2, so the count is 3.
	const auto signed_ = Load("c.md2",
		Md2File(Tetrahedron({"SPR2_STIN-83", "SPR2_STIN+i-1", "SPR2_STIN 7", "SPR2_STIN2"})));
	ASSERT_NE(signed_->spr2frames, nullptr);
	EXPECT_EQ((*signed_->spr2frames)[kSTIN].numframes, 3)
		<< "a sign or a space is no position: only the last frame is placed";
	EXPECT_EQ((*signed_->spr2frames)[kSTIN].frames[2], 3);
}

TEST_F(Models, MissingSetsFallBackAlongTheDefaults)
{
	md2_t entry;
	entry.model = Load("c.md2", Md2File(Tetrahedron({"SPR2_STIN", "SPR2_STGL"})));
	ASSERT_NE(entry.model, nullptr);
	// The model has no STLL frames, so the set's default is followed until one with frames is
	// found, here STGL.
	EXPECT_EQ(HWR_GetModelSprite2(&entry, kSTLL), kSTGL);
	EXPECT_EQ(HWR_GetModelSprite2(&entry, kSTGL), kSTGL);
	EXPECT_EQ(HWR_GetModelSprite2(&entry, kSTLL | FF_SPR2SUPER), kSTGL) << "the super set tries the plain one";
	// STIL is returned although the model has no frames for it. An undefined set and a null entry
	// both end at set 0, so a caller still gets a valid index.
	EXPECT_EQ(HWR_GetModelSprite2(&entry, kSTIL), kSTIL) << "set 1 is taken as it is";
	EXPECT_EQ(HWR_GetModelSprite2(&entry, 127), 0) << "an undefined set";
	EXPECT_EQ(HWR_GetModelSprite2(nullptr, kSTLL), 0);

	// Without STGL in the model the same request has to go one step further down the chain.
	entry.model = Load("c.md2", Md2File(Tetrahedron({"SPR2_STIN"})));
	EXPECT_EQ(HWR_GetModelSprite2(&entry, kSTLL), kSTIN) << "STLL, then STGL, then STIN";
}

TEST_F(Models, InterpolationFlagsNeedTwoOrThreeCharactersAfterTheMark)
{
	// Two or three characters after +i mark a frame for blending; one or four do not. As no name
	// belongs to an animation set, no set table is made either.
	const auto model = Load("p.md2", Md2File(Tetrahedron({"walk+i01", "walk+i001", "walk+i1", "walk+i0001", "walk"})));
	ASSERT_NE(model, nullptr);
	EXPECT_EQ(model->spr2frames, nullptr);
	EXPECT_TRUE(model->interpolate[0]);
	EXPECT_TRUE(model->interpolate[1]);
	EXPECT_FALSE(model->interpolate[2]);
	EXPECT_FALSE(model->interpolate[3]);
	EXPECT_FALSE(model->interpolate[4]);
}

TEST_F(Models, ModelsOfMoreThan256FramesKeepTheFlagTableBounded)
{
	std::vector<std::string> names;
	// The number always has three digits, from 100 to 199, so each of the 300 frames asks for the
	// flag, also those for which the table has no room.
	for (int i = 0; i < 300; i++)
		names.push_back("f+i" + std::to_string(100 + i % 100));
	const auto model = Load("many.md2", Md2File(Tetrahedron(names)));
	ASSERT_NE(model, nullptr);
	EXPECT_EQ(model->meshes[0].numFrames, 300);
	EXPECT_TRUE(model->interpolate[255]);
}

// A state and an object in it, for the frame choice.
struct Sample
{
	state_t state{};
	state_t next{};
	mobj_t mobj{};
	// The object points at the state inside the same Sample, so a Sample must not be copied: the
	// copy's object would still use the first one's state.
	Sample(int32_t statetics, int32_t tics, uint32_t frame)
	{
		state.tics = statetics;
		state.frame = frame;
		mobj.state = &state;
		mobj.tics = tics;
		mobj.frame = frame;
	}
};

TEST_F(Models, FramesBlendOnlyInTheLastEightTics)
{
	md2_t entry;
	entry.model = Load("p.md2", Md2File(Tetrahedron({"a+i01", "b+i01", "c"})));
	ASSERT_NE(entry.model, nullptr);
	// The state lasts ten tics and three are left. The blend covers eight tics at most, so the
	// duration is 8 and the factor (8 - 3) / 8 = 0.625.
	Sample near(10, 3, 0);
	near.state.sprite = SPR_THOK;
	near.next = near.state;
	near.next.frame = 1;
	const int32_t nextnumber = S_FIRSTFREESLOT;
	// The next state is looked up by number in the global table, so a free slot is borrowed and
	// restored at the end of the test.
	yrvo::test::Scoped<state_t> slot(states[nextnumber], near.next);
	near.state.nextstate = nextnumber;
	const modelframes_t f = HWR_ModelFrames(entry, near.mobj, 0);
	EXPECT_EQ(f.frame, 0);
	EXPECT_EQ(f.nextframe, 1);
	EXPECT_FLOAT_EQ(f.duration, 8);
	EXPECT_FLOAT_EQ(f.tics, 3);
	EXPECT_FLOAT_EQ(ogl::ModelLerpFactor(f.duration, f.tics), 0.625f);

	// Nine tics left lie outside the blend window, and -1 stands for no next frame.
	Sample far(10, 9, 0);
	EXPECT_EQ(HWR_ModelFrames(entry, far.mobj, 0).nextframe, -1);

	// The time within a tic counts too: 4 tics less half a tic gives 3.5.
	Sample frac(10, 4, 0);
	frac.state.nextstate = nextnumber;
	EXPECT_FLOAT_EQ(HWR_ModelFrames(entry, frac.mobj, FRACUNIT / 2).tics, 3.5f);

	Sample plain(10, 3, 2);
	plain.state.nextstate = nextnumber;
	EXPECT_EQ(HWR_ModelFrames(entry, plain.mobj, 0).nextframe, -1) << "frame c does not interpolate";

	// An animated state starts at frame 1 and has one more frame, each shown for four tics. The
	// time left then comes from anim_duration, not from the state's tics.
	Sample animated(10, 3, FF_ANIMATE | 1);
	animated.state.var1 = 1;
	animated.state.var2 = 4;
	animated.mobj.anim_duration = 2;
	animated.mobj.frame = 1;
	const modelframes_t a = HWR_ModelFrames(entry, animated.mobj, 0);
	EXPECT_FLOAT_EQ(a.duration, 4);
	EXPECT_FLOAT_EQ(a.tics, 2);
	EXPECT_EQ(a.nextframe, 2);
	animated.mobj.frame = 2;
	// Frame c carries no +i in its name, so its flag is set by hand; without it the answer would
	// be -1 and the wrap from frame 2 to frame 1 would not show.
	entry.model->interpolate[2] = true;
	EXPECT_EQ(HWR_ModelFrames(entry, animated.mobj, 0).nextframe, 1) << "past the range back to its first frame";

	// A zero duration would divide by zero, and time left below zero or above the duration would
	// give a factor outside 0 to 1. All three give 0, the current frame unblended.
	EXPECT_FLOAT_EQ(ogl::ModelLerpFactor(0, 3), 0);
	EXPECT_FLOAT_EQ(ogl::ModelLerpFactor(8, -1), 0);
	EXPECT_FLOAT_EQ(ogl::ModelLerpFactor(8, 12), 0);
}

TEST_F(Models, ReloadingRebuildsTheTablesOfLoadedModels)
{
	AddZuda();
	const int32_t zuda = R_SkinAvailableEx("zuda", false);
	md2_playermodels[zuda].model = Load("c.md2", Md2File(Tetrahedron({"SPR2_STIN"})));
	// The table and the flag are wiped by hand, and the models have no files on disk, so both can
	// only come back from the frame names kept in memory.
	md2_playermodels[zuda].model->spr2frames.reset();
	md2_models[SPR_THOK].model = Load("p.md2", Md2File(Tetrahedron({"a+i01"})));
	md2_models[SPR_THOK].model->interpolate[0] = false;
	HWR_ReloadModels();
	EXPECT_NE(md2_playermodels[zuda].model->spr2frames, nullptr);
	EXPECT_TRUE(md2_models[SPR_THOK].model->interpolate[0]);
}

// ------------------------------------------------------------ drawing

// A still object of the sprite given in a state of its own, handed over as a model would be.
struct Drawn
{
	state_t state{};
	mobj_t mobj{};
	hwmodelsprite_t sprite{};
	// Sprite and object point into this same struct, which must therefore stay where it was made.
	// Twenty tics left lie outside the blend window, so the model is drawn with no next frame.
	explicit Drawn(int32_t spritenumber)
	{
		state.sprite = spritenumber;
		state.tics = 20;
		mobj.state = &state;
		mobj.tics = 20;
		mobj.sprite = spritenumber;
		mobj.scale = mobj.spritexscale = mobj.spriteyscale = FRACUNIT;
		// The old scales match the new ones, so interpolating between tics changes nothing.
		mobj.old_scale = mobj.old_spritexscale = mobj.old_spriteyscale = FRACUNIT;
		sprite.mobj = &mobj;
	}
};

class DrawnModels : public Models
{
protected:
	void SetUp() override
	{
		Models::SetUp();
		// The three entries are one that loads, one whose file does not exist, and one whose file
		// exists but has no extension to choose a reader by.
		WriteHome("models.dat", "THOK tetra.md2 1.5 0\nZUDA gone.md2 1 0\nALTM tetra 1 0\n");
		WriteModel("tetra.md2", Md2File(Tetrahedron({"a", "b+i01"})));
		WriteModel("tetra", Md2File(Tetrahedron({"a"})));
		InitModels();
	}
	// As a member this takes effect before SetUp and is undone after TearDown, so models are on
	// for the whole test.
	yrvo::test::Scoped<int32_t> models_on_{cv_glmodels.value, 1};
};

TEST_F(DrawnModels, AListedModelIsLoadedOnceAndDrawn)
{
	FakeDriver driver;
	Drawn thok(SPR_THOK);
	EXPECT_TRUE(HWR_DrawModel(thok.sprite));
	EXPECT_TRUE(HWR_DrawModel(thok.sprite));
	EXPECT_EQ(driver.Calls("CreateModelVBOs").size(), 1u) << "the model and its buffers are kept";
	const auto draws = driver.Calls("DrawModel");
	ASSERT_EQ(draws.size(), 2u);
	// The first two values are the frame and the next frame, -1 for none; the last two are the
	// flip flags, which both turn to 1 below.
	EXPECT_EQ(draws[0].values, (std::vector<long long>{0, -1, 0, 0}));
	ASSERT_FALSE(driver.Calls("SetShader").empty());
	EXPECT_EQ(driver.Calls("SetShader").back().values.at(0), SHADER_MODEL);
	EXPECT_TRUE(md2_models[SPR_THOK].notexturefile) << "no tetra.png nor .pcx";

	thok.mobj.eflags |= MFE_VERTICALFLIP;
	thok.mobj.renderflags |= RF_HORIZONTALFLIP;
	driver.Clear();
	EXPECT_TRUE(HWR_DrawModel(thok.sprite));
	EXPECT_EQ(driver.Calls("DrawModel").at(0).values, (std::vector<long long>{0, -1, 1, 1}));
}

TEST_F(DrawnModels, AModelWithoutItsOwnTextureFitsTheSpritesTexture)
{
	// The patch is made of palette indices, so a palette and a true-colour texture format must be
	// in place before HWR_GetPatch converts it.
	picturetest::ScopedTestPalette palette;
	yrvo::test::Scoped<int32_t> gl(vid.glavailable, VID_GL_LIBRARY_LOADED);
	yrvo::test::Scoped<int32_t> format(patchformat, GLTEX_RGBA);
	FakeDriver driver;
	const yrvo::fixtures::Bytes lump = yrvo::fixtures::SolidPatch(24, 12);
	patch_t *patch = Patch_Create(lump.data(), lump.size(), nullptr);
	HWR_GetPatch(patch);
	ASSERT_NE(patch->hardware, nullptr);
	const float s = patch->hardware->extent_s, t = patch->hardware->extent_t;
	// With an extent of 1 the fit would change nothing, and the test would pass without proving
	// it.
	ASSERT_LT(s, 1.0f);
	Drawn thok(SPR_THOK);
	thok.sprite.gpatch = patch;
	EXPECT_TRUE(HWR_DrawModel(thok.sprite));
	const model_t &model = *md2_models[SPR_THOK].model;
	EXPECT_FLOAT_EQ(model.max_s, s);
	EXPECT_FLOAT_EQ(model.max_t, t);
	// The coordinates have to be scaled before they are copied into buffers, or the driver would
	// draw with the old ones.
	EXPECT_TRUE(model.UsesBuffers()) << "the buffers were made after the fit";
	// The scaled coordinates are worked out from the untouched base ones, so fitting again does
	// not shrink them further.
	EXPECT_FLOAT_EQ(model.meshes[0].uvs[2], model.meshes[0].baseuvs[2] * s);
	// The texture hangs on the patch and is freed first, while the patch still exists.
	HWR_FreeTexture(patch);
	Patch_Free(patch);
}

TEST_F(DrawnModels, TheSpriteIsDrawnInsteadWhenTheModelCannotBe)
{
	FakeDriver driver;
	Drawn thok(SPR_THOK);
	{
		yrvo::test::Scoped<int32_t> off(cv_glmodels.value, 0);
		EXPECT_FALSE(HWR_DrawModel(thok.sprite)) << "models off";
	}
	Drawn rain(SPR_THOK);
	rain.sprite.precip = true;
	EXPECT_FALSE(HWR_DrawModel(rain.sprite)) << "weather";
	Drawn faded(SPR_THOK);
	// Level 10 would be fully invisible, so no model is drawn for it.
	faded.mobj.renderflags = 10u << RF_TRANSSHIFT;
	EXPECT_FALSE(HWR_DrawModel(faded.sprite)) << "a translucency level above 9";
	Drawn unlisted(SPR_UNKN);
	EXPECT_FALSE(HWR_DrawModel(unlisted.sprite));

	Drawn gone(SPR_ZUDA);
	EXPECT_FALSE(HWR_DrawModel(gone.sprite));
	// The error mark is what keeps a missing file from being opened for each object drawn; adding
	// the file afterwards makes no difference.
	EXPECT_TRUE(md2_models[SPR_ZUDA].error) << "a missing file makes an error entry";
	WriteModel("gone.md2", Md2File(Tetrahedron({"a"})));
	EXPECT_FALSE(HWR_DrawModel(gone.sprite)) << "not tried again";

	Drawn bomb(SPR_ALTM);
	std::string printed = Captured([&] { EXPECT_FALSE(HWR_DrawModel(bomb.sprite)); });
	EXPECT_THAT(printed, HasSubstr("is lacking a file extension"));
	EXPECT_TRUE(driver.Calls("DrawModel").empty());
}

TEST_F(DrawnModels, TheModelIsLitByItsSectorAndBlendedAsItsSpriteWouldBe)
{
	FakeDriver driver;
	// With shaders off the light is part of the colour, so the recorded colours show it directly.
	yrvo::test::Scoped<int32_t> shaders(cv_glshaders.value, 0);
	sector_t sector{};
	sector.lightlevel = 128;
	sector.ceilingpic = -2; // no sky: flat light
	subsector_t subsector{};
	subsector.sector = &sector;
	struct Case
	{
		const char *what;
		uint32_t renderflags;
		uint32_t frame;
		std::vector<int> surface; // colour, light level, polygon flags
	};
	// Light 128 without a colormap folds black fog of 0.53 into the colour.
	const std::vector<Case> cases = {
		{"opaque", 0, 0, {120, 120, 120, 255, 128, POLY_MASKED}},
		{"40% translucent by render flags", RF_TRANS40, 0, {120, 120, 120, 153, 128, POLY_TRANSLUCENT}},
		{"translucent by its frame", 0, 7u << FF_TRANSSHIFT, {120, 120, 120, 76, 128, POLY_TRANSLUCENT}},
		{"additive", 1u << RF_BLENDSHIFT, 0, {120, 120, 120, 255, 128, POLY_ADD}},
		{"modulated whatever its level", (4u << RF_BLENDSHIFT) | RF_TRANS40, 0,
			{120, 120, 120, 255, 128, POLY_MULTIPLY}},
		{"full bright", RF_FULLBRIGHT, 0, {255, 255, 255, 255, 255, POLY_MASKED}},
		{"full dark", RF_FULLDARK, 0, {63, 63, 63, 255, 0, POLY_MASKED}},
	};
	for (const Case &c : cases)
	{
		Drawn thok(SPR_THOK);
		thok.mobj.subsector = &subsector;
		thok.mobj.renderflags = c.renderflags;
		thok.mobj.frame = c.frame;
		driver.Clear();
		ASSERT_TRUE(HWR_DrawModel(thok.sprite)) << c.what;
		const auto draws = driver.Calls("DrawModel");
		ASSERT_EQ(draws.size(), 1u) << c.what;
		// Six values are recorded: four of colour, the light level and the polygon flags. The
		// first three may be off by one from rounding; the rest must match exactly.
		ASSERT_EQ(draws[0].colour.size(), 6u) << c.what;
		for (std::size_t i = 0; i < 6; i++)
			EXPECT_NEAR(draws[0].colour[i], c.surface[i], i < 3 ? 1 : 0) << c.what << ", value " << i;
	}
	// With no subsector there is no sector light to read, so the draw must manage without one.
	Drawn nowhere(SPR_THOK);
	ASSERT_TRUE(HWR_DrawModel(nowhere.sprite));
	const std::vector<int> white = driver.Calls("DrawModel").back().colour;
	ASSERT_GE(white.size(), 4u);
	EXPECT_EQ(std::vector<int>(white.begin(), white.begin() + 4), (std::vector<int>{255, 255, 255, 255}))
		<< "an object in no sector is drawn white";
}

TEST_F(DrawnModels, CharactersInTheSignSetsAreSprites)
{
	AddZuda();
	// This replaces the list from SetUp, and it is read after the skin was added so that the
	// PLAYER line finds it.
	WriteHome("models.dat", "PLAYERzuda tetra.md2 1 0\n");
	InitModels();
	FakeDriver driver;
	Drawn kart(SPR_PLAY);
	kart.mobj.skin = &skins[R_SkinAvailableEx("zuda", false)];
	EXPECT_TRUE(HWR_DrawModel(kart.sprite));
	// The super bit does not hide a sign set: 29 is refused with it and without it. Set 34, just
	// past them, is drawn as a model again.
	for (uint8_t set : {29, 31, 33, 29 | FF_SPR2SUPER})
	{
		kart.mobj.sprite2 = set;
		EXPECT_FALSE(HWR_DrawModel(kart.sprite)) << int(set);
	}
	kart.mobj.sprite2 = 34;
	EXPECT_TRUE(HWR_DrawModel(kart.sprite));
}

TEST_F(DrawnModels, CharactersChooseFramesByTheirAnimationSet)
{
	AddZuda();
	Drawn kart(SPR_PLAY);
	kart.mobj.skin = &skins[R_SkinAvailableEx("zuda", false)];
	// Three tics left lie inside the blend window, so a missing next frame below has another cause
	// than time.
	kart.state.tics = kart.mobj.tics = 3;
	md2_t entry;
	entry.model = Load("c.md2", Md2File(Tetrahedron({"SPR2_STIN+i0", "SPR2_STIN+i1", "SPR2_STGL+i0", "SPR2_STGL+i1"})));
	// Model frames 0 and 1 belong to STIN, 2 and 3 to STGL. STLL falls back to STGL, whose first
	// frame is model frame 2.
	kart.mobj.sprite2 = kSTLL;
	modelframes_t f = HWR_ModelFrames(entry, kart.mobj, 0);
	EXPECT_EQ(f.frame, 2) << "STLL shows STGL's frames";
	// The model has two STIN frames, but the skin has one sprite frame in that set, so frame 1
	// wraps to 0.
	kart.mobj.sprite2 = kSTIN;
	kart.mobj.frame = 1;
	f = HWR_ModelFrames(entry, kart.mobj, 0);
	EXPECT_EQ(f.frame, 0) << "the skin's one STIN frame bounds the count";
	EXPECT_EQ(f.nextframe, -1) << "no next state of the same set";
	kart.state.frame = FF_ANIMATE;
	kart.state.var2 = 3;
	kart.mobj.anim_duration = 3;
	f = HWR_ModelFrames(entry, kart.mobj, 0);
	EXPECT_EQ(f.nextframe, 0) << "an animation wraps to its first frame";
	// The end-state flag replaces the wrap: where the animation would start again at frame 0,
	// there is no next frame.
	kart.state.frame = FF_ANIMATE | FF_SPR2ENDSTATE;
	EXPECT_EQ(HWR_ModelFrames(entry, kart.mobj, 0).nextframe, -1) << "an end state at model frame 0 stops";
}

// ------------------------------------------------------------ textures

glmiplevel_t Image(int32_t width, int32_t height, const std::vector<uint8_t> &rgba)
{
	// The image borrows the caller's pixels. The vector must outlive it, and the data must not be
	// handed to Owned, which would free it.
	glmiplevel_t image{};
	image.width = static_cast<uint16_t>(width);
	image.height = static_cast<uint16_t>(height);
	image.format = GLTEX_RGBA;
	image.data = const_cast<uint8_t *>(rgba.data());
	return image;
}

std::vector<uint8_t> Pixels(const glmiplevel_t &image)
{
	const auto *p = static_cast<const uint8_t *>(image.data);
	return std::vector<uint8_t>(p, p + static_cast<std::size_t>(image.width) * image.height * 4);
}

TEST_F(Models, PcxRunsDecodeAsOneStreamAndStopAtTheImageEnd)
{
	// Red equals the palette index, so the decoded red tells which index was read.
	yrvo::fixtures::Bytes palette(768);
	for (int i = 0; i < 256; i++)
		palette[i * 3] = static_cast<uint8_t>(i), palette[i * 3 + 1] = 1, palette[i * 3 + 2] = 2;
	// The run of four 5s starts in the first row of three and ends in the second, so a decoder
	// that restarts at each row would fail. The value 200 has both top bits set, which PCX reads
	// as a run mark, so it can only be stored as a run of one.
	yrvo::fixtures::Bytes pcx = yrvo::fixtures::PcxFile(3, 2, {5, 5, 5, 5, 7, 200}, palette);
	Owned decoded;
	ASSERT_TRUE(PCX_Decode(pcx.data(), pcx.size(), decoded.image));
	EXPECT_EQ(decoded.image.width, 3);
	EXPECT_EQ(decoded.image.height, 2);
	EXPECT_EQ(Pixels(decoded.image),
		(std::vector<uint8_t>{5, 1, 2, 255, 5, 1, 2, 255, 5, 1, 2, 255, 5, 1, 2, 255, 7, 1, 2, 255, 200, 1, 2, 255}));

	// A run longer than the image, and an empty run (192) before it.
	yrvo::fixtures::Bytes runs(pcx.begin(), pcx.begin() + 128);
	// The low six bits are the length: 192 is an empty run whose value 9 must still be consumed,
	// and 255 is a run of 63 for an image of six pixels. Byte 20, checked below, is the red of the
	// last pixel.
	runs.insert(runs.end(), {192, 9, 255, 3});
	runs.insert(runs.end(), palette.begin(), palette.end());
	Owned clipped;
	ASSERT_TRUE(PCX_Decode(runs.data(), runs.size(), clipped.image));
	EXPECT_EQ(Pixels(clipped.image)[0], 3);
	EXPECT_EQ(Pixels(clipped.image)[20], 3);

	auto with = [&](std::size_t at, uint8_t value) {
		yrvo::fixtures::Bytes copy = pcx;
		copy[at] = value;
		return copy;
	};
	// Byte 3 is the bit depth and byte 4 the low byte of xmin. Byte 9 is the high byte of xmax, so
	// 8 there makes it 0x0802 = 2050 and the width 2051. The 700 bytes cannot hold a 128-byte
	// header and a 768-byte palette.
	const struct
	{
		const char *what;
		yrvo::fixtures::Bytes bytes;
	} refused[] = {
		{"4 bits per pixel", with(3, 4)},
		{"no size (xmax below xmin)", with(4, 5)},
		{"wider than 2048", with(9, 0x08)},
		{"short palette", yrvo::fixtures::Bytes(pcx.begin(), pcx.begin() + 700)},
	};
	for (const auto &row : refused)
	{
		glmiplevel_t image{};
		EXPECT_FALSE(PCX_Decode(row.bytes.data(), row.bytes.size(), image)) << row.what;
		// A refused picture must leave no pixels behind, as nothing here would free them.
		EXPECT_EQ(image.data, nullptr) << row.what;
	}
}

TEST_F(Models, TexturesLoadFromTheModelsFolderPngFirst)
{
	WriteHome("models.dat", "THOK tetra.md2 1 0\n");
	InitModels();
	yrvo::fixtures::PngPicture png{2, 1, yrvo::fixtures::PngPicture::Kind::kRgba, 8, {10, 20, 30, 255, 1, 2, 3, 0}, {},
		{}, {}};
	WriteModel("tetra.png", yrvo::fixtures::PngFile(png));
	FakeDriver driver;
	md2_t &entry = md2_models[SPR_THOK];
	// The texture's name comes from the model's, with the extension replaced. Loading also hands
	// the texture to the driver, which the single SetTexture call shows.
	HWR_LoadModelTexture(entry);
	ASSERT_TRUE(entry.texture);
	EXPECT_FALSE(entry.notexturefile);
	EXPECT_EQ(entry.texture->mipmap.width, 2);
	EXPECT_EQ(entry.texture->mipmap.format, GLTEX_RGBA);
	EXPECT_EQ(Pixels(entry.texture->mipmap)[0], 10);
	EXPECT_EQ(driver.Calls("SetTexture").size(), 1u);

	md2_loadBlendTexture(entry);
	EXPECT_TRUE(entry.noblendfile) << "no tetra_blend.png nor .pcx";

	md2_t &missing = md2_models[SPR_ZUDA];
	std::snprintf(missing.filename, sizeof missing.filename, "none.md2");
	HWR_LoadModelTexture(missing);
	EXPECT_TRUE(missing.notexturefile);
	// The failed search is remembered in notexturefile, so a model without a texture does not
	// search the disk for each draw.
	HWR_LoadModelTexture(missing);
	EXPECT_EQ(driver.Calls("SetTexture").size(), 1u) << "not tried again";

	// A PCX texture and blend mask, for a model with no PNG.
	yrvo::fixtures::Bytes palette(768, 9);
	// No PNG of this name exists, so the loader goes on to PCX, for the texture and for the blend
	// mask alike.
	WriteModel("kart.pcx", yrvo::fixtures::PcxFile(2, 2, {1, 1, 1, 1}, palette));
	WriteModel("kart_blend.pcx", yrvo::fixtures::PcxFile(2, 2, {2, 2, 2, 2}, palette));
	md2_t &kart = md2_models[SPR_ALTM];
	std::snprintf(kart.filename, sizeof kart.filename, "kart.md3");
	HWR_LoadModelTexture(kart);
	ASSERT_TRUE(kart.texture);
	EXPECT_EQ(kart.texture->mipmap.width, 2);
	md2_loadBlendTexture(kart);
	EXPECT_FALSE(kart.noblendfile);
	ASSERT_TRUE(kart.blendtexture);
	EXPECT_EQ(kart.blendtexture->mipmap.height, 2);
}

TEST_F(Models, AllWhiteKeepsTransparentPixelsAndBossInvertsDarkGreys)
{
	const std::vector<uint8_t> texture = {10, 20, 30, 0, 100, 100, 100, 255, 200, 200, 200, 255};
	const glmiplevel_t image = Image(3, 1, texture);
	Owned white;
	HWR_CreateBlendedTexture(image, nullptr, white.image, TC_ALLWHITE, 0);
	EXPECT_EQ(Pixels(white.image), (std::vector<uint8_t>{255, 255, 255, 0, 255, 255, 255, 255, 255, 255, 255, 255}));
	Owned boss;
	// The opaque grey 100 becomes 255 - 100 = 155, while the light grey 200 stays. The transparent
	// pixel keeps its colour as well as its alpha.
	HWR_CreateBlendedTexture(image, nullptr, boss.image, TC_BOSS, 0);
	EXPECT_EQ(Pixels(boss.image), (std::vector<uint8_t>{10, 20, 30, 0, 155, 155, 155, 255, 200, 200, 200, 255}));
}

TEST_F(Models, SkinColouringFollowsTheBlendMask)
{
	RGBA_t palette[256];
	// Red and green both equal the palette index, so the result shows which ramp entry was taken;
	// the ramp runs from 200 down to 50.
	for (int i = 0; i < 256; i++)
		palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0, 255};
	yrvo::test::Scoped<RGBA_t *> master(pMasterPalette, palette);
	const uint16_t colour = 1;
	yrvo::test::Scoped<skincolor_t> kept(skincolors[colour], skincolors[colour]);
	for (int i = 0; i < 16; i++)
		skincolors[colour].ramp[i] = static_cast<uint8_t>(200 - i * 10);
	// Untouched where the mask is clear, the ramp's lightest where it is white and opaque, half way at half alpha.
	const std::vector<uint8_t> texture = {40, 50, 60, 255, 40, 50, 60, 255, 40, 50, 60, 128};
	const std::vector<uint8_t> mask = {0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 51};
	const glmiplevel_t image = Image(3, 1, texture), blend = Image(3, 1, mask);
	Owned out;
	HWR_CreateBlendedTexture(image, &blend, out.image, TC_DEFAULT, colour);
	const std::vector<uint8_t> pixels = Pixels(out.image);
	EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{40, 50, 60, 255}));
	EXPECT_EQ(std::vector<uint8_t>(pixels.begin() + 4, pixels.begin() + 8), (std::vector<uint8_t>{200, 200, 0, 255}));
	// The share of skin colour is the mask's alpha, 51 of 255 or one fifth: 40 * 204 / 255 = 32
	// and 200 * 51 / 255 = 40, together 72. The texture's own alpha of 128 is carried over without
	// entering the mix.
	EXPECT_EQ(pixels[8], 40 * 204 / 255 + 200 * 51 / 255);
	EXPECT_EQ(pixels[11], 128) << "the texture's alpha is kept";

	Owned metal;
	const std::vector<uint8_t> blue = {0, 0, 100, 255};
	const glmiplevel_t bluish = Image(1, 1, blue);
	// This colouring needs neither a mask nor a skin colour: (0, 0, 100) gains 155 in each channel
	// and keeps its alpha.
	HWR_CreateBlendedTexture(bluish, nullptr, metal.image, TC_METALVELKO, 0);
	EXPECT_EQ(Pixels(metal.image), (std::vector<uint8_t>{155, 155, 255, 255}));
}

TEST_F(Models, ColouredVariantsAreCachedPerColormapAndRemadeWhenItChanges)
{
	FakeDriver driver;
	modeltexture_t texture, blend;
	auto *pixels = static_cast<uint8_t *>(Z_Calloc(4, ZT_STATIC, nullptr));
	auto *mask = static_cast<uint8_t *>(Z_Calloc(4, ZT_STATIC, nullptr));
	// The empty pixel list sets only size and format; the zone memory made above is put in its
	// place.
	texture.mipmap = Image(1, 1, {});
	texture.mipmap.data = pixels;
	blend.mipmap = Image(1, 1, {});
	blend.mipmap.data = mask;
	// Both tables start with equal contents but lie at different addresses. The plain light table
	// is therefore known by its pointer, and the other one gets a variant of its own even while
	// the two are equal.
	uint8_t colormap[256] = {};
	uint8_t plain[256] = {};
	yrvo::test::Scoped<uint8_t *> base(colormaps, plain);

	HWR_GetBlendedTexture(&texture, &blend, TC_DEFAULT, plain, 1);
	ASSERT_EQ(driver.Calls("SetTexture").size(), 1u);
	EXPECT_EQ(driver.Calls("SetTexture")[0].texture, &texture.mipmap) << "the plain light table binds the texture";

	HWR_GetBlendedTexture(&texture, &blend, TC_DEFAULT, colormap, 1);
	ASSERT_NE(texture.mipmap.next_variant, nullptr);
	glmiplevel_t *variant = texture.mipmap.next_variant;
	HWR_GetBlendedTexture(&texture, &blend, TC_DEFAULT, colormap, 1);
	EXPECT_EQ(texture.mipmap.next_variant->next_variant, nullptr) << "the same colormap reuses its variant";
	EXPECT_EQ(driver.Calls("SetTexture").back().texture, variant);
	EXPECT_TRUE(driver.Calls("UpdateTexture").empty());

	// The pointer stays the same while the contents change, so a cache comparing addresses alone
	// would keep the old colours. The variant holds its own copy of the table to notice this.
	colormap[7] = 9;
	HWR_GetBlendedTexture(&texture, &blend, TC_DEFAULT, colormap, 1);
	EXPECT_EQ(driver.Calls("UpdateTexture").size(), 1u) << "changed contents remake the variant";
	EXPECT_EQ(variant->remap->table[7], 9);

	// Memory pressure purges the coloured copies' pixels; their uploads stay.
	Z_FreeTags(ZT_HWR_MODELTEXTURE_UNLOCKED, ZT_HWR_MODELTEXTURE_UNLOCKED);
	EXPECT_EQ(variant->data, nullptr) << "the copy's pixels are purgeable";
	EXPECT_NE(texture.mipmap.data, nullptr) << "the model's own texture is not";
	// The purged variant stays in the chain with its upload, and the new copy is linked behind it.
	HWR_GetBlendedTexture(&texture, &blend, TC_DEFAULT, colormap, 1);
	ASSERT_NE(variant->next_variant, nullptr) << "a purged copy is not reused: a new one is made";
	EXPECT_NE(variant->next_variant->data, nullptr);

	// A mask two pixels wide does not match the one-pixel texture, so mixing pixel by pixel is not
	// possible and the plain texture is bound.
	blend.mipmap.width = 2;
	driver.Clear();
	HWR_GetBlendedTexture(&texture, &blend, TC_DEFAULT, colormap, 1);
	EXPECT_EQ(driver.Calls("SetTexture").at(0).texture, &texture.mipmap) << "a mask of another size is not used";
}

} // namespace

} // namespace unity_hardware_hw_model_test
