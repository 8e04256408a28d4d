// A driver table that records its calls instead of drawing: the renderer's
// CPU-side tests install it, act, and read what reached the driver.
#pragma once

#include <string>
#include <vector>

#include "hardware/hw_drv.h"

namespace yrvo::test
{

struct DriverCall
{
	std::string name;
	std::vector<long long> values; // integer arguments in order
	std::string text;              // a text argument (LoadCustomShader)
};

// Installs the recording driver for its lifetime; the table it found comes back after.
class FakeDriver
{
public:
	FakeDriver();
	~FakeDriver();
	FakeDriver(const FakeDriver &) = delete;
	FakeDriver &operator=(const FakeDriver &) = delete;

	const std::vector<DriverCall> &calls() const;
	// The calls of one operation, in order.
	std::vector<DriverCall> Calls(const std::string &name) const;
	void Clear();
	// What CompileShaders answers.
	void SetCompileResult(bool ok);

private:
	hwdriver_t saved_;
};

} // namespace yrvo::test
