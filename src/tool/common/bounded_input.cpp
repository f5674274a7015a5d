/*
 * Input is taken through the installed platform's file layer into a string that grows piece by
 * piece up to a limit, and a file-layer error code becomes a ToolError. The overload that takes a
 * path opens the file, lets the descriptor overload do the reading, then closes or abandons it.
 * Map reading asks for one byte past the maximum, so that the size check can tell a full map from
 * a longer one.
 */
#include "tool/common/bounded_input.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>

#include "platform/files.h"
#include "platform/platform.h"
#include "tool/common/tool_error.h"
#include "tool/common/tool_platform.h"

namespace tavro::level_tool {

namespace {

// Read in pieces, so that memory grows with what the input holds and not with the limit.
constexpr std::size_t kPiece = std::size_t{64} << 10;

ToolError FileFailure(std::string_view name, std::uint16_t code) {
  return ToolError(FatalMessage(FatalExit{code, ""}, name));
}

}  // namespace

std::string ReadBoundedInput(int handle, std::string_view name, std::size_t limit) {
  FileHost& files = *InstalledPlatform().files;
  std::string bytes;
  while (bytes.size() < limit) {
    const std::size_t at = bytes.size();
    // The last piece is cut to what the limit leaves: with a limit of 100000, the first round asks
    // for 65536 bytes and the second for 34464.
    bytes.resize(at + std::min(kPiece, limit - at));
    std::size_t got = 0;
    const auto into =
        std::span(reinterpret_cast<std::uint8_t*>(bytes.data()) + at, bytes.size() - at);
    if (const std::uint16_t code = files.Read(handle, into, got)) throw FileFailure(name, code);
    bytes.resize(at + got);
    if (got < into.size()) break;  // the end of the input
  }
  return bytes;
}

std::string ReadBoundedInput(const std::string& file, std::size_t limit, std::string_view name) {
  if (name.empty()) name = file;
  FileHost& files = *InstalledPlatform().files;
  int handle = 0;
  if (const std::uint16_t code = files.Open(file, handle)) throw FileFailure(name, code);
  std::string bytes;
  try {
    bytes = ReadBoundedInput(handle, name, limit);
  } catch (...) {
    // The caller never sees the handle, so it has to be given up here before the error goes on.
    files.Abandon(handle);
    throw;
  }
  if (const std::uint16_t code = files.Close(handle)) throw FileFailure(name, code);
  return bytes;
}

void RefuseUnlessOrdinary(const std::string& file, std::string_view name) {
  std::error_code ec;
  // With `ec` the call does not throw; a name that is missing or cannot be examined does not count
  // as existing, so it passes.
  const auto status = std::filesystem::status(file, ec);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    throw FileFailure(name.empty() ? file : name, kErrorAccessDenied);
}

void CheckMapSize(std::string_view name, std::size_t size) {
  if (size > kMaxMapBytes)
    throw ToolError(std::string(name) + ": larger than " + std::to_string(kMaxMapBytes) +
                    " bytes, not a level map");
}

std::string ReadMapInput(const std::string& file, std::string_view name) {
  if (name.empty()) name = file;
  std::string bytes = ReadBoundedInput(file, kMaxMapBytes + 1, name);
  CheckMapSize(name, bytes.size());
  return bytes;
}

}  // namespace tavro::level_tool
