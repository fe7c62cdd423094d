/*
 * Hands out integer handles for materials, meshes, shaders and textures, loading each once and
 * answering later requests for the same normalised path (for mesh files, the same file identity)
 * with the stored handle. Material and mesh handles are indices into this cache's tables, while
 * shader and texture handles are the program and texture ids the owned backend returns. Mesh files
 * and textures are held to byte budgets: anything over its budget, or a mesh over the
 * vertex-attribute limit, is stored as an empty mesh or a placeholder texture, so a failed path is
 * not retried. Indices freed by ReleaseMesh are reused, and the Clear methods drop whole tables.
 */
#include "render/resource_cache.h"

#include <glad/gl.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "engine/json_file.h"
#include "os/file_path.h"
#include "os/file_stamp.h"
#include "render/mesh_file.h"
#include "render/texture_loading.h"

namespace {

// Returned for any index outside the table, so callers get a reference to a real material instead
// of an error; built once, on first use.
const Material& DefaultMaterial() {
  static const Material material;
  return material;
}

const Mesh& EmptyMesh() {
  static const Mesh mesh;
  return mesh;
}

// Widened to 64 bits before multiplying, so a 16384 x 16384 texture (268,435,456 pixels) times the
// bytes per pixel cannot overflow an int.
std::uint64_t TextureBytesOf(int width, int height) {
  return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
         ResourceCache::kTextureBytesPerPixel;
}

}  // namespace

ResourceCache::ResourceCache(std::unique_ptr<GpuBackend> backend, std::uint64_t textureByteBudget,
                             std::uint64_t meshByteBudget)
    : backend(std::move(backend)),
      meshByteBudget(meshByteBudget),
      textureByteBudget(textureByteBudget) {}

// ClearAll deletes textures and destroys shaders through the backend, which is still alive here
// because members are destroyed only after this body runs.
ResourceCache::~ResourceCache() { ClearAll(); }

// Materials ---------------------------------------------------------------------------------

int ResourceCache::GetMaterial(const std::string& path) {
  // Paths that normalise alike share one material; an empty path gives -1, which MaterialAt
  // answers with the default material.
  std::string key = os::NormalizePath(path);
  if (key.empty()) return -1;
  if (const auto found = materialIndices.find(key); found != materialIndices.end()) {
    return found->second;
  }
  JsonFile file;
  std::string filePath = key;
  nlohmann::json document = nlohmann::json::object();
  // A file that cannot be read or parsed leaves the document an empty object; the result is still
  // cached under the key, so the message prints once and later requests get the same index.
  try {
    LoadJsonFile(file, filePath);
    document = std::move(file.document);
  } catch (const std::exception& error) {
    std::printf("Material : %s: %s; using the default material\n", key.c_str(), error.what());
  }
  Material material = ReadMaterial(document, *this, key);
  // Materials are only removed by ClearMaterials, so an index stays valid until then.
  const int index = static_cast<int>(materials.size());
  materials.push_back(material);
  materialIndices.emplace(std::move(key), index);
  return index;
}

const Material& ResourceCache::MaterialAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= materials.size()) return DefaultMaterial();
  return materials[static_cast<std::size_t>(index)];
}

// Meshes ------------------------------------------------------------------------------------

int ResourceCache::StoreMesh(const std::string& name, Mesh mesh) {
  // Each mesh's own attributes plus the renderer's per-instance attributes must fit the context's
  // limit: were the limit 16 and the instance attributes 10, a mesh with 7 attributes (17) would
  // be replaced and one with 6 would fit.
  const int limit = backend->MaxVertexAttributes();
  if (mesh.AttributeCount() + kRendererInstanceAttributeCount > limit) {
    std::printf(
        "ResourceCache : mesh %s: its %d vertex attributes and the %d instance "
        "attributes exceed the context's limit of %d; using an empty mesh\n",
        name.c_str(), mesh.AttributeCount(), kRendererInstanceAttributeCount, limit);
    mesh = Mesh{};
  }
  // Takes the index freed most recently by ReleaseMesh before growing the table.
  if (freeMeshIndices.empty()) {
    meshes.push_back(std::move(mesh));
    return static_cast<int>(meshes.size() - 1);
  }
  const int index = freeMeshIndices.back();
  freeMeshIndices.pop_back();
  meshes[static_cast<std::size_t>(index)] = std::move(mesh);
  return index;
}

// The whole file is loaded before the check. With a budget of 1000 bytes and 900 used, left is
// 100, so a 150-byte mesh becomes an empty mesh; once usage passes the budget, left stays 0 rather
// than wrapping below zero.
Mesh ResourceCache::ReadMeshWithinBudget(const std::string& file) const {
  Mesh mesh = LoadMeshFile(file);
  const std::uint64_t bytes = mesh.DataBytes();
  const std::uint64_t left = meshBytes < meshByteBudget ? meshByteBudget - meshBytes : 0;
  if (bytes <= left) return mesh;
  std::printf(
      "ResourceCache : mesh %s: its %llu bytes are more than the %llu there is room for in the "
      "mesh budget (%llu bytes for all meshes read from files); using an empty mesh\n",
      file.c_str(), static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(left),
      static_cast<unsigned long long>(meshByteBudget));
  return Mesh{};
}

int ResourceCache::GetMesh(const std::string& path) {
  const std::string file = os::NormalizePath(path);
  if (file.empty()) return -1;
  const std::optional<os::FileIdentity> identity = os::IdentifyFile(file);
  if (!identity) {
    // By the lexically normal spelling ("a/./b//c.txt" is "a/b/c.txt"), so that a missing file
    // is one empty mesh and one line under most of its spellings.
    std::string spelling = std::filesystem::path(file).lexically_normal().string();
    if (const auto found = missingFileMeshIndices.find(spelling);
        found != missingFileMeshIndices.end()) {
      return found->second;
    }
    // A file that cannot be identified is not checked against the budget nor counted in meshBytes;
    // its index is cached under the spelling so the load is not repeated.
    const int index = StoreMesh(file, LoadMeshFile(file));
    missingFileMeshIndices.emplace(std::move(spelling), index);
    return index;
  }
  // Keyed by file identity, so two different paths to the same file share one mesh.
  if (const auto found = fileMeshIndices.find(*identity); found != fileMeshIndices.end()) {
    return found->second;
  }
  const int index = StoreMesh(file, ReadMeshWithinBudget(file));
  // Counts the mesh as stored, so a mesh replaced by an empty one adds only what the empty mesh
  // holds.
  meshBytes += meshes[static_cast<std::size_t>(index)].DataBytes();
  fileMeshIndices.emplace(*identity, index);
  return index;
}

// Names are used as given, not normalised. A repeated name returns the first index and ignores the
// new mesh. Only meshes added here enter meshNames, which makes them the only ones ReleaseMesh can
// free.
int ResourceCache::AddMesh(const std::string& name, const Mesh& mesh) {
  if (name.empty()) return -1;
  if (const auto found = meshIndices.find(name); found != meshIndices.end()) return found->second;
  const int index = StoreMesh(name, mesh);
  meshIndices.emplace(name, index);
  meshNames[index] = name;
  return index;
}

// Looks among added names first, then among meshes read from files by identity; meshes stored for
// missing files are never found.
bool ResourceCache::FindMesh(const std::string& name, int& index) const {
  if (const auto added = meshIndices.find(name); added != meshIndices.end()) {
    index = added->second;
    return true;
  }
  const std::optional<os::FileIdentity> identity = os::IdentifyFile(os::NormalizePath(name));
  if (!identity) return false;
  const auto read = fileMeshIndices.find(*identity);
  if (read == fileMeshIndices.end()) return false;
  index = read->second;
  return true;
}

// File meshes and unknown indices are ignored. The freed slot is emptied and queued for reuse, so
// the old index may later name a different mesh.
void ResourceCache::ReleaseMesh(int index) {
  const auto named = meshNames.find(index);
  if (named == meshNames.end()) return;
  meshIndices.erase(named->second);
  meshNames.erase(named);
  meshes[static_cast<std::size_t>(index)] = Mesh{};
  freeMeshIndices.push_back(index);
}

const Mesh& ResourceCache::MeshAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= meshes.size()) return EmptyMesh();
  return meshes[static_cast<std::size_t>(index)];
}

// Shaders -----------------------------------------------------------------------------------

int ResourceCache::GetShader(const std::string& vertex, const std::string& fragment,
                             const std::string& geometry, const std::string& compute,
                             const std::string& tessEvaluation, const std::string& tessControl) {
  return GetShader(
      ShaderStagePaths{vertex, fragment, geometry, compute, tessEvaluation, tessControl});
}

// The key is all six normalised stage paths, including unused stages, so the same stages given
// under different spellings share one program.
int ResourceCache::GetShader(const ShaderStagePaths& paths) {
  const ShaderStagePaths normalised{
      os::NormalizePath(paths.vertex),         os::NormalizePath(paths.fragment),
      os::NormalizePath(paths.geometry),       os::NormalizePath(paths.compute),
      os::NormalizePath(paths.tessEvaluation), os::NormalizePath(paths.tessControl)};
  auto key = normalised.AsArray();
  if (const auto found = shaders.find(key); found != shaders.end()) return found->second.program;
  BuiltShader built = backend->BuildShader(normalised);
  const int program = built.program;
  // A build without a shader object is still stored under its key, so these paths return its
  // program without building again, while GetShaderById gives null for it.
  if (built.shader) shadersByProgram[program] = built.shader.get();
  shaders.emplace(std::move(key), std::move(built));
  return program;
}

Shader* ResourceCache::GetShaderById(int program) const {
  const auto found = shadersByProgram.find(program);
  return found != shadersByProgram.end() ? found->second : nullptr;
}

// Textures ----------------------------------------------------------------------------------

int ResourceCache::StoreTexture(std::string key, const TexturePixels& image,
                                const TextureSampling& sampling) {
  // The entry is keyed by name, and its bytes are width x height of the image actually uploaded,
  // so a placeholder costs only its own pixels.
  const unsigned int id = backend->CreateTexture(image, sampling);
  textures[std::move(key)] = CachedTexture{id, sampling, image.width, image.height};
  textureBytes += TextureBytesOf(image.width, image.height);
  return static_cast<int>(id);
}

// Whole pixels that still fit, rounded down; 0 once usage has reached or passed the budget.
std::int64_t ResourceCache::PixelsLeftInBudget() const {
  const std::uint64_t left =
      textureBytes < textureByteBudget ? textureByteBudget - textureBytes : 0;
  return static_cast<std::int64_t>(left / kTextureBytesPerPixel);
}

std::string ResourceCache::BudgetNote() const {
  const std::uint64_t left =
      textureBytes < textureByteBudget ? textureByteBudget - textureBytes : 0;
  return " in the texture budget (" + std::to_string(textureByteBudget) +
         " bytes for all textures at " + std::to_string(kTextureBytesPerPixel) +
         " a pixel, decoded and on the GPU; " + std::to_string(left) + " left)";
}

// The filters and wrap given here apply only on the first load; a later request for the same path
// with other settings returns the first texture.
int ResourceCache::GetTexture(const std::string& path, int minFilter, int magFilter, int wrap) {
  std::string key = os::NormalizePath(path);
  if (key.empty()) return -1;
  if (const auto found = textures.find(key); found != textures.end()) {
    return static_cast<int>(found->second.id);
  }
  // The decoded pixels go to the GPU as they are and are freed right after.
  ImageFile decoded;
  // On failure the placeholder is stored under this path, so the file is not decoded again and the
  // returned id is the placeholder's.
  if (!DecodeTextureFile(key, decoded, PixelsLeftInBudget(), BudgetNote())) {
    return StoreTexture(std::move(key), PlaceholderTexture().View(), {minFilter, magFilter, wrap});
  }
  return StoreTexture(std::move(key), {decoded.Width(), decoded.Height(), decoded.Pixels()},
                      {minFilter, magFilter, wrap});
}

int ResourceCache::CreateTexture(int width, int height, const std::uint8_t* pixels,
                                 const std::string& name, int minFilter, int magFilter) {
  std::string key = os::NormalizePath(name);
  if (key.empty()) return -1;
  if (const auto found = textures.find(key); found != textures.end()) {
    return static_cast<int>(found->second.id);
  }
  const TextureSampling sampling{minFilter, magFilter, GL_REPEAT};
  // The size is checked before the budget, so a 0 x 0 request is replaced without consulting the
  // budget.
  if (pixels == nullptr || width < 1 || height < 1 || width > kMaxTextureSize ||
      height > kMaxTextureSize) {
    std::printf(
        "Texture : %s: %s %dx%d is not a texture of 1 to %d pixels a side; using a 1x1 "
        "placeholder\n",
        key.c_str(), pixels == nullptr ? "no pixels for" : "size", width, height, kMaxTextureSize);
    return StoreTexture(std::move(key), PlaceholderTexture().View(), sampling);
  }
  // Multiplied in 64 bits, so the product of two sides up to kMaxTextureSize cannot overflow
  // before it is compared with the pixels left.
  if (std::int64_t{width} * std::int64_t{height} > PixelsLeftInBudget()) {
    std::printf(
        "Texture : %s: %d x %d pixels are more than the %lld there is room for%s; using a "
        "1x1 placeholder\n",
        key.c_str(), width, height, static_cast<long long>(PixelsLeftInBudget()),
        BudgetNote().c_str());
    return StoreTexture(std::move(key), PlaceholderTexture().View(), sampling);
  }
  return StoreTexture(std::move(key), {width, height, pixels}, sampling);
}

int ResourceCache::CreateTexture(int width, int height, const std::uint8_t* pixels,
                                 const std::string& name) {
  return CreateTexture(width, height, pixels, name, GL_NEAREST, GL_NEAREST);
}

bool ResourceCache::HasTexture(const std::string& name) const {
  return FindTexture(name) != nullptr;
}

const CachedTexture* ResourceCache::FindTexture(std::string_view name) const {
  const auto found = textures.find(os::NormalizePath(name));
  return found != textures.end() ? &found->second : nullptr;
}

// Linear search by id; the first entry with that id is deleted and its bytes returned to the
// budget, and an unknown id changes nothing.
void ResourceCache::DeleteTexture(int texture) {
  for (auto entry = textures.begin(); entry != textures.end(); ++entry) {
    if (static_cast<int>(entry->second.id) == texture) {
      backend->DeleteTexture(entry->second.id);
      textureBytes -= TextureBytesOf(entry->second.width, entry->second.height);
      textures.erase(entry);
      return;
    }
  }
}

// Clearing ----------------------------------------------------------------------------------

void ResourceCache::ClearMaterials() {
  // Every material index handed out before now falls outside the table, so MaterialAt answers it
  // with the default material.
  materials.clear();
  materialIndices.clear();
}

// Resets meshBytes, so the whole mesh budget is available again to later reads.
void ResourceCache::ClearMeshes() {
  meshes.clear();
  fileMeshIndices.clear();
  missingFileMeshIndices.clear();
  meshBytes = 0;
  meshIndices.clear();
  freeMeshIndices.clear();
  meshNames.clear();
}

void ResourceCache::ClearTextures() {
  for (const auto& [key, texture] : textures) backend->DeleteTexture(texture.id);
  textures.clear();
  textureBytes = 0;
}

// The id map is emptied first, since it points at shader objects that are about to be destroyed.
void ResourceCache::ClearShaders() {
  shadersByProgram.clear();
  for (auto& [key, built] : shaders) backend->DestroyShader(std::move(built));
  shaders.clear();
}

void ResourceCache::ClearAll() {
  ClearMaterials();
  ClearMeshes();
  ClearTextures();
  ClearShaders();
}
