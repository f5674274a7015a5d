#include "tool/pictures/label_font.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>

#include "tool/common/tool_error.h"

namespace tavro::level_tool {

namespace {

constexpr const char* kFamily = "DejaVu Sans";

template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, Freer<cairo_surface_t, cairo_surface_destroy>>;
using Context = std::unique_ptr<cairo_t, Freer<cairo_t, cairo_destroy>>;
void Unref(GObject* o) { g_object_unref(o); }
using Object = std::unique_ptr<GObject, Freer<GObject, Unref>>;

double Channel(std::uint8_t v) { return v / 255.0; }

}  // namespace

struct LabelFont::Cairo {
  Surface scratch;  // for the layouts' measures
  Context context;
  PangoFontDescription* font = nullptr;
  ~Cairo() {
    if (font != nullptr) pango_font_description_free(font);
  }
};

namespace {

// A layout of one line of text on `cr`, in the font, with the rendering fixed.
Object Layout(cairo_t* cr, const PangoFontDescription* font, const TextLine& line, int width) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  PangoContext* context = pango_cairo_create_context(cr);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  PangoLayout* layout = pango_layout_new(context);
  g_object_unref(context);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, line.text.data(), static_cast<int>(line.text.size()));
  if (width > 0) {
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_height(layout, -std::max(line.max_lines, 1));
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE);
  }
  return Object(G_OBJECT(layout));
}

Image ToRgb(cairo_surface_t* surface, int width, int height) {
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  Image image;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  std::uint8_t* out = image.pixels.data();
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      *out++ = static_cast<std::uint8_t>(row[x] >> 16);
      *out++ = static_cast<std::uint8_t>(row[x] >> 8);
      *out++ = static_cast<std::uint8_t>(row[x]);
    }
  }
  return image;
}

}  // namespace

LabelFont::LabelFont(int pixels) : cairo_(std::make_unique<Cairo>()) {
  cairo_->scratch.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
  cairo_->context.reset(cairo_create(cairo_->scratch.get()));
  if (cairo_status(cairo_->context.get()) != CAIRO_STATUS_SUCCESS)
    throw ToolError("cannot draw text: Cairo has no memory");
  cairo_->font = pango_font_description_new();
  pango_font_description_set_family(cairo_->font, kFamily);
  pango_font_description_set_absolute_size(cairo_->font, pixels * PANGO_SCALE);
  const Object probe = Layout(cairo_->context.get(), cairo_->font, {"Mg", {}, 1}, 0);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(PANGO_LAYOUT(probe.get()), nullptr, &logical);
  line_height_ = logical.height;
}

LabelFont::~LabelFont() = default;

Image LabelFont::Draw(const std::vector<TextLine>& lines, int width, Rgb background) const {
  int height = 0;
  for (const TextLine& line : lines) height += line_height_ * std::max(line.max_lines, 1);
  const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
  const Context cr(cairo_create(surface.get()));
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
    throw ToolError("cannot draw text: Cairo has no memory");
  cairo_set_source_rgb(cr.get(), Channel(background.r), Channel(background.g),
                       Channel(background.b));
  cairo_paint(cr.get());
  int top = 0;
  for (const TextLine& line : lines) {
    const Object layout = Layout(cr.get(), cairo_->font, line, width);
    cairo_set_source_rgb(cr.get(), Channel(line.colour.r), Channel(line.colour.g),
                         Channel(line.colour.b));
    cairo_move_to(cr.get(), 0, top);
    pango_cairo_show_layout(cr.get(), PANGO_LAYOUT(layout.get()));
    top += line_height_ * std::max(line.max_lines, 1);
  }
  return ToRgb(surface.get(), width, height);
}

Image LabelFont::DrawOne(const TextLine& line, Rgb background) const {
  const Object probe = Layout(cairo_->context.get(), cairo_->font, line, 0);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(PANGO_LAYOUT(probe.get()), nullptr, &logical);
  TextLine one = line;
  one.max_lines = 1;
  return Draw({one}, std::max(logical.x + logical.width + 1, 1), background);
}

}  // namespace tavro::level_tool
