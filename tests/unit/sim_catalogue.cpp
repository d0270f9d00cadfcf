// The catalogue of shared variables against what is made from it: the reset
// puts every variable back, the simulator can name every number, its dump
// holds the numbers with a dump place in that order, and no variable is
// declared beside the catalogue's lists.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sim/SimState.h"
#include "state/GameState.h"

namespace {

struct TScalar {
  std::string Name;
  const void* Address;
  int Dump;
};

std::vector<TScalar> Scalars() {
  return {
#define ROW(Type, Name, Start, Dump, Meaning, Writers, Readers) {#Name, &Name, Dump},
      VRESK_STATE_SCALARS(ROW)
#undef ROW
  };
}

TEST(Catalogue, ResetPutsEveryVariableBackToItsStartValue) {
  // Something other than the start value everywhere.
#define SPOIL_SCALAR(Type, Name, Start, Dump, Meaning, Writers, Readers) Name = static_cast<Type>(7);
  VRESK_STATE_SCALARS(SPOIL_SCALAR)
#undef SPOIL_SCALAR
  AppDir = "/somewhere/";
  JumpTable[HeightTableLength - 1] = 1.5;
  GameMap = std::make_unique<TMap>();
  for (TModelList* list : {&MonsterModels, &GunModels, &GoreModels, &DecoModels, &PlantModels})
    list->push_back(std::make_unique<TObjekt>());
  for (TTextureList* list : {&WorldTextures, &SkyboxTextures, &MonsterSkins, &GunSkins, &GoreSkins, &DecoSkins,
                             &PlantSkins, &InterfaceTextures, &MonsterImpostors, &GunImpostor, &GoreImpostors})
    list->push_back(9);

  ResetGameState();

#define CHECK_SCALAR(Type, Name, Start, Dump, Meaning, Writers, Readers) \
  EXPECT_EQ(Name, static_cast<Type>(Start)) << #Name;
  VRESK_STATE_SCALARS(CHECK_SCALAR)
#undef CHECK_SCALAR
#define CHECK_OBJECT(Type, Name, Meaning, Writers, Readers) EXPECT_TRUE(Name == Type{}) << #Name;
  VRESK_STATE_OBJECTS(CHECK_OBJECT)
#undef CHECK_OBJECT
}

TEST(Catalogue, SimulatorNamesEveryNumberAndDumpsThoseWithAPlace) {
  const std::vector<TScalar> scalars = Scalars();
  EXPECT_EQ(SimVariables().size(), scalars.size());
  std::vector<std::string> dumped(scalars.size() + 1);
  for (const TScalar& s : scalars) {
    const TSimVar* v = FindSimVariable(s.Name);
    ASSERT_NE(v, nullptr) << s.Name;
    EXPECT_EQ(v->Address, s.Address) << s.Name;
    EXPECT_EQ(v->InDump, s.Dump > 0) << s.Name;
    ASSERT_GE(s.Dump, 0) << s.Name;
    ASSERT_LT(static_cast<size_t>(s.Dump), dumped.size()) << s.Name;
    if (s.Dump > 0) {
      EXPECT_TRUE(dumped[static_cast<size_t>(s.Dump)].empty()) << s.Name << " shares its dump place";
      dumped[static_cast<size_t>(s.Dump)] = s.Name;
    }
  }
  // The dump lists the places 1, 2, ... without a gap, in that order.
  ResetGameState();
  const std::string dump = DumpSimState();
  size_t at = 0;
  size_t places = 0;
  for (size_t i = 1; i < dumped.size() && !dumped[i].empty(); ++i, ++places) {
    const size_t next = dump.find("\"" + dumped[i] + "\":", at);
    ASSERT_NE(next, std::string::npos) << dumped[i] << " missing or out of order in " << dump;
    at = next;
  }
  for (size_t i = places + 1; i < dumped.size(); ++i) EXPECT_TRUE(dumped[i].empty()) << "gap before " << dumped[i];
  EXPECT_GT(places, 0u);
}

TEST(Catalogue, NoVariableIsDeclaredBesideTheLists) {
  // A hand-written declaration would escape the reset and the simulator.
  std::ifstream in(std::string(VRESK_SOURCE_DIR) + "/src/state/GameState.h");
  ASSERT_TRUE(in);
  std::string line;
  std::vector<std::string> extra;
  while (std::getline(in, line)) {
    if (line.rfind("extern ", 0) != 0) continue;
    if (line != "extern TForm1* Form1;") extra.push_back(line);
  }
  EXPECT_TRUE(extra.empty()) << extra.front();
}

} // namespace
