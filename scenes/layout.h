#pragma once
// Rows and columns on the reference canvas. A panel is laid out from its own box down: split it
// into rows, a row into columns, and place each widget in its cell, so that a panel's layout
// sits in one place and reads as its rows, and moving the panel moves everything in it.
#include <initializer_list>
#include <vector>

#include "platform/engine/widgets.h"

namespace tw::scenes {

// In Rows and Columns: a part that takes an equal share of the room the fixed parts leave.
inline constexpr float kRest = 0;

// The least height and width of anything a finger presses: 44 CSS pixels on a phone 360 pixels
// wide, which shows the canvas at a third of its size. Letters are at least 36 (12 pixels there).
inline constexpr float kThumb = 132;

class Box {
 public:
  constexpr Box(Rect rect) : rect_(rect) {}  // NOLINT: a box is a rect that can be split
  constexpr operator Rect() const { return rect_; }
  constexpr const Rect& rect() const { return rect_; }

  // Smaller by `x` on the left and right and `y` at the top and bottom.
  Box Inset(float x, float y) const;
  Box Inset(float all) const { return Inset(all, all); }
  // A box of the given size, centred in this one.
  Box Centered(float width, float height) const;
  // Splits top to bottom (left to right) into parts of the given sizes with `gap` between them;
  // parts of size kRest share what the others leave.
  std::vector<Box> Rows(std::initializer_list<float> heights, float gap = 0) const;
  std::vector<Box> Columns(std::initializer_list<float> widths, float gap = 0) const;
  // `count` equal rows (columns).
  std::vector<Box> Rows(int count, float gap = 0) const;
  std::vector<Box> Columns(int count, float gap = 0) const;
  // Cell `index` of a grid of `columns`, filled row by row, each row `rowHeight` tall.
  Box Cell(int index, int columns, float rowHeight, float gap = 0) const;

 private:
  std::vector<Box> Split(bool across, const std::vector<float>& sizes, float gap) const;
  Rect rect_;
};

}  // namespace tw::scenes
