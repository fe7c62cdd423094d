// The document component's load step: the path it resolves and where it gets the document.

#include "components/rml_document.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document_loader.h"
#include "tests/support/engine_fixture.h"

namespace {

// Returns null for any path containing "missing". Otherwise it returns its own vector's address
// cast to the document type, a non-null marker that this file only compares with null. Every path
// asked for is recorded.
class FakeLoader : public DocumentLoader {
 public:
  Rml::ElementDocument* LoadDocument(const std::string& path) override {
    asked.push_back(path);
    return path.find("missing") != std::string::npos
               ? nullptr
               : reinterpret_cast<Rml::ElementDocument*>(&asked);
  }
  std::vector<std::string> asked;
};

using RMLDocumentTest = testing_support::EngineFixture;

TEST_F(RMLDocumentTest, PathsAreResolvedUnderTheDocumentFolderUnlessRooted) {
  const struct {
    const char* path;
    const char* resolved;
  } cases[] = {
      {"main_menu.rml", "./GAME/Assets/RML/main_menu.rml"},
      {"./GAME/x.rml", "./GAME/x.rml"},
      {"/abs/x.rml", "/abs/x.rml"},
      {"../x.rml", "./GAME/Assets/RML/../x.rml"},
      {"/", "/"},
      {".", "./GAME/Assets/RML/."},
  };
  for (const auto& c : cases) EXPECT_EQ(RMLDocument::ResolvePath(c.path), c.resolved) << c.path;
}

TEST_F(RMLDocumentTest, LoadAsksTheDocumentLoaderAndKeepsNullForADocumentItCannotLoad) {
  RMLDocument component;
  component._path = "hud.rml";
  FakeLoader loader;
  component.Load(loader);
  EXPECT_NE(component.document, nullptr);
  RMLDocument missing;
  missing._path = "missing.rml";
  missing.Load(loader);
  EXPECT_EQ(missing.document, nullptr);
  RMLDocument empty;
  empty.Load(loader);
  // The component with an empty _path made no request, so only two paths were asked for.
  EXPECT_EQ(loader.asked, (std::vector<std::string>{"./GAME/Assets/RML/hud.rml",
                                                    "./GAME/Assets/RML/missing.rml"}));
}

}  // namespace
