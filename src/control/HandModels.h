// HandModels: the low-poly, flat-shaded meshes of the first-person hands: chunky cartoon
// gloves with sleeves, the detonator (a box with a big red button) and the bomb held in the
// hand for each kind. Built in code at start-up; sizes are in world units (about metres).
#pragma once

#include <memory>

namespace td {

class Mesh;

namespace hand_models {

/// A glove (palm, fingers curled round a held object, thumb, cuff) pointing along +z.
std::shared_ptr<Mesh> Glove(bool left);
/// The sleeve the glove comes out of, reaching back toward the bottom of the screen.
std::shared_ptr<Mesh> Sleeve();
/// The detonator: a yellow-and-grey box with a big red button on top and a short aerial.
std::shared_ptr<Mesh> Detonator();
/// The bomb of KIND (gen 0 .. bonus 5) as it sits in the hand.
std::shared_ptr<Mesh> HeldBomb(int kind);

}  // namespace hand_models
}  // namespace td
