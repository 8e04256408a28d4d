#include "render/r_draw.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "objects/info.h"

bool skincolor_modified[MAXSKINCOLORS];

namespace
{
uint16_t FindColorByName(const char *name)
{
	for (int32_t color = 1; color < numskincolors; color++)
		if (!strcasecmp(skincolors[color].name, name))
			return static_cast<uint16_t>(color);
	return 0;
}
} // namespace

uint16_t R_GetColorByName(const char *name)
{
	const auto number = static_cast<uint16_t>(std::strtoll(name, nullptr, 10));
	if (number > 0 && number < numskincolors)
		return number;
	return FindColorByName(name);
}

uint16_t R_GetSuperColorByName(const char *name)
{
	char supername[SKINCOLOR_NAME_LENGTH + 1];
	std::snprintf(supername, sizeof supername, "Super %s 1", name);
	return FindColorByName(supername);
}
