// What a script asking the same bad thing a hundred times an update for half a minute makes the
// engine print: through the engine's refusal lines, each system's lines stay few and end in a
// count naming their source. The systems are the scene system with the action lists (the
// window's "set_resolution" is in tests/platform/platform_system_gl_test.cpp).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/messaging_manager.h"
#include "engine/refusal_lines.h"
#include "scene/scene_system.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/printed_lines.h"
#include "tween/action_list_system.h"

namespace {

using testing::ContainsRegex;

class MessageFloodsTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    scenes = systems->RegisterSystem<SceneSystem>().get();
    systems->RegisterSystem<ActionListSystem>();
  }

  SceneSystem* scenes = nullptr;
};

TEST_F(MessageFloodsTest, EachSystemPrintsAFewLinesAndACountNamingItsSource) {
  const std::string long616(616, 'a');
  const struct {
    const char* name;
    std::function<void(int call)> ask;
    std::string countLine;  // a whole line counting the rest, naming the source
  } floods[] = {
      {"a message cut to the buffer",
       [&](int) { messaging->PostFormatted("%s", 0, long616.c_str()); },
       "MessagingManager cut 'a{32}' : [0-9]+ more lines not printed one by one; the last: "
       "MessagingManager : message of 616 characters cut to 511"},
      {"a scene change with two names",
       [&](int) {
         messaging->PostFormatted("scene %s %s", 0, std::string(240, 'a').c_str(),
                                  std::string(240, 'b').c_str());
       },
       "SceneSystem scene : [0-9]+ more lines not printed one by one; the last: SceneSystem : "
       "ignored 'scene a+"},
      {"a first scene out of the scene folder, a new name each call",
       [&](int call) { messaging->PostFormatted("firstScene ../s%d", 0, call); },
       "SceneSystem firstScene : [0-9]+ more lines not printed one by one; the last: "
       "SceneSystem : refused scene name '../s[0-9]+'"},
      {"an action by address",
       [&](int) { messaging->PostFormatted("add_action %s", 0, std::string(480, 'x').c_str()); },
       "ActionListSystem add_action : [0-9]+ more lines not printed one by one; the last: "
       "ActionListSystem : add_action refused: targets cannot be given by address \\('add_action "
       "x+\\.\\.\\. \\([0-9]+ bytes\\)\n"},
      {"a refused prefab name", [&](int call) { scenes->FindPrefab("a/" + std::to_string(call)); },
       "Prefab refusals : [0-9]+ more lines not printed one by one; the last: Prefab : "
       "refused prefab name 'a/[0-9]+'"},
  };
  for (const auto& flood : floods) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int call = 0;
    for (int update = 0; update < 30 * 60; ++update) {
      for (int i = 0; i < 100; ++i) flood.ask(call++);
      clock->Advance(1.0 / 60.0);
      decs->Update();
    }
    const std::string printed =
        testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // Six windows of five seconds, each with its first lines and one count.
    EXPECT_LE(testing_support::PrintedLines(printed).size(),
              6 * (RefusalLines::kLinesPerSource + 1))
        << flood.name << "\n"
        << printed.substr(0, 2000);
    EXPECT_THAT(printed, ContainsRegex("(^|\n)" + flood.countLine)) << flood.name << "\n"
                                                                    << printed;
    // The next flood starts with its own windows.
    clock->Advance(RefusalLines::kWindowSeconds);
    decs->Update();
  }
}

}  // namespace
