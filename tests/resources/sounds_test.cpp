#include <gtest/gtest.h>

#include "audio/s_sound.h"
#include "resources/sounds.h"
#include "resources/vdl_test_util.h"

namespace unity_resources_sounds_test
{

namespace
{
class SoundTable : public VdlTest
{
};

TEST_F(SoundTable, FreeSlotsAreNamedAndClaimedInOrder)
{
	const std::pair<int32_t, const char *> names[] = {{1381, "fre001"}, {1390, "fre010"}, {1480, "fre100"},
		{2380, "fr1000"}, {11395, "fr10015"}};
	for (const auto &[slot, name] : names)
		EXPECT_STREQ(S_sfx[slot].name, name);

	EXPECT_EQ(S_AddSoundFx("longname", true, 4, false), 1381);
	EXPECT_STREQ(S_sfx[1381].name, "longna");
	EXPECT_EQ(S_sfx[1381].singular, 1);
	EXPECT_EQ(S_sfx[1381].flags, 4);
	EXPECT_EQ(S_sfx[1381].priority, 60);
	EXPECT_EQ(S_AddSoundFx("next", false, 0, false), 1382);
}

TEST_F(SoundTable, CharacterSoundsReuseReleasedSlots)
{
	EXPECT_EQ(S_AddSoundFx("a", false, 0, true), sfx_skinsoundslot0);
	EXPECT_EQ(S_AddSoundFx("b", false, 0, true), sfx_skinsoundslot0 + 1);
	S_RemoveSoundFx(sfx_skinsoundslot0);
	EXPECT_EQ(S_AddSoundFx("c", false, 0, true), sfx_skinsoundslot0);
	EXPECT_EQ(sfxfree, sfx_freeslot0);

	const int32_t before = S_sfx[19].priority;
	S_RemoveSoundFx(19);
	EXPECT_EQ(S_sfx[19].priority, before);
}

TEST_F(SoundTable, RunningOutIsReportedOrFatal)
{
	sfxfree = NUMSFX - 1;
	EXPECT_EQ(S_TryAddSoundFx("last", false, 0, false), NUMSFX - 1);
	EXPECT_EQ(S_TryAddSoundFx("more", false, 0, false), sfx_None);
	EXPECT_EXIT(S_AddSoundFx("more", false, 0, false), testing::ExitedWithCode(255),
		"Out of Sound Freeslots while allocating \"more\"");
}
// The search by name finds the first row of a name in any case, follows rows
// claimed and renamed, and answers none for a name no row has.
TEST_F(SoundTable, TheSearchByNameFindsTheFirstRowOfTheName)
{
	EXPECT_EQ(S_FindSfx("FR10015"), 11395) << "the last named slot";
	EXPECT_EQ(S_FindSfx("fre001"), 1381);
	EXPECT_EQ(S_FindSfx("nosuch"), sfx_None);
	EXPECT_EQ(S_FindSfx(""), sfx_None);
	const int32_t claimed = S_AddSoundFx("NEWFX", false, 0, false);
	EXPECT_EQ(S_FindSfx("newfx"), claimed);
	EXPECT_EQ(S_FindSfx("fre001"), sfx_None) << "the slot's old name is gone";
	S_AddSoundFx("newfx", false, 0, false);
	EXPECT_EQ(S_FindSfx("NewFx"), claimed) << "a second row of the name: the first one is found";
	// A row renamed behind the table's back is still found by its new name, and no more by its old.
	const char *const old = S_sfx[1390].name;
	S_sfx[1390].name = "behind";
	EXPECT_EQ(S_FindSfx("BEHIND"), 1390);
	EXPECT_EQ(S_FindSfx("fre010"), sfx_None);
	S_sfx[1390].name = old;
	// A name missed is remembered as missing until the table changes through its own calls.
	EXPECT_EQ(S_FindSfx("later"), sfx_None);
	EXPECT_EQ(S_FindSfx("LATER"), sfx_None);
	EXPECT_EQ(S_FindSfx("later"), S_AddSoundFx("later", false, 0, false));
}
} // namespace

} // namespace unity_resources_sounds_test
