/*
 * Answers narrow-phase questions on the x-z plane with plain values. Boxes become Bounds, and the
 * overlap tests and the manifolds work from those sides or from a box's nearest point. The sweeps
 * reduce a moving circle or box to a moving point against the box grown by the moving shape, and
 * clip the move to a Span of fractions from 0 to 1. ElasticBounce stands apart: it applies equal
 * and opposite impulses along the line between two 3D positions.
 */
#include "physics/collision_shapes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace shapes {

namespace {

glm::vec2 NearestPoint(const glm::vec2& point, const Bounds& box) {
  // Clamping each coordinate to the box's sides gives the nearest box point; a point inside
  // returns itself.
  return {std::clamp(point.x, box.minX, box.maxX), std::clamp(point.y, box.minZ, box.maxZ)};
}

// A centre strictly inside the box leaves through the nearest side, past it by the radius.
Manifold CircleInsideBox(const glm::vec2& centre, float radius, const Bounds& box) {
  const float toMinX = centre.x - box.minX;
  const float toMaxX = box.maxX - centre.x;
  const float toMinZ = centre.y - box.minZ;
  const float toMaxZ = box.maxZ - centre.y;
  Manifold out;
  // The smallest distance picks the side; z wins a tie with x through <=, and within an axis the
  // max side wins a tie. Example: centre (1, 0.5) in a box 0..4 by 0..4 has distances 1, 3, 0.5
  // and 3.5, giving normal (0, -1) and depth 0.5 + radius.
  if (std::min(toMinZ, toMaxZ) <= std::min(toMinX, toMaxX)) {
    if (toMinZ < toMaxZ) {
      out.normal = {0.0f, -1.0f};
      out.depth = toMinZ + radius;
    } else {
      out.normal = {0.0f, 1.0f};
      out.depth = toMaxZ + radius;
    }
  } else if (toMaxX > toMinX) {
    out.normal = {-1.0f, 0.0f};
    out.depth = toMinX + radius;
  } else {
    out.normal = {1.0f, 0.0f};
    out.depth = toMaxX + radius;
  }
  return out;
}

// A point moving from `from` by `move` through the box: each axis clips the move to where the
// point lies between the box's sides.
Span PointSweep(const glm::vec2& from, const glm::vec2& move, const Bounds& box) {
  Span span{0.0f, 1.0f};
  const float lows[2] = {box.minX, box.minZ};
  const float highs[2] = {box.maxX, box.maxZ};
  for (int axis = 0; axis < 2; ++axis) {
    // With no motion along an axis, the point stays between that axis's sides for the whole move
    // or never enters.
    if (move[axis] == 0.0f) {
      if (from[axis] < lows[axis] || from[axis] > highs[axis]) return {};
      continue;
    }
    // The fractions at which the point crosses each side; a negative move swaps them, which the
    // min and max below undo. Example: from x = -2, move 4, sides 0..1 give 0.5 and 0.75.
    const float toLow = (lows[axis] - from[axis]) / move[axis];
    const float toHigh = (highs[axis] - from[axis]) / move[axis];
    // The span narrows to the latest entry and the earliest exit over both axes; if they cross, it
    // is Empty.
    span.enter = std::max(span.enter, std::min(toLow, toHigh));
    span.leave = std::min(span.leave, std::max(toLow, toHigh));
  }
  return span;
}

// A point moving from `from` by `move` through the disc of `radius` around `centre`.
Span PointThroughDisc(const glm::vec2& from, const glm::vec2& move, const glm::vec2& centre,
                      float radius) {
  const glm::vec2 offset = from - centre;
  // Solves |offset + t·move|² = radius² as a t² + b t + c = 0; its roots are where the point
  // crosses the circle.
  const float a = glm::dot(move, move);
  const float b = 2.0f * glm::dot(offset, move);
  const float c = glm::dot(offset, offset) - radius * radius;
  if (a == 0.0f) return c <= 0.0f ? Span{0.0f, 1.0f} : Span{};
  const float discriminant = b * b - 4.0f * a * c;
  if (discriminant < 0.0f) return {};
  const float root = std::sqrt(discriminant);
  // Clamped to the move; roots both below 0 or both above 1 leave enter > leave, an Empty span.
  // Example: from (-3, 0), move (4, 0), unit disc at the origin: roots 0.5 and 1.
  return {std::max((-b - root) / (2.0f * a), 0.0f), std::min((-b + root) / (2.0f * a), 1.0f)};
}

Bounds Grown(const Bounds& box, float x, float z) {
  return {box.minX - x, box.maxX + x, box.minZ - z, box.maxZ + z};
}

}  // namespace

Span CircleSweep(const glm::vec2& from, const glm::vec2& move, float radius, const Bounds& box) {
  // The centres at which the circle meets the box: the box grown by the radius with rounded
  // corners, the union of two grown boxes and four discs. It is convex, so the parts of the
  // move inside its pieces join into one span.
  const Span pieces[] = {
      PointSweep(from, move, Grown(box, radius, 0.0f)),
      PointSweep(from, move, Grown(box, 0.0f, radius)),
      PointThroughDisc(from, move, {box.minX, box.minZ}, radius),
      PointThroughDisc(from, move, {box.maxX, box.minZ}, radius),
      PointThroughDisc(from, move, {box.minX, box.maxZ}, radius),
      PointThroughDisc(from, move, {box.maxX, box.maxZ}, radius),
  };
  // Starts Empty (enter 1, leave 0), so the union takes the earliest entry and the latest exit of
  // the non-empty pieces.
  Span span;
  for (const Span& piece : pieces) {
    if (piece.Empty()) continue;
    span.enter = std::min(span.enter, piece.enter);
    span.leave = std::max(span.leave, piece.leave);
  }
  return span;
}

Span BoxSweep(const glm::vec2& from, const glm::vec2& move, const glm::vec2& half,
              const Bounds& box) {
  // A moving box meets the fixed box exactly where its centre meets the fixed box grown by its
  // half extents.
  return PointSweep(from, move, Grown(box, half.x, half.y));
}

Bounds BoundsOf(const Box& box) {
  return {box.centre.x - box.half.x, box.centre.x + box.half.x, box.centre.y - box.half.y,
          box.centre.y + box.half.y};
}

bool Overlap(const Bounds& a, const Bounds& b) {
  return a.minX <= b.maxX && a.maxX >= b.minX && a.minZ <= b.maxZ && a.maxZ >= b.minZ;
}

bool CircleMeets(const glm::vec2& centre, float radius, const Bounds& box) {
  const glm::vec2 away = centre - NearestPoint(centre, box);
  return radius * radius >= away.x * away.x + away.y * away.y;
}

Manifold BoxBox(const Box& a, const Box& b) {
  const Bounds boundsA = BoundsOf(a);
  const Bounds boundsB = BoundsOf(b);
  // Overlap length on each axis, negative when apart: x ranges 0..2 and 1..4 give 1.
  const float overlapX =
      std::min(boundsA.maxX, boundsB.maxX) - std::max(boundsA.minX, boundsB.minX);
  const float overlapZ =
      std::min(boundsA.maxZ, boundsB.maxZ) - std::max(boundsA.minZ, boundsB.minZ);
  Manifold out;
  out.touching = overlapX >= 0.0f && overlapZ >= 0.0f;
  if (overlapX <= overlapZ) {
    out.normal = {a.centre.x < b.centre.x ? -1.0f : 1.0f, 0.0f};
    out.depth = overlapX;
  } else {
    out.normal = {0.0f, a.centre.y < b.centre.y ? -1.0f : 1.0f};
    out.depth = overlapZ;
  }
  return out;
}

Manifold CircleBox(const Circle& circle, const Box& box) {
  const Bounds bounds = BoundsOf(box);
  const glm::vec2& centre = circle.centre;
  Manifold out;
  // Strict comparisons send a centre on the boundary to the nearest-point branch, where its
  // distance is 0.
  if (centre.x > bounds.minX && centre.x < bounds.maxX && centre.y > bounds.minZ &&
      centre.y < bounds.maxZ) {
    out = CircleInsideBox(centre, circle.radius, bounds);
  } else {
    const glm::vec2 away = centre - NearestPoint(centre, bounds);
    const float distance = glm::length(away);
    // On the edge there is no direction away from the box: +x.
    out.normal = {1.0f, 0.0f};
    out.depth = circle.radius;
    if (distance > FLT_EPSILON) {
      out.normal = away / distance;
      out.depth = circle.radius - distance;
    }
  }
  // NaN depths (from non-finite input) are no contact either.
  out.touching = out.depth > 0.0f;
  return out;
}

Manifold CircleBoxFromNearest(const Circle& circle, const Box& box) {
  const glm::vec2 away = circle.centre - NearestPoint(circle.centre, BoundsOf(box));
  const float distance = glm::length(away);
  Manifold out;
  out.normal = distance > 0.0f ? away / distance : glm::vec2(0.0f, 1.0f);
  out.depth = circle.radius - distance;
  // Uses >=, unlike CircleBox, so exact contact counts as touching.
  out.touching = out.depth >= 0.0f;
  return out;
}

Velocities ElasticBounce(const Mover& a, const Mover& b) {
  Velocities out{a.velocity, b.velocity};
  const glm::vec3 between = b.position - a.position;
  const float distance = glm::length(between);
  // Coincident, NaN or infinite separations give no normal, so the velocities come back unchanged.
  if (!(distance > 0.0f) || !std::isfinite(distance)) return out;
  const glm::vec3 normal = between / distance;
  const float approach = glm::dot(b.velocity - a.velocity, normal);
  // approach is the relative speed along the normal from a to b; above zero they are already
  // parting.
  if (approach > 0.0f) return out;
  // A zero mass gets inverse mass 0 and so takes no impulse; two zero masses make inverseSum 0 and
  // return early.
  const float inverseA = a.mass == 0.0f ? 0.0f : 1.0f / a.mass;
  const float inverseB = b.mass == 0.0f ? 0.0f : 1.0f / b.mass;
  const float inverseSum = inverseA + inverseB;
  if (!(inverseSum > 0.0f) || !std::isfinite(inverseSum)) return out;
  const float restitution = 1.0f;
  // Equal masses of 1 with approach -2 give inverseSum 2 and impulse 2: a gains -2 along the
  // normal and b's -2 becomes 0, so their velocities swap.
  const float impulse = -(1.0f + restitution) * approach / inverseSum;
  out.a -= normal * impulse * inverseA;
  out.b += normal * impulse * inverseB;
  return out;
}

}  // namespace shapes
