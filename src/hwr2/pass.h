// Presentation work as passes of four phases run over one device frame: the
// abstract pass, a manager running a named ordered list of them, and the pass
// drawing the debug interface over the finished window image.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "rhi/rhi.h"

struct ImDrawList;

namespace yrvo::hwr2
{

class Pass
{
public:
	virtual ~Pass() = default;
	virtual void prepass(rhi::Rhi &rhi) = 0;
	virtual void transfer(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx) = 0;
	virtual void graphics(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx) = 0;
	virtual void postpass(rhi::Rhi &rhi) = 0;
};

// Runs its passes' phases in insertion order, skipping disabled ones. A copy
// shares the pass objects.
class PassManager : public Pass
{
public:
	struct PassManagerEntry
	{
		std::string name;
		std::shared_ptr<Pass> pass;
		bool enabled = true;
	};
	using PhaseFunction = std::function<void(PassManager &, rhi::Rhi &)>;

	// Appends an enabled pass; a name used before keeps naming the first.
	void insert(const std::string &name, std::shared_ptr<Pass> pass);
	void insert(const std::string &name, PhaseFunction prepass);
	void insert(const std::string &name, PhaseFunction prepass, PhaseFunction postpass);
	// Nothing for a name never inserted.
	void set_pass_enabled(const std::string &name, bool enabled);
	std::shared_ptr<Pass> for_name(const std::string &name) const;

	void prepass(rhi::Rhi &rhi) override;
	void transfer(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx) override;
	void graphics(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx) override;
	void postpass(rhi::Rhi &rhi) override;
	// One frame: prepass, then transfer and graphics inside a graphics
	// context, then postpass; nothing at all with no passes.
	void render(rhi::Rhi &rhi);

private:
	std::unordered_map<std::string, std::size_t> pass_by_name_;
	std::vector<PassManagerEntry> passes_;
};

// The debug interface's scissor rectangle in framebuffer pixels (origin at
// the bottom left), or none when its clip rectangle is empty or inverted.
std::optional<rhi::Rect> imgui_scissor(const float clip[4], const float display_pos[2], const float scale[2],
	float display_height);

class ImguiPass : public Pass
{
public:
	struct DrawCmd
	{
		rhi::Handle<rhi::Texture> tex;
		uint32_t elems = 0;
		uint32_t index_offset = 0;
		rhi::Rect clip;
		rhi::Handle<rhi::BindingSet> binding_set;
	};
	struct DrawList
	{
		const ImDrawList *list = nullptr;
		rhi::Handle<rhi::Buffer> vbo;
		rhi::Handle<rhi::Buffer> ibo;
		rhi::Handle<rhi::UniformSet> us_1;
		rhi::Handle<rhi::UniformSet> us_2;
		std::vector<DrawCmd> cmds;
	};

	void prepass(rhi::Rhi &rhi) override;
	void transfer(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx) override;
	void graphics(rhi::Rhi &rhi, rhi::Rhi::Ctx ctx) override;
	void postpass(rhi::Rhi &rhi) override;

private:
	rhi::Handle<rhi::Pipeline> pipeline_;
	rhi::Handle<rhi::Texture> default_tex_;
	std::vector<DrawList> draw_lists_;
};

} // namespace yrvo::hwr2
