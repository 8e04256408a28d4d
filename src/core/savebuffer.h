// A byte buffer written front to back: the network save, the cup save and replays.
#pragma once

#include <cstddef>
#include <cstdint>

struct savebuffer_t
{
	uint8_t *buffer = nullptr; // start
	uint8_t *p = nullptr;      // write position; none until writing starts
	uint8_t *end = nullptr;    // end of the usable part
	std::size_t size = 0;      // bytes from buffer to end
};
