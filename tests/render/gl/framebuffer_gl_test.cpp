/*
 * Checks the Framebuffer class against a live GL context: the size it records and the size it
 * allocates for its colour and depth textures, the colour format for each range, completeness
 * after each change, and drawing its textures through the renderer's copy program and full-screen
 * quad. The FramebufferDraw fixture owns a ResourceCache on the GL backend, which supplies that
 * program, and the quad mesh. Tests that switch off blending or depth testing restore the earlier
 * state, and each test ends by checking glGetError, so an error raised at any earlier step shows
 * up.
 */
#include <glad/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "render/gl/framebuffer.h"
#include "render/gl/gpu_mesh.h"
#include "render/gl/shader.h"
#include "render/mesh_file.h"
#include "render/resource_cache.h"
#include "tests/support/gl_test_environment.h"
#include "tests/support/image_compare.h"

namespace {

using testing_support::kTestWindowHeight;
using testing_support::kTestWindowWidth;

struct TextureSize {
  GLint width;
  GLint height;
  // The defaulted comparison is what lets EXPECT_EQ compare sizes and print both on a mismatch.
  friend bool operator==(const TextureSize&, const TextureSize&) = default;
};

// Reads level 0 and leaves the texture bound to GL_TEXTURE_2D.
TextureSize SizeOf(GLuint texture) {
  TextureSize size{};
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size.width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size.height);
  return size;
}

TEST(Framebuffer, RecordedAndAllocatedSizes) {
  // make builds the framebuffer, change acts on it, and width, height and fixed are what must
  // follow. The allocated textures must match the recorded size.
  const struct {
    const char* name;
    std::function<std::unique_ptr<Framebuffer>()> make;
    std::function<void(Framebuffer&)> change;
    int width;
    int height;
    bool fixed;
  } cases[] = {
      {"fixed size", [] { return std::make_unique<Framebuffer>(16, 8); }, [](Framebuffer&) {}, 16,
       8, true},
      {"no size records 1 x 1", [] { return std::make_unique<Framebuffer>(0, 0); },
       [](Framebuffer&) {}, 1, 1, true},
      {"the window's size",
       [] { return std::make_unique<Framebuffer>(Framebuffer::FollowingWindow(24, 12)); },
       [](Framebuffer&) {}, 24, 12, false},
      {"a fixed size ignores the window", [] { return std::make_unique<Framebuffer>(16, 8); },
       [](Framebuffer& framebuffer) { framebuffer.FitWindow(40, 20); }, 16, 8, true},
      {"one that follows the window takes the size it is given, not the GL window's",
       [] { return std::make_unique<Framebuffer>(Framebuffer::FollowingWindow(24, 12)); },
       [](Framebuffer& framebuffer) {
         // After SetSize(8, 4), FitWindow(40, 20) still wins, and 40 x 20 differs from the test
         // window's own size.
         framebuffer.SetSize(8, 4);
         framebuffer.FitWindow(40, 20);
       },
       40, 20, false},
      {"a new size reallocates both textures", [] { return std::make_unique<Framebuffer>(16, 8); },
       [](Framebuffer& framebuffer) { framebuffer.SetSize(32, 16); }, 32, 16, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const auto framebuffer = test.make();
    test.change(*framebuffer);
    EXPECT_EQ(framebuffer->Width(), test.width);
    EXPECT_EQ(framebuffer->Height(), test.height);
    EXPECT_EQ(framebuffer->IsFixedSize(), test.fixed);
    // Both textures must be reallocated to the recorded size, including after SetSize or
    // FitWindow.
    EXPECT_EQ(SizeOf(framebuffer->ColorTexture()), (TextureSize{test.width, test.height}));
    EXPECT_EQ(SizeOf(framebuffer->DepthTexture()), (TextureSize{test.width, test.height}));
    framebuffer->Bind();
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // Back to the default framebuffer, so the next case starts unbound.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(Framebuffer, ColourRangeAndDepthAreAsAsked) {
  const auto internalFormat = [](GLuint texture) {
    GLint format = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    return format;
  };
  Framebuffer layer = Framebuffer::FollowingWindow(kTestWindowWidth, kTestWindowHeight);
  // Without a colour range given, a window-following framebuffer gets a 16-bit float colour
  // texture and a depth texture.
  EXPECT_EQ(internalFormat(layer.ColorTexture()), GL_RGBA16F);
  EXPECT_TRUE(layer.HasDepth());
  // Changing the range reallocates the colour texture at its current size.
  layer.SetColorRange(ColorRange::Low);
  EXPECT_EQ(internalFormat(layer.ColorTexture()), GL_RGBA8);
  EXPECT_EQ(SizeOf(layer.ColorTexture()), (TextureSize{kTestWindowWidth, kTestWindowHeight}));

  Framebuffer work(16, 8, ColorRange::Low, Framebuffer::kNoDepth);
  EXPECT_EQ(internalFormat(work.ColorTexture()), GL_RGBA8);
  EXPECT_FALSE(work.HasDepth());
  // Without depth, DepthTexture reports 0.
  EXPECT_EQ(work.DepthTexture(), 0u);
  work.SetSize(32, 16);
  // The range change after SetSize must keep the new 32 x 16 size.
  work.SetColorRange(ColorRange::High);
  EXPECT_EQ(internalFormat(work.ColorTexture()), GL_RGBA16F);
  EXPECT_EQ(SizeOf(work.ColorTexture()), (TextureSize{32, 16}));
  for (const Framebuffer* framebuffer : {&layer, &work}) {
    framebuffer->Bind();
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
              static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The copy program and full-screen quad the renderer draws layers with.
class FramebufferDraw : public testing::Test {
 protected:
  // A null copy program means the shader failed to load, and every draw below would fail.
  void SetUp() override { ASSERT_NE(copy, nullptr); }

  // cache must be declared before copy, because copy's initialiser uses it.
  ResourceCache cache{MakeGlBackend()};
  Shader* copy =
      cache.GetShaderById(cache.GetShader("GAME/Shaders/Vertex/FramebufferVertexShader.glsl",
                                          "GAME/Shaders/Fragment/FramebufferFragmentShader.glsl"));
  const GpuMesh quad{LoadMeshFile("GAME/Assets/Meshes/FramebufferMesh.txt")};
};

TEST_F(FramebufferDraw, DrawsItsColourOrItsDepthTextureOverWhatIsBound) {
  Framebuffer source = Framebuffer::FollowingWindow(kTestWindowWidth, kTestWindowHeight);
  source.Bind();
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  // The source's depth is cleared to 0.25 so it can be told apart when read back through the red
  // channel.
  glClearDepth(0.25);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Put back to the default, so later clears elsewhere still clear to 1.0.
  glClearDepth(1.0);

  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, kTestWindowWidth, kTestWindowHeight);
  // The current state is saved so it can be restored after the draws.
  const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
  const GLboolean blend = glIsEnabled(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  copy->Use();
  copy->SetInt("inTexture", 0);
  ASSERT_TRUE(quad.Bind());
  for (const bool depth : {false, true}) {
    SCOPED_TRACE(depth ? "depth" : "colour");
    // Draw(true) samples the depth texture instead of the colour texture, through the same bound
    // program and quad.
    source.Draw(depth);
    const auto pixel = testing_support::ReadFramebufferPixels(32, 32, 1, 1).At(0, 0);
    // The colour is green; the depth (0.25) arrives in the red channel.
    EXPECT_NEAR(pixel[0], depth ? 64 : 0, 1);
    EXPECT_NEAR(pixel[1], depth ? 0 : 255, 1);
  }
  if (depthTest == GL_TRUE) glEnable(GL_DEPTH_TEST);
  if (blend == GL_TRUE) glEnable(GL_BLEND);
  glBindVertexArray(0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(FramebufferDraw, TexelForTexelGivesEveryPixelItsTexelAndLeavesLinearSampling) {
  // Columns alternating between 0 and 1 in red: any blend of neighbours shows as a value between.
  constexpr int kWidth = 8;
  constexpr int kHeight = 2;
  std::vector<float> stripes;
  // With a width of 8 (even), every row begins with a 0 column: 0,1,0,1,...
  for (int texel = 0; texel < kWidth * kHeight; ++texel) {
    stripes.insert(stripes.end(), {static_cast<float>(texel % 2), 0.0f, 0.0f, 1.0f});
  }
  Framebuffer source(kWidth, kHeight, ColorRange::High, Framebuffer::kNoDepth);
  glBindTexture(GL_TEXTURE_2D, source.ColorTexture());
  // 0 and 1 are exact in 16-bit float, so the read-back can be compared for exact equality.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_RGBA, GL_FLOAT, stripes.data());
  Framebuffer target(kWidth, kHeight, ColorRange::High, Framebuffer::kNoDepth);

  const GLboolean blend = glIsEnabled(GL_BLEND);
  glDisable(GL_BLEND);
  copy->Use();
  copy->SetInt("inTexture", 0);
  ASSERT_TRUE(quad.Bind());
  target.Bind();
  // A viewport the size of the texture maps each pixel to exactly one texel.
  glViewport(0, 0, kWidth, kHeight);
  source.DrawTexelForTexel();
  std::vector<float> drawn(stripes.size());
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_FLOAT, drawn.data());
  // Exact equality: any blend of neighbouring texels would show up as a value between 0 and 1.
  EXPECT_EQ(drawn, stripes);

  for (const GLenum filter : {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER}) {
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, source.ColorTexture());
    glGetTexParameteriv(GL_TEXTURE_2D, filter, &value);
    // After the texel-for-texel draw, both filters must be back to linear.
    EXPECT_EQ(value, GL_LINEAR) << "later readers filter the texture linearly";
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The viewport and blending are put back as they were before the test.
  glViewport(0, 0, kTestWindowWidth, kTestWindowHeight);
  if (blend == GL_TRUE) glEnable(GL_BLEND);
  glBindVertexArray(0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
