#include "console/con_display.h"

#include <cstring>
#include <mutex>

#include "console/console.h"

// Stand-in: the real console display opens, closes and slides the console and
// derives these from its geometry.
int32_t con_destlines = 0;
int32_t con_curlines = 0;
bool consoletoggle = false;
bool consoleready = false;

char inputlines[CON_INPUTLINES][CON_MAXPROMPTCHARS];
int32_t inputline = 0;
int32_t inputhist = 0;
size_t input_len = 0;
size_t input_cur = 0;
size_t input_sel = 0;

void CON_ResetDisplay()
{
	con_destlines = con_curlines = 0;
	consoletoggle = consoleready = false;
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
