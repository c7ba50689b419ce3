/*
 * Interval arithmetic on lists of spans, built from forward passes. Normalize sorts its input; the
 * merging and two-list functions instead rely on order already being there, and the lists they
 * build keep it. Subtract and IsSubset resume in the second list where the previous span left off.
 */
#include "content/x_spans.h"

#include <algorithm>

namespace tw::content {

void Normalize(Spans& spans) {
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
  std::size_t kept = 0;
  // Compacts in place: kept never exceeds the number of spans read, so no unread span is
  // overwritten. {0,2}, {1,5}, {5,6} become {0,6}.
  for (const Span& span : spans) {
    if (kept > 0 && span.lo <= spans[kept - 1].hi) {
      spans[kept - 1].hi = std::max(spans[kept - 1].hi, span.hi);
    } else {
      spans[kept++] = span;
    }
  }
  spans.resize(kept);
}

void AppendSorted(Spans& spans, const Span& span) {
  if (!spans.empty() && span.lo <= spans.back().hi) {
    spans.back().hi = std::max(spans.back().hi, span.hi);
  } else {
    spans.push_back(span);
  }
}

void Subtract(const Spans& set, const Spans& blocked, Spans& result) {
  result.clear();
  std::size_t b = 0;
  // piece is a copy, cut down from the left. Piece {0,10} with blocked {2,3}, {5,12} yields {0,2}
  // and {3,5}; piece.lo is then 12, so no tail remains.
  for (Span piece : set) {
    while (b < blocked.size() && blocked[b].hi < piece.lo) ++b;
    for (std::size_t k = b; k < blocked.size() && blocked[k].lo <= piece.hi; ++k) {
      if (blocked[k].lo > piece.lo) result.push_back({piece.lo, blocked[k].lo});
      piece.lo = std::max(piece.lo, blocked[k].hi);
    }
    if (piece.lo < piece.hi) result.push_back(piece);
  }
}

Spans Subtract(const Spans& set, const Spans& blocked) {
  Spans result;
  Subtract(set, blocked, result);
  return result;
}

void Dilate(Spans& set, double reach, double lo, double hi) {
  // Growing every span by the same amount keeps them sorted; only neighbours can meet.
  std::size_t kept = 0;
  for (const Span& span : set) {
    const Span grown{std::max(span.lo - reach, lo), std::min(span.hi + reach, hi)};
    if (kept > 0 && grown.lo <= set[kept - 1].hi) {
      set[kept - 1].hi = std::max(set[kept - 1].hi, grown.hi);
    } else {
      set[kept++] = grown;
    }
  }
  set.resize(kept);
}

void Intersect(const Spans& a, const Spans& b, Spans& result) {
  result.clear();
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const double lo = std::max(a[i].lo, b[j].lo), hi = std::min(a[i].hi, b[j].hi);
    if (lo < hi) result.push_back({lo, hi});
    (a[i].hi < b[j].hi ? i : j) += 1;
  }
}

bool IsSubset(const Spans& inner, const Spans& outer) {
  std::size_t o = 0;
  for (const Span& span : inner) {
    while (o < outer.size() && outer[o].hi < span.hi) ++o;
    // Only the first outer span ending at or after span.hi is tried, so outer must be joined:
    // {0,1}, {1,2} would not hold {0,2}.
    if (o == outer.size() || outer[o].lo > span.lo) return false;
  }
  return true;
}

double Width(const Spans& spans) {
  double width = 0;
  for (const Span& span : spans) width += span.hi - span.lo;
  return width;
}

}  // namespace tw::content
