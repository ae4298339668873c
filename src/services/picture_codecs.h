// The picture decoder over Debian's libpng and libjpeg, usable without a window.
#pragma once

#include "engine/picture.h"

namespace Services {

class PictureCodecs : public Engine::PictureDecoder {
  public:
    std::optional<Engine::Picture> Decode(const std::string& bytes,
                                          const Engine::PictureLimits& limits,
                                          std::string* error) const override;
};

}  // namespace Services
