#pragma once
// The colours of the whole UI, in one place: panels, texts and the looks of buttons. Every text
// is drawn on one of the backdrops here (or, over the world, with a dark outline), and the pairs
// keep to the contrast that a phone's screen in daylight needs (the palette's test checks them).
#include "platform/engine.h"

namespace tw::scenes {

// Backdrops.
inline constexpr Color kPanelColor{0.09f, 0.11f, 0.20f, 1};      // a panel or window
inline constexpr Color kInsetColor{0.14f, 0.17f, 0.29f, 1};      // a page inside a window
inline constexpr Color kTileColor{0.21f, 0.25f, 0.40f, 1};       // a shop tile, a list row
inline constexpr Color kDimmedWorld{0.02f, 0.03f, 0.07f, 0.6f};  // behind a panel, over the world
inline constexpr Color kPlateColor{0.05f, 0.07f, 0.14f, 0.85f};  // a HUD counter's plate

// Texts.
inline constexpr Color kTextColor{1, 1, 1, 1};
inline constexpr Color kMutedTextColor{0.74f, 0.78f, 0.88f, 1};
inline constexpr Color kDiamondColor{0.35f, 0.95f, 0.95f, 1};  // diamond counts and prices
inline constexpr Color kGoldColor{0.98f, 0.78f, 0.20f, 1};     // titles of rewards, best score
inline constexpr Color kShortColor{1, 0.55f, 0.55f, 1};        // a price the balance cannot pay

// A button's four looks and its label's colours (see Button).
struct ButtonStyle {
  Color normal, pressed, disabled, selected;
  Color text, disabledText, selectedText;
};

inline constexpr Color kDisabledFace{0.22f, 0.24f, 0.30f, 1};
inline constexpr Color kDisabledInk{0.70f, 0.72f, 0.78f, 1};
inline constexpr Color kDarkInk{0.08f, 0.09f, 0.16f, 1};

// White-lettered buttons, darker when pressed; selected, they turn gold with dark letters.
constexpr ButtonStyle WhiteLettered(Color face) {
  return {face,          {face.r * 0.75f, face.g * 0.75f, face.b * 0.75f, 1},
          kDisabledFace, kGoldColor,
          kTextColor,    kDisabledInk,
          kDarkInk};
}

inline constexpr ButtonStyle kGoButton = WhiteLettered({0.09f, 0.52f, 0.27f, 1});      // play, buy
inline constexpr ButtonStyle kBlueButton = WhiteLettered({0.13f, 0.40f, 0.80f, 1});    // the rest
inline constexpr ButtonStyle kQuietButton = WhiteLettered({0.33f, 0.35f, 0.43f, 1});   // close
inline constexpr ButtonStyle kPurpleButton = WhiteLettered({0.45f, 0.22f, 0.80f, 1});  // power-ups
inline constexpr ButtonStyle kLinkButton = WhiteLettered({0.70f, 0.19f, 0.47f, 1});    // our pages
inline constexpr ButtonStyle kGiftButton = WhiteLettered({0.75f, 0.33f, 0.04f, 1});    // free gift
inline constexpr ButtonStyle kTileButton = WhiteLettered(kTileColor);                  // shop tiles
// Ads and rewards: gold with dark letters, white ones would not read on it.
inline constexpr ButtonStyle kAdButton{kGoldColor,    {0.80f, 0.62f, 0.14f, 1},
                                       kDisabledFace, {1, 0.92f, 0.55f, 1},
                                       kDarkInk,      kDisabledInk,
                                       kDarkInk};

// A price the balance cannot pay: a dim face, the letters in the warning colour.
inline constexpr ButtonStyle kShortButton{
    kDisabledFace, {0.17f, 0.18f, 0.23f, 1}, kDisabledFace, kGoldColor, kShortColor, kDisabledInk,
    kDarkInk};

void ApplyStyle(Button& button, const ButtonStyle& style);

}  // namespace tw::scenes
