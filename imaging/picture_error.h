// The error of everything that reads, decodes or holds a picture's pixels.
#pragma once

#include "base/error.h"

namespace velmora {

class PictureError : public Error {
 public:
  using Error::Error;
};

}  // namespace velmora
