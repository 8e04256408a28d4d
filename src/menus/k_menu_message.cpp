// The message box: a header, a wrapped text and one or two answers, faded in
// over whatever is shown and faded out before its answer routine runs.
#include <cstdio>
#include <cstring>

#include "core/m_misc.h"
#include "core/z_zone.h"
#include "menus/k_menu.h"
#include "screen/v_video.h"

menumessage_t menumessage;

void M_ResetMessage()
{
	menumessage = {};
}

namespace
{
constexpr int8_t kFullyShown = 9;
constexpr uint8_t kAnswered = 3;
constexpr std::size_t kMessageLength = sizeof menumessage.message - 1;

bool IsColourCode(unsigned char c)
{
	return c >= 0x80 && c <= 0x8F;
}

// Copies at most 255 bytes of the wrapped text; a cut does not leave a colour
// code or the first half of a caret code dangling at the end.
void CopyMessage(const char *wrapped)
{
	std::size_t length = std::strlen(wrapped);
	const bool cut = length > kMessageLength;
	if (cut)
	{
		length = kMessageLength;
		while (
			length > 0 && (IsColourCode(static_cast<unsigned char>(wrapped[length - 1])) || wrapped[length - 1] == '^'))
			length--;
	}
	std::memcpy(menumessage.message, wrapped, length);
	menumessage.message[length] = '\0';
}

int32_t BoxHeight(const char *message)
{
	int32_t breaks = 0;
	const std::size_t length = std::strlen(message);
	for (std::size_t i = 0; i + 1 < length; i++)
		breaks += message[i] == '\n';
	return 16 + 8 * breaks;
}

// One tic of the box; input only when asked.
void TickMessage(bool input)
{
	if (!menumessage.active || menuwipe)
		return;
	if (menumessage.closing == kAnswered)
	{
		menumessage.closing = 2;
		return;
	}
	if (menumessage.closing == 0)
	{
		if (menumessage.fade < kFullyShown)
		{
			menumessage.fade++;
			return;
		}
		if (!input)
			return;
		menumessage.timer++;
		const bool confirm = M_MenuConfirmPressed(0), back = M_MenuBackPressed(0);
		if (!confirm && !back)
			return;
		menumessage.answer = menumessage.kind == MM_YESNO ? (confirm ? 1 : 2) : 0;
		menumessage.closing = kAnswered;
		M_SetMenuDelay(0);
		return;
	}
	if (menumessage.fade > 0)
		menumessage.fade--;
	if (menumessage.fade > 0)
		return;
	menumessage.active = false;
	if (void (*routine)(int32_t) = menumessage.routine)
		routine(menumessage.answer);
}
} // namespace

void M_StartMessage(const char *header, const char *text, void (*routine)(int32_t), int32_t kind,
	const char *confirmlabel, const char *defaultlabel)
{
	if (!text)
		text = "";
	if (debugfile)
	{
		std::fputs(text, debugfile);
		std::fflush(debugfile);
	}
	char *wrapped = V_ScaledWordWrap(312 << FRACBITS, FRACUNIT, FRACUNIT, FRACUNIT, 0, 0, text);
	CopyMessage(wrapped ? wrapped : text);
	if (wrapped)
		Z_Free(wrapped);

	menumessage.header = header;
	menumessage.routine = routine;
	menumessage.answer = 0;
	menumessage.fade = 1;
	menumessage.timer = 0;
	menumessage.closing = 0;
	menumessage.active = true;
	menumessage.kind = routine ? kind : MM_NOTHING;
	if (menumessage.kind == MM_YESNO)
	{
		menumessage.defaultlabel = defaultlabel ? defaultlabel : "No";
		menumessage.confirmlabel = confirmlabel ? confirmlabel : "Yes";
	}
	else
	{
		menumessage.defaultlabel = defaultlabel ? defaultlabel : "OK";
		menumessage.confirmlabel = nullptr;
	}
	menumessage.width = 255;
	menumessage.height = BoxHeight(menumessage.message);
	M_SetMenuDelay(0);
}

void M_StopMessage(int32_t answer)
{
	if (!menumessage.active || menumessage.closing)
		return;
	menumessage.answer = answer;
	menumessage.closing = kAnswered;
	M_SetMenuDelay(0);
}

void M_HandleMenuMessage()
{
	TickMessage(true);
}

bool M_MenuMessageTick()
{
	TickMessage(false);
	return menumessage.active && menumessage.closing == 0 && menumessage.fade >= kFullyShown;
}
