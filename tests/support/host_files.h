#pragma once
// Whole files on the host, for setting up and checking what the program reads and writes.

#include <optional>
#include <string>

namespace tavro::testing {

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> ReadBytes(const std::string& path);
// Writes the bytes as the whole file, creating it when needed.
void WriteBytes(const std::string& path, const std::string& bytes);
// The permission bits of the file.
unsigned ModeOf(const std::string& path);
// How many file descriptors the test process has open.
std::size_t OpenDescriptors();

}  // namespace tavro::testing
