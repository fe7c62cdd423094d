/*
 * Loads a sound bank's alias and path entries through the sound loader.
 */
#include "components/sound_bank.h"

#include "engine/sound_loader.h"
#include "os/file_path.h"

void SoundBank::Load(SoundLoader& sounds) {
  for (const std::string& entry : _pairs) {
    const std::size_t blank = entry.find(' ');
    // "hit sfx/hit.wav" gives alias "hit" and path "sfx/hit.wav".
    const std::string alias = blank == std::string::npos ? entry : entry.substr(0, blank);
    const std::string path =
        os::NormalizePath(blank == std::string::npos ? entry : entry.substr(blank + 1));
    const int number = sounds.LoadSound(path, alias, _loop);
    // Nothing is reset, so a second Load keeps firstSound and adds to soundCount.
    if (firstSound == -1) firstSound = number;
    ++soundCount;
  }
}
