// The drawer tests' world: a 320 x 200 screen (graphics on SDL's dummy
// driver), its row and column tables filled here as the view set-up fills
// them, fixed light, translation and asymmetric translucency tables, and
// screens 0 and 1 filled with patterns, so that a test sees every pixel a
// drawer changed, wherever it is.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "render/r_draw.h"
#include "render/r_drawfuncs.h"
#include "render/r_main.h"
#include "screen/screen.h"
#include "screen/screen_test_util.h"

class DrawerTest : public ScreenTest
{
protected:
	static constexpr int32_t kMode320x200 = 17;
	static constexpr int32_t kWidth = 320, kHeight = 200;

	DrawerTest()
	{
		UseMode(kMode320x200);
		saved_.Take();
		for (int32_t x = 0; x < kWidth + 16; x++)
			columnofs[x] = x;
		for (int32_t y = 0; y < kHeight; y++)
			ylookup[y] = screens[0] + y * kWidth;
		topleft = screens[0];
		centerx = kWidth / 2;
		centery = kHeight / 2;
		centeryfrac = centery << FRACBITS;
		fovtan[0] = FRACUNIT;
		viewssnum = 0;
		for (int i = 0; i < 256; i++)
		{
			light_[i] = static_cast<uint8_t>(i * 5 + 1);
			bright_[i] = static_cast<uint8_t>(i ^ 0xA5);
			translation_[i] = static_cast<uint8_t>(i * 3 + 17);
		}
		for (int row = 0; row < 256; row++)
			for (int column = 0; column < 256; column++)
				trans_[row * 256 + column] = static_cast<uint8_t>(row * 7 + column * 3 + 1);
		for (std::size_t i = 0; i < ScreenBytes(); i++)
		{
			screens[0][i] = static_cast<uint8_t>(i * 13 + 5);
			screens[1][i] = static_cast<uint8_t>(i * 29 + 11);
		}
		before_.assign(screens[0], screens[0] + 2 * ScreenBytes());
		SCR_SetDrawFuncs();
	}
	void TearDown() override
	{
		saved_.Restore();
		ScreenTest::TearDown();
	}

	// Points a drawer record at the fixture's tables.
	template <typename Record>
	void UseTables(Record &record)
	{
		record.colormap = light_;
		record.fullbright = bright_;
		record.translation = translation_;
		record.transmap = trans_.data();
	}

	static std::size_t ScreenBytes() { return static_cast<std::size_t>(kWidth) * kHeight; }

	// Screens 0 and 1 as they were before drawing, and as they are now.
	std::vector<uint8_t> &Expected() { return before_; }
	static std::vector<uint8_t> Screens() { return {screens[0], screens[0] + 2 * ScreenBytes()}; }
	uint8_t Before(int32_t x, int32_t y, int32_t screen = 0) const
	{
		return before_[screen * ScreenBytes() + y * kWidth + x];
	}
	uint8_t &ExpectedAt(int32_t x, int32_t y) { return before_[y * kWidth + x]; }

	// The first (x, y) where the screens differ from the expectation, or "same".
	std::string FirstDifference() const
	{
		const std::vector<uint8_t> now = Screens();
		const auto at = std::mismatch(now.begin(), now.end(), before_.begin());
		if (at.first == now.end())
			return "same";
		const auto offset = static_cast<std::size_t>(at.first - now.begin());
		return "screen " + std::to_string(offset / ScreenBytes()) + " x " +
			std::to_string(offset % ScreenBytes() % kWidth) + " y " + std::to_string(offset % ScreenBytes() / kWidth) +
			": " + std::to_string(*at.first) + " instead of " + std::to_string(*at.second);
	}

	uint8_t light_[256], bright_[256], translation_[256];
	std::vector<uint8_t> trans_ = std::vector<uint8_t>(256 * 256);

private:
	// The view globals this fixture fills, put back afterwards.
	struct ViewGlobals
	{
		std::vector<int32_t> columns;
		std::vector<uint8_t *> rows;
		uint8_t *top;
		int32_t cx, cy;
		fixed16_t cyfrac, tan0;
		uint8_t ss;
		void Take()
		{
			columns.assign(std::begin(columnofs), std::end(columnofs));
			rows.assign(std::begin(ylookup), std::end(ylookup));
			top = topleft;
			cx = centerx;
			cy = centery;
			cyfrac = centeryfrac;
			tan0 = fovtan[0];
			ss = viewssnum;
		}
		void Restore() const
		{
			std::copy(columns.begin(), columns.end(), columnofs);
			std::copy(rows.begin(), rows.end(), ylookup);
			topleft = top;
			centerx = cx;
			centery = cy;
			centeryfrac = cyfrac;
			fovtan[0] = tan0;
			viewssnum = ss;
		}
	};
	ViewGlobals saved_;
	std::vector<uint8_t> before_;
};
