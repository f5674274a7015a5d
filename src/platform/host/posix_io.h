#pragma once
// Writing to a file descriptor, whole, through interrupted and partial writes.

#include <string_view>

namespace tavro {

// False when the descriptor refuses the bytes (a closed terminal, a full disk).
bool WriteAll(int fd, std::string_view bytes);

}  // namespace tavro
