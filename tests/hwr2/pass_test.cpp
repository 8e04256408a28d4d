// The pass framework's phase order, disabled passes and names used twice, and
// the debug interface's scissor rectangles.
#include <gtest/gtest.h>

#include "hwr2/pass.h"
#include "hwr2/recording_rhi.h"

namespace yrvo::hwr2::test
{
namespace
{

using rhi::test::RecordingRhi;

// Notes each phase it runs as "name:phase" in the device's log.
class NotingPass : public Pass
{
public:
	// The name is the log's prefix for this pass and is separate from the name it is inserted
	// under, so two passes inserted as "x" can still be told apart.
	explicit NotingPass(std::string name) : name_(std::move(name)) {}
	void prepass(rhi::Rhi &rhi) override { Note(rhi, "prepass"); }
	void transfer(rhi::Rhi &rhi, rhi::Rhi::Ctx) override { Note(rhi, "transfer"); }
	void graphics(rhi::Rhi &rhi, rhi::Rhi::Ctx) override { Note(rhi, "graphics"); }
	void postpass(rhi::Rhi &rhi) override { Note(rhi, "postpass"); }

private:
	// The cast is unchecked, so these passes may only run on a RecordingRhi; with another device
	// the behaviour would be undefined.
	void Note(rhi::Rhi &rhi, const char *phase) { static_cast<RecordingRhi &>(rhi).log.push_back(name_ + ":" + phase); }
	std::string name_;
};

TEST(PassManager, RunsEnabledPassesPhaseByPhase)
{
	RecordingRhi rhi;
	PassManager manager;
	manager.insert("a", std::make_shared<NotingPass>("a"));
	manager.insert("off", std::make_shared<NotingPass>("off"));
	// This overload takes only a prepass and a postpass function, so "b" adds nothing to the log
	// between begin_graphics and end_graphics.
	manager.insert(
		"b", [](PassManager &, rhi::Rhi &r) { static_cast<RecordingRhi &>(r).log.push_back("b:prepass"); },
		[](PassManager &, rhi::Rhi &r) { static_cast<RecordingRhi &>(r).log.push_back("b:postpass"); });
	manager.set_pass_enabled("off", false);
	// Disabling a name the manager doesn't hold must have no effect, and must not throw or add a
	// pass.
	manager.set_pass_enabled("never inserted", false);
	manager.render(rhi);
	// The phases interleave across passes: each prepass runs before the frame's context opens,
	// transfer and graphics run inside it, and each postpass waits until it has closed. Within a
	// phase the passes keep their insertion order.
	EXPECT_EQ(rhi.log,
		(std::vector<std::string>{"a:prepass", "b:prepass", "begin_graphics -> #1", "a:transfer", "a:graphics",
			"end_graphics #1", "a:postpass", "b:postpass"}));
}

TEST(PassManager, NameUsedTwiceRunsBothAndNamesTheFirst)
{
	RecordingRhi rhi;
	PassManager manager;
	const auto first = std::make_shared<NotingPass>("first");
	manager.insert("x", first);
	manager.insert("x", std::make_shared<NotingPass>("second"));
	EXPECT_EQ(manager.for_name("x"), first);
	EXPECT_EQ(manager.for_name("y"), nullptr);
	// Switching by name reaches only the pass that for_name returns, so the second "x" stays
	// enabled and is the only one to log.
	manager.set_pass_enabled("x", false);
	manager.prepass(rhi);
	EXPECT_EQ(rhi.log, std::vector<std::string>{"second:prepass"});

	// A copy shares the passes.
	PassManager copy = manager;
	EXPECT_EQ(copy.for_name("x"), first);
}

TEST(PassManager, EmptyManagerBeginsNoFrame)
{
	RecordingRhi rhi;
	PassManager manager;
	manager.render(rhi);
	EXPECT_TRUE(rhi.log.empty());
}

TEST(ImguiPass, ScissorFromClipRectangle)
{
	struct Case
	{
		// Left, top, right and bottom in interface units, before the position is subtracted and
		// the scale applied.
		std::array<float, 4> clip;
		std::optional<rhi::Rect> expected;
	};
	const float pos[2] = {10, 20};
	const float scale[2] = {2, 2};
	// The expected y counts from the bottom of a target 100 * 2 = 200 pixels high. For the second
	// case, x is (15 - 10) * 2 = 10, the lower edge is (30 - 20) * 2 = 20 pixels down, and y is
	// 200 - 20 = 180.
	const std::vector<Case> cases = {
		{{10, 20, 60, 70}, rhi::Rect{0, 100, 100, 100}}, {{15, 25, 20, 30}, rhi::Rect{10, 180, 10, 10}},
		{{30, 20, 30, 70}, std::nullopt}, // empty across
		{{10, 70, 60, 20}, std::nullopt}, // inverted down
	};
	for (const Case &c : cases)
		EXPECT_EQ(imgui_scissor(c.clip.data(), pos, scale, 100), c.expected) << c.clip[0] << "," << c.clip[1];
}

} // namespace
} // namespace yrvo::hwr2::test
