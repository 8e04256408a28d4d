// Outside sounds (rain on the roof, wind) are as loud as the listener is near
// the sky: a row of rooms with one open to the sky, heard from room 0.
#include <gtest/gtest.h>

#include <string>

#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "fixtures/node_writer.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/playsim_fixture.h"
#include "support/sound_device.h"

namespace unity_audio_outside_sound_test
{

namespace
{

constexpr int32_t SF_OUTSIDESOUND = 0x4;
constexpr int32_t kRain = 700;

class OutsideSounds : public PlaysimTest
{
protected:
	mobj_t listener{}, source{};
	yrvo::fixtures::RoomRow row_;

	// Eight rooms of 128 units from x = 0; room sky (-1: none) opens to the sky.
	void LoadRooms(int sky)
	{
		row_ = yrvo::fixtures::MakeRoomRow(8);
		if (sky >= 0)
			row_.map.text.Set("sector", sky, "textureceiling", "\"F_SKY1\"");
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
		LoadMap(row_.map);
		S_sfx[kRain].flags = SF_OUTSIDESOUND;
		players[0].mo = &listener;
		S_ClearSfx(); // as a level load does: the last level's distances go
	}
	// The volume the device is given for the rain heard at (x, 64).
	int32_t VolumeAt(int x)
	{
		yrvo::test::RecordSounds();
		listener.x = source.x = x * FRACUNIT;
		listener.y = source.y = 64 * FRACUNIT;
		S_StartSound(&source, kRain);
		const auto &starts = yrvo::test::SoundStartRecord();
		return starts.empty() ? 0 : starts[0].volume;
	}
	void TearDown() override
	{
		players[0].mo = nullptr;
		PlaysimTest::TearDown();
	}
};

// The distance is walked on a 64-unit grid out to 1024 units: volume 255 up
// to 160 units, then falling to 0 at 1536.
TEST_F(OutsideSounds, TheNearestSkyOnTheGridSetsTheVolume)
{
	struct Case
	{
		int sky, x;
		int32_t volume;
	};
	const Case cases[] = {
		{0, 40, 255},   // under the sky
		{1, 40, 255},   // the open room 128 units on: still close
		{3, 40, 200},   // 384 units: (1536 - 384) * 15 / 86
		{3, 360, 255},  // the next room's listener, 24 units short of the sky
		{7, 40, 111},   // 896 units
		{-1, 40, 89},   // none within 1024 units: as if 1024 away
		{4, 1000, 200}, // 384 units back, from the far side of the open room
	};
	for (const Case &c : cases)
	{
		LoadRooms(c.sky);
		EXPECT_EQ(VolumeAt(c.x), c.volume) << "sky " << c.sky << ", x " << c.x;
		EXPECT_EQ(VolumeAt(c.x), c.volume) << "measured again the same frame";
	}
}

} // namespace

} // namespace unity_audio_outside_sound_test
