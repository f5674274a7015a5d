// The label module: text drawn by Pango's FreeType backend into the tool's own pixels, with no
// Cairo and nothing of X11 below it.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pango/pangofc-fontmap.h>
#include <pango/pangoft2.h>

#include <algorithm>
#include <cstring>

#include "platform/owner.h"
#include "tool/pictures/label_module.h"

namespace tavro::level_tool {

namespace {

constexpr const char* kFamily = "DejaVu Sans";

// Appended to the user's fontconfig settings, so that it comes after every rule of theirs
// and a picture does not depend on them: grey antialiasing, no hinting of any kind, the
// outlines and never a font's bitmaps.
constexpr const char* kFixedRendering = R"(<?xml version="1.0"?>
<fontconfig>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
    <edit name="autohint" mode="assign"><bool>false</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintnone</const></edit>
    <edit name="rgba" mode="assign"><const>none</const></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>false</bool></edit>
  </match>
</fontconfig>
)";

using Config = Owned<FcConfig, FcConfigDestroy>;
template <class T>
using Object = Owned<T, g_object_unref>;
using Description = Owned<PangoFontDescription, pango_font_description_free>;

// a * b / 255, rounded as the 8-bit compositors round it.
std::uint8_t Times(unsigned a, unsigned b) {
  const unsigned t = a * b + 0x80;
  return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

class Ft2Drawer final : public LabelDrawer {
 public:
  Ft2Drawer(Config config, int pixels) : config_(std::move(config)) {
    map_.reset(pango_ft2_font_map_new());
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map_.get()), config_.get());
    context_.reset(pango_font_map_create_context(map_.get()));
    font_.reset(pango_font_description_new());
    pango_font_description_set_family(font_.get(), kFamily);
    pango_font_description_set_absolute_size(font_.get(), pixels * PANGO_SCALE);
  }

  // Whether fontconfig's fonts give Pango a font at all; only then are its measures set.
  bool HasFont() const {
    const Object<PangoFont> font(pango_font_map_load_font(map_.get(), context_.get(), font_.get()));
    return font != nullptr;
  }

  // After HasFont: the measure of one line.
  void Measure() {
    const Object<PangoLayout> probe = Layout({"Mg", {}, 1}, 0);
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(probe.get(), nullptr, &logical);
    line_height_ = logical.height;
  }

  int LineHeight() const override { return line_height_; }

  Image Draw(const std::vector<TextLine>& lines, int width, Rgb background) const override {
    int height = 0;
    for (const TextLine& line : lines) height += line_height_ * std::max(line.max_lines, 1);
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < image.pixels.size(); i += 3) {
      image.pixels[i] = background.r;
      image.pixels[i + 1] = background.g;
      image.pixels[i + 2] = background.b;
    }
    if (width <= 0 || height <= 0) return image;
    // Each line's coverage over the whole picture, as a line's accents and descenders may
    // reach past its own room; then its colour over what is there.
    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * height);
    FT_Bitmap bitmap{};
    bitmap.rows = static_cast<unsigned>(height);
    bitmap.width = static_cast<unsigned>(width);
    bitmap.pitch = width;
    bitmap.buffer = coverage.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    int top = 0;
    for (const TextLine& line : lines) {
      std::fill(coverage.begin(), coverage.end(), std::uint8_t{0});
      pango_ft2_render_layout(&bitmap, Layout(line, width).get(), 0, top);
      const std::uint8_t colour[3] = {line.colour.r, line.colour.g, line.colour.b};
      for (std::size_t i = 0; i < coverage.size(); ++i) {
        const unsigned m = coverage[i];
        if (m == 0) continue;
        std::uint8_t* p = image.pixels.data() + i * 3;
        for (int c = 0; c < 3; ++c)
          p[c] = static_cast<std::uint8_t>(Times(colour[c], m) + Times(p[c], 255 - m));
      }
      top += line_height_ * std::max(line.max_lines, 1);
    }
    return image;
  }

  int Width(const TextLine& line) const override {
    const Object<PangoLayout> layout = Layout(line, 0);
    PangoRectangle logical{};
    pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
    return logical.x + logical.width + 1;
  }

 private:
  // A layout of the line's text in the font; with a width, wrapped and cut to its lines.
  Object<PangoLayout> Layout(const TextLine& line, int width) const {
    Object<PangoLayout> layout(pango_layout_new(context_.get()));
    pango_layout_set_font_description(layout.get(), font_.get());
    pango_layout_set_text(layout.get(), line.text.data(), static_cast<int>(line.text.size()));
    if (width > 0) {
      pango_layout_set_width(layout.get(), width * PANGO_SCALE);
      pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
      pango_layout_set_height(layout.get(), -std::max(line.max_lines, 1));
      pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_MIDDLE);
    }
    return layout;
  }

  // Declared first, so that it goes last: the font map draws on it to the end.
  Config config_;
  Object<PangoFontMap> map_;
  Object<PangoContext> context_;
  Description font_;
  int line_height_ = 0;
};

// fontconfig's settings (FONTCONFIG_FILE or its own files), read quietly: a file that is not
// there leaves a configuration with no fonts, which the caller then names.
Config LoadConfig(std::string& no_font) {
  Config config(FcConfigCreate());
  if (config == nullptr) {
    no_font = "no usable font: fontconfig has no memory";
    return nullptr;
  }
  if (!FcConfigParseAndLoad(config.get(), nullptr, FcFalse) ||
      !FcConfigParseAndLoadFromMemory(config.get(),
                                      reinterpret_cast<const FcChar8*>(kFixedRendering), FcTrue) ||
      !FcConfigBuildFonts(config.get())) {
    no_font = "no usable font: fontconfig cannot read its settings";
    return nullptr;
  }
  const FcFontSet* fonts = FcConfigGetFonts(config.get(), FcSetSystem);
  if (fonts == nullptr || fonts->nfont == 0) {
    no_font = "no usable font: fontconfig finds none";
    return nullptr;
  }
  return config;
}

}  // namespace

}  // namespace tavro::level_tool

extern "C" const char* TavroLabelsVersion() { return TAVRO_VERSION; }

extern "C" tavro::level_tool::LabelDrawer* TavroNewLabelDrawer(int pixels, std::string* no_font) {
  using namespace tavro::level_tool;
  Config config = LoadConfig(*no_font);
  if (config == nullptr) return nullptr;
  auto drawer = std::make_unique<Ft2Drawer>(std::move(config), pixels);
  if (!drawer->HasFont()) {
    *no_font = "no usable font: Pango loads none of fontconfig's fonts";
    return nullptr;
  }
  drawer->Measure();
  if (drawer->LineHeight() <= 0) {
    *no_font = "no usable font: " + std::string(kFamily) + " measures no height";
    return nullptr;
  }
  return drawer.release();
}
