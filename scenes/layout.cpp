/*
 * Works out smaller boxes from a parent's rectangle and returns them as new values, leaving the
 * parent unchanged. Row and column splits all go through Split, which gets the part lengths from
 * Lengths and lays them end to end. Fixed sizes are never shrunk, so parts too big for the box run
 * past its far edge.
 */
#include "scenes/layout.h"

#include <algorithm>

namespace tw::scenes {

namespace {

// Lengths of parts along a side of `total`: fixed ones as given, kRest ones sharing the rest.
std::vector<float> Lengths(float total, const std::vector<float>& sizes, float gap) {
  float fixed = 0;
  int rests = 0;
  for (float size : sizes) {
    // kRest is 0, so adding it leaves the fixed sum unchanged.
    fixed += size;
    if (size == kRest) ++rests;
  }
  // Gaps lie only between parts; an empty list is tested because its unsigned size minus one would
  // wrap. For 1000 with sizes 260, 260, kRest, 320 and gap 20, room is 1000 - 840 - 60 = 100.
  float room = total - fixed - gap * static_cast<float>(sizes.size() > 0 ? sizes.size() - 1 : 0);
  float share = rests > 0 ? std::max(0.0f, room) / static_cast<float>(rests) : 0;
  std::vector<float> lengths;
  for (float size : sizes) lengths.push_back(size == kRest ? share : size);
  return lengths;
}

}  // namespace

Box Box::Inset(float x, float y) const {
  return Rect{rect_.x + x, rect_.y + y, std::max(0.0f, rect_.w - 2 * x),
              std::max(0.0f, rect_.h - 2 * y)};
}

Box Box::Centered(float width, float height) const {
  return Rect{rect_.x + (rect_.w - width) / 2, rect_.y + (rect_.h - height) / 2, width, height};
}

std::vector<Box> Box::Rows(std::initializer_list<float> heights, float gap) const {
  return Split(false, heights, gap);
}
std::vector<Box> Box::Columns(std::initializer_list<float> widths, float gap) const {
  return Split(true, widths, gap);
}
std::vector<Box> Box::Rows(int count, float gap) const {
  return Split(false, std::vector<float>(static_cast<size_t>(count), kRest), gap);
}
std::vector<Box> Box::Columns(int count, float gap) const {
  return Split(true, std::vector<float>(static_cast<size_t>(count), kRest), gap);
}

std::vector<Box> Box::Split(bool across, const std::vector<float>& sizes, float gap) const {
  std::vector<Box> parts;
  float at = across ? rect_.x : rect_.y;
  for (float length : Lengths(across ? rect_.w : rect_.h, sizes, gap)) {
    parts.push_back(across ? Rect{at, rect_.y, length, rect_.h}
                           : Rect{rect_.x, at, rect_.w, length});
    at += length + gap;
  }
  return parts;
}

// Index 5 with 3 columns gives column 2, row 1; the box's height sets no limit on rows.
Box Box::Cell(int index, int columns, float rowHeight, float gap) const {
  float w = (rect_.w - gap * static_cast<float>(columns - 1)) / static_cast<float>(columns);
  int column = index % columns, row = index / columns;
  return Rect{rect_.x + static_cast<float>(column) * (w + gap),
              rect_.y + static_cast<float>(row) * (rowHeight + gap), w, rowHeight};
}

}  // namespace tw::scenes
