#include "m_argv.h"

#include <strings.h>

int myargc = 0;
char **myargv = nullptr;

static int found = 0;

// Stand-in: the real module also expands response files and queues "+" commands.
int M_CheckParm(const char *name)
{
	for (int i = 1; i < myargc; i++)
		if (!strcasecmp(name, myargv[i]))
			return found = i;
	return found = 0;
}

bool M_IsNextParm()
{
	return found > 0 && found + 1 < myargc && myargv[found + 1][0] != '-' && myargv[found + 1][0] != '+';
}

const char *M_GetNextParm()
{
	if (!M_IsNextParm())
		return nullptr;
	return myargv[++found];
}
