// The OpenGL driver behind the legacy renderer's table: its operations, the
// entry points it binds and the state it keeps. Only the driver's own files
// and its tests include this; the renderer goes through hwdriver.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cstdint>
#include <list>
#include <vector>

#include "hardware/hw_drv.h"
#include "hardware/hw_glob.h"
#include "screen/v_video.h"

// clang-format off
// The OpenGL 1.1 functions the driver cannot do without.
#define YRVO_OGL_BASIC(X) \
	X(glClearColor) \
	X(glClear) \
	X(glColorMask) \
	X(glAlphaFunc) \
	X(glBlendFunc) \
	X(glCullFace) \
	X(glPolygonOffset) \
	X(glScissor) \
	X(glEnable) \
	X(glDisable) \
	X(glGetFloatv) \
	X(glGetIntegerv) \
	X(glGetString) \
	X(glClearDepth) \
	X(glDepthFunc) \
	X(glDepthMask) \
	X(glDepthRange) \
	X(glMatrixMode) \
	X(glViewport) \
	X(glPushMatrix) \
	X(glPopMatrix) \
	X(glLoadIdentity) \
	X(glMultMatrixf) \
	X(glRotatef) \
	X(glScalef) \
	X(glTranslatef) \
	X(glColor4ubv) \
	X(glVertexPointer) \
	X(glNormalPointer) \
	X(glTexCoordPointer) \
	X(glColorPointer) \
	X(glDrawArrays) \
	X(glDrawElements) \
	X(glEnableClientState) \
	X(glDisableClientState) \
	X(glShadeModel) \
	X(glLightfv) \
	X(glLightModelfv) \
	X(glMaterialfv) \
	X(glMateriali) \
	X(glPixelStorei) \
	X(glReadPixels) \
	X(glTexEnvi) \
	X(glTexParameteri) \
	X(glTexImage2D) \
	X(glTexSubImage2D) \
	X(glGenTextures) \
	X(glDeleteTextures) \
	X(glBindTexture) \
	X(glCopyTexImage2D) \
	X(glCopyTexSubImage2D)

// Later entry points, bound once a context exists.
#define YRVO_OGL_LATER(X) \
	X(glActiveTexture) \
	X(glMultiTexCoord2f) \
	X(glClientActiveTexture) \
	X(glMultiTexCoord2fv) \
	X(glGenBuffers) \
	X(glBindBuffer) \
	X(glBufferData) \
	X(glDeleteBuffers) \
	X(glBlendEquation) \
	X(glCreateShader) \
	X(glShaderSource) \
	X(glCompileShader) \
	X(glGetShaderiv) \
	X(glGetShaderInfoLog) \
	X(glDeleteShader) \
	X(glCreateProgram) \
	X(glDeleteProgram) \
	X(glAttachShader) \
	X(glLinkProgram) \
	X(glGetProgramiv) \
	X(glUseProgram) \
	X(glUniform1i) \
	X(glUniform1f) \
	X(glUniform2f) \
	X(glUniform3f) \
	X(glUniform4f) \
	X(glUniform1fv) \
	X(glUniform2fv) \
	X(glUniform3fv) \
	X(glGetUniformLocation)
// clang-format on

namespace ogl
{

// The table's operations, under the names hwSym gives out.
#define YRVO_OGL_DECLARE(slot, name, result, params) result name params;
YRVO_HW_OPERATIONS(YRVO_OGL_DECLARE)
#undef YRVO_OGL_DECLARE

struct Functions
{
#define YRVO_OGL_MEMBER(name) decltype(&::name) name = nullptr;
	YRVO_OGL_BASIC(YRVO_OGL_MEMBER)
	YRVO_OGL_LATER(YRVO_OGL_MEMBER)
#undef YRVO_OGL_MEMBER
	decltype(&::gluBuild2DMipmaps) gluBuild2DMipmaps = nullptr;
};
extern Functions gl;

// One uploaded texture, in the order of upload.
struct TexNode
{
	int width = 0, height = 0;
	GLuint name = 0;
	uint32_t format = 0;
	glmiplevel_t *record = nullptr;
};

// The screen-sized textures copied from the frame.
struct ScreenTextures
{
	GLuint screen = 0, wipestart = 0, wipeend = 0, final = 0;
};

struct DriverState
{
	uint64_t CurrentPolyFlags = 0xFFFFFFFF;
	GLuint tex_downloaded = 0;
	GLuint NOTEXTURE_NUM = 0;
	std::list<TexNode> textures;
	std::vector<uint8_t> textureBuffer;
	GLint min_filter = GL_LINEAR;
	bool mag_nearest = false;
	bool MipMap = false;
	int anisotropic_filter = 0;
	int maximumAnisotropy = 0;
	GLint textureformatGL = GL_RGBA;
	RGBA_t myPaletteData[256] = {};
	int screen_width = 0, screen_height = 0;
	float NEAR_CLIPPING_PLANE = 0.9f;
	GLint viewport[4] = {};
	GLfloat projMatrix[16] = {}, modelMatrix[16] = {};
	int model_lighting = 0;
	bool split_projection = false;
	float poly_color[4] = {1, 1, 1, 1}, tint_color[4] = {1, 1, 1, 1}, fade_color[4] = {1, 1, 1, 1};
	ScreenTextures screentex;
	// The OpenGL and GLU libraries were loaded; the context's strings were read.
	bool libraries_loaded = false;
	bool strings_read = false;
	int last_vidwait = -1;
};
DriverState &State();

// How entry points are found: the window's OpenGL loader; tests stand a
// lookup of their own in.
using ProcLookup = void *(*)(const char *name);
void SetProcLookup(ProcLookup lookup);
// An entry point through the lookup (no GLU names).
void *LookUpProc(const char *name);
// An entry point by name ("glu" names from the GLU library).
void *GetGLFunc(const char *name);

// Binds the basic functions: false, naming the first, when one is missing.
bool SetupGLfunc();
// Binds the later functions (the context must be current).
void SetupGLFunc4();
// Whether extension appears as a whole word in the blank-separated list.
bool isExtAvailable(const char *extension, const char *list);

// The record's pixels as RGBA bytes (its own for GLTEX_RGBA, else the
// conversion buffer's); nullptr for a bad format.
const uint8_t *ConvertTexture(glmiplevel_t &texture);

void SetModelView(int width, int height);
void SetStates();
// Forgets every OpenGL name (the context is gone) and the loaded libraries.
void ResetState();

// The screen texture size for the surface width: 512, 1024 or 2048.
int ScreenTextureSize(int width);
// The frame's extents in a window of that size, the rest left to bars.
void LetterboxExtents(int screen_width, int screen_height, int width, int height, float &x, float &y);

// How far a model is drawn from its frame toward the next: (duration - tics) / duration, within 0 and 1.
float ModelLerpFactor(float duration, float tics);
// The models' vertex buffers belong to a context that is gone: each model
// makes its buffers again when it is next drawn. The interpolation buffers
// are freed.
void ResetModelBuffers();

// Shader programs.
void Shader_SetUniforms(FSurfaceInfo *surface, const float *poly, const float *tint, const float *fade);
void Shader_SetOption(int32_t value);
// Drops the programs and custom texts (the context is gone).
void Shader_Reset();
// The program number the current record stands for, -1 for none; its OpenGL program.
int32_t Shader_CurrentNumber();
GLuint Shader_CurrentProgram();
// The stored custom source text of a number and stage, or nullptr.
const char *Shader_CustomText(int32_t number, bool fragment);
// The built-in source of a program number and stage.
const char *Shader_BuiltinText(int32_t number, bool fragment);
// The stored value of a SetShaderInfo id.
float Shader_InfoValue(int32_t id);

} // namespace ogl
