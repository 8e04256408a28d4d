// The wipe's full-screen quad.
attribute vec3 a_position;
attribute vec2 a_texcoord0;

uniform mat4 u_projection;

varying vec2 v_texcoord0;

void main()
{
	v_texcoord0 = a_texcoord0;
	gl_Position = u_projection * vec4(a_position, 1.0);
}
