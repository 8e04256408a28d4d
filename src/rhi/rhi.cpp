/*
 * Maps the shader vocabulary and the built-in programs to their strings, and gives the list of
 * inputs each program takes. The name functions index constant tables by enumerator value, so the
 * order of a table must match its enumeration in rhi.h. The requirement lists are constants
 * assembled from a few shared inputs, and program_requirements_for_program hands out references to
 * them. Separate from the tables, recreate_buffer_to_size grows a buffer through the Rhi
 * interface.
 */
#include "rhi/rhi.h"

#include <cstdio>
#include <cstdlib>

namespace yrvo::rhi
{

namespace
{

struct Vocabulary
{
	const char *symbol;
	const char *define;
};

// The count fixes the array's size, so a row forgotten at the end would still compile and leave
// null strings.
constexpr Vocabulary kAttributes[kVertexAttributeNameCount] = {
	{"a_position", "ENABLE_VA_POSITION"},
	{"a_normal", "ENABLE_VA_NORMAL"},
	{"a_texcoord0", "ENABLE_VA_TEXCOORD0"},
	{"a_texcoord1", "ENABLE_VA_TEXCOORD1"},
	{"a_color", "ENABLE_VA_COLOR"},
};
// Floats per attribute; bind_binding_set passes the number to glVertexAttribPointer, so a wrong
// one misreads the vertex buffer.
constexpr uint32_t kAttributeComponents[kVertexAttributeNameCount] = {3, 3, 2, 2, 4};

constexpr Vocabulary kUniforms[kUniformNameCount] = {
	{"u_time", "ENABLE_U_TIME"},
	{"u_modelview", "ENABLE_U_MODELVIEW"},
	{"u_projection", "ENABLE_U_PROJECTION"},
	{"u_texcoord0_transform", "ENABLE_U_TEXCOORD0_TRANSFORM"},
	{"u_texcoord0_min", "ENABLE_U_TEXCOORD0_MIN"},
	{"u_texcoord0_max", "ENABLE_U_TEXCOORD0_MAX"},
	{"u_texcoord1_transform", "ENABLE_U_TEXCOORD1_TRANSFORM"},
	{"u_texcoord1_min", "ENABLE_U_TEXCOORD1_MIN"},
	{"u_texcoord1_max", "ENABLE_U_TEXCOORD1_MAX"},
	{"u_sampler0_is_indexed_alpha", "ENABLE_U_SAMPLER0_IS_INDEXED_ALPHA"},
	{"u_sampler1_is_indexed_alpha", "ENABLE_U_SAMPLER1_IS_INDEXED_ALPHA"},
	{"u_sampler2_is_indexed_alpha", "ENABLE_U_SAMPLER2_IS_INDEXED_ALPHA"},
	{"u_sampler3_is_indexed_alpha", "ENABLE_U_SAMPLER3_IS_INDEXED_ALPHA"},
	{"u_sampler0_size", "ENABLE_U_SAMPLER0_SIZE"},
	{"u_sampler1_size", "ENABLE_U_SAMPLER1_SIZE"},
	{"u_sampler2_size", "ENABLE_U_SAMPLER2_SIZE"},
	{"u_sampler3_size", "ENABLE_U_SAMPLER3_SIZE"},
	{"u_wipe_colorize_mode", "ENABLE_U_WIPE_COLORIZE_MODE"},
	{"u_wipe_encore_swizzle", "ENABLE_U_WIPE_ENCORE_SWIZZLE"},
	{"u_postimg_water", "ENABLE_U_POSTIMG_WATER"},
	{"u_postimg_heat", "ENABLE_U_POSTIMG_HEAT"},
};

constexpr Vocabulary kSamplers[kSamplerNameCount] = {
	{"s_sampler0", "ENABLE_S_SAMPLER0"},
	{"s_sampler1", "ENABLE_S_SAMPLER1"},
	{"s_sampler2", "ENABLE_S_SAMPLER2"},
	{"s_sampler3", "ENABLE_S_SAMPLER3"},
};

constexpr const char *kProgramNames[kPipelineProgramCount] = {"unshaded", "unshadedpaletted", "postprocesswipe",
	"postimg", "sharpbilinear", "crt", "crtsharp"};

// Serves tables of different element types, and returns a reference so that callers can pick
// symbol or define from a row. A value past the end is caught only by the assertion.
template <class Table, class Name>
const auto &Entry(const Table &table, Name name)
{
	const auto index = static_cast<std::size_t>(name);
	YRVO_ASSERT(index < std::size(table));
	return table[index];
}

using VA = VertexAttributeName;
using VF = VertexAttributeFormat;
using U = UniformName;
using S = SamplerName;

constexpr ProgramVertexInput kPosition{VA::kPosition, VF::kFloat3, true};
constexpr ProgramVertexInput kTexCoordOptional{VA::kTexCoord0, VF::kFloat2, false};
constexpr ProgramVertexInput kTexCoordRequired{VA::kTexCoord0, VF::kFloat2, true};
constexpr ProgramVertexInput kColorOptional{VA::kColor, VF::kFloat4, false};

constexpr ProgramUniformInput Required(U name)
{
	return {name, true};
}

// The outer uniform list has one entry per group. The projection is alone in group 0, so group 1
// can be bound anew without sending it again.
ProgramRequirements ScreenFilter()
{
	return {{kPosition, kTexCoordOptional, kColorOptional},
		{{Required(U::kProjection)},
			{Required(U::kModelView), Required(U::kTexCoord0Transform), Required(U::kSampler0Size)}},
		{{S::kSampler0, true}}};
}

// Extends its own copy, so the second sampler does not reach the sharpbilinear list.
ProgramRequirements CrtFilter()
{
	ProgramRequirements requirements = ScreenFilter();
	requirements.samplers.push_back({S::kSampler1, true});
	return requirements;
}

} // namespace

const char *vertex_attribute_symbol(VertexAttributeName name)
{
	return Entry(kAttributes, name).symbol;
}

const char *vertex_attribute_define(VertexAttributeName name)
{
	return Entry(kAttributes, name).define;
}

uint32_t vertex_attribute_components(VertexAttributeName name)
{
	return Entry(kAttributeComponents, name);
}

const char *uniform_symbol(UniformName name)
{
	return Entry(kUniforms, name).symbol;
}

const char *uniform_define(UniformName name)
{
	return Entry(kUniforms, name).define;
}

const char *sampler_symbol(SamplerName name)
{
	return Entry(kSamplers, name).symbol;
}

const char *sampler_define(SamplerName name)
{
	return Entry(kSamplers, name).define;
}

// The enumerator's value is the unit, so reordering SamplerName would move textures to other
// units.
uint32_t sampler_unit(SamplerName name)
{
	return static_cast<uint32_t>(name);
}

const char *program_name(PipelineProgram program)
{
	return Entry(kProgramNames, program);
}

const ProgramRequirements kProgramRequirementsUnshaded{{kPosition, kTexCoordOptional, kColorOptional},
	{{Required(U::kProjection)}, {Required(U::kModelView), Required(U::kTexCoord0Transform)}}, {{S::kSampler0, true}}};

// Entries marked false may be left out by a pipeline: here the texture coordinates, the colour,
// the indexed-alpha flag and the third sampler.
const ProgramRequirements kProgramRequirementsUnshadedPaletted{{kPosition, kTexCoordOptional, kColorOptional},
	{{Required(U::kProjection)},
		{Required(U::kModelView), Required(U::kTexCoord0Transform), {U::kSampler0IsIndexedAlpha, false}}},
	{{S::kSampler0, true}, {S::kSampler1, true}, {S::kSampler2, false}}};

// A single group, so one bind_uniform_set supplies the projection and both wipe values. Texture
// coordinates are required here, unlike in the unshaded programs.
const ProgramRequirements kProgramRequirementsPostprocessWipe{{kPosition, kTexCoordRequired},
	{{Required(U::kProjection), Required(U::kWipeColorizeMode), Required(U::kWipeEncoreSwizzle)}},
	{{S::kSampler0, true}, {S::kSampler1, true}, {S::kSampler2, true}}};

const ProgramRequirements kProgramRequirementsPostimg{{kPosition, kTexCoordRequired},
	{{Required(U::kTime), Required(U::kProjection), Required(U::kModelView), Required(U::kTexCoord0Transform),
		Required(U::kTexCoord0Min), Required(U::kTexCoord0Max), Required(U::kPostimgWater), Required(U::kPostimgHeat)}},
	{{S::kSampler0, true}, {S::kSampler1, false}}};

// ScreenFilter and CrtFilter are ordinary functions, so these three are built at start-up, and
// static initialisers in other files cannot rely on them being ready.
const ProgramRequirements kProgramRequirementsSharpBilinear = ScreenFilter();
const ProgramRequirements kProgramRequirementsCrt = CrtFilter();
const ProgramRequirements kProgramRequirementsCrtSharp = CrtFilter();

const ProgramRequirements &program_requirements_for_program(PipelineProgram program)
{
	// Without a default case, compilers can warn when a new program has no entry. A value outside
	// the enumeration falls through to the message and the abort.
	switch (program)
	{
	case PipelineProgram::kUnshaded: return kProgramRequirementsUnshaded;
	case PipelineProgram::kUnshadedPaletted: return kProgramRequirementsUnshadedPaletted;
	case PipelineProgram::kPostprocessWipe: return kProgramRequirementsPostprocessWipe;
	case PipelineProgram::kPostimg: return kProgramRequirementsPostimg;
	case PipelineProgram::kSharpBilinear: return kProgramRequirementsSharpBilinear;
	case PipelineProgram::kCrt: return kProgramRequirementsCrt;
	case PipelineProgram::kCrtSharp: return kProgramRequirementsCrtSharp;
	}
	std::fprintf(stderr, "program_requirements_for_program: no program %u\n", static_cast<unsigned>(program));
	std::abort();
}

// The buffer only grows: with 4096 bytes held, a request for 1024 keeps it and returns false,
// while 8192 replaces it. A replacement has a new handle and does not take over the old contents,
// so on true the caller must upload again. Only the size is compared, not the type or usage.
bool recreate_buffer_to_size(Rhi &rhi, Handle<Buffer> &handle, const BufferDesc &desc)
{
	// The null test comes first, so get_buffer_size is not called with a null handle.
	if (handle && rhi.get_buffer_size(handle) >= desc.size)
		return false;
	if (handle)
		rhi.destroy_buffer(handle);
	handle = rhi.create_buffer(desc);
	return true;
}

} // namespace yrvo::rhi
