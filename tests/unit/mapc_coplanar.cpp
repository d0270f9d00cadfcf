// The check for faces that fight in the depth buffer: coplanar faces of two
// pieces that look the same way, overlap and are drawn differently are found,
// with the source lines of both; faces that only touch, lie back to back, sit
// a little apart or are drawn alike are not.
#include <gtest/gtest.h>

#include <algorithm>

#include "mapc/Coplanar.h"
#include "mapc/MapCompiler.h"

namespace {

struct TCase {
  const char* Name;
  const char* Text;
  size_t Found;
};

// The two lines of every text are the pair under test.
const TCase Cases[] = {
    // A brick box reaching into a stone wall's corner: their south faces
    // share z = -6 over x -23..-22, their east faces x = -22 over z -7..-6,
    // their bottoms y = 0 where both stand.
    {"box into a wall's corner", "box -27 0 -7  -22 5 -6 tex 1\nbox -23 0 -37  -22 10 -6 tex 9\n", 3},
    {"the same in one colour and texture", "box -27 0 -7  -22 5 -6 tex 9\nbox -23 0 -37  -22 10 -6 tex 9\n", 0},
    {"another colour only", "floor 0 0  2 2  0 color 1 1 1\nfloor 1 1  3 3  0 color 0.5 0.5 0.5\n", 1},
    {"another texture scale", "floor 0 0  2 2  0 scale 1\nfloor 1 1  3 3  0 scale 3\n", 1},
    {"the same scale, a whole repeat apart", "floor 0 0  2 2  0 scale 1\nfloor 1 1  3 3  0 scale 1\n", 0},
    {"sharing an edge only", "floor 0 0  2 2  0 tex 1\nfloor 2 0  4 2  0 tex 2\n", 0},
    {"sharing a corner only", "floor 0 0  2 2  0 tex 1\nfloor 2 2  4 4  0 tex 2\n", 0},
    {"a little apart", "floor 0 0  2 2  0 tex 1\nfloor 1 1  3 3  0.01 tex 2\n", 0},
    {"within the plane tolerance", "floor 0 0  2 2  0 tex 1\nfloor 1 1  3 3  0.0005 tex 2\n", 1},
    // A box standing on a floor: its bottom and the floor are back to back.
    {"solids touching", "floor -5 -5  5 5  0 tex 0\nbox -1 0 -1  1 2 1 tex 9\n", 0},
    {"a tilted pair", "quad 0 0 0  2 2 0  2 2 2  0 0 2 tex 1\nquad 1 1 1  3 3 1  3 3 3  1 1 3 tex 2\n", 1},
};

} // namespace

TEST(Coplanar, FindsFacesThatFightAndOnlyThose) {
  for (const TCase& c : Cases) {
    const TMap map = CompileMapText(c.Text, "t.vmap");
    std::vector<TCoplanarOverlap> found = FindCoplanarOverlaps(map);
    AttachSourceLines(found, map, c.Text);
    ASSERT_EQ(found.size(), c.Found) << c.Name << (found.empty() ? "" : ": " + DescribeOverlap(found[0], "t.vmap"));
    for (const TCoplanarOverlap& o : found) {
      EXPECT_EQ(o.PieceA, 0) << c.Name;
      EXPECT_EQ(o.PieceB, 1) << c.Name;
      EXPECT_EQ(o.LineA, 1) << c.Name;
      EXPECT_EQ(o.LineB, 2) << c.Name;
    }
  }
}

TEST(Coplanar, NamesThePlaceAndThePlane) {
  const std::string text = "# a comment\nset tex 1\n\nbox -27 0 -7  -22 5 -6\nbox -23 0 -37  -22 10 -6 tex 9\n";
  const TMap map = CompileMapText(text, "E.vmap");
  std::vector<TCoplanarOverlap> found = FindCoplanarOverlaps(map);
  AttachSourceLines(found, map, text);
  ASSERT_EQ(found.size(), 3u);
  std::vector<std::string> said;
  for (const auto& o : found) said.push_back(DescribeOverlap(o, "E.vmap"));
  std::sort(said.begin(), said.end());
  EXPECT_EQ(said[0], "E.vmap:4 and E.vmap:5: faces in the plane x = -22 overlap (area 5 about -22 2.5 -6.5) "
                     "but are drawn differently (pieces 0 and 1)");
  EXPECT_EQ(said[1], "E.vmap:4 and E.vmap:5: faces in the plane y = 0 overlap (area 1 about -22.5 0 -6.5) "
                     "but are drawn differently (pieces 0 and 1)");
  EXPECT_EQ(said[2], "E.vmap:4 and E.vmap:5: faces in the plane z = -6 overlap (area 5 about -22.5 2.5 -6) "
                     "but are drawn differently (pieces 0 and 1)");
}

// Lines follow the compiler's pieces: a block makes two, or one when all its
// sides are skipped; a mesh one, at its first line; other lines none.
TEST(Coplanar, SourceLinesFollowThePieces) {
  const std::string text = "define c 1 1 1\n"
                           "block 0 0 0  1 1 1\n"
                           "block 0 0 0  1 1 1 skip -x,+x,-z,+z,-y\n"
                           "mesh\nv 0 0 0\nv 1 0 0\nv 0 0 1\nt 0 0\nf 0 0 1 0 2 0\nend\n"
                           "monster 0 0 0 0\n"
                           "floor 0 0 1 1 0 # box\n";
  const TMap map = CompileMapText(text, "t.vmap");
  const std::vector<int> lines = PieceSourceLines(text);
  ASSERT_EQ(lines.size(), map.Objects.size());
  EXPECT_EQ(lines, (std::vector<int>{2, 2, 3, 4, 12}));
}
