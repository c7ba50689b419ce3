/*
 * Saves a built ImGui font atlas to a file and restores it without rasterising. FontAtlasKey
 * gathers what shapes the atlas into a string of bytes; its hash names the file and the whole key
 * is stored inside, so two keys with the same hash are still told apart. KeepFontAtlas writes the
 * fields in the order in which Parse reads them, so a change to one needs the same change in the
 * other, and a new magic to turn old files away. LoadKeptFontAtlas touches the atlas only once
 * Parse has accepted the whole file.
 */
#include "platform/desktop/kept_font_atlas.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/desktop/kept_files.h"

namespace tw::desktop {

namespace fs = std::filesystem;

namespace {

// A kept atlas' file: the magic, the key after its length, the atlas, and a hash of all before.
// The atlas is written as this build of ImGui lays its parts out in memory; the key names the
// version and the sizes, so another build's file never matches.
constexpr char kMagic[8] = {'T', 'W', 'F', 'O', 'N', 'T', '1', '\n'};
constexpr int kLargestSide = 8192;              // texels; ImGui's atlases are far smaller
constexpr uintmax_t kMaxFileBytes = 64u << 20;  // above the largest side's square
// One entry for each line width from 0 to the maximum, the length of ImGui's own TexUvLines, which
// is copied whole.
constexpr int kLines = IM_DRAWLIST_TEX_LINES_WIDTH_MAX + 1;

// Appends the value's bytes as they lie in memory, so it suits only plain types that hold no
// pointers.
template <class T>
void Put(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Reads the file's parts in order; any read past the end fails all later ones.
class Reader {
 public:
  // Keeps a reference, so `bytes` must outlive the reader.
  Reader(const std::string& bytes, size_t end) : bytes_(bytes), end_(end) {}
  bool Take(void* out, size_t size) {
    // at_ never passes end_, so this subtraction cannot wrap, whereas at_ + size could overflow
    // for a huge size.
    if (!ok_ || end_ - at_ < size) return ok_ = false;
    std::memcpy(out, bytes_.data() + at_, size);
    at_ += size;
    return true;
  }
  template <class T>
  bool Take(T* value) {
    return Take(value, sizeof *value);
  }
  bool AtEnd() const { return ok_ && at_ == end_; }

 private:
  const std::string& bytes_;
  size_t end_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Holds the parsed values until all checks have passed, so that a file rejected halfway leaves the
// caller's atlas alone.
struct KeptAtlas {
  int width = 0, height = 0;
  ImVec2 uvScale, uvWhitePixel;
  ImVec4 uvLines[kLines];
  float fontSize = 0, ascent = 0, descent = 0;
  ImWchar fallbackChar = 0, ellipsisChar = 0, dotChar = 0;
  ImVector<ImFontGlyph> glyphs;
  std::string alpha;
};

std::optional<KeptAtlas> Parse(const std::string& bytes, const std::string& key) {
  uint64_t hash = 0;
  // Also keeps the subtraction below from wrapping on a very short file.
  if (bytes.size() < sizeof kMagic + sizeof hash) return std::nullopt;
  const size_t hashed = bytes.size() - sizeof hash;
  std::memcpy(&hash, bytes.data() + hashed, sizeof hash);
  if (hash != KeptHash(bytes.data(), hashed)) return std::nullopt;  // cut short or damaged

  // Ends before the trailing hash, so AtEnd means that the pixels finish exactly where the hash
  // begins.
  Reader in(bytes, hashed);
  char magic[sizeof kMagic];
  uint32_t keyLength = 0;
  // The length must equal the expected key's before a string of that length is allocated.
  if (!in.Take(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
      !in.Take(&keyLength) || keyLength != key.size())
    return std::nullopt;
  std::string keptKey(keyLength, '\0');
  if (!in.Take(keptKey.data(), keyLength) || keptKey != key) return std::nullopt;

  KeptAtlas a;
  uint32_t glyphCount = 0;
  if (!in.Take(&a.width) || !in.Take(&a.height) || !in.Take(&a.uvScale) ||
      !in.Take(&a.uvWhitePixel) || !in.Take(a.uvLines, sizeof a.uvLines) || !in.Take(&a.fontSize) ||
      !in.Take(&a.ascent) || !in.Take(&a.descent) || !in.Take(&a.fallbackChar) ||
      !in.Take(&a.ellipsisChar) || !in.Take(&a.dotChar) || !in.Take(&glyphCount))
    return std::nullopt;
  // Bounds the two resizes below, which take their sizes from the file. ImGui's lookup table holds
  // 16-bit glyph indices, with 0xFFFF for none, so the count must stay below that.
  if (a.width <= 0 || a.height <= 0 || a.width > kLargestSide || a.height > kLargestSide ||
      glyphCount == 0 || glyphCount >= 0xFFFF)
    return std::nullopt;
  a.glyphs.resize(static_cast<int>(glyphCount));
  a.alpha.resize(static_cast<size_t>(a.width) * a.height);
  if (!in.Take(a.glyphs.Data, glyphCount * sizeof(ImFontGlyph)) ||
      !in.Take(a.alpha.data(), a.alpha.size()) || !in.AtEnd())
    return std::nullopt;
  // BuildLookupTable sizes its table by the largest codepoint, so an out-of-range one must not
  // reach it.
  for (const ImFontGlyph& glyph : a.glyphs)
    if (glyph.Codepoint > IM_UNICODE_CODEPOINT_MAX) return std::nullopt;
  return a;
}

fs::path FileFor(const fs::path& folder, const std::string& key) {
  char name[32];
  // 16 hex digits and ".atlas" take 22 characters and the terminator, which fit in 32.
  std::snprintf(name, sizeof name, "%016llx.atlas",
                static_cast<unsigned long long>(KeptHash(key.data(), key.size())));
  return folder / name;
}

}  // namespace

fs::path FontAtlasFolder() { return KeptFilesFolder("fonts"); }

std::string FontAtlasKey(const std::string& fontFile, const ImFontConfig& config,
                         const ImFontAtlas& atlas) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(fontFile, ec);
  // An empty key makes both LoadKeptFontAtlas and KeepFontAtlas do nothing.
  if (ec) return {};
  // Size and time stand for the font's contents, which are not read here.
  const auto changed = fs::last_write_time(fontFile, ec).time_since_epoch().count();
  if (ec) return {};
  std::string key = "imgui " IMGUI_VERSION "\n";
  Put(key, static_cast<uint32_t>(sizeof(ImFontGlyph)));
  Put(key, static_cast<uint32_t>(sizeof(ImWchar)));
  key += fontFile + '\n';
  Put(key, size);
  Put(key, changed);
  // The settings go in one by one because the whole struct also holds pointers, which differ from
  // run to run. A new setting that alters the atlas must be added here, or an outdated file would
  // match.
  Put(key, config.SizePixels);
  Put(key, config.OversampleH);
  Put(key, config.OversampleV);
  Put(key, config.PixelSnapH);
  Put(key, config.GlyphExtraSpacing);
  Put(key, config.GlyphOffset);
  Put(key, config.GlyphMinAdvanceX);
  Put(key, config.GlyphMaxAdvanceX);
  Put(key, config.RasterizerMultiply);
  Put(key, config.FontBuilderFlags);
  Put(key, config.FontNo);
  Put(key, config.EllipsisChar);
  // Ranges end at a zero, which the line after the loop writes as well, so the list cannot run
  // into the fields that follow. Null ranges leave just that zero.
  for (const ImWchar* range = config.GlyphRanges; range && *range; ++range) Put(key, *range);
  Put(key, ImWchar(0));
  Put(key, atlas.Flags);
  Put(key, atlas.TexDesiredWidth);
  Put(key, atlas.TexGlyphPadding);
  return key;
}

ImFont* LoadKeptFontAtlas(const fs::path& folder, const std::string& key, ImFontAtlas& atlas) {
  // The file describes a single font, so it can only fill an atlas that has none.
  if (folder.empty() || key.empty() || !atlas.Fonts.empty()) return nullptr;
  std::optional<std::string> bytes = ReadKeptFile(FileFor(folder, key), kMaxFileBytes);
  if (!bytes) return nullptr;
  std::optional<KeptAtlas> kept = Parse(*bytes, key);
  if (!kept) return nullptr;

  // Made with ImGui's allocator because the atlas owns the font and frees it that way; the same
  // holds for the pixels below.
  ImFont* font = IM_NEW(ImFont)();
  font->ContainerAtlas = &atlas;
  font->FontSize = kept->fontSize;
  font->Ascent = kept->ascent;
  font->Descent = kept->descent;
  font->Glyphs.swap(kept->glyphs);
  font->FallbackChar = kept->fallbackChar;
  font->EllipsisChar = kept->ellipsisChar;
  font->DotChar = kept->dotChar;
  // Must follow the fields above: it indexes Glyphs by codepoint and looks up the fallback glyph.
  font->BuildLookupTable();  // as the atlas' build ends
  atlas.Fonts.push_back(font);

  // Frees pixels the atlas may already hold before the pointer is replaced.
  atlas.ClearTexData();
  atlas.TexPixelsAlpha8 = static_cast<unsigned char*>(IM_ALLOC(kept->alpha.size()));
  std::memcpy(atlas.TexPixelsAlpha8, kept->alpha.data(), kept->alpha.size());
  atlas.TexWidth = kept->width;
  atlas.TexHeight = kept->height;
  atlas.TexUvScale = kept->uvScale;
  atlas.TexUvWhitePixel = kept->uvWhitePixel;
  std::memcpy(atlas.TexUvLines, kept->uvLines, sizeof kept->uvLines);
  // ImGui's IsBuilt looks at this flag as well as at the font list.
  atlas.TexReady = true;
  return font;
}

void KeepFontAtlas(const fs::path& folder, const std::string& key, const ImFontAtlas& atlas,
                   const ImFont& font) {
  // The alpha pixels must still be in memory, so this has to run before the atlas' texture data is
  // cleared.
  if (folder.empty() || key.empty() || !atlas.TexPixelsAlpha8 || atlas.Fonts.Size != 1) return;
  std::string bytes(kMagic, sizeof kMagic);
  Put(bytes, static_cast<uint32_t>(key.size()));
  bytes += key;
  Put(bytes, atlas.TexWidth);
  Put(bytes, atlas.TexHeight);
  Put(bytes, atlas.TexUvScale);
  Put(bytes, atlas.TexUvWhitePixel);
  bytes.append(reinterpret_cast<const char*>(atlas.TexUvLines), sizeof atlas.TexUvLines);
  Put(bytes, font.FontSize);
  Put(bytes, font.Ascent);
  Put(bytes, font.Descent);
  Put(bytes, font.FallbackChar);
  Put(bytes, font.EllipsisChar);
  Put(bytes, font.DotChar);
  Put(bytes, static_cast<uint32_t>(font.Glyphs.Size));
  bytes.append(reinterpret_cast<const char*>(font.Glyphs.Data),
               static_cast<size_t>(font.Glyphs.Size) * sizeof(ImFontGlyph));
  bytes.append(reinterpret_cast<const char*>(atlas.TexPixelsAlpha8),
               static_cast<size_t>(atlas.TexWidth) * atlas.TexHeight);
  // The hash is worked out before Put appends it, so it covers exactly the bytes ahead of it, as
  // Parse expects.
  Put(bytes, KeptHash(bytes.data(), bytes.size()));
  WriteKeptFile(FileFor(folder, key), bytes);
}

}  // namespace tw::desktop
