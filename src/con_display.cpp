#include "con_display.h"

// Stand-in: the real console display opens, closes and slides the console.
int32_t con_destlines = 0;
