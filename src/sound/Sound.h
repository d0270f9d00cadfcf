// Sound in the running game: the effects of the data pack (data/sounds/*.wav)
// loaded once, the observer's events of each frame turned into voices of the
// platform's audio output. The frame loop calls UpdateSound once per frame,
// after the game has stepped; main and the simulator set the switches. With
// sound off nothing is loaded and no device is opened.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sound/SoundEvents.h"

// Set before the first frame. Off by default: only the game (from its
// options) and the simulator (--sound) turn it on.
extern bool SoundEnabled;
extern int32_t SoundVolume; // 0 to 100

// Given every frame's sounds while sound is on (the simulator's listing).
extern std::function<void(const TSoundFrame&)> SoundFrameSink;

void UpdateSound();
// After a restart or a quick load: the next frame announces nothing of the
// state put in place (no gore, notice or landing of the saved game).
void SoundLevelChanged();

// The data pack's file of an effect (AppDir-based, as start-up names files).
std::string SoundFilePath(const std::string& name);

// Drops the device and the loaded effects (tests, before the next start).
void ResetSound();
