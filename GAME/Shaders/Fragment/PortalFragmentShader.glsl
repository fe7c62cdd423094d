#version 450 core
// The level exit: a pad of light that stands out from the ground around it. Bands of hot pink
// and pale gold drift across the whole exit (they follow the world, so neighbouring tiles join up)
// inside a white rim on every tile. Unlit and left out of the weather's grade: the way
// out reads the same in rain and in sun. Texture A's alpha still cuts the tile's shape.
// While the exit is lowered (its tiles sunk far below the level's ground, which lies at world
// height 0) it draws nothing: seen past the map's edge the sunken pad would light up outside the
// level. It shows as it rises through the ground.
#include "GAME/Shaders/Include/TextureUnits.glsl"

in vec3 worldPosition;
in vec2 texCoord;
flat in int unitA;

uniform float time;

out vec4 fragColor;

void main() {
  if (worldPosition.y < -0.5 || SampleUnit(unitA, texCoord).a <= 0.0) discard;
  vec2 across = abs(fract(texCoord) * 2.0 - 1.0);
  float rim = smoothstep(0.78, 0.9, max(across.x, across.y));
  float bands = 0.5 + 0.5 * sin((worldPosition.x - worldPosition.z) * 1.6 - time * 3.0);
  float pulse = 0.85 + 0.15 * sin(time * 2.0);
  vec3 colour = mix(vec3(1.0, 0.2, 0.7), vec3(1.0, 0.9, 0.5), bands) * pulse;
  fragColor = vec4(mix(colour, vec3(1.0), rim), 1.0);
}
