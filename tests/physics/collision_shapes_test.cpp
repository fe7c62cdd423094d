/*
 * Checks the 2D geometry in namespace shapes: inclusive overlap tests on Bounds, the contact
 * manifolds that BoxBox, CircleBox and CircleBoxFromNearest give against a fixed box, the Span of
 * a move on which a swept circle or box meets a box, and the velocities from ElasticBounce. Boxes
 * are a centre and a half size; the second coordinate is the one the case names call z. Most cases
 * are tables run through ExpectManifolds, and a manifold's normal points the way the first shape
 * leaves the second.
 */
#include "physics/collision_shapes.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using shapes::Box;
using shapes::Circle;
using shapes::Manifold;

// The box most cases meet: 1 x 1, centred on the origin.
constexpr Box kUnitBox{{0.0f, 0.0f}, {0.5f, 0.5f}};

// Normal and depth are compared only when touching, because cases that do not touch carry
// placeholder values there.
void ExpectManifold(const Manifold& actual, bool touching, glm::vec2 normal, float depth) {
  EXPECT_EQ(actual.touching, touching);
  if (!touching) return;
  EXPECT_NEAR(actual.normal.x, normal.x, 1e-5f);
  EXPECT_NEAR(actual.normal.y, normal.y, 1e-5f);
  EXPECT_NEAR(actual.depth, depth, 1e-5f);
}

// A shape met by a fixed second shape, and the manifold expected (normal and depth only matter
// when touching).
template <typename Shape>
struct ManifoldCase {
  const char* name;
  Shape shape;
  bool touching;
  glm::vec2 normal;
  float depth;
};

// Runs every case through `test` (shape in, manifold out).
template <typename Shape, std::size_t N, typename Test>
void ExpectManifolds(const ManifoldCase<Shape> (&cases)[N], Test test) {
  // The trace tags any failure with its case's name.
  for (const ManifoldCase<Shape>& each : cases) {
    SCOPED_TRACE(each.name);
    ExpectManifold(test(each.shape), each.touching, each.normal, each.depth);
  }
}

// Shared edges and corners count as overlap: a box centred at x 1.0 with half size 0.5 spans
// 0.5..1.5 and meets the unit box's edge at 0.5, while one at 1.01 leaves a gap of 0.01.
TEST(CollisionShapes, OverlapTestsCountTouching) {
  const shapes::Bounds unit = shapes::BoundsOf(kUnitBox);
  const struct {
    const char* name;
    Box other;
    bool overlap;
  } boxes[] = {
      {"overlapping", {{0.8f, 0.5f}, {0.5f, 0.5f}}, true},
      {"touching on x", {{1.0f, 0.0f}, {0.5f, 0.5f}}, true},
      {"touching at a corner", {{1.0f, 1.0f}, {0.5f, 0.5f}}, true},
      {"apart on x", {{1.01f, 0.0f}, {0.5f, 0.5f}}, false},
      {"apart on z only", {{0.0f, -1.5f}, {0.5f, 0.5f}}, false},
      {"a point inside", {{0.2f, 0.1f}, {0.0f, 0.0f}}, true},
  };
  for (const auto& test : boxes) {
    SCOPED_TRACE(test.name);
    const shapes::Bounds other = shapes::BoundsOf(test.other);
    EXPECT_EQ(shapes::Overlap(unit, other), test.overlap);
    // Both argument orders must agree.
    EXPECT_EQ(shapes::Overlap(other, unit), test.overlap);
  }

  // In the corner cases, (0.8, 0.8) lies sqrt(0.18) ≈ 0.424 from the corner (0.5, 0.5), so radius
  // 0.43 reaches it and 0.4 does not, even though 0.4 exceeds the 0.3 gap on each axis.
  const struct {
    const char* name;
    glm::vec2 centre;
    float radius;
    bool meets;
  } circles[] = {
      {"centre inside", {0.1f, 0.1f}, 0.1f, true},
      {"touching a side", {1.0f, 0.0f}, 0.5f, true},
      {"apart from a side", {1.0f, 0.0f}, 0.49f, false},
      {"reaching a corner", {0.8f, 0.8f}, 0.43f, true},
      {"short of a corner: within each axis' reach, not the diagonal", {0.8f, 0.8f}, 0.4f, false},
      {"a point on the edge", {0.5f, 0.2f}, 0.0f, true},
  };
  for (const auto& test : circles) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(shapes::CircleMeets(test.centre, test.radius, unit), test.meets);
  }
}

// Each axis' overlap is the sum of the half sizes, 1.0, less the distance between centres. The box
// at (-0.8, 0.5) overlaps 0.2 on x and 0.5 on z, so it leaves along -x by 0.2. Equal overlaps pick
// x. The wide flat box overlaps 3.5 on x but only 0.6 - 0.55 = 0.05 on z.
TEST(CollisionShapes, BoxesLeaveAlongTheAxisOfSmallerOverlap) {
  const ManifoldCase<Box> cases[] = {
      {"deeper on z: out along -x", {{-0.8f, 0.5f}, {0.5f, 0.5f}}, true, {-1.0f, 0.0f}, 0.2f},
      {"deeper on x: out along +z", {{0.3f, 0.9f}, {0.5f, 0.5f}}, true, {0.0f, 1.0f}, 0.1f},
      {"out along +x", {{0.7f, 0.0f}, {0.5f, 0.5f}}, true, {1.0f, 0.0f}, 0.3f},
      {"out along -z", {{0.0f, -0.6f}, {0.5f, 0.5f}}, true, {0.0f, -1.0f}, 0.4f},
      {"equal overlaps: along x", {{-0.5f, -0.5f}, {0.5f, 0.5f}}, true, {-1.0f, 0.0f}, 0.5f},
      {"same centre: along +x by the whole width",
       {{0.0f, 0.0f}, {0.5f, 0.5f}},
       true,
       {1.0f, 0.0f},
       1.0f},
      {"touching: a contact of depth 0", {{1.0f, 0.2f}, {0.5f, 0.5f}}, true, {1.0f, 0.0f}, 0.0f},
      {"a wide flat box: along z", {{0.0f, 0.55f}, {3.0f, 0.1f}}, true, {0.0f, 1.0f}, 0.05f},
      {"a point inside is not pushed", {{0.2f, 0.1f}, {0.0f, 0.0f}}, true, {1.0f, 0.0f}, 0.0f},
      {"apart on x", {{1.2f, 0.0f}, {0.5f, 0.5f}}, false, {}, 0.0f},
      {"apart on z, overlapping on x", {{0.1f, -1.3f}, {0.5f, 0.5f}}, false, {}, 0.0f},
  };
  // The case's box is the first argument, so the normal points from the unit box toward it.
  ExpectManifolds(cases, [](const Box& box) { return shapes::BoxBox(box, kUnitBox); });
}

// Outside, the normal runs from the nearest box point to the centre, and the depth is the radius
// less that distance: (0.8, 0) is 0.3 from (0.5, 0), so depth is 0.2. Inside, the circle leaves
// through the nearest side, and the depth is the radius plus the distance to that side: (0.1, 0.3)
// is 0.2 from the +z side, so depth is 0.7. Touching exactly is no contact here, unlike Overlap. A
// centre on the -x edge is expected to leave along +x by the radius.
TEST(CollisionShapes, CirclesLeaveBoxesFromTheNearestPointOrSide) {
  const ManifoldCase<Circle> cases[] = {
      {"outside, overlapping +x", {{0.8f, 0.0f}, 0.5f}, true, {1.0f, 0.0f}, 0.2f},
      {"outside, overlapping -z", {{0.1f, -0.7f}, 0.5f}, true, {0.0f, -1.0f}, 0.3f},
      {"at a corner: along the diagonal",
       {{0.8f, 0.8f}, 0.5f},
       true,
       {0.70710678f, 0.70710678f},
       0.5f - 0.42426407f},
      {"beyond a corner though within each axis' reach", {{0.9f, 0.9f}, 0.5f}, false, {}, 0.0f},
      {"touching a side: no contact", {{1.0f, 0.0f}, 0.5f}, false, {}, 0.0f},
      {"apart", {{2.0f, 0.0f}, 0.5f}, false, {}, 0.0f},
      {"inside, nearest +z", {{0.1f, 0.3f}, 0.5f}, true, {0.0f, 1.0f}, 0.7f},
      {"inside, nearest -z", {{0.1f, -0.3f}, 0.5f}, true, {0.0f, -1.0f}, 0.7f},
      {"inside, nearest -x", {{-0.4f, 0.0f}, 0.5f}, true, {-1.0f, 0.0f}, 0.6f},
      {"inside, nearest +x", {{0.35f, 0.1f}, 0.5f}, true, {1.0f, 0.0f}, 0.65f},
      {"at the centre: the z sides win, +z", {{0.0f, 0.0f}, 0.5f}, true, {0.0f, 1.0f}, 1.0f},
      {"a point inside still leaves", {{0.0f, 0.3f}, 0.0f}, true, {0.0f, 1.0f}, 0.2f},
      {"on an edge: along +x by the radius", {{-0.5f, 0.2f}, 0.5f}, true, {1.0f, 0.0f}, 0.5f},
      {"a point outside: no contact", {{0.6f, 0.0f}, 0.0f}, false, {}, 0.0f},
  };
  ExpectManifolds(cases, [](const Circle& circle) { return shapes::CircleBox(circle, kUnitBox); });

  // A zero-size box is a point the circle leaves by the distance it lacks.
  const Box point{{0.0f, 0.0f}, {0.0f, 0.0f}};
  // A circle 0.3 from the point lacks 0.2 of its radius; one centred on the point leaves along +x
  // by its whole radius.
  ExpectManifold(shapes::CircleBox({{0.3f, 0.0f}, 0.5f}, point), true, {1.0f, 0.0f}, 0.2f);
  ExpectManifold(shapes::CircleBox({{0.0f, 0.0f}, 0.5f}, point), true, {1.0f, 0.0f}, 0.5f);
}

// Unlike CircleBox, a centre inside always goes out along +z by the radius, and touching is a
// contact of depth 0. The corner case (1.3, 1.4) is (0.3, 0.4) from the corner (1, 1): distance
// 0.5, normal (0.6, 0.8), depth 0.6 - 0.5 = 0.1.
TEST(CollisionShapes, CirclesLeaveFromTheNearestPointOrAlongZ) {
  // A 2 x 2 square, as a tile of that size is.
  const Box square{{0.0f, 0.0f}, {1.0f, 1.0f}};
  const ManifoldCase<Circle> cases[] = {
      {"overlapping +x", {{1.3f, 0.0f}, 0.5f}, true, {1.0f, 0.0f}, 0.2f},
      {"overlapping -z", {{0.4f, -1.1f}, 0.5f}, true, {0.0f, -1.0f}, 0.4f},
      {"at a corner", {{1.3f, 1.4f}, 0.6f}, true, {0.6f, 0.8f}, 0.1f},
      {"inside: +z by the radius, not the nearest side",
       {{0.9f, -0.8f}, 0.5f},
       true,
       {0.0f, 1.0f},
       0.5f},
      {"on an edge: +z", {{1.0f, 0.3f}, 0.5f}, true, {0.0f, 1.0f}, 0.5f},
      {"touching", {{0.0f, 1.5f}, 0.5f}, true, {0.0f, 1.0f}, 0.0f},
      {"apart", {{2.0f, 0.0f}, 0.5f}, false, {}, 0.0f},
  };
  // Apart, depth goes negative: the circle at x 2.0 is 1.0 from the side at 1.0, so depth is 0.5 -
  // 1.0 = -0.5.
  ExpectManifolds(
      cases, [&](const Circle& circle) { return shapes::CircleBoxFromNearest(circle, square); });
  // Apart, the depth says by how much.
  EXPECT_NEAR(shapes::CircleBoxFromNearest({{2.0f, 0.0f}, 0.5f}, square).depth, -0.5f, 1e-6f);
}

// The part of a move on which a moving circle or box meets the unit box: through it, past a
// corner, along a side, from inside, standing still, and short of it.
TEST(CollisionShapes, SweepsGiveThePartOfAMoveOnWhichTheShapesMeet) {
  // enter and leave are fractions of the move. A circle starting at x -3 and moving 6 meets the
  // box while |x| <= 1 (half size plus radius); since x = -3 + 6t, that holds for t in 1/3..2/3. A
  // shape that starts inside enters at 0. One that does not move but touches meets over the whole
  // span 0..1. The box moving (4, 4) from (-2, -2) is within 1 on both axes for t in 0.25..0.75.
  const shapes::Bounds unit = shapes::BoundsOf(kUnitBox);
  const struct {
    const char* name;
    bool circle;  // else a box of the same half size
    glm::vec2 from;
    glm::vec2 move;
    bool meets;
    float enter;
    float leave;
  } cases[] = {
      {"a circle straight through",
       true,
       {-3.0f, 0.0f},
       {6.0f, 0.0f},
       true,
       1.0f / 3.0f,
       2.0f / 3.0f},
      // Within 0.5 of the corner (0.5, 0.5) while |x| <= 0.5 + sqrt(0.25 - 0.16).
      {"a circle round a corner", true, {-2.0f, 0.9f}, {4.0f, 0.0f}, true, 0.3f, 0.7f},
      {"a circle past a corner", true, {-2.0f, 1.2f}, {4.0f, 1.0f}, false, 0.0f, 0.0f},
      {"a circle from inside", true, {0.0f, 0.0f}, {2.0f, 0.0f}, true, 0.0f, 0.5f},
      {"a circle standing on the edge", true, {1.0f, 0.0f}, {0.0f, 0.0f}, true, 0.0f, 1.0f},
      {"a circle standing apart", true, {2.0f, 0.0f}, {0.0f, 0.0f}, false, 0.0f, 0.0f},
      {"a circle stopping short", true, {-3.0f, 0.0f}, {1.9f, 0.0f}, false, 0.0f, 0.0f},
      {"a box straight through",
       false,
       {-3.0f, 0.0f},
       {6.0f, 0.0f},
       true,
       1.0f / 3.0f,
       2.0f / 3.0f},
      {"a box along a side, touching", false, {-2.0f, 1.0f}, {4.0f, 0.0f}, true, 0.25f, 0.75f},
      {"a box along a side, apart", false, {-2.0f, 1.01f}, {4.0f, 0.0f}, false, 0.0f, 0.0f},
      {"a box across a corner", false, {-2.0f, -2.0f}, {4.0f, 4.0f}, true, 0.25f, 0.75f},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const shapes::Span span = test.circle
                                  ? shapes::CircleSweep(test.from, test.move, 0.5f, unit)
                                  : shapes::BoxSweep(test.from, test.move, glm::vec2(0.5f), unit);
    // An empty span means the shapes never meet; enter and leave are then not compared.
    ASSERT_EQ(!span.Empty(), test.meets);
    if (!test.meets) continue;
    EXPECT_NEAR(span.enter, test.enter, 1e-5f);
    EXPECT_NEAR(span.leave, test.leave, 1e-5f);
  }
}

// Each Mover is a position, a velocity and a mass, and mass 0 counts as immovable. Mass 1 at speed
// 4 hitting mass 3 at rest gives (1 - 3) / 4 × 4 = -2 and 2 × 1 / 4 × 4 = 2, keeping momentum 4.
// In the tilted case the normal is (1, 1, 0) / sqrt(2), so a's speed of 1 along x splits into
// normal parts of 0.5, and these pass to b.
TEST(CollisionShapes, ElasticBouncesKeepMomentumAndEnergy) {
  const struct {
    const char* name;
    shapes::Mover a, b;
    glm::vec3 expectedA, expectedB;
  } cases[] = {
      {"equal masses head-on swap their normal speeds; the tangent speed stays",
       {{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 1.0f}, 1.0f},
       {{1.5f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 1.0f},
       {-1.0f, 0.0f, 1.0f},
       {2.0f, 0.0f, 0.0f}},
      {"a light body hitting a heavy one comes back",
       {{0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, 1.0f},
       {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 3.0f},
       {-2.0f, 0.0f, 0.0f},
       {2.0f, 0.0f, 0.0f}},
      {"an immovable body (mass 0) reflects the other",
       {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f},
       {{0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -3.0f}, 1.0f},
       {0.0f, 0.0f, 0.0f},
       {0.0f, 0.0f, 3.0f}},
      {"the line between them is 3D: a height difference tilts the normal",
       {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 1.0f},
       {{1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 1.0f},
       {0.5f, -0.5f, 0.0f},
       {0.5f, 0.5f, 0.0f}},
      {"already separating: unchanged",
       {{0.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 1.0f},
       {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 1.0f},
       {-1.0f, 0.0f, 0.0f},
       {1.0f, 0.0f, 0.0f}},
      {"the same position: unchanged",
       {{2.0f, 0.0f, 2.0f}, {1.0f, 0.0f, 0.0f}, 1.0f},
       {{2.0f, 0.0f, 2.0f}, {-1.0f, 0.0f, 0.0f}, 1.0f},
       {1.0f, 0.0f, 0.0f},
       {-1.0f, 0.0f, 0.0f}},
      {"both immovable: unchanged",
       {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.0f},
       {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 0.0f},
       {1.0f, 0.0f, 0.0f},
       {-1.0f, 0.0f, 0.0f}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    const shapes::Velocities after = shapes::ElasticBounce(test.a, test.b);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(after.a[axis], test.expectedA[axis], 1e-5f) << axis;
      EXPECT_NEAR(after.b[axis], test.expectedB[axis], 1e-5f) << axis;
    }
  }
}

}  // namespace
