#include "core/app_state.h"

namespace velmora {

int Random(AppState& state, int n) {
  if (n < 1) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(state.RandomGenerator);
}

const std::vector<std::string>& SystemPictureDecoders(AppState& state) {
  if (!state.PictureDecoders)
    state.PictureDecoders = state.platform.system->PictureDecoderExtensions();
  return *state.PictureDecoders;
}

}  // namespace velmora
