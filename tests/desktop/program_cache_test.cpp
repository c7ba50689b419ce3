// Shader programs kept compiled between starts: taken from the folder when it holds them, and
// compiled afresh (and kept again) whenever what is there cannot serve.
#include "platform/desktop/program_cache.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/desktop/shaders.h"
#include "tests/desktop/window_fixture.h"

namespace tw::desktop {
namespace {

namespace fs = std::filesystem;

class ProgramCacheTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (HasFatalFailure()) return;
    folder_ = fs::temp_directory_path() /
              ("tw_programs_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Builds the colour program from `folder` and says where it came from.
  ProgramOrigin Build(const fs::path& folder, std::string fragment = "") {
    std::string error;
    ProgramOrigin origin{};
    if (fragment.empty()) fragment = ColorFragmentShader(GlslDialect::Desktop330);
    GLuint program = BuildKeptProgram(folder, ColorVertexShader(GlslDialect::Desktop330), fragment,
                                      &error, &origin);
    EXPECT_NE(program, 0u) << error;
    EXPECT_NE(glGetUniformLocation(program, "uTransform"), -1) << "not the colour program";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteProgram(program);
    return origin;
  }

  std::vector<fs::path> KeptFiles() const {
    std::vector<fs::path> files;
    if (fs::exists(folder_))
      for (const auto& entry : fs::directory_iterator(folder_)) files.push_back(entry.path());
    return files;
  }

  fs::path folder_;
};

TEST_F(ProgramCacheTest, AProgramIsCompiledOnceThenTakenFromTheFolder) {
  EXPECT_EQ(Build(folder_), ProgramOrigin::Compiled);
  ASSERT_EQ(KeptFiles().size(), 1u);
  EXPECT_EQ(Build(folder_), ProgramOrigin::Kept);
  EXPECT_EQ(Build(folder_), ProgramOrigin::Kept);
  EXPECT_EQ(KeptFiles().size(), 1u) << "no copies left behind";
}

TEST_F(ProgramCacheTest, AChangedShaderIsCompiledAndKeptBesideTheOld) {
  EXPECT_EQ(Build(folder_), ProgramOrigin::Compiled);
  std::string changed = ColorFragmentShader(GlslDialect::Desktop330) + "\n// changed\n";
  EXPECT_EQ(Build(folder_, changed), ProgramOrigin::Compiled);
  EXPECT_EQ(Build(folder_, changed), ProgramOrigin::Kept);
  EXPECT_EQ(Build(folder_), ProgramOrigin::Kept);
}

// What a crash, a full disk or another build of the driver may leave: the program is compiled
// as if nothing were kept, and the file is replaced by a good one.
struct DamageCase {
  const char* name;
  void (*damage)(std::string& bytes);
};

class DamagedProgramFileTest : public ProgramCacheTest,
                               public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedProgramFileTest, IsCompiledAfreshAndReplaced) {
  ASSERT_EQ(Build(folder_), ProgramOrigin::Compiled);
  ASSERT_EQ(KeptFiles().size(), 1u);
  const fs::path file = KeptFiles()[0];
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  GetParam().damage(bytes);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;

  EXPECT_EQ(Build(folder_), ProgramOrigin::Compiled);
  EXPECT_EQ(Build(folder_), ProgramOrigin::Kept) << "the damaged file was not replaced";
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedProgramFileTest,
    ::testing::Values(
        DamageCase{"Empty", [](std::string& b) { b.clear(); }},
        DamageCase{"CutShort", [](std::string& b) { b.resize(b.size() / 2); }},
        DamageCase{"CutInItsHeader", [](std::string& b) { b.resize(10); }},
        DamageCase{"ALongerTail", [](std::string& b) { b += "more"; }},
        DamageCase{"BentBinary", [](std::string& b) { b[b.size() - 40] ^= 0x5a; }},
        DamageCase{"HugeLengths", [](std::string& b) { b.replace(12, 4, "\xff\xff\xff\x7f"); }},
        // The same name for another key: another driver, or a shader that hashes alike.
        DamageCase{"AnotherKey", [](std::string& b) { b[24] ^= 0x01; }},
        DamageCase{"NotOurs",
                   [](std::string& b) {
                     b = "\x7f"
                         "ELF garbage";
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramCacheTest, AFolderThatCannotBeWrittenOnlyMeansCompilingEveryTime) {
  fs::create_directories(folder_);
  const fs::path blocked = folder_ / "a-file-not-a-folder";
  std::ofstream(blocked) << "x";
  EXPECT_EQ(Build(blocked), ProgramOrigin::Compiled);
  EXPECT_EQ(Build(blocked), ProgramOrigin::Compiled);
  EXPECT_EQ(Build({}), ProgramOrigin::Compiled);
}

}  // namespace
}  // namespace tw::desktop
