#include "platform/render/Texture.h"

#include <utility>

namespace td {

Texture::Texture(Image image, TextureFilter filter) : image_(std::move(image)), filter_(filter) {}

void Texture::SetImage(Image image) {
  image_ = std::move(image);
  Apply();
}

}  // namespace td
