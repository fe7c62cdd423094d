/*
 * Builds one vertex array object from a vertex buffer and an optional instance buffer. The
 * attribute sizes of both are checked together first. Then the array is generated and bound, the
 * vertex attributes get indices from 0 with divisor 0, and the instance attributes follow with
 * divisor 1. The new array is still bound when Create returns.
 */
#include "render/gl/vertex_array.h"

#include <glad/gl.h>

#include <cstdio>
#include <utility>

VertexArray::VertexArray(const VertexBuffer& vertices) { Create(vertices, nullptr); }

VertexArray::VertexArray(const VertexBuffer& vertices, const VertexBuffer& instances) {
  Create(vertices, &instances);
}

void VertexArray::Create(const VertexBuffer& vertices, const VertexBuffer* instances) {
  std::vector<int> sizes = vertices.AttributeSizes();
  if (instances != nullptr) {
    const std::vector<int> instanceSizes = instances->AttributeSizes();
    sizes.insert(sizes.end(), instanceSizes.begin(), instanceSizes.end());
  }
  // Both lists share one index range, so they are checked as one. For example, 3 vertex and 14
  // instance attributes under a limit of 16 are refused, and arrayId stays 0.
  if (const std::string problem = VertexAttributeProblem(sizes); !problem.empty()) {
    std::printf("VertexArray : not created: %s\n", problem.c_str());
    return;
  }
  vertexAttributeCount = static_cast<std::uint32_t>(vertices.Layout().size());
  // The array must be bound before the pointers are set, because glVertexAttribPointer records
  // them in the bound vertex array.
  glGenVertexArrays(1, &arrayId);
  glBindVertexArray(arrayId);
  vertices.SetAttributePointers(0, 0);
  // Instance attributes start right after the vertex ones: with a 3-attribute vertex layout they
  // take indices 3, 4 and so on.
  if (instances != nullptr) instances->SetAttributePointers(vertexAttributeCount, 1);
}

VertexArray::~VertexArray() { Release(); }

VertexArray::VertexArray(VertexArray&& other) noexcept
    : arrayId(std::exchange(other.arrayId, 0u)),
      vertexAttributeCount(std::exchange(other.vertexAttributeCount, 0u)) {}

VertexArray& VertexArray::operator=(VertexArray&& other) noexcept {
  if (this != &other) {
    Release();
    arrayId = std::exchange(other.arrayId, 0u);
    vertexAttributeCount = std::exchange(other.vertexAttributeCount, 0u);
  }
  return *this;
}

void VertexArray::Release() {
  if (arrayId != 0) glDeleteVertexArrays(1, &arrayId);
  arrayId = 0;
}

// An invalid array binds none, so a draw that follows cannot use another mesh's attributes.
void VertexArray::Bind() const { glBindVertexArray(arrayId); }
