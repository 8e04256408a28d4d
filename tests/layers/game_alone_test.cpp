// The game over the services, with app/ absent: nothing installed the hooks,
// and what needs none of them still answers.
#include <gtest/gtest.h>

#include "game/g_game.h"
#include "state/g_state.h"

namespace
{
TEST(GameAlone, MapNamesResolveWithoutTheStartUp)
{
	EXPECT_EQ(G_MapNumber("NEXTMAP_TITLE"), NEXTMAP_TITLE);
	EXPECT_EQ(G_MapNumber("nextmap_credits"), NEXTMAP_CREDITS);
	EXPECT_EQ(G_MapNumber("NOSUCHMAP"), NEXTMAP_INVALID);
}
} // namespace
