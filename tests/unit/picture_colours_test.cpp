// The colours the pictures mark with (the diff picture's outline, check's finding colours on
// the cells and in the legend) stay apart from the tiles' colours and from one another, for
// every eye: held with CIEDE2000 under simulations of the three dichromacies.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "support/level_tool_process.h"
#include "support/png_file.h"
#include "tool/pictures/diff_picture.h"
#include "tool/pictures/finding_marks.h"

namespace tavro {
namespace {

using testing::ReadPng;
using testing::RunLevelTool;
using testing::TempDir;
using testing::WriteBytes;

// CIEDE2000 of about 2 is a difference seen only side by side, on large patches. A one-pixel
// outline and a small swatch need far more: about 10 is where two categories tell apart at a
// glance. Asking more of five colours against eleven, to every eye, leaves only dark ones.
constexpr double kMinimumDifference = 10.0;

struct Colour {
  double r, g, b;  // sRGB, 0..255
};

struct Lab {
  double l, a, b;
};

double ToLinear(double c) {
  c /= 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double FromLinear(double c) {
  return 255.0 * (c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055);
}

// sRGB under the D65 white, to CIELAB.
Lab LabOf(const Colour& c) {
  const double r = ToLinear(c.r), g = ToLinear(c.g), b = ToLinear(c.b);
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  const auto f = [](double t) {
    return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0;
  };
  return {116.0 * f(y) - 16.0, 500.0 * (f(x) - f(y)), 200.0 * (f(y) - f(z))};
}

double Radians(double degrees) { return degrees * M_PI / 180.0; }

// CIEDE2000, as Sharma, Wu and Dalal lay it out, with kL = kC = kH = 1.
double Ciede2000(const Lab& one, const Lab& two) {
  const double c_mean = (std::hypot(one.a, one.b) + std::hypot(two.a, two.b)) / 2.0;
  const double c7 = std::pow(c_mean, 7.0);
  const double g = 0.5 * (1.0 - std::sqrt(c7 / (c7 + std::pow(25.0, 7.0))));
  const double a1 = (1.0 + g) * one.a, a2 = (1.0 + g) * two.a;
  const double c1 = std::hypot(a1, one.b), c2 = std::hypot(a2, two.b);
  const auto hue = [](double b, double a) {
    if (a == 0 && b == 0) return 0.0;
    const double h = std::atan2(b, a) * 180.0 / M_PI;
    return h < 0 ? h + 360.0 : h;
  };
  const double h1 = hue(one.b, a1), h2 = hue(two.b, a2);
  double dh = 0;
  if (c1 * c2 != 0) {
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  const double dl = two.l - one.l, dc = c2 - c1;
  const double dhh = 2.0 * std::sqrt(c1 * c2) * std::sin(Radians(dh / 2.0));
  const double l_mean = (one.l + two.l) / 2.0, cp_mean = (c1 + c2) / 2.0;
  double h_mean = h1 + h2;
  if (c1 * c2 != 0) {
    if (std::abs(h1 - h2) <= 180)
      h_mean = (h1 + h2) / 2.0;
    else
      h_mean = (h1 + h2 < 360 ? h1 + h2 + 360 : h1 + h2 - 360) / 2.0;
  }
  const double t = 1 - 0.17 * std::cos(Radians(h_mean - 30)) +
                   0.24 * std::cos(Radians(2 * h_mean)) + 0.32 * std::cos(Radians(3 * h_mean + 6)) -
                   0.20 * std::cos(Radians(4 * h_mean - 63));
  const double theta = 30 * std::exp(-std::pow((h_mean - 275) / 25, 2));
  const double cp7 = std::pow(cp_mean, 7.0);
  const double rc = 2 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7.0)));
  const double sl = 1 + 0.015 * std::pow(l_mean - 50, 2) / std::sqrt(20 + std::pow(l_mean - 50, 2));
  const double sc = 1 + 0.045 * cp_mean, sh = 1 + 0.015 * cp_mean * t;
  const double rt = -std::sin(Radians(2 * theta)) * rc;
  return std::sqrt(std::pow(dl / sl, 2) + std::pow(dc / sc, 2) + std::pow(dhh / sh, 2) +
                   rt * (dc / sc) * (dhh / sh));
}

using Matrix = std::array<std::array<double, 3>, 3>;

// Machado, Oliveira and Fernandes' matrices for full dichromacy (severity 1).
struct Vision {
  const char* name;
  Matrix m;
};
const std::array<Vision, 3> kDichromacies = {{
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868},
       {0.114503, 0.786281, 0.099216},
       {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968},
       {0.280085, 0.672501, 0.047413},
       {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779},
       {-0.078411, 0.930809, 0.147602},
       {0.004733, 0.691367, 0.303900}}}},
}};

// The matrix is meant for linear light; tools commonly apply it to the sRGB values as they
// are, which moves colours elsewhere, so both are held.
Colour Simulate(const Colour& c, const Matrix& m, bool linear) {
  const std::array<double, 3> in =
      linear ? std::array{ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)} : std::array{c.r, c.g, c.b};
  std::array<double, 3> out{};
  for (int i = 0; i < 3; ++i) {
    const double v = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
    out[i] = linear ? FromLinear(std::clamp(v, 0.0, 1.0)) : std::clamp(v, 0.0, 255.0);
  }
  return {out[0], out[1], out[2]};
}

// The smallest difference of the two colours as any eye sees them, and which eye.
std::pair<double, std::string> SmallestDifference(const Colour& one, const Colour& two) {
  std::pair<double, std::string> least{Ciede2000(LabOf(one), LabOf(two)), "trichromat"};
  for (const Vision& v : kDichromacies)
    for (const bool linear : {true, false}) {
      const double d =
          Ciede2000(LabOf(Simulate(one, v.m, linear)), LabOf(Simulate(two, v.m, linear)));
      if (d < least.first)
        least = {d, std::string(v.name) + (linear ? " (linear light)" : " (on sRGB values)")};
    }
  return least;
}

std::string Shown(const Colour& c) {
  return "(" + std::to_string(int(c.r)) + "," + std::to_string(int(c.g)) + "," +
         std::to_string(int(c.b)) + ")";
}

// Every colour of a picture that render draws of a level holding each tile and every start:
// the tiles' and markers' colours as they reach a picture, and the black under them.
std::vector<Colour> TileColours() {
  std::string raw(450, '\0');
  for (int code = 1; code <= 23; ++code) {
    const int x = (code - 1) % 10 * 2 + 1, y = (code - 1) / 10 * 2 + 1;
    raw[static_cast<std::size_t>((x - 1) * 22 + (y - 1))] = static_cast<char>(code);
  }
  for (int m = 0; m < 5; ++m) {
    raw[440 + 2 * m] = static_cast<char>(12 * (2 * m + 1));  // columns 2, 4, ... 10
    raw[441 + 2 * m] = static_cast<char>(12 * 9);            // row 10
  }
  TempDir dir;
  WriteBytes(dir / "ALL.RAW", raw);
  const auto result = RunLevelTool({"render", "ALL.RAW"}, dir.path());
  EXPECT_EQ(result.status, 0) << result.err;
  const auto picture = ReadPng(dir / "ALL.png");
  std::set<std::uint32_t> seen;
  if (picture)
    for (int y = 0; y < picture->height; ++y)
      for (int x = 0; x < picture->width; ++x) seen.insert(picture->At(x, y) >> 8);
  std::vector<Colour> colours;
  for (const std::uint32_t rgb : seen)
    colours.push_back({double(rgb >> 16), double((rgb >> 8) & 0xFF), double(rgb & 0xFF)});
  return colours;
}

struct Mark {
  std::string what;
  Colour colour;
};

std::vector<Mark> Marks() {
  std::vector<Mark> marks = {
      {"the diff picture's outline",
       {double(level_tool::kChangeColour.r), double(level_tool::kChangeColour.g),
        double(level_tool::kChangeColour.b)}}};
  for (const auto& s : level_tool::FindingStyles())
    marks.push_back(
        {std::string(s.legend), {double(s.colour.r), double(s.colour.g), double(s.colour.b)}});
  return marks;
}

// The published pairs of Sharma, Wu and Dalal's test data, so that the measure is the
// measure.
TEST(PictureColours, TheDifferenceIsCiede2000) {
  struct Pair {
    Lab one, two;
    double difference;
  };
  const std::vector<Pair> pairs = {
      {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
      {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
      {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
      {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
      {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
      {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
  };
  for (const Pair& p : pairs) {
    EXPECT_NEAR(Ciede2000(p.one, p.two), p.difference, 1e-4);
    EXPECT_NEAR(Ciede2000(p.two, p.one), p.difference, 1e-4);
  }
}

// The simulation gives what the report of the old outline measured: #FF3C28 and the wall
// green as (136,114,38) and (146,114,7) to a deuteranope.
TEST(PictureColours, TheSimulationIsMachados) {
  const Matrix& deuteranopia = kDichromacies[1].m;
  const Colour red = Simulate({255, 60, 40}, deuteranopia, false);
  const Colour green = Simulate({0, 170, 0}, deuteranopia, false);
  EXPECT_EQ(Shown({std::round(red.r), std::round(red.g), std::round(red.b)}), "(136,114,38)");
  EXPECT_EQ(Shown({std::round(green.r), std::round(green.g), std::round(green.b)}), "(146,114,7)");
}

TEST(PictureColours, EveryMarkStandsApartFromTheTilesAndTheOtherMarksForEveryEye) {
  const std::vector<Colour> tiles = TileColours();
  // Black, the three wall colours, the two pellets' and the five markers'.
  ASSERT_EQ(tiles.size(), 11u);
  const std::vector<Mark> marks = Marks();
  for (std::size_t i = 0; i < marks.size(); ++i) {
    for (const Colour& tile : tiles) {
      const auto [d, eye] = SmallestDifference(marks[i].colour, tile);
      EXPECT_GE(d, kMinimumDifference)
          << marks[i].what << " " << Shown(marks[i].colour) << " against the tile colour "
          << Shown(tile) << " to " << eye;
    }
    for (std::size_t j = i + 1; j < marks.size(); ++j) {
      const auto [d, eye] = SmallestDifference(marks[i].colour, marks[j].colour);
      EXPECT_GE(d, kMinimumDifference)
          << marks[i].what << " " << Shown(marks[i].colour) << " against " << marks[j].what << " "
          << Shown(marks[j].colour) << " to " << eye;
    }
  }
}

}  // namespace
}  // namespace tavro
