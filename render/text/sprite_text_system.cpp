/*
 * Lays out sprite text as one instanced quad per character and draws it through a canvas.
 * LayoutSpriteText turns a string, the entity's matrix, its anchors and the screen projection into
 * SpriteCharacter records. SpriteTextSystem::Render does this per entity and passes the records to
 * Draw, between one Begin and one Finish on the canvas. The game canvas renders into its own
 * framebuffer; Finish restores the renderer's GL state and queues that framebuffer as a scissored
 * draw onto GAMEUI. Between frames the canvas keeps the rectangle its last texts touched, so Begin
 * clears only that.
 */
#include "render/text/sprite_text_system.h"

#include <glad/gl.h>
// glad first: GLFW must not pull in the system GL header.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>
#include <string>

#include "components/component_enums.h"
#include "components/sprite_text.h"
#include "components/texture_component.h"
#include "components/transform.h"
#include "engine/component_manager.h"
#include "engine/decs.h"
#include "engine/resource_provider.h"
#include "engine/system_manager.h"
#include "engine/unfilled_links.h"
#include "render/gl/framebuffer.h"
#include "render/gl/gpu_binding_slots.h"
#include "render/gl/instanced_mesh.h"
#include "render/renderer.h"
#include "render/resource_cache.h"

namespace {

constexpr unsigned char kFirstCharacter = 32;
constexpr unsigned char kLastCharacter = 123;
constexpr int kUnknownCell = '@' - kFirstCharacter;
// One cell as a fraction of the font texture, 1/16 wide and 1/6 high, so the quad's texture
// coordinates cover exactly one cell before cellOffset moves them.
constexpr float kCellWidth = 1.0f / static_cast<float>(kSpriteFontColumns);
constexpr float kCellHeight = 1.0f / static_cast<float>(kSpriteFontRows);
constexpr float kDefaultReferenceHeight = 720.0f;
// An escape: a backslash, 'c' or 'h', and four bytes, one per colour channel.
constexpr std::size_t kEscapeLength = 6;

// The quad of one character: position (x, y, z) and texture coordinate (u, v).
constexpr float kQuadVertices[] = {
    0.0f, 0.0f,  0.0f, 0.0f,       0.0f,         //
    1.0f, 0.0f,  0.0f, kCellWidth, 0.0f,         //
    1.0f, -1.0f, 0.0f, kCellWidth, kCellHeight,  //
    0.0f, -1.0f, 0.0f, 0.0f,       kCellHeight,  //
};
constexpr std::int32_t kQuadIndices[] = {0, 1, 2, 0, 2, 3};

// Per-vertex layout of kQuadVertices: 3 floats of position then 2 of texture coordinate, matching
// the 5-float stride passed in Draw.
const std::vector<int>& QuadAttributeSizes() {
  static const std::vector<int> sizes = {3, 2};
  return sizes;
}

// The matrix's four columns, the two colours and the cell offset.
const std::vector<int>& CharacterAttributeSizes() {
  // 4+4+4+4+4+4+2 = 26 floats per instance, the size the SpriteCharacter static_assert fixes.
  static const std::vector<int> sizes = {4, 4, 4, 4, 4, 4, 2};
  return sizes;
}

// A rectangle whose right is not past its left, or whose top is not above its bottom, is empty;
// ivec4(0) is the empty value used throughout.
bool IsEmpty(const glm::ivec4& pixels) { return pixels.z <= pixels.x || pixels.w <= pixels.y; }

// Empty rectangles are ignored rather than stretched to: Union((0,0,0,0), (10,10,20,20)) is
// (10,10,20,20), not (0,0,20,20).
glm::ivec4 Union(const glm::ivec4& a, const glm::ivec4& b) {
  if (IsEmpty(a)) return b;
  if (IsEmpty(b)) return a;
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
}

// The pixels of a target of `size` that the characters' quads may touch, with a pixel of margin
// (left, bottom, right, top; bottom-left origin, right and top exclusive).
glm::ivec4 CharacterPixels(std::span<const SpriteCharacter> characters, glm::ivec2 size) {
  const glm::ivec4 whole(0, 0, size.x, size.y);
  glm::vec2 low(std::numeric_limits<float>::infinity());
  glm::vec2 high(-std::numeric_limits<float>::infinity());
  for (const SpriteCharacter& character : characters) {
    for (std::size_t corner = 0; corner < 4; ++corner) {
      const float* vertex = kQuadVertices + corner * 5;
      // Each corner goes through the character's full matrix into clip space, then to NDC, then to
      // pixels: NDC x of 0 on a target 1280 wide gives pixel 640.
      const glm::vec4 clip = character.matrix * glm::vec4(vertex[0], vertex[1], vertex[2], 1.0f);
      // Behind the eye or not a number: the whole target, as its extent is unknown.
      if (!(clip.w > 0.0f)) return whole;
      const glm::vec2 pixel = (glm::vec2(clip) / clip.w + 1.0f) * 0.5f * glm::vec2(size);
      if (!std::isfinite(pixel.x) || !std::isfinite(pixel.y)) return whole;
      low = glm::min(low, pixel);
      high = glm::max(high, pixel);
    }
  }
  // Checked after the loop because with no characters low stays +inf and high -inf; the empty
  // rectangle is returned instead.
  if (characters.empty()) return glm::ivec4(0);
  const auto clampTo = [](float value, int limit) {
    return static_cast<int>(std::clamp(value, 0.0f, static_cast<float>(limit)));
  };
  // Floor and ceil plus one pixel of margin, clamped into the target: low.x 10.3 gives left 9,
  // high.x 50.2 gives right 52.
  return {clampTo(std::floor(low.x) - 1.0f, size.x), clampTo(std::floor(low.y) - 1.0f, size.y),
          clampTo(std::ceil(high.x) + 1.0f, size.x), clampTo(std::ceil(high.y) + 1.0f, size.y)};
}

// Example: a 10-byte line with a character width of 8 starts at -40 when centred and at -80 when
// right-aligned.
float StartX(std::string_view anchorX, std::size_t bytes, float characterWidth) {
  const float width = static_cast<float>(bytes) * characterWidth;
  if (anchorX == "center") return -width * 0.5f;
  if (anchorX == "right") return -width;
  return 0.0f;
}

// Returns the first line's y; with 3 lines of height 20, top starts at 20, center at 20 - 30 = -10
// and bottom at 20 - 60 = -40.
float StartY(std::string_view anchorY, std::size_t lines, float lineHeight) {
  const float height = static_cast<float>(lines) * lineHeight;
  if (anchorY == "center") return lineHeight - height * 0.5f;
  if (anchorY == "bottom") return lineHeight - height;
  return lineHeight;
}

// Each byte minus 48, so the digits "1001" give (1, 0, 0, 1).
glm::vec4 EscapeColor(std::string_view digits) {
  const auto channel = [&digits](std::size_t index) {
    return static_cast<float>(static_cast<unsigned char>(digits[index])) - 48.0f;
  };
  return {channel(0), channel(1), channel(2), channel(3)};
}

}  // namespace

// Layout ----------------------------------------------------------------------------------------

int SpriteFontCell(unsigned char byte) {
  return byte >= kFirstCharacter && byte <= kLastCharacter ? byte - kFirstCharacter : kUnknownCell;
}

// The width in units follows the aspect ratio: a 1920x1080 window with reference 720 spans x from
// 0 to 1280. Bottom and top are passed swapped, so y grows downward.
glm::mat4 SpriteTextProjection(int windowWidth, int windowHeight, float referenceHeight) {
  const float right =
      referenceHeight * static_cast<float>(windowWidth) / static_cast<float>(windowHeight);
  return glm::ortho(0.0f, right, referenceHeight, 0.0f, -1.0f, 1.0f);
}

void LayoutSpriteText(std::string_view text, const glm::mat4& model, std::string_view anchorX,
                      std::string_view anchorY, const glm::mat4& projection,
                      std::vector<SpriteCharacter>& characters) {
  // Read from M's diagonal: for M = scale(cw, lh, 1) plus a translation these are the character
  // size, and M's translation still applies per character through model below.
  const float characterWidth = model[0][0];
  const float lineHeight = model[1][1];
  // An empty text still counts as one line, so centre and bottom anchors still shift it.
  const std::size_t lines =
      static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  float y = StartY(anchorY, lines, lineHeight);
  glm::vec4 color1(1.0f);
  glm::vec4 color2(0.0f);

  // The <= visits a final empty line, after a trailing line feed or for the empty text; lineStart
  // = size + 1 then ends the loop.
  for (std::size_t lineStart = 0; lineStart <= text.size();) {
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = text.size();
    const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
    float x = StartX(anchorX, line.size(), characterWidth);

    for (std::size_t index = 0; index < line.size(); ++index) {
      const std::string_view rest = line.substr(index);
      if (rest.size() >= kEscapeLength && rest[0] == '\\' && (rest[1] == 'c' || rest[1] == 'h')) {
        (rest[1] == 'c' ? color1 : color2) = EscapeColor(rest.substr(2, 4));
        // Skips the other five escape bytes without advancing x, though StartX already counted
        // them in the line width.
        index += kEscapeLength - 1;
        continue;
      }
      const int cell = SpriteFontCell(static_cast<unsigned char>(line[index]));
      SpriteCharacter character;
      // T(x, y, 1) multiplies on the left of M, so M's scale does not scale the pen position: with
      // cw 8, the third character of a left-anchored line sits 16 units right of M's translation.
      character.matrix =
          projection * glm::translate(glm::mat4(1.0f), glm::vec3(x, y, 1.0f)) * model;
      character.color1 = color1;
      character.color2 = color2;
      // Byte 'A' is cell 33, column 1 and row 2: u = 1/16 and v = 1 - 3/6 = 0.5, the lower-left
      // corner of that cell with row 0 at the top of the image.
      character.cellOffset =
          glm::vec2(static_cast<float>(cell % kSpriteFontColumns) * kCellWidth,
                    1.0f - static_cast<float>(cell / kSpriteFontColumns + 1) * kCellHeight);
      characters.push_back(character);
      x += characterWidth;
    }
    // y grows by the line height because the projection's y points down.
    y += lineHeight;
    lineStart = lineEnd + 1;
  }
}

// The game's canvas -----------------------------------------------------------------------------

SpriteTextLayerCanvas::SpriteTextLayerCanvas(Renderer& renderer)
    : renderer(renderer), shader(kVertexShaderPath, kFragmentShaderPath) {}

SpriteTextLayerCanvas::~SpriteTextLayerCanvas() = default;

// Without a current GLFW context this is (0, 0), which Render treats as a minimised window.
glm::ivec2 SpriteTextLayerCanvas::WindowSize() const {
  glm::ivec2 size(0);
  if (GLFWwindow* window = glfwGetCurrentContext()) glfwGetWindowSize(window, &size.x, &size.y);
  return size;
}

void SpriteTextLayerCanvas::Begin() {
  // Begin reopens only when layer 2 exists; otherwise open stays false, and Draw and Finish do
  // nothing this frame.
  open = false;
  drewCharacters = false;
  const int layer = static_cast<int>(FramebufferLayer::GAMEUI);
  if (renderer.LayerCount() <= layer) return;
  const Framebuffer& layerTarget = renderer.LayerFramebuffer(layer);
  // The target is created on first use and resized when layer 2 changes size; either way its
  // content is unknown, so the whole target is marked stale for the clear.
  if (target == nullptr) {
    target =
        std::make_unique<Framebuffer>(layerTarget.Width(), layerTarget.Height(), ColorRange::Low);
    stale = glm::ivec4(0, 0, target->Width(), target->Height());
  } else if (target->Width() != layerTarget.Width() || target->Height() != layerTarget.Height()) {
    target->SetSize(layerTarget.Width(), layerTarget.Height());
    stale = glm::ivec4(0, 0, target->Width(), target->Height());
  }

  // Viewport and blend factors are saved so Finish can restore them; otherwise the target's
  // viewport and blend would carry into the renderer's later draws.
  glGetIntegerv(GL_VIEWPORT, savedViewport);
  savedBlendSource = renderer.BlendSource();
  savedBlendDestination = renderer.BlendDestination();
  target->Bind();
  glViewport(0, 0, target->Width(), target->Height());
  // glClear obeys the scissor test, so stale (100,50,300,90) clears only a 200x40 block; the test
  // is switched off again so later text draws are not clipped.
  if (!IsEmpty(stale)) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(stale.x, stale.y, stale.z - stale.x, stale.w - stale.y);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  // drawn restarts empty and grows in Draw; Finish turns it into the next frame's stale rectangle.
  drawn = glm::ivec4(0);
  // The target keeps colours multiplied by their coverage and the coverage as alpha, so the
  // layer draw can put partly covered texels over the layer as the text would have been.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  open = true;
}

void SpriteTextLayerCanvas::Draw(int fontTexture, std::span<const SpriteCharacter> characters) {
  // The font texture is bound even when the text has no characters or the shader failed to link;
  // nothing is drawn then.
  if (!open || fontTexture < 0) return;
  glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + texture_units::kSpriteTextFont));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(fontTexture));
  if (characters.empty() || !shader.IsLinked()) return;
  // The count is capped to the int32 range the draw call takes, and drawn is computed over the
  // same capped span.
  const auto count = static_cast<std::int32_t>(
      std::min<std::size_t>(characters.size(), std::numeric_limits<std::int32_t>::max()));

  shader.Use();
  shader.SetInt("fontTexture", texture_units::kSpriteTextFont);
  // The instanced mesh is built on the first draw and afterwards only refilled, once per text.
  if (characterQuads == nullptr) {
    characterQuads = std::make_unique<InstancedMesh>(
        kQuadVertices, 4, 5 * sizeof(float), kQuadIndices, 6, QuadAttributeSizes(),
        characters.data(), count, sizeof(SpriteCharacter), CharacterAttributeSizes());
  } else {
    characterQuads->UpdateInstances(characters.data(), count, sizeof(SpriteCharacter));
  }
  // A failed bind skips the draw and leaves drewCharacters and drawn as they were, so this text
  // adds nothing to the layer draw.
  if (!characterQuads->Bind()) return;
  glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, count);
  drewCharacters = true;
  drawn = Union(drawn, CharacterPixels(characters.first(static_cast<std::size_t>(count)),
                                       {target->Width(), target->Height()}));
}

void SpriteTextLayerCanvas::Finish() {
  // Finish without an open Begin changes no state.
  if (!open) return;
  open = false;
  renderer.SetBlendFunc(savedBlendSource, savedBlendDestination);
  glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
  // Rebinding the layer the renderer reports as bound undoes target->Bind() from Begin.
  renderer.BindLayer(renderer.BoundLayer());
  // Set before the early return, so a frame that drew nothing records an empty rectangle and the
  // next Begin clears nothing.
  stale = drawn;
  if (!drewCharacters || IsEmpty(drawn)) return;

  ResourceCache& cache = renderer.Resources();
  // Material and mesh are looked up once and then kept; -1 means not yet asked.
  if (layerMaterial == -1) layerMaterial = cache.GetMaterial(kLayerMaterialPath);
  if (layerMesh == -1) layerMesh = cache.GetMesh(kLayerMeshPath);
  DrawRequest draw;
  draw.mesh = layerMesh;
  draw.material = layerMaterial;
  draw.textureA = static_cast<int>(target->ColorTexture());
  // The mesh spans -0.5..0.5: doubled, it covers the layer.
  draw.model = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f, 2.0f, 1.0f));
  draw.layer = static_cast<int>(FramebufferLayer::GAMEUI);
  // Outside the texts' pixels the target is clear, which the layer draw would discard. A
  // clipped draw is a batch of its own.
  draw.ordered = true;
  draw.scissor = true;
  // drawn has a bottom-left origin, while the rectangle's y counts from the top: with height 720
  // and drawn (10,600,200,650), y is 70 and the size 190x50.
  draw.scissorRect = {drawn.x, target->Height() - drawn.w, drawn.z - drawn.x, drawn.w - drawn.y};
  renderer.QueueDraw(draw);
}

// The system ------------------------------------------------------------------------------------

SpriteTextSystem::SpriteTextSystem() = default;
SpriteTextSystem::~SpriteTextSystem() = default;

void SpriteTextSystem::Init() {
  engine = &DECS::Instance();
  if (auto systems = engine->GetManager<SystemManager>()) {
    systems->SetSignature(TypeName<SpriteTextSystem>(),
                          {std::string(TypeName<SpriteText>()), std::string(TypeName<Transform>()),
                           std::string(TypeName<TextureComponent>())});
  }
}

// Only a change of renderer rebuilds the canvas, and the old canvas and its GPU objects are
// released before the new one is made.
void SpriteTextSystem::SetLinks(SpriteTextSystemLinks value) {
  if (value.renderer != links.renderer) {
    layerCanvas.reset();
    if (value.renderer != nullptr) {
      layerCanvas = std::make_unique<SpriteTextLayerCanvas>(*value.renderer);
    }
  }
  links = std::move(value);
  // Asked at once, so Material() and QuadMesh() can hold ids before the first render.
  RequestResources();
}

void SpriteTextSystem::RequestResources() {
  if (links.resources == nullptr) return;
  // An id still -1 after a request is asked for again on the next render.
  if (material == -1) material = links.resources->GetMaterial(kMaterialPath);
  if (quadMesh == -1) quadMesh = links.resources->GetMesh(kQuadMeshPath);
}

void SpriteTextSystem::Render() {
  RequestResources();
  // A canvas given through SetCanvas takes precedence over the game canvas.
  SpriteTextCanvas* canvas = canvasOverride != nullptr ? canvasOverride : layerCanvas.get();
  // With no entities Begin is never called: no layer draw is queued, and the game canvas keeps its
  // stale rectangle for the next frame that has text.
  if (canvas == nullptr || engine == nullptr || entities.empty()) return;
  // A minimised window shows nothing and has no aspect ratio.
  const glm::ivec2 window = canvas->WindowSize();
  if (window.x <= 0 || window.y <= 0) return;
  const auto components = engine->GetManager<ComponentManager>();
  if (components == nullptr) return;
  const auto* texts = components->GetArray<SpriteText>();
  auto* transforms = components->GetArray<Transform>();
  const auto* textures = components->GetArray<TextureComponent>();
  if (texts == nullptr || transforms == nullptr || textures == nullptr) return;

  // The reference height is read again each frame, so a change applies on the next render.
  const float referenceHeight =
      links.referenceHeight ? links.referenceHeight() : kDefaultReferenceHeight;
  const glm::mat4 projection = SpriteTextProjection(window.x, window.y, referenceHeight);

  canvas->Begin();
  // Drawing creates and destroys no entity, so the set is walked in place.
  for (const int entity : entities) {
    const glm::mat4& model = transforms->At(entity).UpdateMatrix();
    const SpriteText& text = texts->At(entity);
    const auto [anchorX, anchorY] = text.GetAnchors();
    // Cleared per text but never shrunk, so its capacity is reused across entities and frames.
    characters.clear();
    LayoutSpriteText(text._text, model, anchorX, anchorY, projection, characters);
    // A font texture below 0 makes the game canvas skip this text.
    canvas->Draw(textures->At(entity).albedoTexture, characters);
  }
  canvas->Finish();
}

std::vector<std::string> SpriteTextSystem::MissingLinks() const {
  return UnfilledLinks({{"referenceHeight", static_cast<bool>(links.referenceHeight)},
                        {"renderer", links.renderer != nullptr},
                        {"resources", links.resources != nullptr}});
}
