#include "console/con_display.h"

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
