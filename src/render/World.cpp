// Map pieces, plants and decorations as textured triangles: immediate mode,
// and for the map pieces vertex arrays built from the same corners.
#include "render/World.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "state/GameState.h"
#include "game/FloorQuery.h"
#include "render/DrawHelpers.h"
#include "render/Occlusion.h"
#include "render/ViewVolume.h"

void DrawModelFrame(const TObjekt& M, int32_t f) {
  if (M.Frames.empty()) return;
  const auto& vertices = M.Frames[static_cast<size_t>(std::clamp(f, 0, M.FrameCount() - 1))];
  const size_t vertexCount = vertices.size();
  const size_t texCoordCount = M.TexCoords.size();
  const TMultiTexCoord2f texCoord = MultiTexCoord2f;

  glBegin(GL_TRIANGLES);
  for (const TFace& face : M.Faces) {
    const int32_t v[3] = {face.V0, face.V1, face.V2};
    const int32_t t[3] = {face.T0, face.T1, face.T2};
    // A face with a corner outside the lists would read past them; the model
    // reader refuses such files, this keeps hand-built meshes safe as well.
    bool inside = true;
    for (int k = 0; k < 3; ++k)
      inside = inside && static_cast<uint32_t>(v[k]) < vertexCount &&
               static_cast<uint32_t>(t[k]) < texCoordCount;
    if (!inside) continue;
    for (int k = 0; k < 3; ++k) {
      const TGLVectord2& uv = M.TexCoords[static_cast<size_t>(t[k])];
      if (texCoord)
        texCoord(GL_TEXTURE0, static_cast<GLfloat>(uv.U), static_cast<GLfloat>(uv.V));
      else
        glTexCoord2f(static_cast<GLfloat>(uv.U), static_cast<GLfloat>(uv.V));
      const TGLVectord3& p = vertices[static_cast<size_t>(v[k])];
      glVertex3f(static_cast<GLfloat>(p.X), static_cast<GLfloat>(p.Y), static_cast<GLfloat>(p.Z));
    }
  }
  glEnd();
}

void SetPieceColor(int32_t Index) {
  if (GameMap && Index >= 0 && static_cast<size_t>(Index) < GameMap->Objects.size() &&
      GameMap->Objects[static_cast<size_t>(Index)]) {
    const TGLVectord3& c = GameMap->Objects[static_cast<size_t>(Index)]->Color;
    glColor3f(static_cast<GLfloat>(c.X), static_cast<GLfloat>(c.Y), static_cast<GLfloat>(c.Z));
  } else {
    glColor3f(1, 1, 1);
  }
}

TMapPieceCounts MapPieceCounts;
TSceneryCounts SceneryCounts;

namespace {

void DrawWorldImmediate() {
  for (const auto& piece : GameMap->Objects) {
    if (!piece) continue;
    glColor3f(static_cast<GLfloat>(piece->Color.X), static_cast<GLfloat>(piece->Color.Y),
              static_cast<GLfloat>(piece->Color.Z));
    BindForDrawing(TextureAt(WorldTextures, piece->TextureIndex));
    DrawModelFrame(*piece, 0);
  }
}

// Which colour the driver's immediate mode gives the corners of each piece
// in the sequence DrawWorldImmediate sends: the current colour as a constant,
// or the colour stored with every corner, which the rasteriser interpolates
// (with a rounding of its own that can move a channel by one level). The
// immediate mode of Mesa keeps a vertex layout: a colour set between two
// pieces that share a texture joins the layout when at most 8 corners have
// been sent since the last flush, and then stays in it; otherwise, and after
// every change of texture, the layout is emptied and the colour is a
// constant. This follows those rules as they stand in Mesa 22; where the
// driver's buffer wraps within the last corners of a piece it decides
// otherwise, and the channel moves by one level at most.
class TImmediateColourPath {
public:
  // One piece: whether its corners carry their colour.
  bool Piece(GLuint texture, bool hasFrame, size_t corners) {
    Colour();
    if (!Bound || texture != BoundTexture) {
      if (Stored) {
        Buffered = 0;
        if (Layout()) ResetLayout();
        Stored = false;
      }
      Bound = true;
      BoundTexture = texture;
    }
    if (!hasFrame) return false; // no glBegin
    if (Layout() && !Position) ResetLayout();
    Stored = true;
    const bool perCorner = ColourInLayout;
    if (corners > 0) {
      if (!TexCoord || !Position) Buffered = 0;
      TexCoord = Position = true;
      Buffered += corners;
    }
    return perCorner;
  }

  // DrawWorld's own white before the first piece.
  void Colour() {
    if (ColourInLayout) return;
    const size_t last = Buffered;
    Buffered = 0;
    if (last > 8 && Layout()) ResetLayout();
    ColourInLayout = true;
  }

private:
  bool Layout() const { return ColourInLayout || TexCoord || Position; }
  void ResetLayout() { ColourInLayout = TexCoord = Position = false; }

  bool ColourInLayout = false, TexCoord = false, Position = false;
  bool Stored = false, Bound = false;
  GLuint BoundTexture = 0;
  size_t Buffered = 0;
};

// A piece in view as the arrays hold it: its corners First .. First + Count.
struct TPieceInView {
  GLuint Texture;
  GLint First;
  GLsizei Count;
  GLfloat Colour[3];
  bool PerCorner;
};

// Rebuilt every frame from the pieces as they are, so that nothing can go
// stale; the storage is kept.
struct TWorldArrays {
  std::vector<GLfloat> Positions, TexCoords, Colours;
  std::vector<TPieceInView> Pieces;
};

TWorldArrays Arrays;

// clip = M v for these projection and modelview matrices, column by column
// as GL stores them, in double precision.
void ClipMatrix(const GLfloat p[16], const GLfloat mv[16], double m[16]) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += static_cast<double>(p[k * 4 + r]) * static_cast<double>(mv[c * 4 + k]);
      m[c * 4 + r] = sum;
    }
}

void BuildArrays(bool cull) {
  Arrays.Positions.clear();
  Arrays.TexCoords.clear();
  Arrays.Colours.clear();
  Arrays.Pieces.clear();
  double m[16];
  if (cull) {
    GLfloat p[16], mv[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    ClipMatrix(p, mv, m);
  }
  const bool exactColours = RenderShortcuts.MapPieceDraw == TMapPieceDraw::Arrays;
  TImmediateColourPath path;
  path.Colour(); // DrawWorld's white
  const bool occlude = RenderShortcuts.CullOccluded;
  for (size_t index = 0; index < GameMap->Objects.size(); ++index) {
    const auto& piece = GameMap->Objects[index];
    if (!piece) continue;
    const GLuint texture = TextureAt(WorldTextures, piece->TextureIndex);
    const bool hasFrame = !piece->Frames.empty();
    const auto* vertices = hasFrame ? &piece->Frames[0] : nullptr;
    size_t corners = 0;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    bool finite = true;
    const GLint first = static_cast<GLint>(Arrays.Positions.size() / 3);
    if (hasFrame) {
      const size_t vertexCount = vertices->size(), texCoordCount = piece->TexCoords.size();
      for (const TFace& face : piece->Faces) {
        const int32_t v[3] = {face.V0, face.V1, face.V2};
        const int32_t t[3] = {face.T0, face.T1, face.T2};
        bool inside = true;
        for (int k = 0; k < 3; ++k)
          inside = inside && static_cast<uint32_t>(v[k]) < vertexCount && static_cast<uint32_t>(t[k]) < texCoordCount;
        if (!inside) continue;
        for (int k = 0; k < 3; ++k) {
          const TGLVectord2& uv = piece->TexCoords[static_cast<size_t>(t[k])];
          const TGLVectord3& p = (*vertices)[static_cast<size_t>(v[k])];
          Arrays.TexCoords.insert(Arrays.TexCoords.end(), {static_cast<GLfloat>(uv.U), static_cast<GLfloat>(uv.V)});
          Arrays.Positions.insert(Arrays.Positions.end(),
                                  {static_cast<GLfloat>(p.X), static_cast<GLfloat>(p.Y), static_cast<GLfloat>(p.Z)});
          const double c[3] = {p.X, p.Y, p.Z};
          for (int a = 0; a < 3; ++a) {
            finite = finite && std::isfinite(c[a]);
            lo[a] = std::fmin(lo[a], c[a]);
            hi[a] = std::fmax(hi[a], c[a]);
          }
        }
        corners += 3;
      }
    }
    const bool perCorner = exactColours ? path.Piece(texture, hasFrame, corners) : true;
    const bool inView = corners > 0 && (!cull || !finite || !OutsideView(m, lo, hi));
    // Behind other pieces wherever it could show: its fragments would all
    // fail the depth test. The colour path above has seen it all the same.
    const bool hidden = inView && occlude && MapPieceHidden(index);
    if (!inView || hidden) {
      Arrays.Positions.resize(static_cast<size_t>(first) * 3);
      Arrays.TexCoords.resize(static_cast<size_t>(first) * 2);
      MapPieceCounts.Culled += corners > 0 && !hidden;
      OcclusionCounts.Pieces += hidden;
      continue;
    }
    const GLfloat colour[3] = {static_cast<GLfloat>(piece->Color.X), static_cast<GLfloat>(piece->Color.Y),
                               static_cast<GLfloat>(piece->Color.Z)};
    for (size_t k = 0; k < corners; ++k) Arrays.Colours.insert(Arrays.Colours.end(), colour, colour + 3);
    Arrays.Pieces.push_back(
        {texture, first, static_cast<GLsizei>(corners), {colour[0], colour[1], colour[2]}, perCorner});
  }
}

// The pieces in view from the arrays: one draw for each run of pieces with
// the same texture and colour path (and, for a constant colour, the same
// colour). The textures are bound as DrawWorldImmediate binds them.
void DrawWorldArrays() {
  BuildArrays(RenderShortcuts.CullMapPieces);
  if (!Arrays.Pieces.empty()) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, Arrays.Positions.data());
    glTexCoordPointer(2, GL_FLOAT, 0, Arrays.TexCoords.data());
    glColorPointer(3, GL_FLOAT, 0, Arrays.Colours.data());
    bool colourArray = false;
    GLuint bound = 0;
    bool anyBound = false;
    for (size_t i = 0; i < Arrays.Pieces.size();) {
      const TPieceInView& p = Arrays.Pieces[i];
      size_t end = i + 1;
      GLsizei count = p.Count;
      while (end < Arrays.Pieces.size()) {
        const TPieceInView& q = Arrays.Pieces[end];
        if (q.Texture != p.Texture || q.PerCorner != p.PerCorner ||
            (!p.PerCorner && (q.Colour[0] != p.Colour[0] || q.Colour[1] != p.Colour[1] || q.Colour[2] != p.Colour[2])))
          break;
        count += q.Count;
        ++end;
      }
      if (p.PerCorner != colourArray) {
        colourArray = p.PerCorner;
        if (colourArray)
          glEnableClientState(GL_COLOR_ARRAY);
        else
          glDisableClientState(GL_COLOR_ARRAY);
      }
      if (!p.PerCorner) glColor3f(p.Colour[0], p.Colour[1], p.Colour[2]);
      if (!anyBound || p.Texture != bound) {
        BindForDrawing(p.Texture);
        bound = p.Texture;
        anyBound = true;
      }
      glDrawArrays(GL_TRIANGLES, p.First, count);
      ++MapPieceCounts.Draws;
      MapPieceCounts.Drawn += end - i;
      i = end;
    }
    if (colourArray) glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
  }
  // The colour the literal drawing leaves current: the last piece's.
  for (auto it = GameMap->Objects.rbegin(); it != GameMap->Objects.rend(); ++it)
    if (*it) {
      const TGLVectord3& c = (*it)->Color;
      glColor3f(static_cast<GLfloat>(c.X), static_cast<GLfloat>(c.Y), static_cast<GLfloat>(c.Z));
      return;
    }
  glColor3f(1, 1, 1);
}

} // namespace

int MapPieceTolerance() {
  return !RenderShortcuts.LiteralFrame && RenderShortcuts.MapPieceDraw == TMapPieceDraw::VertexColour ? 1 : 0;
}

void DrawWorld() {
  glColor3f(1, 1, 1);
  if (!GameMap) return;
  if (RenderShortcuts.LiteralFrame || RenderShortcuts.MapPieceDraw == TMapPieceDraw::Immediate)
    DrawWorldImmediate();
  else
    DrawWorldArrays();
}

namespace {

// Plants and decorations take the colour of the floor piece they stand on.
// Finding it walks every floor face, so it is done once per loaded map and
// remembered by entity; the colour itself is read afresh from the piece.
struct TSceneryTint {
  const TMultiOb* Entity;
  TGLVectord3 Position;
  int32_t Floor;
};

struct TSceneryTints {
  uint64_t MapSerial = 0; // TMap::Serial of the map the pieces were found in
  size_t ObjectCount = 0;
  std::vector<TSceneryTint> Plants, Decos;
};

TSceneryTints Tints;

// The piece the monsters' floor query would find under the entity, -1 for
// none; the query's own gameplay state is not touched.
int32_t SceneryFloorIndex(const TMultiOb& E) {
  return FloorPieceAt(E.Position.X, E.Position.Z, E.Position.Y + MonsterStepUp);
}

using TEntityList = std::vector<std::unique_ptr<TMultiOb>>;

bool StillMatches(const std::vector<TSceneryTint>& tints, const TEntityList& list) {
  if (tints.size() != list.size()) return false;
  for (size_t i = 0; i < list.size(); ++i) {
    const TMultiOb* e = list[i].get();
    // The address alone could be reused by a later map of the same shape.
    if (tints[i].Entity != e || !e || tints[i].Position.X != e->Position.X ||
        tints[i].Position.Y != e->Position.Y || tints[i].Position.Z != e->Position.Z)
      return false;
  }
  return true;
}

void FindTints(std::vector<TSceneryTint>& tints, const TEntityList& list) {
  tints.clear();
  for (const auto& e : list)
    tints.push_back({e.get(), e ? e->Position : TGLVectord3{}, e ? SceneryFloorIndex(*e) : -1});
}

void RefreshTints() {
  if (Tints.MapSerial == GameMap->Serial && Tints.ObjectCount == GameMap->Objects.size() &&
      StillMatches(Tints.Plants, GameMap->Plants) && StillMatches(Tints.Decos, GameMap->Decos))
    return;
  Tints.MapSerial = GameMap->Serial;
  Tints.ObjectCount = GameMap->Objects.size();
  FindTints(Tints.Plants, GameMap->Plants);
  FindTints(Tints.Decos, GameMap->Decos);
}

// The box round every vertex of the frame DrawModelFrame draws; false for a
// model without frames or with a corner that is not finite.
bool FrameBox(const TObjekt& model, int32_t frame, double lo[3], double hi[3]) {
  if (model.Frames.empty()) return false;
  const auto& vertices = model.Frames[static_cast<size_t>(std::clamp(frame, 0, model.FrameCount() - 1))];
  for (int a = 0; a < 3; ++a) {
    lo[a] = HUGE_VAL;
    hi[a] = -HUGE_VAL;
  }
  for (const TGLVectord3& v : vertices) {
    const double c[3] = {v.X, v.Y, v.Z};
    for (int a = 0; a < 3; ++a) {
      if (!std::isfinite(c[a])) return false;
      lo[a] = std::fmin(lo[a], c[a]);
      hi[a] = std::fmax(hi[a], c[a]);
    }
  }
  return !vertices.empty();
}

void DrawScenery(const TEntityList& list, const std::vector<TSceneryTint>& tints,
                 const TModelList& models, const std::vector<TTextureName>& skins,
                 bool animated) {
  // Entities wholly outside the view are left out. Each starts from a fresh
  // matrix and sets its own colour and texture, so the others come out as
  // they would; what a left-out one would have left current (its colour,
  // its skin) is set afresh by the overlay before anything uses it.
  const bool cull = !RenderShortcuts.LiteralFrame && RenderShortcuts.CullScenery;
  // Behind the map wherever it could show: every fragment fails the depth
  // test, so leaving it out changes no pixel either.
  const bool occlude = !RenderShortcuts.LiteralFrame && RenderShortcuts.CullOccluded && OcclusionReady();
  GLfloat projection[16];
  if (cull || occlude) glGetFloatv(GL_PROJECTION_MATRIX, projection);
  for (size_t i = 0; i < list.size(); ++i) {
    const TMultiOb* e = list[i].get();
    if (!e) continue;
    const TObjekt* model = ModelAt(models, skins, e->Kind);
    if (!model) continue;
    const int32_t frame = animated ? e->Frame : 0;
    glPushMatrix();
    glTranslatef(static_cast<GLfloat>(e->Position.X), static_cast<GLfloat>(e->Position.Y),
                 static_cast<GLfloat>(e->Position.Z));
    // Issued Y, Z, X: a vertex is turned about X first, then Z, then Y.
    glRotatef(static_cast<GLfloat>(e->Rotation.Y), 0, 1, 0);
    glRotatef(static_cast<GLfloat>(e->Rotation.Z), 0, 0, 1);
    glRotatef(static_cast<GLfloat>(e->Rotation.X), 1, 0, 0);
    glScalef(static_cast<GLfloat>(e->Scale.X), static_cast<GLfloat>(e->Scale.Y),
             static_cast<GLfloat>(e->Scale.Z));
    double lo[3], hi[3], m[16];
    if ((cull || occlude) && FrameBox(*model, frame, lo, hi)) {
      GLfloat modelview[16];
      glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
      ClipMatrix(projection, modelview, m);
      const bool outside = cull && OutsideView(m, lo, hi);
      if (outside || (occlude && BoxHidden(m, lo, hi))) {
        glPopMatrix();
        ++(outside ? SceneryCounts.Culled : OcclusionCounts.Scenery);
        continue;
      }
    }
    SetPieceColor(tints[i].Floor);
    BindForDrawing(skins[static_cast<size_t>(e->Kind)]);
    DrawModelFrame(*model, frame);
    ++SceneryCounts.Drawn;
    glPopMatrix();
  }
}

} // namespace

void DrawPlants() {
  if (!GameMap) return;
  RefreshTints();
  DrawScenery(GameMap->Plants, Tints.Plants, PlantModels, PlantSkins, true);
}

void DrawDecos() {
  if (!GameMap) return;
  RefreshTints();
  DrawScenery(GameMap->Decos, Tints.Decos, DecoModels, DecoSkins, false);
}
