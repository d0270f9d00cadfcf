// The sound observer: after each frame it compares the game's state with what
// it saw after the previous one and names the effects that frame calls for
// (a shot fired, a monster noticing or attacking, health lost, a gore, a jump,
// a landing, a footstep), each placed relative to the player's view, and the
// ambient loops within hearing. It reads the catalogue and writes none of it,
// calls no platform function (a demo records every reading of the clock and
// the keys) and draws from no generator but its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/MultiOb.h"
#include "world/Types.h"

// Where a sound is heard: Pan from -1 (all left) through 0 (ahead or behind)
// to 1 (all right), Gain from 0 (out of hearing) to 1.
struct TPlacement {
  double Pan = 0;
  double Gain = 1;
};

// Places a source at Source for the player's eye and view heading: panned by
// its bearing from the view, attenuated by distance (full within 1 unit,
// halved at 5, silent from 25).
TPlacement PlaceSound(const TGLVectord3& Source);

constexpr double HearDistance = 25;

struct TSoundEvent {
  std::string Name;    // the effect: data/sounds/<Name>.wav
  bool Placed = false; // has a place in the world; the player's own are centred
  TGLVectord3 Source;
  TPlacement Where;
};

// One ambient loop within hearing: Id is the decoration's index in the map.
struct TAmbientSound {
  int32_t Id = 0;
  std::string Name;
  TGLVectord3 Source;
  TPlacement Where;
};

struct TSoundFrame {
  std::vector<TSoundEvent> Events;
  std::vector<TAmbientSound> Ambience; // the loudest MixLoops at most
};

// The decoration kind that is a brazier; one larger than life (scale above
// 1) is the forge's fire and sounds like the forge.
constexpr int32_t BrazierDeco = 0;

class TSoundObserver {
public:
  // The frame that just ran. The first call on a map only takes its measure
  // (and places the ambience).
  TSoundFrame Observe();
  // The game's state was put in place whole (a restart, a quick load): the
  // next call takes its measure afresh, calling for nothing, as on a new map.
  void Forget() { Started = false; }

private:
  struct TMonsterSeen {
    int32_t State = 0;
    int32_t AnimStart = 0;
  };
  struct TGoreSeen {
    const TMultiOb* Gore = nullptr;
    int32_t AnimStart = 0;
  };

  void ObservePlayer(TSoundFrame& frame);
  void ObserveMonsters(TSoundFrame& frame);
  void ObserveGores(TSoundFrame& frame);
  void ObserveSteps(TSoundFrame& frame);
  void PlaceAmbience(TSoundFrame& frame) const;
  void TakeMeasure();
  uint32_t NextRandom();

  // What the catalogue held after the previous frame: GunState and
  // GunAnimStart, PlayerHealth, PlayerDead, IsJumping, JumpBaseY, PlayerX and
  // PlayerZ, each monster's state and every gore.
  struct TSeen {
    int32_t Gun = 0, GunStart = 0;
    int32_t Health = 0;
    bool Dead = false;
    bool Jumping = false;
    double JumpBase = 0;
    double X = 0, Z = 0;
    std::vector<TMonsterSeen> Monsters;
    std::vector<TGoreSeen> Gores;
  };

  bool Started = false;
  uint64_t MapSerial = 0;
  TSeen Was;
  bool Leapt = false; // the jump or fall under way began with the jump key
  double StepTravel = 0;
  uint32_t RandomState = 0x2545f491u;
};

// The names of every effect, for the loader and the tests.
std::vector<std::string> SoundEffectNames();
std::string MonsterNoticeSound(int32_t kind);
std::string MonsterAttackSound(int32_t kind);
