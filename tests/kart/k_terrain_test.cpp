// TERRAIN lumps: the definitions they make, every message, the safe handling
// of add-on text, the texture and flat lookups and the friction of terrain.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures/archive_builder.h"
#include "kart/k_terrain.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "resources/r_textures.h"
#include "support/test_world.h"
#include "world/p_setup.h"
#include "resources/w_wad.h"
#include "support/sim_units.h"

namespace unity_kart_k_terrain_test
{

namespace
{

using yrvo::fixtures::Bytes;
using yrvo::fixtures::WadBuilder;

// The fixture for TERRAIN text. Parse feeds one lump to the parser and keeps its messages in log,
// and the tests then look the records up by name. Definitions add up from one Parse to the next
// within a test, so loops over cases call ResetEngine first.
class Terrain : public TestWorld
{
protected:
	// Reads the text as one lump; what it printed lands in log.
	void Parse(const std::string &text)
	{
		log = yrvo::test::Captured([&] { K_TERRAINLumpParser(text.c_str(), text.size()); });
	}

	terraindef_t &Named(const char *name)
	{
		// A missing name fails the expectation but still returns a record, the blank static one,
		// so the test goes on to its other checks instead of following a null pointer.
		terraindef_t *terrain = K_GetTerrainByName(name);
		EXPECT_NE(terrain, nullptr) << name << "\n" << log;
		static terraindef_t none{};
		return terrain ? *terrain : none;
	}

	bool Logged(const std::string &text) const { return log.find(text) != std::string::npos; }
};

TEST_F(Terrain, KeysReadTheSameWrittenAnyWay)
{
	const char *texts[] = {
		"terrain Ice { friction -0.5 offroad 2 remap false }",
		"TERRAIN Ice {\n\tFriction = -0.5;\n\tOFFROAD = 2;\n\tremap = \"FALSE\";\n}",
		"Terrain /* block */ Ice // line\n{ fRiCtIoN=-0.5;offroad=2;REMAP=false; }",
	};
	for (const char *text : texts)
	{
		SCOPED_TRACE(text);
		// Without the reset the second text would edit the Ice of the first, and neither the count
		// of 1 nor the creation message would test it.
		yrvo::test::ResetEngine();
		Parse(text);
		ASSERT_EQ(K_GetNumTerrainDefs(), 1u) << log;
		const terraindef_t &ice = Named("Ice");
		EXPECT_EQ(ice.friction, -U / 2);
		EXPECT_EQ(ice.offroad, 2);
		// A new terrain starts with its remap flag on, so 0 shows that remap false was read in all
		// three spellings, quoted capitals included.
		EXPECT_EQ(ice.flags, 0u);
		EXPECT_TRUE(Logged("Created new Terrain type 'Ice'")) << log;
	}
}

TEST_F(Terrain, NewRecordsTakeTheirDefaults)
{
	// Empty blocks are valid, so every field below still has the value it was created with.
	Parse("splash S {} footstep F {} overlay O {} terrain T {}");
	const splashdef_t *splash = K_GetSplashByName("S");
	const footstepdef_t *footstep = K_GetFootstepByName("F");
	const overlaydef_t *overlay = K_GetOverlayByName("O");
	ASSERT_TRUE(splash && footstep && overlay) << log;
	for (const char *kind : {"Splash type 'S'", "Footstep type 'F'", "Overlay type 'O'", "Terrain type 'T'"})
		EXPECT_TRUE(Logged(std::string("Created new ") + kind)) << log;

	// The hash covers at most 32 characters, the length to which names are cut.
	EXPECT_EQ(splash->hash, quickncasehash("S", 32));
	EXPECT_EQ(splash->mobjType, 0);
	EXPECT_EQ(splash->scale, U);
	EXPECT_EQ(splash->pushH, U / 4);
	EXPECT_EQ(splash->pushV, U / 64);
	EXPECT_EQ(splash->spread, 2 * U);
	// An angle uses the full 32 bits for 360 degrees, so this is a 32nd of the circle, or 11.25
	// degrees.
	EXPECT_EQ(splash->cone, 0x08000000u);
	EXPECT_EQ(splash->numParticles, 8);

	EXPECT_EQ(footstep->pushH, U / 2);
	EXPECT_EQ(footstep->pushV, U / 32);
	EXPECT_EQ(footstep->sfxFreq, 6);
	EXPECT_EQ(footstep->frequency, 1);
	EXPECT_EQ(footstep->requiredSpeed, 0);

	EXPECT_EQ(overlay->scale, U);
	EXPECT_EQ(overlay->speed, U);

	const terraindef_t &terrain = Named("T");
	EXPECT_EQ(terrain.splash, TERRAIN_NONE);
	EXPECT_EQ(terrain.footstep, TERRAIN_NONE);
	EXPECT_EQ(terrain.overlay, TERRAIN_NONE);
	// No damage is -1 and not 0, because 0 is itself a damage type that a terrain can ask for.
	EXPECT_EQ(terrain.damageType, -1);
	EXPECT_EQ(terrain.flags, TRF_REMAP);
	EXPECT_EQ(terrain.friction, 0);
}

TEST_F(Terrain, EveryValueKindIsRead)
{
	// The splash, footstep and overlay come before the terrain that names them, as a name is
	// looked up at the moment it is read.
	Parse("splash S { mobjType 2+3 sfx 7 color 9 scale 1.5 pushH 0.5 pushV 0.25 spread 3 cone 45 numParticles 300 }"
		  "footstep F { sfxFreq 4 frequency 2 requiredSpeed 0.75 cone 90.0 }"
		  "overlay O { stillState 11 movingState 12 speed 2.5 }"
		  "terrain T { splash S footstep F overlay O friction 0.25 offroad 258 damageType -3 trickPanel 1.0 "
		  "speedPad 2.0 speedPadAngle 90 springStrength 1 springStarColor 4 outrun 0.5 floorClip 8 "
		  "liquid true sneakerPanel true stairJank true tripwire true remap false }"
		  "terrain Spring2 { springStrength 2 speedIncrease 0.125 bumpy true }");
	const splashdef_t &splash = *K_GetSplashByName("S");
	EXPECT_EQ(splash.mobjType, 5) << "an expression";
	EXPECT_EQ(splash.sfx, 7);
	EXPECT_EQ(splash.color, 9);
	EXPECT_EQ(splash.scale, 3 * U / 2);
	EXPECT_EQ(splash.pushH, U / 2);
	EXPECT_EQ(splash.pushV, U / 4);
	EXPECT_EQ(splash.spread, 3 * U);
	EXPECT_EQ(splash.cone, ANGLE_45);
	// The count is stored in 8 bits, so 300 becomes 44 and is not capped at 255.
	EXPECT_EQ(splash.numParticles, 300 & 0xFF);

	const footstepdef_t &footstep = *K_GetFootstepByName("F");
	EXPECT_EQ(footstep.sfxFreq, 4);
	EXPECT_EQ(footstep.frequency, 2);
	EXPECT_EQ(footstep.requiredSpeed, 3 * U / 4);
	EXPECT_EQ(footstep.cone, ANGLE_90);

	const overlaydef_t &overlay = *K_GetOverlayByName("O");
	EXPECT_EQ(overlay.stillState, 11);
	EXPECT_EQ(overlay.movingState, 12);
	EXPECT_EQ(overlay.speed, 5 * U / 2);

	const terraindef_t &t = Named("T");
	// Links are stored as indices, and 0 is the first record of its kind. That is why an empty
	// link needs TERRAIN_NONE.
	EXPECT_EQ(t.splash, 0u);
	EXPECT_EQ(t.footstep, 0u);
	EXPECT_EQ(t.overlay, 0u);
	EXPECT_EQ(t.friction, U / 4);
	EXPECT_EQ(t.offroad, 2) << "the low 8 bits";
	EXPECT_EQ(t.damageType, -3);
	EXPECT_EQ(t.trickPanel, U);
	EXPECT_EQ(t.speedPad, 2 * U);
	EXPECT_EQ(t.speedPadAngle, FixedAngle(90 * U)) << "degrees through fixed point";
	// The strength is a power with base 1.6: 1 gives 25 and 2 gives 25 x 1.6 = 40.
	EXPECT_EQ(t.springStrength, 25 * U);
	EXPECT_EQ(t.springStarColor, 4);
	// The key outrun fills the same field as speedIncrease, which the second terrain uses.
	EXPECT_EQ(t.speedIncrease, U / 2);
	EXPECT_EQ(t.floorClip, 8 * U);
	EXPECT_EQ(t.flags, TRF_LIQUID | TRF_SNEAKERPANEL | TRF_STAIRJANK | TRF_TRIPWIRE);

	const terraindef_t &spring = Named("Spring2");
	EXPECT_EQ(spring.springStrength, 40 * U);
	EXPECT_EQ(spring.speedIncrease, U / 8);
	// bumpy and stairJank set the same flag. Remap is still on because this block does not mention
	// it.
	EXPECT_EQ(spring.flags, TRF_STAIRJANK | TRF_REMAP);
}

TEST_F(Terrain, OutOfRangeNumbersSaturateAndNanChangesNothing)
{
	struct Case
	{
		const char *value;
		fixed16_t decimal; // friction after "friction 0.5" then this value
		fixed16_t spring;  // springStrength after "springStrength 1" then this value
	};
	const Case cases[] = {
		{"1e10", INT32_MAX, INT32_MAX},
		{"-1e10", INT32_MIN, 0}, // 1.6 to a huge negative power is 0
		{"inf", INT32_MAX, INT32_MAX},
		{"-inf", INT32_MIN, 0},
		{"nan", U / 2, 25 * U},
		{"-nan", U / 2, 25 * U},
		{"0", 0, 0},
		{"not a number", 0, 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.value);
		yrvo::test::ResetEngine();
		// The first block gives known values and the second overwrites them with the case's text.
		// A value that is ignored therefore shows up as the old 0.5, 25 or 45 degrees, and not as
		// 0.
		Parse(std::string("terrain T { friction 0.5 springStrength 1 speedPadAngle 45 } terrain T { friction ") +
			c.value + " springStrength " + c.value + " speedPadAngle " + c.value + " }");
		const terraindef_t &t = Named("T");
		// Infinity and numbers too large stop at the ends of the 32-bit range, and nan leaves the
		// field alone. Text that is no number reads as 0: of "not a number" the first word is the
		// value, and the rest passes silently as unknown text.
		EXPECT_EQ(t.friction, c.decimal);
		// A strength of 0 means no spring, so it skips the power, which would otherwise give
		// 15.625.
		EXPECT_EQ(t.springStrength, c.spring);
		if (std::string(c.value).find("nan") != std::string::npos)
		{
			EXPECT_EQ(t.speedPadAngle, FixedAngle(45 * U));
		}
	}
}

TEST_F(Terrain, ASecondBlockEditsTheRecordInPlace)
{
	Parse("terrain Mud { offroad 1 friction 0.5 }");
	terraindef_t *first = K_GetTerrainByName("Mud");
	Parse("terrain Mud { offroad 3 unknownKey 12 }");
	EXPECT_FALSE(Logged("Created new")) << log;
	EXPECT_FALSE(Logged("unknownKey")) << "unknown keys pass silently: " << log;
	EXPECT_EQ(K_GetNumTerrainDefs(), 1u);
	EXPECT_EQ(K_GetTerrainByName("Mud"), first);
	// Keys named in the second block replace their values, while friction, which it leaves out,
	// keeps its 0.5. The pointer taken before the edit still reads the current record.
	EXPECT_EQ(first->offroad, 3);
	EXPECT_EQ(first->friction, U / 2);
}

TEST_F(Terrain, AnErrorEndsTheLumpAndKeepsWhatCameBefore)
{
	struct Case
	{
		const char *text;
		const char *message;
		bool missing; // a token is missing, so the statement ends the text
	};
	const Case cases[] = {
		{"splash", "No Splash type name.", true},
		{"footstep", "No Footstep type name.", true},
		{"overlay", "No Overlay type name.", true},
		{"terrain", "No Terrain type name.", true},
		{"floor", "No texture for floor definition.", true},
		{"texture optional", "No texture for floor definition.", true},
		{"floor GRASS", "No terrain for floor definition.", true},
		{"floor GRASS Nowhere", "Invalid Terrain type 'Nowhere'.", false},
		{"floor GRASS before", "Invalid Terrain type 'before'.", false}, // names keep their case
		{"defaultTerrain", "No DefaultTerrain type.", true},
		{"defaultTerrain Nowhere", "Invalid DefaultTerrain type.", false},
		{"defaultOffroadFootstep", "No DefaultOffroadFootstep type.", true},
		{"defaultOffroadFootstep Before", "Invalid DefaultOffroadFootstep type.", false},
		{"{", "Rogue bracket detected in TERRAIN lump.", false},
		{"}", "Rogue bracket detected in TERRAIN lump.", false},
		{"terrian X {}", "Unknown field 'terrian' found in TERRAIN lump.", false},
		{"terrain X friction 1 }", "Invalid TERRAIN data capsule!", false},
		{"terrain X", "Invalid TERRAIN data capsule!", false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.text);
		yrvo::test::ResetEngine();
		// The case text sits between two good definitions to show what survives. Where a token is
		// missing, nothing may follow, or the next word would be taken for it; then After is not
		// in the text at all.
		Parse(std::string("terrain Before {} ") + c.text + (c.missing ? "" : " terrain After {}"));
		EXPECT_TRUE(Logged(c.message)) << log;
		EXPECT_NE(K_GetTerrainByName("Before"), nullptr);
		EXPECT_EQ(K_GetTerrainByName("After"), nullptr) << log;
		// These texts leave no default terrain set, so a name without a binding answers null.
		EXPECT_EQ(K_GetTerrainForTextureName("GRASS"), nullptr) << "a failed binding binds nothing";
	}
}

TEST_F(Terrain, ALumpEndingInsideABlockStopsThere)
{
	for (const char *text : {"terrain Cut { friction 1.0 offroad", "terrain Cut { friction 1.0", "terrain Cut {"})
	{
		SCOPED_TRACE(text);
		yrvo::test::ResetEngine();
		Parse(text);
		// The record is created as soon as its block opens, so it exists even when the text ends
		// right after the bracket. A key without its value changes nothing.
		const terraindef_t &cut = Named("Cut");
		EXPECT_EQ(cut.offroad, 0);
	}
	// Nothing past the given length is read, even with more text behind it.
	const std::string text = "terrain Short {} terrain Long {}";
	// The length ends just before the second definition, though the string goes on behind it.
	log = yrvo::test::Captured([&] { K_TERRAINLumpParser(text.c_str(), text.find(" terrain Long")); });
	EXPECT_NE(K_GetTerrainByName("Short"), nullptr);
	EXPECT_EQ(K_GetTerrainByName("Long"), nullptr);
	// Nor past a zero byte.
	const char zero[] = "terrain Z {}\0terrain Hidden {}";
	// sizeof counts the zero byte in the middle and the text after it, so here the length alone
	// would let Hidden through.
	log = yrvo::test::Captured([&] { K_TERRAINLumpParser(zero, sizeof(zero)); });
	EXPECT_NE(K_GetTerrainByName("Z"), nullptr);
	EXPECT_EQ(K_GetTerrainByName("Hidden"), nullptr);
}

TEST_F(Terrain, NamesAreCutAndCaseMatters)
{
	const std::string longName(40, 'n');
	Parse("terrain " + longName + " { offroad 1 } terrain ice { offroad 2 } terrain ICE { offroad 3 }" +
		" floor LONGTEXTURENAME ice floor grass ice floor GRASS ICE");
	EXPECT_EQ(K_GetNumTerrainDefs(), 3u);
	const terraindef_t &cut = Named(longName.c_str());
	// Forty letters are cut to 32, both when a name is stored and when it is looked up, so the
	// long and the cut spelling find the same record.
	EXPECT_EQ(std::string(cut.name), longName.substr(0, 32));
	EXPECT_EQ(&Named(longName.substr(0, 32).c_str()), &cut);
	EXPECT_EQ(Named("ice").offroad, 2);
	EXPECT_EQ(Named("ICE").offroad, 3);
	EXPECT_EQ(K_GetTerrainByName("Ice"), nullptr);

	// Texture names: cut to 8, any case; of two bindings told apart only by
	// case, the first answers.
	EXPECT_TRUE(Logged("Texture 'LONGTEXT' set to Terrain 'ice'")) << log;
	EXPECT_EQ(K_GetTerrainForTextureName("longtext"), &Named("ice"));
	// Only the first eight characters count, so any longer name that starts with LONGTEXT finds
	// this binding. A shorter one such as GRAS is no match for GRASS.
	EXPECT_EQ(K_GetTerrainForTextureName("LONGTEXTURE_OTHER"), &Named("ice"));
	EXPECT_EQ(K_GetTerrainForTextureName("Grass"), &Named("ice"));
	EXPECT_EQ(K_GetTerrainForTextureName("GRAS"), nullptr);
}

TEST_F(Terrain, NamesResolveOnlyToDefinitionsAlreadyRead)
{
	Parse("terrain Early { splash Later } splash Later {} terrain Late { splash Later footstep Missing }");
	// Early keeps no splash although Later is defined right after it, as links are not filled in
	// afterwards. An unknown link is no error either: the lump goes on to Late.
	EXPECT_EQ(Named("Early").splash, TERRAIN_NONE);
	EXPECT_EQ(Named("Late").splash, 0u);
	EXPECT_EQ(Named("Late").footstep, TERRAIN_NONE);
}

TEST_F(Terrain, TheDefaultsAnswerForUnboundNames)
{
	EXPECT_EQ(K_GetDefaultTerrain(), nullptr);
	EXPECT_EQ(K_GetTerrainForTextureName("ANY"), nullptr);
	Parse("footstep Dust {} terrain Rock {} terrain Sand {} floor SAND Sand defaultTerrain Rock "
		  "defaultOffroadFootstep Dust");
	EXPECT_TRUE(Logged("DefaultTerrain set to 'Rock'")) << log;
	EXPECT_TRUE(Logged("DefaultOffroadFootstep set to 'Dust'")) << log;
	EXPECT_EQ(K_GetDefaultTerrain(), &Named("Rock"));
	EXPECT_EQ(K_GetDefaultOffroadFootstep(), K_GetFootstepByName("Dust"));
	EXPECT_EQ(K_GetTerrainForTextureName("ANY"), &Named("Rock"));
	EXPECT_EQ(K_GetTerrainForTextureName("sand"), &Named("Sand"));
	// A null name and texture numbers out of range are answered like an unbound name, with the
	// default terrain.
	EXPECT_EQ(K_GetTerrainForTextureName(nullptr), &Named("Rock"));
	for (int32_t texture : {-1, numtextures, INT32_MAX})
		EXPECT_EQ(K_GetTerrainForTextureNum(texture), &Named("Rock")) << texture;
}

TEST_F(Terrain, ABindingSetsTheTerrainOfATextureThatExists)
{
	UseTextures({"GRASS", "ROCK"});
	Parse("terrain Off { offroad 2 } terrain Plain { remap false } floor NOTEX Off floor ROCK Plain");
	// No default is set here, so null means that the texture has no terrain of its own.
	EXPECT_EQ(K_GetTerrainForTextureNum(0), nullptr);
	EXPECT_TRUE(R_TextureCanRemap(0)) << "no terrain at all";
	EXPECT_EQ(K_GetTerrainForTextureNum(1), &Named("Plain"));
	EXPECT_FALSE(R_TextureCanRemap(1));
	// A binding whose texture does not exist is kept for flats.
	EXPECT_EQ(K_GetTerrainForTextureName("NOTEX"), &Named("Off"));
	Parse("floor grass Off");
	// Rebinding works on a texture that is already loaded, and the lower-case grass finds GRASS.
	EXPECT_EQ(K_GetTerrainForTextureNum(0), &Named("Off"));
	EXPECT_TRUE(R_TextureCanRemap(0)) << "terrain with its remap flag on";
}

// "-" is the name of no texture (the texture lookup answers texture 0 for
// it); such a binding, like one of an empty name, binds nothing and says
// which line it was on, and the lump goes on.
TEST_F(Terrain, ABindingOfNoTextureBindsNothing)
{
	UseTextures({"SNOW", "ICE"});
	Parse("terrain Ice { friction -0.5 }\n"
		  "floor - Ice\n"
		  "texture optional -ICE Ice\n"
		  "\n"
		  "floor \"\" Ice\n"
		  "floor ICE Ice\n");
	for (const char *warning : {"TERRAIN line 2: floor definition '-' names no texture",
			 "TERRAIN line 3: floor definition '-ICE' names no texture",
			 "TERRAIN line 5: floor definition '' names no texture"})
		EXPECT_TRUE(Logged(warning)) << warning << "\n" << log;
	// SNOW is texture 0, the one that the lookup gives for "-". A binding taken at face value
	// would turn the snow to ice.
	EXPECT_EQ(K_GetTerrainForTextureNum(0), nullptr) << "texture 0 stays unbound";
	EXPECT_EQ(K_GetTerrainForTextureNum(1), &Named("Ice"));
	EXPECT_TRUE(Logged("Texture 'ICE' set to Terrain 'Ice'")) << log;
	EXPECT_FALSE(Logged("Texture '-")) << log;
	for (const char *name : {"-", "-ICE", ""})
		EXPECT_EQ(K_GetTerrainForTextureName(name), nullptr) << "no binding kept for '" << name << "'";
}

// Start-up reads every TERRAIN lump before the textures are cached; the
// bindings wait by name for them. A file added while the game runs reads its
// lump with the texture table there, and its own textures come after it.
TEST_F(Terrain, BindingsReachTexturesLoadedBeforeAndAfterThem)
{
	// The bad binding stands between two good lines, to show that it does not stop the one for
	// ICEFLAT.
	const std::string lump = "terrain Ice { friction -0.5 }\n"
							 "floor - Ice\n"
							 "floor ICEFLAT Ice\n";
	const std::string base = Write("base.wad",
		WadBuilder()
			.Lump("TERRAIN", lump)
			.Marker("F_START")
			.Lump("SNOW", Bytes(4096, 1))
			.Lump("ICEFLAT", Bytes(4096, 2))
			.Marker("F_END")
			.Build());
	// A result of MAX_LUMPS_PER_FILE means that the file was not added. The lump is read here,
	// before a texture exists, so the warning already appears at this step.
	log = yrvo::test::Captured([&] { ASSERT_NE(W_InitFile(base.c_str(), false, true), MAX_LUMPS_PER_FILE); });
	EXPECT_TRUE(Logged("TERRAIN line 2: floor definition '-' names no texture")) << log;
	log = yrvo::test::Captured([] { R_LoadTextures(); });
	// SNOW has to be number 0 for the check below to mean anything, since that is the number a "-"
	// binding would hit.
	ASSERT_EQ(R_CheckTextureNumForName("SNOW"), 0);
	ASSERT_EQ(R_CheckTextureNumForName("ICEFLAT"), 1);
	EXPECT_EQ(K_GetTerrainForTextureNum(0), nullptr);
	EXPECT_EQ(K_GetTerrainForTextureNum(1), &Named("Ice"));

	const std::string addon = Write("addon.wad",
		WadBuilder()
			.Lump("TERRAIN",
				"terrain Mud { offroad 2 }\nfloor optional -MUD Mud\nfloor ICEFLAT Mud\nfloor MUDFLAT Mud\n")
			.Marker("F_START")
			.Lump("MUDFLAT", Bytes(4096, 3))
			.Marker("F_END")
			.Build());
	bool added = false;
	log = yrvo::test::Captured([&] { added = P_AddWadFile(addon.c_str()); });
	ASSERT_TRUE(added) << log;
	EXPECT_TRUE(Logged("TERRAIN line 2: floor definition '-MUD' names no texture")) << log;
	EXPECT_EQ(K_GetTerrainForTextureNum(0), nullptr) << "texture 0 stays unbound";
	// ICEFLAT was bound to Ice by the base file, and the binding read later replaces it.
	EXPECT_EQ(K_GetTerrainForTextureNum(1), &Named("Mud")) << "a texture already there";
	EXPECT_EQ(K_GetTerrainForTextureNum(R_CheckTextureNumForName("MUDFLAT")), &Named("Mud")) << "the file's own";
}

TEST_F(Terrain, IndexFamiliesRoundTrip)
{
	Parse("splash A {} splash B {} footstep C {} overlay D {} terrain E {} terrain F {}");
	EXPECT_EQ(K_GetNumSplashDefs(), 2u);
	EXPECT_EQ(K_GetSplashHeapIndex(K_GetSplashByName("B")), 1u);
	// Index and pointer convert both ways. An index past the end, null, and a record that is not
	// in the list are answered with null or TERRAIN_NONE.
	EXPECT_EQ(K_GetSplashByIndex(1), K_GetSplashByName("B"));
	EXPECT_EQ(K_GetSplashByIndex(2), nullptr);
	EXPECT_EQ(K_GetSplashHeapIndex(nullptr), TERRAIN_NONE);
	EXPECT_EQ(K_GetFootstepHeapIndex(K_GetFootstepByIndex(0)), 0u);
	EXPECT_EQ(K_GetOverlayHeapIndex(K_GetOverlayByIndex(0)), 0u);
	EXPECT_EQ(K_GetTerrainHeapIndex(K_GetTerrainByIndex(1)), 1u);
	EXPECT_EQ(K_GetTerrainByIndex(TERRAIN_NONE), nullptr);
	// A record on the stack has a valid type but no place in the list, so its index cannot be
	// worked out from its address.
	const terraindef_t stranger{};
	EXPECT_EQ(K_GetTerrainHeapIndex(&stranger), TERRAIN_NONE);
	EXPECT_EQ(K_GetOverlayByName(nullptr), nullptr);
}

TEST_F(Terrain, TheIndexAnswersAsASearchOverEveryRecord)
{
	// Many names, some differing only in case (so hashing alike).
	std::string text;
	std::vector<std::string> names;
	for (int i = 0; i < 1500; i++)
	{
		// 7919 shares no factor with 1000, so the numbers repeat only after 1000 steps. Steps 0
		// and 1000 give T0 and t0, two names that hash alike, while steps 1 and 1001 both give
		// t919, so the second one edits the first.
		std::string name = "t" + std::to_string(i * 7919 % 1000);
		if (i % 3 == 0)
			name[0] = 'T';
		names.push_back(name);
		text += "terrain " + name + " { offroad " + std::to_string(i % 200) + " } ";
		// 1500 bindings share 600 texture names. The last one for each name falls in steps 900 to
		// 1499, which is the range checked at the end.
		text += "floor F" + std::to_string(i % 600) + " " + name + " ";
	}
	Parse(text);
	names.push_back("absent");
	names.push_back("T0x");
	for (const std::string &name : names)
	{
		terraindef_t *walked = nullptr;
		// The reference answer is a plain walk from the first record, comparing 32 characters with
		// case. The parser's faster lookup has to agree with it, also for the two names that do
		// not exist.
		for (std::size_t i = 0; i < K_GetNumTerrainDefs() && !walked; i++)
			if (name.compare(0, 32, K_GetTerrainByIndex(i)->name) == 0)
				walked = K_GetTerrainByIndex(i);
		ASSERT_EQ(K_GetTerrainByName(name.c_str()), walked) << name;
	}
	// The last binding of each texture name decides.
	for (int i = 900; i < 1500; i++)
		ASSERT_EQ(K_GetTerrainForTextureName(("f" + std::to_string(i % 600)).c_str()), &Named(names[i].c_str()));
}

TEST_F(Terrain, ArchivesAddToTheDefinitionsAndRecordsNeverMove)
{
	std::string output;
	ASSERT_NE(AddArchive("first.wad",
				  WadBuilder()
					  .Lump("TERRAIN", "terrain Grass { offroad 1 } bogus terrain Skipped {}")
					  .Lump("TERRAINS", "terrain NotTerrain {}")
					  .Lump("TERRAIN", "terrain Second { offroad 2 }")
					  .Build(),
				  &output),
		INT16_MAX);
	const std::string loading = "Loading TERRAIN from " + scratch_.file("first.wad") + "|TERRAIN\n";
	const std::size_t first = output.find(loading);
	ASSERT_NE(first, std::string::npos) << output;
	// The line appears twice, once for each TERRAIN lump of the archive. TERRAINS is a different
	// name and must not be read.
	EXPECT_NE(output.find(loading, first + 1), std::string::npos) << output;
	EXPECT_EQ(K_GetTerrainByName("NotTerrain"), nullptr);
	EXPECT_NE(output.find("Unknown field 'bogus'"), std::string::npos) << output;
	EXPECT_EQ(K_GetTerrainByName("Skipped"), nullptr) << "an error ends its lump";
	EXPECT_NE(K_GetTerrainByName("Second"), nullptr) << "but not the next one";

	// An object keeps its terrain while a later archive adds many more.
	mobj_t mo{};
	// The object holds a bare pointer into the definitions. If adding records moved the old ones,
	// this pointer would be left dangling.
	mo.terrain = K_GetTerrainByName("Grass");
	ASSERT_NE(mo.terrain, nullptr);
	std::string many;
	for (int i = 0; i < 2000; i++)
		many += "terrain More" + std::to_string(i) + " {} ";
	many += "terrain Grass { friction 0.5 }";
	ASSERT_NE(AddArchive("second.wad", WadBuilder().Lump("TERRAIN", many).Build()), INT16_MAX);
	// Grass and Second from the first archive plus 2000 new ones. The second Grass block edits the
	// old record and adds none.
	EXPECT_EQ(K_GetNumTerrainDefs(), 2002u);
	EXPECT_EQ(mo.terrain, K_GetTerrainByName("Grass"));
	EXPECT_EQ(mo.terrain->offroad, 1);
	EXPECT_EQ(mo.terrain->friction, U / 2);
	EXPECT_EQ(K_GetTerrainHeapIndex(mo.terrain), 0u);
}

TEST_F(Terrain, ObjectsTakeTheTerrainOfTheirFlat)
{
	Parse("terrain Mud {} floor MUDFLAT Mud");
	// Flats have numbers of their own, given as they are added to the level, and a flat finds its
	// terrain through its name.
	const int32_t mud = static_cast<int32_t>(P_AddLevelFlatRuntime("MUDFLAT"));
	const int32_t bare = static_cast<int32_t>(P_AddLevelFlatRuntime("BARE"));
	EXPECT_EQ(K_GetTerrainForFlatNum(mud), &Named("Mud"));
	EXPECT_EQ(K_GetTerrainForFlatNum(bare), nullptr);

	player_t spectator{};
	spectator.spectator = 1;
	player_t driver{};
	struct Case
	{
		const char *what;
		uint32_t flags;
		player_t *player;
		int32_t flat;
		bool hasTerrain;
	};
	const Case cases[] = {
		{"on the mud", 0, nullptr, mud, true},
		{"a driver on the mud", 0, &driver, mud, true},
		{"on a flat without terrain", 0, nullptr, bare, false},
		{"without height", MF_NOCLIPHEIGHT, nullptr, mud, false},
		{"a spectator", 0, &spectator, mud, false},
		{"no flat", 0, nullptr, -1, false},
		{"past the flats", 0, nullptr, 1000, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		mobj_t mo{};
		// A thinker function marks the object as live. The removed one below has none, and the
		// update must pass it by.
		mo.thinker.function = P_MobjThinker;
		mo.flags = c.flags;
		mo.player = c.player;
		// The object starts out on mud, so the cases without terrain show that an old one is
		// cleared and not just left unset.
		mo.terrain = K_GetTerrainByName("Mud");
		K_UpdateMobjTerrain(&mo, c.flat);
		EXPECT_EQ(mo.terrain, c.hasTerrain ? &Named("Mud") : nullptr);
	}
	// A removed object is left alone.
	mobj_t removed{};
	K_UpdateMobjTerrain(&removed, mud);
	K_UpdateMobjTerrain(nullptr, mud);
	EXPECT_EQ(removed.terrain, nullptr);
}

TEST_F(Terrain, FrictionAndMoveFactorFollowTheTerrain)
{
	struct Case
	{
		const char *friction; // none: no terrain
		fixed16_t expected;
		fixed16_t movefactor; // of a zuda
	};
	const Case cases[] = {
		{nullptr, 62720, U},
		{"0", 62720, U},
		{"1.0", 62598, U},       // grippier
		{"-1.0", 62781, 64320},  // slipperier, so slower to speed up
		{"-1000", 65536, 12032}, // at the slippery end
		{"30000", 0, U},         // at the grippy end: no friction left
		{"1e10", 0, U},          // saturated: doubling does not wrap round
		{"0.1", 62708, U},
	};
	player_t player{};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.friction ? c.friction : "none");
		yrvo::test::ResetEngine();
		// ResetEngine drops the definitions, so the terrain is made anew and looked up again for
		// each case. The case without terrain defines one too, but the object is not given it.
		Parse(std::string("terrain T { friction ") + (c.friction ? c.friction : "0") + " }");
		for (player_t *who : {&player, static_cast<player_t *>(nullptr)})
		{
			mobj_t mo{};
			mo.thinker.function = P_MobjThinker;
			mo.player = who;
			// An odd starting value shows that the move factor is written for a player's object
			// only; without a player it stays 12345.
			mo.movefactor = 12345;
			mo.terrain = c.friction ? K_GetTerrainByName("T") : nullptr;
			K_SetDefaultFriction(&mo);
			// Positive friction counts double: 1.0 takes 122 off the normal 62720, while -1.0 adds
			// 61. The result is held between 0 and 65536, so -1000 stops at the top and 30000 at
			// the bottom.
			EXPECT_EQ(mo.friction, c.expected);
			EXPECT_EQ(mo.movefactor, who ? c.movefactor : 12345);
		}
	}
}

TEST_F(Terrain, WhatAMapShows)
{
	struct Case
	{
		const char *keys;
		bool any;
		bool bad;
	};
	const Case cases[] = {
		{"remap false", false, false},
		{"", true, false}, // the remap flag counts
		{"friction 0.5", true, true},
		{"friction -0.5 remap false", true, false},
		{"offroad 1 remap false", true, true},
		{"damageType 0 remap false", true, true},
		{"bumpy true remap false", true, true},
		{"trickPanel 1 remap false", true, false},
		{"speedPad 1 remap false", true, false},
		{"springStrength 1 remap false", true, false},
		{"liquid true remap false", true, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.keys);
		yrvo::test::ResetEngine();
		Parse(std::string("terrain T { ") + c.keys + " }");
		// The first answer covers effects of any kind and the second only the harmful ones. The
		// sign of friction decides: 0.5 counts as harmful, -0.5 does not. Damage type 0 counts as
		// damage, since no damage is -1.
		EXPECT_EQ(K_TerrainHasAffect(&Named("T"), false), c.any);
		EXPECT_EQ(K_TerrainHasAffect(&Named("T"), true), c.bad);
	}
	EXPECT_FALSE(K_TerrainHasAffect(nullptr, false));
}

} // namespace

} // namespace unity_kart_k_terrain_test
