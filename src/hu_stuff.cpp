#include "hu_stuff.h"

// Stand-in: the real HUD draws the centre message over every view; this keeps
// what was asked for.
std::string hu_cecho_text;
int32_t hu_cecho_flags = 0;
int32_t hu_cecho_duration = 5;

void HU_DoTitlecardCEcho(player_t *, const char *text, bool)
{
	hu_cecho_text = text;
}

void HU_SetCEchoFlags(int32_t flags)
{
	hu_cecho_flags = flags;
}

void HU_SetCEchoDuration(int32_t seconds)
{
	hu_cecho_duration = seconds;
}
