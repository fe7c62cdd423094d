/*
 * Sets up instanced drawing: a per-vertex buffer with indices and a per-instance buffer, joined in
 * one vertex array. The constructor checks both layouts and, on any problem, logs it and uploads
 * nothing, leaving IsDrawable false. UpdateInstances then replaces the instance data under the
 * same buffer, and Bind binds the instance buffer, vertex array and index buffer.
 */
#include "render/gl/instanced_mesh.h"

#include <glad/gl.h>

#include <cstdio>

InstancedMesh::InstancedMesh(const float* vertices, std::int32_t vertexCount,
                             std::uint64_t vertexStride, const std::int32_t* indices,
                             std::int32_t indexCount, const std::vector<int>& attributeSizes,
                             const void* instances, std::int32_t instanceCount,
                             std::uint64_t instanceStride,
                             const std::vector<int>& instanceAttributeSizes) {
  // Both layouts share the attribute indices of one vertex array, so they are checked together.
  std::vector<int> allSizes = attributeSizes;
  allSizes.insert(allSizes.end(), instanceAttributeSizes.begin(), instanceAttributeSizes.end());
  std::string problem = VertexAttributeProblem(allSizes);
  if (problem.empty()) {
    problem = MeshLayoutProblem(attributeSizes, vertexStride, indices, indexCount, vertexCount);
  }
  if (problem.empty()) {
    // No indices and zero vertices: only the instance stride is checked against its attributes'
    // bytes.
    problem = MeshLayoutProblem(instanceAttributeSizes, instanceStride, nullptr, 0, 0);
  }
  if (!problem.empty()) {
    std::printf("InstancedMesh : mesh refused: %s\n", problem.c_str());
    return;
  }
  vertexBuffer = VertexBuffer(vertexCount, vertexStride, vertices, BufferUsage::DynamicDraw);
  for (const int size : attributeSizes) vertexBuffer.AddAttribute(size);
  // A negative index count uploads an empty index buffer.
  indexBuffer = IndexBuffer(static_cast<std::uint32_t>(indexCount > 0 ? indexCount : 0), indices,
                            BufferUsage::DynamicDraw);
  this->instanceCount = instanceCount > 0 ? instanceCount : 0;
  instanceBuffer =
      VertexBuffer(this->instanceCount, instanceStride, instances, BufferUsage::DynamicDraw);
  for (const int size : instanceAttributeSizes) instanceBuffer.AddAttribute(size);
  vertexArray = VertexArray(vertexBuffer, instanceBuffer);
}

void InstancedMesh::UpdateInstances(const void* instances, std::int32_t count,
                                    std::uint64_t stride) {
  // A refused mesh ignores updates.
  if (!IsDrawable()) return;
  // A stride below the buffer's recorded Stride() is refused, leaving the count and data of the
  // last update in place.
  if (stride < static_cast<std::uint64_t>(instanceBuffer.Stride())) {
    std::printf(
        "InstancedMesh : instance update refused: stride %llu is smaller than the %d "
        "bytes of the instance attributes\n",
        static_cast<unsigned long long>(stride), instanceBuffer.Stride());
    return;
  }
  instanceCount = count > 0 ? count : 0;
  // New storage under the same buffer name: the vertex array's attribute pointers still refer
  // to it, so nothing needs pointing again (and a steady frame allocates nothing here).
  instanceBuffer.SetData(instanceCount, stride, instances);
}

bool InstancedMesh::Bind() const {
  if (!IsDrawable()) {
    // Unbinds so a following draw can't use whichever vertex array was bound before.
    glBindVertexArray(0);
    return false;
  }
  instanceBuffer.Bind();
  vertexArray.Bind();
  indexBuffer.Bind();
  return true;
}
