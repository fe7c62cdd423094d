// The title's idle logo flip as a state machine: the turns and their pauses, the second logo
// following the first, the pointer over the clan area freezing it and the hold after leaving
// it, and a title that is no longer idle stopping it.

#include "ui/screens/logo_flip.h"

#include <gmock/gmock.h>

#include <ostream>
#include <vector>

// gmock finds this PrintTo by argument-dependent lookup, so a failed ElementsAreArray prints each
// step as "clear both" or "flip floreth right" instead of raw bytes.
static void PrintTo(const LogoFlip::Step& step, std::ostream* out) {
  // A ClearBoth step carries no logo or direction, so printing stops here; every other kind is
  // printed as a flip with its logo and side.
  if (step.kind == LogoFlip::Step::Kind::ClearBoth) {
    *out << "clear both";
    return;
  }
  *out << "flip " << (step.logo == LogoFlip::Logo::Floreth ? "floreth" : "sundrel")
       << (step.right ? " right" : " left");
}

namespace {

using testing::ElementsAreArray;
using Step = LogoFlip::Step;

// The expected steps are built once and compared with what LogoFlip emits, so Step must support ==
// for ElementsAreArray.
const Step kClear{Step::Kind::ClearBoth};
// The braces follow the order kind, logo, right, so true here means a turn to the right.
Step Flip(LogoFlip::Logo logo, bool right) { return {Step::Kind::Flip, logo, right}; }
const Step kFlorethRight = Flip(LogoFlip::Logo::Floreth, true);
const Step kSundrelRight = Flip(LogoFlip::Logo::Sundrel, true);
const Step kSundrelLeft = Flip(LogoFlip::Logo::Sundrel, false);
const Step kFlorethLeft = Flip(LogoFlip::Logo::Floreth, false);

// Which LogoFlip call a row makes: Update for a frame, LeaveClanArea, or Stop.
enum class Input { Frame, Leave, Stop };

// For Leave and Stop rows dt, idle and hovering are not passed on; steps must match in count and
// order, and turning is checked after the call.
struct Row {
  const char* what;
  Input input;
  float dt;
  bool idle;
  bool hovering;
  std::vector<Step> steps;
  bool turning;
};

// Rows run in order on the same LogoFlip, so each row starts from the state the row above left.
void RunRows(LogoFlip& flip, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh vector per row, so a row's steps hold only what that one call emitted.
    std::vector<Step> steps;
    switch (row.input) {
      case Input::Frame:
        flip.Update(row.dt, row.idle, row.hovering, steps);
        break;
      case Input::Leave:
        flip.LeaveClanArea(steps);
        break;
      case Input::Stop:
        flip.Stop(steps);
        break;
    }
    // An empty row.steps asserts that the call emitted nothing at all.
    EXPECT_THAT(steps, ElementsAreArray(row.steps));
    EXPECT_EQ(flip.Turning(), row.turning);
  }
}

// clang-format off
TEST(LogoFlip, TurnsAlternateWithTheSecondLogoFollowingTheFirst) {
  LogoFlip flip;
  // Times in the descriptions add up within a turn or a pause: 0.5 + 0.25 = 0.75 s brings Sundrel,
  // 0.75 + 1.75 + 0.25 = 2.75 s ends the turn, and 2.25 + 0.25 = 2.5 s of pause starts the left
  // turn, where one 0.75 s frame brings Floreth and 2.0 s more end it.
  RunRows(flip, {
      {"first frame: a right turn, Floreth first", Input::Frame, 0.0f, true, false,
       {kClear, kFlorethRight}, true},
      {"0.5 s", Input::Frame, 0.5f, true, false, {}, true},
      {"0.75 s: Sundrel follows", Input::Frame, 0.25f, true, false, {kSundrelRight}, true},
      {"2.5 s", Input::Frame, 1.75f, true, false, {}, true},
      {"2.75 s: the turn ends", Input::Frame, 0.25f, true, false, {kClear}, false},
      {"2.25 s of pause", Input::Frame, 2.25f, true, false, {}, false},
      {"2.5 s of pause: a left turn, Sundrel first", Input::Frame, 0.25f, true, false,
       {kClear, kSundrelLeft}, true},
      {"0.75 s: Floreth follows", Input::Frame, 0.75f, true, false, {kFlorethLeft}, true},
      {"the turn ends", Input::Frame, 2.0f, true, false, {kClear}, false},
      {"after the pause: right again", Input::Frame, 2.5f, true, false, {kClear, kFlorethRight},
       true},
  });
}

TEST(LogoFlip, ThePointerFreezesItAndLeavingHoldsBeforeAFreshTurn) {
  LogoFlip flip;
  // A single 5 s frame emits both the follower and the end, Sundrel before the clear; the 2.25 +
  // 0.25 = 2.5 s after leaving emit nothing, and only the next frame starts the right turn.
  RunRows(flip, {
      {"a right turn", Input::Frame, 0.0f, true, false, {kClear, kFlorethRight}, true},
      {"Sundrel follows and the turn ends", Input::Frame, 5.0f, true, false,
       {kSundrelRight, kClear}, false},
      {"pause over: a left turn", Input::Frame, 2.5f, true, false, {kClear, kSundrelLeft}, true},
      {"hovering: frozen, Floreth does not follow", Input::Frame, 10.0f, true, true, {}, true},
      {"leaving stops the turn", Input::Leave, 0.0f, true, false, {kClear}, false},
      {"held", Input::Frame, 2.25f, true, false, {}, false},
      {"the hold ends", Input::Frame, 0.25f, true, false, {}, false},
      {"a fresh turn, to the right", Input::Frame, 0.0f, true, false, {kClear, kFlorethRight},
       true},
  });
  // Once the fresh turn has started, no hold remains.
  EXPECT_EQ(flip.Hold(), 0.0f);
}

TEST(LogoFlip, ATitleThatIsNotIdleStopsItAndItStartsOverToTheRight) {
  LogoFlip flip;
  // Each frame that is not idle emits a clear and keeps turning false; back to idle, a 0 s frame
  // starts a right turn at once although the last turn went left, and after Stop the next 0 s
  // frame does the same, with no pause.
  RunRows(flip, {
      {"a right turn", Input::Frame, 0.0f, true, false, {kClear, kFlorethRight}, true},
      {"ended", Input::Frame, 2.75f, true, false, {kSundrelRight, kClear}, false},
      {"a left turn", Input::Frame, 2.5f, true, false, {kClear, kSundrelLeft}, true},
      {"a clan chosen: cleared every frame", Input::Frame, 0.5f, false, false, {kClear}, false},
      {"still chosen", Input::Frame, 0.5f, false, false, {kClear}, false},
      {"idle again: right first", Input::Frame, 0.0f, true, false, {kClear, kFlorethRight}, true},
      {"a click stops it", Input::Stop, 0.0f, true, false, {kClear}, false},
      {"and the next frame turns right again", Input::Frame, 0.0f, true, false,
       {kClear, kFlorethRight}, true},
  });
}
// clang-format on

}  // namespace
