/*
 * Owns a GL array buffer together with a CPU-side list of float attributes. AddAttribute grows
 * that layout and its stride, and SetAttributePointers replays the layout onto the currently bound
 * vertex array at consecutive indices. The free functions check a set of attribute sizes against
 * the current context before any vertex array is made. Uploads rebind GL_ARRAY_BUFFER, which
 * changes that binding as a side effect.
 */
#include "render/gl/vertex_buffer.h"

#include <glad/gl.h>

#include <utility>

namespace {

// Room reserved in every layout; layouts rarely hold more than a few attributes.
constexpr std::size_t kReservedAttributes = 64;

GLsizeiptr ByteCount(int count, std::uint64_t size) {
  // Zero or negative counts give 0 bytes. The product is taken in 64 bits: 100 vertices of 20
  // bytes give 2000.
  return count > 0 ? static_cast<GLsizeiptr>(static_cast<std::uint64_t>(count) * size) : 0;
}

}  // namespace

unsigned int GlBufferUsage(BufferUsage usage) {
  return usage == BufferUsage::DynamicDraw ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
}

int MaxVertexAttributes() {
  GLint maximum = 0;
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maximum);
  return maximum;
}

std::string VertexAttributeProblem(const std::vector<int>& sizes) {
  const int maximum = MaxVertexAttributes();
  // The comparison is done in long long so the unsigned count and the signed limit compare by
  // value. For example, 17 sizes with a limit of 16 give "17 vertex attributes, the context allows
  // 16".
  if (static_cast<long long>(sizes.size()) > maximum) {
    return std::to_string(sizes.size()) + " vertex attributes, the context allows " +
           std::to_string(maximum);
  }
  for (std::size_t index = 0; index < sizes.size(); ++index) {
    // Only the first bad size is reported, such as "attribute 2 has 5 components, not 1 to 4".
    if (sizes[index] < 1 || sizes[index] > 4) {
      return "attribute " + std::to_string(index) + " has " + std::to_string(sizes[index]) +
             " components, not 1 to 4";
    }
  }
  return {};
}

VertexBuffer::VertexBuffer(int count, std::uint64_t size, const void* data, BufferUsage usage)
    : usage(usage) {
  layout.reserve(kReservedAttributes);
  glGenBuffers(1, &bufferId);
  glBindBuffer(GL_ARRAY_BUFFER, bufferId);
  glBufferData(GL_ARRAY_BUFFER, ByteCount(count, size), data, GlBufferUsage(usage));
}

VertexBuffer::~VertexBuffer() { Release(); }

VertexBuffer::VertexBuffer(VertexBuffer&& other) noexcept
    : bufferId(std::exchange(other.bufferId, 0u)),
      layout(std::move(other.layout)),
      stride(std::exchange(other.stride, 0)),
      usage(other.usage) {
  // A moved-from vector is valid but not surely empty, so clearing it guarantees the source keeps
  // no layout.
  other.layout.clear();
}

VertexBuffer& VertexBuffer::operator=(VertexBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    bufferId = std::exchange(other.bufferId, 0u);
    layout = std::move(other.layout);
    other.layout.clear();
    stride = std::exchange(other.stride, 0);
    usage = other.usage;
  }
  return *this;
}

void VertexBuffer::Release() {
  if (bufferId != 0) glDeleteBuffers(1, &bufferId);
  bufferId = 0;
}

void VertexBuffer::AddAttribute(int count) {
  layout.push_back({count, GL_FLOAT});
  // Every attribute is GL_FLOAT, so the stride grows by 4 bytes per component: sizes 3 then 2 give
  // a stride of 20.
  stride += 4 * count;
}

std::vector<int> VertexBuffer::AttributeSizes() const {
  std::vector<int> sizes;
  sizes.reserve(layout.size());
  for (const VertexAttribute& attribute : layout) sizes.push_back(attribute.count);
  return sizes;
}

void VertexBuffer::SetData(int count, std::uint64_t size, const void* data) {
  // A buffer with no GL name ignores new data instead of creating one.
  if (bufferId == 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, bufferId);
  glBufferData(GL_ARRAY_BUFFER, ByteCount(count, size), data, GlBufferUsage(usage));
}

void VertexBuffer::Bind() const { glBindBuffer(GL_ARRAY_BUFFER, bufferId); }

void VertexBuffer::SetAttributePointers(unsigned int firstIndex, unsigned int divisor) const {
  glBindBuffer(GL_ARRAY_BUFFER, bufferId);
  std::uintptr_t offset = 0;
  GLuint index = firstIndex;
  for (const VertexAttribute& attribute : layout) {
    glEnableVertexAttribArray(index);
    // Offsets are byte positions within the bound buffer, passed as pointers. With layout 3, 2,
    // index firstIndex is at 0 and firstIndex + 1 is at 12, both with stride 20.
    glVertexAttribPointer(index, attribute.count, attribute.type, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset));
    glVertexAttribDivisor(index, divisor);
    offset += 4 * static_cast<std::uintptr_t>(attribute.count);
    ++index;
  }
}
