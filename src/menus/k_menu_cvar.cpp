// Console-variable rows: left and right step the variable, C puts the default
// back, and two variables ask before they change.
#include <cstdio>
#include <cstdlib>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/m_misc.h"
#include "menus/k_menu.h"

namespace
{
// Changes the console variable on the row under the cursor. M_ChangeCvar is the entry for a key
// press and either opens a question or passes on to M_ChangeCvarDirect, which picks the way of
// stepping from the row's kind and the variable's flags. The row is looked up again through
// currentMenu and itemOn at each use, so the cursor must still be there when a question is
// answered.
consvar_t *RowCvar()
{
	if (!currentMenu || !currentMenu->items || itemOn < 0 || itemOn >= currentMenu->itemcount)
		return nullptr;
	const menuitem_t &item = currentMenu->items[itemOn];
	return (item.status & MIK_MASK) == MIK_CVAR ? item.action.cvar : nullptr;
}

uint16_t RowSubkind()
{
	if (!currentMenu || !currentMenu->items || itemOn < 0 || itemOn >= currentMenu->itemcount)
		return MCV_PLAIN;
	return currentMenu->items[itemOn].status & MCV_MASK;
}

// A 16.16 value as the decimal text a float variable takes: "0.3125", "-2.5", "1.0".
void SetFloatText(consvar_t *cv, int32_t value)
{
	char text[20];
	const int64_t whole = value / FRACUNIT;
	const int32_t fraction = std::abs(value % FRACUNIT);
	// Division drops the sign when the whole part is 0, so it is added by hand: -32768 becomes
	// -0.5, while -163840 gets its sign from the -2.
	const char *sign = value < 0 && whole == 0 ? "-" : "";
	if (fraction)
		std::snprintf(text, sizeof text, "%s%lld%s", sign, static_cast<long long>(whole),
			M_Ftrim(static_cast<double>(fraction) / FRACUNIT));
	else
		std::snprintf(text, sizeof text, "%s%lld.0", sign, static_cast<long long>(whole));
	CV_Set(cv, text);
}

// Float variables step by their menu step through MIN, MAX and the named extras.
void StepFloat(consvar_t *cv, int32_t direction)
{
	// The first two entries must be the lower and upper bound, in that order; named extras start
	// at index 2.
	const CV_PossibleValue_t *table = cv->PossibleValue;
	if (!table || !table[0].name || !table[1].name)
		return;
	const int32_t step = cv->menustep ? cv->menustep : FRACUNIT / 16;
	const int32_t increment = step * direction;
	const int32_t value = cv->value, min = table[0].value, max = table[1].value;

	const CV_PossibleValue_t *lowest = nullptr, *highest = nullptr;
	bool named = false;
	for (int32_t i = 2; table[i].name; i++)
	{
		if (!lowest || table[i].value < lowest->value)
			lowest = &table[i];
		if (!highest || table[i].value > highest->value)
			highest = &table[i];
		if (table[i].value == value)
		{
			named = true;
			break;
		}
	}

	if ((value == min && increment <= 0) || (value == max && increment > 0) || named)
	{
		// Past either end the value comes round through the named extras.
		if (increment >= 0)
			CV_Set(cv, lowest ? lowest->name : "MIN");
		else
			CV_Set(cv, highest ? highest->name : "MAX");
		return;
	}
	if (increment > 0)
	{
		if (max - value <= increment)
			CV_Set(cv, "MAX");
		else
		{
			const int32_t raised = value + increment;
			// Rounds down to a multiple of the step, also below zero. With a step of 4096, 5000 is
			// raised to 9096 and set to 8192, and -5000 goes to -4096.
			SetFloatText(cv, raised - ((raised % increment) + increment) % increment);
		}
		return;
	}
	// Testing the distance to the minimum first means the subtraction below cannot pass it.
	if (value - min <= step)
	{
		CV_Set(cv, "MIN");
		return;
	}
	// A value between multiples drops to the one below, 5000 to 4096; one already on a multiple
	// loses a full step, 8192 to 4096.
	const int32_t remainder = ((value % step) + step) % step;
	SetFloatText(cv, value - (remainder ? remainder : step));
}
} // namespace

void M_ChangeCvarDirect(int32_t choice, consvar_t *cv)
{
	if (!cv)
		return;
	if (choice == -1)
	{
		CV_Set(cv, cv->defaultvalue);
		return;
	}
	const int32_t direction = choice == 0 ? -1 : 1;
	// The kind comes from the row under the cursor and not from cv, so the two should belong
	// together.
	const uint16_t subkind = RowSubkind();
	if (subkind == MCV_SLIDER || subkind == MCV_INTEGER || subkind == MCV_HIDDENINTEGER)
	{
		CV_SetValue(cv, cv->value + direction);
		return;
	}
	if (!(cv->flags & CV_FLOAT))
	{
		int32_t step = direction;
		if (cv == &cv_maxsend)
			step *= 512;
		else if (cv == &cv_nettimeout || cv == &cv_jointimeout)
			step *= 5;
		CV_AddValue(cv, step);
		return;
	}
	StepFloat(cv, direction);
}

void M_ChangeCvarResponse(int32_t answer)
{
	// The question keeps no record of the key used, so a yes steps the variable upwards.
	if (answer == MM_YESNO)
		M_ChangeCvarDirect(1, RowCvar());
}

void M_ChangeCvar(int32_t choice)
{
	consvar_t *cv = RowCvar();
	if (!cv)
		return;
	// Going back to the default, choice -1, skips both questions.
	if (choice != -1)
	{
		if (cv == &cv_renderer && cv->value == 1)
		{
			M_StartMessage("Switching to Legacy GL", "Legacy GL is \x85INCOMPLETE and BROKEN.\x80\n\nARE YOU SURE?",
				M_ChangeCvarResponse, MM_YESNO);
			return;
		}
		if (cv == &cv_dummyprofileautoroulette && cv->value == 0)
		{
			M_StartMessage("Turning on Auto Roulette",
				"\"Quelvarine\" is not designed with random items in mind. With Auto Roulette, you cannot select the "
				"item results you want or select an item early.\nYou will be at a distinct \x85"
				"disadvantage. \x80\n\nARE YOU SURE?",
				M_ChangeCvarResponse, MM_YESNO);
			return;
		}
	}
	M_ChangeCvarDirect(choice, cv);
}

const char *M_QueryCvarAction(const char *replace)
{
	consvar_t *cv = RowCvar();
	if (!cv)
		return "";
	if (replace)
		CV_Set(cv, replace);
	// Read after the set, so the caller gets the text as the variable now holds it, and an empty
	// string in place of null.
	return cv->string ? cv->string : "";
}
