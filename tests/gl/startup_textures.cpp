// The start-up steps with graphics: every catalogue entry and impostor target
// becomes its own texture of the expected size.
#include <gtest/gtest.h>

#include <set>

#include "support/GLContext.h"
#include "support/StartupData.h"
#include "support/TempDir.h"

using namespace startup_data;

// Writes a data set to a scratch folder and runs the start-up calls on it in a live GL context.
// The global texture lists are then pooled to check count and uniqueness, and sample sizes are
// read back from GL. The context must exist before the loading calls.
TEST(StartupGraphics, EveryEntryGetsItsOwnTexture) {
  TTempDir dir;
  WriteDataSet(dir.Path, SmallMap(), 3);
  TGLTestContext context(64, 64);
  ResetGameState();
  GraphicsEnabled = true;
  AppDir = dir.Path + "/";
  TForm1 form;
  Form1 = &form;

  LoadModels();
  LoadTextures();
  StartMap();
  CheckLoadedData();

  std::set<TTextureName> names;
  size_t total = 0;
  for (auto* list : {&WorldTextures, &SkyboxTextures, &MonsterSkins, &GunSkins, &GoreSkins,
                     &DecoSkins, &PlantSkins, &InterfaceTextures, &MonsterImpostors, &GunImpostor,
                     &GoreImpostors}) {
    total += list->size();
    names.insert(list->begin(), list->end());
  }
  // One term per list, in the loop's order: 54 in all.
  EXPECT_EQ(total, 3u + 6 + 3 + 1 + 2 + 2 + 2 + 2 + 2 + 1 + 30);
  // The set drops duplicates, so a name shared within or between lists would leave it smaller than
  // total.
  EXPECT_EQ(names.size(), total);
  // Name 0 is GL's default texture, which glGenTextures never returns.
  EXPECT_EQ(names.count(0), 0u);

  const auto side = [](TTextureName name) {
    glBindTexture(GL_TEXTURE_2D, name);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    return std::make_pair(w, h);
  };
  EXPECT_EQ(side(WorldTextures[2]), std::make_pair(2, 2));
  EXPECT_EQ(side(MonsterImpostors[1]), std::make_pair(128, 128));
  EXPECT_EQ(side(GunImpostor[0]), std::make_pair(128, 128));
  EXPECT_EQ(side(GoreImpostors[29]), std::make_pair(32, 32));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Form1 points at a local, so it is cleared before form is destroyed.
  Form1 = nullptr;
  ResetGameState();
}
