// WindowGlow: a warm glow round each lit window of a level at night. Made at level load, one
// halo a window pane: a flat additive quad on each broad face of the pane, reaching past its
// edges and fading to nothing there, a child of the pane's node so it moves with the pane. It
// shows while the weather is a night one and the pane itself is drawn: a broken, hidden or
// not yet shown window leaves no glow behind.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/render/Bounds.h"
#include "platform/scene/Component.h"

namespace td {

class Material;
class Mesh;
class MeshRenderer;
class Scene;

class WindowGlow : public Component {
 public:
  /// Panes beyond this many in one level get no halo (a big block of flats has about 150).
  static constexpr int kMaxWindows = 1024;
  /// How far the glow reaches past a pane's edges (world units; a pane is about 8 x 5).
  static constexpr float kReach = 3.0f;
  /// How far a halo stands off the pane's face, so it never fights the face for depth.
  static constexpr float kLift = 0.04f;

  /// The halo mesh of a pane whose mesh has the local box PANE: a 4 x 4 grid on each face
  /// across its thinnest axis, the inner cell over the pane, the ring round it out to kReach,
  /// the texture's middle on the pane and its border (alpha 0) on the outer edge.
  static std::shared_ptr<Mesh> HaloMesh(const Bounds& pane);
  /// Adds a "WindowGlow" child to PARENT that keeps a halo under each of PANES (the windows'
  /// renderers; they and their nodes must live as long as PARENT). nullptr when PANES is empty.
  static WindowGlow* Build(Scene& scene, Node& parent, std::span<MeshRenderer* const> panes);

  /// Shows each halo whose pane is drawn, in a night weather.
  void LateUpdate() override;

  int haloCount() const { return static_cast<int>(halos_.size()); }
  /// Halos drawn at the last update.
  int shownCount() const { return shown_; }
  /// The renderer of halo INDEX (0 .. haloCount() - 1), a child of its pane's node.
  MeshRenderer& halo(int index) const { return *halos_[static_cast<size_t>(index)].halo; }

 private:
  struct Halo {
    const MeshRenderer* pane;
    MeshRenderer* halo;
  };
  std::vector<Halo> halos_;  ///< sized once at Build
  int shown_ = 0;
};

}  // namespace td
