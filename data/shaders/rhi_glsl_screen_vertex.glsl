// Screen quads: the position through the model-view and projection matrices,
// the texture coordinate through its transform, the vertex colour when given.
attribute vec3 a_position;
#ifdef ENABLE_VA_TEXCOORD0
attribute vec2 a_texcoord0;
#endif
#ifdef ENABLE_VA_COLOR
attribute vec4 a_color;
#endif

uniform mat4 u_projection;
uniform mat4 u_modelview;
uniform mat3 u_texcoord0_transform;

varying vec2 v_texcoord0;
varying vec4 v_color;

void main()
{
#ifdef ENABLE_VA_TEXCOORD0
	vec2 texcoord = a_texcoord0;
#else
	vec2 texcoord = vec2(0.0, 0.0);
#endif
	v_texcoord0 = (u_texcoord0_transform * vec3(texcoord, 1.0)).xy;
#ifdef ENABLE_VA_COLOR
	v_color = a_color;
#else
	v_color = vec4(1.0, 1.0, 1.0, 1.0);
#endif
	gl_Position = u_projection * u_modelview * vec4(a_position, 1.0);
}
