// The driver's model drawing: vertex buffers of a model's frames, frame
// interpolation into scratch buffers, placement and fixed-function lighting.
#include <algorithm>
#include <cstring>
#include <vector>

#include "hardware/hw_model.h"
#include "hardware/r_opengl.h"

namespace ogl
{

namespace
{

// Draws a model's meshes through OpenGL's vertex arrays, from one buffer per frame or straight
// from client memory. DrawModel sets colours, lighting, culling and matrix, then DrawFrames picks
// a path for each complete mesh: a blend of two frames is computed into shared scratch buffers,
// while a single frame comes from its own buffer if it has one. CreateModelVBOs packs the frames
// and stamps the model with the current context number. ResetModelBuffers moves that number on, so
// the next drawing rebuilds the model's buffers instead of using dead names.
constexpr std::size_t kFloatStride = 64;
constexpr std::size_t kTinyStride = 20;

// Interpolated frames go here; the buffers grow and are never shrunk.
struct LerpBuffers
{
	std::vector<float> vertices, normals;
	std::vector<int16_t> tinyvertices;
	std::vector<int8_t> tinynormals;
};
LerpBuffers lerp;
// Counts the contexts the driver has known; a model's buffers are named in one.
uint32_t context_number = 1;

// Buffer names of a context that is gone name nothing: they are not deleted.
void DropDeadBuffers(model_s &model)
{
	// Names made in the current context are still live and must stay, so that Upload can delete
	// them before replacing them.
	if (model.vbocontext == context_number)
		return;
	for (mesh_t &mesh : model.meshes)
	{
		for (mdlframe_t &frame : mesh.frames)
			frame.vboID = 0;
		for (tinyframe_t &frame : mesh.tinyframes)
			frame.vboID = 0;
	}
}

// Makes room for count values and keeps what is there. The pointer holds only until the same
// buffer next grows.
template <typename T>
T *Grown(std::vector<T> &buffer, std::size_t count)
{
	if (buffer.size() < count)
		buffer.resize(count);
	return buffer.data();
}

// Replaces the buffer behind name. A nonzero name must belong to the current context, which is why
// CreateModelVBOs calls DropDeadBuffers first.
void Upload(uint32_t &name, const std::vector<uint8_t> &bytes)
{
	if (name)
		gl.glDeleteBuffers(1, &name);
	gl.glGenBuffers(1, &name);
	gl.glBindBuffer(GL_ARRAY_BUFFER, name);
	gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes.size()), bytes.data(), GL_STATIC_DRAW);
	// With a buffer still bound, the pointers DrawArrays passes would be read as offsets into it.
	gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// Interleaves one frame at 64 bytes a vertex: position at 0, normal at 12, texture coordinates at
// 24, tangent at 48, colour at 60. Bytes not written stay zero, as do the tangents of a frame that
// has none. The offsets must agree with kFloatLayout.
void PackFloatFrame(const mesh_t &mesh, mdlframe_t &frame)
{
	const std::size_t count = static_cast<std::size_t>(mesh.numVertices);
	std::vector<uint8_t> bytes(count * kFloatStride);
	static const uint8_t kWhite[4] = {255, 255, 255, 255};
	for (std::size_t i = 0; i < count; i++)
	{
		uint8_t *out = bytes.data() + i * kFloatStride;
		std::memcpy(out, &frame.vertices[i * 3], 12);
		std::memcpy(out + 12, &frame.normals[i * 3], 12);
		std::memcpy(out + 24, &mesh.uvs[i * 2], 8);
		if (frame.tangents.size() >= (i + 1) * 3)
			std::memcpy(out + 48, &frame.tangents[i * 3], 12);
		std::memcpy(out + 60, frame.colors.size() >= (i + 1) * 4 ? &frame.colors[i * 4] : kWhite, 4);
	}
	Upload(frame.vboID, bytes);
}

// The compact form takes 20 bytes a vertex: three shorts at 0, three signed bytes of normal at 6,
// colour at 9, float texture coordinates at 12. Vertex 2 thus starts at byte 40. Must agree with
// kTinyLayout.
void PackTinyFrame(const mesh_t &mesh, tinyframe_t &frame)
{
	const std::size_t count = static_cast<std::size_t>(mesh.numVertices);
	// Sized by the vertices written: a mesh may hold more vertices than three a triangle.
	std::vector<uint8_t> bytes(count * kTinyStride);
	for (std::size_t i = 0; i < count; i++)
	{
		uint8_t *out = bytes.data() + i * kTinyStride;
		std::memcpy(out, &frame.vertices[i * 3], 6);
		std::memcpy(out + 6, &frame.normals[i * 3], 3);
		if (frame.colors.size() >= (i + 1) * 3)
			std::memcpy(out + 9, &frame.colors[i * 3], 3);
		std::memcpy(out + 12, &mesh.uvs[i * 2], 8);
	}
	Upload(frame.vboID, bytes);
}

// Whether the mesh's arrays hold what its counts say (the readers make them so).
bool Complete(const mesh_t &mesh)
{
	const std::size_t n = static_cast<std::size_t>(mesh.numVertices);
	// At least one frame is needed, because Wrap divides by the frame count.
	if (mesh.numFrames <= 0 || mesh.uvs.size() < n * 2)
		return false;
	const auto sized = [n](const auto &frame) {
		return frame.vertices.size() >= n * 3 && frame.normals.size() >= n * 3;
	};
	// Only compact meshes are drawn through indices, so only they need three for each triangle.
	if (mesh.IsCompact())
		return mesh.tinyframes.size() >= static_cast<std::size_t>(mesh.numFrames) &&
			mesh.indices.size() >= static_cast<std::size_t>(mesh.numTriangles) * 3 &&
			std::all_of(mesh.tinyframes.begin(), mesh.tinyframes.end(), sized);
	return mesh.frames.size() >= static_cast<std::size_t>(mesh.numFrames) &&
		std::all_of(mesh.frames.begin(), mesh.frames.end(), sized);
}

// Brings any frame number into 0..count-1, negative ones too: with 4 frames, 5 gives 1, and -1
// gives (-1 + 4) % 4 = 3. The count must be above zero.
int32_t Wrap(int32_t frame, int32_t count)
{
	return ((frame % count) + count) % count;
}

// Where a frame's arrays lie in its vertex buffer, and their types.
struct Layout
{
	GLenum vertices, normals;
	// Stride and offsets apply to the packed buffers only; client arrays are tight and pass a
	// stride of 0.
	GLsizei stride;
	std::size_t normaloffset, uvoffset;
};
constexpr Layout kFloatLayout = {GL_FLOAT, GL_FLOAT, kFloatStride, 12, 24};
constexpr Layout kTinyLayout = {GL_SHORT, GL_BYTE, kTinyStride, 6, 12};

// Compact meshes take their indices from client memory even when the vertices come from a buffer.
// Other meshes hold their triangles as consecutive vertices.
void Submit(const mesh_t &mesh)
{
	if (mesh.IsCompact())
		gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.numTriangles * 3), GL_UNSIGNED_SHORT,
			mesh.indices.data());
	else
		gl.glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(mesh.numVertices));
}

// Positions and normals from client arrays, texture coordinates the mesh's current ones.
void DrawArrays(const mesh_t &mesh, const Layout &layout, const void *vertices, const void *normals)
{
	gl.glVertexPointer(3, layout.vertices, 0, vertices);
	gl.glNormalPointer(layout.normals, 0, normals);
	gl.glTexCoordPointer(2, GL_FLOAT, 0, mesh.uvs.data());
	Submit(mesh);
}

// While a buffer is bound, the pointer arguments are byte offsets into it.
void DrawBuffer(const mesh_t &mesh, const Layout &layout, uint32_t buffer)
{
	gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
	gl.glVertexPointer(3, layout.vertices, layout.stride, reinterpret_cast<const void *>(0));
	gl.glNormalPointer(layout.normals, layout.stride, reinterpret_cast<const void *>(layout.normaloffset));
	gl.glTexCoordPointer(2, GL_FLOAT, layout.stride, reinterpret_cast<const void *>(layout.uvoffset));
	Submit(mesh);
	gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// cur + (next - cur) x f for each value (integers truncated).
template <typename T>
const T *Lerp(const std::vector<T> &cur, const std::vector<T> &next, float f, std::vector<T> &out, std::size_t count)
{
	T *to = Grown(out, count);
	for (std::size_t i = 0; i < count; i++)
		to[i] = static_cast<T>(cur[i] + (next[i] - cur[i]) * f);
	return to;
}

// Buffers hold whole frames, so a blend goes through client arrays whatever the buffers flag says.
// Positions and normals need separate scratch vectors, since both must be intact during the same
// draw. The frame numbers must already be wrapped.
template <typename Frame, typename V, typename N>
void DrawFrames(const mesh_t &mesh, const std::vector<Frame> &frames, const Layout &layout, int32_t cur, int32_t next,
	float f, bool buffers, std::vector<V> &lerpvertices, std::vector<N> &lerpnormals)
{
	const Frame &a = frames[cur];
	if (next >= 0 && f != 0)
	{
		const Frame &b = frames[next];
		const std::size_t n = static_cast<std::size_t>(mesh.numVertices) * 3;
		DrawArrays(mesh, layout, Lerp(a.vertices, b.vertices, f, lerpvertices, n),
			Lerp(a.normals, b.normals, f, lerpnormals, n));
	}
	else if (buffers && a.vboID)
		DrawBuffer(mesh, layout, a.vboID);
	else
		DrawArrays(mesh, layout, a.vertices.data(), a.normals.data());
}

// Picks the blend for a model. The four special blends and full opacity write depth, and opaque
// models are masked as well; at alpha 128 without a special blend, neither flag is added.
uint32_t ModelFlags(uint64_t polyflags, uint8_t alpha)
{
	uint32_t flags = static_cast<uint32_t>(polyflags);
	if (flags & (POLY_ADD | POLY_REVERSESUBTRACT | POLY_SUBTRACT | POLY_MULTIPLY))
		return flags | POLY_MODULATED | POLY_DEPTHWRITE;
	if (alpha == 255)
		return flags | POLY_MODULATED | POLY_DEPTHWRITE | POLY_MASKED;
	return flags | POLY_MODULATED;
}

// OpenGL applies the last call to the vertices first: scaling, then the roll about its centre,
// then the three turns, then the move. Reordering the calls changes the result.
void Place(const FViewTransform &p, bool vflip, bool hflip, float hscale, float vscale, bool compact)
{
	gl.glTranslatef(p.x, p.z, p.y);
	gl.glRotatef(p.anglez, 0, 0, -1);
	gl.glRotatef(p.anglex, 1, 0, 0);
	gl.glRotatef(p.angley, 0, -1, 0);
	if (p.roll)
	{
		gl.glTranslatef(p.centerx, p.centery, 0);
		gl.glRotatef(p.rollangle, p.rollx, 0, p.rollz);
		gl.glTranslatef(-p.centerx, -p.centery, 0);
	}
	// Scales are halved, and compact positions are divided by 64 besides: at hscale 1, a stored
	// 128 becomes 1. A flip negates one axis and so reverses the triangles' winding, which
	// DrawModel's culling allows for.
	gl.glScalef(hscale / 2, vflip ? -vscale / 2 : vscale / 2, hflip ? -hscale / 2 : hscale / 2);
	if (compact)
		gl.glScalef(1 / 64.0f, 1 / 64.0f, 1 / 64.0f);
}

} // namespace

// The share of the next frame to blend in, from the tics still left: duration 4 with 3 left gives
// 0.25, none left gives 1. A duration of zero or less gives 0 and avoids the division.
float ModelLerpFactor(float duration, float tics)
{
	if (duration <= 0 || tics < 0)
		return 0;
	return std::clamp((duration - tics) / duration, 0.0f, 1.0f);
}

void ResetModelBuffers()
{
	// Never back to an old number: a model could take a dead context's names for live ones.
	context_number++;
	lerp = LerpBuffers{};
}

// Builds buffers for all frames of the complete meshes. Calling it again in the same context
// replaces the earlier buffers.
void CreateModelVBOs(model_s *model)
{
	if (!model)
		return;
	DropDeadBuffers(*model);
	model->vbocontext = context_number;
	for (mesh_t &mesh : model->meshes)
	{
		if (!Complete(mesh))
			continue;
		for (mdlframe_t &frame : mesh.frames)
			PackFloatFrame(mesh, frame);
		for (tinyframe_t &frame : mesh.tinyframes)
			PackTinyFrame(mesh, frame);
	}
}

void DrawModel(model_s *model, int32_t frame, int32_t nextframe, FViewTransform *position, bool vflip, bool hflip,
	float duration, float tics, float hscale, float vscale, FSurfaceInfo *surface)
{
	if (!model || !position || !surface || model->meshes.empty())
		return;
	DriverState &s = State();
	const float f = ModelLerpFactor(duration, tics);
	for (int c = 0; c < 4; c++)
	{
		s.poly_color[c] = surface->poly_color[c] / 255.0f;
		s.tint_color[c] = surface->tint_color[c] / 255.0f;
		s.fade_color[c] = surface->fade_color[c] / 255.0f;
	}
	// Fixed lighting is the fallback when no program is in use, so the shader must be chosen
	// before this call.
	const bool fixedlighting = s.model_lighting && !Shader_CurrentProgram();
	if (s.model_lighting)
	{
		if (fixedlighting)
		{
			static const GLfloat kLightPosition[4] = {0, 1, 0, 0};
			// OpenGL transforms the position by the matrix in force now, so this comes before
			// Place changes it.
			gl.glLightfv(GL_LIGHT0, GL_POSITION, kLightPosition);
			gl.glEnable(GL_LIGHTING);
			gl.glEnable(GL_LIGHT0);
			gl.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, s.poly_color);
			gl.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, s.poly_color);
		}
		gl.glShadeModel(GL_SMOOTH);
	}
	else
		gl.glColor4ubv(surface->poly_color);
	SetBlend(ModelFlags(surface->polyflags, surface->poly_color[3]));
	Shader_SetUniforms(surface, s.poly_color, s.tint_color, s.fade_color);

	gl.glEnable(GL_CULL_FACE);
	// The scaling in Place changes the length of the normals too; this brings them back for
	// lighting.
	gl.glEnable(GL_RESCALE_NORMAL);
	// Each flip reverses the winding and two cancel out. With no flips and no mirror the back
	// faces are culled; with vflip alone, the front ones.
	const bool mirrored = (vflip != hflip) != (position->flip != 0);
	gl.glCullFace(mirrored == (position->mirror != 0) ? GL_BACK : GL_FRONT);
	gl.glPushMatrix();
	// The first mesh decides the compact scale for the whole model.
	Place(*position, vflip, hflip, hscale, vscale, model->meshes[0].IsCompact());
	const bool buffers = model->UsesBuffers();
	if (buffers && model->vbocontext != context_number)
		CreateModelVBOs(model);
	gl.glEnableClientState(GL_NORMAL_ARRAY);
	for (const mesh_t &mesh : model->meshes)
	{
		if (!Complete(mesh))
			continue;
		const int32_t cur = Wrap(frame, mesh.numFrames);
		// A negative next frame means no blending, so it must not be wrapped into a real frame
		// number.
		const int32_t next = nextframe >= 0 ? Wrap(nextframe, mesh.numFrames) : -1;
		if (mesh.IsCompact())
			DrawFrames(mesh, mesh.tinyframes, kTinyLayout, cur, next, f, buffers, lerp.tinyvertices, lerp.tinynormals);
		else
			DrawFrames(mesh, mesh.frames, kFloatLayout, cur, next, f, buffers, lerp.vertices, lerp.normals);
	}
	gl.glDisableClientState(GL_NORMAL_ARRAY);
	gl.glPopMatrix();
	gl.glDisable(GL_CULL_FACE);
	gl.glDisable(GL_RESCALE_NORMAL);
	if (s.model_lighting)
	{
		if (fixedlighting)
			gl.glDisable(GL_LIGHTING);
		gl.glShadeModel(GL_FLAT);
	}
}

} // namespace ogl
