// The HUD font: one row of 19-pixel cells across a picture 2000 pixels wide
// and one glyph (30 pixels) high, white with the glyph's coverage in alpha,
// cells in the order the text drawing looks them up.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <utility>

#include "contentgen/Content.h"
#include "world/DataError.h"

namespace {

constexpr int FontWidth = 2000;
constexpr int FontHeight = 30;
constexpr int CellWidth = 19;
constexpr int PixelSize = 25;
constexpr int Baseline = 23; // rows from the top

std::vector<std::pair<char, int>> CellTable() {
  std::vector<std::pair<char, int>> t;
  for (int i = 0; i < 26; ++i) t.push_back({static_cast<char>('a' + i), i});
  for (int i = 0; i < 26; ++i) t.push_back({static_cast<char>('A' + i), 26 + i});
  for (int i = 0; i < 10; ++i) t.push_back({static_cast<char>('0' + i), 52 + i});
  const std::pair<char, int> marks[] = {{'+', 62}, {'-', 63}, {'.', 64}, {':', 66}, {'=', 67}, {'_', 68},
                                        {';', 69}, {'!', 70}, {'?', 71}, {'/', 72}};
  t.insert(t.end(), std::begin(marks), std::end(marks));
  return t;
}

class TFontFace {
public:
  explicit TFontFace(const std::string& path) {
    if (FT_Init_FreeType(&Library)) throw TDataError(path + ": FreeType could not start");
    if (FT_New_Face(Library, path.c_str(), 0, &Face)) {
      FT_Done_FreeType(Library);
      throw TDataError(path + ": cannot load the font");
    }
    FT_Set_Pixel_Sizes(Face, 0, PixelSize);
  }
  ~TFontFace() {
    FT_Done_Face(Face);
    FT_Done_FreeType(Library);
  }
  TFontFace(const TFontFace&) = delete;
  TFontFace& operator=(const TFontFace&) = delete;
  FT_Face Face = nullptr;

private:
  FT_Library Library = nullptr;
};

} // namespace

TCanvas MakeFont(const std::string& fontPath) {
  TFontFace font(fontPath);
  TCanvas c(FontWidth, FontHeight, {1, 1, 1, 0});
  for (const auto& [ch, cell] : CellTable()) {
    if (FT_Load_Char(font.Face, static_cast<unsigned char>(ch), FT_LOAD_RENDER))
      throw TDataError(fontPath + ": no glyph for '" + std::string(1, ch) + "'");
    const FT_GlyphSlot g = font.Face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    const int advance = static_cast<int>(g->advance.x >> 6);
    const int left = cell * CellWidth + (CellWidth - advance) / 2 + g->bitmap_left;
    const int top = Baseline - g->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row)
      for (unsigned col = 0; col < bm.width; ++col) {
        const int x = left + static_cast<int>(col), y = top + static_cast<int>(row);
        // A glyph stays inside its own cell so that neighbours never bleed.
        if (x < cell * CellWidth || x >= (cell + 1) * CellWidth) continue;
        const unsigned char a = bm.buffer[row * static_cast<unsigned>(std::abs(bm.pitch)) + col];
        TRgba p = c.Get(x, y);
        p.A = std::max(p.A, a / 255.0);
        c.Set(x, y, p);
      }
  }
  return c;
}
