// The add-ons browser over a folder of its own: nesting to the deepest level,
// empty and vanished folders, the search text, files it refuses, loading an
// add-on while the game runs; and the pause menu's cheat and add-on option
// lists built from the console's registries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/keys.h"
#include "fixtures/archive_builder.h"
#include "game/d_main.h"
#include "game/g_gamedata.h"
#include "menu_fixture.h"
#include "menus/k_menu_addons.h"
#include "menus/k_menu_addons_options.h"
#include "menus/k_menu_screens.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd_game.h"
#include "net/d_netxcmd.h"
#include "resources/filesrch.h"
#include "resources/w_wad.h"
#include "support/scoped_value.h"
#include "temp_dir.hpp"

namespace unity_menus_addons_menu_test
{
namespace
{
namespace fs = std::filesystem;

// Gives each test an add-ons folder of its own by pointing the global addonsdir at a temporary
// one. A test usually creates its files, calls Open, then pairs Highlight with Tic to act on an
// entry.
class AddonsMenu : public MenuWorld
{
protected:
	AddonsMenu()
	{
		std::memcpy(saved_addonsdir_, addonsdir, sizeof addonsdir);
		std::snprintf(addonsdir, sizeof addonsdir, "%s", folder_.path().c_str());
		M_NewGameDataStruct();
		gamedata->gonerlevel = GDGONER_DONE;
		// Several tests expect COM_BufSize() to be 0, so commands left from earlier must not
		// count.
		COM_BufClear();
	}
	~AddonsMenu() override
	{
		COM_BufClear();
		// The browser is closed while its folder still exists: folder_ is destroyed only after
		// this body has run.
		closefilemenu(true);
		std::memcpy(addonsdir, saved_addonsdir_, sizeof addonsdir);
	}

	// Creates the parent folders too. The default text is enough for a file that is only listed;
	// one that gets loaded needs real contents.
	void File(const std::string &relative, const std::string &text = "x") const
	{
		const fs::path path = folder_.path() / relative;
		fs::create_directories(path.parent_path());
		yrvo::fixtures::WriteBytes(path.string(), yrvo::fixtures::ToBytes(text));
	}
	fs::path Path(const std::string &relative) const { return folder_.path() / relative; }

	// The shown entries' names, in order.
	static std::vector<std::string> Listing()
	{
		// An entry is a byte string whose name starts at DIR_STRING; bytes before it, such as
		// DIR_TYPE, describe the entry.
		std::vector<std::string> names;
		for (std::size_t i = 0; i < sizedirmenu; i++)
			names.push_back(dirmenu[i] + DIR_STRING);
		return names;
	}
	// The cursor is kept per depth, so only the current folder's is moved. An unknown name leaves
	// it where it was.
	static void Highlight(const std::string &name)
	{
		for (std::size_t i = 0; i < sizedirmenu; i++)
			if (name == dirmenu[i] + DIR_STRING)
				dir_on[menudepthleft] = i;
	}
	// Opens the browser over the pause menu, with the listing row under the cursor.
	static void Open()
	{
		OpenOn(&PAUSE_MainDef);
		M_Addons(0);
		ASSERT_EQ(currentMenu, &MISC_AddonsDef);
		itemOn = 1;
	}
	// Runs one menu tic with the key pressed. The delay left by an earlier call is cleared first,
	// so that calls can follow each other directly.
	static void Tic(int32_t key)
	{
		menucmd[0].delay = 0;
		Sample();
		Press(key);
		M_Ticker();
	}
	// Empty when no box is up, so a search for a message's text fails then too.
	static std::string Box() { return menumessage.active ? menumessage.message : ""; }

	TempDir folder_;
	char saved_addonsdir_[sizeof addonsdir];
};

TEST_F(AddonsMenu, NineteenFoldersDeepIsAllowedAndTheTwentiethIsRefused)
{
	std::string nested;
	for (int32_t level = 1; level <= 20; level++)
		nested += "d" + std::to_string(level) + "/";
	File(nested + "deepest.txt");
	Open();
	for (int32_t level = 1; level <= 19; level++)
	{
		Highlight("d" + std::to_string(level) + "/");
		Tic('a');
		// Each folder entered uses up one level: 18 are left after d1 and 0 after d19, which
		// leaves none for d20.
		ASSERT_EQ(menudepthleft, static_cast<std::size_t>(19 - level)) << "level " << level;
	}
	const std::string before = menupath;
	Highlight("d20/");
	Tic('a');
	EXPECT_EQ(menupath, before) << "the path stays as it was";
	EXPECT_NE(Box().find("This folder is too deep to navigate to!"), std::string::npos) << Box();
	EXPECT_NE(std::string(M_AddonsHeaderPath()).find("..."), std::string::npos) << "a long header is cut";
	EXPECT_EQ(std::strlen(M_AddonsHeaderPath()), 34u);

	// "UP..." climbs back one level.
	menumessage = {};
	// The refusal's box is cleared first, so that the key reaches the listing. One level up turns
	// the 0 left into 1.
	Highlight("UP...");
	Tic('a');
	EXPECT_EQ(menudepthleft, 1u);
}

TEST_F(AddonsMenu, AnEmptyFolderIsToldAndTheParentShownAgain)
{
	File("race.pk3");
	fs::create_directories(Path("empty"));
	Open();
	// Recording starts after Open, so the sounds of opening the browser are not among those
	// checked.
	yrvo::test::RecordSounds();
	Highlight("empty/");
	Tic('a');
	EXPECT_NE(Box().find("This folder is empty."), std::string::npos) << Box();
	// 19 is the depth left in the top folder, so the step down was taken back.
	EXPECT_EQ(menudepthleft, 19u);
	EXPECT_EQ(Listing(), (std::vector<std::string>{"empty/", "race.pk3"}));
	EXPECT_EQ(Sounds().back(), 295);
}

TEST_F(AddonsMenu, AFolderDeletedWhileShownReturnsToThePreviousMenu)
{
	File("gone/inside.wad");
	Open();
	Highlight("gone/");
	Tic('a');
	ASSERT_EQ(menudepthleft, 18u);
	fs::remove_all(Path("gone"));
	// Asks for the folder to be read again, which M_AddonsRefresh then does without a key press;
	// the open folder is already gone by then.
	refreshdirmenu |= REFRESHDIR_NORMAL;
	M_AddonsRefresh();
	EXPECT_EQ(currentMenu, &PAUSE_MainDef);
	EXPECT_NE(Box().find("This folder no longer exists!"), std::string::npos) << Box();
}

TEST_F(AddonsMenu, TheSearchIgnoresCaseUnlessAskedTo)
{
	File("AbcRace.pk3");
	File("xyz.pk3");
	File("myabc.wad");
	Open();
	CV_Set(&cv_dummyaddonsearch, "abc");
	// The search text carries its length in byte 0 and its characters from byte 1 on. Here that is
	// 3 and "ABC", the typed text in capitals.
	EXPECT_EQ(std::string(menusearch + 1, menusearch[0]), "ABC");
	EXPECT_EQ(Listing(), (std::vector<std::string>{"AbcRace.pk3", "myabc.wad"}));
	CV_Set(&cv_addons_search_case, "Yes");
	// "Ab" is in AbcRace.pk3 but not in myabc.wad, which a search ignoring case would also find.
	CV_Set(&cv_dummyaddonsearch, "Ab");
	EXPECT_EQ(Listing(), std::vector<std::string>{"AbcRace.pk3"});
	CV_Set(&cv_dummyaddonsearch, "none such");
	// A search without matches still leaves one row, which holds the notice.
	EXPECT_EQ(Listing(), std::vector<std::string>{"No results..."});
	// These settings are global and outlive the test, so both are put back.
	CV_Set(&cv_addons_search_case, cv_addons_search_case.defaultvalue);
	CV_Set(&cv_dummyaddonsearch, "");
}

TEST_F(AddonsMenu, LoadedFilesAndNamesTheConsoleCannotTakeAreRefused)
{
	File("log.txt");
	File("quote\"d.wad");
	File("semi;colon.pk3");
	Open();
	yrvo::test::RecordSounds();
	for (const char *name : {"log.txt", "quote\"d.wad", "semi;colon.pk3"})
	{
		// The box of the previous refusal must be gone, or it would take the next key.
		menumessage = {};
		Highlight(name);
		Tic('a');
		// Refusal means both that no command is queued and that no yes/no question is left open
		// that could still queue one.
		EXPECT_EQ(COM_BufSize(), 0u) << name << " queued something";
		EXPECT_FALSE(menumessage.active && menumessage.kind == MM_YESNO) << name;
	}
	// The first sound belongs to log.txt, the first name in the loop, so the order of the names
	// matters.
	EXPECT_EQ(Sounds().front(), 368) << "an already loaded file";
}

TEST_F(AddonsMenu, AnAddOnLoadsWhileTheGameRunsAndIsCounted)
{
	// A real archive with one lump, since this file is actually loaded.
	yrvo::fixtures::WadBuilder().Lump("SOUNDTXT", "hello").Write(Path("extra.wad").string());
	File("setup.cfg", "echo ran\n");
	Open();
	// Files may be counted already, so the test compares with this number rather than with 1.
	const long before = M_AddonsLoadedCount();
	Highlight("extra.wad");
	yrvo::test::Captured([] {
		Tic('a');
		// The key press only leaves the file pending; this call does the loading.
		D_RunPendingAddfile(); // the next tic
	});
	EXPECT_EQ(COM_BufSize(), 0u) << "the path goes to the loader, not through the console";
	EXPECT_EQ(M_AddonsLoadedCount(), before + 1);
	// Checked before M_AddonsRefresh, which reports the load and then drops the name.
	ASSERT_NE(refreshdirname, nullptr);
	EXPECT_STREQ(refreshdirname, "extra.wad") << "the load names its file for the report";
	yrvo::test::RecordSounds();
	M_AddonsRefresh();
	EXPECT_EQ(Sounds().back(), 292) << "a clean load";
	EXPECT_EQ(refreshdirname, nullptr) << "a clean load's name is forgotten";
	EXPECT_TRUE(dirmenu[dir_on[menudepthleft]][DIR_TYPE] & EXT_LOADED) << "marked loaded in the listing";

	// A script is asked about first and runs only on yes.
	Highlight("setup.cfg");
	Tic('a');
	ASSERT_TRUE(menumessage.active);
	// The answer is handed straight to the box's routine: 2 is no and queues nothing, 1 is yes.
	menumessage.routine(2);
	EXPECT_EQ(COM_BufSize(), 0u);
	menumessage.routine(1);
	// Yes only queues the script; its lines run when the buffer is executed.
	EXPECT_NE(yrvo::test::Captured([] { COM_BufExecute(); }).find("ran"), std::string::npos);
}

// A name that would end a quoted console word and start a command of its own
// is only a name: the file it names runs, and nothing else.
TEST_F(AddonsMenu, AScriptWhoseNameLooksLikeCommandsRunsOnlyItsOwnLines)
{
	// Placed between quotes, this name would close the word after "run" and leave "echo injected"
	// standing as a command between two semicolons.
	const std::string name = "run\" ; echo injected ; \".cfg";
	File(name, "echo ran\n");
	Open();
	Highlight(name);
	// Highlight is silent about a name it cannot find, so this makes sure that the cursor is on
	// the script.
	ASSERT_EQ(std::string(dirmenu[dir_on[menudepthleft]] + DIR_STRING), name);
	Tic('a');
	ASSERT_TRUE(menumessage.active && menumessage.kind == MM_YESNO) << Box();
	const std::string output = yrvo::test::Captured([] {
		menumessage.routine(1);
		COM_BufExecute();
	});
	// The added newline lets a match at the very start of the output count as a line start.
	// Looking for line starts keeps a message that merely quotes the name from counting as
	// "injected" having run.
	EXPECT_NE(("\n" + output).find("\nran"), std::string::npos) << output;
	EXPECT_EQ(("\n" + output).find("\ninjected"), std::string::npos) << "the name ran a command:\n" << output;
}

TEST_F(AddonsMenu, AMissingFolderStaysOnTheMenuWithAHint)
{
	// Replaces the folder set by the fixture, whose destructor restores the original. Open is not
	// used here because it expects the browser to appear.
	std::snprintf(addonsdir, sizeof addonsdir, "%s", Path("nowhere").c_str());
	OpenOn(&PAUSE_MainDef);
	M_Addons(0);
	EXPECT_EQ(currentMenu, &PAUSE_MainDef);
	EXPECT_NE(Box().find("No files/folders found."), std::string::npos);
}

// ---------------------------------------------------------------- option lists

class OptionLists : public MenuWorld
{
protected:
	OptionLists()
	{
		M_NewGameDataStruct();
		gamedata->gonerlevel = GDGONER_DONE;
	}
	// The menu's rows by text, with "-" for a row that has none, such as a letter spacer.
	static std::vector<std::string> Rows(const menudef_t &def)
	{
		std::vector<std::string> rows;
		for (int16_t i = 0; i < def.itemcount; i++)
			rows.push_back(def.items[i].text ? def.items[i].text : "-");
		return rows;
	}
	static void Tic(int32_t key)
	{
		menucmd[0].delay = 0;
		Sample();
		Press(key);
		M_Ticker();
	}
};

// Builds a setting flagged as made by a script, without registering it; the test links it into a
// list itself. Without possible values it is a free-text setting with an empty default.
consvar_t ScriptVar(const char *name, uint32_t flags, const CV_PossibleValue_t *values)
{
	consvar_t var;
	var.name = name;
	var.defaultvalue = values ? "Off" : "";
	var.string = var.defaultvalue;
	var.flags = CV_ADDEDBYLUA | flags;
	var.PossibleValue = values;
	return var;
}

// True when some script registered a command (they go with the script state).
bool AnyScriptCommand()
{
	bool any = false;
	// The callback has no captures, so the result travels through the void pointer. It is or-ed
	// in, so a later ordinary command cannot undo a hit.
	COM_ForEachCommand([](const char *name, void *found) { *static_cast<bool *>(found) |= COM_IsScriptCommand(name); },
		&any);
	return any;
}

TEST_F(OptionLists, ScriptSettingsSplitByWhoMayChangeThemWithLetterSpacers)
{
	ASSERT_FALSE(AnyScriptCommand()) << "a script command outlived the script state of the test that made it";
	// The registry's list holds these alone while the test runs.
	consvar_t apple = ScriptVar("apple", 0, CV_OnOff), Avocado = ScriptVar("Avocado", 0, CV_OnOff);
	consvar_t banana = ScriptVar("banana", 0, nullptr), hidden = ScriptVar("hidden", CV_NOSHOWHELP, CV_OnOff);
	consvar_t hostrule = ScriptVar("hostrule", CV_NETVAR, CV_OnOff), cherry = ScriptVar("cherry", 0, CV_OnOff);
	consvar_t cheat = ScriptVar("cheat", 0, CV_OnOff);
	// Assigned rather than or-ed, which drops the script flag: this setting belongs in the cheat
	// list but not among the add-on options.
	cheat.flags = CV_CHEAT;
	// Linked out of display order, with cherry after hostrule and cheat last, so that the rows
	// expected below depend on sorting.
	apple.next = &Avocado, Avocado.next = &banana, banana.next = &hidden, hidden.next = &hostrule;
	hostrule.next = &cherry, cherry.next = &cheat;
	// Declared after the settings and so destroyed before them: the global list is restored while
	// the variables it points to still exist.
	yrvo::test::Scoped<consvar_t *> registry(consvar_vars, &apple);

	OpenOn(&PAUSE_MainDef);
	M_SetupNextMenu(&PAUSE_AddonOptionsDef, true);
	// Left out are hidden for its flag, hostrule because it is for the host's page, and cheat
	// because no script made it.
	EXPECT_EQ(Rows(PAUSE_AddonOptionsDef),
		(std::vector<std::string>{"Avocado", "-", "apple", "-", "banana", "-", "cherry"}))
		<< "capitals first; a spacer between A and a";
	// Row 4 is banana, the setting built without possible values.
	EXPECT_EQ(PAUSE_AddonOptionsDef.items[4].status & MCV_MASK, MCV_TEXT) << "a free-text setting";
	// Other rows are 8 high: banana starts at 32, so the spacer after it is at 32 + 24 = 56 and
	// cherry at 64.
	EXPECT_EQ(M_OptionListOffsets(&PAUSE_AddonOptionsDef), (std::vector<int32_t>{0, 8, 16, 24, 32, 56, 64}))
		<< "text rows are 24 high";

	// A plain client stays on the user page.
	server = false;
	// This key turns the page; param1 is 0 on the user page and 1 on the host's.
	Tic('v');
	EXPECT_EQ(PAUSE_AddonOptionsDef.param1, 0);
	server = true;
	Tic('v');
	EXPECT_EQ(PAUSE_AddonOptionsDef.param1, 1);
	EXPECT_EQ(Rows(PAUSE_AddonOptionsDef), std::vector<std::string>{"hostrule"});
	M_GoBack(0);
	EXPECT_EQ(PAUSE_AddonOptionsDef.itemcount, 0) << "the rows go with the screen";
	// The menu definition is global, so the page is set back for whichever test opens it next.
	PAUSE_AddonOptionsDef.param1 = 0;

	// The cheat list takes cheat settings and script settings alike.
	M_SetupNextMenu(&PAUSE_CheatsDef, true);
	// Here hidden and hostrule do appear. No spacer stands between cheat and cherry, which share a
	// first letter.
	EXPECT_EQ(Rows(PAUSE_CheatsDef),
		(std::vector<std::string>{"Avocado", "-", "apple", "-", "banana", "-", "cheat", "cherry", "-", "hidden",
			"hostrule"}));
}

// A script command goes on the page its flags give it: an admin command on the
// host's page, a hidden one on neither. (Commands stay registered for the whole
// run, so the names are looked for among whatever else is listed.)
TEST_F(OptionLists, ScriptCommandsGoOnThePageTheirFlagsGive)
{
	yrvo::test::RunScript("COM_AddCommand('zz_user', function() end) COM_AddCommand('zz_host', function() end, "
						  "COM_ADMIN) COM_AddCommand('zz_hidden', function() end, COM_NOSHOWHELP | COM_ADMIN)");
	// Reads the rows anew on each call, so the same check serves both pages.
	const auto listed = [](const char *name) {
		const std::vector<std::string> rows = Rows(PAUSE_AddonOptionsDef);
		return std::find(rows.begin(), rows.end(), name) != rows.end();
	};
	// With no settings in the registry, the rows can come only from commands.
	yrvo::test::Scoped<consvar_t *> registry(consvar_vars, nullptr);
	OpenOn(&PAUSE_MainDef);
	M_SetupNextMenu(&PAUSE_AddonOptionsDef, true);
	EXPECT_TRUE(listed("zz_user"));
	EXPECT_FALSE(listed("zz_host"));
	EXPECT_FALSE(listed("zz_hidden"));
	server = true;
	Tic('v');
	ASSERT_EQ(PAUSE_AddonOptionsDef.param1, 1);
	EXPECT_TRUE(listed("zz_host"));
	EXPECT_FALSE(listed("zz_user"));
	EXPECT_FALSE(listed("zz_hidden"));
	M_GoBack(0);
	PAUSE_AddonOptionsDef.param1 = 0;
}

TEST_F(OptionLists, WithoutScriptsTheAddOnListSaysSoAndCommandRowsRunAtOnce)
{
	ASSERT_FALSE(AnyScriptCommand()) << "a script command outlived the script state of the test that made it";
	{
		// The empty registry lasts only for this block; the cheat list below needs the real
		// settings.
		yrvo::test::Scoped<consvar_t *> registry(consvar_vars, nullptr);
		OpenOn(&PAUSE_MainDef);
		M_SetupNextMenu(&PAUSE_AddonOptionsDef, true);
	}
	ASSERT_EQ(PAUSE_AddonOptionsDef.itemcount, 1);
	EXPECT_STREQ(PAUSE_AddonOptionsDef.items[0].text, "No addon options!");
	EXPECT_EQ(PAUSE_AddonOptionsDef.items[0].status & MIK_MASK, MIK_SPACER);

	// The cheat list: cheat settings, then on its second page the debug commands.
	M_GoBack(0);
	M_SetupNextMenu(&PAUSE_CheatsDef, true);
	const std::vector<std::string> options = Rows(PAUSE_CheatsDef);
	ASSERT_FALSE(options.empty());
	for (int16_t i = 0; i < PAUSE_CheatsDef.itemcount; i++)
	{
		const menuitem_t &row = PAUSE_CheatsDef.items[i];
		// The action is read as a setting only for MIK_CVAR rows; spacers and other kinds pass
		// without that check.
		const bool listed = (row.status & MIK_MASK) != MIK_CVAR ||
			(row.action.cvar->flags & (CV_CHEAT | CV_ADDEDBYLUA));
		EXPECT_TRUE(listed) << options[i];
	}
	Tic('v');
	bool ranone = false;
	for (int16_t i = 0; i < PAUSE_CheatsDef.itemcount && !ranone; i++)
		if (PAUSE_CheatsDef.items[i].text && std::strcmp(PAUSE_CheatsDef.items[i].text, "help") == 0)
		{
			// Puts the cursor on the row itself, so that the key runs this command whatever its
			// position in the list.
			itemOn = i;
			const std::string said = yrvo::test::Captured([] { Tic('a'); });
			EXPECT_FALSE(said.empty()) << "help printed nothing";
			ranone = true;
		}
	// Without this check the test would pass even if the loop never found the row.
	EXPECT_TRUE(ranone) << "the debug command help is listed";
	PAUSE_CheatsDef.param1 = 0;
}

} // namespace
} // namespace unity_menus_addons_menu_test
