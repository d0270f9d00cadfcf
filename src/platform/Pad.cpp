// What the controller's state means to the game: keys and the look stick.
#include "platform/Pad.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double AxisRange = 32767;

// With a dead zone of 0.25 the edge is 8191.75, so 8192 counts and 8191 does not.
bool Past(int16_t value, double deadZone) { return std::abs(static_cast<double>(value)) > deadZone * AxisRange; }

int32_t Stretched(int16_t value, double deadZone) {
  // The clamp brings -32768 to -32767, so both directions reach the same full range.
  const double v = std::clamp(static_cast<double>(value), -AxisRange, AxisRange);
  const double edge = deadZone * AxisRange;
  if (std::abs(v) <= edge) return 0;
  // Starts from 0 at the edge, so there is no jump on leaving the dead zone. With 0.25, 20000
  // gives (20000 - 8191.75) / 24575.25 * 32767, rounded to 15744.
  const double out = (std::abs(v) - edge) / (AxisRange - edge) * AxisRange;
  return static_cast<int32_t>(std::nearbyint(std::copysign(out, v)));
}
} // namespace

// The axes are tested separately, so a diagonal can hold two keys. The dead zone does not affect
// the triggers.
bool PadHoldsKey(const TPadState& pad, int vk, double deadZone) {
  const int16_t x = pad.Axis(TPadAxis::LeftX), y = pad.Axis(TPadAxis::LeftY);
  const int16_t halfTravel = 16384;
  switch (vk) {
  case VK_W: return (y < 0 && Past(y, deadZone)) || pad.Button(PadUp);
  case VK_S: return (y > 0 && Past(y, deadZone)) || pad.Button(PadDown);
  case VK_A: return (x < 0 && Past(x, deadZone)) || pad.Button(PadLeft);
  case VK_D: return (x > 0 && Past(x, deadZone)) || pad.Button(PadRight);
  case VK_SHIFT: return pad.Axis(TPadAxis::LeftTrigger) > halfTravel || pad.Button(PadLeftStick);
  case VK_LBUTTON: return pad.Axis(TPadAxis::RightTrigger) > halfTravel || pad.Button(PadRightShoulder);
  case VK_SPACE: return pad.Button(PadA);
  case VK_PAUSE: return pad.Button(PadStart);
  default: return false;
  }
}

// These pairs must agree with PadHoldsKey, which reports the same codes while the button stays
// down.
int PadButtonKey(int button) {
  switch (button) {
  case PadA: return VK_SPACE;
  case PadStart: return VK_PAUSE;
  default: return 0;
  }
}

TPoint PadLookAxes(const TPadState& pad, double deadZone) {
  return {Stretched(pad.Axis(TPadAxis::RightX), deadZone), Stretched(pad.Axis(TPadAxis::RightY), deadZone)};
}
