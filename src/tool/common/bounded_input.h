#pragma once
// Reading what the user gives the tool, with a bound on how much is read: the one way the
// tool takes in a map, a tile set or anything else whose size it does not know beforehand.
// Only an ordinary file is opened for reading; a pipe, device or directory under the name is
// refused at once with the file layer's "access denied (error 5)", and the open never waits.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavro::level_tool {

// The largest map or tile set read: a level's map is a few kilobytes, so this is far above
// any real one, and it keeps what the XML parser builds of the worst input under 100 MB.
inline constexpr std::size_t kMaxMapBytes = std::size_t{4} << 20;

// At most `limit` bytes of the ordinary file `file`, from its start; a ToolError naming the
// file (or `name`, when given) when it cannot be opened or read. Ask for one byte more than is
// acceptable to tell a file that is too long.
std::string ReadBoundedInput(const std::string& file, std::size_t limit,
                             std::string_view name = {});
// The same for a descriptor that is already open (standard input), read to its end or to
// `limit` bytes, whatever it is; `name` is what messages call it.
std::string ReadBoundedInput(int handle, std::string_view name, std::size_t limit);

// For a file whose name the tool found rather than was given (a .LEV beside its .RAW, a map's
// tile set): anything there but an ordinary file is refused with "access denied", so that no
// stream is read or waited for. A name with nothing under it is left to the read to report.
void RefuseUnlessOrdinary(const std::string& file, std::string_view name = {});

// The bytes of the map or tile set `file`, refused with "FILE: larger than N bytes, not a
// level map" past kMaxMapBytes.
std::string ReadMapInput(const std::string& file, std::string_view name = {});
// The check of ReadMapInput, for bytes read another way.
void CheckMapSize(std::string_view name, std::size_t size);

}  // namespace tavro::level_tool
