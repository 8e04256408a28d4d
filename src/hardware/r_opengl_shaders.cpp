// The driver's GLSL programs: the built-in ten, the replacements add-ons
// supply, the choice per polygon and the uniforms fed from its surface.
#include "hardware/r_opengl.h"

#include <array>
#include <cstring>
#include <string>

#include "console/console.h"
#include "hardware/hw_main.h"

namespace ogl
{

namespace
{

// The uniforms every program may have, in record order.
constexpr const char *kUniformNames[] = {"tex", "brightmap", "poly_color", "tint_color", "fade_color", "lighting",
	"fade_start", "fade_end", "light_dir", "light_contrast", "light_backlight", "leveltime", "light_scale"};
// These index kUniformNames as well as a program's locations and values, so both lists must change
// together. The assertion below compares only their lengths, not their order.
enum Uniform
{
	U_TEX,
	U_BRIGHTMAP,
	U_POLY_COLOR,
	U_TINT_COLOR,
	U_FADE_COLOR,
	U_LIGHTING,
	U_FADE_START,
	U_FADE_END,
	U_LIGHT_DIR,
	U_LIGHT_CONTRAST,
	U_LIGHT_BACKLIGHT,
	U_LEVELTIME,
	U_LIGHT_SCALE,
	U_COUNT,
};
static_assert(std::size(kUniformNames) == U_COUNT);

// A compiled program with its uniform locations and what was last sent to them. Program 0 means
// that none was built.
struct Program
{
	GLuint program = 0;
	// Filled after linking; -1 marks a uniform the program doesn't use.
	GLint uniforms[U_COUNT] = {};
	// The values last given to the program: a uniform set again to the same
	// value is not sent, so runs of alike polygons keep the driver's constants.
	float values[U_COUNT][4] = {};
	// Tells a value that was sent from the zeros the array starts with.
	bool known[U_COUNT] = {};
};

struct ShaderState
{
	Program builtin[HWR_MAXSHADERS];
	Program custom[HWR_MAXSHADERS];
	std::string customtext[HWR_MAXSHADERS][2]; // vertex, fragment; empty when none
	bool hascustom[HWR_MAXSHADERS][2] = {};
	// Points into builtin or custom above, or is null when nothing is chosen.
	Program *current = nullptr;
	int32_t number = -1;
	// The program last bound through this state, with 0 for none.
	GLuint lastprogram = 0;
	// Set when the choice changes; the binding itself waits for Shader_SetUniforms.
	bool changed = false;
	int32_t option = SHADERS_OFF;
	bool enabled = false;
	int32_t leveltime = 0;
	float light[3] = {};
	int32_t contrast = 0, backlight = 0;
	int32_t lightscale = kFullViewLightScale;
};
ShaderState shaders;

// Transforms as the fixed pipeline would and writes gl_ClipVertex, so that user clip planes still
// work. DEPTH_OFFSET draws nearer in depth by an amount that shrinks with distance: 1 at a clip z
// of 80, 0.1 at 800.
constexpr const char *kPlainVertex = R"(#version 120
void main()
{
	gl_Position = gl_ProjectionMatrix * gl_ModelViewMatrix * gl_Vertex;
	gl_FrontColor = gl_Color;
	gl_TexCoord[0].xy = gl_MultiTexCoord0.xy;
	gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;
#ifdef DEPTH_OFFSET
	gl_Position.z -= 80.0 / gl_Position.z;
#endif
}
)";

// Lights each vertex by the angle between its normal and light_dir. With lighting 200, contrast
// less backlight 20 and a dot product of -1, extra is 15.7 and the light 200 + 39.2 = 239.2,
// passed on as 0.94. A zero light_dir, which Shader_SetUniforms sends for surfaces that are not
// directional, leaves the plain light level.
constexpr const char *kLitVertex = R"(#version 120
uniform float lighting;
uniform vec3 light_dir;
uniform float light_contrast;
uniform float light_backlight;
void main()
{
	gl_Position = gl_ProjectionMatrix * gl_ModelViewMatrix * gl_Vertex;
	float light = lighting;
	if (length(light_dir) > 0.000001)
	{
		mat4 m4 = gl_ProjectionMatrix * gl_ModelViewMatrix;
		mat3 m3 = mat3(m4[0].xyz, m4[1].xyz, m4[2].xyz);
		float extra = -dot(normalize(gl_Normal * m3), normalize(light_dir)) * (light_contrast - light_backlight) *
			lighting / 255.0;
		light += extra * 2.5;
	}
	light = clamp(light / 255.0, 0.0, 1.0);
	gl_FrontColor = vec4(light, light, light, 1.0);
	gl_TexCoord[0].xy = gl_MultiTexCoord0.xy;
	gl_ClipVertex = gl_ModelViewMatrix * gl_Vertex;
}
)";

// The software renderer's light tables: light level, 32 rows of distance
// darkening, colormap tint, fog and brightmaps.
constexpr const char *kLitFragmentBody = R"(
uniform sampler2D tex;
uniform sampler2D brightmap;
uniform vec4 poly_color;
uniform vec4 tint_color;
uniform vec4 fade_color;
uniform float lighting;
uniform float fade_start;
uniform float fade_end;
uniform float leveltime;
uniform float light_scale;

// The software mode's light row (0 full colour, 31 darkest) of a light level:
// walls and sprites by their scale, light_scale / distance steps (the view's
// centre column in 16ths of the 640-wide measure), the nearest 47, as its
// columns are lit; floors and ceilings by their depth in steps of 16.
float darkness_of(float final_lighting)
{
	float z = gl_FragCoord.z / gl_FragCoord.w;
	float start = (31.0 - clamp(floor(final_lighting / 8.0), 0.0, 31.0)) * 2.0;
#ifdef SCALE_LIGHT
	float index = min(floor(light_scale / max(z, 1.0)), 47.0);
#else
	float index = floor(160.0 / (clamp(floor(z / 16.0), 0.0, 127.0) + 1.0));
#endif
	float darkness = clamp(start - floor(index / 2.0), 0.0, 31.0) / 32.0;
	if (fade_start > 0.0 || fade_end < 31.0)
	{
		float fs = fade_start / 31.0;
		float fe = fade_end / 31.0;
		darkness = clamp((darkness - fs) / (fe - fs), 0.0, 1.0);
	}
	return darkness;
}

void main()
{
#ifdef FOG
	vec4 texel = gl_Color;
	vec4 base = gl_Color;
	float bright = 0.0;
#else
	vec2 coord = gl_TexCoord[0].xy;
#ifdef WATER
	float wz = gl_FragCoord.z / gl_FragCoord.w;
	float a = -3.14159 * (wz / 2.0 * 0.025) + leveltime * 2.0;
	coord = vec2(coord.x - sin(a) * 0.025, coord.y - cos(a) * 0.025);
#endif
	vec4 texel = texture2D(tex, coord);
	vec4 base = texel * poly_color;
	float bright = floor(texture2D(brightmap, gl_TexCoord[0].xy).r);
#endif
	vec4 final_color = base;
#ifdef VERTEX_LIGHT
	float base_lighting = gl_Color.r * 255.0;
#else
	float base_lighting = lighting;
#endif
	float final_lighting = base_lighting + (255.0 - base_lighting) * bright;
	float t = bright > 0.0 ? 0.0 : tint_color.a;
	if (t > 0.0)
	{
		float b = length(base.rgb);
		float strength = sqrt(9.0 * t);
		final_color.rgb = clamp(b * tint_color.rgb * strength + base.rgb * (1.0 - strength), 0.0, 1.0);
	}
	// Toward the fade colour by the row's share, as the light tables blend
	// each colour; the default fade's density (25) gives nearly the share itself.
	float share = clamp(darkness_of(final_lighting) * fade_color.a * 10.0, 0.0, 1.0);
	final_color.rgb = mix(final_color.rgb, fade_color.rgb, share);
#ifndef FOG
	final_color.a = texel.a * poly_color.a;
#endif
	gl_FragColor = final_color;
}
)";

// Texture times polygon colour, with no light, tint or fade.
constexpr const char *kDefaultFragment = R"(#version 120
uniform sampler2D tex;
uniform vec4 poly_color;
void main()
{
	gl_FragColor = texture2D(tex, gl_TexCoord[0].xy) * poly_color;
}
)";

// Also multiplies by gl_Color, which carries the dome's vertex colours from RenderSkyDome.
constexpr const char *kSkyFragment = R"(#version 120
uniform sampler2D tex;
uniform vec4 poly_color;
void main()
{
	gl_FragColor = texture2D(tex, gl_TexCoord[0].xy) * gl_Color * poly_color;
}
)";

// Puts the define right after the first line, because GLSL wants #version ahead of everything but
// comments and blanks. A null define returns the text unchanged.
std::string WithDefine(const char *text, const char *define)
{
	std::string source = text;
	const std::size_t line = source.find('\n') + 1;
	if (define)
		source.insert(line, std::string("#define ") + define + "\n");
	return source;
}

// The variants share one body, and the define selects among its branches. Without SCALE_LIGHT,
// light 128 at z 320 works out as start (31 - 16) * 2 = 30, index floor(160 / 21) = 7, and
// darkness (30 - 3) / 32 = 0.84. Brighter or nearer means less darkness.
std::string LitFragment(const char *define)
{
	return WithDefine((std::string("#version 120\n") + kLitFragmentBody).c_str(), define);
}

// Vertex and fragment text for each target, indexed by shader number, so the rows must keep the
// order of the target constants. Built once on first use and kept, which lets Shader_BuiltinText
// hand out pointers into it.
const std::array<std::array<std::string, 2>, NUMSHADERTARGETS> &BuiltinSources()
{
	static const std::array<std::array<std::string, 2>, NUMSHADERTARGETS> sources = {{
		{kPlainVertex, kDefaultFragment},
		{kPlainVertex, LitFragment(nullptr)},
		{kPlainVertex, LitFragment("SCALE_LIGHT")},
		{kPlainVertex, LitFragment("SCALE_LIGHT")},
		{WithDefine(kPlainVertex, "DEPTH_OFFSET"), LitFragment("SCALE_LIGHT")},
		{kPlainVertex, LitFragment(nullptr)},
		{kLitVertex, LitFragment("VERTEX_LIGHT")},
		{kPlainVertex, LitFragment("WATER")},
		{kPlainVertex, LitFragment("FOG")},
		{kPlainVertex, kSkyFragment},
	}};
	return sources;
}

// One entry point answers for all the shader functions. The callers that might run without them
// ask here first.
bool HasShaders()
{
	return gl.glUseProgram != nullptr;
}

// Returns a compiled shader that the caller must delete, or 0 after reporting the failure with the
// compiler's log.
GLuint CompileStage(GLenum type, const char *text, int32_t number)
{
	const bool fragment = type == GL_FRAGMENT_SHADER;
	GLuint shader = gl.glCreateShader(type);
	if (!shader)
	{
		CONS_Alert(ALERT_ERROR, "Shader_CompileProgram: Error creating %s shader %s\n",
			fragment ? "fragment" : "vertex", HWR_GetShaderName(number));
		return 0;
	}
	gl.glShaderSource(shader, 1, &text, nullptr);
	gl.glCompileShader(shader);
	GLint ok = GL_FALSE;
	gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
	if (ok)
		return shader;
	GLint length = 0;
	gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
	// At least one character, so there is a buffer even when the log length is reported as 0.
	std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
	gl.glGetShaderInfoLog(shader, length, nullptr, log.data());
	CONS_Alert(ALERT_ERROR, "Shader_CompileProgram: %s (%s)\n%s",
		fragment ? "Error compiling fragment shader" : "Error compiling vertex shader", HWR_GetShaderName(number),
		log.c_str());
	gl.glDeleteShader(shader);
	return 0;
}

// Fills the record only when everything succeeds; otherwise its program stays 0. It overwrites the
// record without deleting an old program, so DeleteProgram has to come first.
bool CompileProgram(Program &record, int32_t number, const char *vertex, const char *fragment)
{
	record = Program{};
	const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, number);
	if (!vs)
		return false;
	const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragment, number);
	if (!fs)
	{
		gl.glDeleteShader(vs);
		return false;
	}
	const GLuint program = gl.glCreateProgram();
	gl.glAttachShader(program, vs);
	gl.glAttachShader(program, fs);
	gl.glLinkProgram(program);
	// Attached shaders are only marked here; OpenGL frees them together with the program.
	gl.glDeleteShader(vs);
	gl.glDeleteShader(fs);
	GLint ok = GL_FALSE;
	gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
	if (!ok)
	{
		gl.glDeleteProgram(program);
		CONS_Alert(ALERT_ERROR, "Shader_CompileProgram: Error linking shader program %s\n", HWR_GetShaderName(number));
		return false;
	}
	record.program = program;
	for (int u = 0; u < U_COUNT; u++)
		record.uniforms[u] = gl.glGetUniformLocation(program, kUniformNames[u]);
	return true;
}

void DeleteProgram(Program &record)
{
	if (record.program)
		gl.glDeleteProgram(record.program);
	record = Program{};
}

// Whether the uniform is in the program and differs from what it last got; records the new value.
bool Changes(Program &record, Uniform u, const float (&value)[4])
{
	if (record.uniforms[u] == -1)
		return false;
	// Compares bytes, not numbers: 0.0 and -0.0 count as different, which costs one extra send.
	if (record.known[u] && std::memcmp(record.values[u], value, sizeof value) == 0)
		return false;
	// Recorded before it is sent, so a caller that gets true must send the value. The record's
	// program must be the bound one, because glUniform calls act on that.
	std::memcpy(record.values[u], value, sizeof value);
	record.known[u] = true;
	return true;
}

// A null colour counts as opaque white.
void SetColour(Program &record, Uniform u, const float *colour)
{
	static constexpr float kDefault[4] = {1, 1, 1, 1};
	const float *c = colour ? colour : kDefault;
	if (Changes(record, u, {c[0], c[1], c[2], c[3]}))
		gl.glUniform4f(record.uniforms[u], c[0], c[1], c[2], c[3]);
}

// The fourth value is filler that lets vectors share the four-wide comparison.
void SetVector(Program &record, Uniform u, float x, float y, float z)
{
	if (Changes(record, u, {x, y, z, 0}))
		gl.glUniform3f(record.uniforms[u], x, y, z);
}

void SetFloat(Program &record, Uniform u, float value)
{
	if (Changes(record, u, {value, 0, 0, 0}))
		gl.glUniform1f(record.uniforms[u], value);
}

// Samplers accept only integer uniforms, hence a setter of its own.
void SetUnit(Program &record, Uniform u, int unit)
{
	if (Changes(record, u, {static_cast<float>(unit), 0, 0, 0}))
		gl.glUniform1i(record.uniforms[u], unit);
}
} // namespace

// Rebuilds the built-in programs and any replacements. False means there is no shader support; a
// single program that fails is reported and left at 0, and the result is still true.
bool CompileShaders()
{
	if (!HasShaders())
		return false;
	const auto &sources = BuiltinSources();
	// A program being deleted may be the current one: none is current afterwards.
	UnSetShader();
	DeleteProgram(shaders.builtin[0]);
	// Number 0 is compiled apart from the loop because it takes no replacement; LoadCustomShader
	// refuses that number too.
	CompileProgram(shaders.builtin[0], 0, sources[0][0].c_str(), sources[0][1].c_str());
	for (int32_t number = 1; number < NUMSHADERTARGETS; number++)
	{
		DeleteProgram(shaders.builtin[number]);
		DeleteProgram(shaders.custom[number]);
		CompileProgram(shaders.builtin[number], number, sources[number][0].c_str(), sources[number][1].c_str());
		const bool *has = shaders.hascustom[number];
		if (!has[0] && !has[1])
			continue;
		// A replacement may supply just one stage, in which case the other comes from the built-in
		// text.
		const char *vertex = has[0] ? shaders.customtext[number][0].c_str() : sources[number][0].c_str();
		const char *fragment = has[1] ? shaders.customtext[number][1].c_str() : sources[number][1].c_str();
		// After a failure the custom program is 0, and SetShader falls back to the built-in one.
		if (!CompileProgram(shaders.custom[number], number, vertex, fragment))
			CONS_Alert(ALERT_WARNING, "CompileShaders: Could not compile custom shader program for %s\n",
				HWR_GetShaderName(number));
	}
	return true;
}

// Forgets the replacement texts only. Programs already compiled from them remain until
// CompileShaders runs again.
void CleanShaders()
{
	for (int32_t number = 1; number < HWR_MAXSHADERS; number++)
		for (int stage = 0; stage < 2; stage++)
		{
			shaders.customtext[number][stage].clear();
			shaders.customtext[number][stage].shrink_to_fit();
			shaders.hascustom[number][stage] = false;
		}
}

// Chooses the program for the polygons that follow, and -1 chooses none. A newly chosen program is
// bound later, by Shader_SetUniforms, so changing back and forth between draws costs no binding.
void SetShader(int32_t number)
{
	if (number == -1 || shaders.option == SHADERS_OFF)
	{
		if (number == -1)
			UnSetShader();
		else if (shaders.lastprogram && HasShaders())
		{
			// Programs were turned off: the one still bound must not go on drawing.
			gl.glUseProgram(0);
			shaders.lastprogram = 0;
		}
		shaders.enabled = false;
		return;
	}
	if (number < 0 || number >= HWR_MAXSHADERS)
	{
		UnSetShader();
		return;
	}
	// Models have a separate program when model lighting is on, so the stored number can differ
	// from the one asked for.
	if (number == SHADER_MODEL && State().model_lighting)
		number = SHADER_MODEL_LIGHTING;
	if (!shaders.current || number != shaders.number)
	{
		Program &custom = shaders.custom[number];
		// A replacement wins when it compiled and the option allows it.
		shaders.current = custom.program && shaders.option != SHADERS_BUILTINONLY ? &custom : &shaders.builtin[number];
		shaders.number = number;
		shaders.changed = true;
	}
	// Something else may have been bound or unbound since the same number was last chosen.
	if (shaders.current->program != shaders.lastprogram)
		shaders.changed = true;
	shaders.enabled = shaders.current->program != 0;
}

void UnSetShader()
{
	shaders.current = nullptr;
	shaders.number = -1;
	// Makes the next use bind its program again, even if it is the same one as before.
	shaders.lastprogram = 0;
	if (HasShaders())
		gl.glUseProgram(0);
	shaders.enabled = false;
}

// Stores values for later; they reach a program at its next Shader_SetUniforms. Unknown ids are
// ignored.
void SetShaderInfo(int32_t id, int32_t value)
{
	switch (id)
	{
	case SHADERINFO_LEVELTIME: shaders.leveltime = value; break;
	case SHADERINFO_LIGHT_X:
	case SHADERINFO_LIGHT_Y:
	// The direction arrives in 16.16 fixed point: 32768 becomes 0.5. The three ids must be
	// consecutive, since their difference is the index.
	case SHADERINFO_LIGHT_Z: shaders.light[id - SHADERINFO_LIGHT_X] = static_cast<float>(value) / 65536.0f; break;
	case SHADERINFO_LIGHT_CONTRAST: shaders.contrast = value; break;
	case SHADERINFO_LIGHT_BACKLIGHT: shaders.backlight = value; break;
	case SHADERINFO_LIGHT_SCALE: shaders.lightscale = value; break;
	default: break;
	}
}

// Keeps a copy of the text, which takes effect when CompileShaders next runs. Loading the same
// number and stage again replaces the earlier text.
void LoadCustomShader(int32_t number, const char *text, std::size_t length, bool fragment)
{
	if (!HasShaders())
		return;
	// Add-on input: a bad number or no text is refused, not fatal.
	if (number < 1 || number >= HWR_MAXSHADERS)
	{
		CONS_Alert(ALERT_WARNING, "LoadCustomShader: cannot load shader %d (min 1, max %d)\n", number,
			HWR_MAXSHADERS - 1);
		return;
	}
	if (!text)
	{
		CONS_Alert(ALERT_WARNING, "LoadCustomShader: empty shader\n");
		return;
	}
	const int stage = fragment ? 1 : 0;
	// Stops at the length or at the first zero byte, whichever comes first, so the text needs no
	// terminator.
	shaders.customtext[number][stage].assign(text, strnlen(text, length));
	shaders.hascustom[number][stage] = true;
}

// Binds the chosen program if necessary and sends it the surface's values, so it must run after
// SetShader and before the draw. Without an enabled program it does nothing. A null surface is
// drawn at full light.
void Shader_SetUniforms(FSurfaceInfo *surface, const float *poly, const float *tint, const float *fade)
{
	if (!shaders.enabled || !shaders.current || !HasShaders())
		return;
	Program &record = *shaders.current;
	if (!record.program)
	{
		gl.glUseProgram(0);
		shaders.lastprogram = 0;
		return;
	}
	// Binding has to come before the setters below, which act on the bound program.
	if (shaders.changed || record.program != shaders.lastprogram)
	{
		gl.glUseProgram(record.program);
		shaders.lastprogram = record.program;
		shaders.changed = false;
	}
	// The texture is read from unit 0 and the brightmap from unit 1.
	SetUnit(record, U_TEX, 0);
	SetUnit(record, U_BRIGHTMAP, 1);
	SetColour(record, U_POLY_COLOR, poly);
	SetColour(record, U_TINT_COLOR, tint);
	SetColour(record, U_FADE_COLOR, fade);
	const bool directional = surface && surface->directional;
	SetFloat(record, U_LIGHTING, surface ? static_cast<float>(surface->light_level) : 255.0f);
	SetFloat(record, U_FADE_START, surface ? static_cast<float>(surface->fade_start) : 0.0f);
	// The range 0 to 31 is the one for which the fragment program leaves its darkness unscaled.
	SetFloat(record, U_FADE_END, surface ? static_cast<float>(surface->fade_end) : 31.0f);
	const float *d = shaders.light;
	if (directional)
		SetVector(record, U_LIGHT_DIR, d[0], d[1], d[2]);
	else
		SetVector(record, U_LIGHT_DIR, 0, 0, 0);
	SetFloat(record, U_LIGHT_CONTRAST, directional ? static_cast<float>(shaders.contrast) : 0.0f);
	SetFloat(record, U_LIGHT_BACKLIGHT, directional ? static_cast<float>(shaders.backlight) : 0.0f);
	// Divided by 35, so a level time of 70 is sent as 2.0.
	SetFloat(record, U_LEVELTIME, static_cast<float>(shaders.leveltime) / 35.0f);
	SetFloat(record, U_LIGHT_SCALE, static_cast<float>(shaders.lightscale));
}

// Only stored; the next SetShader acts on it.
void Shader_SetOption(int32_t value)
{
	shaders.option = value;
}

// Forgets programs, replacement texts and settings without deleting anything in OpenGL. This suits
// a context that is gone, whose program names mean nothing any more.
void Shader_Reset()
{
	shaders = ShaderState{};
}

int32_t Shader_CurrentNumber()
{
	return shaders.current ? shaders.number : -1;
}

// Gives 0 when shaders are disabled, even if a choice is still remembered. DrawModel uses that to
// decide on fixed lighting.
GLuint Shader_CurrentProgram()
{
	return shaders.enabled && shaders.current ? shaders.current->program : 0;
}

// Null when that stage has no replacement. The pointer holds only until the text is loaded again,
// cleaned or reset.
const char *Shader_CustomText(int32_t number, bool fragment)
{
	if (number < 0 || number >= HWR_MAXSHADERS || !shaders.hascustom[number][fragment ? 1 : 0])
		return nullptr;
	return shaders.customtext[number][fragment ? 1 : 0].c_str();
}

const char *Shader_BuiltinText(int32_t number, bool fragment)
{
	if (number < 0 || number >= NUMSHADERTARGETS)
		return nullptr;
	return BuiltinSources()[static_cast<std::size_t>(number)][fragment ? 1 : 0].c_str();
}

// Reads back what SetShaderInfo stored. The light direction comes back already converted, so 65536
// returns as 1.0; unknown ids give 0.
float Shader_InfoValue(int32_t id)
{
	switch (id)
	{
	case SHADERINFO_LEVELTIME: return static_cast<float>(shaders.leveltime);
	case SHADERINFO_LIGHT_X:
	case SHADERINFO_LIGHT_Y:
	case SHADERINFO_LIGHT_Z: return shaders.light[id - SHADERINFO_LIGHT_X];
	case SHADERINFO_LIGHT_CONTRAST: return static_cast<float>(shaders.contrast);
	case SHADERINFO_LIGHT_BACKLIGHT: return static_cast<float>(shaders.backlight);
	case SHADERINFO_LIGHT_SCALE: return static_cast<float>(shaders.lightscale);
	default: return 0.0f;
	}
}

} // namespace ogl
