// The interface's storage and helpers without a display: slab handles and
// generations, the OpenGL 2 device's entry-point table and its buffer upkeep
// over a recording stand-in for the library.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rhi/gl2/gl2_functions.h"
#include "rhi/gl2/gl2_rhi.h"
#include "rhi/rhi.h"

namespace unity_rhi_rhi_test
{

namespace
{

using yrvo::rhi::Handle;
using yrvo::rhi::Slab;
using yrvo::rhi::Texture;

// A handle is a slot index and a generation. The generation belongs to the slab as a whole and
// goes up when an item is removed, not when one is inserted, so a, b and c share 1 and d gets slot
// 1 again under 2.
TEST(Slab, ReusesTheLastFreedSlotUnderANewerGeneration)
{
	Slab<std::string> slab;
	const auto a = slab.insert<Texture>("a");
	const auto b = slab.insert<Texture>("b");
	const auto c = slab.insert<Texture>("c");
	EXPECT_EQ(a, (Handle<Texture>{0, 1}));
	EXPECT_EQ(b, (Handle<Texture>{1, 1}));
	EXPECT_EQ(c, (Handle<Texture>{2, 1}));

	EXPECT_EQ(slab.remove(b), "b");
	const auto d = slab.insert<Texture>("d");
	EXPECT_EQ(d, (Handle<Texture>{1, 2}));
	EXPECT_EQ(slab.remove(b), "") << "a stale handle releases nothing";
	EXPECT_EQ(slab[d], "d");
	EXPECT_EQ(slab[a], "a");
	EXPECT_EQ(slab.remove(Handle<Texture>{}), "") << "the null handle releases nothing";
	EXPECT_EQ(slab.remove(Handle<Texture>{7, 1}), "") << "an index past the slots releases nothing";

	// Last freed, first reused.
	slab.remove(a);
	// The free slots now stack up as 0, then 2, so the next inserts take 2 and then 0.
	slab.remove(c);
	EXPECT_EQ(slab.insert<Texture>("e").id, 2u);
	EXPECT_EQ(slab.insert<Texture>("f").id, 0u);
}

// Starts the slab at the largest generation, so that one removal overflows it. The count must step
// over 0 to keep a live handle from reading as null.
TEST(Slab, GenerationWrapsToOneNeverZero)
{
	Slab<int> slab(UINT32_MAX);
	const auto first = slab.insert<Texture>(1);
	EXPECT_EQ(first.generation, UINT32_MAX);
	EXPECT_EQ(slab.remove(first), 1);
	EXPECT_EQ(slab.generation(), 1u);
	const auto second = slab.insert<Texture>(2);
	EXPECT_EQ(second, (Handle<Texture>{0, 1}));
	EXPECT_TRUE(second) << "a handle the slab gives out is never null";

	Slab<int> cleared(UINT32_MAX);
	cleared.clear();
	EXPECT_EQ(cleared.generation(), 1u);
}

// clear raises the generation once and starts again at slot 0, so only the generation, 1 against
// 2, tells the old handle from the new one. Removing a stale handle yields a default value, 0 for
// int.
TEST(Slab, ClearMakesEveryHandleStale)
{
	Slab<int> slab;
	const auto a = slab.insert<Texture>(1);
	slab.clear();
	EXPECT_FALSE(slab.is_valid(a));
	EXPECT_EQ(slab.remove(a), 0);
	const auto b = slab.insert<Texture>(2);
	EXPECT_EQ(b, (Handle<Texture>{0, 2}));
}

// After the generation wraps, an old handle of a reused slot carries a larger
// generation than the live item's. Debug and sanitizer builds ask for the very
// generation, so it releases nothing there.
TEST(Slab, StaleHandleAfterAWrapInCheckedBuilds)
{
	if (!yrvo_assertions)
		GTEST_SKIP() << "release builds keep the unchecked removal";
	Slab<int> slab(UINT32_MAX);
	const auto old = slab.insert<Texture>(1);
	slab.remove(old);
	const auto live = slab.insert<Texture>(2);
	// The case only arises when both share a slot: old carries UINT32_MAX there, live carries 1.
	ASSERT_EQ(live.id, old.id);
	EXPECT_EQ(slab.remove(old), 0);
	EXPECT_EQ(slab[live], 2);
}

// The source has to report size 0 after the move, though moving plain ints merely copies them. b
// is full at its capacity of 2, so a third element throws.
TEST(StaticVec, MovingEmptiesTheSourceAndFullnessThrows)
{
	yrvo::StaticVec<int, 2> a{1, 2};
	yrvo::StaticVec<int, 2> b = std::move(a);
	EXPECT_EQ(a.size(), 0u);
	ASSERT_EQ(b.size(), 2u);
	EXPECT_EQ(b[1], 2);
	EXPECT_THROW(b.push_back(3), std::length_error);
}

// A stand-in for the OpenGL library that records what the buffer calls do.
struct FakeGl
{
	// Raised before use, so the first name is 1, and shared by buffers and textures.
	GLuint next_name = 0;
	std::vector<GLuint> deleted;
	int calls = 0;
};
// OpenGL entry points take no user pointer, so the fakes reach the recorder of the running test
// through this global.
FakeGl *g_gl = nullptr;

void APIENTRY GenBuffers(GLsizei n, GLuint *names)
{
	g_gl->calls++;
	for (GLsizei i = 0; i < n; i++)
		names[i] = ++g_gl->next_name;
}
void APIENTRY DeleteBuffers(GLsizei n, const GLuint *names)
{
	g_gl->calls++;
	// Name 0 is recorded too, which lets a test see a delete that real OpenGL would ignore.
	g_gl->deleted.insert(g_gl->deleted.end(), names, names + n);
}
void APIENTRY BindBuffer(GLenum, GLuint)
{
	g_gl->calls++;
}
void APIENTRY BufferData(GLenum, GLsizeiptr, const void *, GLenum)
{
	g_gl->calls++;
}
void APIENTRY GenTextures(GLsizei n, GLuint *names)
{
	GenBuffers(n, names);
}
void APIENTRY BindTexture(GLenum, GLuint)
{
	g_gl->calls++;
}
void APIENTRY TexParameteri(GLenum, GLenum, GLint)
{
	g_gl->calls++;
}
void APIENTRY TexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void *)
{
	g_gl->calls++;
}
void APIENTRY NotExpected()
{
	ADD_FAILURE() << "an OpenGL call the test did not expect";
}

const std::map<std::string, void *> kFakes = {{"glGenBuffers", reinterpret_cast<void *>(GenBuffers)},
	{"glDeleteBuffers", reinterpret_cast<void *>(DeleteBuffers)},
	{"glBindBuffer", reinterpret_cast<void *>(BindBuffer)}, {"glBufferData", reinterpret_cast<void *>(BufferData)},
	{"glGenTextures", reinterpret_cast<void *>(GenTextures)}, {"glBindTexture", reinterpret_cast<void *>(BindTexture)},
	{"glTexParameteri", reinterpret_cast<void *>(TexParameteri)},
	{"glTexImage2D", reinterpret_cast<void *>(TexImage2D)}};

std::string g_missing;

// Fails for the one name in g_missing. A name without a fake gets NotExpected rather than null, so
// that making a device succeeds and only a call to that entry point fails the test.
void *FakeLoad(const char *name)
{
	if (name == g_missing)
		return nullptr;
	const auto found = kFakes.find(name);
	return found != kFakes.end() ? found->second : reinterpret_cast<void *>(NotExpected);
}

class NoWindow : public yrvo::rhi::Gl2Platform
{
public:
	void present() override {}
	std::pair<std::vector<std::string>, std::vector<std::string>> find_shader_sources(
		yrvo::rhi::PipelineProgram) override
	{
		return {};
	}
	yrvo::rhi::Rect get_default_framebuffer_dimensions() override { return {}; }
};

class Gl2Logic : public ::testing::Test
{
protected:
	Gl2Logic()
	{
		// Both globals outlive a test, so each test starts with its own recorder and no missing
		// entry point.
		g_gl = &gl;
		g_missing.clear();
	}
	~Gl2Logic() override { g_gl = nullptr; }

	std::unique_ptr<yrvo::rhi::Gl2Rhi> Device()
	{
		return std::make_unique<yrvo::rhi::Gl2Rhi>(std::make_unique<NoWindow>(), FakeLoad);
	}

	FakeGl gl;
};

TEST_F(Gl2Logic, EveryEntryPointMustBeFound)
{
	EXPECT_NO_THROW(Device());
	EXPECT_EQ(gl.calls, 0) << "making the device calls no OpenGL function";
	// Takes away one entry point at a time; the exception has to name it.
	for (const char *name : {"glActiveTexture", "glFlush", "glViewport", "glGenFramebuffers"})
	{
		g_missing = name;
		try
		{
			Device();
			ADD_FAILURE() << "made a device without " << name;
		}
		catch (const std::runtime_error &error)
		{
			EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
		}
	}
}

// Walks one handle through the size rule: null creates 16 bytes, 16 and 8 fit and keep the buffer,
// 17 does not and replaces it. The handle is updated in place, so a copy taken earlier goes stale.
TEST_F(Gl2Logic, RecreateBufferToSize)
{
	auto device = Device();
	yrvo::rhi::Handle<yrvo::rhi::Buffer> buffer;
	const yrvo::rhi::BufferDesc small{16, yrvo::rhi::BufferType::kVertexBuffer, yrvo::rhi::BufferUsage::kDynamic};
	EXPECT_TRUE(yrvo::rhi::recreate_buffer_to_size(*device, buffer, small)) << "a null handle always creates";
	ASSERT_TRUE(buffer);
	EXPECT_EQ(device->get_buffer_size(buffer), 16u);

	const auto kept = buffer;
	EXPECT_FALSE(yrvo::rhi::recreate_buffer_to_size(*device, buffer, small)) << "exactly the wanted size";
	EXPECT_FALSE(yrvo::rhi::recreate_buffer_to_size(*device, buffer,
		{8, yrvo::rhi::BufferType::kVertexBuffer, yrvo::rhi::BufferUsage::kDynamic}));
	EXPECT_EQ(buffer, kept);
	EXPECT_TRUE(gl.deleted.empty());

	EXPECT_TRUE(yrvo::rhi::recreate_buffer_to_size(*device, buffer,
		{17, yrvo::rhi::BufferType::kVertexBuffer, yrvo::rhi::BufferUsage::kDynamic}));
	EXPECT_NE(buffer, kept);
	EXPECT_EQ(device->get_buffer_size(buffer), 17u);
	EXPECT_EQ(gl.deleted, std::vector<GLuint>{1}) << "the old buffer's GL object goes";
}

TEST_F(Gl2Logic, EmptyUploadsAndStaleDestroysCallNothingHarmful)
{
	auto device = Device();
	const auto buffer = device->create_buffer({4, yrvo::rhi::BufferType::kIndexBuffer});
	const auto texture = device->create_texture({yrvo::rhi::PixelFormat::kR8, 4, 4});
	// Creating the buffer and the texture makes calls of its own, so the count is taken after
	// them.
	const int before = gl.calls;
	const auto ctx = device->begin_graphics();
	device->update_buffer(ctx, buffer, 0, {});
	device->update_texture(ctx, texture, {0, 0, 4, 4}, yrvo::rhi::PixelFormat::kR8, {});
	EXPECT_EQ(gl.calls, before) << "an empty upload makes no call";

	device->destroy_buffer(buffer);
	// The handle is stale by now: the delete still reaches the library, but with name 0, which
	// glDeleteBuffers ignores.
	device->destroy_buffer(buffer);
	EXPECT_EQ(gl.deleted, (std::vector<GLuint>{1, 0})) << "a repeated destroy deletes only name 0";
}

} // namespace

} // namespace unity_rhi_rhi_test
