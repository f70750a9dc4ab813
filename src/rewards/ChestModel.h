// ChestModel: a chest of the reward scenes put together from the content's chest model
// (SkinsManager::chest_model, loaded from paths::kChest; a plain box when it is missing or
// damaged): the body and the lid on its hinge, a box collider round them for the taps, and the
// burst of sparks of its opening. The chest types' looks are the skins manager's materials.
#pragma once

namespace td {

class Chest;
class Node;
class Scene;

namespace chest_model {

/// Builds a chest under PARENT: the model on LAYER (touch input picks it there), a box
/// collider round it, the sparks of its opening; closed and not ready until prepared.
Chest& Build(Scene& scene, Node& parent, const char* name, int layer);

}  // namespace chest_model
}  // namespace td
