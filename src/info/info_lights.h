// The light rows definition files name: corona and dynamic light values kept
// for each light type.
#pragma once

#include <cstdint>

struct light_t
{
	uint16_t type;
	float light_xoffset;
	float light_yoffset;
	uint32_t corona_color;
	float corona_radius;
	uint32_t dynamic_color;
	float dynamic_radius;
	float dynamic_sqrradius;
};

constexpr int32_t NUMLIGHTS = 60;
// Rows 1 to 59 are the ones definition files name; row 0 is no light.
extern light_t lspr[NUMLIGHTS];
// Every light row dark again, as at start-up.
void HWR_ResetLights();
