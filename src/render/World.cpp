// Map pieces, plants and decorations as textured triangles in immediate mode.
#include "render/World.h"

#include <algorithm>

#include "state/GameState.h"
#include "game/FloorQuery.h"
#include "render/DrawHelpers.h"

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

void DrawWorld() {
  glColor3f(1, 1, 1);
  if (!GameMap) return;
  for (const auto& piece : GameMap->Objects) {
    if (!piece) continue;
    glColor3f(static_cast<GLfloat>(piece->Color.X), static_cast<GLfloat>(piece->Color.Y),
              static_cast<GLfloat>(piece->Color.Z));
    BindForDrawing(TextureAt(WorldTextures, piece->TextureIndex));
    DrawModelFrame(*piece, 0);
  }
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

void DrawScenery(const TEntityList& list, const std::vector<TSceneryTint>& tints,
                 const TModelList& models, const std::vector<TTextureName>& skins,
                 bool animated) {
  for (size_t i = 0; i < list.size(); ++i) {
    const TMultiOb* e = list[i].get();
    if (!e) continue;
    const TObjekt* model = ModelAt(models, skins, e->Kind);
    if (!model) continue;
    glPushMatrix();
    glTranslatef(static_cast<GLfloat>(e->Position.X), static_cast<GLfloat>(e->Position.Y),
                 static_cast<GLfloat>(e->Position.Z));
    // Issued Y, Z, X: a vertex is turned about X first, then Z, then Y.
    glRotatef(static_cast<GLfloat>(e->Rotation.Y), 0, 1, 0);
    glRotatef(static_cast<GLfloat>(e->Rotation.Z), 0, 0, 1);
    glRotatef(static_cast<GLfloat>(e->Rotation.X), 1, 0, 0);
    glScalef(static_cast<GLfloat>(e->Scale.X), static_cast<GLfloat>(e->Scale.Y),
             static_cast<GLfloat>(e->Scale.Z));
    SetPieceColor(tints[i].Floor);
    BindForDrawing(skins[static_cast<size_t>(e->Kind)]);
    DrawModelFrame(*model, animated ? e->Frame : 0);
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
