#pragma once
// A tile layer's numbers in the forms Tiled keeps them besides CSV: base64 text of the numbers
// as 32-bit little-endian words, the words uncompressed or compressed with zlib, gzip or
// zstd. Reading is bounded like every map: the words may take at most kMaxMapBytes once
// uncompressed, and a layer that would give more is refused without being inflated further.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::level_tool {

enum class LayerEncoding : std::uint8_t { kCsv, kBase64, kZlib, kGzip, kZstd };

// The encoding's name on the command line ("csv", "base64", "zlib", "gzip", "zstd"), and back.
std::string_view EncodingName(LayerEncoding encoding);
std::optional<LayerEncoding> EncodingNamed(std::string_view name);
// The compression of a base64 layer as Tiled names it: "" for none, else "zlib", "gzip" or
// "zstd".
std::string_view CompressionName(LayerEncoding encoding);
// The base64 encoding with that compression, or nothing for a compression Tiled has not.
std::optional<LayerEncoding> Base64WithCompression(std::string_view compression);

// The numbers as base64 text in that encoding (not kCsv).
std::string EncodeLayer(const std::vector<std::uint32_t>& gids, LayerEncoding encoding);
// The numbers of base64 text in that encoding (not kCsv); blanks around and inside the text
// do not count. A ToolError naming `what` (the layer) when the text is no such data.
std::vector<std::uint32_t> DecodeLayer(std::string_view text, LayerEncoding encoding,
                                       const std::string& what);

}  // namespace tavro::level_tool
