// Whole-screen work of the driver: the sky dome, the four screen textures,
// wipes, the post-image grid and the letterboxed final image.
#include "hardware/r_opengl.h"

namespace ogl
{

namespace
{

// Draws and captures whole-screen images, and draws the sky dome from its own vertex buffer.
// CopyFrameInto captures the frame into a square texture kept in the driver state, and
// DrawScreenQuad shows the part of such a texture that the frame fills. A wipe needs both its
// start and end captured before DoScreenWipe mixes them. The functions that bind a screen texture
// last record it in tex_downloaded, which DoScreenWipe in turn reads to find its mask.
// FlushScreenTextures drops the textures, and the next capture makes them anew.
const float kWhite[4] = {1, 1, 1, 1};
const GLubyte kWhiteBytes[4] = {255, 255, 255, 255};

// The frame's far corner in the screen textures.
void FrameCorner(float &w, float &h)
{
	// A 1280x720 frame sits in a 2048 texture, so its corner is at 0.625, 0.3515625.
	const DriverState &s = State();
	const float size = static_cast<float>(ScreenTextureSize(s.screen_width));
	w = static_cast<float>(s.screen_width) / size;
	h = static_cast<float>(s.screen_height) / size;
}

// Extents of 1 span -1 to 1; smaller ones leave borders. Vertices and coordinates run in the same
// order from the lower left corner. They are local arrays, which works because glDrawArrays reads
// them before it returns, and no vertex buffer may be bound.
void DrawScreenQuad(float xextent, float yextent)
{
	float w, h;
	FrameCorner(w, h);
	const GLfloat vertices[12] = {-xextent, -yextent, 1, -xextent, yextent, 1, xextent, yextent, 1, xextent, -yextent,
		1};
	const GLfloat coords[8] = {0, 0, 0, h, w, h, w, 0};
	gl.glColor4ubv(kWhiteBytes);
	gl.glVertexPointer(3, GL_FLOAT, 0, vertices);
	gl.glTexCoordPointer(2, GL_FLOAT, 0, coords);
	gl.glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
}

// Copies the S x S block at the frame's origin into the texture, making it first.
void CopyFrameInto(GLuint &texture)
{
	const GLsizei size = ScreenTextureSize(State().screen_width);
	if (!texture)
	{
		gl.glGenTextures(1, &texture);
		gl.glBindTexture(GL_TEXTURE_2D, texture);
		gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
		gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
		gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
		gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
		// A driver that doesn't know GL_CLAMP_TO_EDGE rejects these two calls and keeps the
		// GL_CLAMP set just above.
		gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
		gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
		gl.glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, size, size, 0);
	}
	else
	{
		gl.glBindTexture(GL_TEXTURE_2D, texture);
		// Reuses the storage made by the first capture, so the size must still be the same; the
		// textures have to be flushed before a change of width that alters it.
		gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, size, size);
	}
	State().tex_downloaded = texture;
}

void DeleteScreenTexture(GLuint &texture)
{
	if (texture)
		gl.glDeleteTextures(1, &texture);
	// Zero makes CopyFrameInto create the texture again.
	texture = 0;
}
} // namespace

// Picks the side of the square textures by width alone: 640 gives 1024, 1280 gives 2048.
int ScreenTextureSize(int width)
{
	return width <= 512 ? 512 : width <= 1024 ? 1024 : 2048;
}

// Fits the screen's shape into the window by shrinking one extent. A 640x480 screen in a 1920x1080
// window has a = 1.333 and b = 1.778, so x = 0.75 and bars stand at the sides. Without a usable
// height both extents stay 1.
void LetterboxExtents(int screen_width, int screen_height, int width, int height, float &x, float &y)
{
	x = y = 1.0f;
	if (screen_height <= 0 || height <= 0)
		return;
	const float a = static_cast<float>(screen_width) / static_cast<float>(screen_height);
	const float b = static_cast<float>(width) / static_cast<float>(height);
	if (b > a)
		x = a / b;
	else if (a > b)
		y = b / a;
}

void RenderSkyDome(FSkyDome *dome)
{
	if (!dome)
		return;
	// A null surface makes the program use light level 255 and the full fade range.
	Shader_SetUniforms(nullptr, kWhite, kWhite, kWhite);
	// The vertices are uploaded only when the dome is marked as changed; clearing the mark lets
	// later frames reuse the buffer.
	if (dome->rebuild)
	{
		if (dome->vbo)
			gl.glDeleteBuffers(1, &dome->vbo);
		gl.glGenBuffers(1, &dome->vbo);
		gl.glBindBuffer(GL_ARRAY_BUFFER, dome->vbo);
		gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dome->vertex_count) * sizeof(FSkyVertex), dome->data,
			GL_STATIC_DRAW);
		dome->rebuild = 0;
	}
	gl.glBindBuffer(GL_ARRAY_BUFFER, dome->vbo);
	gl.glVertexPointer(3, GL_FLOAT, sizeof(FSkyVertex), reinterpret_cast<const void *>(0));
	gl.glTexCoordPointer(2, GL_FLOAT, sizeof(FSkyVertex), reinterpret_cast<const void *>(12));
	gl.glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(FSkyVertex), reinterpret_cast<const void *>(20));
	gl.glEnableClientState(GL_COLOR_ARRAY);
	// Both calls change the current matrix, and it is left that way on return.
	gl.glScalef(1.0f, static_cast<float>(dome->height) / 200.0f, 1.0f);
	gl.glRotatef(270.0f, 0.0f, 1.0f, 0.0f);
	// Untextured loops are drawn in the first pass and textured ones over them in the second.
	// Modes other than 0 and 1 are skipped.
	for (int textured = 0; textured < 2; textured++)
		for (int32_t i = 0; dome->loops && i < dome->loopcount; i++)
		{
			const FSkyLoop &loop = dome->loops[i];
			if ((loop.use_texture != 0) != (textured != 0) || (loop.mode != 0 && loop.mode != 1))
				continue;
			// The loop's vertices must lie in the buffer.
			if (loop.first_vertex < 0 || loop.vertex_count <= 0 ||
				static_cast<uint64_t>(loop.first_vertex) + static_cast<uint64_t>(loop.vertex_count) >
					dome->vertex_count)
				continue;
			gl.glDrawArrays(loop.mode == 0 ? GL_TRIANGLE_FAN : GL_TRIANGLE_STRIP, loop.first_vertex, loop.vertex_count);
		}
	// Drawing with a colour array leaves the current colour undefined, so it is set again for what
	// follows.
	gl.glColor4ubv(kWhiteBytes);
	gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
	gl.glDisableClientState(GL_COLOR_ARRAY);
}

void MakeScreenTexture()
{
	CopyFrameInto(State().screentex.screen);
}

// OglSdlFinishUpdate captures the finished frame here just before DrawScreenFinalTexture shows it.
void MakeScreenFinalTexture()
{
	CopyFrameInto(State().screentex.final);
}

void StartScreenWipe()
{
	CopyFrameInto(State().screentex.wipestart);
}

void EndScreenWipe()
{
	CopyFrameInto(State().screentex.wipeend);
}

void FlushScreenTextures()
{
	ScreenTextures &t = State().screentex;
	DeleteScreenTexture(t.screen);
	DeleteScreenTexture(t.wipestart);
	DeleteScreenTexture(t.wipeend);
	DeleteScreenTexture(t.final);
}

void DrawIntermissionBG()
{
	gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	gl.glBindTexture(GL_TEXTURE_2D, State().screentex.screen);
	DrawScreenQuad(1.0f, 1.0f);
	State().tex_downloaded = State().screentex.screen;
}

// Draws the start image opaque, then the end image over it through the mask. The texture recorded
// last is taken as the mask, so it must be loaded after both captures and before this call.
void DoScreenWipe()
{
	DriverState &s = State();
	// Read first, because tex_downloaded is overwritten at the end.
	const GLuint mask = s.tex_downloaded;
	gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
	SetBlend(POLY_MODULATED | POLY_NODEPTHTEST);
	gl.glEnable(GL_TEXTURE_2D);
	gl.glBindTexture(GL_TEXTURE_2D, s.screentex.wipestart);
	DrawScreenQuad(1.0f, 1.0f);
	SetBlend(POLY_MODULATED | POLY_NODEPTHTEST | POLY_TRANSLUCENT);

	gl.glActiveTexture(GL_TEXTURE0);
	gl.glEnable(GL_TEXTURE_2D);
	gl.glBindTexture(GL_TEXTURE_2D, s.screentex.wipeend);
	// Unit 0 passes the end image on unchanged, and unit 1 multiplies it by the mask.
	gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
	gl.glActiveTexture(GL_TEXTURE1);
	gl.glEnable(GL_TEXTURE_2D);
	gl.glBindTexture(GL_TEXTURE_2D, mask);
	gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
	// The mask's first row is the top of the screen.
	static const GLfloat mask_coords[8] = {0, 1, 0, 0, 1, 0, 1, 1};
	gl.glClientActiveTexture(GL_TEXTURE1);
	gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
	gl.glTexCoordPointer(2, GL_FLOAT, 0, mask_coords);
	// The client unit is chosen separately from the active one. DrawScreenQuad sets coordinates
	// for the client unit, so it has to be 0 again by then.
	gl.glClientActiveTexture(GL_TEXTURE0);
	DrawScreenQuad(1.0f, 1.0f);

	// Unit 1 is switched off and both selectors return to 0, or later draws would still be
	// multiplied by the mask.
	gl.glActiveTexture(GL_TEXTURE1);
	gl.glDisable(GL_TEXTURE_2D);
	gl.glClientActiveTexture(GL_TEXTURE1);
	gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	gl.glActiveTexture(GL_TEXTURE0);
	gl.glClientActiveTexture(GL_TEXTURE0);
	s.tex_downloaded = s.screentex.wipeend;
}

// Redraws the captured frame as 9x9 cells whose corners are the 10x10 points, so moving the points
// warps the image. It samples whichever texture is bound on entry.
void PostImgRedraw(float points[10][10][2])
{
	const DriverState &s = State();
	gl.glDisable(GL_DEPTH_TEST);
	gl.glDisable(GL_BLEND);
	gl.glColor4ubv(kWhiteBytes);
	static const GLfloat backdrop[12] = {-16, -16, 6, -16, 16, 6, 16, 16, 6, 16, -16, 6};
	// Without a coordinate array the backdrop takes one coordinate throughout, hence a single
	// colour.
	gl.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
	gl.glVertexPointer(3, GL_FLOAT, 0, backdrop);
	gl.glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
	gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
	const float size = static_cast<float>(ScreenTextureSize(s.screen_width));
	// Turns cell numbers into texture coordinates: at width 1280, xfix is 2048 / 142.2 = 14.4, so
	// column 9 ends at 0.625, the frame's edge.
	const float xfix = size / (static_cast<float>(s.screen_width) / 9.0f);
	const float yfix = size / (static_cast<float>(s.screen_height) / 9.0f);
	for (int x = 0; x < 9; x++)
		for (int y = 0; y < 9; y++)
		{
			const GLfloat coords[8] = {x / xfix, y / yfix, x / xfix, (y + 1) / yfix, (x + 1) / xfix, (y + 1) / yfix,
				(x + 1) / xfix, y / yfix};
			const GLfloat vertices[12] = {points[x][y][0], points[x][y][1], 4.4f, points[x][y + 1][0],
				points[x][y + 1][1], 4.4f, points[x + 1][y + 1][0], points[x + 1][y + 1][1], 4.4f, points[x + 1][y][0],
				points[x + 1][y][1], 4.4f};
			gl.glVertexPointer(3, GL_FLOAT, 0, vertices);
			gl.glTexCoordPointer(2, GL_FLOAT, 0, coords);
			gl.glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
		}
	gl.glEnable(GL_DEPTH_TEST);
	gl.glEnable(GL_BLEND);
}

// Uses the window's size for the viewport and the letterbox. The viewport stays that way, so the
// caller sets it back. The clear paints the bars black.
void DrawScreenFinalTexture(int width, int height)
{
	DriverState &s = State();
	float x, y;
	LetterboxExtents(s.screen_width, s.screen_height, width, height, x, y);
	gl.glViewport(0, 0, width, height);
	gl.glClearColor(0, 0, 0, 1);
	SetBlend(static_cast<uint32_t>(s.CurrentPolyFlags & ~uint64_t{POLY_DEPTHWRITE}));
	gl.glClear(GL_COLOR_BUFFER_BIT);
	gl.glEnableClientState(GL_VERTEX_ARRAY);
	gl.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
	gl.glBindTexture(GL_TEXTURE_2D, s.screentex.final);
	DrawScreenQuad(x, y);
	s.tex_downloaded = s.screentex.final;
}

} // namespace ogl
