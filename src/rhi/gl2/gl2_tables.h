// The OpenGL constants of the interface's enumerations.
#pragma once

#include "rhi/gl2/gl2_functions.h"
#include "rhi/rhi.h"

namespace yrvo::rhi::gl2
{

// The enumerator's value is the index, so each table must list its constants in the order of the
// enumeration in rhi.h: kLessEqual is 3 and selects GL_LEQUAL. The assertion catches a value past
// the end, as when an enumerator is added without its constant.
template <class Enum, std::size_t N>
constexpr GLenum Lookup(const GLenum (&table)[N], Enum value)
{
	const auto index = static_cast<std::size_t>(value);
	YRVO_ASSERT(index < N);
	return table[index];
}

// One- and two-channel textures are luminance textures: a shader samples kR8
// as (v, v, v, 1) and kRG8 as (v, v, v, second channel).
inline GLint InternalFormat(PixelFormat format)
{
	constexpr GLenum kTable[] = {GL_LUMINANCE8, GL_LUMINANCE8_ALPHA8, GL_RGB8, GL_RGBA8};
	return static_cast<GLint>(Lookup(kTable, format));
}

// Describes pixels in client memory, which read_pixels pairs with GL_UNSIGNED_BYTE: kRG8 is two
// bytes per pixel.
inline GLenum UploadFormat(PixelFormat format)
{
	constexpr GLenum kTable[] = {GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
	return Lookup(kTable, format);
}

inline GLint WrapMode(TextureWrapMode mode)
{
	constexpr GLenum kTable[] = {GL_REPEAT, GL_MIRRORED_REPEAT, GL_CLAMP_TO_EDGE};
	return static_cast<GLint>(Lookup(kTable, mode));
}

// Neither filter uses mipmaps, so level 0 alone is enough to sample a texture.
inline GLint FilterMode(TextureFilterMode mode)
{
	constexpr GLenum kTable[] = {GL_NEAREST, GL_LINEAR};
	return static_cast<GLint>(Lookup(kTable, mode));
}

inline GLenum Primitive(PrimitiveType type)
{
	constexpr GLenum kTable[] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN};
	return Lookup(kTable, type);
}

inline GLenum Compare(CompareFunc func)
{
	constexpr GLenum kTable[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
	return Lookup(kTable, func);
}

// kSource and kDest select the colour factors; the four constant factors read the colour that
// bind_pipeline passes to glBlendColor.
inline GLenum Blend(BlendFactor factor)
{
	constexpr GLenum kTable[] = {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
		GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
		GL_CONSTANT_COLOR, GL_ONE_MINUS_CONSTANT_COLOR, GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA,
		GL_SRC_ALPHA_SATURATE};
	return Lookup(kTable, factor);
}

inline GLenum Equation(BlendFunction function)
{
	constexpr GLenum kTable[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT};
	return Lookup(kTable, function);
}

} // namespace yrvo::rhi::gl2
