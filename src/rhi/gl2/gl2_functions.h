// The OpenGL entry points the OpenGL 2 device calls, loaded by name when the
// device is made; the program links no OpenGL library.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

// Every function the device calls, in alphabetical order.
#define YRVO_GL2_FUNCTIONS(X) \
	X(glActiveTexture) \
	X(glAttachShader) \
	X(glBindBuffer) \
	X(glBindFramebuffer) \
	X(glBindRenderbuffer) \
	X(glBindTexture) \
	X(glBlendColor) \
	X(glBlendEquationSeparate) \
	X(glBlendFuncSeparate) \
	X(glBufferData) \
	X(glBufferSubData) \
	X(glClear) \
	X(glClearColor) \
	X(glClearDepth) \
	X(glClearStencil) \
	X(glColorMask) \
	X(glCompileShader) \
	X(glCopyTexSubImage2D) \
	X(glCreateProgram) \
	X(glCreateShader) \
	X(glCullFace) \
	X(glDeleteBuffers) \
	X(glDeleteFramebuffers) \
	X(glDeleteProgram) \
	X(glDeleteRenderbuffers) \
	X(glDeleteShader) \
	X(glDeleteTextures) \
	X(glDepthFunc) \
	X(glDepthMask) \
	X(glDisable) \
	X(glDisableVertexAttribArray) \
	X(glDrawArrays) \
	X(glDrawElements) \
	X(glEnable) \
	X(glEnableVertexAttribArray) \
	X(glFlush) \
	X(glFramebufferRenderbuffer) \
	X(glFramebufferTexture2D) \
	X(glFrontFace) \
	X(glGenBuffers) \
	X(glGenFramebuffers) \
	X(glGenRenderbuffers) \
	X(glGenTextures) \
	X(glGetActiveAttrib) \
	X(glGetActiveUniform) \
	X(glGetAttribLocation) \
	X(glGetProgramInfoLog) \
	X(glGetProgramiv) \
	X(glGetShaderInfoLog) \
	X(glGetShaderiv) \
	X(glGetUniformLocation) \
	X(glLinkProgram) \
	X(glReadBuffer) \
	X(glReadPixels) \
	X(glRenderbufferStorage) \
	X(glScissor) \
	X(glShaderSource) \
	X(glStencilFuncSeparate) \
	X(glStencilMask) \
	X(glStencilMaskSeparate) \
	X(glTexImage2D) \
	X(glTexParameteri) \
	X(glTexSubImage2D) \
	X(glUniform1f) \
	X(glUniform1i) \
	X(glUniform2f) \
	X(glUniform2i) \
	X(glUniform3f) \
	X(glUniform3i) \
	X(glUniform4f) \
	X(glUniform4i) \
	X(glUniformMatrix2fv) \
	X(glUniformMatrix3fv) \
	X(glUniformMatrix4fv) \
	X(glUseProgram) \
	X(glVertexAttribPointer) \
	X(glViewport)

namespace yrvo::rhi
{

// Pointers of the prototypes' own types; the prototypes are only declared.
struct Gl2Functions
{
#define YRVO_GL2_MEMBER(name) decltype(&::name) name = nullptr;
	YRVO_GL2_FUNCTIONS(YRVO_GL2_MEMBER)
#undef YRVO_GL2_MEMBER
};

} // namespace yrvo::rhi
