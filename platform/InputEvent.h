#pragma once
#include <string>

#include "platform/Vec2.h"

namespace vh::ui {

/// Kinds of input event.
enum class InputType { MouseButton, MouseMotion, Wheel, TouchDown, TouchUp, TouchDrag, Key, Text };

/// Mouse buttons; `mask_of` gives the bit of a button in a button mask.
enum MouseButton : int { kButtonLeft = 1, kButtonMiddle = 2, kButtonRight = 3 };
constexpr int mask_of(int button) { return 1 << (button - 1); }

/// Key codes: printable keys by their lower-case character, the others below.
enum Key : int {
  kKeyUnknown = 0,
  kKeyBackspace = 8,
  kKeyTab = 9,
  kKeyEnter = 13,
  kKeyEscape = 27,
  kKeySpace = 32,
  kKeyDelete = 127,
  kKeyLeft = 0x10000,
  kKeyRight,
  kKeyUp,
  kKeyDown,
  kKeyHome,
  kKeyEnd,
  kKeyPageUp,
  kKeyPageDown,
  kKeyF11,
};

/// Modifier bits of a key event.
enum KeyMod : int { kModShift = 1, kModCtrl = 2, kModAlt = 4 };

/// One input event. Positions are in canvas units (the window maps its
/// pixels); `local` is filled in for the control that receives the event.
struct InputEvent {
  InputType type = InputType::MouseMotion;
  Vec2 pos;
  Vec2 local;
  Vec2 relative;        // motion since the previous event
  int button = 0;       // MouseButton
  bool pressed = false; // MouseButton, Key
  bool double_click = false;
  int button_mask = 0;  // buttons held
  Vec2 wheel;           // steps; y > 0 away from the user (scroll up)
  int finger = 0;       // touch index
  bool emulated = false;  // a mouse event made from the first finger
  int key = kKeyUnknown;
  int mods = 0;
  bool echo = false;
  std::string text;  // Text: UTF-8 characters typed

  bool is_press(int b = kButtonLeft) const { return type == InputType::MouseButton && pressed && button == b; }
  bool is_release(int b = kButtonLeft) const { return type == InputType::MouseButton && !pressed && button == b; }
  bool is_key(int k) const { return type == InputType::Key && pressed && key == k; }
  bool has_position() const { return type != InputType::Key && type != InputType::Text; }
};

}  // namespace vh::ui
