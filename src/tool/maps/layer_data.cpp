/*
 * Turns a tile layer's numbers into base64 text and back. Writing goes from numbers to
 * little-endian bytes, through zlib, gzip or zstd where the encoding asks for it, to base64;
 * reading runs the same steps backwards and ends by checking that the bytes divide into 4-byte
 * words. One table ties each encoding to its name and its compression, and the lookups in both
 * directions scan it. Data that cannot be decoded ends in a ToolError that names the layer.
 */
#include "tool/maps/layer_data.h"

#include <zlib.h>
#include <zstd.h>

#include <array>
#include <memory>
#include <new>

#include "platform/owner.h"
#include "tool/common/bounded_input.h"
#include "tool/common/quote.h"
#include "tool/common/tool_error.h"

namespace tavro::level_tool {

namespace {

// One row of the encoding table. Names are unique, but the compression is "" for both kCsv and
// kBase64, so a search by compression has to tell these two apart.
struct Named {
  LayerEncoding encoding;
  std::string_view name;
  std::string_view compression;
};
constexpr std::array<Named, 5> kEncodings = {{
    {LayerEncoding::kCsv, "csv", ""},
    {LayerEncoding::kBase64, "base64", ""},
    {LayerEncoding::kZlib, "zlib", "zlib"},
    {LayerEncoding::kGzip, "gzip", "gzip"},
    {LayerEncoding::kZstd, "zstd", "zstd"},
}};

const Named& Of(LayerEncoding encoding) {
  for (const Named& n : kEncodings)
    if (n.encoding == encoding) return n;
  // Each enumerator has a row, so only a value outside the enumeration gets here; the reference
  // still needs a row to refer to.
  return kEncodings[0];
}

constexpr std::string_view kBase64Digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kBlanks = " \t\r\n";

std::string Base64(std::string_view bytes) {
  std::string text;
  // Four characters for each group of three bytes, rounded up: 4 bytes give (4 + 2) / 3 * 4 = 8.
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t group = 0;
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    // A short last group is filled up with zero bytes, so that the shifts below are the same for
    // every group.
    for (std::size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    // n bytes need n + 1 digits, and the rest become "=". The single byte 0x01 makes the group
    // 0x010000, whose digits 0 and 16 are written "AQ==".
    for (std::size_t k = 0; k < 4; ++k)
      text += k <= n ? kBase64Digits[group >> (18 - 6 * k) & 0x3F] : '=';
  }
  return text;
}

// The bytes of base64 text; blanks anywhere are passed over, and "=" pads only the end, or
// is left out.
std::string FromBase64(std::string_view text, const std::string& what) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;
  std::size_t digits = 0, padding = 0;
  for (const char c : text) {
    if (kBlanks.find(c) != std::string_view::npos) continue;
    if (c == '=') {
      ++padding;
      continue;
    }
    const std::size_t value = kBase64Digits.find(c);
    if (value == std::string_view::npos || padding > 0)
      throw ToolError(what + "'s base64 data holds " +
                      (padding > 0 ? std::string("a character after its padding")
                                   : "the character " + Quoted(std::string_view(&c, 1)) +
                                         ", which is not base64"));
    group = group << 6 | static_cast<std::uint32_t>(value);
    // Four digits of 6 bits fill 24 bits, which go out as three bytes, highest first. Clearing the
    // group leaves only the leftover digits in it after the loop.
    if (++digits % 4 == 0) {
      bytes += {static_cast<char>(group >> 16 & 0xFF), static_cast<char>(group >> 8 & 0xFF),
                static_cast<char>(group & 0xFF)};
      group = 0;
    }
  }
  // One digit left over carries 6 bits, too few for a byte. Padding, where given, must fill the
  // group exactly: two digits left take two "=", three take one, and none take none.
  const std::size_t left = digits % 4;
  if (left == 1 || (padding > 0 && padding != 4 - left) || (left == 0 && padding > 0))
    throw ToolError(what + "'s base64 data does not end on a whole byte");
  if (left > 0) {
    // Moves the leftover digits to where they stand in a full group: "AQ" gives 16, and 16 << 12
    // is 0x010000, whose top byte is 0x01. Two digits yield one byte, three yield two.
    group <<= 6 * (4 - left);
    bytes += static_cast<char>(group >> 16 & 0xFF);
    if (left == 3) bytes += static_cast<char>(group >> 8 & 0xFF);
  }
  return bytes;
}

std::string TooLarge(const std::string& what) {
  return what + " decompresses to more than " + std::to_string(kMaxMapBytes) +
         " bytes, not a level's layer";
}

// zlib's stream, wrapped (zlib) or with gzip's header and trailer.
std::string Inflate(std::string_view packed, bool gzip, const std::string& what) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib expect gzip's header and trailer instead of its own.
  if (inflateInit2(&z, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK)
    throw ToolError(what + ": " + (z.msg != nullptr ? z.msg : "cannot start zlib"));
  const Owned<z_stream, inflateEnd> end(&z);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  std::string bytes;
  int result = Z_OK;
  while (result != Z_STREAM_END) {
    // Tested before each further 64 KiB, so the output passes the bound by at most one such step
    // before the layer is refused.
    if (bytes.size() > kMaxMapBytes) throw ToolError(TooLarge(what));
    const std::size_t at = bytes.size();
    bytes.resize(at + (std::size_t{64} << 10));
    z.next_out = reinterpret_cast<Bytef*>(bytes.data() + at);
    z.avail_out = static_cast<uInt>(bytes.size() - at);
    result = inflate(&z, Z_NO_FLUSH);
    // avail_out is the room inflate did not use. Cutting it off keeps the size equal to what has
    // been decompressed, where the next round goes on.
    bytes.resize(bytes.size() - z.avail_out);
    // Z_BUF_ERROR means that no progress was possible. Each round offers fresh room, so with no
    // input left the stream was cut short.
    if (result == Z_BUF_ERROR && z.avail_in == 0)
      throw ToolError(what + "'s " + (gzip ? "gzip" : "zlib") + " data ends before its end");
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
      throw ToolError(what + "'s " + (gzip ? "gzip" : "zlib") +
                      " data is damaged: " + (z.msg != nullptr ? z.msg : "no reason given"));
  }
  // The last step may pass the bound and end the stream in one call, which the test inside the
  // loop does not see.
  if (bytes.size() > kMaxMapBytes) throw ToolError(TooLarge(what));
  // inflate stops at the end of its stream and leaves the rest unread, so a second gzip member is
  // refused here too.
  if (z.avail_in != 0)
    throw ToolError(what + "'s " + (gzip ? "gzip" : "zlib") + " data has bytes after its end");
  return bytes;
}

// Grows its output in steps as Inflate does, but accepts several frames in a row: the end of a
// frame stops the loop only when all the input is read.
std::string Unzstd(std::string_view packed, const std::string& what) {
  const Owned<ZSTD_DStream, ZSTD_freeDStream> stream(ZSTD_createDStream());
  if (!stream) throw std::bad_alloc();
  // A frame may ask for a window of up to 2 GB before any of it is read; no level's layer
  // needs one larger than the limit.
  ZSTD_DCtx_setParameter(stream.get(), ZSTD_d_windowLogMax, 23);
  ZSTD_inBuffer in{packed.data(), packed.size(), 0};
  std::string bytes;
  while (true) {
    if (bytes.size() > kMaxMapBytes) throw ToolError(TooLarge(what));
    const std::size_t at = bytes.size();
    bytes.resize(at + (std::size_t{64} << 10));
    ZSTD_outBuffer out{bytes.data() + at, bytes.size() - at, 0};
    const std::size_t result = ZSTD_decompressStream(stream.get(), &out, &in);
    bytes.resize(at + out.pos);
    if (ZSTD_isError(result))
      throw ToolError(what + "'s zstd data is damaged: " + ZSTD_getErrorName(result));
    // A result other than 0 means that the frame is not finished. If all input is read and the
    // output still has room, nothing more can come; if the output is full, the decoder may hold
    // more, and the loop goes round again.
    const bool all_in = in.pos == in.size;
    if (all_in && result == 0) break;  // the last frame is whole
    if (all_in && out.pos < out.size) throw ToolError(what + "'s zstd data ends before its end");
  }
  if (bytes.size() > kMaxMapBytes) throw ToolError(TooLarge(what));
  return bytes;
}

std::string Deflate(std::string_view bytes, bool gzip) {
  z_stream z{};
  // zlib's own default level, as the maps' "compressionlevel" of -1 says.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, gzip ? 16 + MAX_WBITS : MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::bad_alloc();
  const Owned<z_stream, deflateEnd> end(&z);
  // deflateBound is the worst case, so one call with Z_FINISH has room to reach the end of the
  // stream, and any other result is an error.
  std::string packed(deflateBound(&z, static_cast<uLong>(bytes.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(packed.data());
  z.avail_out = static_cast<uInt>(packed.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw ToolError("zlib cannot compress the layer");
  packed.resize(z.total_out);
  return packed;
}

std::string Zstd(std::string_view bytes) {
  std::string packed(ZSTD_compressBound(bytes.size()), '\0');
  const std::size_t n =
      ZSTD_compress(packed.data(), packed.size(), bytes.data(), bytes.size(), ZSTD_CLEVEL_DEFAULT);
  if (ZSTD_isError(n))
    throw ToolError(std::string("zstd cannot compress the layer: ") + ZSTD_getErrorName(n));
  packed.resize(n);
  return packed;
}

}  // namespace

std::string_view EncodingName(LayerEncoding encoding) { return Of(encoding).name; }

// Compares exactly, so "CSV" is not found; the caller words the refusal.
std::optional<LayerEncoding> EncodingNamed(std::string_view name) {
  for (const Named& n : kEncodings)
    if (n.name == name) return n.encoding;
  return std::nullopt;
}

std::string_view CompressionName(LayerEncoding encoding) { return Of(encoding).compression; }

std::optional<LayerEncoding> Base64WithCompression(std::string_view compression) {
  // Without the test for kCsv, "" would find its row first and never reach kBase64.
  for (const Named& n : kEncodings)
    if (n.encoding != LayerEncoding::kCsv && n.compression == compression) return n.encoding;
  return std::nullopt;
}

std::string EncodeLayer(const std::vector<std::uint32_t>& gids, LayerEncoding encoding) {
  std::string words;
  words.reserve(gids.size() * 4);
  // Low byte first, whatever the machine's own order: 258 becomes the bytes 2, 1, 0, 0, which
  // uncompressed read "AgEAAA==".
  for (const std::uint32_t gid : gids)
    for (int shift = 0; shift < 32; shift += 8) words += static_cast<char>(gid >> shift & 0xFF);
  switch (encoding) {
    case LayerEncoding::kZlib: return Base64(Deflate(words, false));
    case LayerEncoding::kGzip: return Base64(Deflate(words, true));
    case LayerEncoding::kZstd: return Base64(Zstd(words));
    // Meant for kBase64. kCsv would land here as well, so a caller settles CSV beforehand, as the
    // JSON writer does.
    default: return Base64(words);
  }
}

std::vector<std::uint32_t> DecodeLayer(std::string_view text, LayerEncoding encoding,
                                       const std::string& what) {
  const std::string packed = FromBase64(text, what);
  std::string words;
  switch (encoding) {
    case LayerEncoding::kZlib: words = Inflate(packed, false, what); break;
    case LayerEncoding::kGzip: words = Inflate(packed, true, what); break;
    case LayerEncoding::kZstd: words = Unzstd(packed, what); break;
    default: words = packed;
  }
  // The layer's size is not known here, so only whole words can be checked, not their count.
  if (words.size() % 4 != 0)
    throw ToolError(what + " holds " + std::to_string(words.size()) +
                    " bytes of data, not a whole number of 4-byte tiles");
  std::vector<std::uint32_t> gids(words.size() / 4);
  // The cast to unsigned char keeps a byte of 0x80 or more from turning negative and setting the
  // bits above it. The bytes 2, 1, 0, 0 give 2 | 1 << 8 = 258.
  for (std::size_t i = 0; i < gids.size(); ++i)
    for (std::size_t k = 0; k < 4; ++k)
      gids[i] |= static_cast<std::uint32_t>(static_cast<unsigned char>(words[4 * i + k]))
                 << (8 * k);
  return gids;
}

}  // namespace tavro::level_tool
