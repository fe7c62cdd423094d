// The render manager's shared geometry handles: a handle goes back to the render interface once,
// however often its geometry is let go and taken again before the end of the update.

#include "rml/render_manager.h"

#include <vector>

#include "tests/rml/rml_test_support.h"

namespace rml_test {
namespace {

class ReleaseLoggingRenderInterface : public RecordingRenderInterface {
 public:
  void ReleaseGeometry(Rml::CompiledGeometryHandle geometry) override {
    released.push_back(geometry);
    RecordingRenderInterface::ReleaseGeometry(geometry);
  }
  std::vector<Rml::CompiledGeometryHandle> released;
};

// A triangle whose first corner lies at x.
Rml::Mesh Triangle(float x) {
  Rml::Mesh mesh;
  for (const Rml::Vector2f corner : {Rml::Vector2f(x, 0.f), {x + 1.f, 0.f}, {x, 1.f}}) {
    Rml::Vertex vertex;
    vertex.position = corner;
    mesh.vertices.push_back(vertex);
  }
  mesh.indices = {0, 1, 2};
  return mesh;
}

TEST(RenderManager, GeometryLetGoTwiceInOneUpdateIsGivenBackOnce) {
  ReleaseLoggingRenderInterface render;
  Rml::RenderManager manager(&render);
  Rml::Geometry first = manager.MakeGeometry(Triangle(0.f));
  const Rml::CompiledGeometryHandle handle = first.GetHandle();
  first.Release();
  Rml::Geometry again = manager.MakeGeometry(Triangle(0.f));
  EXPECT_EQ(again.GetHandle(), handle) << "taken again before the update ended";
  again.Release();
  manager.ReleaseUnusedGeometry();
  EXPECT_EQ(render.released, (std::vector<Rml::CompiledGeometryHandle>{handle}));
  EXPECT_EQ(manager.GetCompiledGeometryCount(), 0u);

  // Two later meshes keep handles of their own: letting one go leaves the other drawable.
  Rml::Geometry one = manager.MakeGeometry(Triangle(5.f));
  Rml::Geometry other = manager.MakeGeometry(Triangle(9.f));
  EXPECT_NE(one.GetHandle(), other.GetHandle());
  one.Release();
  manager.ReleaseUnusedGeometry();
  EXPECT_EQ(render.meshes.count(other.GetHandle()), 1u);
  EXPECT_EQ(manager.GetCompiledGeometryCount(), 1u);
}

}  // namespace
}  // namespace rml_test
