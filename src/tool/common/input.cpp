/*
 * Levels, maps and level text come in here from a file or standard input, and a level's bytes move
 * between a string and the global Level. A level that is no stream is sized first and read only
 * when its length is exact; a stream is read to its end, or one byte past the map limit, and
 * measured afterwards. PutLevel checks no length, so its argument must already be a whole level,
 * as ReadLevelInput returns it.
 */
#include "tool/common/input.h"

#include <unistd.h>

#include <cstring>

#include "level/level_bytes.h"
#include "platform/shown_text.h"
#include "tool/common/bounded_input.h"
#include "tool/common/tool_error.h"

namespace tavro::level_tool {

namespace {

std::string NotALevel(const std::string& shown, std::uint64_t size) {
  std::string message = shown + ": " + std::to_string(size) +
                        " bytes, not a level file (a level file is " +
                        std::to_string(kLevelFileBytes) + " bytes)";
  // With a 450-byte level, 451 bytes get this addition and 449 do not.
  if (size > kLevelFileBytes)
    message += "; only the editor itself loads a longer file, reading its first " +
               std::to_string(kLevelFileBytes) + " bytes";
  return message;
}

// Standard input, and one byte more than a map may hold, to tell that it went past it.
std::string ReadStandardInput() {
  return ReadBoundedInput(STDIN_FILENO, ShownInput(kStandardStream), kMaxMapBytes + 1);
}

// A stream's bytes, read to its end or one byte past a map's limit, as a level file.
std::string LevelOfStream(const std::string& shown, std::string bytes) {
  // Reading stopped one byte past the limit, so the stream's real length is unknown and the
  // message can only say "larger than".
  if (bytes.size() > kMaxMapBytes)
    throw ToolError(shown + ": larger than " + std::to_string(kMaxMapBytes) +
                    " bytes, not a level file (a level file is " + std::to_string(kLevelFileBytes) +
                    " bytes)");
  if (bytes.size() != kLevelFileBytes) throw ToolError(NotALevel(shown, bytes.size()));
  return bytes;
}

[[noreturn]] void FileFailed(const std::string& name, std::uint16_t number) {
  throw ToolError(FatalMessage(FatalExit{number, ""}, name));
}

}  // namespace

std::string InputName(std::string_view name) {
  return name == kStandardStream ? "standard input" : std::string(name);
}

std::string ShownInput(std::string_view name) { return ShownText(InputName(name)); }

std::string ShownOutput(std::string_view name) {
  return name == kStandardStream ? "standard output" : ShownText(name);
}

std::string ReadLevelInput(const std::string& name, ToolFiles& files) {
  if (name == kStandardStream) return LevelOfStream(ShownInput(name), ReadStandardInput());
  int handle = 0;
  if (const auto e = files.Open(name, handle); e != 0) FileFailed(name, e);
  bool stream = false;
  // The open handle is asked, not the name, so the answer is about the very input that is read
  // below.
  if (const auto e = files.host().IsStream(handle, stream); e != 0) {
    files.Abandon(handle);
    FileFailed(name, e);
  }
  if (stream) {
    std::string bytes;
    try {
      bytes = ReadBoundedInput(handle, name, kMaxMapBytes + 1);
    } catch (...) {
      files.Abandon(handle);
      throw;
    }
    if (const auto closed = files.Close(handle); closed != 0) FileFailed(name, closed);
    return LevelOfStream(name, std::move(bytes));
  }
  std::string bytes(kLevelFileBytes, '\0');
  std::uint64_t size = 0;
  std::size_t got = 0;
  std::uint16_t e = files.host().Size(handle, size);
  // The length is told without reading: a level file read is a level file whole.
  if (e == 0 && size == kLevelFileBytes)
    e = files.Read(handle, {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()}, got);
  // A wrong size is no error at this point: the read was skipped, `e` is still 0 and `got` is 0.
  // The file is then closed in the usual way and refused after that, so a refusal leaves no handle
  // open.
  if (e != 0) {
    files.Abandon(handle);
    FileFailed(name, e);
  }
  if (const auto closed = files.Close(handle); closed != 0) FileFailed(name, closed);
  // A file that shrank while it was read is as much not a level as a short one.
  if (size != kLevelFileBytes || got != kLevelFileBytes)
    throw ToolError(NotALevel(ShownInput(name), size == kLevelFileBytes ? got : size));
  return bytes;
}

std::string ReadMapOrStandardInput(const std::string& name) {
  // ReadMapInput checks the size of a file itself; only standard input still needs the check
  // below.
  if (name != kStandardStream) return ReadMapInput(name);
  std::string bytes = ReadStandardInput();
  CheckMapSize(ShownInput(name), bytes.size());
  return bytes;
}

std::string ReadTextInput(const std::string& name) {
  std::string bytes =
      name == kStandardStream ? ReadStandardInput() : ReadBoundedInput(name, kMaxMapBytes + 1);
  if (bytes.size() > kMaxMapBytes)
    throw ToolError(ShownInput(name) + ": larger than " + std::to_string(kMaxMapBytes) +
                    " bytes, not a level's text");
  return bytes;
}

// Needs at least kCells + kStartBytes.size() bytes: the cells come first, then one byte for each
// pointer in kStartBytes, in that order.
void PutLevel(std::string_view bytes) {
  std::memcpy(Level.cells.data(), bytes.data(), kCells);
  for (std::size_t i = 0; i < kStartBytes.size(); ++i)
    *kStartBytes[i] = static_cast<std::uint8_t>(bytes[kCells + i]);
}

// Walks kStartBytes in the same order as PutLevel, so that bytes put into the model come back
// unchanged.
std::string LevelBytes() {
  std::string bytes(reinterpret_cast<const char*>(Level.cells.data()), kCells);
  for (const std::uint8_t* b : kStartBytes) bytes.push_back(static_cast<char>(*b));
  return bytes;
}

}  // namespace tavro::level_tool
