/*
 * Holds the GLSL source of three passes as string constants and turns a vertex and fragment pair
 * into a linked program. BuildProgram sends each stage through Compile, fixes the attribute slots,
 * links, and gives up with 0 at the first stage that fails, having released what it created. Both
 * functions talk to the current GL context, so one must be current on the calling thread. The lit
 * pass reads a shadow map, a sky cube and the scene's light from uniforms that the caller sets
 * after building.
 */
#include "platform/render/gl/GlShaders.h"

#include "platform/system/Log.h"

namespace td::gl {
namespace {

// Hands the caller a shader to delete, or 0 after logging the driver's message. GL never uses 0 as
// a shader's name, so it can stand for failure without a second result.
GLuint Compile(const char* what, GLenum type, const char* source) {
  const GLuint shader = glCreateShader(type);
  // The null length array tells GL that the source ends at its terminating zero.
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char message[1024] = {};
    // The driver cuts its text to fit: at most 1023 characters and the terminating zero arrive
    // here.
    glGetShaderInfoLog(shader, sizeof(message), nullptr, message);
    Log::Error("GL: %s %s shader does not compile: %s", what, type == GL_VERTEX_SHADER ? "vertex" : "fragment",
               message);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

// The caller owns the returned program. Both stages are compiled before either result is looked
// at, so one run logs the errors of both.
GLuint BuildProgram(const char* what, const char* vertex, const char* fragment) {
  const GLuint vs = Compile(what, GL_VERTEX_SHADER, vertex);
  const GLuint fs = Compile(what, GL_FRAGMENT_SHADER, fragment);
  if (vs == 0 || fs == 0) {
    // One stage may have compiled while the other failed. No program holds the good one yet, so it
    // has to be deleted here.
    if (vs != 0) glDeleteShader(vs);
    if (fs != 0) glDeleteShader(fs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Slots take effect at the next link, so these calls must come before glLinkProgram. Binding a
  // name the shader does not declare is no error, which lets the shadow pass (aPosition alone) and
  // the sky pass (no attributes) share this code. Vertex arrays must feed the same four numbers.
  glBindAttribLocation(program, 0, "aPosition");
  glBindAttribLocation(program, 1, "aNormal");
  glBindAttribLocation(program, 2, "aColor");
  glBindAttribLocation(program, 3, "aUv");
  glLinkProgram(program);
  // A shader still attached is only marked for deletion and lives as long as the program does.
  // Doing it before the link check covers success and failure alike.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char message[1024] = {};
    glGetProgramInfoLog(program, sizeof(message), nullptr, message);
    Log::Error("GL: %s program does not link: %s", what, message);
    // This also frees the two shaders marked above, since nothing else holds them.
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// Lit surfaces: per-vertex colour x material colour x texture, lit by the sun (with a
// percentage-closer filtered shadow map) and hemisphere ambient, then linear distance fog.
const char* const kLitVertex = R"(#version 330 core
in vec3 aPosition;
in vec3 aNormal;
in vec4 aColor;
in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalOffset;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec4 vShadow;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 normal = normalize(uNormalMatrix * aNormal);
  vWorld = world.xyz;
  vNormal = normal;
  vColor = aColor;
  vUv = aUv;
  // Looking up the shadow a little off the surface, along its normal, keeps lit faces free of acne.
  vShadow = uShadowMatrix * vec4(world.xyz + normal * uShadowNormalOffset, 1.0);
  gl_Position = uViewProjection * world;
}
)";

// Light is summed first, then emission, night glow and fog are mixed in that order. Shadow
// averages a square of comparisons: uPcfRadius 1 gives 3 x 3 = 9 taps, and a point outside the map
// counts as lit. The bias grows from 1 times uShadowBias facing the sun to nearly 3 times at
// grazing angles. With uShadowStrength 0.6 a fully shadowed face keeps 40 % of the sun. Fog from
// 10 to 30 leaves half the colour at distance 20; an end not beyond the start turns it off, which
// also avoids dividing by zero.
const char* const kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec4 vShadow;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform float uEmission;
uniform int uHasSun;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform int uShadows;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowBias;
uniform vec2 uShadowTexel;
uniform int uPcfRadius;
uniform vec3 uCameraPosition;
uniform int uFogMode;  // 0 none, 1 fog colour, 2 the sky's colour along the view
uniform vec2 uFog;     // start, end
uniform vec3 uFogColor;
uniform samplerCube uSky;
uniform vec4 uFlash;  // a blast's flash: position, reach (0: none)
uniform vec3 uFlashColor;
uniform float uNightGlow;  // how much of the material is a lit window at night
uniform vec4 uNightLight;  // the lamps' colour, and their strength (0 by day)
out vec4 fragColor;

float Shadow(vec3 p, float bias) {
  if (p.z >= 1.0 || p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0) return 1.0;
  float sum = 0.0;
  float taps = 0.0;
  for (int y = -uPcfRadius; y <= uPcfRadius; ++y) {
    for (int x = -uPcfRadius; x <= uPcfRadius; ++x) {
      sum += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z - bias));
      taps += 1.0;
    }
  }
  return sum / taps;
}

void main() {
  vec4 albedo = vColor * uColor * texture(uTexture, vUv);
  // A vertex of alpha 0 marks a lamp: it is drawn opaque, and lit at night.
  float lamp = 1.0 - step(0.002, vColor.a);
  albedo.a = mix(albedo.a, uColor.a, lamp);
  vec3 n = normalize(vNormal);
  vec3 ambient = n.y >= 0.0 ? mix(uAmbientEquator, uAmbientSky, n.y) : mix(uAmbientEquator, uAmbientGround, -n.y);
  vec3 light = ambient;
  if (uHasSun != 0) {
    float facing = max(dot(n, -uSunDirection), 0.0);
    float lit = 1.0;
    if (uShadows != 0 && facing > 0.0) {
      vec3 p = vShadow.xyz / vShadow.w;
      lit = Shadow(p, uShadowBias * (1.0 + 2.0 * (1.0 - facing)));
    }
    light += uSunColor * facing * (1.0 - uShadowStrength * (1.0 - lit));
  }
  if (uFlash.w > 0.0) {
    // Falling off with the square of the reach left; faces turned away still catch some of it
    // from the smoke and dust around the blast.
    vec3 toFlash = uFlash.xyz - vWorld;
    float dist = length(toFlash);
    float reach = clamp(1.0 - dist / uFlash.w, 0.0, 1.0);
    float facing = dist > 1e-3 ? max(dot(n, toFlash / dist), 0.0) : 1.0;
    light += uFlashColor * reach * reach * (0.3 + 0.7 * facing);
  }
  vec3 color = mix(albedo.rgb * light, albedo.rgb, clamp(uEmission, 0.0, 1.0));
  // Lamps and windows shine with the night's light, tinted a little by their own colour, and
  // brighter than anything lit: the fog still swallows the far ones.
  float glow = clamp(max(lamp, uNightGlow) * uNightLight.a, 0.0, 1.0);
  color = mix(color, uNightLight.rgb * (0.7 + 0.5 * albedo.rgb), glow);
  if (uFogMode != 0 && uFog.y > uFog.x) {
    vec3 toPoint = vWorld - uCameraPosition;
    float keep = clamp((uFog.y - length(toPoint)) / (uFog.y - uFog.x), 0.0, 1.0);
    vec3 fogColor = uFogColor;
    if (uFogMode == 2) {
      // Below the horizon the fog takes the horizon's colour, so far ground melts into the sky.
      vec3 dir = normalize(vec3(toPoint.x, max(toPoint.y, 0.0), toPoint.z) + vec3(0.0, 1e-4, 0.0));
      fogColor = texture(uSky, dir).rgb;
    }
    color = mix(fogColor, color, keep);
  }
  fragColor = vec4(color, albedo.a);
}
)";

// Only positions matter for depth, so this stage reads slot 0 alone. It shares the names uModel
// and uViewProjection with the lit pass, but each program keeps its own uniform values.
const char* const kShadowVertex = R"(#version 330 core
in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0); }
)";

// With no colour output, the depth that rasterisation produces is the pass's only result.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// The sky: one triangle over the whole screen at the far plane, looking up the cube map
// along each pixel's view ray.
const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vNdc = corner;
  gl_Position = vec4(corner, 1.0, 1.0);
}
)";

// The vertex stage makes its corners (-1,-1), (3,-1) and (-1,3) from gl_VertexID, so no vertex
// data is needed. Its z equals w, which puts the sky at depth 1: over a depth buffer cleared to 1
// the depth test must accept equal values. Here each pixel is carried back to the far plane,
// divided by w, and the camera position is taken away to leave the view ray. A cube lookup needs
// no unit vector.
const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uCameraPosition;
uniform samplerCube uSky;
out vec4 fragColor;
void main() {
  vec4 world = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
  vec3 dir = world.xyz / world.w - uCameraPosition;
  fragColor = vec4(texture(uSky, dir).rgb, 1.0);
}
)";

}  // namespace td::gl
