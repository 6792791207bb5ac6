#pragma once
// Serialises a Network into the TensorFlow Lite model format.

#include "model_writer/Network.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mw {

std::vector<std::uint8_t> writeTflite(const Network& network);
void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace mw
