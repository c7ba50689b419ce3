// The UI font's atlas kept between starts loads as the same atlas a fresh build makes, and a
// kept file that is damaged, cut short, made from something else or not one at all is refused,
// made afresh and replaced.
#include "platform/desktop/kept_font_atlas.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/desktop/font.h"
#include "platform/desktop/kept_files.h"
#include "platform/desktop/ui_glyphs.h"
#include "tests/param_names.h"
#include "tests/platform/store_test_support.h"

namespace tw::desktop {
namespace {

namespace fs = std::filesystem;

// Drives LoadOrBuild against a folder in a fresh temporary directory and reads wasKept to learn
// whether the atlas was loaded or rasterised. A typical test calls it once to fill the folder,
// compares or disturbs what is on disk, then calls it again with a second ImFontAtlas. The two
// calls share no atlas, so whatever the second one takes over must have come through the folder.
// Both use the same settings from here, for the key and for the rasterising alike, so that a
// difference in outcome comes from the files.
ImFontConfig UiFontConfig() {
  ImFontConfig config;
  config.OversampleH = 1;
  config.SizePixels = 40;
  config.GlyphRanges = kUiGlyphRanges;
  return config;
}

// As the window does: the kept atlas, or the font rasterised and then kept.
ImFont* LoadOrBuild(const fs::path& folder, const std::string& fontFile, ImFontAtlas& atlas,
                    bool* wasKept = nullptr) {
  ImFontConfig config = UiFontConfig();
  // The key is taken while the atlas still has no font added, and the same string serves the
  // lookup and the keeping.
  const std::string key = FontAtlasKey(fontFile, config, atlas);
  ImFont* font = LoadKeptFontAtlas(folder, key, atlas);
  // Set before the early return, so that the caller hears of both outcomes.
  if (wasKept) *wasKept = font != nullptr;
  if (font) return font;
  font = atlas.AddFontFromFileTTF(fontFile.c_str(), config.SizePixels, &config, config.GlyphRanges);
  // Glyphs and texture exist only after Build, so keeping comes last. What KeepFontAtlas achieves
  // does not affect the returned font.
  if (font && atlas.Build()) KeepFontAtlas(folder, key, atlas, *font);
  return font;
}

// With the error code, a folder that cannot be opened gives an empty list instead of an exception.
std::vector<fs::path> KeptFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) files.push_back(entry.path());
  return files;
}

TEST(KeptFontAtlasTest, TheKeptAtlasIsTheOneAFreshBuildMakes) {
  testing::TempDir dir;
  const std::string fontFile = FindDefaultFontFile();
  ImFontAtlas built;
  ImFont* fresh = LoadOrBuild(dir.path(), fontFile, built);
  ASSERT_TRUE(fresh);
  ASSERT_EQ(KeptFiles(dir.path()).size(), 1u);

  ImFontAtlas loaded;
  bool wasKept = false;
  ImFont* kept = LoadOrBuild(dir.path(), fontFile, loaded, &wasKept);
  ASSERT_TRUE(kept);
  // Without this check a silent rebuild would satisfy every comparison below.
  ASSERT_TRUE(wasKept);
  EXPECT_TRUE(loaded.IsBuilt());

  // The sizes must match before the memcmp, which reads width times height bytes, one per texel,
  // from both textures.
  ASSERT_EQ(loaded.TexWidth, built.TexWidth);
  ASSERT_EQ(loaded.TexHeight, built.TexHeight);
  EXPECT_EQ(std::memcmp(loaded.TexPixelsAlpha8, built.TexPixelsAlpha8,
                        static_cast<size_t>(built.TexWidth) * built.TexHeight),
            0);
  EXPECT_EQ(loaded.TexUvWhitePixel.x, built.TexUvWhitePixel.x);
  EXPECT_EQ(loaded.TexUvWhitePixel.y, built.TexUvWhitePixel.y);
  EXPECT_EQ(std::memcmp(loaded.TexUvLines, built.TexUvLines, sizeof built.TexUvLines), 0);

  EXPECT_EQ(kept->FontSize, fresh->FontSize);
  EXPECT_EQ(kept->Ascent, fresh->Ascent);
  EXPECT_EQ(kept->Descent, fresh->Descent);
  EXPECT_EQ(kept->FallbackChar, fresh->FallbackChar);
  EXPECT_EQ(kept->EllipsisChar, fresh->EllipsisChar);
  // As with the texture, equal counts keep the memcmp inside both glyph arrays.
  ASSERT_EQ(kept->Glyphs.Size, fresh->Glyphs.Size);
  EXPECT_EQ(std::memcmp(kept->Glyphs.Data, fresh->Glyphs.Data,
                        sizeof(ImFontGlyph) * static_cast<size_t>(fresh->Glyphs.Size)),
            0);
  // Text is laid out the same: the lookup tables were rebuilt from the kept glyphs.
  for (const char* text : {"TARNWICK", "roll on, forever\t\u25C6 100", "\u2192 \u2605 ?"}) {
    EXPECT_EQ(kept->CalcTextSizeA(40, 1e9f, 0, text).x, fresh->CalcTextSizeA(40, 1e9f, 0, text).x)
        << text;
    // The cast stops sign extension where char is signed: a byte 0xE2 stays 0x00E2 and does not
    // become 0xFFE2 in a 16-bit ImWchar.
    ImWchar c = static_cast<unsigned char>(text[0]);
    // The fonts hold their glyphs in separate arrays, so positions are compared, not pointers.
    EXPECT_EQ(kept->FindGlyph(c) - kept->Glyphs.Data, fresh->FindGlyph(c) - fresh->Glyphs.Data);
  }
}

struct SpoiledCase {
  std::string name;
  // Changes the kept file in place, under the same path.
  std::function<void(const fs::path& file)> spoil;
};

class SpoiledKeptAtlasTest : public ::testing::TestWithParam<SpoiledCase> {};

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void Write(const fs::path& file, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // anyone reads it back.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_P(SpoiledKeptAtlasTest, IsMadeAfreshAndReplaced) {
  testing::TempDir dir;
  const std::string fontFile = FindDefaultFontFile();
  {
    ImFontAtlas first;
    ASSERT_TRUE(LoadOrBuild(dir.path(), fontFile, first));
  }
  const std::vector<fs::path> files = KeptFiles(dir.path());
  ASSERT_EQ(files.size(), 1u);
  const std::string good = Contents(files[0]);
  GetParam().spoil(files[0]);

  ImFontAtlas again;
  // Starts as the wrong answer, so the check below passes only if LoadOrBuild sets it.
  bool wasKept = true;
  ASSERT_TRUE(LoadOrBuild(dir.path(), fontFile, again, &wasKept));
  EXPECT_FALSE(wasKept) << "a spoiled file was taken";
  EXPECT_TRUE(again.IsBuilt());
  // Equal bytes also require that building and keeping the same font twice gives an identical
  // file.
  EXPECT_EQ(Contents(files[0]), good) << "the spoiled file was not replaced";
}

INSTANTIATE_TEST_SUITE_P(
    Files, SpoiledKeptAtlasTest,
    ::testing::Values(SpoiledCase{"cut short",
                                  [](const fs::path& f) {
                                    const std::string bytes = Contents(f);
                                    Write(f, bytes.substr(0, bytes.size() / 2));
                                  }},
                      SpoiledCase{"a changed texel",
                                  [](const fs::path& f) {
                                    std::string bytes = Contents(f);
                                    // The hash fills the last 8 bytes, so this byte lies 92 before
                                    // it, in the hashed part. XOR with a nonzero mask changes the
                                    // byte whatever it held.
                                    bytes[bytes.size() - 100] ^= 0x40;
                                    Write(f, bytes);
                                  }},
                      SpoiledCase{"another font's key",
                                  [](const fs::path& f) {
                                    std::string bytes = Contents(f);
                                    const size_t at = bytes.find(FindDefaultFontFile());
                                    // Flipping the lowest bit keeps the path's length: a 'u'
                                    // (0x75) would become 't' (0x74).
                                    bytes[at + 1] ^= 1;
                                    // Hashed again, as a file made from that font would be.
                                    const uint64_t hash = KeptHash(bytes.data(), bytes.size() - 8);
                                    // With a matching hash in place, only the key can give this
                                    // file away.
                                    std::memcpy(bytes.data() + bytes.size() - 8, &hash, 8);
                                    Write(f, bytes);
                                  }},
                      SpoiledCase{"not an atlas",
                                  [](const fs::path& f) { Write(f, "TWFONT1\nhello"); }},
                      SpoiledCase{"empty", [](const fs::path& f) { Write(f, ""); }}),
    [](const auto& info) { return testing::NameOf(info.param.name); });

TEST(KeptFontAtlasTest, AChangedFontFileIsNotTakenFromTheKeptAtlas) {
  testing::TempDir dir;
  const fs::path font = dir / "font.ttf";
  // A private copy, because the test changes the font file's modification time.
  fs::copy_file(FindDefaultFontFile(), font);
  const fs::path folder = dir / "kept";
  {
    ImFontAtlas first;
    ASSERT_TRUE(LoadOrBuild(folder, font.string(), first));
  }
  // Path and contents stay the same, so the time alone must change the key. Five seconds is a step
  // that even file systems with coarse timestamps record.
  fs::last_write_time(font, fs::last_write_time(font) + std::chrono::seconds(5));
  ImFontAtlas again;
  bool wasKept = true;
  ASSERT_TRUE(LoadOrBuild(folder, font.string(), again, &wasKept));
  EXPECT_FALSE(wasKept);
}

TEST(KeptFontAtlasTest, AFolderThatCannotBeWrittenMeansMakingTheAtlasEachTime) {
  testing::TempDir dir;
  Write(dir / "file", "not a folder");
  // The parent is a regular file, so no folder can be created here.
  const fs::path folder = dir / "file" / "fonts";
  // The second round shows that the first left nothing behind to load.
  for (int start = 0; start < 2; ++start) {
    ImFontAtlas atlas;
    bool wasKept = true;
    ASSERT_TRUE(LoadOrBuild(folder, FindDefaultFontFile(), atlas, &wasKept));
    EXPECT_FALSE(wasKept);
    EXPECT_TRUE(atlas.IsBuilt());
  }
}

}  // namespace
}  // namespace tw::desktop
