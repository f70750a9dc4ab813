// Material: how a mesh is drawn: a colour (alpha below 1 blends), an optional texture and
// a few named shader values. Shared by renderers through shared_ptr; changing it changes
// every renderer that uses it, as a shared material does.
//
// The built-in shader reads "_Emission" (float, 0..1: how much of the colour shows unlit,
// for lamps and bright glass edges); other names are kept for the game logic and effects.
#pragma once

#include <array>
#include <cstdint>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/Texture.h"

namespace td {

class Material {
 public:
  static constexpr int kMaxProperties = 8;

  explicit Material(const glm::vec4& color = glm::vec4(1.0f), std::string name = "");

  std::string name;
  glm::vec4 color{1.0f};                 ///< multiplies the vertex colours and the texture
  std::shared_ptr<Texture> mainTexture;  ///< nullptr: untextured

  /// Sets a named value; more than kMaxProperties names is a content fault (warned, ignored).
  void SetFloat(std::string_view name, float value);
  void SetVector(std::string_view name, const glm::vec4& value);
  float GetFloat(std::string_view name, float fallback = 0.0f) const;
  glm::vec4 GetVector(std::string_view name, const glm::vec4& fallback = glm::vec4(0.0f)) const;
  bool HasProperty(std::string_view name) const;

  /// Added to what lies behind instead of blended over it (fire, glows): drawn with the
  /// transparent surfaces, after all of them, never hidden by a smoke puff drawn later.
  bool additive = false;

  bool transparent() const { return additive || color.a < 0.999f; }
  /// Stable per material object; the renderer sorts by it to change state less.
  uint32_t id() const { return id_; }

 private:
  struct Property {
    std::string name;
    glm::vec4 value{0.0f};
  };
  glm::vec4* Slot(std::string_view name);
  const Property* Find(std::string_view name) const;

  std::array<Property, kMaxProperties> properties_;
  int propertyCount_ = 0;
  uint32_t id_;
};

}  // namespace td
