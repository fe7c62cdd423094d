#pragma once
// A render interface that records draws into a reused buffer instead of drawing, and a system
// interface that keeps the library's log quiet and lets a benchmark set the time: what the
// document library's benchmarks run on when they measure the library, not the GPU.

#include <cstdint>
#include <span>
#include <vector>

#include "rml/render_interface.h"
#include "rml/system_interface.h"

class RecordingRenderInterface : public Rml::RenderInterface {
 public:
  struct Draw {
    Rml::CompiledGeometryHandle geometry;
    Rml::Vector2f translation;
    Rml::TextureHandle texture;
  };
  RecordingRenderInterface() { draws.reserve(8192); }
  Rml::CompiledGeometryHandle CompileGeometry(std::span<const Rml::Vertex> vertices,
                                              std::span<const int>) override {
    vertex_count += vertices.size();
    return ++next_handle;
  }
  void RenderGeometry(Rml::CompiledGeometryHandle geometry, Rml::Vector2f translation,
                      Rml::TextureHandle texture) override {
    draws.push_back({geometry, translation, texture});
  }
  void ReleaseGeometry(Rml::CompiledGeometryHandle) override {}
  Rml::TextureHandle LoadTexture(Rml::Vector2i& dimensions, const Rml::String&) override {
    dimensions = {32, 32};
    return ++next_handle;
  }
  Rml::TextureHandle GenerateTexture(std::span<const Rml::byte>, Rml::Vector2i) override {
    return ++next_handle;
  }
  void ReleaseTexture(Rml::TextureHandle) override {}
  void EnableScissorRegion(bool) override {}
  void SetScissorRegion(Rml::Rectanglei) override {}

  std::vector<Draw> draws;
  std::size_t vertex_count = 0;
  std::uintptr_t next_handle = 0;
};

class QuietSystemInterface : public Rml::SystemInterface {
 public:
  bool LogMessage(Rml::Log::Type, const Rml::String&) override { return true; }
  double GetElapsedTime() override { return time; }
  double time = 0.0;
};
