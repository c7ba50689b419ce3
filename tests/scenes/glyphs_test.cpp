// Every text of both scenes is written in characters the UI's font holds: a character outside
// them would be drawn as a question mark, and the browser's font does not even have it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/desktop/ui_glyphs.h"
#include "platform/engine/widgets.h"
#include "tests/scenes/each_scene.h"

namespace tw::scenes {
namespace {

// The code points of UTF-8 text; a broken sequence reads as U+FFFD, which no font range holds.
std::vector<char32_t> CodePoints(const std::string& text) {
  std::vector<char32_t> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80         ? 1
                 : (lead >> 5) == 6  ? 2
                 : (lead >> 4) == 14 ? 3
                 : (lead >> 3) == 30 ? 4
                                     : 0;
    if (length == 0 || i + length > text.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) point = (point << 6) | (text[i + k] & 0x3F);
    out.push_back(point);
    i += length;
  }
  return out;
}

TEST(GlyphsTest, CodePointsReadUtf8) {
  EXPECT_EQ(CodePoints("A\u25C6 \u2713"), (std::vector<char32_t>{'A', 0x25C6, ' ', 0x2713}));
  EXPECT_EQ(CodePoints("\xE2\x9C"), (std::vector<char32_t>{0xFFFD, 0xFFFD}));
}

class SceneGlyphsTest : public testing::EachSceneTest {};

TEST_P(SceneGlyphsTest, EveryTextIsInTheFont) {
  LoadTheScene();
  engine_.Frame(0.01f);  // texts that the first frame writes (counters, countdowns)
  int texts = 0;
  for (const auto& object : engine_.objects()) {
    std::vector<std::string> written;
    if (auto* t = object->GetComponent<Text>()) written.push_back(t->text);
    if (auto* b = object->GetComponent<Button>()) written.push_back(b->label);
    if (auto* t = object->GetComponent<Toggle>()) written.push_back(t->label);
    if (auto* i = object->GetComponent<Image>()) written.push_back(i->glyph);
    for (const std::string& text : written) {
      ++texts;
      for (char32_t point : CodePoints(text))
        EXPECT_TRUE(desktop::IsUiGlyph(point) || point == '\n')
            << object->name << ": \"" << text << "\" has U+" << std::hex
            << static_cast<unsigned>(point) << ", which the font's ranges leave out";
    }
  }
  EXPECT_GT(texts, 50);  // the walk found the scene's texts
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneGlyphsTest, testing::EveryScene(), testing::SceneName);

}  // namespace
}  // namespace tw::scenes
