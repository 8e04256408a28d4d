// Model drawing in the legacy renderer's driver on a real context (run under
// Xvfb with Mesa's llvmpipe): a frame blended half way toward the next one,
// against the reference, the same mesh drawn straight from its vertex buffer.
// Both end with glFinish.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "hardware/hw_model.h"
#include "driver_context.h"
#include "hardware/r_opengl.h"

namespace
{

constexpr int kTriangles = 4096;

// A float mesh of small triangles on a wavy sheet, two frames apart.
model_t &Sheet()
{
	static model_t model = [] {
		model_t m;
		mesh_t &mesh = m.meshes.emplace_back();
		mesh.numTriangles = kTriangles;
		mesh.numVertices = kTriangles * 3;
		mesh.numFrames = 2;
		mesh.frames.resize(2);
		for (int f = 0; f < 2; f++)
			for (int t = 0; t < kTriangles; t++)
				for (int c = 0; c < 3; c++)
				{
					const float x = static_cast<float>(t % 64) + (c == 1), y = static_cast<float>(t / 64) + (c == 2);
					mesh.frames[f].vertices.insert(mesh.frames[f].vertices.end(),
						{x - 32, y - 32, std::sin(x + y + f) * 2 - 40});
					mesh.frames[f].normals.insert(mesh.frames[f].normals.end(), {0, 0, 1});
				}
		for (int i = 0; i < mesh.numVertices; i++)
			mesh.baseuvs.insert(mesh.baseuvs.end(), {0.5f, 0.5f});
		mesh.uvs = mesh.baseuvs;
		return m;
	}();
	return model;
}

void Draw(benchmark::State &state, int32_t nextframe)
{
	DriverBenchSetup(256);
	model_t &model = Sheet();
	static bool built = false;
	if (!built)
		ogl::CreateModelVBOs(&model);
	built = true;
	static const auto finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
	if (!finish)
		DriverBenchFail("glFinish");
	FViewTransform position{};
	FSurfaceInfo surface{};
	for (uint8_t &c : surface.poly_color)
		c = 255;
	for (auto _ : state)
	{
		ogl::DrawModel(&model, 0, nextframe, &position, false, false, 8, 4, 2, 2, &surface);
		finish();
	}
}

void BM_ModelDirectVbo(benchmark::State &state)
{
	Draw(state, -1);
}
BENCHMARK(BM_ModelDirectVbo);

void BM_ModelInterpolatedFrame(benchmark::State &state)
{
	Draw(state, 1);
}
BENCHMARK(BM_ModelInterpolatedFrame);

} // namespace
