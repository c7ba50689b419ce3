// The window under a virtual display: what a frame shows, and what the player's input does.
#include "platform/desktop/window.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/canvas.h"
#include "platform/desktop/frame_gate.h"
#include "platform/desktop/gl.h"
#include "platform/desktop/scene_renderer.h"
#include "platform/desktop/shaders.h"
#include "platform/engine/engine.h"
#include "platform/engine/lighting.h"
#include "platform/engine/memory_prefs.h"
#include "platform/engine/render.h"
#include "platform/engine/widgets.h"
#include "platform/services.h"
#include "tests/desktop/window_fixture.h"

namespace tw::desktop {
namespace {

// The sky, road and two button colours differ by more than Near's default tolerance, so a single
// sampled pixel tells which of them was drawn there.
constexpr Color kSky{0.20f, 0.40f, 0.80f, 1};
constexpr Color kRoad{0.90f, 0.30f, 0.10f, 1};
constexpr Color kButtonNormal{0.10f, 0.80f, 0.20f, 1};
constexpr Color kButtonDisabled{0.50f, 0.10f, 0.60f, 1};
// Widget rects are in units of the 1080 by 1920 canvas, not pixels. In the 540 by 960 test window
// the scale is 0.5 with no offset, so this button covers pixels 30 to 180 across and 650 to 720
// down.
constexpr Rect kButtonRect{60, 1300, 300, 140};
constexpr Rect kTextRect{140, 100, 800, 160};

// Unlit unless asked otherwise, so that a drawn pixel keeps the material's own colour and can be
// compared with it directly. Each call makes a separate material; a test about sharing has to pass
// the same pointer to several meshes.
MaterialPtr MakeMaterial(Color color, bool lit = false) {
  auto m = std::make_shared<Material>();
  m->color = color;
  m->lit = lit;
  return m;
}

// Compares channel by channel and ignores alpha, since a captured frame has none. The default
// tolerance of three 8-bit steps absorbs rounding: 0.90 is 229.5 of 255, so it can be stored only
// as 229 or 230, half a step away.
bool Near(const Color& a, const Color& b, float tolerance = 3 / 255.0f) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

std::string Describe(const Color& c) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.3f, %.3f, %.3f)", c.r, c.g, c.b);
  return text;
}

// A captured picture: rows from the top down, three bytes to a pixel, with no padding between
// rows. It owns its bytes, so a test can keep several frames and compare them after later draws.
struct Frame {
  std::vector<unsigned char> rgb;
  int width = 0, height = 0;

  Color Pixel(int x, int y) const {
    // There is no bounds check, so callers must keep x and y inside the frame. In a frame 540
    // wide, pixel (38, 685) starts at byte (685 * 540 + 38) * 3 = 1109814.
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
  }
  // At a fraction of the width and height.
  Color At(float fx, float fy) const {
    // Scaling by the size less one makes fraction 1 land on the last row or column: with 960 rows,
    // 1.0 gives row 959, where scaling by the full height would read past the end.
    return Pixel(static_cast<int>(fx * (width - 1)), static_cast<int>(fy * (height - 1)));
  }
  // Pixels inside a screen rect (all of the frame when none) that match a test.
  template <class Test>
  int Count(Test test, std::optional<ScreenRect> area = std::nullopt) const {
    // The area is cut to the frame before looping, so a rect hanging over an edge is fine. Its
    // right and bottom edges are exclusive and fractions are dropped; a rect wholly outside counts
    // 0.
    ScreenRect r = area.value_or(ScreenRect{0, 0, float(width), float(height)});
    int n = 0;
    for (int y = std::max(0, int(r.y0)); y < std::min(height, int(r.y1)); ++y)
      for (int x = std::max(0, int(r.x0)); x < std::min(width, int(r.x1)); ++x)
        if (test(Pixel(x, y))) ++n;
    return n;
  }
};

// Builds small scenes directly in the engine, draws them in the suite's shared window and reads
// the pixels back, or pushes input and looks at what the widgets did. The engine is new for each
// test while the window is not, so anything left in the window or its event queue would reach the
// next test.
class WindowTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // A failed ASSERT in the parent's SetUp returns from that function alone, so without this
    // check the next line would go on with a null window and no engine.
    if (HasFatalFailure()) return;
    window_->PollEvents(*engine_);  // drop whatever the display sent before the test
  }

  // The sky fills the frame even when the scene has no camera, which lets the widget tests use it
  // as a plain background of known colour. The object is returned so that a test can alter its
  // material afterwards.
  GameObject& AddSky(Color color) {
    GameObject& sky = engine_->CreateObject("Sky");
    sky.AddComponent<SkyBox>().material = MakeMaterial(color);
    return sky;
  }
  // The camera stands 3 up and 2 behind the origin and looks along +z. Tests that work out what is
  // in sight count on this place, so moving it changes what their numbers mean.
  GameObject& AddCamera() {
    GameObject& camera = engine_->CreateObject("Camera");
    camera.transform.localPosition = {0, 3, -2};
    camera.AddComponent<Camera>();
    return camera;
  }
  // The position is the mesh's centre and the size its full extent: a box at y -0.5 and 1 high has
  // its top at y 0, the ground the other objects stand on.
  GameObject& AddMesh(const std::string& name, MeshKind mesh, Vec3 position, Vec3 size,
                      MaterialPtr material) {
    GameObject& o = engine_->CreateObject(name);
    o.transform.localPosition = position;
    auto& renderer = o.AddComponent<MeshRenderer>();
    renderer.mesh = mesh;
    renderer.size = size;
    renderer.material = std::move(material);
    return o;
  }
  // The handler adds to the fixture's clicks_. A test with a second button must give that one its
  // own handler and counter, or it could not tell which of the two was pressed.
  Button& AddButton(GameObject* parent = nullptr, Rect rect = kButtonRect) {
    GameObject& o = engine_->CreateObject("PlayButton", parent);
    auto& button = o.AddComponent<Button>();
    button.rect = rect;
    button.label = "PLAY";
    button.normalColor = kButtonNormal;
    button.disabledColor = kButtonDisabled;
    button.onClick = [this] { ++clicks_; };
    return button;
  }
  // The size is in canvas units too: 96 comes out about 48 pixels high in the test window, and the
  // rect covers pixels 70 to 470 across and 50 to 130 down.
  Text& AddText(const std::string& words) {
    auto& text = engine_->CreateObject("Score").AddComponent<Text>();
    text.rect = kTextRect;
    text.text = words;
    text.fontSize = 96;
    return text;
  }
  // The usual run: sky, a long road ahead, the ball on it, a score and a button.
  void BuildRunScene() {
    AddSky(kSky);
    AddCamera();
    // The road runs from z -5 to 125, so it starts behind the camera at z -2 and fills the bottom
    // of the picture. Tests sample near the lower edge and expect the road's colour there.
    AddMesh("Road", MeshKind::Box, {0, -0.5f, 60}, {10, 1, 130}, MakeMaterial(kRoad));
    AddMesh("Ball", MeshKind::Sphere, {0, 0.5f, 3}, {1, 1, 1},
            MakeMaterial({0.9f, 0.9f, 0.9f, 1}, true));
    AddText("SCORE 42");
    AddButton();
  }

  // Draws anew on each call and reads back that frame, so a change made to the scene just before
  // the call is in the picture. It does not advance the engine's time; tests of effects that run
  // out call Frame themselves.
  Frame DrawAndCapture() {
    window_->Draw(*engine_);
    Frame f;
    f.rgb = window_->CaptureRGB(&f.width, &f.height);
    return f;
  }
  // Turns a canvas rect into window pixels with the mapping for the window's present size and no
  // safe area, so the tests sample and click where the widget should be without fixed pixel
  // numbers.
  ScreenRect OnScreen(const Rect& r) const {
    return CanvasMapping::ForWindow(float(window_->pixelWidth()), float(window_->pixelHeight()))
        .ToScreen(r);
  }
  static float CentreX(const ScreenRect& r) { return (r.x0 + r.x1) / 2; }
  static float CentreY(const ScreenRect& r) { return (r.y0 + r.y1) / 2; }

  // Press and release are queued together and handled in one PollEvents, so the click has taken
  // full effect by the time this returns.
  void Click(float x, float y) {
    PushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    PushMouse(SDL_MOUSEBUTTONUP, x, y);
    window_->PollEvents(*engine_);
  }
  // The finger goes from start to end in a single motion event, with no points between. Tests that
  // need several moves push the events themselves.
  void Drag(float x0, float y0, float x1, float y1) {
    PushMouse(SDL_MOUSEBUTTONDOWN, x0, y0);
    PushMouse(SDL_MOUSEMOTION, x1, y1);
    PushMouse(SDL_MOUSEBUTTONUP, x1, y1);
    window_->PollEvents(*engine_);
  }
  // Queues the key event only; nothing happens until the test calls PollEvents. A key pushed down
  // stays held until its SDL_KEYUP is pushed as well.
  void PushKey(Uint32 type, SDL_Scancode key) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(window_->sdlWindow());
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = key;
    e.key.keysym.sym = SDL_GetKeyFromScancode(key);
    SDL_PushEvent(&e);
  }

  // GoogleTest makes a new fixture object for each test, so the count starts at 0 every time.
  int clicks_ = 0;
};

// ---- what a frame shows ----

TEST_F(WindowTest, FrameShowsSkyRoadButtonAndText) {
  BuildRunScene();
  Frame f = DrawAndCapture();
  // These are assertions that stop the test, because the samples below are only meaningful at this
  // size.
  ASSERT_EQ(f.width, 540);
  ASSERT_EQ(f.height, 960);
  // The two samples fall on rows 9 and 930 of 960: the sky at the very top, and the road close
  // enough to the camera to have kept its flat colour.
  EXPECT_TRUE(Near(f.At(0.5f, 0.01f), kSky)) << Describe(f.At(0.5f, 0.01f));
  EXPECT_TRUE(Near(f.At(0.5f, 0.97f), kRoad)) << Describe(f.At(0.5f, 0.97f));
  ScreenRect button = OnScreen(kButtonRect);
  // Eight pixels in from the left edge at half height, here (38, 685), which is on the button's
  // face but clear of the label.
  Color atButton = f.Pixel(int(button.x0 + 8), int(CentreY(button)));
  EXPECT_TRUE(Near(atButton, kButtonNormal)) << Describe(atButton);
  // Counts nearly white pixels inside the text's rect. The sky behind has a red of 0.2 and cannot
  // pass, so what is counted comes from the letters.
  int textPixels =
      f.Count([](Color c) { return c.r > 0.9f && c.g > 0.9f && c.b > 0.9f; }, OnScreen(kTextRect));
  EXPECT_GT(textPixels, 200) << "the score text left its rect empty";
}

// Two boxes of the same grey stand side by side, one flat and one lit, so the flat one serves as
// the measure for the other.
TEST_F(WindowTest, LitMeshesAreShadedAndFlatOnesAreNot) {
  AddSky(kSky);
  AddCamera();
  Color grey{0.6f, 0.6f, 0.6f, 1};
  AddMesh("Flat", MeshKind::Box, {-1.5f, 1.5f, 6}, {1.5f, 1.5f, 1.5f}, MakeMaterial(grey, false));
  AddMesh("Lit", MeshKind::Box, {1.5f, 1.5f, 6}, {1.5f, 1.5f, 1.5f}, MakeMaterial(grey, true));
  Frame f = DrawAndCapture();
  // Light only ever dims a lit face below its colour; a flat face keeps its colour exactly.
  int flat = f.Count([&](Color c) { return Near(c, grey); });
  // A pixel counts as shaded when it is neither the plain grey nor the sky and is darker than the
  // grey in red, which leaves the flat box and the background out.
  int shaded = f.Count([&](Color c) { return !Near(c, grey) && !Near(c, kSky) && c.r < grey.r; });
  EXPECT_GT(flat, 500);
  EXPECT_GT(shaded, 500);
  // Each lit face is shaded as the game's lighting says, which the scenes choose colours by.
  for (Vec3 face : {Vec3{0, 0, -1}, Vec3{0, 1, 0}}) {
    // The two faces tried are ones the camera can see: the front, facing back along -z, and the
    // top, since the box's top is at 1.5 + 0.75 = 2.25 and the camera is at 3.
    Color expected = Shaded(grey, SunlightOn(face));
    EXPECT_GT(f.Count([&](Color c) { return Near(c, expected); }), 100)
        << "no face in " << Describe(expected);
  }
}

struct ButtonLook {
  const char* name;
  bool interactable;
  bool hidden;
  std::optional<Color> expected;  // none: the button is not drawn at all
};

class ButtonLookTest : public WindowTest, public ::testing::WithParamInterface<ButtonLook> {};

TEST_P(ButtonLookTest, TintFollowsState) {
  const ButtonLook& c = GetParam();
  BuildRunScene();
  Button* button = nullptr;
  // BuildRunScene does not hand back its button, so it is looked up among the engine's objects.
  // The last one found wins, which is enough as the scene has just one.
  for (const auto& o : engine_->objects())
    if (auto* b = o->GetComponent<Button>()) button = b;
  ASSERT_NE(button, nullptr);
  button->interactable = c.interactable;
  button->gameObject->SetActive(!c.hidden);
  Frame f = DrawAndCapture();
  ScreenRect r = OnScreen(kButtonRect);
  Color seen = f.Pixel(int(r.x0 + 8), int(CentreY(r)));
  // For a hidden button the point shows whatever lies behind it, so the test asks only that
  // neither button colour is there, with a wider tolerance to rule out a faint tint as well.
  if (c.expected) {
    EXPECT_TRUE(Near(seen, *c.expected)) << Describe(seen);
  } else {
    EXPECT_FALSE(Near(seen, kButtonNormal, 0.1f)) << Describe(seen);
    EXPECT_FALSE(Near(seen, kButtonDisabled, 0.1f)) << Describe(seen);
  }
}

INSTANTIATE_TEST_SUITE_P(States, ButtonLookTest,
                         ::testing::Values(ButtonLook{"Usable", true, false, kButtonNormal},
                                           ButtonLook{"Disabled", false, false, kButtonDisabled},
                                           ButtonLook{"Hidden", true, true, std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sky's gradient starts at the horizon, where the fog's colour meets it; below the horizon
// (beside and under the road) there is only the horizon colour.
TEST_F(WindowTest, GradientSkyRunsFromHorizonColourToTopColour) {
  Color top{0.9f, 0.8f, 0.1f, 1};
  auto& sky = AddSky(kSky);
  // This is the material the sky already holds, so changing it here changes the sky. Its plain
  // colour stays in use as the colour at the horizon.
  auto& material = *sky.GetComponent<SkyBox>()->material;
  material.isGradient = true;
  material.gradientTop = top;
  AddCamera().GetComponent<Camera>()->pitchDegrees = 0;  // the horizon across the middle
  Frame f = DrawAndCapture();
  EXPECT_TRUE(Near(f.At(0.5f, 0.0f), top, 0.01f)) << Describe(f.At(0.5f, 0.0f));
  // With the horizon across the middle, a quarter of the way down is half way through the
  // gradient, so each channel should be the mean of the two colours: (0.9 + 0.2) / 2 = 0.55 for
  // red, then 0.6 and 0.45.
  EXPECT_TRUE(Near(f.At(0.5f, 0.25f),
                   {(top.r + kSky.r) / 2, (top.g + kSky.g) / 2, (top.b + kSky.b) / 2, 1}, 0.02f))
      << Describe(f.At(0.5f, 0.25f));
  // The first sample is row 498, just under the horizon at about row 480, and the last is the
  // bottom row. A gradient carried on past the horizon would show in one of them.
  for (float below : {0.52f, 0.75f, 1.0f})
    EXPECT_TRUE(Near(f.At(0.5f, below), kSky, 0.01f))
        << below << " " << Describe(f.At(0.5f, below));
}

TEST_F(WindowTest, TextOutlineDrawsADarkEdge) {
  AddSky(kSky);
  Text& text = AddText("OUTLINE");
  auto dark = [](Color c) { return c.r < 0.15f && c.g < 0.15f && c.b < 0.2f; };
  // The count without an outline must be exactly 0. That proves neither the sky nor the letters'
  // own soft edges pass as dark, so what is counted next comes from the outline.
  EXPECT_EQ(DrawAndCapture().Count(dark, OnScreen(kTextRect)), 0);
  text.outline = true;
  EXPECT_GT(DrawAndCapture().Count(dark, OnScreen(kTextRect)), 100);
}

struct OutlineCase {
  const char* name;
  float fontSize;  // on the canvas
};

// The outline is measured at three sizes because its width follows two rules, a fixed least width
// for small text and a share of the size for large.
class OutlineWidthTest : public WindowTest, public ::testing::WithParamInterface<OutlineCase> {};

// The outline is a band of the same width all round a letter: a share of the text's size, and a
// pixel at the least. An "I" is a bar, so each side's band is a run of dark pixels.
TEST_P(OutlineWidthTest, TheOutlineIsAsWideOnEverySide) {
  AddSky(kSky);
  Text& text = AddText("I");
  text.rect = {140, 300, 800, 800};
  text.fontSize = GetParam().fontSize;
  text.outline = true;
  Frame f = DrawAndCapture();
  const ScreenRect box = OnScreen(text.rect);
  // Scales the font size from canvas units to pixels by the ratio of the two box widths, here 400
  // / 800. Size 24 becomes 12 pixels, whose 6 percent is 0.72, so the one-pixel minimum holds; 150
  // becomes 75 and gives 4.5; 400 becomes 200 and gives 12.
  const float pixelSize = text.fontSize * box.width() / text.rect.w;
  const float expected = std::max(1.0f, pixelSize * 0.06f);
  // The limits are on the sum of the channels. The sky adds up to 1.4, between 0.9 and 2.4, so it
  // is neither dark nor light and ends a run of either.
  auto dark = [](Color c) { return c.r + c.g + c.b < 0.9f; };
  auto light = [](Color c) { return c.r + c.g + c.b > 2.4f; };
  // From a point on the bar, the run of dark pixels past the bar's edge, one way.
  auto band = [&](int x, int y, int stepX, int stepY) {
    // First walks over the bar until something dark begins, then counts until the dark ends. Both
    // loops test the frame's edges before reading a pixel. Where there is no outline the walk runs
    // off the frame and the count is 0, which fails the lower limit below.
    while (x >= 0 && y >= 0 && x < f.width && y < f.height && !dark(f.Pixel(x, y))) {
      x += stepX;
      y += stepY;
    }
    int run = 0;
    for (; x >= 0 && y >= 0 && x < f.width && y < f.height && dark(f.Pixel(x, y)); ++run) {
      x += stepX;
      y += stepY;
    }
    return run;
  };
  // The middle of the bar: the first light pixel on the middle row.
  const int midY = static_cast<int>(CentreY(box));
  // Scans the middle row for the letter instead of trusting its exact place, which depends on the
  // font. If the row has no light pixel, barX stops at the box's right side and the assertion
  // below ends the test.
  int barX = static_cast<int>(box.x0);
  while (barX < box.x1 && !light(f.Pixel(barX, midY))) ++barX;
  while (light(f.Pixel(barX + 1, midY))) ++barX;  // to its right edge, then back to the middle
  int left = barX;
  while (light(f.Pixel(left - 1, midY))) --left;
  // Starting from the middle of the bar matters for the upward and downward walks: they must stay
  // inside it all the way to its ends, not slip off into the side bands.
  barX = (left + barX) / 2;
  ASSERT_TRUE(light(f.Pixel(barX, midY))) << "no letter at the middle of its box";
  const int widths[] = {band(barX, midY, -1, 0), band(barX, midY, 1, 0), band(barX, midY, 0, -1),
                        band(barX, midY, 0, 1)};
  const char* sides[] = {"left", "right", "top", "bottom"};
  for (int i = 0; i < 4; ++i) {
    // One pixel of leeway each way, but never less than one dark pixel. Small text, expected at 1,
    // may measure 1 or 2; the headline, at 4.5, may measure 4 or 5; the huge text 11 to 13.
    EXPECT_GE(widths[i], std::max(1.0f, expected - 1)) << sides[i] << ", expected " << expected;
    EXPECT_LE(widths[i], expected + 1) << sides[i] << ", expected about " << expected;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, OutlineWidthTest,
                         ::testing::Values(OutlineCase{"SmallTextOnePixel", 24},
                                           OutlineCase{"HeadlineText", 150},
                                           OutlineCase{"HugeText", 400}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RadialCase {
  const char* name;
  float fill;
  float fx, fy;  // a point inside the image, as fractions of its rect
  bool filled;
};

class RadialFillTest : public WindowTest, public ::testing::WithParamInterface<RadialCase> {};

// The fill starts at twelve o'clock and runs clockwise.
TEST_P(RadialFillTest, FillsClockwiseFromTheTop) {
  const RadialCase& c = GetParam();
  AddSky(kSky);
  auto& image = engine_->CreateObject("Countdown").AddComponent<Image>();
  // On the screen this is the square from (170, 350) to (370, 550), so the point (0.7, 0.3) of a
  // case is pixel (310, 410).
  image.rect = {340, 700, 400, 400};
  image.color = {1, 0, 0, 1};
  image.radialFill = true;
  image.fillAmount = c.fill;
  Frame f = DrawAndCapture();
  ScreenRect r = OnScreen(image.rect);
  Color seen = f.Pixel(int(r.x0 + c.fx * r.width()), int(r.y0 + c.fy * r.height()));
  // Compares the two truths, so one line serves the cases that must be red and those that must
  // still show the sky.
  EXPECT_EQ(Near(seen, {1, 0, 0, 1}), c.filled) << Describe(seen);
}

// Each point lies on a diagonal from the centre. Going clockwise from the top they sit at 0.125 of
// a turn (top right), 0.375 (bottom right), 0.625 (bottom left) and 0.875 (top left). A fill of
// 0.75 therefore reaches the bottom left but not the top left.
INSTANTIATE_TEST_SUITE_P(
    Quadrants, RadialFillTest,
    ::testing::Values(RadialCase{"QuarterTopRight", 0.25f, 0.7f, 0.3f, true},
                      RadialCase{"QuarterNotBottomRight", 0.25f, 0.7f, 0.7f, false},
                      RadialCase{"QuarterNotTopLeft", 0.25f, 0.3f, 0.3f, false},
                      RadialCase{"ThreeQuartersBottomLeft", 0.75f, 0.3f, 0.7f, true},
                      RadialCase{"ThreeQuartersNotTopLeft", 0.75f, 0.3f, 0.3f, false},
                      RadialCase{"FullTopLeft", 1.0f, 0.3f, 0.3f, true},
                      RadialCase{"EmptyTopRight", 0.0f, 0.7f, 0.3f, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A road's marks belong to the world: moving the camera half a dash along shifts them on the
// screen, moving it a whole number of repeats shows the same picture again.
TEST_F(WindowTest, RoadMarksStayOnTheRoadAsTheCameraMoves) {
  AddSky(kSky);
  GameObject& camera = AddCamera();
  GameObject& road =
      AddMesh("Road", MeshKind::Box, {0, -0.5f, 100}, {10, 1, 260}, MakeMaterial(kRoad, true));
  road.GetComponent<MeshRenderer>()->surface = SurfaceStyle::Road;
  auto frameAt = [&](float z) {
    camera.transform.localPosition.z = z;
    return DrawAndCapture();
  };
  // Against the first frame the camera has moved 4 and then 24 along the road. With marks
  // repeating every 8, the first is half a repeat and the second exactly three. The road spans z
  // -30 to 230, so it lies under the camera in all three frames.
  Frame first = frameAt(-2), halfDash = frameAt(2), threeDashes = frameAt(22);
  // Only the lower part of the picture is compared, from row 528 down. The road's far end is fixed
  // in the world and does come nearer as the camera moves, so the distance would differ even where
  // the marks agree.
  ScreenRect nearRoad{0, first.height * 0.55f, float(first.width), float(first.height)};
  // Plain road cannot pass: its green is 0.3 and lighting only dims it, while the limit is 0.55.
  // The sky's green of 0.4 stays below it too.
  auto bright = [](Color c) { return c.g > kRoad.g + 0.25f; };  // marks are lighter on this road
  EXPECT_GT(first.Count(bright, nearRoad), 1000) << "no marks on the road";
  // Counts pixels that differ between the first frame and another by more than four 8-bit steps.
  // The limit of 50 for the whole repeats leaves room for a few edge pixels that round
  // differently.
  auto changed = [&](const Frame& other) {
    int n = 0;
    for (int y = int(nearRoad.y0); y < first.height; ++y)
      for (int x = 0; x < first.width; ++x)
        if (!Near(first.Pixel(x, y), other.Pixel(x, y), 4 / 255.0f)) ++n;
    return n;
  };
  EXPECT_GT(changed(halfDash), 1000);
  EXPECT_LT(changed(threeDashes), 50);
}

TEST_F(WindowTest, ParticleBurstShowsOnlyWhileItLasts) {
  AddSky(kSky);
  AddCamera();
  GameObject& burst = engine_->CreateObject("Burst");
  burst.transform.localPosition = {0, 3, 10};
  auto& effect = burst.AddComponent<ParticleEffect>();
  effect.color = {1, 0, 1, 1};
  effect.count = 40;
  effect.duration = 0.5f;
  // The sky has a red of 0.2 and a green of 0.4 and fails on both, so only the burst can be
  // counted.
  auto magenta = [](Color c) { return c.r > 0.5f && c.b > 0.5f && c.g < 0.3f; };
  EXPECT_EQ(DrawAndCapture().Count(magenta), 0) << "drawn before it was played";
  effect.Play();
  engine_->Frame(0.1f);
  EXPECT_GT(DrawAndCapture().Count(magenta), 20);
  // With the 0.1 already passed this makes 0.7 seconds, beyond the duration of 0.5. Drawing alone
  // does not age the burst; the engine's frames do.
  for (int i = 0; i < 6; ++i) engine_->Frame(0.1f);
  EXPECT_EQ(DrawAndCapture().Count(magenta), 0) << "still drawn after its duration";
}

// A floating text starts just above its point on the screen, rises, follows its anchor and is
// gone once its time is up.
TEST_F(WindowTest, FloatingTextRisesAboveItsPointAndFades) {
  AddSky(kSky);
  AddCamera();
  GameObject& ball = engine_->CreateObject("Ball");
  ball.transform.localPosition = {0, 0.5f, 6};
  auto& texts = engine_->CreateObject("Pops").AddComponent<FloatingTexts>();
  texts.color = {1, 0, 1, 1};
  texts.anchor = &ball;
  texts.duration = 0.5f;
  auto magenta = [](Color c) { return c.r > 0.5f && c.b > 0.5f && c.g < 0.3f; };
  // The rows where magenta shows, top and bottom.
  auto rows = [&](const Frame& f, int* top, int* bottom) {
    *top = f.height;
    *bottom = -1;
    // When no magenta is found the results stay at the frame's height and -1, so a caller must
    // also check that the text was there at all.
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x)
        if (magenta(f.Pixel(x, y))) {
          *top = std::min(*top, y);
          *bottom = std::max(*bottom, y);
        }
  };
  // The place given is an offset from the anchor: with (0, 0, 0) the text belongs to the ball's
  // own position, which is projected below for comparison.
  texts.Add({0, 0, 0}, "+1");
  engine_->Frame(0.02f);
  Frame start = DrawAndCapture();
  int top0 = 0, bottom0 = 0;
  rows(start, &top0, &bottom0);
  ASSERT_GT(start.Count(magenta), 50) << "the text is not drawn";
  CameraView view = FindCameraView(*engine_);
  float px = 0, py = 0;
  ASSERT_TRUE(view.ToPixels(ball.position(), float(start.width), float(start.height), &px, &py));
  // The text's lowest row may reach at most 2 pixels under the ball's point, and on the other side
  // must be within an eighth of the height, 120 pixels, above it.
  EXPECT_LE(bottom0, py + 2) << "the text is not above its point";
  EXPECT_GT(bottom0, py - start.height / 8) << "the text is far from its point";

  ball.transform.localPosition.x = -1;  // the anchor moves: the text goes along
  engine_->Frame(0.2f);
  Frame later = DrawAndCapture();
  int top1 = 0, bottom1 = 0;
  rows(later, &top1, &bottom1);
  EXPECT_LT(bottom1, bottom0) << "the text did not rise";
  // Besides showing that the text went left with its anchor, this catches a text that vanished
  // early. Its bottom row would read -1 and pass as risen, but here 0 is not greater than 0.
  int leftHalf = later.Count(magenta, ScreenRect{0, 0, later.width / 2.0f, float(later.height)});
  EXPECT_GT(leftHalf, later.Count(magenta) / 2) << "the text stayed behind its anchor";
  // The total is now 0.02 + 0.2 + 0.4 = 0.62 seconds, past the duration of 0.5.
  engine_->Frame(0.4f);
  EXPECT_EQ(DrawAndCapture().Count(magenta), 0) << "still drawn after its time";
}

// A flash lies over the world at its alpha; the UI stays drawn over it.
TEST_F(WindowTest, CameraFlashCoversTheWorldButNotTheUi) {
  BuildRunScene();
  // The flash is at full alpha, so none of the world's colour may remain at the top or the bottom,
  // while the button must keep its exact colour.
  for (const auto& o : engine_->objects())
    if (auto* camera = o->GetComponent<Camera>()) camera->flash = {1, 0, 0, 1};
  Frame f = DrawAndCapture();
  EXPECT_TRUE(Near(f.At(0.5f, 0.01f), {1, 0, 0, 1})) << Describe(f.At(0.5f, 0.01f));
  EXPECT_TRUE(Near(f.At(0.5f, 0.97f), {1, 0, 0, 1})) << Describe(f.At(0.5f, 0.97f));
  ScreenRect button = OnScreen(kButtonRect);
  EXPECT_TRUE(Near(f.Pixel(int(button.x0 + 8), int(CentreY(button))), kButtonNormal));
}

TEST_F(WindowTest, TrailFollowsAMovingObject) {
  AddSky(kSky);
  AddCamera();
  GameObject& ball = engine_->CreateObject("Ball");
  ball.transform.localPosition = {0, 0.5f, 2};
  auto& trail = ball.AddComponent<TrailRenderer>();
  trail.color = {1, 1, 0, 1};
  trail.width = 1.0f;
  trail.lifetime = 1.0f;
  auto yellow = [](Color c) { return c.r > 0.6f && c.g > 0.6f && c.b < 0.5f; };
  // The ball goes from z 2 to 8 in 0.3 seconds. That is well inside the trail's lifetime of 1
  // second, so no part of it has run out when the picture is taken.
  for (int i = 0; i < 6; ++i) {
    ball.transform.localPosition.z += 1;
    engine_->Frame(0.05f);
    window_->Draw(*engine_);
  }
  EXPECT_GT(DrawAndCapture().Count(yellow), 100);
  ball.SetActive(false);
  EXPECT_EQ(DrawAndCapture().Count(yellow), 0) << "a hidden object keeps its trail";
}

TEST_F(WindowTest, SpeedLinesShowWhileTheirObjectIsActive) {
  AddSky(kSky);
  GameObject& boost = engine_->CreateObject("Boost");
  boost.AddComponent<SpeedLines>().color = {1, 1, 1, 1};
  // Counts whatever is not the sky. With no camera, mesh or widget in this scene, that can only be
  // the lines, and the count must fall to 0 once their object is hidden.
  auto notSky = [](Color c) { return !Near(c, kSky, 0.02f); };
  EXPECT_GT(DrawAndCapture().Count(notSky), 200);
  boost.SetActive(false);
  EXPECT_EQ(DrawAndCapture().Count(notSky), 0);
}

TEST_F(WindowTest, DrawCallsDoNotGrowWithTheNumberOfObjects) {
  AddSky(kSky);
  AddCamera();
  // The boxes share these three materials. The first ten already use each of them, so the 290
  // added later bring more boxes of the same kinds but no new kind, and the number of draw calls
  // must stay the same.
  MaterialPtr materials[3] = {MakeMaterial(kRoad, true), MakeMaterial(kButtonNormal, true),
                              MakeMaterial(kSky, false)};
  auto addBoxes = [&](int from, int to) {
    for (int i = from; i < to; ++i)
      AddMesh("Box", MeshKind::Box, {float(i % 5) * 2 - 4, 0.5f, 4.0f + i}, {1, 1, 1},
              materials[i % 3]);
  };
  addBoxes(0, 10);
  window_->Draw(*engine_);
  int fewBoxes = window_->lastDrawCalls();
  addBoxes(10, 300);
  window_->Draw(*engine_);
  EXPECT_GT(fewBoxes, 0);
  EXPECT_EQ(window_->lastDrawCalls(), fewBoxes);
}

// Meshes that cannot show are left out of the frame; one whose centre is out of sight but that
// reaches into it is still drawn.
TEST_F(WindowTest, AMeshReachingIntoSightIsDrawnWhereverItsCentreIs) {
  struct Case {
    const char* name;
    Vec3 position, size;
  };
  // The first road reaches from z -1 to 601 while its centre, at 300, is past the fog's end at
  // 258. The second reaches from -90 to 10 with its centre behind the camera at -2. Leaving meshes
  // out by their centres alone would lose both.
  const Case cases[] = {
      {"centred beyond the end of the fog", {0, -0.5f, 300}, {10, 1, 602}},
      {"centred behind the camera", {0, -0.5f, -40}, {10, 1, 100}},
  };
  AddSky(kSky);
  AddCamera();  // at z -2, looking along +z; its fog ends 260 ahead
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& road = AddMesh("Road", MeshKind::Box, c.position, c.size, MakeMaterial(kRoad));
    Frame f = DrawAndCapture();
    // The lowest tenth of the picture, 96 rows here, of which the road must fill at least ten
    // rows' worth.
    ScreenRect bottomRows{0, f.height * 0.9f, float(f.width), float(f.height)};
    EXPECT_GT(f.Count([](Color p) { return Near(p, kRoad, 0.02f); }, bottomRows), f.width * 10);
    // The objects stay in the engine from one case to the next. Hiding this road keeps it from
    // standing in for the next one if that is not drawn.
    road.SetActive(false);
  }
}

// The first frame builds the programs of the styles it shows only; the next builds the others,
// so that a style first seen in the middle of a run has its program ready.
TEST_F(WindowTest, TheFirstFrameBuildsOnlyTheProgramsItDrawsWithAndTheNextBuildsTheRest) {
  AddSky(kSky);
  AddCamera();
  GameObject& road =
      AddMesh("Road", MeshKind::Box, {0, -0.5f, 10}, {10, 1, 30}, MakeMaterial(kRoad));
  road.GetComponent<MeshRenderer>()->surface = SurfaceStyle::Road;
  std::string error;
  // A renderer of its own is needed: the window's is shared by the whole suite and may have drawn
  // other styles already, so the count of programs would not start at 0.
  auto renderer = SceneRenderer::Create(&error);
  ASSERT_TRUE(renderer) << error;
  EXPECT_EQ(renderer->meshProgramsBuilt(), 0);

  const int width = window_->pixelWidth(), height = window_->pixelHeight();
  // Chooses the window's own framebuffer, so that the renderer's drawing and the glReadPixels
  // below work on the same picture.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_GT(renderer->Draw(*engine_, width, height), 0);
  unsigned char below[4] = {};
  // OpenGL counts rows from the bottom, so height / 5 is a point in the lower part of the picture,
  // where the road lies. Frame::Pixel counts from the top instead.
  glReadPixels(width / 2, height / 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, below);
  EXPECT_FALSE(Near({below[0] / 255.0f, below[1] / 255.0f, below[2] / 255.0f, 1}, kSky))
      << "the road is missing from the first frame";
  EXPECT_EQ(renderer->meshProgramsBuilt(), 1);

  renderer->Draw(*engine_, width, height);
  // Five is the number of surface styles listed in the shader test below. Adding a style changes
  // what is expected here.
  EXPECT_EQ(renderer->meshProgramsBuilt(), 5);
}

TEST_F(WindowTest, ShadersAlsoCompileAsOpenGlEs3) {
  bool hasEs3 = false;
  GLint count = 0;
  // The extensions are asked for one by one because a core-profile context no longer gives them as
  // a single string.
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i)
    if (std::string(reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, i))) ==
        "GL_ARB_ES3_compatibility")
      hasEs3 = true;
  if (!hasEs3) GTEST_SKIP() << "this OpenGL cannot compile OpenGL ES 3 shaders";
  for (GlslDialect dialect : {GlslDialect::Desktop330, GlslDialect::Es300}) {
    std::string error;
    // The styles are listed by hand, so a new one is compiled here only once it is added to the
    // list.
    for (SurfaceStyle surface : {SurfaceStyle::Plain, SurfaceStyle::Road, SurfaceStyle::Edged,
                                 SurfaceStyle::SoftSpot, SurfaceStyle::Ring}) {
      GLuint mesh =
          BuildProgram(MeshVertexShader(dialect), MeshFragmentShader(dialect, surface), &error);
      // BuildProgram gives 0 when the shaders fail. The check does not stop the test, so one run
      // reports each style that fails, and deleting program 0 is ignored by OpenGL.
      EXPECT_NE(mesh, 0u) << "surface " << static_cast<int>(surface) << ": " << error;
      glDeleteProgram(mesh);
    }
    GLuint color = BuildProgram(ColorVertexShader(dialect), ColorFragmentShader(dialect), &error);
    EXPECT_NE(color, 0u) << error;
    glDeleteProgram(color);
  }
}

TEST_F(WindowTest, ScreenshotIsAPngOfTheLastFrame) {
  BuildRunScene();
  window_->Draw(*engine_);
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folders.
  auto dir = std::filesystem::temp_directory_path() / ("tw_shot_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "frame.png").string();
  std::string error;
  ASSERT_TRUE(window_->SaveScreenshot(path, &error)) << error;
  int w = 0, h = 0, channels = 0;
  unsigned char* png = stbi_load(path.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 960);
  // The file's first pixel is its top-left corner and must be sky. OpenGL hands out rows from the
  // bottom, so a picture saved without turning it over would have the road here.
  Color top{png[0] / 255.0f, png[1] / 255.0f, png[2] / 255.0f, 1};
  EXPECT_TRUE(Near(top, kSky)) << "rows are upside down? top-left is " << Describe(top);
  stbi_image_free(png);

  // The folder in this path does not exist. Saving must then report failure, name the path in the
  // error and leave no file.
  std::string missing = (dir / "no-such-folder" / "frame.png").string();
  EXPECT_FALSE(window_->SaveScreenshot(missing, &error));
  EXPECT_NE(error.find(missing), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(missing));
  std::filesystem::remove_all(dir);
}

// ---- input ----

struct ClickCase {
  const char* name;
  bool interactable;
  bool hideSelf;
  bool hideParent;
  bool slideOff;  // released away from the button
  int expectedClicks;
};

class ButtonClickTest : public WindowTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ButtonClickTest, ClickCallsTheBindingOnlyWhenUsable) {
  // The button sits inside a panel so that hiding the parent can be tried apart from hiding the
  // button itself.
  const ClickCase& c = GetParam();
  AddSky(kSky);
  GameObject& panel = engine_->CreateObject("Panel");
  Button& button = AddButton(&panel);
  button.interactable = c.interactable;
  button.gameObject->SetActive(!c.hideSelf);
  panel.SetActive(!c.hideParent);
  ScreenRect r = OnScreen(kButtonRect);
  PushMouse(SDL_MOUSEBUTTONDOWN, CentreX(r), CentreY(r));
  // The press is always on the button; only the release may move. Sliding off ends 100 pixels
  // above the button's top edge, at y 550, and must not count as a click.
  float releaseY = c.slideOff ? r.y0 - 100 : CentreY(r);
  PushMouse(SDL_MOUSEMOTION, CentreX(r), releaseY);
  PushMouse(SDL_MOUSEBUTTONUP, CentreX(r), releaseY);
  window_->PollEvents(*engine_);
  EXPECT_EQ(clicks_, c.expectedClicks);
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonClickTest,
                         ::testing::Values(ClickCase{"Usable", true, false, false, false, 1},
                                           ClickCase{"NotInteractable", false, false, false, false,
                                                     0},
                                           ClickCase{"Hidden", true, true, false, false, 0},
                                           ClickCase{"ParentHidden", true, false, true, false, 0},
                                           ClickCase{"SlidOff", true, false, false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, ClickMissesTheButtonOutsideItsRect) {
  AddSky(kSky);
  AddButton();
  ScreenRect r = OnScreen(kButtonRect);
  // Twenty pixels to the right of the button but level with it, so only the horizontal limit of
  // the rect is put to the test.
  Click(r.x1 + 20, CentreY(r));
  EXPECT_EQ(clicks_, 0);
}

TEST_F(WindowTest, TheTopmostOfOverlappingWidgetsTakesTheClick) {
  AddSky(kSky);
  GameObject& gamePanel = engine_->CreateObject("GamePanel");
  AddButton(&gamePanel);  // its handler counts clicks_
  // A later panel with an opaque backdrop covers the first one's button.
  GameObject& results = engine_->CreateObject("ResultsPanel");
  auto& backdrop = results.AddComponent<Image>();
  backdrop.rect = {0, 0, 1080, 1920};
  backdrop.color = {0, 0, 0, 0.7f};
  int resultsClicks = 0;
  auto& again = engine_->CreateObject("Again", &results).AddComponent<Button>();
  // This button spans canvas rows 1200 to 1600 and so covers the first panel's button at 1300 to
  // 1440. The click lands on both rects, and the panel made later must get it.
  again.rect = {0, 1200, 1080, 400};
  again.onClick = [&] { ++resultsClicks; };
  ScreenRect r = OnScreen(kButtonRect);
  Click(CentreX(r), CentreY(r));
  EXPECT_EQ(clicks_, 0) << "a covered button took the click";
  EXPECT_EQ(resultsClicks, 1);
  // Hiding the panel must take its backdrop and its button out of the way together, so the same
  // click now reaches the button beneath.
  results.SetActive(false);
  Click(CentreX(r), CentreY(r));
  EXPECT_EQ(clicks_, 1) << "a hidden panel still blocks clicks";
}

// A full-screen image covers the window to its very edges (no margin of the sky left at the sides).
TEST_F(WindowTest, AFullScreenImageReachesEveryEdge) {
  AddSky(kSky);
  auto& screen = engine_->CreateObject("Screen").AddComponent<Image>();
  screen.rect = {0, 0, 1080, 1920};
  screen.color = kRoad;
  Frame f = DrawAndCapture();
  for (auto [x, y] : {std::pair{0, f.height / 2},
                      {f.width - 1, f.height / 2},
                      {f.width / 2, 0},
                      {f.width / 2, f.height - 1}})
    EXPECT_TRUE(Near(f.Pixel(x, y), kRoad)) << x << ", " << y << ": " << Describe(f.Pixel(x, y));
}

// Layers decide before the order of making: a message made first lies above a window made after
// it, and what lies in the full-screen layer above both, in the picture and for the finger.
TEST_F(WindowTest, AHigherLayerCoversALowerOneWhateverTheOrderOfMaking) {
  AddSky(kSky);
  // The objects are made in the opposite order to their layers, the topmost first. If the order of
  // making decided, the window's item would cover the others and each check below would fail.
  GameObject& ad = engine_->CreateObject("Ad");
  ad.AddComponent<ScreenLayer>().layer = UiLayer::FullScreen;
  GameObject& message = engine_->CreateObject("Message");
  message.AddComponent<ScreenLayer>().layer = UiLayer::Messages;
  Button& ok = AddButton(&message);  // its handler counts clicks_
  GameObject& window = engine_->CreateObject("Window");
  window.AddComponent<ScreenLayer>().layer = UiLayer::Panels;
  int windowClicks = 0;
  auto& item = engine_->CreateObject("Item", &window).AddComponent<Button>();
  item.rect = kButtonRect;
  item.normalColor = kButtonDisabled;
  item.onClick = [&] { ++windowClicks; };
  // Hidden at first, so that the message and the window can be compared by themselves.
  ad.SetActive(false);

  ScreenRect r = OnScreen(kButtonRect);
  EXPECT_TRUE(Near(DrawAndCapture().Pixel(int(r.x0) + 4, int(CentreY(r))), ok.normalColor));
  Click(CentreX(r), CentreY(r));
  EXPECT_EQ(clicks_, 1);
  EXPECT_EQ(windowClicks, 0);

  ad.SetActive(true);
  auto& screen = ad.AddComponent<Image>();
  screen.rect = {0, 0, 1080, 1920};
  screen.color = kRoad;
  // Sampled at the button's centre, where its label would show through if the image were drawn
  // underneath.
  EXPECT_TRUE(Near(DrawAndCapture().Pixel(int(CentreX(r)), int(CentreY(r))), kRoad));
  Click(CentreX(r), CentreY(r));
  EXPECT_EQ(clicks_, 1) << "a press went through the full-screen layer";
  EXPECT_EQ(windowClicks, 0);
}

TEST_F(WindowTest, ClickOnAButtonsIconPressesTheButton) {
  AddSky(kSky);
  Button& button = AddButton();
  // The icon is a child with the same rect as the button and lies over it. An image over a button
  // normally takes the click, but one that belongs to the button must let it through to its
  // parent.
  auto& icon = engine_->CreateObject("Icon", button.gameObject).AddComponent<Image>();
  icon.rect = kButtonRect;
  icon.glyph = "\u2605";
  ScreenRect r = OnScreen(kButtonRect);
  Click(CentreX(r), CentreY(r));
  EXPECT_EQ(clicks_, 1);
}

// Adds a steering slider with a range of -4.4 to 4.4 and keeps each value its binding hears. An
// empty seen_ therefore means that nothing was steered, not merely that the value came back to
// where it was.
class SteeringTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (HasFatalFailure()) return;
    AddSky(kSky);
    GameObject& o = engine_->CreateObject("Steering");
    slider_ = &o.AddComponent<Slider>();
    // The slider is put at the top of the canvas, at pixel rows 20 to 50, so drags on the lower
    // third of the window cannot touch its own knob or track.
    slider_->rect = {0, 40, 1080, 60};
    slider_->minValue = -4.4f;
    slider_->maxValue = 4.4f;
    slider_->steeringControl = true;
    slider_->onValueChanged = [this](float v) { seen_.push_back(v); };
  }
  float W() const { return float(window_->pixelWidth()); }
  float H() const { return float(window_->pixelHeight()); }
  Slider* slider_ = nullptr;
  std::vector<float> seen_;
};

// A finger on the lower third moves the ball by how far it moves, never to where it is: a third
// of the window's width crosses the whole range, and a press alone changes nothing.
TEST_F(SteeringTest, DragOnTheLowerThirdMovesTheSliderByHowFarTheFingerMoves) {
  struct DragCase {
    const char* name;
    float start;                  // the slider's value before the drag
    std::vector<float> fingerXs;  // as fractions of the width: the press, then each move
    float expected;
  };
  const float third = 1.0f / 3;
  // A third of the width is worth the whole range of 8.8, so a twelfth is worth 2.2. In the last
  // case the finger goes 0.7 of the width to the right, worth 18.48, and stops at 4.4. Turning
  // back a twelfth must give 2.2 at once, without first working off the surplus.
  const DragCase cases[] = {
      {"a press alone", -2, {0.9f}, -2},
      {"a third of the width crosses the range", -4.4f, {0.1f, 0.1f + third}, 4.4f},
      {"a sixth moves half of it, leftwards too", 1, {0.8f, 0.8f - third / 2}, 1 - 4.4f},
      {"moves add up", 0, {0.5f, 0.55f, 0.6f, 0.5f + third / 4}, 2.2f},
      {"past the end it stops, and turning back moves at once",
       3,
       {0.2f, 0.9f, 0.9f - third / 4},
       4.4f - 2.2f},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    slider_->value = c.start;
    // Cleared after the starting value is set, so that seen_ holds only what the drag itself
    // caused.
    seen_.clear();
    PushMouse(SDL_MOUSEBUTTONDOWN, c.fingerXs[0] * W(), 0.85f * H());
    for (size_t i = 1; i < c.fingerXs.size(); ++i)
      PushMouse(SDL_MOUSEMOTION, c.fingerXs[i] * W(), 0.85f * H());
    PushMouse(SDL_MOUSEBUTTONUP, c.fingerXs.back() * W(), 0.85f * H());
    window_->PollEvents(*engine_);
    EXPECT_NEAR(slider_->value, c.expected, 0.05f);
    if (c.fingerXs.size() == 1) EXPECT_TRUE(seen_.empty()) << "the binding heard a press";
  }
}

// The steering slider itself: its knob drags along under the finger; a press elsewhere on it
// steers by the finger's movement, as the lower third does, so a tap never jumps the ball.
TEST_F(SteeringTest, TheSlidersKnobFollowsTheFingerAndItsTrackSteersByMovement) {
  slider_->rect = {90, 1700, 900, 90};  // at the bottom, as in a run
  ScreenRect r = OnScreen(slider_->rect);
  float knobX = CentreX(r);  // the value is 0, half way
  // The track is 450 pixels wide, so a quarter of it moves the knob a quarter of the range, 2.2.
  // Steering by movement would give 5.5 for the same 112.5 pixels and stop at 4.4, so the result
  // tells the two ways apart.
  Drag(knobX, CentreY(r), knobX + r.width() / 4, CentreY(r));
  EXPECT_NEAR(slider_->value, 8.8f / 4, 0.05f) << "the knob did not stay under the finger";

  slider_->value = 0;
  seen_.clear();
  // At nine tenths of the track a slider that jumps to the finger would read -4.4 + 0.9 * 8.8 =
  // 3.52.
  Click(r.x0 + 0.9f * r.width(), CentreY(r));
  EXPECT_EQ(slider_->value, 0) << "a tap on the track jumped the slider";
  EXPECT_TRUE(seen_.empty());
  // A sixth of the window's width to the left is worth half the range, so the value goes from 0 to
  // -4.4. Following the finger's place on the track would give 1.76.
  Drag(r.x0 + 0.9f * r.width(), CentreY(r), r.x0 + 0.9f * r.width() - W() / 6, CentreY(r));
  EXPECT_NEAR(slider_->value, -4.4f, 0.05f);
}

TEST_F(SteeringTest, DragAboveTheLowerThirdDoesNotSteer) {
  // Half the height is row 480, above the lower third, which starts at row 640.
  Drag(0.25f * W(), 0.5f * H(), 0.75f * W(), 0.5f * H());
  EXPECT_EQ(slider_->value, 0);
  EXPECT_TRUE(seen_.empty());
}

TEST_F(SteeringTest, AButtonOnTheLowerThirdTakesThePressInstead) {
  // The button covers pixel rows 750 to 900, inside the steering area, so both could claim this
  // press and only the button may act on it.
  Button& button = AddButton(nullptr, {0, 1500, 1080, 300});
  ScreenRect r = OnScreen(button.rect);
  Click(0.9f * W(), CentreY(r));
  EXPECT_EQ(clicks_, 1);
  EXPECT_TRUE(seen_.empty());
}

TEST_F(SteeringTest, HiddenOrLockedSliderIsNotSteered) {
  slider_->interactable = false;
  Drag(0.25f * W(), 0.85f * H(), 0.75f * W(), 0.85f * H());
  slider_->interactable = true;
  slider_->gameObject->SetActive(false);
  Drag(0.25f * W(), 0.85f * H(), 0.75f * W(), 0.85f * H());
  // One check at the end covers both drags, the one with the slider locked and the one with it
  // hidden.
  EXPECT_TRUE(seen_.empty());
}

TEST_F(SteeringTest, KeysMoveTheSliderWhileHeld) {
  struct KeyCase {
    SDL_Scancode key;
    float direction;
  };
  for (KeyCase c : {KeyCase{SDL_SCANCODE_RIGHT, 1}, KeyCase{SDL_SCANCODE_D, 1},
                    KeyCase{SDL_SCANCODE_LEFT, -1}, KeyCase{SDL_SCANCODE_A, -1}}) {
    slider_->value = 0;
    PushKey(SDL_KEYDOWN, c.key);
    window_->PollEvents(*engine_);
    // The slider moves by the time between polls, so the first poll takes in the key and the
    // second, after the wait, does the moving: 12 * 0.06 = 0.72, above the 0.5 asked for. A slow
    // machine may wait longer, so the only upper limit is the slider's end.
    SDL_Delay(60);
    window_->PollEvents(*engine_);
    float moved = slider_->value * c.direction;
    EXPECT_GT(moved, 0.5f) << SDL_GetScancodeName(c.key);  // 12 units/s for >= 60 ms
    EXPECT_LE(moved, 4.4f);
    PushKey(SDL_KEYUP, c.key);
    window_->PollEvents(*engine_);
    // Read after the poll that handles the release, as that poll may still add the last stretch of
    // movement. From here on the value must stand still.
    float released = slider_->value;
    SDL_Delay(30);
    window_->PollEvents(*engine_);
    EXPECT_EQ(slider_->value, released) << SDL_GetScancodeName(c.key) << " kept steering";
  }
}

TEST_F(WindowTest, SliderDragFollowsTheFingerAcrossItsRect) {
  AddSky(kSky);
  auto& slider = engine_->CreateObject("Volume").AddComponent<Slider>();
  slider.rect = {140, 600, 800, 100};
  ScreenRect r = OnScreen(slider.rect);
  // An ordinary slider goes by where the finger is, not by how far it moved. The track covers
  // pixels 70 to 470 and the finger ends at 310, so (310 - 70) / 400 = 0.6, where the movement
  // alone would be 0.5.
  Drag(r.x0 + 0.1f * r.width(), CentreY(r), r.x0 + 0.6f * r.width(), CentreY(r));
  EXPECT_NEAR(slider.value, 0.6f, 0.02f);
  Drag(CentreX(r), CentreY(r), r.x1 + 200, CentreY(r));
  EXPECT_EQ(slider.value, 1.0f) << "dragging past the end clamps";
}

TEST_F(WindowTest, ToggleFlipsOnClick) {
  AddSky(kSky);
  auto& toggle = engine_->CreateObject("Sound").AddComponent<Toggle>();
  toggle.rect = {140, 600, 800, 100};
  std::vector<bool> heard;
  toggle.onValueChanged = [&](bool on) { heard.push_back(on); };
  ScreenRect r = OnScreen(toggle.rect);
  Click(CentreX(r), CentreY(r));
  Click(CentreX(r), CentreY(r));
  // The first value heard is false because the toggle starts switched on.
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST_F(WindowTest, EscapeRunsTheScenesBackAction) {
  int backs = 0;
  engine_->backAction = [&] { ++backs; };
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
  window_->PollEvents(*engine_);
  EXPECT_EQ(backs, 1);
  engine_->backAction = nullptr;
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  EXPECT_TRUE(window_->PollEvents(*engine_)) << "Escape without a back action closed the window";
}

TEST_F(WindowTest, ClosingTheWindowEndsPolling) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(window_->PollEvents(*engine_));
  // The quit is reported once and not remembered. The window is shared by the suite, so the tests
  // that follow must still be able to poll it.
  EXPECT_TRUE(window_->PollEvents(*engine_));
}

TEST_F(WindowTest, FramePacingHoldsToTheTargetRate) {
  // Without this call the first wait measured would have no earlier frame to count from.
  window_->WaitForNextFrame(100);  // the first call sets the beat
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) window_->WaitForNextFrame(100);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Twenty frames of 10 ms make 0.2 seconds, less a little for the clock. There is no upper limit,
  // because a busy machine may take longer.
  EXPECT_GE(seconds, 0.19) << "20 frames at 100 per second came too fast";
}

// ---- the app in the background ----

class BackgroundTest : public WindowTest {
 protected:
  // Stands in for the window manager: sends the window an event of the given kind and polls at
  // once, so the window knows of it before the next frame.
  void PushWindowEvent(SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.windowID = SDL_GetWindowID(window_->sdlWindow());
    SDL_PushEvent(&e);
    window_->PollEvents(*engine_);
  }
  // Must stay declared before gate_, which is built from it. Members are made in the order they
  // are declared and destroyed in reverse, so the gate never outlives the lifecycle it refers to.
  sdk::AppLifecycle lifecycle_;
  FrameGate gate_{*window_, lifecycle_};
};

// While a full-screen ad is up no game frame runs, whatever time passes; what runs in the
// background gets that time; the first frame back is one frame of the game's rate.
TEST_F(BackgroundTest, NoGameFrameRunsBehindAnAdAndTheFirstOneBackIsANormalFrame) {
  engine_->targetFrameRate = 100;
  double backgroundSeconds = 0;
  lifecycle_.AddBackgroundTask([&](double s) { backgroundSeconds += s; });
  // One ordinary frame before the ad, so the count and time saved next come from a game already
  // running.
  gate_.Frame(*engine_, 0.01f);
  const long long frames = engine_->frameCount();
  const double time = engine_->time();

  lifecycle_.EnterBackground(sdk::AppLifecycle::Cause::FullScreenAd);
  // Ten frames of 0.1 seconds: the game's count and clock must not move, while the background task
  // is given the full 1.0.
  for (int i = 0; i < 10; ++i) gate_.Frame(*engine_, 0.1f);
  EXPECT_EQ(engine_->frameCount(), frames);
  EXPECT_EQ(engine_->time(), time);
  EXPECT_NEAR(backgroundSeconds, 1.0, 1e-6);
  EXPECT_EQ(gate_.FrameRate(*engine_), FrameGate::kBackgroundFrameRate);

  lifecycle_.ReturnToForeground(sdk::AppLifecycle::Cause::FullScreenAd);
  gate_.Frame(*engine_, 0.1f);
  EXPECT_EQ(engine_->frameCount(), frames + 1);
  // The frame was given 0.1 seconds, but the game must see 1 / 100, one frame at its target rate.
  // Only the first frame back is shortened like this; the next keeps its 0.05.
  EXPECT_FLOAT_EQ(engine_->deltaTime(), 0.01f) << "a catch-up burst after the ad";
  gate_.Frame(*engine_, 0.05f);
  EXPECT_FLOAT_EQ(engine_->deltaTime(), 0.05f) << "later frames keep their own length";
}

// The keys reach nothing of the game while the app is in the background.
TEST_F(BackgroundTest, KeysDoNothingWhileAnAdIsUp) {
  int backs = 0;
  engine_->backAction = [&] { ++backs; };
  lifecycle_.EnterBackground(sdk::AppLifecycle::Cause::FullScreenAd);
  // PollEvents is given the engine but not lifecycle_, so a frame of the gate has to run after
  // each change before the keys are tried.
  gate_.Frame(*engine_, 0.01f);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
  window_->PollEvents(*engine_);
  EXPECT_EQ(backs, 0);
  lifecycle_.ReturnToForeground(sdk::AppLifecycle::Cause::FullScreenAd);
  gate_.Frame(*engine_, 0.01f);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
  PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
  window_->PollEvents(*engine_);
  EXPECT_EQ(backs, 1);
  // The action refers to a local variable of this test and must not stay in the engine after it.
  engine_->backAction = nullptr;
}

// A minimised window is the app in the background too.
TEST_F(BackgroundTest, AMinimisedWindowRunsNoGameFrames) {
  gate_.Frame(*engine_, 0.01f);
  const long long frames = engine_->frameCount();
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  for (int i = 0; i < 5; ++i) gate_.Frame(*engine_, 0.01f);
  // Nothing in the test tells lifecycle_ about the minimising; the gate's frames have to carry it
  // over from the window. The same goes for the return after the restore event.
  EXPECT_TRUE(lifecycle_.inBackground());
  EXPECT_EQ(engine_->frameCount(), frames);
  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  gate_.Frame(*engine_, 0.01f);
  EXPECT_FALSE(lifecycle_.inBackground());
  EXPECT_EQ(engine_->frameCount(), frames + 1);
}

// ---- opening ----

TEST(WindowOpenTest, BadFontIsRefusedWithItsPath) {
  auto dir = std::filesystem::temp_directory_path();
  std::string notAFont = (dir / ("tw_not_a_font_" + std::to_string(getpid()) + ".ttf")).string();
  std::ofstream(notAFont) << "hello";
  // The two ways a font can be bad: a file that exists but holds no font, and a path where there
  // is no file. Both must give no window and an error that names the path.
  for (const std::string& path : {notAFont, std::string("/no/such/font.ttf")}) {
    WindowOptions options;
    options.fontPath = path;
    std::string error;
    EXPECT_EQ(Window::Open(options, &error), nullptr);
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
  std::filesystem::remove(notAFont);
}

// The atlas is uploaded and kept for the whole run: rows below the last glyph are waste.
TEST_F(WindowTest, TheFontAtlasEndsAtItsLastGlyph) {
  AddText("SCORE 42");
  window_->Draw(*engine_);
  // The atlas belongs to the window's ImGui context, and a frame is drawn first so that it is sure
  // to have been built.
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  ASSERT_TRUE(atlas.IsBuilt());
  float lowest = 0;
  // Glyph positions are fractions of the atlas height and custom rects are in pixels, so the
  // latter are divided by the height before the two are compared.
  for (const ImFont* font : atlas.Fonts)
    for (const ImFontGlyph& glyph : font->Glyphs) lowest = std::max(lowest, glyph.V1);
  for (const ImFontAtlasCustomRect& rect : atlas.CustomRects)
    lowest = std::max(lowest, float(rect.Y + rect.Height) / atlas.TexHeight);
  // The last used row may lie above the bottom by twice the glyph padding plus one: with a padding
  // of 1 that is 3 rows. An atlas rounded up to a larger height would leave more and fail.
  EXPECT_GE(lowest * atlas.TexHeight, atlas.TexHeight - 2 * atlas.TexGlyphPadding - 1)
      << "a " << atlas.TexWidth << "x" << atlas.TexHeight << " atlas whose glyphs end at row "
      << lowest * atlas.TexHeight;
}

TEST(WindowOpenTest, NoDisplayGivesNoWindowAndSaysWhy) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, with no SDL started
  // The variables are removed in a child process, so the display of the other tests is untouched.
  // The child exits with 0 only when there is no window and the error starts with the expected
  // words; the pattern also requires a reason after them.
  EXPECT_EXIT(
      {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        std::string error;
        auto window = Window::Open(WindowOptions{}, &error);
        std::fprintf(stderr, "error: %s\n", error.c_str());
        std::exit(window == nullptr && error.rfind("cannot open the window: ", 0) == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "error: cannot open the window: .+");
}

TEST(CanvasTest, ReferenceCanvasFitsTheWindowCentred) {
  struct Case {
    float w, h, scale, offsetX, offsetY;
  };
  // The scale is the smaller of width / 1080 and height / 1920, and the space left over is split
  // evenly. For 1080 by 1080 it is 0.5625, the canvas is 607.5 wide, and (1080 - 607.5) / 2 =
  // 236.25 is left on each side.
  for (Case c : {Case{540, 960, 0.5f, 0, 0}, Case{1080, 1080, 0.5625f, 236.25f, 0},
                 Case{540, 1200, 0.5f, 0, 120}}) {
    CanvasMapping m = CanvasMapping::ForWindow(c.w, c.h);
    EXPECT_FLOAT_EQ(m.scale, c.scale) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(m.offsetX, c.offsetX) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(m.middleY, c.offsetY) << c.w << "x" << c.h;
  }
}

// A phone taller than 9:16 with a notch above and a home bar below: the bars of buttons keep to
// their edges clear of both, the panels stay in the middle, and a backdrop as big as the canvas
// covers the whole screen, so no band is left.
TEST(CanvasTest, OnATallScreenEachGroupKeepsToItsEdgeAndBackdropsFillIt) {
  // The notch takes 47 units at the top and the home bar 34 at the bottom, so widgets have the
  // rows from 47 to 810, which is 763 of the 844.
  const SafeArea safe{47, 0, 34, 0};
  CanvasMapping m = CanvasMapping::ForWindow(390, 844, safe);
  EXPECT_FLOAT_EQ(m.scale, 390.0f / 1080);
  struct Case {
    const char* what;
    Rect rect;
    ScreenEdge edge;
    float top, bottom;  // where it is drawn, window units
  };
  const float s = 390.0f / 1080;
  // Top widgets are measured down from 47 and bottom ones up from 810; the slider starts 1920 -
  // 1700 = 220 canvas units above that edge. The middle group is centred: the scaled canvas is
  // 693.3 high, leaving 69.7, so it starts at about 47 + 34.8 = 81.8.
  for (const Case& c : {
           Case{"top bar", {40, 50, 200, 90}, ScreenEdge::Top, 47 + 50 * s, 47 + 140 * s},
           Case{"slider", {90, 1700, 900, 90}, ScreenEdge::Bottom, 810 - 220 * s, 810 - 130 * s},
           Case{"panel",
                {140, 520, 800, 880},
                ScreenEdge::Middle,
                47 + (763 - 1920 * s) / 2 + 520 * s,
                47 + (763 - 1920 * s) / 2 + 1400 * s},
       }) {
    Image widget;
    widget.rect = c.rect;
    // The widget is given no edge of its own here; the group has to follow from its rect.
    EXPECT_EQ(EdgeOf(widget), c.edge) << c.what;
    ScreenRect r = m.ToScreen(widget);
    EXPECT_NEAR(r.y0, c.top, 0.01) << c.what;
    EXPECT_NEAR(r.y1, c.bottom, 0.01) << c.what;
  }
  // A rect equal to the whole canvas is stretched to the window's real edges, under the notch and
  // the home bar too, so the comparison below is exact.
  Image backdrop;
  backdrop.rect = {0, 0, kCanvasWidth, kCanvasHeight};
  ScreenRect r = m.ToScreen(backdrop);
  EXPECT_EQ(r.x0, 0);
  EXPECT_EQ(r.y0, 0);
  EXPECT_EQ(r.x1, 390);
  EXPECT_EQ(r.y1, 844);
}

TEST(DesktopDeviceTest, OnlyWebAndMailLinksOpen) {
  struct Case {
    const char* url;
    bool openable;
  };
  // It takes an allowed scheme and something after it: the web scheme with nothing behind it is
  // refused, as are files and scripts.
  for (Case c : {Case{"https://example.org/game", true}, Case{"http://example.org", true},
                 Case{"mailto:team@example.org", true}, Case{"file:///etc/passwd", false},
                 Case{"https://", false}, Case{"", false}, Case{"javascript:alert(1)", false}})
    EXPECT_EQ(IsOpenableURL(c.url), c.openable) << c.url;
  DesktopDevice device(PlatformKind::Android);
  device.Vibrate();
  device.Vibrate();
  EXPECT_EQ(device.vibrations(), 2);
  EXPECT_EQ(device.platform(), PlatformKind::Android);
  device.OpenURL("file:///etc/passwd");
  // A refused link must not be recorded as the last one opened.
  EXPECT_EQ(device.lastOpenedURL(), "");
}

}  // namespace
}  // namespace tw::desktop
