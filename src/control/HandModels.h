// HandModels: the low-poly, flat-shaded meshes of the first-person hands: chunky cartoon
// gloves with sleeves and the detonator (a box with a big red button). Built in code at
// start-up; sizes are in world units (about metres). The held bombs are the bombs' own display
// models (BombFactory::DisplayMesh), scaled down.
//
// A glove wears the hand skin: its first sub-mesh carries shades of the skin (white and light
// grey), the second the yellow cuff, which keeps its colour under every skin.
#pragma once

#include <memory>

namespace td {

class Mesh;

namespace hand_models {

/// A glove (palm, fingers curled round a held object, thumb, cuff) pointing along +z.
std::shared_ptr<Mesh> Glove(bool left);
/// The right glove with the start of its sleeve (in the cuff's sub-mesh), as the skins preview
/// and the snapshots show the hands.
std::shared_ptr<Mesh> DisplayGlove();
/// The sleeve the glove comes out of, reaching back toward the bottom of the screen.
std::shared_ptr<Mesh> Sleeve();
/// The detonator: a yellow-and-grey box with a big red button on top and a short aerial.
std::shared_ptr<Mesh> Detonator();

}  // namespace hand_models
}  // namespace td
