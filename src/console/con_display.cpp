#include "console/con_display.h"

#include "core/calltrace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "console/command.h"
#include "console/con_hooks.h"
#include "console/con_input.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "core/host_hooks.h"
#include "core/platform_hooks.h"

// Stand-in: the real console display slides the console and derives these
// from its geometry; CON_Init, CON_ToggleOff and the loading bar are real.
int32_t con_destlines = 0;
int32_t con_curlines = 0;
bool consoletoggle = false;
bool consoleready = false;
int32_t con_startup = 0;
int32_t con_startup_loadprogress = 0;
bool con_forcepic = true;
int32_t con_clipviewtop = -1;

char inputlines[CON_INPUTLINES][CON_MAXPROMPTCHARS];
int32_t inputline = 0;
int32_t inputhist = 0;
size_t input_len = 0;
size_t input_cur = 0;
size_t input_sel = 0;

namespace
{
// What each loading step prints: the stage it starts.
constexpr const char *kLoadingStrings[CON_LOADINGSTEPS + 1] = {"Init zone memory...", "Init game timing...",
	"Loading main assets...", "Loading add-ons...", "Init graphics subsystem...", "Cache fonts...", "Load settings...",
	"Cache textures...", "Cache sprites...", "Load characters...", "Init rendering daemon...",
	"Init audio subsystem...", "Cache HUD...", "Init ACSVM...", "Check game status...", "Now starting..."};

// The text scale "con_textsize" picks from the screen's scales.
int32_t TextScale(int32_t width, int32_t height)
{
	const int32_t whole = std::max(1, std::min(width / 320, height / 200));
	switch (cv_constextsize.value)
	{
	case 256: return 1;
	case 512: return whole / 3 + 1;
	case 768: return whole / 2 + 1;
	default: return whole;
	}
}

std::size_t TextColumns()
{
	if (host_hooks.dedicated())
		return 1;
	const int32_t width = con_hooks.screen_width();
	const int32_t columns = width / 8 / TextScale(width, con_hooks.screen_height()) - 2;
	return static_cast<std::size_t>(std::max(columns, 1));
}
} // namespace

void CON_ResetDisplay()
{
	std::lock_guard<std::recursive_mutex> lock(con_mutex);
	con_destlines = con_curlines = 0;
	consoletoggle = consoleready = false;
	con_startup = con_startup_loadprogress = 0;
	con_forcepic = true;
	con_clipviewtop = -1;
}

void CON_Init()
{
	CON_ClearBindings();
	CON_InitBuffer(TextColumns());
	CON_SetupBackColormap();
	std::lock_guard<std::recursive_mutex> lock(con_mutex);
	con_clipviewtop = -1;
	con_hudlines = static_cast<uint8_t>(std::atoi(cons_hudlines.defaultvalue));
	std::memset(inputlines, 0, sizeof inputlines);
	inputline = 0;
	input_len = input_sel = input_cur = 0;
	COM_AddCommand("cls", CONS_Clear_f);
	con_destlines = con_curlines = con_hooks.screen_height();
	if (host_hooks.dedicated())
	{
		con_startup = 0;
		consoletoggle = true;
		return;
	}
	con_startup = 1;
	consoletoggle = false;
	CV_RegisterList(cvlist_console);
	COM_AddDebugCommand("bind", CONS_Bind_f);
}

void CON_ToggleOff()
{
	{
		std::lock_guard<std::recursive_mutex> lock(con_mutex);
		if (!con_destlines)
			return;
		con_destlines = con_curlines = 0;
		CON_ClearHUD();
		con_forcepic = false;
		con_clipviewtop = -1;
	}
	con_hooks.console_closed();
}

void CON_SetLoadingProgress(int32_t step)
{
	const int32_t expected = con_startup_loadprogress + 1;
	if (step != expected)
		Platform_Error("Something is wrong with the loading bar! (got %d, expected %d)\n", step, expected);
	con_startup_loadprogress = step;
	if (step <= CON_LOADINGSTEPS)
		CONS_Printf("LOADING UPDATE - %s\n", kLoadingStrings[step]);
	if (step < 5)
		return;
	CON_DrawLoadBar();
	con_hooks.present_loading_frame();
}

// Stand-in: the real one draws the start-up picture, the bar and the stage
// text once the console and the graphics have started; until the 2D drawing
// front end exists this one only notes the step it would show.
void CON_DrawLoadBar()
{
	CallTrace_Note("CON_DrawLoadBar", "%d", con_startup_loadprogress);
}

void CONS_Clear_f()
{
	std::lock_guard<std::recursive_mutex> lock(con_mutex);
	std::memset(con_buffer, 0, CON_BUFFERSIZE);
	con_cx = 0;
	con_cy = con_totallines ? con_totallines - 1 : 0;
	con_line = &con_buffer[con_totallines ? con_cy * con_width : 0];
	con_scrollup = 0;
}
