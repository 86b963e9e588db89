/*
 * Draws bounded random integers and keeps the system's decoder list after its first request.
 */
#include "core/app_state.h"

namespace velmora {

int Random(std::mt19937& generator, int n) {
  // With n = 0 the distribution's range would be 0 to -1, which it does not allow.
  if (n < 1) return 0;
  return std::uniform_int_distribution<int>(0, n - 1)(generator);
}

const std::vector<std::string>& SystemPictureDecoders(PictureDecoderState& decoders,
                                                      System& system) {
  if (!decoders.PictureDecoders) decoders.PictureDecoders = system.PictureDecoderExtensions();
  return *decoders.PictureDecoders;
}

}  // namespace velmora
