// A split-screen view's quad with its source region.
attribute vec3 a_position;
attribute vec2 a_texcoord0;

uniform mat4 u_projection;
uniform mat4 u_modelview;
uniform mat3 u_texcoord0_transform;

varying vec2 v_texcoord0;

void main()
{
	v_texcoord0 = (u_texcoord0_transform * vec3(a_texcoord0, 1.0)).xy;
	gl_Position = u_projection * u_modelview * vec4(a_position, 1.0);
}
