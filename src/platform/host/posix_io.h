#pragma once
// Writing to a file descriptor, whole, through interrupted and partial writes.

#include <cstddef>
#include <functional>
#include <string_view>

#include <sys/types.h>

namespace tavro {

// A call with the meaning and results of write(2).
using WriteCall = std::function<ssize_t(int fd, const void* bytes, std::size_t count)>;

enum class WriteEnd {
  kWritten,  // every byte
  kFailed,   // a call failed; errno says why
  kStuck,    // a call took no byte, so another would take none either
};

// Writes every byte through `write`, again after an interrupted call and after a partial one.
WriteEnd WriteWhole(int fd, const void* bytes, std::size_t count, const WriteCall& write);

// False when the descriptor refuses the bytes (a closed terminal, a full disk).
bool WriteAll(int fd, std::string_view bytes);

}  // namespace tavro
