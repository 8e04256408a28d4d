// The shader texts without a display: a stage's strings, the list format, and
// the reader of the lists in the base shaders archive with its messages.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "resources/w_wad.h"
#include "rhi/shader_load_context.h"
#include "rhi/gl2/gl2_platform.h"
#include "support/test_world.h"

namespace unity_rhi_shader_sources_test
{

namespace
{

using yrvo::fixtures::Pk3Builder;
using yrvo::rhi::get_sources_from_glsllist_lump;

// GLSL wants the version line ahead of any code, so the array runs version, defines, sources. The
// define block keeps its place when empty, so the sources start at index 2 in both halves, and two
// of them make four texts.
TEST(ShaderLoadContext, VersionDefinesThenSources)
{
	yrvo::rhi::ShaderLoadContext context;
	context.set_version("120");
	context.define("ENABLE_VA_TEXCOORD0");
	context.add_source(std::string("void main() {}\n"));
	const std::vector<const char *> texts = context.get_sources_array();
	ASSERT_EQ(texts.size(), 3u);
	EXPECT_STREQ(texts[0], "#version 120\n");
	EXPECT_STREQ(texts[1], "#define ENABLE_VA_TEXCOORD0\n");
	EXPECT_STREQ(texts[2], "void main() {}\n");

	yrvo::rhi::ShaderLoadContext bare;
	bare.set_version("120");
	const std::string first = "a", second = "b";
	bare.add_source(first);
	bare.add_source(second);
	const std::vector<const char *> plain = bare.get_sources_array();
	ASSERT_EQ(plain.size(), 4u) << "no define still leaves the define block's place";
	EXPECT_STREQ(plain[1], "");
	EXPECT_STREQ(plain[3], "b");
}

// One carriage return before a newline is dropped, so of two the first stays in the entry. A #
// makes a comment only as the first character of a line, and spaces are kept.
TEST(ShaderList, Lines)
{
	const struct
	{
		const char *text;
		std::vector<std::string> entries;
	} cases[] = {
		{"# comment\n\nfirst\r\nsecond", {"first", "second"}},
		{"first\nsecond\n", {"first", "second"}},
		{"\n\n#only comments\n", {}},
		{"", {}},
		{"a\r\r\nb", {"a\r", "b"}},
		// A lone carriage return is not empty when tested: it names "".
		{"a\n\r\nb", {"a", "", "b"}},
		{"  spaced \n", {"  spaced "}},
		{"a#b\n#x\r\n", {"a#b"}},
	};
	for (const auto &c : cases)
		EXPECT_EQ(yrvo::rhi::parse_glsllist(c.text), c.entries) << c.text;
}

class ShaderSources : public TestWorld
{
protected:
	// Loads an archive the way start-up loads a base archive.
	void LoadBase(const std::string &name, const Pk3Builder &pk3)
	{
		const std::string path = Write(name, pk3.Build());
		// W_InitFile answers INT16_MAX when the load fails. The assertion returns from the lambda
		// only, so the test is marked failed but goes on.
		log = yrvo::test::Captured([&] { ASSERT_NE(W_InitFile(path.c_str(), true, true), INT16_MAX); });
	}

	// One list mixes a comment, a blank line and both line endings; the other names a source that
	// the archive lacks.
	static Pk3Builder Shaders()
	{
		Pk3Builder pk3;
		pk3.File("shaders/rhi_glsllist_test_vertex.txt", "# two sources\n\nshaders_one\r\nshaders_two\n");
		pk3.File("shaders/shaders_one.glsl", "one");
		pk3.File("shaders/shaders_two.glsl", "two");
		pk3.File("shaders/rhi_glsllist_broken.txt", "shaders_one\nnot_there\n");
		return pk3;
	}

	// Only a runtime_error is turned into text; another kind of exception leaves the helper and
	// fails the test.
	static std::string MessageOf(const std::string &list)
	{
		try
		{
			get_sources_from_glsllist_lump(list);
		}
		catch (const std::runtime_error &error)
		{
			return error.what();
		}
		return "(no error)";
	}
};

TEST_F(ShaderSources, ReadsTheListedSourcesInOrder)
{
	LoadBase("shaders.pk3", Shaders());
	// Lists are asked for by file name, without folder or extension.
	EXPECT_EQ(get_sources_from_glsllist_lump("rhi_glsllist_test_vertex"), (std::vector<std::string>{"one", "two"}));
}

TEST_F(ShaderSources, Messages)
{
	LoadBase("shaders.pk3", Shaders());
	EXPECT_EQ(MessageOf("rhi_glsllist_none"), "Unable to find glsllist lump rhi_glsllist_none");
	std::string message;
	// Captured returns what was printed, so the exception's text comes out through message. The
	// exception names the list, the printed text the missing entry.
	const std::string printed = yrvo::test::Captured([&] { message = MessageOf("rhi_glsllist_broken"); });
	EXPECT_EQ(message, "Unable to find glsl source lump lump rhi_glsllist_broken");
	EXPECT_NE(printed.find("not_there"), std::string::npos) << "the missing entry is named first: " << printed;
}

// The lists are present here, but in an archive that was not loaded as a base one, so the lookup
// has to fail as if there were none.
TEST_F(ShaderSources, AddOnArchivesAreNeverSearched)
{
	LoadBase("other.pk3", Pk3Builder().File("DATAINFO", "not the shaders"));
	ASSERT_NE(AddArchive("shaders.pk3", Shaders().Build()), INT16_MAX);
	EXPECT_EQ(MessageOf("rhi_glsllist_test_vertex"), "Unable to identify the shaders.pk3 wadnum");
}

TEST_F(ShaderSources, NoArchiveAtAll)
{
	EXPECT_EQ(MessageOf("rhi_glsllist_test_vertex"), "Unable to identify the shaders.pk3 wadnum");
}

// The base archive the build made holds both lists of each of the seven programs.
TEST_F(ShaderSources, BaseArchiveListsEveryProgram)
{
	ASSERT_TRUE(LoadBaseArchive("shaders"));
	// Finding the sources needs no window, so null will do here, where nothing is presented.
	yrvo::rhi::WindowGl2Platform platform(nullptr);
	for (uint32_t p = 0; p < yrvo::rhi::kPipelineProgramCount; p++)
	{
		const auto program = static_cast<yrvo::rhi::PipelineProgram>(p);
		const auto [vertex, fragment] = platform.find_shader_sources(program);
		EXPECT_FALSE(vertex.empty()) << yrvo::rhi::program_name(program);
		EXPECT_FALSE(fragment.empty()) << yrvo::rhi::program_name(program);
	}
}

} // namespace

} // namespace unity_rhi_shader_sources_test
