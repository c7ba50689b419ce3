#pragma once
// Sets of x across the road, as sorted lists of disjoint intervals: what the passability proof
// sweeps along the tile (the x's that still lead to its end, the x's a box blocks).
#include <vector>

namespace tw::content {

struct Span {
  double lo = 0, hi = 0;
};
using Spans = std::vector<Span>;  // sorted by lo, disjoint

// Sorts the spans and joins those that overlap or touch.
void Normalize(Spans& spans);
// Appends a span to spans that are already sorted by lo and may overlap it (the last one only).
void AppendSorted(Spans& spans, const Span& span);
// `set` without `blocked`, into `result` (which may not be either of them).
void Subtract(const Spans& set, const Spans& blocked, Spans& result);
Spans Subtract(const Spans& set, const Spans& blocked);
// Every x within `reach` of the set and within [lo, hi], in place.
void Dilate(Spans& set, double reach, double lo, double hi);
// The x's in both, into `result` (which may not be either of them).
void Intersect(const Spans& a, const Spans& b, Spans& result);
bool IsSubset(const Spans& inner, const Spans& outer);
double Width(const Spans& spans);

}  // namespace tw::content
