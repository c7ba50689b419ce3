#pragma once
// The UI font's atlas kept between starts. Rasterising the font's glyphs is the largest part of
// the UI's set-up; the atlas it makes (its pixels and each glyph's place and metrics) loads from
// a file in a fraction of that. The file holds what the atlas was made from: the font file's
// path, size and time, the pixel size, the glyph ranges, the atlas' settings and ImGui's
// version. Anything changed, a file cut short or damaged, or one from elsewhere is made afresh
// and replaced.
#include <imgui.h>

#include <filesystem>
#include <string>

namespace tw::desktop {

// $XDG_CACHE_HOME/tarnwick/fonts, or ~/.cache/tarnwick/fonts; empty when neither is set.
std::filesystem::path FontAtlasFolder();

// What decides the atlas of `fontFile` added with `config` (its size, oversampling and glyph
// ranges) to an atlas with `atlas`'s settings; empty when the font file cannot be looked at.
std::string FontAtlasKey(const std::string& fontFile, const ImFontConfig& config,
                         const ImFontAtlas& atlas);

// The font, added to `atlas` (which holds no font yet) and built, from `folder`'s file for
// `key`; nullptr, leaving `atlas` as it was, when there is none that matches.
ImFont* LoadKeptFontAtlas(const std::filesystem::path& folder, const std::string& key,
                          ImFontAtlas& atlas);

// Keeps the built `atlas`, whose one font is `font`, in `folder` for `key`.
void KeepFontAtlas(const std::filesystem::path& folder, const std::string& key,
                   const ImFontAtlas& atlas, const ImFont& font);

}  // namespace tw::desktop
