/*
 * Tests how messages pass down a receiver tree and through MessagingManager. Delivery reaches the
 * receivers of the requested level in depth-first order, and level 0 reaches every receiver.
 * Queued messages wait for DeliverQueued and then go out in the order they were queued. A post
 * returns the last reply given to it. EngineShapedTree builds a fixed tree of RecordingReceivers
 * that write into one shared log. ScriptedReceiver runs a test's lambda on each message and is
 * attached under the fixture's systems node, so level-1 posts reach it.
 */
#include "engine/messaging_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine_clock.h"
#include "engine/message_text.h"
#include "engine/refusal_lines.h"
#include "tests/support/engine_fixture.h"

namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using testing_support::RecordingReceiver;

// The engine's tree shape: a level-4 root over level-2 managers (the first with two level-1
// systems) and a level-3 renderer.
struct EngineShapedTree {
  // The order of these AddChild calls sets the expected order in the tests: root first, then
  // systems and its two children, then entities, then renderer. Each parent comes before its
  // children.
  EngineShapedTree() {
    root.AddChild(&systemManager);
    systemManager.AddChild(&firstSystem);
    systemManager.AddChild(&secondSystem);
    root.AddChild(&entityManager);
    root.AddChild(&renderer);
  }
  // Every receiver below writes "name:message" entries into this one log, so a single vector shows
  // the order of delivery across the whole tree.
  std::vector<std::string> log;
  RecordingReceiver root{"decs", 4, &log};
  RecordingReceiver systemManager{"systems", 2, &log};
  RecordingReceiver firstSystem{"first", 1, &log};
  RecordingReceiver secondSystem{"second", 1, &log};
  RecordingReceiver entityManager{"entities", 2, &log};
  RecordingReceiver renderer{"renderer", 3, &log};
};

TEST(MessageDelivery, EachLevelReachesItsReceiversInTreeOrder) {
  EngineShapedTree tree;
  std::vector<std::string>& log = tree.log;
  RecordingReceiver& root = tree.root;

  // Level 0 matches every receiver. Level 5 is above every receiver's level, so it reaches none
  // and the expected list is empty.
  const struct {
    int level;
    std::vector<std::string> reached;
  } cases[] = {
      {0, {"decs", "systems", "first", "second", "entities", "renderer"}},
      {1, {"first", "second"}},
      {2, {"systems", "entities"}},
      {3, {"renderer"}},
      {4, {"decs"}},
      {5, {}},
  };
  for (const auto& testCase : cases) {
    // The log is cleared for each case so that each expectation sees only that case's delivery.
    log.clear();
    root.Deliver("ping", testCase.level);
    std::vector<std::string> expected;
    for (const std::string& name : testCase.reached) expected.push_back(name + ":ping");
    EXPECT_THAT(log, ElementsAreArray(expected)) << "level " << testCase.level;
  }
}

// A clock that stands still: delivery times are not what these tests look at.
class StoppedClock final : public EngineClock {
 public:
  double Now() const override { return 0.0; }
};

TEST(MessageDelivery, QueuedMessagesAreDeliveredAtTheLevelTheyWereQueuedAtInQueueOrder) {
  EngineShapedTree tree;
  const StoppedClock clock;
  RefusalLines refusals(clock);
  MessagingManager messaging(&tree.root, &clock, refusals);
  // Levels are queued as 3, 1, 4, 2. The expected log follows that queue order, not the levels
  // sorted or the tree order. Each message's text carries its own level.
  for (const int level : {3, 1, 4, 2}) messaging.QueueFormatted("queued_%d", level, level);
  // Queuing alone delivers nothing; only DeliverQueued sends the messages.
  EXPECT_TRUE(tree.log.empty());
  messaging.DeliverQueued();
  EXPECT_THAT(tree.log,
              ElementsAreArray({"renderer:queued_3", "first:queued_1", "second:queued_1",
                                "decs:queued_4", "systems:queued_2", "entities:queued_2"}));
}

// A system whose handler runs a test-provided function.
class ScriptedReceiver : public MessageReciever {
 public:
  explicit ScriptedReceiver(std::function<void(const std::string&)> onMessage)
      : onMessage(std::move(onMessage)) {
    // Level 1 makes these receivers answer the level-1 posts that the fixture's systems node
    // passes on.
    level = 1;
  }
  void HandleMessage(const std::string& message) override { onMessage(message); }
  std::function<void(const std::string&)> onMessage;
};

class MessagingManagerTest : public testing_support::EngineFixture {
 protected:
  void AddSystemReceiver(MessageReciever* receiver) { systems->AddChild(receiver); }
};

TEST_F(MessagingManagerTest, PostReturnsTheLastReplyAndAnEmptyTextWithoutOne) {
  ScriptedReceiver first([&](const std::string& message) {
    if (IsMessage(message, "ask")) messaging->ReplyFormatted("first %d", 1);
  });
  ScriptedReceiver second([&](const std::string& message) {
    if (IsMessage(message, "ask")) messaging->ReplyFormatted("second");
  });
  AddSystemReceiver(&first);
  AddSystemReceiver(&second);

  // Both receivers reply to "ask". The second one runs later and its reply replaces the first, so
  // the post returns "second". A message nobody answers returns an empty text.
  EXPECT_EQ(messaging->PostFormatted("ask", 1), "second");
  EXPECT_EQ(messaging->PostFormatted("nobody_knows_this", 1), "");
  // decs_get_dt is answered only when the post's level reaches the root: level 4 or level 0, but
  // not level 1.
  EXPECT_EQ(messaging->PostFormatted("decs_get_dt", 1), "") << "DECS is not a level-1 receiver";
  EXPECT_EQ(messaging->PostFormatted("decs_get_dt", 4), "0.000000");
  EXPECT_EQ(messaging->PostFormatted("decs_get_dt", 0), "0.000000");
}

TEST_F(MessagingManagerTest, NestedPostTakesOverTheReply) {
  std::string innerReply;
  ScriptedReceiver asker([&](const std::string& message) {
    if (IsMessage(message, "outer")) {
      // The nested post below replaces this reply. The outer post therefore returns the inner
      // reply, "0.000000", and "lost" is dropped.
      messaging->ReplyFormatted("lost");
      innerReply = messaging->PostFormatted("decs_get_dt", 4);
    } else if (IsMessage(message, "outer_then_reply")) {
      messaging->PostFormatted("decs_get_dt", 4);
      // A reply made after the nested post returns is the last one, so it is the reply the outer
      // post returns.
      messaging->ReplyFormatted("kept");
    }
  });
  AddSystemReceiver(&asker);

  EXPECT_EQ(messaging->PostFormatted("outer", 1), "0.000000");
  EXPECT_EQ(innerReply, "0.000000");
  EXPECT_EQ(messaging->PostFormatted("outer_then_reply", 1), "kept");
}

TEST_F(MessagingManagerTest, PostFormattedToStartsAtTheGivenReceiver) {
  std::vector<std::string> log;
  RecordingReceiver outside("outside", 1, &log);
  RecordingReceiver inside("inside", 1, &log);
  AddSystemReceiver(&outside);
  // branch is never attached to the fixture's tree. Starting at branch reaches only branch and its
  // child, and the attached "outside" receiver logs nothing.
  RecordingReceiver branch("branch", 1, &log);
  branch.AddChild(&inside);

  messaging->PostFormattedTo(&branch, "hello %s", 1, "there");
  EXPECT_THAT(log, ElementsAreArray({"branch:hello there", "inside:hello there"}));
}

TEST_F(MessagingManagerTest, QueuedMessagesWaitForDeliverQueuedAndChainInOnePass) {
  std::vector<std::string> log;
  ScriptedReceiver chain([&](const std::string& message) {
    log.push_back(message);
    // A message queued while a queued message is being delivered goes out in the same
    // DeliverQueued call. That is why the queue is empty afterwards.
    if (IsMessage(message, "first")) messaging->QueueFormatted("second", 1);
  });
  AddSystemReceiver(&chain);

  messaging->QueueFormatted("first", 1);
  EXPECT_TRUE(log.empty());
  messaging->DeliverQueued();
  EXPECT_THAT(log, ElementsAreArray({"first", "second"}));
  EXPECT_EQ(messaging->QueuedCount(), 0u);
}

TEST_F(MessagingManagerTest, MessageThatQueuesItselfForeverCannotHoldTheLoop) {
  int deliveries = 0;
  ScriptedReceiver echo([&](const std::string& message) {
    if (IsMessage(message, "again")) {
      ++deliveries;
      // Each delivery queues the message again. One pass stops after kMaxDeliveriesPerPass
      // deliveries, leaves one message queued and prints a carry-over notice on stdout.
      messaging->QueueFormatted("again", 1);
    }
  });
  AddSystemReceiver(&echo);

  messaging->QueueFormatted("again", 1);
  testing::internal::CaptureStdout();
  messaging->DeliverQueued();
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(deliveries, static_cast<int>(MessagingManager::kMaxDeliveriesPerPass));
  EXPECT_EQ(messaging->QueuedCount(), 1u) << "the rest waits for the next pass";
  EXPECT_THAT(output, HasSubstr("carried over to the next pass"));
}

TEST_F(MessagingManagerTest, LongMessagesAreCutTo511CharactersAndLogged) {
  std::string received;
  ScriptedReceiver keep([&](const std::string& message) { received = message; });
  AddSystemReceiver(&keep);

  // "say " plus 600 characters gives 604 characters. The manager cuts this to 511 and logs the
  // cut.
  const std::string longText(600, 'x');
  testing::internal::CaptureStdout();
  messaging->PostFormatted("say %s", 1, longText.c_str());
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(received.size(), 511u);
  EXPECT_EQ(received.substr(0, 5), "say x");
  EXPECT_THAT(output, HasSubstr("cut to 511"));
}

TEST_F(MessagingManagerTest, DataTextIsNeverReadAsAFormat) {
  std::string received;
  ScriptedReceiver keep([&](const std::string& message) { received = message; });
  AddSystemReceiver(&keep);
  // The arguments are inserted as data: the format specifiers inside them arrive verbatim and are
  // not expanded.
  messaging->PostFormatted("%s", 1, "scene %s%n%d");
  EXPECT_EQ(received, "scene %s%n%d");
}

}  // namespace
