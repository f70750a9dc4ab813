// RenderSettings: the scene-wide look: hemisphere ambient colours, the global shader values
// and textures every material sees ("_FogStart", "_FogEnd", "_FogColor", "_Skybox"), the
// reflection cube map, the quality level and the shadow distance.
#pragma once

#include <array>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/CubeMap.h"

namespace td {

/// Names the built-in shaders read.
namespace shader_globals {
inline constexpr const char* kFogStart = "_FogStart";  ///< distance where fog begins (world units)
inline constexpr const char* kFogEnd = "_FogEnd";      ///< distance where fog is complete; no fog unless > start
inline constexpr const char* kFogColor = "_FogColor";  ///< when unset, fog takes the sky's colour along the view
inline constexpr const char* kSkybox = "_Skybox";      ///< the sky cube map cameras clear to
/// A blast's flash lighting what is near it: position (xyz) and reach (w, world units; unset or
/// 0: no flash), and its colour times its strength now (rgb).
inline constexpr const char* kFlashLight = "_FlashLight";
inline constexpr const char* kFlashColor = "_FlashColor";
/// The lights of the night: the colour of lit lamps and windows (rgb) and how strongly they
/// shine (a; unset or 0 by day). A material's "_NightGlow" (0..1) says how much of it is a lit
/// window; a mesh vertex of alpha 0 marks a lamp (drawn opaque, lit at full glow).
inline constexpr const char* kNightLight = "_NightLight";
}  // namespace shader_globals

class RenderSettings {
 public:
  static constexpr int kMaxGlobals = 16;

  // Hemisphere ambient: a surface facing up gets the sky colour, sideways the equator colour,
  // down the ground colour, blended by the normal's height.
  glm::vec4 ambientSkyColor{0.52f, 0.62f, 0.78f, 1.0f};
  glm::vec4 ambientEquatorColor{0.42f, 0.44f, 0.46f, 1.0f};
  glm::vec4 ambientGroundColor{0.26f, 0.24f, 0.22f, 1.0f};
  // Quality levels, each cheaper than the one before, and what a player sees of them.
  static constexpr int kQualityHigh = 0;    ///< the screen drawn with 4x anti-aliasing; 2048 shadow map, soft edge
  static constexpr int kQualityNormal = 1;  ///< no anti-aliasing (stepped edges); shadows as high
  static constexpr int kQualityLow = 2;     ///< no anti-aliasing; 1024 shadow map with a hard, blockier edge
  std::shared_ptr<CubeMap> reflection;      ///< the scene's reflection cube map (kept for materials that use it)
  int qualityLevel = kQualityHigh;
  float shadowDistance = 600.0f;  ///< shadow casters farther than this from the camera are left out
  int targetFrameRate = 60;       ///< frames a second the windowed loop paces itself to (0: unpaced)

  void SetGlobalFloat(std::string_view name, float value);
  void SetGlobalVector(std::string_view name, const glm::vec4& value);
  void SetGlobalTexture(std::string_view name, std::shared_ptr<CubeMap> cube);
  float GetGlobalFloat(std::string_view name, float fallback = 0.0f) const;
  glm::vec4 GetGlobalVector(std::string_view name, const glm::vec4& fallback = glm::vec4(0.0f)) const;
  const CubeMap* GetGlobalTexture(std::string_view name) const;
  bool HasGlobal(std::string_view name) const;
  /// Unsets NAME (a shader then takes its own fallback, as for a value never set).
  void ClearGlobal(std::string_view name);

  /// The hemisphere ambient colour for a surface with unit NORMAL.
  glm::vec4 AmbientFor(const glm::vec3& normal) const;

 private:
  struct Global {
    std::string name;
    glm::vec4 value{0.0f};
    std::shared_ptr<CubeMap> cube;
  };
  Global* Slot(std::string_view name);
  const Global* Find(std::string_view name) const;

  std::array<Global, kMaxGlobals> globals_;
  int globalCount_ = 0;
};

}  // namespace td
