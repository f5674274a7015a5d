/*
 * Encodes an RGB picture row by row and hands the compressed bytes to a sink. libpng's callbacks
 * collect output and errors in a State. Header, WriteRow and WriteEnd each guard one stage with
 * setjmp and return false on an error, which Failed turns into an exception. The constructor
 * writes the header, then Row must be called exactly height times before Finish. The sink runs
 * from Flush, outside libpng, so it may throw.
 */
#include "tool/pictures/png_rows.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <new>

#include "tool/common/tool_error.h"

namespace tavro::level_tool {

// What libpng's callbacks reach: the bytes it has made since the last flush, and its message.
struct PngRowWriter::State {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::string pending;
  char message[128] = {};
  bool out_of_memory = false;
};

namespace {

using State = PngRowWriter::State;

State& Of(png_structp png) { return *static_cast<State*>(png_get_io_ptr(png)); }

extern "C" void OnError(png_structp png, png_const_charp message) {
  // The error pointer is the state too.
  auto& state = *static_cast<State*>(png_get_error_ptr(png));
  // The message goes into a fixed array, cut to fit, so reporting an error allocates nothing.
  std::snprintf(state.message, sizeof state.message, "%s", message);
  png_longjmp(png, 1);
}

extern "C" void OnWarning(png_structp, png_const_charp) {}

extern "C" void OnWrite(png_structp png, png_bytep data, png_size_t length) {
  State& state = Of(png);
  // No C++ exception may cross libpng: a failure is turned into libpng's own error.
  bool failed = false;
  try {
    state.pending.append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    failed = true;
  }
  // png_error leaves by longjmp, so it is called after the handler has ended: a jump out of the
  // catch block would skip the release of the caught exception.
  if (failed) {
    state.out_of_memory = true;
    png_error(png, "out of memory");
  }
}

extern "C" void OnFlush(png_structp) {}

// Each call of libpng in a function of its own, where a longjmp leaves nothing to unwind.
bool Header(State& s, png_uint_32 width, png_uint_32 height, int level) {
  // The jump target must be set anew in each of these functions, because the one set by an earlier
  // call is dead once that function has returned.
  if (setjmp(png_jmpbuf(s.png))) return false;
  png_set_write_fn(s.png, &s, OnWrite, OnFlush);
  png_set_IHDR(s.png, s.info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(s.png, level);
  png_set_filter(s.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
  png_write_info(s.png, s.info);
  return true;
}

bool WriteRow(State& s, const std::uint8_t* rgb) {
  if (setjmp(png_jmpbuf(s.png))) return false;
  png_write_row(s.png, rgb);
  return true;
}

bool WriteEnd(State& s) {
  if (setjmp(png_jmpbuf(s.png))) return false;
  png_write_end(s.png, s.info);
  return true;
}

[[noreturn]] void Failed(const State& s) {
  if (s.out_of_memory) throw std::bad_alloc();
  throw ToolError(std::string("cannot encode the PNG: ") + s.message);
}

}  // namespace

// libpng accepts null pointers here, so this also frees a State whose setup stopped halfway.
void PngRowWriter::Destroy(State* state) {
  png_destroy_write_struct(&state->png, &state->info);
  delete state;
}

PngRowWriter::PngRowWriter(int width, int height, Sink sink)
    : state_(new State), sink_(std::move(sink)), rows_left_(height) {
  state_->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state_.get(), OnError, OnWarning);
  if (state_->png != nullptr) state_->info = png_create_info_struct(state_->png);
  // When the write struct could not be made, info is still null too, so one test covers both
  // failures.
  if (state_->info == nullptr) throw std::bad_alloc();
  if (!Header(*state_, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
              kCompressionLevel))
    Failed(*state_);
  Flush();
}

void PngRowWriter::Row(const std::uint8_t* rgb) {
  // Counting rows here and in Finish keeps the picture in step with the height its header has
  // already announced.
  if (rows_left_ == 0) throw ToolError("cannot encode the PNG: more rows than its height");
  if (!WriteRow(*state_, rgb)) Failed(*state_);
  --rows_left_;
  Flush();
}

void PngRowWriter::Finish() {
  if (rows_left_ != 0) throw ToolError("cannot encode the PNG: fewer rows than its height");
  if (!WriteEnd(*state_)) Failed(*state_);
  Flush();
}

void PngRowWriter::Flush() {
  // libpng may hold compressed data back, so a row can end with nothing to pass on.
  if (state_->pending.empty()) return;
  sink_(state_->pending);
  state_->pending.clear();
}

}  // namespace tavro::level_tool
