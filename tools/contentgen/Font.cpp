// The HUD font: one row of 19-pixel cells across a picture 2000 pixels wide
// and one glyph (30 pixels) high, white with the glyph's coverage in alpha,
// cells in the order the text drawing looks them up. The glyphs are the
// generator's own: a bold monospaced sans drawn as pen strokes (straight
// segments and elliptic arcs), filled by counting 8 x 8 samples a pixel, so
// the picture depends on no font file or font library.
#include <algorithm>
#include <utility>
#include <vector>

#include "contentgen/Content.h"
#include "contentgen/Maths.h"

namespace {

// Room for 105 whole cells (105 * 19 = 1995). The highest one filled is 72, which ends at pixel
// 1387; the rest of the row stays transparent.
constexpr int FontWidth = 2000;
constexpr int FontHeight = 30;
constexpr int CellWidth = 19;
// Glyph units are pixels: x from the left edge of the ink box, which starts
// 3.5 pixels into the cell; y up from the baseline, which is 23 rows down.
// Capitals and digits are 18 high, small letters 14, ascenders 19, descenders 5.
constexpr double InkLeft = 3.5;
constexpr double Baseline = 23;
constexpr int Samples = 8;
// The pen is wider drawing down than across, as in a bold sans.
constexpr double StemWidth = 3.6, BarWidth = 3.0;
constexpr double Pi = 3.14159265358979323846;

// Used in two systems: glyph units with y going up, and, once Shapes has placed a point, picture
// pixels with y going down.
struct TPt {
  double X, Y;
};

// A polyline with butt ends and round joins; Width 0 takes the pen's width
// from each segment's direction.
struct TStroke {
  std::vector<TPt> Points;
  double Width = 0;
};

class TGlyph {
public:
  // Starts a new stroke without points. To and Arc append to the last stroke, so one must have
  // been started before either is called.
  TGlyph& Stroke(double width = 0) {
    Strokes.push_back({{}, width});
    return *this;
  }
  TGlyph& To(double x, double y) {
    Strokes.back().Points.push_back({x, y});
    return *this;
  }
  // Elliptic arc from angle a0 to a1 in degrees, counter-clockwise when a1 > a0.
  TGlyph& Arc(double cx, double cy, double rx, double ry, double a0, double a1) {
    // Rounds the sweep up to whole steps of at most 7.5 degrees: 360 gives 48 steps, 155 gives
    // 20.67 and so 21. The sweep's sign is dropped here for the count but kept in the angle below,
    // which is what lets an arc run clockwise.
    const int steps = std::max(2, static_cast<int>((a1 > a0 ? a1 - a0 : a0 - a1) / 7.5 + 0.999));
    for (int i = 0; i <= steps; ++i) {
      const double a = (a0 + (a1 - a0) * i / steps) * (Pi / 180);
      // The arc's points join the current stroke, so a To before it is linked to the arc's start
      // by a straight segment. If the two coincide, that segment has no length and only its join
      // is drawn.
      To(cx + rx * Cosine(a), cy + ry * Sine(a));
    }
    return *this;
  }
  // Opens a stroke of its own, so a To chained after Line would continue from x1, y1; the glyphs
  // call Stroke first when they want a separate path.
  TGlyph& Line(double x0, double y0, double x1, double y1, double width = 0) {
    return Stroke(width).To(x0, y0).To(x1, y1);
  }
  TGlyph& Ellipse(double cx, double cy, double rx, double ry) { return Stroke().Arc(cx, cy, rx, ry, 0, 360); }
  std::vector<TStroke> Strokes;
};

// Expects 'a' to 'z'; any other character falls to the default and draws a z. The chained calls
// return a reference to the local g, and returning by value copies the glyph out before g is gone.
TGlyph Lower(char c) {
  TGlyph g;
  switch (c) {
  case 'a': return g.Stroke().Arc(6, 9.2, 3.9, 3.1, 155, 0).To(9.9, 9.2).Line(10, 0, 10, 9.4).Ellipse(5.9, 4.3, 3.9, 2.6);
  case 'b': return g.Line(2, 0, 2, 19).Ellipse(6.1, 7, 4.1, 5.3);
  case 'c': return g.Stroke().Arc(6.3, 7, 4.3, 5.3, 50, 310);
  case 'd': return g.Line(10, 0, 10, 19).Ellipse(5.9, 7, 4.1, 5.3);
  case 'e': return g.Stroke().Arc(6.1, 7, 4.1, 5.3, 0, 315).Line(2, 7.2, 10.2, 7.2);
  case 'f': return g.Stroke().To(6, 0).To(6, 14.5).Arc(9.6, 14.5, 3.6, 3.0, 180, 60).Line(1, 12.5, 11, 12.5);
  case 'g': return g.Ellipse(5.9, 7, 4.1, 5.3).Stroke().To(10, 14).To(10, -1).Arc(6, -1, 4, 2.3, 0, -155);
  case 'h': return g.Line(2, 0, 2, 19).Stroke().Arc(6, 8.4, 4, 3.9, 180, 0).To(10, 0);
  case 'i': return g.Line(1.5, 12.5, 6.6, 12.5).Line(6.6, 0, 6.6, 14).Line(1.5, 1.5, 11.2, 1.5).Line(6.6, 16.4, 6.6, 20);
  case 'j':
    return g.Line(1.5, 12.5, 7.6, 12.5).Stroke().To(7.6, 14).To(7.6, -1.5).Arc(4.2, -1.5, 3.4, 2.0, 0, -135)
        .Line(7.6, 16.4, 7.6, 20);
  case 'k': return g.Line(2, 0, 2, 19).Line(11.2, 14, 3.2, 5.4).Line(5.6, 8.1, 11.8, 0);
  case 'l': return g.Line(0, 17.5, 5, 17.5).Stroke().To(5, 19).To(5, 4.6).Arc(8.8, 4.6, 3.8, 2.9, 180, 270).To(11.5, 1.7);
  case 'm':
    // Three stems stand 4.5 units apart, at 1.5, 6 and 10.5. The fixed width of 3.0 leaves gaps of
    // 1.5 between them, where the normal 3.6 stem would leave 0.9.
    return g.Line(1.5, 0, 1.5, 14, 3.0).Stroke(3.0).Arc(3.75, 9.6, 2.25, 2.9, 180, 0).To(6, 0)
        .Stroke(3.0).Arc(8.25, 9.6, 2.25, 2.9, 180, 0).To(10.5, 0);
  case 'n': return g.Line(2, 0, 2, 14).Stroke().Arc(6, 8.4, 4, 3.9, 180, 0).To(10, 0);
  case 'o': return g.Ellipse(6, 7, 4.2, 5.3);
  case 'p': return g.Line(2, -5, 2, 14).Ellipse(6.1, 7, 4.1, 5.3);
  case 'q': return g.Line(10, -5, 10, 14).Ellipse(5.9, 7, 4.1, 5.3);
  case 'r': return g.Line(3.2, 0, 3.2, 14).Stroke().Arc(8.3, 7.8, 5.1, 4.5, 180, 62);
  // Both arcs are one stroke and meet at (6, 6.9): 9.6 - 2.7 and 4.3 + 2.6. The first turns
  // counter-clockwise and the second clockwise, which makes the S bend.
  case 's': return g.Stroke().Arc(6, 9.6, 3.9, 2.7, 25, 270).Arc(6, 4.3, 4.1, 2.6, 90, -155);
  case 't': return g.Line(-0.5, 12.5, 11, 12.5).Stroke().To(5.2, 18).To(5.2, 4.6).Arc(9, 4.6, 3.8, 2.9, 180, 270).To(11.3, 1.7);
  case 'u': return g.Stroke().To(2, 14).To(2, 5.6).Arc(6, 5.6, 4, 3.9, 180, 360).Line(10, 0, 10, 14);
  case 'v': return g.Stroke().To(0.6, 14).To(6, 0.9).To(11.4, 14);
  case 'w': return g.Stroke(3.0).To(-0.2, 14).To(2.4, 0.8).To(6, 10).To(9.6, 0.8).To(12.2, 14);
  case 'x': return g.Line(1, 14, 11, 0).Line(11, 14, 1, 0);
  case 'y': return g.Line(0.6, 14, 6.2, 1.8).Stroke().To(11.4, 14).To(5, -2.4).To(4.2, -3.5).To(1.2, -3.5);
  default: return g.Line(1.6, 12.5, 10.4, 12.5).Line(10.2, 12.5, 1.8, 1.5).Line(1.4, 1.5, 10.6, 1.5); // z
  }
}

TGlyph Upper(char c) {
  TGlyph g;
  switch (c) {
  case 'A': return g.Stroke().To(0.4, 0).To(4.9, 16.5).To(7.1, 16.5).To(11.6, 0).Line(2.6, 5.2, 9.4, 5.2);
  case 'B':
    // Each bowl's arc has to start and end at the heights of its bars: 12.85 + 3.65 = 16.5 at the
    // top and 12.85 - 3.65 = 9.2 at the middle. Change a centre or radius and the bars must move
    // with it.
    return g.Line(2, 0, 2, 18).Stroke().To(2, 16.5).To(6.3, 16.5).Arc(6.3, 12.85, 3.5, 3.65, 90, -90).To(2, 9.2)
        .Stroke().To(2, 9.2).To(6.6, 9.2).Arc(6.6, 5.35, 3.8, 3.85, 90, -90).To(2, 1.5);
  case 'C': return g.Stroke().Arc(6.4, 9, 4.4, 7.3, 45, 315);
  case 'D': return g.Line(2, 0, 2, 18).Stroke().To(2, 16.5).To(4.6, 16.5).Arc(4.6, 9, 5.4, 7.5, 90, -90).To(2, 1.5);
  case 'E': return g.Line(2, 0, 2, 18).Line(2, 16.5, 10.8, 16.5).Line(2, 9.5, 10, 9.5).Line(2, 1.5, 10.8, 1.5);
  case 'F': return g.Line(2, 0, 2, 18).Line(2, 16.5, 10.8, 16.5).Line(2, 9.3, 10, 9.3);
  case 'G': return g.Stroke().Arc(6.4, 9, 4.4, 7.3, 45, 320).Line(10, 1.2, 10, 8.9).Line(6.2, 8.5, 10, 8.5);
  case 'H': return g.Line(2, 0, 2, 18).Line(10, 0, 10, 18).Line(2, 9.5, 10, 9.5);
  case 'I': return g.Line(6, 0, 6, 18).Line(2, 16.5, 10, 16.5).Line(2, 1.5, 10, 1.5);
  case 'J': return g.Line(2.6, 16.5, 10, 16.5).Stroke().To(9.8, 18).To(9.8, 5.6).Arc(6, 5.6, 3.8, 4.0, 0, -165);
  case 'K': return g.Line(2, 0, 2, 18).Line(11.3, 18, 3.0, 6.2).Line(5.4, 9.6, 11.8, 0);
  case 'L': return g.Line(2, 0, 2, 18).Line(2, 1.5, 11, 1.5);
  case 'M':
    return g.Line(1.7, 0, 1.7, 18, 3.2).Line(10.3, 0, 10.3, 18, 3.2).Stroke(3.2).To(1.9, 17).To(6, 6.5).To(10.1, 17);
  case 'N': return g.Line(2, 0, 2, 18).Line(10, 0, 10, 18).Line(2.4, 17.4, 9.6, 0.6);
  case 'O': return g.Ellipse(6, 9, 4.2, 7.3);
  case 'P': return g.Line(2, 0, 2, 18).Stroke().To(2, 16.5).To(6.4, 16.5).Arc(6.4, 12.4, 3.8, 4.1, 90, -90).To(2, 8.3);
  case 'Q': return g.Ellipse(6, 9, 4.2, 7.3).Line(7.4, 1.8, 10.8, -3);
  case 'R':
    return g.Line(2, 0, 2, 18).Stroke().To(2, 16.5).To(6.4, 16.5).Arc(6.4, 12.4, 3.8, 4.1, 90, -90).To(2, 8.3)
        .Line(6.2, 8.3, 11.4, 0);
  case 'S': return g.Stroke().Arc(6, 12.8, 4, 3.5, 25, 270).Arc(6, 5.45, 4.2, 3.75, 90, -155);
  case 'T': return g.Line(0.6, 16.5, 11.4, 16.5).Line(6, 0, 6, 18);
  case 'U': return g.Stroke().To(2, 18).To(2, 6).Arc(6, 6, 4, 4.3, 180, 360).To(10, 18);
  case 'V': return g.Stroke().To(0.3, 18).To(6, 0.9).To(11.7, 18);
  case 'W': return g.Stroke(3.0).To(-0.2, 18).To(2.2, 0.8).To(6, 12.5).To(9.8, 0.8).To(12.2, 18);
  case 'X': return g.Line(0.8, 18, 11.2, 0).Line(11.2, 18, 0.8, 0);
  case 'Y': return g.Stroke().To(0.4, 18).To(6, 8.6).To(11.6, 18).Line(6, 0, 6, 9);
  default: return g.Line(1.2, 16.5, 10.8, 16.5).Line(10.6, 16.5, 1.4, 1.5).Line(1.2, 1.5, 11, 1.5); // Z
  }
}

TGlyph Digit(char c) {
  TGlyph g;
  switch (c) {
  // The outline is the same ellipse as the capital O; the short bar in the middle is what tells
  // the two apart.
  case '0': return g.Ellipse(6, 9, 4.2, 7.3).Line(6, 8.2, 6, 10.8, 2.8);
  case '1': return g.Stroke().To(2, 15).To(6.4, 16.6).Line(6.4, 0, 6.4, 18).Line(1, 1.5, 11.5, 1.5);
  case '2': return g.Stroke().Arc(6, 12.4, 3.9, 3.9, 155, -25).To(1.9, 1.6).Line(1.9, 1.5, 10.6, 1.5);
  case '3':
    return g.Stroke().Arc(6, 12.7, 3.7, 3.6, 150, -90).To(4.2, 9.1).Stroke().Arc(6, 5.4, 4.1, 3.7, 90, -150);
  case '4': return g.Line(8.5, 0, 8.5, 18).Line(8.2, 17.6, 1.2, 5.6).Line(0.4, 5.6, 12, 5.6);
  case '5':
    return g.Line(10.2, 16.5, 2.6, 16.5).Line(2.6, 18, 2.6, 9.4).Stroke().To(2.6, 9.6).To(5.5, 10.3)
        .Arc(5.9, 6.0, 4.3, 4.3, 95, -150);
  case '6': return g.Stroke().Arc(6.6, 9, 4.4, 7.3, 60, 190).Ellipse(6, 5.9, 4.1, 4.2);
  case '7': return g.Line(1.2, 16.5, 10.6, 16.5).Line(10.4, 16.5, 4.4, 0);
  // The two rings touch at height 9.2, from 12.75 - 3.55 and 5.45 + 3.75, so their strokes overlap
  // into one waist.
  case '8': return g.Ellipse(6, 12.75, 3.6, 3.55).Ellipse(6, 5.45, 4.0, 3.75);
  // The end angle is 370, not 10, to keep the arc counter-clockwise from 240 through the right
  // side; 240 to 10 would sweep back over the left and top.
  default: return g.Ellipse(6, 12.1, 4.1, 4.2).Stroke().Arc(5.4, 9, 4.4, 7.3, 240, 370); // 9
  }
}

TGlyph Mark(char c) {
  TGlyph g;
  switch (c) {
  case '+': return g.Line(6, 1.8, 6, 13.8).Line(0, 7.8, 12, 7.8);
  case '-': return g.Line(1.5, 7.4, 10.5, 7.4, 3.2);
  // With butt ends, a line as long as it is wide is a square, here 3.8 by 3.8. A line of no length
  // would draw nothing.
  case '.': return g.Line(6, 0, 6, 3.8, 3.8);
  case ':': return g.Line(6, 0, 6, 3.8, 3.8).Line(6, 9.2, 6, 13, 3.8);
  case '=': return g.Line(0.5, 5.6, 11.5, 5.6).Line(0.5, 11.4, 11.5, 11.4);
  case '_': return g.Line(-1.5, -5, 13.5, -5, 2.2);
  case ';': return g.Line(6, 9.2, 6, 13, 3.8).Stroke(3.6).To(6, 3.8).To(5.8, 0.4).To(4.2, -3.2);
  case '!': return g.Line(6, 6, 6, 18, 3.2).Line(6, 0, 6, 3.6, 3.4);
  case '?': return g.Stroke().Arc(6, 12.7, 3.5, 3.6, 155, -60).To(6.3, 7.6).To(6.3, 5.6).Line(6.3, 0, 6.3, 3.6);
  default: return g.Line(10.8, 18, 1.2, -3); // '/'
  }
}

// Pairs each glyph with its cell number: small letters from 0, capitals from 26, digits from 52,
// then the marks, so 'C' is cell 28. These numbers must agree with the text drawing's lookup. Cell
// 65 has no glyph and stays transparent.
std::vector<std::pair<int, TGlyph>> CellTable() {
  std::vector<std::pair<int, TGlyph>> t;
  for (int i = 0; i < 26; ++i) t.push_back({i, Lower(static_cast<char>('a' + i))});
  for (int i = 0; i < 26; ++i) t.push_back({26 + i, Upper(static_cast<char>('A' + i))});
  for (int i = 0; i < 10; ++i) t.push_back({52 + i, Digit(static_cast<char>('0' + i))});
  const std::pair<char, int> marks[] = {{'+', 62}, {'-', 63}, {'.', 64}, {':', 66}, {'=', 67}, {'_', 68},
                                        {';', 69}, {'!', 70}, {'?', 71}, {'/', 72}};
  for (const auto& [ch, cell] : marks) t.push_back({cell, Mark(ch)});
  return t;
}

// The shapes a glyph's strokes cover, in pixel coordinates of the picture:
// each segment a rectangle, each join a disc.
struct TSegment {
  TPt A, B;
  double HalfWidth;
};
struct TJoin {
  TPt C;
  double Radius;
};

// Blends between the bar and stem widths by how steep the segment is: 3.0 for a level one, 3.6 for
// an upright one, about 3.42 at 45 degrees. A segment without length has no direction and gets the
// stem width, which then sets the size of its join.
double PenWidth(const TStroke& s, const TPt& a, const TPt& b) {
  if (s.Width > 0) return s.Width;
  const double dx = b.X - a.X, dy = b.Y - a.Y, len = Hypot(dx, dy);
  return len > 0 ? BarWidth + (StemWidth - BarWidth) * (dy < 0 ? -dy : dy) / len : StemWidth;
}

void Shapes(const TGlyph& glyph, int cell, std::vector<TSegment>& segments, std::vector<TJoin>& joins) {
  // Moves a point into its cell and turns y over, since picture rows count downwards. For cell 26,
  // the point (0, 18) lands at x = 26 * 19 + 3.5 = 497.5 and y = 23 - 18 = 5.
  auto place = [cell](const TPt& p) { return TPt{cell * CellWidth + InkLeft + p.X, Baseline - p.Y}; };
  for (const TStroke& s : glyph.Strokes) {
    const size_t n = s.Points.size();
    // The comparison is exact, so a stroke counts as closed only when its last point repeats its
    // first to the last bit.
    const bool closed = n > 2 && s.Points.front().X == s.Points.back().X && s.Points.front().Y == s.Points.back().Y;
    // Written as i + 1 < n because n - 1 would wrap round for a stroke without points.
    for (size_t i = 0; i + 1 < n; ++i) {
      const double w = PenWidth(s, s.Points[i], s.Points[i + 1]);
      segments.push_back({place(s.Points[i]), place(s.Points[i + 1]), w / 2});
      // Inner points get a disc as wide as the segment arriving there, which fills the notch on
      // the outside of a bend. The final point gets one only in a closed stroke; open ends stay
      // square.
      if (i + 2 < n || closed) joins.push_back({place(s.Points[i + 1]), w / 2});
    }
  }
}

// Tells whether a sample lies in any of the shapes. It answers at the first hit, so places where
// strokes overlap count once and come out no denser.
bool Covered(double x, double y, const std::vector<TSegment>& segments, const std::vector<TJoin>& joins) {
  for (const TSegment& s : segments) {
    const double dx = s.B.X - s.A.X, dy = s.B.Y - s.A.Y, len2 = dx * dx + dy * dy;
    // Skipped because the division below would be by zero; a join at this point is still tested
    // afterwards.
    if (len2 <= 0) continue;
    const double t = ((x - s.A.X) * dx + (y - s.A.Y) * dy) / len2;
    // t is the sample's position along the segment, 0 at A and 1 at B. Refusing the rest cuts the
    // ends off square.
    if (t < 0 || t > 1) continue;
    const double cross = (x - s.A.X) * dy - (y - s.A.Y) * dx; // distance times length
    // Squares both sides to do without a root. For a segment from (0, 0) to (10, 0) with half
    // width 1.5, the sample (5, 1) gives cross = -10, and 100 <= 2.25 * 100 holds, so it is
    // covered.
    if (cross * cross <= s.HalfWidth * s.HalfWidth * len2) return true;
  }
  for (const TJoin& j : joins)
    if ((x - j.C.X) * (x - j.C.X) + (y - j.C.Y) * (y - j.C.Y) <= j.Radius * j.Radius) return true;
  return false;
}

void DrawGlyph(TCanvas& c, const TGlyph& glyph, int cell) {
  std::vector<TSegment> segments;
  std::vector<TJoin> joins;
  Shapes(glyph, cell, segments, joins);
  // A glyph stays inside its own cell so that neighbours never bleed.
  for (int y = 0; y < FontHeight; ++y)
    for (int x = cell * CellWidth; x < (cell + 1) * CellWidth; ++x) {
      // Counts covered samples, taken at the centres of an 8 x 8 grid in the pixel, the first 1/16
      // of a pixel from its edge. The count becomes alpha: 32 hits of 64 give 0.5. Pixels without
      // hits keep the canvas's background.
      int hits = 0;
      for (int sy = 0; sy < Samples; ++sy)
        for (int sx = 0; sx < Samples; ++sx)
          hits += Covered(x + (sx + 0.5) / Samples, y + (sy + 0.5) / Samples, segments, joins);
      if (hits) c.Set(x, y, {1, 1, 1, hits / static_cast<double>(Samples * Samples)});
    }
}

} // namespace

TCanvas MakeFont() {
  // The background is white with zero alpha, the same colour as the glyphs, so blending
  // neighbouring pixels changes the alpha and never darkens an edge.
  TCanvas c(FontWidth, FontHeight, {1, 1, 1, 0});
  for (const auto& [cell, glyph] : CellTable()) DrawGlyph(c, glyph, cell);
  return c;
}
