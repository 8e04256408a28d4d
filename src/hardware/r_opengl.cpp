// The OpenGL driver: entry points, the state cache, blending, textures and
// polygons.
#include "hardware/r_opengl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include <SDL.h>

#include "console/console.h"
#include "sdl/i_system.h"

namespace ogl
{

// The table is filled by SetupGLfunc and SetupGLFunc4. Entries from the second may stay null and
// have to be tested before use, as is done for glBlendEquation.
Functions gl;

namespace
{
// Mirrors what OpenGL was last told, so that unchanged settings can be skipped. A call that
// changes blending or the bound texture without updating this record makes later comparisons
// wrong.
DriverState state;

void *DefaultLookup(const char *name)
{
	return SDL_GL_GetProcAddress(name);
}
ProcLookup proc_lookup = DefaultLookup;

constexpr float kFarClippingPlane = 32768.0f;

// The texture environment and filters of the bound texture.
void SetWrap(GLenum axis, bool repeat)
{
	if (repeat)
		gl.glTexParameteri(GL_TEXTURE_2D, axis, GL_REPEAT);
	else
	{
		// An implementation that does not know GL_CLAMP_TO_EDGE rejects the second call and leaves
		// the parameter unchanged, so the first call stays in force as a fallback.
		gl.glTexParameteri(GL_TEXTURE_2D, axis, GL_CLAMP);
		gl.glTexParameteri(GL_TEXTURE_2D, axis, GL_CLAMP_TO_EDGE);
	}
}

void BindOnUnit(GLenum unit, GLuint name)
{
	gl.glActiveTexture(unit);
	gl.glBindTexture(GL_TEXTURE_2D, name);
}

void BindPlaceholder()
{
	// The name is generated once and given no image here. In the fixed pipeline a texture without
	// an image counts as incomplete, and the unit acts as if texturing were off.
	if (!state.NOTEXTURE_NUM)
		gl.glGenTextures(1, &state.NOTEXTURE_NUM);
	BindOnUnit(GL_TEXTURE0, state.NOTEXTURE_NUM);
	state.tex_downloaded = state.NOTEXTURE_NUM;
}

// Brightmaps go on unit 1; any other texture first clears unit 1 of a stale one.
void BindTexture(const glmiplevel_t &texture)
{
	if (texture.flags & GLTEXF_BRIGHTMAP)
		BindOnUnit(GL_TEXTURE1, texture.downloaded);
	else
	{
		if (state.NOTEXTURE_NUM)
			BindOnUnit(GL_TEXTURE1, state.NOTEXTURE_NUM);
		BindOnUnit(GL_TEXTURE0, texture.downloaded);
	}
	gl.glActiveTexture(GL_TEXTURE0);
	state.tex_downloaded = texture.downloaded;
}

uint8_t *TextureBuffer(std::size_t pixels)
{
	// The buffer only grows, so converting many textures does not allocate each time. 64 by 64
	// pixels need 16384 bytes. The returned pointer is good until the next conversion or until
	// ClearMipMapCache.
	if (state.textureBuffer.size() < pixels * 4)
	{
		try
		{
			state.textureBuffer.resize(pixels * 4);
		}
		catch (const std::bad_alloc &)
		{
			I_Error("AllocTextureBuffer: out of memory allocating %s bytes", std::to_string(pixels * 4).c_str());
		}
	}
	return state.textureBuffer.data();
}

std::size_t SourceBytesPerPixel(uint32_t format)
{
	// Counts the bytes of the source format for GetTextureUsed, not what the driver stores after
	// converting to RGBA.
	if (format == GLTEX_RGBA)
		return 4;
	if (format == GLTEX_PALETTE8_ALPHA8 || format == GLTEX_INTENSITY8_ALPHA8)
		return 2;
	return 1;
}

void DropNode(std::list<TexNode>::iterator node)
{
	gl.glDeleteTextures(1, &node->name);
	// Zeroing the record's name makes SetTexture upload it again at its next use. The node holds a
	// plain pointer, so a record has to go through DeleteTexture before its memory is freed.
	if (node->record)
		node->record->downloaded = 0;
	state.textures.erase(node);
}

void ReadBackMatrices()
{
	gl.glGetIntegerv(GL_VIEWPORT, state.viewport);
	gl.glGetFloatv(GL_PROJECTION_MATRIX, state.projMatrix);
	gl.glGetFloatv(GL_MODELVIEW_MATRIX, state.modelMatrix);
}

// The perspective matrix of the GLU function, multiplied into the current one.
void Perspective(float fovy, float aspect, float znear, float zfar)
{
	// Equal planes would make the divisions below divide by zero; the current matrix is then left
	// as it is.
	if (zfar - znear < 1e-36f)
		return;
	// The cotangent of half the angle: dividing by 360 instead of 180 does the halving, so 90
	// degrees gives 1. The matrix is listed column by column, as glMultMatrixf expects, and its -1
	// puts the negated z into w.
	const float f = 1.0f / std::tan(fovy * std::numbers::pi_v<float> / 360.0f);
	const float m[16] = {f / aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (zfar + znear) / (znear - zfar), -1, 0, 0,
		2 * zfar * znear / (znear - zfar), 0};
	gl.glMultMatrixf(m);
}

void PreparePolygon(FSurfaceInfo *surface, FPolyVertex *vertices, uint32_t flags)
{
	// Comes first because it stores the flags that the colour tests below read back from the
	// state.
	SetBlend(flags);
	if (surface)
	{
		const uint64_t current = state.CurrentPolyFlags;
		if (current & POLY_MODULATED)
			gl.glColor4ubv(surface->poly_color);
		// The colours stay in the state, so a polygon without a surface, or without these flags,
		// hands the shader those of an earlier one.
		if (current & (POLY_MODULATED | POLY_SHADERCOLORS))
			for (int c = 0; c < 4; c++)
				state.poly_color[c] = surface->poly_color[c] / 255.0f;
		if (current & POLY_SHADERCOLORS)
			for (int c = 0; c < 4; c++)
			{
				state.tint_color[c] = surface->tint_color[c] / 255.0f;
				state.fade_color[c] = surface->fade_color[c] / 255.0f;
			}
	}
	Shader_SetUniforms(surface, state.poly_color, state.tint_color, state.fade_color);
	// OpenGL gets only the address of the caller's interleaved vertices. They must stay valid
	// until the draw call that follows.
	gl.glVertexPointer(3, GL_FLOAT, sizeof(FPolyVertex), &vertices[0].x);
	gl.glTexCoordPointer(2, GL_FLOAT, sizeof(FPolyVertex), &vertices[0].s);
}
} // namespace

namespace
{
// One index a pixel: a word a pixel from the palette as a table.
const uint8_t *ConvertPalette8(glmiplevel_t &texture, const uint8_t *in, std::size_t count)
{
	uint32_t table[256];
	static_assert(sizeof state.myPaletteData == sizeof table);
	std::memcpy(table, state.myPaletteData, sizeof table);
	// The key colour is cleared in a local copy, so the shared palette keeps its entry 255. The
	// texture is marked transparent only if that index really occurs in it.
	if ((texture.flags & GLTEXF_CHROMAKEY) && std::memchr(in, 255, count))
	{
		table[255] = 0;
		texture.flags |= GLTEXF_TRANSPARENT;
	}
	uint8_t *out = TextureBuffer(count);
	for (std::size_t i = 0; i < count; i++)
		std::memcpy(out + i * 4, &table[in[i]], 4);
	return out;
}
} // namespace

const uint8_t *ConvertTexture(glmiplevel_t &texture)
{
	const std::size_t count = static_cast<std::size_t>(texture.width) * texture.height;
	const uint8_t *in = static_cast<const uint8_t *>(texture.data);
	switch (texture.format)
	{
	// RGBA data is handed back as it is, without a copy. The other formats go through the shared
	// buffer, so the caller should upload the result before converting another texture.
	case GLTEX_RGBA: return in;
	case GLTEX_PALETTE8: return ConvertPalette8(texture, in, count);
	case GLTEX_PALETTE8_ALPHA8:
	{
		uint8_t *out = TextureBuffer(count);
		const bool keyed = texture.flags & GLTEXF_CHROMAKEY;
		for (std::size_t i = 0; i < count; i++, in += 2, out += 4)
		{
			const RGBA_t &colour = state.myPaletteData[in[0]];
			// Index 255 becomes a fully clear pixel. The loop header still moves both pointers on
			// after the continue.
			if (keyed && in[0] == 255)
			{
				std::memset(out, 0, 4);
				texture.flags |= GLTEXF_TRANSPARENT;
				continue;
			}
			out[0] = colour.red;
			out[1] = colour.green;
			out[2] = colour.blue;
			// A keyed texture takes its alpha from the palette, and its second byte is then
			// ignored.
			out[3] = keyed ? colour.alpha : in[1];
		}
		return state.textureBuffer.data();
	}
	case GLTEX_ALPHA8:
	{
		uint8_t *out = TextureBuffer(count);
		for (std::size_t i = 0; i < count; i++, out += 4)
		{
			// The colour is white throughout, so when modulated only the polygon's colour shows,
			// shaped by the alpha.
			out[0] = out[1] = out[2] = 255;
			out[3] = in[i];
		}
		return state.textureBuffer.data();
	}
	case GLTEX_INTENSITY8_ALPHA8:
	{
		uint8_t *out = TextureBuffer(count);
		for (std::size_t i = 0; i < count; i++, in += 2, out += 4)
		{
			out[0] = out[1] = out[2] = in[0];
			out[3] = in[1];
		}
		return state.textureBuffer.data();
	}
	default:
		CONS_Alert(ALERT_WARNING, "UpdateTexture: bad format %d\n", static_cast<int>(texture.format));
		// UpdateTexture takes null as a sign to allocate the image without filling it.
		return nullptr;
	}
}

DriverState &State()
{
	return state;
}

void SetProcLookup(ProcLookup lookup)
{
	// Passing null brings back SDL's lookup, so proc_lookup can always be called.
	proc_lookup = lookup ? lookup : DefaultLookup;
}

void *LookUpProc(const char *name)
{
	return proc_lookup(name);
}

bool SetupGLfunc()
{
	const char *missing = nullptr;
#define YRVO_OGL_BIND(name) \
	gl.name = reinterpret_cast<decltype(gl.name)>(GetGLFunc(#name)); \
	if (!gl.name) \
	{ \
		CONS_Alert(ALERT_WARNING, "failed to get OpenGL function: %s\n", #name); \
		if (!missing) \
			missing = #name; \
	}
	// Goes through the whole list even after a failure, so the console names each missing
	// function. The final error names the first.
	YRVO_OGL_BASIC(YRVO_OGL_BIND)
#undef YRVO_OGL_BIND
	if (missing)
	{
		// Calling a null entry point would crash: the game stays in software.
		CONS_Alert(ALERT_ERROR, "Could not load OpenGL Library: missing function %s\nFalling back to Software mode.\n",
			missing);
		return false;
	}
	return true;
}

void SetupGLFunc4()
{
#define YRVO_OGL_BIND(name) gl.name = reinterpret_cast<decltype(gl.name)>(GetGLFunc(#name));
	YRVO_OGL_LATER(YRVO_OGL_BIND)
#undef YRVO_OGL_BIND
	gl.gluBuild2DMipmaps = reinterpret_cast<decltype(gl.gluBuild2DMipmaps)>(GetGLFunc("gluBuild2DMipmaps"));
	if (!gl.gluBuild2DMipmaps)
	{
		// Without the GLU function no smaller levels can be built, and a mipmap filter would then
		// leave textures incomplete. Any filter except nearest therefore falls back to linear.
		state.MipMap = false;
		if (state.min_filter != GL_NEAREST)
			state.min_filter = GL_LINEAR;
	}
}

bool isExtAvailable(const char *extension, const char *list)
{
	// An empty name would have length 0 and the loop below would not move forward. A name with a
	// space could match across two entries.
	if (!extension || !*extension || std::strchr(extension, ' ') || !list)
		return false;
	const std::size_t length = std::strlen(extension);
	for (const char *at = list; (at = std::strstr(at, extension)) != nullptr; at += length)
	{
		// A hit counts only as a whole word. Looking for GL_EXT_texture in "GL_EXT_texture3D
		// GL_EXT_texture", the first hit is followed by a 3 and is passed over, and the second one
		// matches.
		const bool starts = at == list || at[-1] == ' ';
		const bool ends = at[length] == ' ' || at[length] == '\0';
		if (starts && ends)
			return true;
	}
	return false;
}

void SetModelView(int width, int height)
{
	// The flush comes before the new size is stored, while the state still holds the old one.
	if (width != state.screen_width || height != state.screen_height)
		FlushScreenTextures();
	state.screen_width = width;
	state.screen_height = height;
	gl.glViewport(0, 0, width, height);
	gl.glMatrixMode(GL_PROJECTION);
	gl.glLoadIdentity();
	gl.glMatrixMode(GL_MODELVIEW);
	gl.glLoadIdentity();
	ReadBackMatrices();
}

void SetStates()
{
	gl.glShadeModel(GL_SMOOTH);
	gl.glEnable(GL_TEXTURE_2D);
	gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
	gl.glAlphaFunc(GL_NOTEQUAL, 0.0f);
	gl.glEnable(GL_ALPHA_TEST);
	// Blending stays on for good. ApplyBlend changes only the function, and opaque polygons use
	// one and zero, which simply replaces the old pixel.
	gl.glEnable(GL_BLEND);
	gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
	gl.glEnable(GL_DEPTH_TEST);
	gl.glDepthMask(GL_TRUE);
	gl.glClearDepth(1.0);
	gl.glDepthRange(0.0, 1.0);
	gl.glDepthFunc(GL_LEQUAL);
	// With all bits set in the cache, SetBlend(0) sees every flag as changed and sends the full
	// state, whatever OpenGL held before.
	state.CurrentPolyFlags = 0xFFFFFFFF;
	SetBlend(0);
	state.tex_downloaded = 0;
	if (state.NOTEXTURE_NUM)
		BindPlaceholder();
	// Sets the amount only. The offset takes effect while a polygon with POLY_DECAL has turned it
	// on.
	gl.glPolygonOffset(-1.0f, -1.0f);
	gl.glDisable(GL_FOG);
	const GLfloat ambient[4] = {1, 1, 1, 1};
	gl.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
	gl.glEnable(GL_LIGHT0);
	gl.glMatrixMode(GL_MODELVIEW);
	gl.glLoadIdentity();
	// Flips z, since OpenGL looks along negative z. The result is saved at once as the cached
	// model matrix.
	gl.glScalef(1.0f, 1.0f, -1.0f);
	gl.glGetFloatv(GL_MODELVIEW_MATRIX, state.modelMatrix);
	gl.glEnableClientState(GL_VERTEX_ARRAY);
	gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void ResetState()
{
	state = DriverState{};
	Shader_Reset();
	ResetModelBuffers();
	// A lookup a test stood in goes with the context.
	proc_lookup = DefaultLookup;
}

namespace
{
// The OpenGL state of the flags that changed.
[[gnu::noinline]] void ApplyBlend(uint32_t flags, uint64_t changed)
{
	if (changed & POLY_BLENDBITS)
	{
		const uint32_t mode = flags & 0x7E;
		if (flags & POLY_FOGWALL)
		{
			gl.glBlendFunc(GL_SRC_ALPHA, GL_SRC_COLOR);
			if (gl.glBlendEquation)
				gl.glBlendEquation(GL_FUNC_ADD);
			gl.glAlphaFunc(GL_ALWAYS, 0.0f);
		}
		else
		{
			switch (mode)
			{
			case POLY_TRANSLUCENT: gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA); break;
			case POLY_PREMULTIPLIED: gl.glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
			case POLY_ADD:
			case POLY_REVERSESUBTRACT:
			case POLY_SUBTRACT: gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
			case POLY_MULTIPLY: gl.glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
			// Masked and opaque polygons both drop the old pixel. The holes of a masked one come
			// from the alpha test, which keeps only alpha above 0.5; blended modes keep everything
			// that is not fully clear.
			default: gl.glBlendFunc((flags & POLY_MASKED) ? GL_SRC_ALPHA : GL_ONE, GL_ZERO); break;
			}
			if (gl.glBlendEquation)
				gl.glBlendEquation(mode == POLY_REVERSESUBTRACT ? GL_FUNC_SUBTRACT
						: mode == POLY_SUBTRACT                 ? GL_FUNC_REVERSE_SUBTRACT
																: GL_FUNC_ADD);
			const bool blended = mode == POLY_TRANSLUCENT || mode == POLY_PREMULTIPLIED || mode == POLY_ADD ||
				mode == POLY_REVERSESUBTRACT || mode == POLY_SUBTRACT || mode == POLY_MULTIPLY;
			if (blended)
				gl.glAlphaFunc(GL_NOTEQUAL, 0.0f);
			else
				gl.glAlphaFunc(GL_GREATER, 0.5f);
		}
	}
	if (changed & POLY_NOALPHATEST)
		(flags & POLY_NOALPHATEST) ? gl.glDisable(GL_ALPHA_TEST) : gl.glEnable(GL_ALPHA_TEST);
	if (changed & POLY_DECAL)
		(flags & POLY_DECAL) ? gl.glEnable(GL_POLYGON_OFFSET_FILL) : gl.glDisable(GL_POLYGON_OFFSET_FILL);
	if (changed & POLY_NODEPTHTEST)
		gl.glDepthFunc((flags & POLY_NODEPTHTEST) ? GL_ALWAYS : GL_LEQUAL);
	const uint64_t set = changed & flags;
	if (set & POLY_CLAMPT)
		SetWrap(GL_TEXTURE_WRAP_T, false);
	if (set & POLY_WRAPS)
		SetWrap(GL_TEXTURE_WRAP_S, true);
	if (set & POLY_WRAPT)
		SetWrap(GL_TEXTURE_WRAP_T, true);
	if (changed & POLY_MODULATED)
		gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (flags & POLY_MODULATED) ? GL_MODULATE : GL_REPLACE);
	if (changed & POLY_DEPTHWRITE)
		gl.glDepthMask((flags & POLY_DEPTHWRITE) ? GL_TRUE : GL_FALSE);
	if (changed & POLY_NOCOLORWRITE)
	{
		// Zero times the source plus one times the old pixel leaves the colour as it was, while
		// depth can still be written. This has to follow the blend block above, which would
		// otherwise set its own function over it.
		if (flags & POLY_NOCOLORWRITE)
			gl.glBlendFunc(GL_ZERO, GL_ONE);
		else if ((flags & POLY_BLENDBITS) == POLY_MASKED)
			gl.glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
	}
	if ((flags & POLY_NOTEXTURE) && (!state.NOTEXTURE_NUM || state.tex_downloaded != state.NOTEXTURE_NUM))
		BindPlaceholder();
}
} // namespace

void SetBlend(uint32_t flags)
{
	const uint64_t changed = flags ^ state.CurrentPolyFlags;
	// Skips the OpenGL calls when no state bit differs. The flags are stored regardless, because
	// PreparePolygon also reads bits that carry no OpenGL state.
	if (changed & POLY_STATEBITS)
		ApplyBlend(flags, changed);
	state.CurrentPolyFlags = flags;
}

void ClearBuffer(bool colour, bool depth, FColorFloat *clearcolour)
{
	GLbitfield mask = 0;
	if (colour)
	{
		// Without a colour, OpenGL clears with the one set last.
		if (clearcolour)
			gl.glClearColor(clearcolour->red, clearcolour->green, clearcolour->blue, clearcolour->alpha);
		mask |= GL_COLOR_BUFFER_BIT;
	}
	if (depth)
	{
		gl.glClearDepth(1.0);
		gl.glDepthRange(0.0, 1.0);
		gl.glDepthFunc(GL_LEQUAL);
		mask |= GL_DEPTH_BUFFER_BIT;
	}
	// glClear obeys the depth mask, so depth writing has to be on for the depth buffer to be
	// cleared. Going through SetBlend keeps the cached flags in step with OpenGL.
	const uint64_t flags = depth ? state.CurrentPolyFlags | POLY_DEPTHWRITE
								 : state.CurrentPolyFlags & ~uint64_t{POLY_DEPTHWRITE};
	SetBlend(static_cast<uint32_t>(flags));
	gl.glClear(mask);
	gl.glEnableClientState(GL_VERTEX_ARRAY);
	gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void SetTexture(glmiplevel_t *texture)
{
	if (!texture)
	{
		if (!state.NOTEXTURE_NUM || state.tex_downloaded != state.NOTEXTURE_NUM)
			BindPlaceholder();
		return;
	}
	if (texture->downloaded)
	{
		if (texture->downloaded != state.tex_downloaded)
			BindTexture(*texture);
		return;
	}
	// First use: the upload gives the record its name, and the node added next lets
	// ClearMipMapCache find it again. The node must come second, because it copies that name.
	UpdateTexture(texture);
	state.textures.push_back({texture->width, texture->height, texture->downloaded, texture->format, texture});
}

void UpdateTexture(glmiplevel_t *texture)
{
	if (!texture)
		return;
	const bool fresh = texture->downloaded == 0;
	if (fresh)
	{
		GLuint name = 0;
		gl.glGenTextures(1, &name);
		texture->downloaded = name;
	}
	// Must run before the transparent flag is read below, as the conversion is what finds the key
	// colour and sets it.
	const uint8_t *pixels = ConvertTexture(*texture);
	BindTexture(*texture);
	const bool transparent = texture->flags & GLTEXF_TRANSPARENT;
	// Textures with holes are not smoothed, since linear filtering would mix the cleared pixels
	// into their edges.
	gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, transparent || state.mag_nearest ? GL_NEAREST : GL_LINEAR);
	gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, transparent ? GL_NEAREST : state.min_filter);
	const bool alpha_format = texture->format == GLTEX_ALPHA8 || texture->format == GLTEX_INTENSITY8_ALPHA8;
	const GLint internal = texture->format == GLTEX_ALPHA8 ? GL_ALPHA
		: texture->format == GLTEX_INTENSITY8_ALPHA8       ? GL_LUMINANCE_ALPHA
														   : state.textureformatGL;
	const GLsizei width = texture->width, height = texture->height;
	if (state.MipMap && gl.gluBuild2DMipmaps && pixels)
	{
		gl.gluBuild2DMipmaps(GL_TEXTURE_2D, internal, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
		gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_LOD, 0);
		// Limits how small a level may be used. Transparent textures stay at level 0, because
		// shrinking would average their holes into the picture.
		gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LOD, transparent ? 0 : alpha_format ? 4 : 5);
	}
	else if (fresh || !pixels)
		gl.glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
	else
		gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
	SetWrap(GL_TEXTURE_WRAP_S, texture->flags & GLTEXF_WRAPS);
	SetWrap(GL_TEXTURE_WRAP_T, texture->flags & GLTEXF_WRAPT);
	if (state.maximumAnisotropy)
		gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, state.anisotropic_filter);
	gl.glActiveTexture(GL_TEXTURE0);
}

void DeleteTexture(glmiplevel_t *texture)
{
	if (!texture)
		return;
	// Without a context (graphics shut down) its names went with it.
	if (texture->downloaded && gl.glDeleteTextures)
	{
		const GLuint name = texture->downloaded;
		auto node = std::find_if(state.textures.begin(), state.textures.end(),
			[name](const TexNode &n) { return n.name == name; });
		// A texture uploaded by UpdateTexture alone has no node in the list, so its name is
		// deleted directly.
		if (node != state.textures.end())
			DropNode(node);
		else
			gl.glDeleteTextures(1, &name);
		// OpenGL may hand out a freed name again. If the cache still held it, SetTexture would
		// take the new texture for one already bound.
		if (state.tex_downloaded == name)
			state.tex_downloaded = 0;
	}
	texture->downloaded = 0;
}

void ClearMipMapCache()
{
	// Every record in the list loses its name here, so textures are uploaded again as they are
	// used. The placeholder is not in the list and survives.
	while (!state.textures.empty())
		DropNode(state.textures.begin());
	state.tex_downloaded = 0;
	state.textureBuffer.clear();
	state.textureBuffer.shrink_to_fit();
}

int32_t GetTextureUsed()
{
	std::size_t bytes = 0;
	for (const TexNode &node : state.textures)
		bytes += static_cast<std::size_t>(node.width) * node.height * SourceBytesPerPixel(node.format);
	// The sum is capped so that a very large total does not turn negative in the 32-bit result.
	return static_cast<int32_t>(std::min<std::size_t>(bytes, INT32_MAX));
}

void DrawPolygon(FSurfaceInfo *surface, FPolyVertex *vertices, uint32_t count, uint32_t flags)
{
	PreparePolygon(surface, vertices, flags);
	// A fan turns 4 corners into two triangles, so the corners have to go around a convex outline.
	// As lines, each pair of vertices is a separate one: 4 give two lines.
	gl.glDrawArrays((flags & POLY_WIREFRAME) ? GL_LINES : GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(count));
	if (flags & POLY_CLAMPT)
		SetWrap(GL_TEXTURE_WRAP_T, true);
	if (flags & POLY_WRAPS)
		SetWrap(GL_TEXTURE_WRAP_S, false);
	if (flags & POLY_WRAPT)
		SetWrap(GL_TEXTURE_WRAP_T, false);
}

void DrawIndexedTriangles(FSurfaceInfo *surface, FPolyVertex *vertices, uint32_t count, uint32_t flags,
	uint32_t *indices)
{
	PreparePolygon(surface, vertices, flags);
	// The count is that of the indices, three to a triangle, not that of the vertices.
	gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_INT, indices);
}

void Draw2DLine(F2DPoint *from, F2DPoint *to, RGBA_t colour)
{
	gl.glDisable(GL_TEXTURE_2D);
	gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	const float run = to->x - from->x;
	// A vertical line has no run to divide by, so its angle is set to a quarter turn directly.
	const float angle = std::fabs(run) > 1.1920929e-7f ? std::atan((to->y - from->y) / run)
													   : std::numbers::pi_v<float> / 2;
	// The line is drawn as a thin quad. On axes from -1 to 1, one over the screen size is half a
	// pixel, and moving both long edges out by that much gives a width of one pixel.
	const float dx = std::sin(angle) / static_cast<float>(state.screen_width);
	const float dy = std::cos(angle) / static_cast<float>(state.screen_height);
	const GLfloat points[12] = {from->x - dx, -(from->y + dy), 1, to->x - dx, -(to->y + dy), 1, to->x + dx,
		-(to->y - dy), 1, from->x + dx, -(from->y - dy), 1};
	const GLubyte rgba[4] = {colour.red, colour.green, colour.blue, colour.alpha};
	gl.glColor4ubv(rgba);
	gl.glVertexPointer(3, GL_FLOAT, 0, points);
	gl.glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
	gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
	gl.glEnable(GL_TEXTURE_2D);
}

void ReadRect(int x, int y, int width, int height, int stride, uint16_t *destination)
{
	if (width <= 0 || height <= 0 || !destination)
		return;
	// Rows are packed without padding. At a width of 5 a row has 15 bytes, and the default
	// alignment of 4 would make OpenGL write 16.
	gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
	const std::size_t row = static_cast<std::size_t>(width) * 3;
	if (static_cast<std::size_t>(stride) == row)
	{
		uint8_t *out = reinterpret_cast<uint8_t *>(destination);
		gl.glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, out);
		gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		std::vector<uint8_t> swap(row);
		// OpenGL delivers the bottom row first, so rows are swapped in pairs from the outside in.
		// With an odd height the middle row stays where it is.
		for (int top = 0, bottom = height - 1; top < bottom; top++, bottom--)
		{
			uint8_t *a = out + top * row, *b = out + bottom * row;
			std::memcpy(swap.data(), a, row);
			std::memcpy(a, b, row);
			std::memcpy(b, swap.data(), row);
		}
		return;
	}
	std::vector<uint8_t> rgb;
	try
	{
		rgb.resize(row * height);
	}
	catch (const std::bad_alloc &)
	{
		// Out of memory: the destination is left untouched.
		return;
	}
	gl.glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
	gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	for (int j = 0; j < height; j++)
	{
		// Reads the rows from the last to the first, which turns the picture upright without a
		// second pass.
		const uint8_t *in = rgb.data() + (height - 1 - j) * row;
		uint16_t *out = destination + static_cast<std::size_t>(j) * width;
		for (int i = 0; i < width; i++, in += 3)
			out[i] = static_cast<uint16_t>((in[0] >> 3) << 11 | (in[1] >> 2) << 5 | in[2] >> 3);
	}
}

void GClipRect(int left, int top, int right, int bottom, float nearclip)
{
	// OpenGL counts y from the bottom. On a screen 200 high, a rectangle from 0 to 100 starts at y
	// 100.
	gl.glViewport(left, state.screen_height - bottom, right - left, bottom - top);
	// Kept in the state because SetTransform builds its own projection later and needs the same
	// near plane.
	state.NEAR_CLIPPING_PLANE = nearclip;
	gl.glMatrixMode(GL_PROJECTION);
	gl.glLoadIdentity();
	Perspective(90.0f, 1.0f, state.NEAR_CLIPPING_PLANE, kFarClippingPlane);
	gl.glMatrixMode(GL_MODELVIEW);
	ReadBackMatrices();
}

void SetTransform(FViewTransform *transform)
{
	static float fov = 90.0f;
	bool shearing = false;
	gl.glMatrixMode(GL_MODELVIEW);
	gl.glLoadIdentity();
	if (transform)
	{
		float sx = transform->scalex, sy = transform->scaley;
		if (transform->mirror)
			sx = -sx;
		else if (transform->flip)
			sy = -sy;
		// OpenGL applies these to a vertex in reverse order: it is first moved to the viewer, then
		// turned by yaw, pitch and roll, and mirrored or scaled last. Changing the order of the
		// calls changes the view.
		gl.glScalef(sx, sy, -transform->scalez);
		if (transform->roll)
			gl.glRotatef(transform->rollangle, 0, 0, 1);
		gl.glRotatef(transform->anglex, 1, 0, 0);
		gl.glRotatef(transform->angley + 270.0f, 0, 1, 0);
		// The viewer's z goes to the second axis and y to the third, because height is the
		// renderer's y.
		gl.glTranslatef(-transform->x, -transform->z, -transform->y);
		state.split_projection = transform->splitprojection == 1;
		shearing = transform->shearing != 0;
		fov = transform->fovx;
	}
	else
	{
		gl.glScalef(1, 1, -1);
		fov = 90.0f;
	}
	gl.glMatrixMode(GL_PROJECTION);
	gl.glLoadIdentity();
	if (shearing)
	{
		// An aiming of 100 gives -1, which is half the height of the view. The shift is multiplied
		// in before the perspective, so it moves the finished picture evenly at every depth.
		float shear = 2 * transform->viewaiming / -200.0f;
		if (transform->flip)
			shear = -shear;
		gl.glTranslatef(0, shear, 0);
	}
	if (state.split_projection)
	{
		// Narrows the vertical angle for a view twice as wide as it is high. A field of 90 degrees
		// gives 2 * atan(0.8), about 77.3 degrees.
		const float half = fov * std::numbers::pi_v<float> / 360.0f;
		Perspective(2 * std::atan(0.8f * std::tan(half)) * 180.0f / std::numbers::pi_v<float>, 2.0f,
			state.NEAR_CLIPPING_PLANE, kFarClippingPlane);
	}
	else
		Perspective(fov, 1.0f, state.NEAR_CLIPPING_PLANE, kFarClippingPlane);
	gl.glMatrixMode(GL_MODELVIEW);
	ReadBackMatrices();
}

void SetSpecialState(int32_t id, int32_t value)
{
	switch (id)
	{
	case HWSTATE_MODELLIGHTING: state.model_lighting = value; break;
	case HWSTATE_SHADERS: Shader_SetOption(value); break;
	case HWSTATE_TEXTUREFILTER:
	{
		struct Filter
		{
			bool mag_nearest;
			GLint min;
			bool mipmap;
		};
		static constexpr Filter filters[] = {{true, GL_NEAREST, false}, {false, GL_LINEAR, false},
			{false, GL_LINEAR_MIPMAP_LINEAR, true}, {false, GL_NEAREST, false}, {true, GL_LINEAR, false},
			{true, GL_LINEAR_MIPMAP_LINEAR, true}};
		if (value >= 0 && value < static_cast<int32_t>(std::size(filters)))
		{
			state.mag_nearest = filters[value].mag_nearest;
			state.min_filter = filters[value].min;
			state.MipMap = filters[value].mipmap;
		}
		else
		{
			state.mag_nearest = false;
			state.min_filter = GL_NEAREST;
		}
		if (!gl.gluBuild2DMipmaps)
		{
			state.MipMap = false;
			state.min_filter = GL_LINEAR;
		}
		// Filters are set on a texture when it is uploaded, so a change reaches the existing ones
		// only by dropping them all and uploading them again.
		ClearMipMapCache();
		break;
	}
	case HWSTATE_ANISOTROPY:
		// A maximum of 0 means UpdateTexture does not set the filter at all, and the cached
		// textures can then stay.
		state.anisotropic_filter = std::min(value, state.maximumAnisotropy);
		if (state.maximumAnisotropy)
			ClearMipMapCache();
		break;
	default: break;
	}
}

} // namespace ogl
