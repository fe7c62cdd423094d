/*
 * Draws an element's tile image through a shader compiled from a material path, with the material
 * named by an "image-material" property. The instancer reads the "image" tile properties and that
 * material, builds one decorator and returns none when the tile cannot be read or its texture was
 * not added. For each element, GenerateElementData builds the tile's mesh and the shader into a
 * heap ShadedImageData and returns its address as the handle. RenderElement draws through that
 * handle and ReleaseElementData frees it; the handle 0 means nothing to draw.
 */
#include "ui/image_shader_decorator.h"

#include "rml/rml.h"

namespace {

// What one element draws: the tile's quad and the material compiled for it.
struct ShadedImageData {
  Rml::Geometry geometry;
  Rml::CompiledShader shader;
};

class ImageShaderDecorator : public Rml::Decorator {
 public:
  ImageShaderDecorator(const Rml::DecoratorTile& tile, Rml::Texture texture, std::string material)
      : tile(tile), materialPath(std::move(material)) {
    // The decorator keeps its own copy of the tile, whose index now points at its own texture
    // list; HasTexture treats a negative index as no texture.
    this->tile.texture_index = AddTexture(texture);
  }
  bool HasTexture() const { return tile.texture_index >= 0; }

  Rml::DecoratorDataHandle GenerateElementData(Rml::Element* element,
                                               Rml::BoxArea paint_area) const override {
    Rml::RenderManager* renderManager = element->GetRenderManager();
    const Rml::Texture texture = GetTexture(tile.texture_index);
    // Handle 0 owns nothing, and RenderElement skips it, so the element draws nothing.
    if (renderManager == nullptr || !texture) return 0;
    const Rml::RenderBox box = element->GetRenderBox(paint_area);
    // The image's natural size is its tile size in density-independent pixels, times the
    // sprite sheet's display scale.
    Rml::DecoratorTile scaled = tile;
    // For example, a display scale of 1 on a pixel ratio of 2 becomes 2.
    scaled.display_scale *= Rml::ElementUtilities::GetDensityIndependentPixelRatio(element);
    Rml::Mesh mesh;
    scaled.GenerateGeometry(
        mesh, texture.GetDimensions(), box.GetFillOffset(), box.GetFillSize(),
        element->GetComputedValues().image_color.ToPremultiplied(element->GetOpacity()));
    // No vertices: nothing is allocated, and the 0 handle keeps the element blank.
    if (mesh.empty()) return 0;
    auto* data = new ShadedImageData{
        renderManager->MakeGeometry(mesh),
        renderManager->CompileShader("shader", {{"value", Rml::Variant(materialPath)}})};
    // Only the geometry is checked; the data is freed here because a 0 handle owns nothing to
    // release.
    if (!data->geometry) {
      delete data;
      return 0;
    }
    // The address is the handle: ReleaseElementData casts it back and deletes it, so each nonzero
    // handle must be released exactly once.
    return reinterpret_cast<Rml::DecoratorDataHandle>(data);
  }

  void ReleaseElementData(Rml::DecoratorDataHandle data) const override {
    delete reinterpret_cast<ShadedImageData*>(data);
  }

  void RenderElement(Rml::Element* element, Rml::DecoratorDataHandle data) const override {
    if (data == 0) return;
    const auto* shaded = reinterpret_cast<const ShadedImageData*>(data);
    // Drawn at the border box's offset, because the mesh was built from the fill offset and size
    // of the render box for the paint area.
    shaded->geometry.Render(element->GetAbsoluteOffset(Rml::BoxArea::Border),
                            GetTexture(tile.texture_index), shaded->shader);
  }

 private:
  Rml::DecoratorTile tile;
  std::string materialPath;
};

}  // namespace

// With the prefix "image" the extra property is "image-material", which is the name
// InstanceDecorator reads.
void RegisterShadedImageProperties(Rml::EffectSpecification& effect, const std::string& prefix) {
  Rml::RegisterDecoratorTileProperties(
      effect, prefix, {{"-material", ImageShaderDecoratorInstancer::kDefaultMaterial}});
}

ImageShaderDecoratorInstancer::ImageShaderDecoratorInstancer() {
  RegisterShadedImageProperties(*this, "image");
}

std::shared_ptr<Rml::Decorator> ImageShaderDecoratorInstancer::InstanceDecorator(
    const Rml::String&, const Rml::PropertyDictionary& properties,
    const Rml::DecoratorInstancerInterface& instancer_interface) {
  Rml::DecoratorTile tile;
  Rml::Texture texture;
  if (!Rml::ReadDecoratorTile("image", properties, instancer_interface, tile, texture))
    return nullptr;
  // An absent property falls back to kDefaultMaterial.
  const Rml::Property* material = properties.GetProperty("image-material");
  auto decorator = std::make_shared<ImageShaderDecorator>(
      tile, texture, material != nullptr ? material->string : kDefaultMaterial);
  return decorator->HasTexture() ? decorator : nullptr;
}
