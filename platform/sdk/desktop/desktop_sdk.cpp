/*
 * Copies text to the system clipboard through SDL and encodes RGB images as PNG bytes in memory,
 * answering false or an empty vector on failure.
 */
#include "platform/sdk/desktop/desktop_sdk.h"

#include <SDL.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/log.h"

namespace tw::sdk::desktop {

bool SetClipboardText(const std::string& text) {
  if (SDL_SetClipboardText(text.c_str()) == 0) return true;
  log::Error(std::string("cannot copy the share text to the clipboard: ") + SDL_GetError());
  return false;
}

std::vector<unsigned char> EncodePNG(const RgbImage& image) {
  std::vector<unsigned char> bytes;
  // Rows are packed at three bytes a pixel: a 4 by 2 image must hold exactly 24 bytes, or the
  // encoder would read past the end.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height * 3)
    return bytes;
  auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    auto* begin = static_cast<unsigned char*>(data);
    out->insert(out->end(), begin, begin + size);
  };
  if (!stbi_write_png_to_func(append, &bytes, image.width, image.height, 3, image.pixels.data(),
                              image.width * 3))
    bytes.clear();
  return bytes;
}

}  // namespace tw::sdk::desktop
