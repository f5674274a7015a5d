/*
 * Builds a PNG in memory by appending to strings from front to back. EncodePng lays out the rows,
 * StoredZlib wraps them and PutChunk frames each part. Adler32 covers the rows inside the stream,
 * Crc32 each chunk around it. The pixels must number at least width x height.
 */
#include "pixels/icon_png.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace tavro {

namespace {

// Entry n is the remainder of byte n, low bit first, so Crc32 takes a whole byte per step.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char b : bytes) c = kCrcTable[(c ^ static_cast<std::uint8_t>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t Adler32(std::string_view bytes) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const char byte : bytes) {
    // Reducing at every step keeps both sums within 16 bits, so they pack into one word.
    a = (a + static_cast<std::uint8_t>(byte)) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void Put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void PutChunk(std::string& out, std::string_view type, std::string_view data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  // The CRC covers type and data but not the length, so those two are joined first.
  std::string body(type);
  body += data;
  out += body;
  Put32(out, Crc32(body));
}

// A zlib stream of stored deflate blocks, each at most 65535 bytes.
std::string StoredZlib(std::string_view raw) {
  std::string out("\x78\x01", 2);
  std::size_t at = 0;
  // Runs once even for empty input, since the stream needs a final block. 70000 bytes make blocks
  // of 65535 and 4465.
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    const bool last = at + n == raw.size();
    out += static_cast<char>(last ? 1 : 0);
    const auto len = static_cast<std::uint16_t>(n);
    const auto nlen = static_cast<std::uint16_t>(~len);
    for (const std::uint16_t v : {len, nlen}) {
      // Low byte first, unlike Put32: 300 gives 2C 01, then its complement D3 FE.
      out += static_cast<char>(v & 0xFF);
      out += static_cast<char>(v >> 8);
    }
    out += raw.substr(at, n);
    at += n;
  } while (at < raw.size());
  Put32(out, Adler32(raw));
  return out;
}

}  // namespace

std::string EncodePng(int width, int height, std::span<const std::uint32_t> pixels) {
  std::string header;
  Put32(header, static_cast<std::uint32_t>(width));
  Put32(header, static_cast<std::uint32_t>(height));
  // 8 bits a channel, RGBA, deflate, no filter, not interlaced.
  header += std::string("\x08\x06\x00\x00\x00", 5);
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // the row's filter: none
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
      // Alpha moves last: 0x80FF2010 becomes FF 20 10 80.
      for (const int shift : {16, 8, 0, 24}) raw += static_cast<char>((p >> shift) & 0xFF);
    }
  }
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", "");
  return png;
}

}  // namespace tavro
