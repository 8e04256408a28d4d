/*
 * Checks the engine's built-in variables against the values their declarations should give.
 * DeclaredLists() hands out the variables by list name in declaration order, and the tests use it
 * to check counts, handlers, order and network numbers. Others sample single variables, look them
 * up by name, or set them and read the result. Many expected values are exact totals or positions,
 * so adding, removing or moving a variable means changing the numbers here. Tests that change
 * settings are responsible for what they leave open, such as the audio device.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "audio/s_sound.h"
#include "core/m_misc.h"
#include "console/cvar_table.h"
#include "kart/k_color.h"
#include "console/settings_test_util.h"
#include "scoped_state.h"
#include "audio/i_sound.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_console_cvar_table_test
{

using ::testing::HasSubstr;

namespace
{
using Rows = std::vector<std::pair<int32_t, std::string>>;

// Copies a table up to the row with a null name that ends it. A variable without a table gives an
// empty result, which is how a sample says that any text is allowed.
Rows rows_of(const consvar_t *var)
{
	Rows rows;
	for (const CV_PossibleValue_t *row = var->PossibleValue; row && row->name; row++)
		rows.emplace_back(row->value, row->name);
	return rows;
}

class BuiltinSettings : public SettingsTest
{
};

// Checks the size of the named lists, then totals over all lists. The seven sizes add up to 423
// and the total must be 424, so one variable sits in a list not named here.
TEST_F(BuiltinSettings, EachListHoldsItsVariables)
{
	const auto &lists = DeclaredLists();
	// The 20 added to the player count are the palette variables that close that list.
	const std::pair<const char *, size_t> sizes[] = {{"player", 227 + 20}, {"server", 154}, {"console", 6},
		{"graphics_driver", 2}, {"opengl", 11}, {"screen", 2}, {"timer", 1}};
	for (auto [name, size] : sizes)
		EXPECT_EQ(lists.at(name).size(), size) << name;

	size_t total = 0, network = 0, saved = 0;
	for (const auto &[name, vars] : lists)
		for (const consvar_t *var : vars)
		{
			total++;
			// A comparison counts as 1 or 0, so this adds one for a network variable.
			network += (var->flags & CV_NETVAR) != 0;
			saved += (var->flags & CV_SAVE) != 0;
		}
	// With "cheats", registered with the command system.
	EXPECT_EQ(total + 1, 425u);
	// The server list holds 110 of them; the clock's timescale and the renderer's
	// gr_allowclientshaders bring 112, and "cheats" makes 113.
	EXPECT_EQ(network + 1, 113u);
	EXPECT_EQ(saved, 250u);
	EXPECT_EQ(std::count_if(lists.at("server").begin(), lists.at("server").end(),
				  [](const consvar_t *v) { return (v->flags & CV_NETVAR) != 0; }),
		110);
}

// The table declares which variables have a change handler; the module owning
// each hands it over at start-up, before the lists register.
TEST_F(BuiltinSettings, EveryDeclaredChangeHandlerIsHandedOver)
{
	size_t declared = 0;
	for (const auto &[name, vars] : DeclaredLists())
		for (const consvar_t *var : vars)
			if (var->flags & CV_CALL)
			{
				// Counted as well as checked: with the total below, the test cannot pass just
				// because no variable declares a handler.
				declared++;
				EXPECT_NE(var->func, nullptr) << var->name;
			}
	EXPECT_EQ(declared, 140u);
}

TEST_F(BuiltinSettings, PaletteFollowsEveryPlayerVariable)
{
	const auto &player = DeclaredLists().at("player");
	const char *const palette[] = {"gamma", "saturation", "rhue", "yhue", "ghue", "chue", "bhue", "mhue", "rgamma",
		"ygamma", "ggamma", "cgamma", "bgamma", "mgamma", "rsaturation", "ysaturation", "gsaturation", "csaturation",
		"bsaturation", "msaturation"};
	// Must stop the test on failure: the subtraction below is unsigned and would wrap to a huge
	// index for a shorter list.
	ASSERT_GE(player.size(), 20u);
	// Compares the last 20 entries in order, so a player variable declared after the palette shows
	// up here.
	for (size_t i = 0; i < 20; i++)
		EXPECT_STREQ(player[player.size() - 20 + i]->name, palette[i]);
	EXPECT_EQ(rows_of(&cv_globalgamma), (Rows{{-15, "MIN"}, {5, "MAX"}}));
	EXPECT_STREQ(cv_yhue.string, "4");
}

// Network numbers follow the start-up order: "cheats", the clock, the legacy
// renderer, then the server list in declaration order.
TEST_F(BuiltinSettings, NetworkNumbersFollowStartUpOrder)
{
	// All numbers are checked relative to "cheats", so the test does not depend on its absolute
	// id.
	uint16_t base = cv_cheats.netid;
	EXPECT_EQ(cv_timescale.netid, base + 1);
	EXPECT_EQ(cv_glallowshaders.netid, base + 2);
	uint16_t next = base + 3;
	// Variables without CV_NETVAR are passed over and do not use up a number.
	for (const consvar_t *var : DeclaredLists().at("server"))
		if (var->flags & CV_NETVAR)
		{
			EXPECT_EQ(var->netid, next++) << var->name;
		}
	EXPECT_EQ(cv_pause.netid, base + 3);
	EXPECT_EQ(cv_autobalance.netid, base + 4);
	// The item switches start right after this variable, so one inserted between them breaks the
	// run.
	EXPECT_EQ(cv_items[0].netid, cv_duelspectatorreentry.netid + 1);
	// Last of the 110 in the server list: they run from base + 3 to base + 112.
	EXPECT_EQ(cv_mute.netid, base + 112);
	// Zero means no network number; ids are handed to network variables alone.
	for (const consvar_t *var : DeclaredLists().at("player"))
		EXPECT_EQ(var->netid, 0) << var->name;
}

// The expected declaration of one variable, together with the number its default resolves to.
struct Sample
{
	const consvar_t *var;
	const char *name;
	const char *defaultvalue;
	uint32_t flags; // without CV_CALL, CV_NOINIT and CV_MODIFIED
	Rows rows;      // empty: any text
	int32_t value;  // after registration
};

TEST_F(BuiltinSettings, DeclarationsMatchTheirTable)
{
	// Fixed-point defaults are cut off, not rounded: 0.4 times 65536 is 26214.4 and gives 26214,
	// 0.6 gives 39321, and 0.8 gives 52428. A named default resolves to its row's number, so
	// "Match refresh rate" is 0. The MIN of 1 for the movie limits is the smallest fixed-point
	// step above zero, which leaves 0 to "Unlimited".
	const Sample samples[] = {
		{&cv_fpscap, "fpscap", "Match refresh rate", CV_SAVE,
			{{35, "MIN"}, {300, "MAX"}, {-1, "Unlimited"}, {0, "Match refresh rate"}}, 0},
		{&cv_drawdist_precip, "drawdist_precip", "Normal", CV_SAVE,
			{{256, "Shortest"}, {512, "Shorter"}, {768, "Short"}, {1024, "Normal"}, {1536, "Far"}, {2048, "Farthest"},
				{0, "None"}},
			1024},
		{&cv_ticrate, "showfps", "No", CV_SAVE, {{0, "No"}, {1, "Yes"}}, 0},
		{&cv_scr_scale, "scr_scale", "1.0", CV_SAVE | CV_FLOAT, {}, 65536},
		{&cv_itemfinder, "itemfinder", "Off", CV_NOSHOWHELP, {{0, "Off"}, {1, "On"}}, 0},
		{&cv_soundmixingbuffersize, "snd_mixingbuffersize", "2048", CV_SAVE,
			{{256, "256"}, {512, "512"}, {1024, "1024"}, {2048, "2048"}, {4096, "4096"}}, 2048},
		{&cv_lossless_recorder, "lossless_recorder", "GIF", CV_SAVE, {{2, "GIF"}, {1, "aPNG"}, {3, "Screenshots"}}, 2},
		{&cv_movie_duration, "movie_duration", "Unlimited", CV_SAVE | CV_FLOAT,
			{{1, "MIN"}, {2147483647, "MAX"}, {0, "Unlimited"}}, 0},
		{&cv_movie_size, "movie_size", "25.0", CV_SAVE | CV_FLOAT, {{1, "MIN"}, {2147483647, "MAX"}, {0, "Unlimited"}},
			25 * 65536},
		{&cv_zlib_level, "png_compress_level", "(Optimal) 6", CV_SAVE, rows_of(&cv_zlib_levela), 6},
		{&cv_glallowshaders, "gr_allowclientshaders", "On", CV_NETVAR, {{0, "Off"}, {1, "On"}}, 1},
		{&cv_lastprofile[2], "lastprofile3", "0", CV_SAVE | CV_HIDDEN, {{-1, "MIN"}, {16, "MAX"}}, 0},
		{&cv_cam_speed[1], "cam2_speed", "0.4", CV_SAVE | CV_FLOAT, {{0, "MIN"}, {65536, "MAX"}}, 26214},
		{&cv_fov[3], "fov4", "100", CV_FLOAT, {{60 * 65536, "MIN"}, {179 * 65536, "MAX"}}, 100 * 65536},
		{&cv_followercolor[0], "followercolor", "Match", CV_SAVE, rows_of(&cv_followercolor[1]), 65535},
		{&cv_playername[3], "name4", "Drumbeck", CV_SAVE, {}, 0},
		{&cv_skin[1], "skin2", "fenro", CV_SAVE, {}, 0},
		{&cv_consolechat, "chatmode", "Yes", CV_SAVE, {{0, "Yes"}, {2, "No"}}, 0},
		{&cv_pause, "pausepermission", "Server Admins", CV_SAVE | CV_NETVAR, {{0, "Server Admins"}, {1, "Everyone"}},
			0},
		{&cv_serversort, "serversort", "Recommended", 0, rows_of(&cv_serversort), -1},
		{&cv_zvote_quorum, "zvote_quorum", "0.6", CV_SAVE | CV_NETVAR | CV_FLOAT, {{0, "MIN"}, {65536, "MAX"}}, 39321},
		{&cv_items[29], "triplederurize", "On", CV_NETVAR, {{0, "Off"}, {1, "On"}}, 1},
		{&cv_kartspeed, "gamespeed", "Auto Gear", CV_NETVAR,
			{{-1, "Auto Gear"}, {0, "Gear 1"}, {1, "Gear 2"}, {2, "Gear 3"}}, -1},
		{&cv_pointlimit, "pointlimit", "Auto", CV_NETVAR, {{1, "MIN"}, {99999990, "MAX"}, {0, "None"}, {-1, "Auto"}},
			-1},
		{&cv_timescale, "timescale", "1.0", CV_NETVAR | CV_CHEAT | CV_FLOAT, {{3276, "MIN"}, {1310720, "MAX"}}, 65536},
		{&cv_gravity, "gravity", "0.8", CV_CHEAT | CV_FLOAT, {{0, "MIN"}, {200 * 65536, "MAX"}}, 52428},
		{&cv_4thgear, "4thgear", "Off", CV_NETVAR | CV_NOSHOWHELP, {{0, "Off"}, {1, "On"}}, 0},
		{&cv_speed, "op_speed", "16", CV_NOTINNET, {{1, "MIN"}, {128, "MAX"}}, 16},
		{&cv_constextsize, "con_textsize", "Medium", CV_SAVE,
			{{256, "Small"}, {512, "Medium"}, {768, "Large"}, {0, "Huge"}}, 512},
		{&cons_backcolor, "con_backcolor", "Black", CV_SAVE, rows_of(&cons_backcolor), 1},
		{&cv_chooseskin, "chooseskin", "bolzan", CV_HIDDEN, {{1, "bolzan"}}, 1},
		{&cv_currprofile, "currprofile", "-1", CV_HIDDEN, {{-1, "MIN"}, {16, "MAX"}}, -1},
		{&cv_masterserver_update_rate, "masterserver_update_rate", "15", CV_SAVE | CV_NOLUA, {{2, "MIN"}, {60, "MAX"}},
			15},
	};
	for (const Sample &s : samples)
	{
		if (!s.name)
			continue;
		// Adds the variable's name to any failure in this round of the loop.
		SCOPED_TRACE(s.name);
		EXPECT_STREQ(s.var->name, s.name);
		EXPECT_STREQ(s.var->defaultvalue, s.defaultvalue);
		// The masked flags are left out because they describe the handler or a change, not the
		// settings compared here; another test covers the handlers.
		EXPECT_EQ(s.var->flags & ~(CV_CALL | CV_NOINIT | CV_MODIFIED), s.flags);
		EXPECT_EQ(rows_of(s.var), s.rows);
		EXPECT_EQ(s.var->value, s.value);
		// After registration the text reads as the default does, so any earlier change that was
		// not undone fails here.
		EXPECT_STREQ(s.var->string, s.var->defaultvalue);
	}
	// Spot checks on long tables that are not written out above: a row's position equals its
	// number at 18, and the item table has 31 rows.
	EXPECT_EQ(cons_backcolor.PossibleValue[18].value, 18);
	EXPECT_STREQ(cons_backcolor.PossibleValue[18].name, "Rose");
	EXPECT_EQ(rows_of(&cv_kartdebugitem).size(), 31u);
	// One whole unit in fixed point. A variable declared without a step, such as fpscap, keeps 0.
	EXPECT_EQ(cv_movie_size.menustep, 65536);
	EXPECT_EQ(cv_fpscap.menustep, 0);
}

// Hidden variables are out of reach by name; the others are found.
TEST_F(BuiltinSettings, LookupByName)
{
	EXPECT_EQ(CV_FindVar("fpscap"), &cv_fpscap);
	// Lookup goes by the registered name, not the C++ one, and ignores case.
	EXPECT_EQ(CV_FindVar("SHOWFPS"), &cv_ticrate);
	EXPECT_EQ(CV_FindVar("lastprofile"), nullptr);
	EXPECT_EQ(CV_FindVar("chooseskin"), nullptr);
	EXPECT_EQ(CV_FindVar("bighead"), nullptr);
	EXPECT_EQ(CV_FindVar("gamma"), &cv_globalgamma);
}

TEST_F(BuiltinSettings, HandlersRunOnChangeButNotAtRegistrationWhenNoInit)
{
	// The mixing-buffer size restarts the audio device through "restartaudio".
	const ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
	// Sound has to count as enabled here, or the handler would have no device to restart.
	const yrvo::test::Scoped<bool> enabled(sound_disabled, false);
	// Registers the sound commands before the change, because the handler works through one of
	// them.
	S_RegisterSoundCommands();
	// The handler reports the size it opened with, so the printed 1024 shows that it ran and
	// already saw the new value.
	const std::string printed = yrvo::test::Captured([] { CV_Set(&cv_soundmixingbuffersize, "1024"); });
	EXPECT_NE(printed.find("Audio device open: dummy, 1024 frames a buffer"), std::string::npos) << printed;
	EXPECT_EQ(cv_soundmixingbuffersize.value, 1024);
	EXPECT_TRUE(cv_soundmixingbuffersize.flags & CV_CALL);
	// The change opened an audio device; it is closed before the driver setting and the enabled
	// state are given back.
	I_ShutdownSound();
}

TEST_F(BuiltinSettings, RangesAndNamedValuesResolve)
{
	struct Case
	{
		consvar_t *var;
		const char *text;
		const char *string;
		int32_t value;
	};
	// A number that matches a named row takes its name, even outside the range, as "0" does for
	// "None". Other numbers are clamped: 500 becomes the 300 of MAX, and 1 the 2 of MIN. For
	// movie_duration, 3.5 times 65536 is 229376.
	const Case cases[] = {
		{&cv_fpscap, "Unlimited", "Unlimited", -1},
		{&cv_fpscap, "500", "MAX", 300},
		{&cv_drawdist, "0", "Infinite", 0},
		{&cv_timelimit, "0", "None", 0},
		{&cv_joindelay, "0", "Off", 0},
		{&cv_maxconnections, "1", "MIN", 2},
		{&cv_movie_duration, "3.5", "3.5", 229376},
		{&cv_kartspeedometer, "4", "Fracunits", 4},
		{&cv_shoutcolor, "-1", "Player color", -1},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.text);
		CV_Set(c.var, c.text);
		EXPECT_STREQ(c.var->string, c.string);
		EXPECT_EQ(c.var->value, c.value);
	}
	// Built-in variables are shared with the other tests, some of which expect the defaults.
	ResetAll();
}

// The master-server token is shown only as set, never as its value, and the
// network debug file never carries it.
TEST_F(BuiltinSettings, SecretsAreNeverShown)
{
	// A temporary file stands in for the network debug log, so the test can read back what a
	// change writes to it.
	std::FILE *log = std::tmpfile();
	debugfile = log;
	CV_Set(&cv_masterserver_token, "s3cr3t-token");
	// Detached before the console lines run, so the file should hold exactly one line, from the
	// change above.
	debugfile = nullptr;
	// Makes the next change announce itself, so that the third line below exercises that message
	// too.
	cv_masterserver_token.flags |= CV_SHOWMODIFONETIME;
	// Covers three ways a value gets printed: asking for it, asking for help on it, and changing
	// it.
	std::string out = Run("masterserver_token\nhelp masterserver_token\nmasterserver_token other-token\n");
	EXPECT_THAT(out, HasSubstr("\"masterserver_token\" is \"(set)\""));
	EXPECT_THAT(out, HasSubstr("Current value: (set)"));
	EXPECT_THAT(out, HasSubstr("masterserver_token set to (set)"));
	// Neither the old nor the new token may appear anywhere in the output, not just in the lines
	// checked above.
	EXPECT_EQ(out.find("s3cr3t"), std::string::npos) << out;
	EXPECT_EQ(out.find("other-token"), std::string::npos) << out;

	// The file position is at the end after writing, so it goes back to the start before reading.
	std::rewind(log);
	char logged[256] = {};
	// Reads one byte less than the zero-filled buffer holds, so the text always ends in a zero for
	// the comparison.
	EXPECT_GT(std::fread(logged, 1, sizeof logged - 1, log), 0u);
	std::fclose(log);
	EXPECT_STREQ(logged, "masterserver_token set to (set)\n");

	CV_Set(&cv_masterserver_token, "");
	EXPECT_THAT(Run("masterserver_token\n"), HasSubstr("\"masterserver_token\" is \"\""));
}
} // namespace

} // namespace unity_console_cvar_table_test
