/*
 * Holds an image with its filter and wrap modes; replacing the image also calls Apply.
 */
#include "platform/render/Texture.h"

#include <utility>

namespace td {

Texture::Texture(Image image, TextureFilter filter, TextureWrap wrap)
    : image_(std::move(image)), filter_(filter), wrap_(wrap) {}

void Texture::SetImage(Image image) {
  image_ = std::move(image);
  Apply();
}

}  // namespace td
