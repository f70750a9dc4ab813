/*
 * Draws prepared views into off-screen targets with OpenGL 3.3, then reads those targets back or
 * copies them to the window. Meshes, textures, cube maps and targets carry their GL objects in a
 * slot; Buffers, TextureName, CubeName and Target fill that slot on first use and upload again
 * when the version has moved on. DrawView runs the shadow pass, opaque surfaces, sky and
 * transparent surfaces in that order, then resolves the samples. GL state such as the program,
 * active texture unit and depth mask is shared between these steps, so their order matters. Create
 * must succeed before anything else is called, with the context current.
 */
#include "platform/render/gl/GlRenderer.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <string>
#include <string_view>

#include "platform/render/CubeMap.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture.h"
#include "platform/render/gl/GlShaders.h"
#include "platform/system/Log.h"

namespace td {
namespace {

constexpr int kShadowMapHigh = 2048;  // quality 0
constexpr int kShadowMapLow = 1024;   // quality 1
constexpr int kPcfRadiusHigh = 2;     // 5 x 5 filtered taps: a soft edge a few texels wide
// A radius r covers (2r + 1) squared taps: 3 x 3 = 9 here against 25 for the high setting.
constexpr int kPcfRadiusLow = 1;
// How far, in shadow-map texels, a surface looks up its shadow off itself: about the kernel's reach.
constexpr float kNormalOffsetTexels = 2.5f;

/// The interleaved vertex the lit shader reads.
struct Vertex {
  // The attribute pointers set in Buffers follow this layout through offsetof: position at byte 0,
  // normal at 12, colour at 24, uv at 28. A field added here also needs its own attribute there
  // and an input in the lit shader.
  float position[3];
  float normal[3];
  uint8_t color[4];
  float uv[2];
};
// 12 + 12 + 4 + 8 bytes with no padding. The size doubles as the stride of the vertex buffer and
// of the scratch array, so padding would go to the GPU with every vertex.
static_assert(sizeof(Vertex) == 36);

/// A GL object of a CPU-side resource. It is deleted with its owner, unless the context went first.
struct GlResource : GpuResource {
  // Shared with the renderer, which sets the flag to false in its destructor. A mesh or texture
  // may outlive the renderer, and the shared pointer keeps the flag readable until the last such
  // resource is gone.
  std::shared_ptr<bool> alive;
  bool contextAlive() const { return alive && *alive; }
};

// Serves both 2D textures and cube maps, since glDeleteTextures takes a name of either kind.
struct GlTextureResource : GlResource {
  GLuint name = 0;
  ~GlTextureResource() override {
    if (contextAlive() && name != 0) glDeleteTextures(1, &name);
  }
};

// GL returns -1 for a name the linked program does not use, and the glUniform calls silently
// ignore -1. A misspelled uniform therefore shows up as a missing effect, not as an error.
GLint Location(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

void SetVec3(GLint location, const glm::vec3& v) { glUniform3f(location, v.x, v.y, v.z); }

}  // namespace

// The vertex array remembers the attribute layout and the index buffer, so drawing needs only the
// vao bound. The three names are made together in Buffers and deleted together here.
struct GlRenderer::MeshBuffers : GlResource {
  GLuint vao = 0, vbo = 0, ebo = 0;
  ~MeshBuffers() override {
    if (!contextAlive()) return;
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &vbo);
    glDeleteBuffers(1, &ebo);
  }
};

/// A target's framebuffer with a colour texture; with anti-aliasing the cameras draw into a
/// multisampled framebuffer that is resolved into the texture after each view.
struct GlRenderer::TargetBuffers : GlResource {
  // fbo holds the single-sample image that gets read back, presented and drawn over by the UI. The
  // ms objects stay 0 until a target first needs more than one sample.
  GLuint fbo = 0, color = 0, depth = 0;
  GLuint msFbo = 0, msColor = 0, msDepth = 0;
  int width = 0, height = 0, samples = 1;
  int wantedSamples = 1;  ///< what the target asked for when made (samples drops to 1 if that failed)
  // Follows the samples in effect, not the wanted ones: a target that fell back to 1 sample draws
  // straight into fbo even though msFbo exists.
  GLuint drawFbo() const { return samples > 1 ? msFbo : fbo; }
  ~TargetBuffers() override {
    if (!contextAlive()) return;
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &color);
    glDeleteRenderbuffers(1, &depth);
    if (msFbo != 0) glDeleteFramebuffers(1, &msFbo);
    if (msColor != 0) glDeleteRenderbuffers(1, &msColor);
    if (msDepth != 0) glDeleteRenderbuffers(1, &msDepth);
  }
};

// Uniform locations are looked up once in Init and kept beside their programs: l for the lit
// program, s for the shadow program, k for the sky. They hold for as long as the program is not
// linked again.
struct GlRenderer::Programs {
  GLuint lit = 0, shadow = 0, sky = 0;
  struct {
    GLint model, normalMatrix, viewProjection, shadowMatrix, shadowNormalOffset, color, texture, emission, hasSun,
        sunDirection, sunColor, ambientSky, ambientEquator, ambientGround, shadows, shadowMap, shadowStrength,
        shadowBias, shadowTexel, pcfRadius, cameraPosition, fogMode, fog, fogColor, sky, flash, flashColor, nightGlow,
        nightLight;
  } l{};
  struct {
    GLint model, viewProjection;
  } s{};
  struct {
    GLint inverseViewProjection, cameraPosition, sky;
  } k{};
  // Has no context check, unlike the resources above, because the renderer owns this object and
  // releases it while the context is still current. glDeleteProgram ignores 0, so a set that was
  // built only in part can be destroyed too.
  ~Programs() {
    glDeleteProgram(lit);
    glDeleteProgram(shadow);
    glDeleteProgram(sky);
  }
};

std::unique_ptr<GlRenderer> GlRenderer::Create() {
  std::unique_ptr<GlRenderer> renderer(new GlRenderer());
  if (!renderer->Init()) return nullptr;
  return renderer;
}

bool GlRenderer::Init() {
  // The version comes as major * 10 + minor, so 3.3 reads as 33 and the log line splits it again
  // with / 10 and % 10.
  if (epoxy_gl_version() < 33) {
    Log::Error("GL: version %d.%d, the renderer needs 3.3", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
    return false;
  }
  auto programs = std::make_unique<Programs>();
  programs->lit = gl::BuildProgram("lit", gl::kLitVertex, gl::kLitFragment);
  programs->shadow = gl::BuildProgram("shadow", gl::kShadowVertex, gl::kShadowFragment);
  programs->sky = gl::BuildProgram("sky", gl::kSkyVertex, gl::kSkyFragment);
  // Returning here destroys the local Programs and with it whichever programs did build. programs_
  // is assigned only after this check, so the drawing methods never meet a partial set.
  if (programs->lit == 0 || programs->shadow == 0 || programs->sky == 0) return false;
  const GLuint lit = programs->lit;
  auto& l = programs->l;
  l.model = Location(lit, "uModel");
  l.normalMatrix = Location(lit, "uNormalMatrix");
  l.viewProjection = Location(lit, "uViewProjection");
  l.shadowMatrix = Location(lit, "uShadowMatrix");
  l.shadowNormalOffset = Location(lit, "uShadowNormalOffset");
  l.color = Location(lit, "uColor");
  l.texture = Location(lit, "uTexture");
  l.emission = Location(lit, "uEmission");
  l.hasSun = Location(lit, "uHasSun");
  l.sunDirection = Location(lit, "uSunDirection");
  l.sunColor = Location(lit, "uSunColor");
  l.ambientSky = Location(lit, "uAmbientSky");
  l.ambientEquator = Location(lit, "uAmbientEquator");
  l.ambientGround = Location(lit, "uAmbientGround");
  l.shadows = Location(lit, "uShadows");
  l.shadowMap = Location(lit, "uShadowMap");
  l.shadowStrength = Location(lit, "uShadowStrength");
  l.shadowBias = Location(lit, "uShadowBias");
  l.shadowTexel = Location(lit, "uShadowTexel");
  l.pcfRadius = Location(lit, "uPcfRadius");
  l.cameraPosition = Location(lit, "uCameraPosition");
  l.fogMode = Location(lit, "uFogMode");
  l.fog = Location(lit, "uFog");
  l.fogColor = Location(lit, "uFogColor");
  l.flash = Location(lit, "uFlash");
  l.flashColor = Location(lit, "uFlashColor");
  l.nightGlow = Location(lit, "uNightGlow");
  l.nightLight = Location(lit, "uNightLight");
  l.sky = Location(lit, "uSky");
  programs->s.model = Location(programs->shadow, "uModel");
  programs->s.viewProjection = Location(programs->shadow, "uViewProjection");
  programs->k.inverseViewProjection = Location(programs->sky, "uInverseViewProjection");
  programs->k.cameraPosition = Location(programs->sky, "uCameraPosition");
  programs->k.sky = Location(programs->sky, "uSky");
  // Fixed texture units: 0 the material's texture, 1 the shadow map, 2 the sky.
  glUseProgram(lit);
  // glUniform1i writes to the program in use, hence the glUseProgram before it. Samplers start at
  // unit 0, and GL refuses to draw when a 2D and a cube sampler point at the same unit, so they
  // are spread out here once for good.
  glUniform1i(l.texture, 0);
  glUniform1i(l.shadowMap, 1);
  glUniform1i(l.sky, 2);
  glUseProgram(programs->sky);
  glUniform1i(programs->k.sky, 2);
  glUseProgram(0);
  programs_ = std::move(programs);

  const uint8_t white[4] = {255, 255, 255, 255};
  // Stands in for the main texture of a material that has none, so that unit 0 has a complete
  // texture for the lit shader to sample.
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // GL's default minifying filter expects mipmaps. With the single level uploaded here the texture
  // would count as incomplete unless the filter is changed.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenTextures(1, &fallbackCube_);
  glBindTexture(GL_TEXTURE_CUBE_MAP, fallbackCube_);
  // A cube map is complete only when its six faces have the same size and format, so even this
  // one-pixel fallback fills them all.
  for (int face = 0; face < 6; ++face) {
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  }
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // A core profile refuses to draw without a vertex array bound. This one stays empty, because
  // DrawSky feeds no attributes.
  glGenVertexArrays(1, &skyVao_);
  // Lets filtering blend across the borders of cube faces, where edges would otherwise show as
  // lines in the sky.
  glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
  glGenQueries(3, timers_);
  GLint maxSamples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  maxSamples_ = std::max(1, static_cast<int>(maxSamples));
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const bool embedded = version != nullptr && std::string_view(version).starts_with("OpenGL ES");
  api_ = GraphicsApi{embedded ? GraphicsApi::Kind::openGLES : GraphicsApi::Kind::openGL, static_cast<int>(major),
                     static_cast<int>(minor)};
  const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString may return null, and building a std::string from null is undefined, so an empty
  // name takes its place. The names searched for are Mesa's software drivers; Samples uses the
  // result.
  const std::string name = rendererName != nullptr ? rendererName : "";
  softwareRasteriser_ = name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
                        name.find("swrast") != std::string::npos;
  return true;
}

GlRenderer::~GlRenderer() {
  *contextAlive_ = false;  // resources still held by meshes and textures must not call GL any more
  // Must happen while the context is still current, since it calls glDeleteProgram. After a failed
  // Init the pointer is null and the names below are 0, which the GL delete calls ignore.
  programs_.reset();
  glDeleteTextures(1, &whiteTexture_);
  glDeleteTextures(1, &fallbackCube_);
  glDeleteVertexArrays(1, &skyVao_);
  if (shadowFbo_ != 0) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowMap_ != 0) glDeleteTextures(1, &shadowMap_);
  glDeleteQueries(3, timers_);
}

void GlRenderer::BeginFrame() {
  // Read the timer of the frame before last (if done), then time this one. The result
  // arrives late by design: waiting for it would stall the pipeline.
  const GLuint old = timers_[(timerFrame_ + 1) % 3];
  // With three timers in turn, frame 2 reads timers_[(2 + 1) % 3] = timers_[0], begun in frame 0,
  // and then starts timers_[2]. Frames 0 and 1 have nothing to read yet. If the result is not
  // ready, gpuMilliseconds_ keeps its last value, which is -1 until a first result arrives.
  if (timerFrame_ >= 2) {
    GLint available = 0;
    glGetQueryObjectiv(old, GL_QUERY_RESULT_AVAILABLE, &available);
    if (available != 0) {
      GLuint64 nanoseconds = 0;
      glGetQueryObjectui64v(old, GL_QUERY_RESULT, &nanoseconds);
      gpuMilliseconds_ = static_cast<double>(nanoseconds) / 1.0e6;
    }
  }
  // GL allows one running GL_TIME_ELAPSED query at a time, so EndFrame has to come before the next
  // BeginFrame.
  glBeginQuery(GL_TIME_ELAPSED, timers_[timerFrame_ % 3]);
  timerRunning_ = true;
}

void GlRenderer::EndFrame() {
  // A call without a running timer does nothing. The frame number moves on only when a query was
  // really ended, which keeps BeginFrame from reading a timer that was never used.
  if (!timerRunning_) return;
  glEndQuery(GL_TIME_ELAPSED);
  timerRunning_ = false;
  ++timerFrame_;
}

void GlRenderer::Upload(const Mesh& mesh) {
  // A mesh refilled in place (an effect's particles) is copied through the scratch array at
  // the most its arrays hold.
  scratch_.reserve(std::max(scratch_.capacity(), mesh.vertices().capacity() * sizeof(Vertex)));
  // Fills the mesh's GL buffers now, so that the first draw finds the version up to date and has
  // no upload to do.
  Buffers(mesh);
}

GlRenderer::MeshBuffers* GlRenderer::Buffers(const Mesh& mesh) {
  // The cast is unchecked: what this renderer stores in a mesh's slot has to be a MeshBuffers. A
  // matching version returns at once, so changed mesh data reaches the GPU only when its version
  // changes as well.
  auto* buffers = static_cast<MeshBuffers*>(mesh.gpu().Get(this));
  if (buffers != nullptr && buffers->uploadedVersion == mesh.version()) return buffers;
  if (buffers == nullptr) {
    auto made = std::make_unique<MeshBuffers>();
    made->owner = this;
    made->alive = contextAlive_;
    glGenVertexArrays(1, &made->vao);
    glGenBuffers(1, &made->vbo);
    glGenBuffers(1, &made->ebo);
    glBindVertexArray(made->vao);
    glBindBuffer(GL_ARRAY_BUFFER, made->vbo);
    // The index buffer binding is recorded in the bound vertex array, so later uploads and draws
    // get it back by binding the vao alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, made->ebo);
    glEnableVertexAttribArray(0);
    // The pointer captures the buffer now bound to GL_ARRAY_BUFFER. Later glBufferData calls
    // replace the storage behind the same name, so this setup is needed only once per mesh.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    // GL_TRUE normalises the bytes: 255 reaches the shader as 1.0 and 0 as 0.0.
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glBindVertexArray(0);
    buffers = made.get();
    mesh.gpu().Set(std::move(made));
  }
  const size_t count = mesh.vertices().size();
  // 1000 vertices take 36,000 bytes. Shrinking keeps the vector's capacity, so after Upload has
  // reserved for a mesh, refilling it within that capacity allocates nothing here.
  scratch_.resize(count * sizeof(Vertex));
  const auto& normals = mesh.normals();
  const auto& colors = mesh.colors();
  const auto& uvs = mesh.uvs();
  for (size_t i = 0; i < count; ++i) {
    Vertex v;
    const glm::vec3& p = mesh.vertices()[i];
    // Normals, colours and uvs may be shorter than the vertex list or empty. Vertices beyond their
    // end get an upward normal, Color32(255) and uv 0, so the interleaved array has no gaps.
    const glm::vec3 n = i < normals.size() ? normals[i] : glm::vec3(0.0f, 1.0f, 0.0f);
    const Color32 c = i < colors.size() ? colors[i] : Color32(255);
    const glm::vec2 uv = i < uvs.size() ? uvs[i] : glm::vec2(0.0f);
    v.position[0] = p.x, v.position[1] = p.y, v.position[2] = p.z;
    v.normal[0] = n.x, v.normal[1] = n.y, v.normal[2] = n.z;
    v.color[0] = c.r, v.color[1] = c.g, v.color[2] = c.b, v.color[3] = c.a;
    v.uv[0] = uv.x, v.uv[1] = uv.y;
    std::memcpy(&scratch_[i * sizeof(Vertex)], &v, sizeof(Vertex));
  }
  glBindVertexArray(buffers->vao);
  // Unlike the index buffer, the GL_ARRAY_BUFFER binding is not part of the vertex array, so it is
  // bound again. The index upload below relies on the vao bound just above; with another one bound
  // it would overwrite that mesh's indices.
  glBindBuffer(GL_ARRAY_BUFFER, buffers->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size()), scratch_.data(), GL_STATIC_DRAW);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size() * sizeof(uint32_t)),
               mesh.indices().data(), GL_STATIC_DRAW);
  glBindVertexArray(0);
  buffers->uploadedVersion = mesh.version();
  return buffers;
}

// An upload binds the texture to whichever unit is active, while a version match binds nothing.
// Callers therefore select their unit first and bind the returned name themselves.
unsigned int GlRenderer::TextureName(const Texture& texture) {
  auto* resource = static_cast<GlTextureResource*>(texture.gpu().Get(this));
  if (resource != nullptr && resource->uploadedVersion == texture.version()) return resource->name;
  if (resource == nullptr) {
    auto made = std::make_unique<GlTextureResource>();
    made->owner = this;
    made->alive = contextAlive_;
    glGenTextures(1, &made->name);
    resource = made.get();
    texture.gpu().Set(std::move(made));
  }
  const Image& image = texture.image();
  glBindTexture(GL_TEXTURE_2D, resource->name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // An image without pixels becomes one white texel, so the name returned can still be sampled.
  if (image.empty()) {
    const uint8_t white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
  }
  const GLint filter = texture.filter() == TextureFilter::point ? GL_NEAREST : GL_LINEAR;
  // A tiled pattern is seen from far off on a small model: mipmaps keep it from shimmering.
  const bool mipmaps = texture.wrap() == TextureWrap::repeat && !image.empty() && filter == GL_LINEAR;
  // Rebuilt on every upload, as the smaller levels would otherwise still show the old pixels. The
  // mipmap filter below is chosen by the same flag, because sampling with it without those levels
  // would make the texture incomplete.
  if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  const GLint wrap = texture.wrap() == TextureWrap::repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  resource->uploadedVersion = texture.version();
  return resource->name;
}

unsigned int GlRenderer::CubeName(const CubeMap& cube) {
  auto* resource = static_cast<GlTextureResource*>(cube.gpu().Get(this));
  if (resource != nullptr && resource->uploadedVersion == cube.version()) return resource->name;
  if (resource == nullptr) {
    auto made = std::make_unique<GlTextureResource>();
    made->owner = this;
    made->alive = contextAlive_;
    glGenTextures(1, &made->name);
    resource = made.get();
    cube.gpu().Set(std::move(made));
  }
  glBindTexture(GL_TEXTURE_CUBE_MAP, resource->name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // GL reads size x size x 4 bytes per face straight from the pointer without checking, so each
  // face image has to be a square of the cube's size.
  for (int face = 0; face < CubeMap::kFaces; ++face) {
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA8, cube.size(), cube.size(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, cube.face(face).pixels.data());
  }
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  resource->uploadedVersion = cube.version();
  return resource->name;
}

GlRenderer::TargetBuffers* GlRenderer::Target(const RenderTexture& target) {
  auto* buffers = static_cast<TargetBuffers*>(target.gpu().Get(this));
  const int samples = Samples(target);
  // Compares with the samples wanted, not the ones obtained. If 4 were wanted and the multisampled
  // buffer failed, samples is 1 but wantedSamples stays 4, so the target is not rebuilt on every
  // call. A change through SetFullQuality does cause a rebuild.
  if (buffers != nullptr && buffers->uploadedVersion == target.version() && buffers->wantedSamples == samples) {
    return buffers;
  }
  if (buffers == nullptr) {
    auto made = std::make_unique<TargetBuffers>();
    made->owner = this;
    made->alive = contextAlive_;
    glGenFramebuffers(1, &made->fbo);
    glGenTextures(1, &made->color);
    glGenRenderbuffers(1, &made->depth);
    buffers = made.get();
    target.gpu().Set(std::move(made));
  }
  buffers->width = target.width();
  buffers->height = target.height();
  glBindTexture(GL_TEXTURE_2D, buffers->color);
  // Null data reserves storage with undefined contents. After a change of version or sample count
  // the old picture is gone, and the target has to be drawn again before it is read or shown.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, buffers->width, buffers->height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindRenderbuffer(GL_RENDERBUFFER, buffers->depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, buffers->width, buffers->height);
  glBindFramebuffer(GL_FRAMEBUFFER, buffers->fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, buffers->color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers->depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("GL: render target %d x %d is incomplete", buffers->width, buffers->height);
  }
  buffers->wantedSamples = samples;
  buffers->samples = samples;
  if (buffers->samples > 1) {
    // Made once and then resized in place. If the target later drops to 1 sample they stay
    // allocated, and drawFbo simply stops choosing them.
    if (buffers->msFbo == 0) {
      glGenFramebuffers(1, &buffers->msFbo);
      glGenRenderbuffers(1, &buffers->msColor);
      glGenRenderbuffers(1, &buffers->msDepth);
    }
    // Colour and depth need the same sample count, or the framebuffer is incomplete.
    glBindRenderbuffer(GL_RENDERBUFFER, buffers->msColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, buffers->samples, GL_RGBA8, buffers->width, buffers->height);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers->msDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, buffers->samples, GL_DEPTH_COMPONENT24, buffers->width,
                                     buffers->height);
    glBindFramebuffer(GL_FRAMEBUFFER, buffers->msFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers->msColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers->msDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      Log::Warning("GL: %d-sample target is incomplete; drawing without anti-aliasing", buffers->samples);
      buffers->samples = 1;
    }
  }
  buffers->uploadedVersion = target.version();
  return buffers;
}

void GlRenderer::Finish() { glFinish(); }

void GlRenderer::BindTarget(const RenderTexture& target) {
  // Target comes first because a rebuild leaves its own framebuffer bound. What gets bound is the
  // resolved image, not drawFbo: with anti-aliasing, the next DrawView on this target overwrites
  // anything drawn here, so overlays come after the views.
  TargetBuffers* buffers = Target(target);
  glBindFramebuffer(GL_FRAMEBUFFER, buffers->fbo);
  glViewport(0, 0, buffers->width, buffers->height);
}

int GlRenderer::Samples(const RenderTexture& target) const {
  // A software rasteriser pays for every sample: it smooths edges only when asked to (screenshots).
  if (softwareRasteriser_ && !fullQuality_) return 1;
  // A target asking for 8 samples on a context that offers 4 gets 4.
  return std::min(target.antiAliasing(), maxSamples_);
}

void GlRenderer::Resolve(TargetBuffers& buffers) {
  if (buffers.samples <= 1) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, buffers.msFbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, buffers.fbo);
  // Resolving a multisampled framebuffer requires source and destination rectangles of the same
  // size, so scaling is left to PresentToWindow. Depth is not copied: fbo's own depth buffer does
  // not hold the scene.
  glBlitFramebuffer(0, 0, buffers.width, buffers.height, 0, 0, buffers.width, buffers.height, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::EnsureShadowMap(int size) {
  // Reallocates only when the quality setting changes the size. The texture and framebuffer names
  // are kept and reused.
  if (shadowSize_ == size) return;
  if (shadowFbo_ == 0) glGenFramebuffers(1, &shadowFbo_);
  if (shadowMap_ == 0) glGenTextures(1, &shadowMap_);
  glBindTexture(GL_TEXTURE_2D, shadowMap_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  // Linear filtering with comparison gives each tap a 2 x 2 blend; the shader adds the wider kernel.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes a lookup return the result of comparing the given depth with the stored one: 1 when it
  // is less than or equal, so lit, and 0 when something nearer to the sun was recorded.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
  // The framebuffer has no colour attachment, so there is nothing to write or read as colour. The
  // setting is stored in the framebuffer object and leaves other targets alone.
  glDrawBuffer(GL_NONE);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("GL: shadow map %d x %d is incomplete", size, size);
  }
  shadowSize_ = size;
}

void GlRenderer::DrawShadowPass(const RenderView& view) {
  // DrawView picks the filter radius by the same test, so change both together. Without settings
  // the large map is used.
  const int size = view.settings != nullptr && view.settings->qualityLevel >= RenderSettings::kQualityLow
                       ? kShadowMapLow
                       : kShadowMapHigh;
  EnsureShadowMap(size);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, size, size);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  // Back faces into the map: lit faces then never shadow themselves.
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);  // mirrored views, as in the main pass
  glCullFace(GL_FRONT);
  glUseProgram(programs_->shadow);
  glUniformMatrix4fv(programs_->s.viewProjection, 1, GL_FALSE, glm::value_ptr(view.shadowViewProjection));
  for (const DrawItem& item : *view.shadowCasters) {
    // May upload the mesh in the middle of the pass. That leaves no vertex array bound, so the
    // bind has to follow it.
    MeshBuffers* buffers = Buffers(*item.mesh);
    glBindVertexArray(buffers->vao);
    glUniformMatrix4fv(programs_->s.model, 1, GL_FALSE, glm::value_ptr(*item.model));
    // The last argument is a byte offset into the index buffer: firstIndex 6 starts at byte 24.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(item.firstIndex) * sizeof(uint32_t)));
  }
  glCullFace(GL_BACK);
}

void GlRenderer::DrawSurfaces(const std::vector<DrawItem>& items, bool transparent) {
  if (items.empty()) return;
  if (transparent) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are still tested against the depth of the opaque ones but write none,
    // so they do not hide one another. They blend in list order, which the caller decides.
    glDepthMask(GL_FALSE);
  }
  const auto& l = programs_->l;
  // Starts at null on every call, so the first item always sends its material and edits made since
  // the last call are picked up. Neighbouring items with the same material skip the uniforms and
  // the texture bind.
  const Material* bound = nullptr;
  for (const DrawItem& item : items) {
    if (item.material != bound) {
      // Additive materials add to what is there instead of covering it. Source 0.8 with alpha 0.5
      // over 0.4 gives 0.4 + 0.4 = 0.8 when additive, and 0.4 + 0.2 = 0.6 otherwise.
      if (transparent && (bound == nullptr || bound->additive != item.material->additive)) {
        glBlendFunc(GL_SRC_ALPHA, item.material->additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      }
      bound = item.material;
      glUniform4fv(l.color, 1, glm::value_ptr(bound->color));
      glUniform1f(l.emission, bound->GetFloat("_Emission", 0.0f));
      glUniform1f(l.nightGlow, bound->GetFloat("_NightGlow", 0.0f));
      // Has to come before TextureName, whose upload binds on the active unit: with unit 1 still
      // active it would push out the shadow map.
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, bound->mainTexture ? TextureName(*bound->mainTexture) : whiteTexture_);
    }
    MeshBuffers* buffers = Buffers(*item.mesh);
    glBindVertexArray(buffers->vao);
    glUniformMatrix4fv(l.model, 1, GL_FALSE, glm::value_ptr(*item.model));
    // The inverse transpose keeps normals perpendicular under uneven scaling. With a scale of (2,
    // 1, 1), tangent (1, -1, 0) becomes (2, -1, 0) and normal (1, 1, 0) becomes (0.5, 1, 0), whose
    // dot product is still 0.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(*item.model)));
    glUniformMatrix3fv(l.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(item.firstIndex) * sizeof(uint32_t)));
  }
  if (transparent) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_BLEND);
    // glClear obeys the depth mask. If it stayed off, the clear at the start of the next shadow
    // pass would leave old depths in the map.
    glDepthMask(GL_TRUE);
  }
}

void GlRenderer::DrawSky(const RenderView& view, GLuint sky) {
  glUseProgram(programs_->sky);
  // Takes clip-space points back to world space, undoing the view and projection that the surfaces
  // were drawn with.
  const glm::mat4 inverse = glm::inverse(view.projection * view.view);
  glUniformMatrix4fv(programs_->k.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
  SetVec3(programs_->k.cameraPosition, view.cameraPosition);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_CUBE_MAP, sky);
  // Stays off on return, and the sky program stays in use; DrawView sets both back before the
  // transparent surfaces.
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glBindVertexArray(skyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glDepthMask(GL_TRUE);
}

void GlRenderer::DrawView(const RenderView& view) {
  const RenderSettings* settings = view.settings;
  const CubeMap* skyCube = settings != nullptr ? settings->GetGlobalTexture(shader_globals::kSkybox) : nullptr;
  // Fetched before any other pass because an upload binds on the active unit. The name is bound to
  // unit 2 further down, once the other uploads of the setup are over.
  const GLuint sky = skyCube != nullptr ? CubeName(*skyCube) : fallbackCube_;
  const bool shadows = view.shadows && view.shadowCasters != nullptr && !view.shadowCasters->empty();
  // Runs before the target is bound, since it switches framebuffer, viewport, program and culling,
  // which are then set again for the main pass.
  if (shadows) DrawShadowPass(view);

  TargetBuffers* target = Target(*view.target);
  glBindFramebuffer(GL_FRAMEBUFFER, target->drawFbo());
  glViewport(0, 0, target->width, target->height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  // Keeps the colours of earlier views on the same target and clears just the depth, so this view
  // is drawn on top of them whatever their distance.
  if (view.clear == CameraClear::depthOnly) {
    glClear(GL_DEPTH_BUFFER_BIT);
  } else {
    glClearColor(view.background.r, view.background.g, view.background.b, view.background.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // The cameras' view is mirrored against GL's (see ViewMatrix): outward faces wind clockwise.
  glFrontFace(GL_CW);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);

  const auto& l = programs_->l;
  glUseProgram(programs_->lit);
  const glm::mat4 viewProjection = view.projection * view.view;
  glUniformMatrix4fv(l.viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
  SetVec3(l.cameraPosition, view.cameraPosition);
  glUniform1i(l.hasSun, view.hasSun ? 1 : 0);
  SetVec3(l.sunDirection, view.sunDirection);
  SetVec3(l.sunColor, view.sunColor);
  if (settings != nullptr) {
    SetVec3(l.ambientSky, glm::vec3(settings->ambientSkyColor));
    SetVec3(l.ambientEquator, glm::vec3(settings->ambientEquatorColor));
    SetVec3(l.ambientGround, glm::vec3(settings->ambientGroundColor));
    const float fogStart = settings->GetGlobalFloat(shader_globals::kFogStart, 0.0f);
    const float fogEnd = settings->GetGlobalFloat(shader_globals::kFogEnd, 0.0f);
    // Fog needs an end that was set and lies beyond the start: 10 to 50 is fog, 50 to 50 is none.
    const bool hasFog = settings->HasGlobal(shader_globals::kFogEnd) && fogEnd > fogStart;
    int fogMode = 0;
    // Mode 1 applies when a fog colour is set or there is no sky cube, and mode 2 when a cube
    // exists and no colour was given. In mode 1 without a set colour, the view's background serves
    // as the fog colour below.
    if (hasFog) fogMode = settings->HasGlobal(shader_globals::kFogColor) || skyCube == nullptr ? 1 : 2;
    glUniform1i(l.fogMode, fogMode);
    glUniform2f(l.fog, fogStart, fogEnd);
    SetVec3(l.fogColor, glm::vec3(settings->GetGlobalVector(shader_globals::kFogColor, view.background)));
    const glm::vec4 flash = settings->GetGlobalVector(shader_globals::kFlashLight, glm::vec4(0.0f));
    glUniform4f(l.flash, flash.x, flash.y, flash.z, flash.w);
    SetVec3(l.flashColor, glm::vec3(settings->GetGlobalVector(shader_globals::kFlashColor, glm::vec4(0.0f))));
    const glm::vec4 night = settings->GetGlobalVector(shader_globals::kNightLight, glm::vec4(0.0f));
    glUniform4f(l.nightLight, night.x, night.y, night.z, night.w);
  } else {
    // Uniforms keep their values in the program from one view to the next, so a view without
    // settings has to overwrite what the previous one left: no flash or night light, grey ambient
    // light and no fog.
    glUniform4f(l.flash, 0.0f, 0.0f, 0.0f, 0.0f);
    glUniform4f(l.nightLight, 0.0f, 0.0f, 0.0f, 0.0f);
    SetVec3(l.ambientSky, glm::vec3(0.5f));
    SetVec3(l.ambientEquator, glm::vec3(0.5f));
    SetVec3(l.ambientGround, glm::vec3(0.5f));
    glUniform1i(l.fogMode, 0);
  }
  glUniform1i(l.shadows, shadows ? 1 : 0);
  if (shadows) {
    // From clip space [-1, 1] to the map's [0, 1].
    const glm::mat4 bias(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f,
                         1.0f);
    // The sun's projection applies first and the bias second, as matrices act from right to left.
    const glm::mat4 shadowMatrix = bias * view.shadowViewProjection;
    glUniformMatrix4fv(l.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix));
    // World size of one shadow texel: 40.96 units over 2048 texels is 0.02, giving an offset of
    // 0.05. The 1024 map doubles both. shadowSize_ cannot be 0 here, because DrawShadowPass has
    // just set it.
    const float texelWorld = view.shadowWorldSize / static_cast<float>(shadowSize_);
    glUniform1f(l.shadowNormalOffset, texelWorld * kNormalOffsetTexels);
    glUniform1f(l.shadowStrength, view.shadowStrength);
    glUniform1f(l.shadowBias, view.shadowBias);
    glUniform2f(l.shadowTexel, 1.0f / static_cast<float>(shadowSize_), 1.0f / static_cast<float>(shadowSize_));
    glUniform1i(l.pcfRadius, settings != nullptr && settings->qualityLevel >= RenderSettings::kQualityLow
                                 ? kPcfRadiusLow
                                 : kPcfRadiusHigh);
  } else {
    glUniform1f(l.shadowNormalOffset, 0.0f);
  }
  // Bound only now because EnsureShadowMap and Target bind 2D textures of their own on whichever
  // unit is active.
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowMap_);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_CUBE_MAP, sky);

  DrawSurfaces(*view.opaque, false);
  if (view.clear == CameraClear::skybox && skyCube != nullptr) DrawSky(view, sky);
  // DrawSky may have switched the program. The lit uniforms set above are still stored in it, so
  // selecting it again is enough.
  glUseProgram(programs_->lit);
  glEnable(GL_CULL_FACE);
  DrawSurfaces(*view.transparent, true);
  glBindVertexArray(0);
  // Back to GL's default winding and culling for whoever draws next. The depth test stays on, and
  // BeginOverlay turns it off.
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  Resolve(*target);
}

void GlRenderer::BeginOverlay(const RenderTexture& target) {
  // Draws over the resolved picture, so it belongs after the last DrawView of this target. Without
  // a depth test, later shapes cover earlier ones.
  BindTarget(target);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
}

bool GlRenderer::ReadPixels(const RenderTexture& target, Image& out) {
  while (glGetError() != GL_NO_ERROR) {
  }  // an older error must not be taken for this read's
  TargetBuffers* buffers = Target(target);
  // Reads the resolved image, as glReadPixels cannot read a multisampled framebuffer.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, buffers->fbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  out.width = buffers->width;
  out.height = buffers->height;
  // The cast comes first so that the product is computed in size_t: 1920 x 1080 x 4 is 8,294,400
  // bytes. OUT is resized before the read, so after a failure it has the right size but no
  // dependable pixels, and the result has to be checked.
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
    Log::Warning("GL: reading back a %d x %d target failed (error 0x%x)", out.width, out.height, error);
    return false;
  }
  return true;
}

void GlRenderer::PresentToWindow(const RenderTexture& target, int width, int height) {
  TargetBuffers* buffers = Target(target);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, buffers->fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  // Stretches each axis on its own: 800 x 600 shown in 1600 x 900 grows by 2 across and 1.5 down.
  // A scaled copy is possible because the source is the single-sample framebuffer.
  glBlitFramebuffer(0, 0, buffers->width, buffers->height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace td
