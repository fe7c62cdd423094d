/*
 * Provides the built-in 'image' and 'shader' decorators and the tile geometry that image-style
 * decorators share. Each instancer registers its properties, and InstanceDecorator turns the
 * parsed properties into a decorator. Per element, GenerateElementData builds heap data and hands
 * it out as an opaque handle, RenderElement draws it at the element's border-box offset, and
 * ReleaseElementData deletes it; a handle of 0 means nothing to draw.
 * DecoratorTile::GenerateGeometry, filled in by ReadDecoratorTile, places a texture region in a
 * surface according to fit, alignment and orientation.
 */
#include "rml/decorator_builtin.h"

#include <algorithm>
#include <cmath>

#include "rml/element.h"
#include "rml/log.h"
#include "rml/math.h"
#include "rml/mesh_utilities.h"

namespace Rml {
namespace {

// Geometry of one element, held behind a data handle.
struct DecoratorGeometry {
  Geometry geometry;
};

DecoratorDataHandle HoldGeometry(Geometry geometry) {
  // Empty geometry gives handle 0, which HeldGeometry maps back to no geometry, so RenderElement
  // draws nothing.
  if (!geometry) return 0;
  return reinterpret_cast<DecoratorDataHandle>(new DecoratorGeometry{std::move(geometry)});
}

void ReleaseGeometry(DecoratorDataHandle data) {
  delete reinterpret_cast<DecoratorGeometry*>(data);
}

const Geometry* HeldGeometry(DecoratorDataHandle data) {
  return data == 0 ? nullptr : &reinterpret_cast<DecoratorGeometry*>(data)->geometry;
}

class ImageDecorator : public Decorator {
 public:
  ImageDecorator(const DecoratorTile& tile, Texture texture) : tile_(tile) {
    // The texture is kept in the decorator's own list, and the tile holds only its index.
    tile_.texture_index = AddTexture(texture);
  }

  DecoratorDataHandle GenerateElementData(Element* element, BoxArea paint_area) const override {
    RenderManager* render_manager = element->GetRenderManager();
    const Texture texture = GetTexture(tile_.texture_index);
    // Without a render manager or a loaded texture, no data is made.
    if (render_manager == nullptr || !texture) return 0;
    const RenderBox box = element->GetRenderBox(paint_area);
    Mesh mesh;
    tile_.GenerateGeometry(
        mesh, texture.GetDimensions(), box.GetFillOffset(), box.GetFillSize(),
        element->GetComputedValues().image_color.ToPremultiplied(element->GetOpacity()));
    return HoldGeometry(render_manager->MakeGeometry(mesh));
  }
  void ReleaseElementData(DecoratorDataHandle data) const override { ReleaseGeometry(data); }
  void RenderElement(Element* element, DecoratorDataHandle data) const override {
    if (const Geometry* geometry = HeldGeometry(data))
      geometry->Render(element->GetAbsoluteOffset(BoxArea::Border),
                       GetTexture(tile_.texture_index));
  }

 private:
  DecoratorTile tile_;
};

class ImageDecoratorInstancer : public DecoratorInstancer {
 public:
  // Registers the image-* properties and the image shorthand.
  ImageDecoratorInstancer() { RegisterDecoratorTileProperties(*this, "image"); }
  std::shared_ptr<Decorator> InstanceDecorator(
      const String&, const PropertyDictionary& properties,
      const DecoratorInstancerInterface& instancer_interface) override {
    DecoratorTile tile;
    Texture texture;
    // Returns nullptr when the source is missing or no texture could be loaded.
    if (!ReadDecoratorTile("image", properties, instancer_interface, tile, texture)) return nullptr;
    return std::make_shared<ImageDecorator>(tile, texture);
  }
};

// Per element: the quad and the shader compiled for the element's size.
struct ShaderData {
  Geometry geometry;
  CompiledShader shader;
};

class ShaderDecorator : public Decorator {
 public:
  explicit ShaderDecorator(String value) : value_(std::move(value)) {}

  DecoratorDataHandle GenerateElementData(Element* element, BoxArea paint_area) const override {
    RenderManager* render_manager = element->GetRenderManager();
    if (render_manager == nullptr) return 0;
    const RenderBox box = element->GetRenderBox(paint_area);
    const Vector2f size = box.GetFillSize();
    // Zero, negative or NaN sizes produce no data.
    if (!(size.x > 0.f && size.y > 0.f)) return 0;
    Mesh mesh;
    const Colourb colour = Colourb(255, 255, 255, 255).ToPremultiplied(element->GetOpacity());
    // A quad over the fill area with UVs running 0..1 across it, tinted white with the element's
    // opacity.
    MeshUtilities::GenerateQuad(mesh, box.GetFillOffset(), size, colour, {0, 0}, {1, 1});
    // The shader is compiled per element with that element's size, so it is rebuilt whenever the
    // element data is regenerated.
    const Dictionary parameters{{"value", Variant(value_)}, {"dimensions", Variant(size)}};
    auto* data = new ShaderData{render_manager->MakeGeometry(mesh),
                                render_manager->CompileShader("shader", parameters)};
    // The quad and the shader must both exist; otherwise the data is freed and handle 0 returned.
    if (!data->geometry || !data->shader) {
      delete data;
      return 0;
    }
    return reinterpret_cast<DecoratorDataHandle>(data);
  }
  void ReleaseElementData(DecoratorDataHandle data) const override {
    delete reinterpret_cast<ShaderData*>(data);
  }
  void RenderElement(Element* element, DecoratorDataHandle data) const override {
    if (data == 0) return;
    const auto* shader_data = reinterpret_cast<const ShaderData*>(data);
    shader_data->geometry.Render(element->GetAbsoluteOffset(BoxArea::Border), Texture(),
                                 shader_data->shader);
  }

 private:
  String value_;
};

class ShaderDecoratorInstancer : public DecoratorInstancer {
 public:
  ShaderDecoratorInstancer() {
    RegisterProperty("value", "").AddParser("string");
    // A bare decorator value is taken as the value property.
    RegisterShorthand("decorator", "value", ShorthandType::FallThrough);
  }
  std::shared_ptr<Decorator> InstanceDecorator(const String&, const PropertyDictionary& properties,
                                               const DecoratorInstancerInterface&) override {
    const Property* value = properties.GetProperty("value");
    // An empty value string makes no decorator.
    if (value == nullptr || value->string.empty()) return nullptr;
    return std::make_shared<ShaderDecorator>(value->string);
  }
};

}  // namespace

void DecoratorTile::GenerateGeometry(Mesh& mesh, Vector2i texture_dimensions, Vector2f origin,
                                     Vector2f surface, Colourb colour) const {
  // Nothing is drawn into an empty surface or from a texture without dimensions.
  if (!(surface.x > 0.f && surface.y > 0.f) || texture_dimensions.x <= 0 ||
      texture_dimensions.y <= 0)
    return;
  const Vector2f dimensions(texture_dimensions);
  // A zero position and size select the whole texture; sprites give their own rectangle.
  const bool whole = position == Vector2f(0, 0) && size == Vector2f(0, 0);
  const Vector2f signed_size = whole ? dimensions : size;
  // natural is the drawn size before fitting, the region's size times the display scale; a
  // negative size flips the UVs but not the extent.
  const Vector2f natural = glm::abs(signed_size) * display_scale;
  if (!(natural.x > 0.f && natural.y > 0.f)) return;
  // UVs of the region as fractions of the texture.
  Vector2f uv0 = position / dimensions;
  Vector2f uv1 = (signed_size + position) / dimensions;

  // Rows follow the orientation keywords none, flip-horizontal, flip-vertical, rotate-180. The
  // first pair picks which end of each axis tex0 takes and the second pair tex1's, so row 1 swaps
  // x and row 3 swaps both.
  static constexpr float kOrient[4][4] = {{0, 0, 1, 1}, {1, 0, 0, 1}, {0, 1, 1, 0}, {1, 1, 0, 0}};
  const float* k = kOrient[int(orientation)];
  const Vector2f span = uv1 - uv0;
  Vector2f tex0{uv0.x + span.x * k[0], uv0.y + span.y * k[1]};
  Vector2f tex1{uv0.x + span.x * k[2], uv0.y + span.y * k[3]};

  Vector2f quad = surface;
  Vector2f repeat{1, 1};
  bool offset_and_clip = true;
  // The largest uniform scale that fits; e.g. natural 50×50 in a 200×100 surface gives 2, so
  // Contain draws 100×100, Cover scales by 4 to 200×200, and ScaleDown keeps 50×50 because 2 ≥ 1.
  const float contain = std::min(surface.x / natural.x, surface.y / natural.y);
  switch (fit) {
    case Fit::Fill:
      // Fill stretches over the whole surface, so there is nothing to align or clip.
      offset_and_clip = false;
      break;
    case Fit::Contain:
      quad = natural * contain;
      break;
    case Fit::Cover:
      quad = natural * std::max(surface.x / natural.x, surface.y / natural.y);
      break;
    case Fit::ScaleNone:
      quad = natural;
      break;
    case Fit::ScaleDown:
      quad = contain < 1.f ? natural * contain : natural;
      break;
    case Fit::Repeat:
      // Repeat counts multiply the UVs below; e.g. a 200×100 surface over a 50×50 tile gives 4×2.
      repeat = surface / natural;
      offset_and_clip = false;
      break;
    case Fit::RepeatX:
      quad = {surface.x, natural.y};
      repeat = {surface.x / natural.x, 1};
      break;
    case Fit::RepeatY:
      quad = {natural.x, surface.y};
      repeat = {1, surface.y / natural.y};
      break;
  }

  Vector2f offset{0, 0};
  if (offset_and_clip) {
    for (int i = 0; i < 2; ++i) {
      // A percentage places that fraction of the spare room before the quad, and keywords arrive
      // as 0, 50 or 100 percent; e.g. a 100-wide quad centred in 200 gets offset 50.
      offset[i] = Math::Round(align[i].percentage ? (surface[i] - quad[i]) * align[i].value * 0.01f
                                                  : align[i].value);
      // Parts of the quad outside the surface are cut off with the matching share of the UVs. E.g.
      // Cover's 200-high quad centred in 100 has offset −50: 50 is cut before and 50 after,
      // leaving 100 at offset 0 that shows the middle half of the texture.
      const float before = std::max(-offset[i], 0.f);
      const float after = std::max(offset[i] + quad[i] - surface[i], 0.f);
      if (before > 0.f || after > 0.f) {
        const float tex_span = tex1[i] - tex0[i];
        tex0[i] += tex_span * before / quad[i];
        tex1[i] -= tex_span * after / quad[i];
        quad[i] -= before + after;
        offset[i] += before;
      }
    }
  }
  // Repeat counts scale the UVs after clipping; without repeat they are 1.
  tex0 *= repeat;
  tex1 *= repeat;
  Vector2f quad_position = origin + offset;
  // Snapping may shrink the quad to nothing, in which case no quad is added.
  Math::SnapToPixelGrid(quad_position, quad);
  if (quad.x <= 0.f || quad.y <= 0.f) return;
  MeshUtilities::GenerateQuad(mesh, quad_position, quad, colour, tex0, tex1);
}

void RegisterDecoratorTileProperties(EffectSpecification& effect, const String& prefix,
                                     const std::vector<TileStringProperty>& extra) {
  // Registers prefix-src, any extra string properties, then fit, alignment and orientation.
  // ReadDecoratorTile casts the keyword indices straight to the tile's enums, so the keyword lists
  // must stay in the enums' order.
  effect.RegisterProperty(prefix + "-src", "").AddParser("string");
  String shorthand = prefix + "-src, ";
  for (const TileStringProperty& property : extra) {
    effect.RegisterProperty(prefix + property.suffix, property.default_value).AddParser("string");
    shorthand += prefix + property.suffix + ", ";
  }
  effect.RegisterProperty(prefix + "-fit", "fill")
      .AddParser("keyword",
                 "fill, contain, cover, scale-none, scale-down, repeat, repeat-x, repeat-y");
  effect.RegisterProperty(prefix + "-align-x", "center")
      .AddParser("keyword", "left, center, right")
      .AddParser("length_percent");
  effect.RegisterProperty(prefix + "-align-y", "center")
      .AddParser("keyword", "top, center, bottom")
      .AddParser("length_percent");
  effect.RegisterProperty(prefix + "-orientation", "none")
      .AddParser("keyword", "none, flip-horizontal, flip-vertical, rotate-180");
  // The shorthand takes the source, the extras, orientation, fit and then the two alignments, in
  // this order.
  shorthand +=
      prefix + "-orientation, " + prefix + "-fit, " + prefix + "-align-x, " + prefix + "-align-y";
  effect.RegisterShorthand(prefix, shorthand, ShorthandType::FallThrough);
  effect.RegisterShorthand("decorator", prefix, ShorthandType::RecursiveRepeat);
}

bool ReadDecoratorTile(const String& prefix, const PropertyDictionary& properties,
                       const DecoratorInstancerInterface& instancer_interface, DecoratorTile& tile,
                       Texture& texture) {
  const Property* source = properties.GetProperty(prefix + "-src");
  // A missing, empty or 'auto' source makes no tile.
  if (source == nullptr || source->string.empty() || source->string == "auto") return false;
  const Property* fit = properties.GetProperty(prefix + "-fit");
  if (fit != nullptr && fit->unit == Unit::Keyword) tile.fit = DecoratorTile::Fit(fit->keyword);
  // A name that matches a sprite uses the sprite's rectangle and its sheet's texture and scale;
  // any other name is loaded as a texture.
  if (const Sprite* sprite = instancer_interface.GetSprite(source->string)) {
    // Repeating fits are rejected for sprites with a warning.
    if (tile.fit == DecoratorTile::Fit::Repeat || tile.fit == DecoratorTile::Fit::RepeatX ||
        tile.fit == DecoratorTile::Fit::RepeatY) {
      Log::Message(Log::LT_WARNING,
                   "Decorator 'fit' value is '%s', which is incompatible with sprites",
                   fit->string.c_str());
      return false;
    }
    tile.position = sprite->rectangle.position;
    tile.size = sprite->rectangle.size;
    tile.display_scale = sprite->sprite_sheet->display_scale;
    texture =
        sprite->sprite_sheet->texture_source.GetTexture(instancer_interface.GetRenderManager());
  } else {
    texture = instancer_interface.GetTexture(source->string);
  }
  // A null texture, or one with handle 0, fails the whole tile.
  if (!texture || texture.GetHandle() == 0) return false;
  const char* align_names[2] = {"-align-x", "-align-y"};
  for (int i = 0; i < 2; ++i) {
    const Property* align = properties.GetProperty(prefix + align_names[i]);
    if (align == nullptr) continue;
    if (align->unit == Unit::Keyword) {
      // Keyword indices 0, 1 and 2 (left or top, center, right or bottom) become 0, 50 and 100
      // percent.
      tile.align[i] = {true, float(align->keyword) * 50.f};
    } else if (align->unit == Unit::Percent) {
      tile.align[i] = {true, align->number};
    } else if (align->unit == Unit::Px) {
      tile.align[i] = {false, align->number};
    } else {
      // Other units leave this axis's alignment as it was and log a warning.
      Log::Message(Log::LT_WARNING,
                   "Decorator alignment value is '%s' which uses an unsupported unit (use px, %%, "
                   "or keyword)",
                   align->string.c_str());
    }
  }
  const Property* orientation = properties.GetProperty(prefix + "-orientation");
  if (orientation != nullptr && orientation->unit == Unit::Keyword)
    tile.orientation = DecoratorTile::Orientation(orientation->keyword);
  return true;
}

DecoratorInstancer* GetBuiltinDecoratorInstancer(const String& name) {
  // The instancers are built on the first call and shared by every later one; other names give
  // nullptr.
  static ImageDecoratorInstancer image;
  static ShaderDecoratorInstancer shader;
  if (name == "image") return &image;
  if (name == "shader") return &shader;
  return nullptr;
}

}  // namespace Rml
