// ChestModel: the chests' low-poly, flat-shaded model and their looks, built in code at
// start-up as the hands' models are. A chest is a wooden box with a rounded lid, metal bands,
// corner caps and a lock plate; the body and the lid are separate meshes (the lid turns about
// its hinge). Each of the two meshes has two sub-meshes: the wood, drawn with the chest type's
// material (SkinsManager::mat_chests), and the metal, drawn with the type's trim material.
// Sizes are in world units.
#pragma once

#include <array>
#include <memory>

namespace td {

class Chest;
class Material;
class Mesh;
class Node;
class Scene;

namespace chest_model {

constexpr int kChestTypes = 5;
/// Width, depth and height of the body; the lid adds its arch on top.
constexpr float kWidth = 2.4f;
constexpr float kDepth = 1.6f;
constexpr float kBodyHeight = 1.3f;
constexpr float kLidHeight = 0.75f;

/// The body: the box below the hinge, open at the top (a dark inside shows when the lid is up).
std::shared_ptr<Mesh> Body();
/// The lid, with its origin on the hinge (the back edge of the body's top).
std::shared_ptr<Mesh> Lid();
/// Body and lid closed in one mesh, for the snapshots.
std::shared_ptr<Mesh> Closed();
/// The wood's material of each chest type (common, rare, golden, epic, fantastic).
std::array<std::shared_ptr<Material>, kChestTypes> WoodMaterials();
/// The metal's material of each chest type.
std::array<std::shared_ptr<Material>, kChestTypes> TrimMaterials();

/// Builds a chest under PARENT: the model on LAYER (touch input picks it there), a box
/// collider round it, the sparks of its opening; closed and not ready until prepared.
Chest& Build(Scene& scene, Node& parent, const char* name, int layer);

}  // namespace chest_model
}  // namespace td
