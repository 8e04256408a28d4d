// The driver's model drawing on a real context (Xvfb with Mesa): frames drawn
// from their vertex buffers, blended toward the next frame, compact frames at
// 1/64 scale, and the client arrays a texture refit falls back to; read back
// as pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "hardware/hw_model.h"
#include "hardware/r_opengl.h"
#include "screen/screen_test_util.h"

namespace unity_hardware_r_opengl_model_display_test
{

namespace
{

constexpr int32_t kMode320x200 = 17;

class ModelDriver : public ScreenTest
{
protected:
	ModelDriver() { unsetenv("SDL_VIDEODRIVER"); }

	void SetUp() override
	{
		ScreenTest::SetUp();
		setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
		const std::string log = StartGraphics({"-nomouse", "-renderer", "Legacy GL"});
		if (!graphics_started || rendermode != render_opengl || !SDL_GL_GetCurrentContext())
			GTEST_SKIP() << "no OpenGL context for the legacy renderer: " << log;
		UseMode(kMode320x200);
		ogl::ClearBuffer(true, true, nullptr);
		ogl::gl.glMatrixMode(GL_PROJECTION);
		ogl::gl.glLoadIdentity();
		ogl::gl.glMatrixMode(GL_MODELVIEW);
		ogl::gl.glLoadIdentity();
		white_.format = GLTEX_RGBA;
		white_.data = white_pixels_;
		white_.width = white_.height = 1;
		ogl::SetTexture(&white_);
		for (int c = 0; c < 3; c++)
			surface_.poly_color[c] = c == 0 ? 255 : 0;
		surface_.poly_color[3] = 255;
	}
	void TearDown() override
	{
		if (white_.downloaded)
			ogl::DeleteTexture(&white_);
		ScreenTest::TearDown();
	}

	// Red where the model covers the pixel (x, y from the bottom left).
	static bool Covered(int x, int y)
	{
		uint8_t rgb[3] = {};
		ogl::ReadRect(x, y, 1, 1, 3, reinterpret_cast<uint16_t *>(rgb));
		return rgb[0] > 200 && rgb[1] < 50;
	}

	void Draw(model_t &model, int32_t next, float tics)
	{
		ogl::ClearBuffer(true, true, nullptr);
		FViewTransform at{};
		ogl::DrawModel(&model, 0, next, &at, false, false, 8, tics, 2, 2, &surface_);
	}

	FSurfaceInfo surface_{};

private:
	uint8_t white_pixels_[4] = {255, 255, 255, 255};
	glmiplevel_t white_{};
};

// A triangle over the left third in frame 0 and over the right third in frame 1
// (clip space: the identity matrices and a placement scale of 1).
std::vector<std::array<float, 3>> Corners(float left)
{
	return {{left, -0.5f, 0}, {left + 0.6f, -0.5f, 0}, {left + 0.3f, 0.5f, 0}};
}

model_t FloatModel()
{
	model_t model;
	mesh_t &mesh = model.meshes.emplace_back();
	mesh.numTriangles = 1;
	mesh.numVertices = 3;
	mesh.numFrames = 2;
	mesh.baseuvs = mesh.uvs = {0, 0, 1, 0, 0, 1};
	for (float left : {-0.95f, 0.35f})
	{
		mdlframe_t &frame = mesh.frames.emplace_back();
		for (const auto &p : Corners(left))
			frame.vertices.insert(frame.vertices.end(), {p[0], p[1], p[2]});
		frame.normals.assign(9, 0);
	}
	return model;
}

model_t CompactModel()
{
	model_t model;
	mesh_t &mesh = model.meshes.emplace_back();
	mesh.numTriangles = 1;
	mesh.numVertices = 3;
	mesh.numFrames = 2;
	mesh.indices = {0, 1, 2};
	mesh.baseuvs = mesh.uvs = {0, 0, 1, 0, 0, 1};
	for (float left : {-0.95f, 0.35f})
	{
		tinyframe_t &frame = mesh.tinyframes.emplace_back();
		for (const auto &p : Corners(left))
			for (float v : p)
				frame.vertices.push_back(static_cast<int16_t>(v * 64));
		frame.normals.assign(9, 0);
	}
	return model;
}

TEST_F(ModelDriver, FramesDrawFromTheirBuffersAndBlendTowardTheNextFrame)
{
	constexpr int kLeft = 40, kMiddle = 160, kRight = 270, kRow = 100;
	for (const bool compact : {false, true})
	{
		model_t model = compact ? CompactModel() : FloatModel();
		ogl::CreateModelVBOs(&model);
		const uint32_t buffer = compact ? model.meshes[0].tinyframes[0].vboID : model.meshes[0].frames[0].vboID;
		EXPECT_NE(buffer, 0u) << compact;

		Draw(model, -1, 4);
		EXPECT_TRUE(Covered(kLeft, kRow)) << compact;
		EXPECT_FALSE(Covered(kMiddle, kRow)) << compact;

		Draw(model, 1, 4); // half way
		EXPECT_FALSE(Covered(kLeft, kRow)) << compact;
		EXPECT_TRUE(Covered(kMiddle, kRow)) << compact;
		EXPECT_FALSE(Covered(kRight, kRow)) << compact;

		Draw(model, 1, 0); // all the way
		EXPECT_TRUE(Covered(kRight, kRow)) << compact;

		// A refit after the buffers were made: client arrays, same picture.
		model.max_s = 0.5f;
		Draw(model, -1, 4);
		EXPECT_TRUE(Covered(kLeft, kRow)) << compact;
		ogl::gl.glDeleteBuffers(1, &buffer);
	}
}

TEST_F(ModelDriver, AfterANewContextTheBuffersAreMadeAgain)
{
	model_t model = FloatModel();
	ogl::CreateModelVBOs(&model);
	std::vector<uint32_t> old;
	for (const mdlframe_t &frame : model.meshes[0].frames)
		old.push_back(frame.vboID);
	// What a new context finds in the model: names of the old one, naming nothing now.
	ogl::gl.glDeleteBuffers(static_cast<GLsizei>(old.size()), old.data());
	ogl::ResetModelBuffers();
	Draw(model, -1, 4);
	EXPECT_TRUE(Covered(40, 100)) << "drawn from buffers made again";
	for (mdlframe_t &frame : model.meshes[0].frames)
	{
		EXPECT_NE(frame.vboID, 0u);
		ogl::gl.glDeleteBuffers(1, &frame.vboID);
	}
}

TEST_F(ModelDriver, AFlipTurnsTheCulledFace)
{
	model_t model = FloatModel();
	ogl::CreateModelVBOs(&model);
	FViewTransform at{};
	ogl::ClearBuffer(true, true, nullptr);
	ogl::DrawModel(&model, 0, -1, &at, true, false, 8, 4, 2, 2, &surface_);
	EXPECT_TRUE(Covered(40, 100)) << "mirrored by the vertical flip, the front face is culled instead";
	at.mirror = 1;
	ogl::ClearBuffer(true, true, nullptr);
	ogl::DrawModel(&model, 0, -1, &at, true, false, 8, 4, 2, 2, &surface_);
	EXPECT_FALSE(Covered(40, 100)) << "flip and mirror together cull the back again";
	for (mdlframe_t &frame : model.meshes[0].frames)
		ogl::gl.glDeleteBuffers(1, &frame.vboID);
}

} // namespace

} // namespace unity_hardware_r_opengl_model_display_test
