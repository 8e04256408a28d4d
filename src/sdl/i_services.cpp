#include "i_system.h"

// Stand-in: the real operating-system services (data-folder search, clipboard,
// environment, folders, free space) live here.
std::size_t I_GetFreeMem(std::size_t *total)
{
	if (total)
		*total = 48u << 20;
	return 48u << 20;
}
