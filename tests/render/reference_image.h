// Reference images of the 8-bit screen: the pixels written as an indexed PNG
// with the fixture palette and compared exactly with the one kept in
// tests/render/reference/. YRVO_WRITE_REFERENCES=1 writes the reference
// instead (look at every new image before committing it). A mismatch writes
// the actual picture and a difference image (differing pixels red) next to
// the test's temporary files and names them in the failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

testing::AssertionResult MatchesReference(const std::string &name, const uint8_t *pixels, int32_t width, int32_t height,
	int32_t pitch);
