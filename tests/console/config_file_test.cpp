/*
 * Drives the loading and saving of the configuration file and compares the text on disk with the
 * live variables and the key binding table. The fixture marks the configuration as not yet loaded,
 * so a test runs the first load before a save can write anything. The file in use is tracked in
 * the global configfile, which the commands change only when they succeed. Tests then read files
 * under the home folder, or reset the state and load them back, to see which values survive.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "console/cv_netvars.h"
#include "console/cvar_table.h"
#include "game/g_input.h"
#include "console/m_argv.h"
#include "console/m_config.h"
#include "console/settings_test_util.h"

namespace unity_console_config_file_test
{

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace
{
std::vector<std::string> lines_of(const std::string &text)
{
	// A final line end adds no empty entry and empty text gives no lines, so the count equals the
	// lines written.
	std::vector<std::string> lines;
	std::stringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

class ConfigFile : public SettingsTest
{
protected:
	// The default file name depends on the dedicated flag, so the flag is cleared before
	// M_SetDefaultConfigFile runs. Clearing gameconfig_loaded makes saving refuse until a test
	// does its first load.
	void SetUp() override
	{
		SettingsTest::SetUp();
		dedicated = false;
		gameconfig_loaded = false;
		M_SetDefaultConfigFile();
	}

	static std::string FirstLoad()
	{
		testing::internal::CaptureStderr();
		M_FirstLoadConfig();
		return testing::internal::GetCapturedStderr();
	}

	// Without a name the save goes to the file named by configfile. The result of M_SaveConfig is
	// dropped here; a test that needs it calls the function directly.
	static std::string Save(const char *name = nullptr)
	{
		testing::internal::CaptureStderr();
		M_SaveConfig(name);
		return testing::internal::GetCapturedStderr();
	}
};

// A first start with an empty home keeps the defaults and the quit writes the
// whole file: header, version, every saved variable newest first, bindings.
TEST_F(ConfigFile, FirstStartWritesCompleteFile)
{
	EXPECT_THAT(FirstLoad(), HasSubstr("couldn't execute file " + (home / "quelconfig.cfg").string()));
	// The version is current even though there was no file to execute.
	EXPECT_EQ(cv_execversion.value, 4);
	Save();
	EXPECT_FALSE(std::filesystem::exists(home / "quelconfig.cfg.tmp"));

	std::vector<std::string> lines = lines_of(read_file(home / "quelconfig.cfg"));
	std::vector<std::string> expected = {"// Quelvarine configuration file.", "execversion \"4\""};
	for (const consvar_t *var = consvar_vars; var; var = var->next)
		if (var->flags & CV_SAVE)
			expected.push_back(std::string(var->name) + " \"" + var->string + "\"");
	// Takes off the header and version lines, which are not variables from the list.
	size_t variables = expected.size() - 2;
	EXPECT_GE(variables, 247u - 4); // the hidden profile slots are never written
	// Exactly 96 binding lines must follow the variables. This has to be an ASSERT: with too few
	// lines the iterators and indexes below would run past the end.
	ASSERT_EQ(lines.size(), expected.size() + 96);
	EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + expected.size()), expected);
	EXPECT_EQ(lines[expected.size()], "setcontrol \"up\" \"UP ARROW\" \"D-PAD UP\" \"L-STICK UP\"");
	// A control with a single key is written with that key alone, without empty quotes for its
	// free slots.
	EXPECT_EQ(lines[expected.size() + 17], "setcontrol \"console\" \"TILDE\"");
	EXPECT_EQ(lines.back(), "setcontrol4 \"startlossless\" \"F10\"");
	EXPECT_THAT(read_file(home / "quelconfig.cfg"), Not(HasSubstr("lastprofile")));
}

// Whatever is saved reads back to the same values, bindings included.
TEST_F(ConfigFile, ReadingBackReproducesEveryValue)
{
	FirstLoad();
	// Mixes named values, limits, fractions, a negative number and free text. The limits end up in
	// the file as numbers: MAX for the volume as "100" and MIN for the camera speed as "0.000000".
	const std::pair<consvar_t *, const char *> changes[] = {{&cv_fpscap, "Unlimited"}, {&cv_mastervolume, "MAX"},
		{&cv_cam_speed[0], "MIN"}, {&cv_playername[0], "Some Body"}, {&cv_maxplayers, "12"}, {&cv_movie_size, "2.5"},
		{&cv_httpsource, "http://mirror.invalid/files/"}, {&cv_globalgamma, "-3"}, {&cv_deadzone[3], "0.5"}};
	for (auto [var, text] : changes)
		CV_Set(var, text);
	gamecontrol[0][5][0] = 'x';
	gamecontrol[0][5][1] = 240; // a key no default uses, so one key per control keeps it
	gamecontrol[2][18][0] = 300;
	decltype(gamecontrol) bindings;
	// A byte copy of the whole table, since the live one is cleared before the file is read back.
	std::memcpy(bindings, gamecontrol, sizeof bindings);

	// Only the integer values are kept, and these cannot show a text setting, so the player name
	// and the HTTP source are compared as strings further down.
	std::vector<std::pair<consvar_t *, int32_t>> saved;
	for (consvar_t *var = consvar_vars; var; var = var->next)
		if (var->flags & CV_SAVE)
			saved.emplace_back(var, var->value);
	// The comma operator makes the save finish before the file is read; what the save printed is
	// thrown away.
	std::string file = (Save(), read_file(home / "quelconfig.cfg"));
	EXPECT_THAT(file, HasSubstr("volume \"100\"\n"));
	EXPECT_THAT(file, HasSubstr("cam_speed \"0.000000\"\n"));
	EXPECT_THAT(file, HasSubstr("setcontrol \"a\" \"x\" \"INSERT\"\n"));

	// Variables and bindings are wiped first, so that a match afterwards comes from the file and
	// not from values left in memory.
	ResetAll();
	G_ClearAllControlKeys();
	EXPECT_THAT(Run("loadconfig quelconfig\n"), HasSubstr("executing"));
	for (auto [var, value] : saved)
		EXPECT_EQ(var->value, value) << var->name;
	EXPECT_STREQ(cv_playername[0].string, "Some Body");
	EXPECT_STREQ(cv_httpsource.string, "http://mirror.invalid/files/");
	EXPECT_EQ(gamecontrol[0][5][1], 240);
	EXPECT_EQ(gamecontrol[2][18][0], 300);
	EXPECT_EQ(std::memcmp(gamecontrol, bindings, sizeof bindings), 0);
	EXPECT_EQ(cv_execversion.value, 4);
}

TEST_F(ConfigFile, DedicatedServerFileHasNoBindings)
{
	dedicated = true;
	// SetUp already chose the client's name, so the name must be chosen again once the flag is
	// set; it becomes dquelconfig.cfg.
	M_SetDefaultConfigFile();
	FirstLoad();
	Save();
	std::string file = read_file(home / "dquelconfig.cfg");
	EXPECT_THAT(file, StartsWith("// Quelvarine configuration file.\n"));
	EXPECT_THAT(file, Not(HasSubstr("setcontrol")));
}

TEST_F(ConfigFile, NothingIsWrittenBeforeTheFirstLoad)
{
	write_file(home / "quelconfig.cfg", "fpscap \"60\"\n");
	// No first load has run, so the save returns false and the player's existing file is not
	// overwritten with defaults.
	EXPECT_FALSE(M_SaveConfig(nullptr));
	EXPECT_EQ(read_file(home / "quelconfig.cfg"), "fpscap \"60\"\n");
}

// A client loading its file during a network game keeps the values for
// later, and saving writes the player's own values, not the server's.
TEST_F(ConfigFile, ClientKeepsItsOwnValues)
{
	FirstLoad();
	CV_Set(&cv_maxplayers, "12");
	server = false;
	// The variable's id is cast to a single byte with a zero after it, so this snapshot fits only
	// ids below 256.
	std::vector<uint8_t> snap = {1, 0, static_cast<uint8_t>(cv_maxplayers.netid), 0, '4', 0, 0};
	CV_LoadNetVars(snap.data(), snap.size());
	ASSERT_STREQ(cv_maxplayers.string, "4");
	Save();
	// The live value is "4" from the server, yet the file gets the player's "12".
	EXPECT_THAT(read_file(home / "quelconfig.cfg"), HasSubstr("maxplayers \"12\"\n"));

	write_file(home / "other.cfg", "maxplayers \"2\"\nfpscap \"100\"\n");
	Run("loadconfig other\n");
	EXPECT_STREQ(cv_maxplayers.string, "4");
	// The whole file is held back, not just the setting the server controls: fpscap also stays as
	// it was until CV_RevertNetVars applies both.
	EXPECT_STREQ(cv_fpscap.string, "Match refresh rate");
	server = true;
	CV_RevertNetVars();
	EXPECT_STREQ(cv_maxplayers.string, "2");
	EXPECT_STREQ(cv_fpscap.string, "100");
}

TEST_F(ConfigFile, ValueThatCannotBeQuotedIsLeftOut)
{
	FirstLoad();
	// Values are written between double quotes, so a quote inside one would end it early on
	// reading. The line is skipped, while an empty value is still written as "".
	CV_Set(&cv_servername, "My \"best\" server");
	std::string file = (Save(), read_file(home / "quelconfig.cfg"));
	EXPECT_THAT(file, Not(HasSubstr("servername ")));
	EXPECT_THAT(file, HasSubstr("server_contact \"\"\n"));
}

TEST_F(ConfigFile, SaveConfigCommand)
{
	FirstLoad();
	struct Case
	{
		std::string line;
		const char *file;    // written in home; nullptr when refused
		std::string message; // empty: nothing printed
	};
	const std::string other = (home / "other.txt").string();
	// The extension is replaced or added, so mine.txt becomes mine.cfg. A dot in a folder name
	// does not count: my.dir/file becomes my.dir/file.cfg and fails because that folder does not
	// exist.
	const Case cases[] = {
		{"saveconfig test\n", "test.cfg", "config saved as "},
		{"saveconfig mine.txt -SILENT\n", "mine.cfg", ""},
		{"saveconfig my.dir/file\n", nullptr, "Couldn't save game config file " + (home / "my.dir/file.cfg").string()},
		{"saveconfig ../escape\n", nullptr, "must be inside the home folder"},
		{"saveconfig /tmp/yrvo-outside\n", nullptr, "must be inside the home folder"},
		{"saveconfig\n", nullptr, "saveconfig <filename[.cfg]> [-silent] : save config to a file\n"},
		{"saveconfig " + std::string(600, 'n') + "\n", nullptr, "Config file name is too long"},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.line);
		// A successful save switches configfile to the new name, so it is put back before each
		// case; otherwise a refused case could not be checked against the default.
		M_SetDefaultConfigFile();
		std::string out = Run(c.line);
		if (!c.message.empty())
			EXPECT_THAT(out, HasSubstr(c.message));
		else
			EXPECT_EQ(out, "");
		if (c.file)
		{
			EXPECT_TRUE(std::filesystem::exists(home / c.file));
			EXPECT_EQ(std::string(configfile), (home / c.file).string());
			EXPECT_FALSE(std::filesystem::exists(home / (std::string(c.file) + ".tmp")));
		}
		else
			EXPECT_EQ(std::string(configfile), (home / "quelconfig.cfg").string());
	}
	EXPECT_THAT(Run("saveconfig test\n"), HasSubstr("config saved as " + (home / "test.cfg").string()));
	EXPECT_FALSE(std::filesystem::exists(home.parent_path() / "escape.cfg"));
	EXPECT_FALSE(std::filesystem::exists("/tmp/yrvo-outside.cfg"));

	// A path naming the home folder itself stays allowed.
	EXPECT_THAT(Run("saveconfig \"" + other + "\"\n"), HasSubstr("config saved as " + (home / "other.cfg").string()));
}

// A failed save reports the failure and leaves the old file whole.
TEST_F(ConfigFile, FailedSaveKeepsTheOldFile)
{
	FirstLoad();
	write_file(home / "quelconfig.cfg", "old\n");
	// A folder in the temporary file's place keeps that file from being written, so the save fails
	// before it touches the real one.
	std::filesystem::create_directory(home / "quelconfig.cfg.tmp");
	std::string out = Save();
	EXPECT_THAT(out, HasSubstr("Couldn't save game config file " + (home / "quelconfig.cfg").string()));
	EXPECT_EQ(read_file(home / "quelconfig.cfg"), "old\n");

	// The move fails: the destination is a folder that is not empty.
	std::filesystem::create_directories(home / "taken.cfg" / "inside");
	out = Run("saveconfig taken\n");
	EXPECT_THAT(out, HasSubstr("Failed to move temp config file to real destination"));
	EXPECT_THAT(out, Not(HasSubstr("config saved as")));
	EXPECT_EQ(std::string(configfile), (home / "quelconfig.cfg").string());

	// Set directly because the saveconfig command would turn the extension into .cfg and never
	// reach this error.
	std::snprintf(configfile, sizeof configfile, "%s/settings.ini", home.c_str());
	EXPECT_THAT(Save(), HasSubstr("Config filename must be .cfg"));
}

TEST_F(ConfigFile, LoadAndChangeConfigCommands)
{
	FirstLoad();
	for (const char *line : {"loadconfig\n", "loadconfig a b\n"})
		EXPECT_EQ(Run(line), "loadconfig <filename[.cfg]> : load config from a file\n");
	EXPECT_EQ(Run("changeconfig\n"), "changeconfig <filename[.cfg]> : save current config and load another\n");
	EXPECT_THAT(Run("loadconfig ../../etc/passwd\n"), HasSubstr("must be inside the home folder"));
	EXPECT_EQ(std::string(configfile), (home / "quelconfig.cfg").string());

	// Only control "a" of player 1 is bound: every other control keeps its default.
	gamecontroldefault[1][0] = 'w';
	write_file(home / "partial.cfg", "setcontrol \"a\" \"q\"\nchatheight \"12\"\n");
	// A stray key for another player, which the file does not mention. After the load it must be
	// the default 'w', which shows that loading resets bindings before applying the file's own.
	gamecontrol[3][1][0] = 'z';
	Run("loadconfig partial.txt\n");
	EXPECT_EQ(gamecontrol[0][5][0], 'q');
	EXPECT_EQ(gamecontrol[3][1][0], 'w');
	EXPECT_EQ(cv_chatheight.value, 12);
	EXPECT_EQ(std::string(configfile), (home / "partial.cfg").string());
	// The default table is global, so the change is undone for the tests that follow.
	gamecontroldefault[1][0] = 0;

	// changeconfig saves the file in use, then loads the other one.
	CV_Set(&cv_chatheight, "20");
	write_file(home / "next.cfg", "chatwidth \"100\"\n");
	Run("changeconfig next\n");
	EXPECT_THAT(read_file(home / "partial.cfg"), HasSubstr("chatheight \"20\"\n"));
	EXPECT_EQ(cv_chatwidth.value, 100);
	EXPECT_EQ(std::string(configfile), (home / "next.cfg").string());

	// A file in use outside the home folder ("-config") is still saved by changeconfig.
	TempDir elsewhere;
	// Written directly because loadconfig refuses paths outside the home folder.
	std::snprintf(configfile, sizeof configfile, "%s", elsewhere.file("mine.cfg").c_str());
	CV_Set(&cv_chatwidth, "90");
	Run("changeconfig next\n");
	EXPECT_THAT(read_file(elsewhere.file("mine.cfg")), HasSubstr("chatwidth \"90\"\n"));
	// The 90 went into the old file, then next.cfg brought back its own 100.
	EXPECT_EQ(cv_chatwidth.value, 100);
}

TEST_F(ConfigFile, FileWithoutVersionLoadsAsVersionOne)
{
	// Static so that the command's handler, a lambda without captures, can write to it. It is set
	// again below because it keeps its value when the test is repeated in one process.
	static int32_t seen = -1;
	FirstLoad();
	seen = -1;
	// Commands stay registered between tests, and adding an existing name ends the program.
	if (!COM_CommandExists("recordversion"))
		COM_AddCommand("recordversion", [] { seen = cv_execversion.value; });
	write_file(home / "old.cfg", "recordversion\n");
	Run("loadconfig old\n");
	// While the file's commands run the version is 1, since the file has no execversion line; once
	// the load is over it is 4 again.
	EXPECT_EQ(seen, 1);
	EXPECT_EQ(cv_execversion.value, 4);
}

TEST_F(ConfigFile, ConfigParameterNamesTheFile)
{
	std::string path = (home / "elsewhere.cfg").string();
	write_file(path, "chatheight \"7\"\n");
	std::vector<std::string> args = {"quelvarine", "-config", path};
	std::vector<char *> argv;
	// The pointers refer to the characters owned by args, so args must not change or go away while
	// myargv is in use.
	for (std::string &a : args)
		argv.push_back(a.data());
	int oldc = myargc;
	char **oldv = myargv;
	myargc = static_cast<int>(argv.size());
	myargv = argv.data();
	std::string out = FirstLoad();
	// Restored before the checks, as myargv would otherwise point into local vectors after the
	// test returns.
	myargc = oldc;
	myargv = oldv;
	EXPECT_THAT(out, HasSubstr("config file: " + path));
	EXPECT_EQ(cv_chatheight.value, 7);
	EXPECT_EQ(std::string(configfile), path);
}
} // namespace

} // namespace unity_console_config_file_test
