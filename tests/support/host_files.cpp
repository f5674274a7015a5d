/*
 * Reads, writes and inspects real files for the tests, going straight to the standard library and
 * the system.
 */
#include "support/host_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <sys/stat.h>

namespace tavro::testing {

std::optional<std::string> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // An empty file gives an empty string, which is distinct from nothing.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("cannot stat " + path);
  // The mask keeps the set-user-ID, set-group-ID and sticky bits as well as the nine permission
  // bits, and drops the file type.
  return st.st_mode & 07777;
}

std::size_t OpenDescriptors() {
  std::size_t n = 0;
  // Listing the directory opens a descriptor that is counted too, so compare two of these counts
  // rather than reading one as exact.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

}  // namespace tavro::testing
