/*
 * Turns the build's YRVO_BUILD_ macros into plain functions, so callers need none of the macros
 * themselves.
 */
#include "core/build_info.h"

const char *BUILD_Date()
{
	return YRVO_BUILD_DATE;
}

const char *BUILD_Time()
{
	return YRVO_BUILD_TIME;
}

const char *BUILD_Revision()
{
	return YRVO_BUILD_REVISION;
}

const char *BUILD_Branch()
{
	return YRVO_BUILD_BRANCH;
}

bool BUILD_Uncommitted()
{
	return YRVO_BUILD_UNCOMMITTED != 0;
}
