// The legacy renderer's mode for the CPU-side tests: the recording driver
// and the engine set as a started legacy renderer finds it.
#pragma once

#include <cstdint>

#include "hardware/fake_driver.h"
#include "screen/screen.h"

namespace yrvo::test
{

// The recording driver installed and the engine in the legacy renderer's mode
// with its driver started, on a screen of width x height, with shader
// programs off; the screen comes back after.
class LegacyMode
{
public:
	LegacyMode(int32_t width, int32_t height);
	~LegacyMode();
	LegacyMode(const LegacyMode &) = delete;
	LegacyMode &operator=(const LegacyMode &) = delete;

	FakeDriver driver;

private:
	viddef_t saved_;
};

} // namespace yrvo::test
