// The pause menu's cheat list and add-on option list, built from the console's
// registries each time they open: settings and commands sorted by name, a
// blank row wherever the first letter changes, two pages switched with Y.
#include "menus/k_menu_addons_options.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/con_hooks.h"
#include "menus/k_menu_drawtools.h"
#include "menus/k_menu_screens.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "screen/v_video.h"
#include "state/g_state.h"

namespace
{
using menudraw::CentredText;

constexpr uint16_t kValueRow = MIK_CVAR | MID_TEXT;
constexpr uint16_t kTextRow = MIK_CVAR | MID_TEXT | MCV_TEXT;
constexpr uint16_t kCommandRow = MIK_CALL | MID_TEXT;
constexpr uint16_t kSpacerRow = MIK_SPACER | MID_GAP;
constexpr uint16_t kEmptyRow = MIK_SPACER | MID_GRAYPATCH;
constexpr int32_t kRowHeight = 8, kTextRowHeight = 24;
constexpr int32_t kFontMenu = 1;
constexpr int32_t kTitleY = 31, kListBelowTitle = 36;
constexpr const char *kRunTip = "Press \xaa to execute this command";

struct optionlist_t
{
	menudef_t *def;
	bool addons; // the add-on list: script settings split by who may change them
	const char *pages[2];
	// Owns the rows that def->items points into. Changing this vector can move them, so the
	// pointer has to be set again afterwards.
	std::vector<menuitem_t> rows;
	std::vector<int32_t> offsets;
	int16_t cursors[2];
};

optionlist_t cheats{&PAUSE_CheatsDef, false, {"Options", "Commands"}, {}, {}, {0, 0}};
optionlist_t addonoptions{&PAUSE_AddonOptionsDef, true, {"User Settings", "Host Settings"}, {}, {}, {0, 0}};

optionlist_t &ListOf(const menudef_t *def)
{
	return def == &PAUSE_AddonOptionsDef ? addonoptions : cheats;
}

// The page lives in the screen's first extra value, so it persists between visits.
int16_t &Page(optionlist_t &list)
{
	return list.def->param1;
}

// A command name the console reads as one word, so that running it runs only it.
bool PlainCommandName(const char *name)
{
	if (!name || !*name)
		return false;
	// isgraph turns away spaces and control characters, a semicolon would start a second command
	// and a quote would open a quoted argument. The cast keeps bytes above 127 from reaching
	// isgraph as negative values, which is undefined.
	for (const char *c = name; *c; c++)
		if (!std::isgraph(static_cast<unsigned char>(*c)) || *c == ';' || *c == '"')
			return false;
	return true;
}

// The row's label itself is run as a console line, so it is checked again here, as is the row
// number against the current menu.
void RunCommandRow(int32_t row)
{
	const menuitem_t *items = currentMenu ? currentMenu->items : nullptr;
	if (!items || row < 0 || row >= currentMenu->itemcount || !PlainCommandName(items[row].text))
		return;
	COM_ImmedExecute(items[row].text);
}

menuitem_t VariableRow(consvar_t *var)
{
	// A variable with neither a list of possible values nor the float flag is edited as free text
	// and gets the 24-pixel row; others get 8. The height travels in argument2, from which Build
	// works out the offsets.
	const bool freetext = !var->PossibleValue && !(var->flags & CV_FLOAT);
	return menuitem_t{freetext ? kTextRow : kValueRow, var->name, var->description, nullptr, var, 0,
		freetext ? kTextRowHeight : kRowHeight};
}

struct commandwalk_t
{
	optionlist_t *list;
	int32_t page;
};

// Adds a row if the command belongs on the page being built. The cheat list takes script and debug
// commands, on page 1; the add-on list takes script commands alone and splits them by COM_ADMIN.
void VisitCommand(const char *name, void *context)
{
	auto *walk = static_cast<commandwalk_t *>(context);
	if (!PlainCommandName(name))
		return;
	const bool script = COM_IsScriptCommand(name);
	if (walk->list->addons)
	{
		if (!script)
			return;
		// Hidden commands stay off the list; the host's own go on its page.
		const int32_t flags = con_hooks.script_command_flags(name);
		if ((flags & COM_NOSHOWHELP) || walk->page != ((flags & COM_ADMIN) ? 1 : 0))
			return;
		walk->list->rows.push_back({kCommandRow, name, kRunTip, nullptr, RunCommandRow, 0, kRowHeight});
		return;
	}
	if (walk->page == 1 && (script || COM_IsDebugCommand(name)))
		walk->list->rows.push_back({kCommandRow, name, nullptr, nullptr, RunCommandRow, 0, kRowHeight});
}

// The cheat list shows cheat and script variables on page 0 and no variables on page 1. The add-on
// list takes script variables that are not hidden: those with CV_NETVAR go to page 1, the rest to
// page 0.
bool ListsVariable(const optionlist_t &list, int32_t page, const consvar_t &var)
{
	if (!list.addons)
		return page == 0 && (var.flags & (CV_CHEAT | CV_ADDEDBYLUA));
	if (!(var.flags & CV_ADDEDBYLUA) || (var.flags & CV_NOSHOWHELP))
		return false;
	return (page == 1) == ((var.flags & CV_NETVAR) != 0);
}

// Rebuilds the current page from scratch. Variables and commands are gathered, sorted together and
// then spaced; the items pointer is taken last, once the vector has stopped growing.
void Build(optionlist_t &list)
{
	const int32_t page = Page(list);
	list.rows.clear();
	list.offsets.clear();
	for (consvar_t *var = consvar_vars; var; var = var->next)
		if (var->name && ListsVariable(list, page, *var))
			list.rows.push_back(VariableRow(var));
	commandwalk_t walk{&list, page};
	COM_ForEachCommand(VisitCommand, &walk);
	// Has to run before the spacer rows exist, as their null text must not reach strcmp. A
	// variable and a command of the same name keep their order, variable first.
	std::stable_sort(list.rows.begin(), list.rows.end(),
		[](const menuitem_t &a, const menuitem_t &b) { return std::strcmp(a.text, b.text) < 0; });
	if (list.addons && list.rows.empty())
		list.rows.push_back({kEmptyRow, "No addon options!", nullptr, nullptr, {}, 0, 0});
	std::vector<menuitem_t> spaced;
	for (std::size_t i = 0; i < list.rows.size(); i++)
	{
		// Compares the first byte as it is, so upper and lower case count as different letters.
		// The names cheat, cvar, fly get one spacer, before fly.
		if (i && list.rows[i].text[0] != list.rows[i - 1].text[0])
			spaced.push_back({kSpacerRow, nullptr, nullptr, nullptr, {}, kRowHeight, kRowHeight});
		spaced.push_back(list.rows[i]);
	}
	list.rows.swap(spaced);
	int32_t offset = 0;
	for (const menuitem_t &row : list.rows)
	{
		// Stored before the row's own height is added: heights 8, 24, 8 give offsets 0, 8, 32.
		list.offsets.push_back(offset);
		offset += row.argument2;
	}
	list.def->items = list.rows.data();
	list.def->itemcount = static_cast<int16_t>(std::min<std::size_t>(list.rows.size(), INT16_MAX));
}

void OpenList(optionlist_t &list)
{
	Build(list);
	list.def->lastitem = list.cursors[Page(list)];
}

void cheats_open()
{
	OpenList(cheats);
}

void addons_open()
{
	OpenList(addonoptions);
}

bool CloseList(optionlist_t &list)
{
	// Saved under the page being left. The menu then lets go of items, which would otherwise point
	// at cleared rows.
	list.cursors[Page(list)] = itemOn;
	list.rows.clear();
	list.offsets.clear();
	list.def->items = nullptr;
	list.def->itemcount = 0;
	return true;
}

bool cheats_close()
{
	return CloseList(cheats);
}

bool addons_close()
{
	return CloseList(addonoptions);
}

bool MaySwitch(const optionlist_t &list)
{
	return !list.addons || server || IsPlayerAdmin(consoleplayer);
}

bool SwitchPage(optionlist_t &list)
{
	if (!M_MenuButtonPressed(0, MENUBTN_Y))
		return false;
	int16_t &page = Page(list);
	list.cursors[page] = itemOn;
	// page refers to param1 itself, so MaySwitch's outcome can still change it and Build below
	// reads the final value.
	page = static_cast<int16_t>(page ^ 1);
	// Without the right to switch, the player ends on page 0 at the same row number: from page 0
	// the flip is undone, and someone who lost administrator rights while on page 1 is moved off
	// it.
	if (!MaySwitch(list))
	{
		list.cursors[page] = itemOn;
		page = 0;
	}
	Build(list);
	// The page shown may have fewer rows than the saved cursor expects. The inner max keeps the
	// upper bound at 0 for an empty list, since std::clamp needs its bounds in order.
	itemOn = std::clamp<int16_t>(list.cursors[page], 0, std::max<int16_t>(list.def->itemcount - 1, 0));
	M_SetMenuDelay(0);
	return true;
}

bool cheats_input(int32_t)
{
	return SwitchPage(cheats);
}

bool addons_input(int32_t)
{
	return SwitchPage(addonoptions);
}

void draw_menu()
{
	optionlist_t &list = ListOf(currentMenu);
	M_DrawMenuTooltip();
	CentredText(160, kTitleY, 0, kFontMenu, list.pages[Page(list) & 1]);
	if (MaySwitch(list))
		CentredText(160 - 80, kTitleY, M_MenuButtonHeld(0, MENUBTN_Y) ? static_cast<uint32_t>(V_YELLOWMAP) : 0u,
			kFontMenu, "Y");
	const int32_t top = kTitleY + kListBelowTitle;
	const int32_t offset = itemOn >= 0 && static_cast<std::size_t>(itemOn) < list.offsets.size() ? list.offsets[itemOn]
																								 : 0;
	// top is 31 + 36 = 67. Up to an offset of 33 the list rests there; beyond that it scrolls so
	// that the selected row stays at 100, an offset of 80 giving y = 20.
	currentMenu->y = static_cast<int16_t>(std::min(100 - offset, top));
	M_DrawGenericMenu();
}
} // namespace

// Starts without items: cheats_open supplies them and cheats_close takes them away again.
menudef_t PAUSE_CheatsDef = {0, &PAUSE_MainDef, 0, nullptr, 48, 0, 0, 0, MENUF_SILENT, nullptr, 0, 0, draw_menu,
	nullptr, nullptr, cheats_open, cheats_close, cheats_input};
menudef_t PAUSE_AddonOptionsDef = {0, &PAUSE_MainDef, 0, nullptr, 48, 0, 0, 0, MENUF_SILENT, nullptr, 0, 0, draw_menu,
	nullptr, nullptr, addons_open, addons_close, addons_input};

namespace
{
void ClearList(optionlist_t &list)
{
	list.rows.clear();
	list.offsets.clear();
	list.cursors[0] = list.cursors[1] = 0;
}

// A list's screen has no rows until its list is built.
void ClearListScreen(menudef_t &screen)
{
	screen.items = nullptr;
	screen.itemcount = 0;
	screen.lastitem = 0;
	screen.param1 = 0;
	screen.previous = &PAUSE_MainDef;
}
} // namespace

// The reference outlives a page switch, but its contents are rebuilt then, and they are empty once
// the list is closed.
const std::vector<int32_t> &M_OptionListOffsets(const menudef_t *def)
{
	return ListOf(def).offsets;
}

// Rows and the screens' pointers to them are cleared together, so that no screen keeps items whose
// rows are gone.
void M_ResetOptionLists()
{
	ClearList(cheats);
	ClearList(addonoptions);
	ClearListScreen(PAUSE_CheatsDef);
	ClearListScreen(PAUSE_AddonOptionsDef);
}
