#include "render/frame_buffer.h"

namespace tavro {

std::uint8_t* Buffer = nullptr;

}  // namespace tavro
