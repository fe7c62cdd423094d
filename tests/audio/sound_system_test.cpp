/*
 * Drives SoundSystem through posted text messages and fixed updates. The KELVARIS_AUDIO_OUTPUT
 * variable selects the loopback device, so the rendered samples can be measured. SetUp registers
 * the sound and action-list systems, links the focus flag and the tweener, and attaches
 * SceneTimerStandIn to answer scene-timer queries. It then writes two sine files and loads six
 * aliases while stdout is captured. Tests read the sound table, the slots and the four volumes
 * directly: emitted sounds take slots from 0, effects take the slots from kFirstEffectSlot
 * (addressed here as slot 16), and "NULL" marks a free slot.
 */
#include "audio/sound_system.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/fmod/audio_layer.h"
#include "engine/message_text.h"
#include "tests/audio/fmod/loopback_fixture.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_folder.h"
#include "tween/action_list_system.h"

namespace {

using testing_support::WriteSine;

// Answers "get_scene_timer" as the scene system does.
class SceneTimerStandIn : public MessageReciever {
 public:
  explicit SceneTimerStandIn(MessagingManager* messaging) : messaging(messaging) { level = 1; }
  void HandleMessage(const std::string& message) override {
    // With answer false the query goes unanswered, which MasterVolumeFollowsTheSceneTimer uses to
    // show that a missing reply counts as 0.
    if (IsMessage(message, "get_scene_timer") && answer) {
      // The reply goes through "%s" so its text is never read as a format string.
      messaging->ReplyFormatted("%s", reply.c_str());
    }
  }
  MessagingManager* messaging;
  // A timer of 0 leaves the master volume at 1 - 0 = 1.
  std::string reply = "0.000000";
  bool answer = true;
};

class SoundSystemTest : public testing_support::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // Only the raw pointer is kept here; the action list system stays a shared_ptr because the
    // links take it as the tweener.
    sound = systems->RegisterSystem<SoundSystem>().get();
    actions = systems->RegisterSystem<ActionListSystem>();
    SoundSystemLinks links;
    // The callback reads focused on each call, so a test takes focus away by setting it to false
    // before the next update.
    links.windowFocused = [this] { return focused; };
    // Fades started by stop_emitted run through this tweener; with empty links a stop takes effect
    // at once.
    links.tweener = actions;
    sound->SetLinks(std::move(links));
    // Set here rather than at construction because the fixture's messaging manager exists only
    // after EngineFixture::SetUp.
    sceneTimer.messaging = messaging;
    // As a child of the systems it receives the get_scene_timer query that the sound system's
    // update sends.
    systems->AddChild(&sceneTimer);
    // LoadSound prints a result line per file; the captured text is taken and dropped at the end
    // of SetUp.
    testing::internal::CaptureStdout();
    // The short tone ends within ten 1/60 s steps, which LimitOneCountsSlotsWhoseSoundEnded relies
    // on; the long one lasts through the tests that play it.
    shortTone = WriteSine(folder.path / "short.wav", 440.0f, 0.25f, 0.05f);
    longTone = WriteSine(folder.path / "long.wav", 440.0f, 0.25f, 3.0f);
    // The load order fixes the table entries as fx 0, blip 1, loopfx 2, BGMtheme 3, AMBrain 4 and
    // hum 5, so the next new alias gets 6. The third argument makes a sound loop, and the BGM and
    // AMB prefixes pick the music and ambience volumes.
    sound->LoadSound(longTone, "fx", false);
    sound->LoadSound(shortTone, "blip", false);
    sound->LoadSound(longTone, "loopfx", true);
    sound->LoadSound(longTone, "BGMtheme", true);
    sound->LoadSound(longTone, "AMBrain", true);
    sound->LoadSound(longTone, "hum", true);
    testing::internal::GetCapturedStdout();
  }

  // Tests read state right after Post, so they rely on the message being handled before
  // PostFormatted returns; "%s" keeps any % in the text literal.
  void Post(const std::string& message) { messaging->PostFormatted("%s", 1, message.c_str()); }
  // One fixed update: the action lists, then the sound system, as registered in the game.
  void Step(float dt = 1.0f / 60.0f) {
    clock->Advance(dt);
    actions->Update(dt);
    sound->Update(dt);
  }
  // playing starts at 0, so a slot whose channel query fails reads as silent.
  bool Sounding(int slot) {
    FMOD_BOOL playing = 0;
    FMOD_Channel_IsPlaying(sound->slots[slot].channel, &playing);
    return playing != 0;
  }
  // Index 0 of the result is the first effect slot, which the tests address as slot 16.
  std::vector<std::string> EffectAliases() {
    std::vector<std::string> aliases;
    for (int i = SoundSystem::kFirstEffectSlot; i < SoundSystem::kSlotCount; ++i) {
      aliases.push_back(sound->slots[i].alias);
    }
    return aliases;
  }
  // RMS of the left output over a few updates after one to settle.
  float OutputLevel() {
    Step();
    double sum = 0.0;
    int frames = 0;
    // Four measured updates, each adding the frames the loopback device rendered last.
    for (int i = 0; i < 4; ++i) {
      Step();
      const float* block = nullptr;
      int count = 0;
      AudioLayer_GetLastRender(sound->system, &block, &count);
      // The block is interleaved stereo, so block[2 * f] is the left sample of frame f.
      for (int f = 0; f < count; ++f) sum += double{block[2 * f]} * block[2 * f];
      frames += count;
    }
    // With no rendered frames the level is 0 rather than a division by zero.
    return frames == 0 ? 0.0f : static_cast<float>(std::sqrt(sum / frames));
  }

  // Members are built before SetUp runs, so the output variable is already set when SetUp
  // registers the sound system.
  testing_support::ScopedEnvironment output{"KELVARIS_AUDIO_OUTPUT", "loopback"};
  testing_support::TempFolder folder;
  // Built with nullptr; SetUp assigns the messaging manager once it exists.
  SceneTimerStandIn sceneTimer{nullptr};
  SoundSystem* sound = nullptr;
  std::shared_ptr<ActionListSystem> actions;
  // The value returned by the windowFocused link.
  bool focused = true;
  std::string shortTone;
  std::string longTone;
};

TEST_F(SoundSystemTest, LoadSoundKeepsOneEntryPerAlias) {
  testing::internal::CaptureStdout();
  // SetUp loaded six aliases, so the first new one takes entry 6.
  const int first = sound->LoadSound(longTone, "new", false);
  const int again = sound->LoadSound(shortTone, "new", false);
  const int looping = sound->LoadSound(longTone, "newLoop", true);
  const int missing = sound->LoadSound((folder.path / "none.wav").string(), "gone", false);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(first, 6);
  EXPECT_EQ(again, 6) << "a known alias gives its entry";
  EXPECT_EQ(looping, 7);
  EXPECT_EQ(missing, 8) << "a sound that cannot be loaded still takes an entry";
  EXPECT_EQ(sound->sounds[8].sound, nullptr);
  EXPECT_EQ(sound->soundCount, 9);
  const std::string notFound = std::to_string(FMOD_ERR_FILE_NOTFOUND);
  // Expected text: an FMOD result code and a path, 0 for the file that loaded, then the not-found
  // code for the missing file and a worded report.
  EXPECT_EQ(printed, "0 " + longTone + "\n" + notFound + " " + (folder.path / "none.wav").string() +
                         "\nSoundSystem : cannot load sound 'gone' from '" +
                         (folder.path / "none.wav").string() + "': no such file (error " +
                         notFound + ")\n");
  // The fields after the alias are four numbers; the second is the volume and the last the effect
  // limit, here 0.
  Post("play_sfx gone 1 1 0 0");
  EXPECT_EQ(EffectAliases()[0], "gone") << "playing it takes a slot but sounds nothing";
  EXPECT_FALSE(Sounding(16));
}

TEST_F(SoundSystemTest, ASoundThatCannotBeLoadedIsReportedInWords) {
  // A file of plain text and an empty file both fail to decode and get the same words.
  const std::string text = (folder.path / "notes.wav").string();
  std::ofstream(text) << "not a sound";
  const std::string empty = (folder.path / "empty.wav").string();
  // The temporary stream creates the empty file and closes it at once.
  std::ofstream{empty};
  const struct {
    std::string path;
    std::string reported;
  } cases[] = {
      {(folder.path / "none.wav").string(), "': no such file (error 3)"},
      {text, "': not a sound file that can be decoded, or an empty one (error 4)"},
      {empty, "': not a sound file that can be decoded, or an empty one (error 4)"},
  };
  int number = 0;
  for (const auto& c : cases) {
    const std::string alias = "broken" + std::to_string(number++);
    testing::internal::CaptureStdout();
    sound->LoadSound(c.path, alias, true);
    const std::string printed = testing::internal::GetCapturedStdout();
    // The report is searched for rather than compared, since the result-code line comes before it.
    EXPECT_NE(printed.find("SoundSystem : cannot load sound '" + alias + "' from '" + c.path +
                           c.reported),
              std::string::npos)
        << printed;
  }
}

TEST_F(SoundSystemTest, TheSilentDeviceIsNamedOnceAtStart) {
  // Shut down and started again so the start-up report can be captured; with loopback output, Init
  // names the silent device on stdout and writes nothing to stderr.
  sound->Shutdown();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  sound->Init();
  const std::string errors = testing::internal::GetCapturedStderr();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed,
            "SoundSystem : no sound device is in use; sound goes to the silent loopback device\n");
  EXPECT_EQ(errors, "");
}

TEST_F(SoundSystemTest, TheTableHoldsOneHundredTwentyEightSounds) {
  testing::internal::CaptureStdout();
  // Entries 6 to 127 are taken with a missing file, which still takes an entry, and each gets its
  // own index.
  for (int i = sound->soundCount; i < SoundSystem::kMaxSounds; ++i) {
    const std::string alias = std::string("s").append(std::to_string(i));
    EXPECT_EQ(sound->LoadSound("missing.wav", alias, true), i);
  }
  // A new alias after 128 entries gets -1 and a report, and soundCount stays at kMaxSounds.
  EXPECT_EQ(sound->LoadSound(longTone, "oneTooMany", false), -1);
  EXPECT_EQ(sound->LoadSound(longTone, "fx", false), 0) << "known aliases still resolve";
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("SoundSystem : the sound table is full (128 sounds); 'oneTooMany'"),
            std::string::npos);
  EXPECT_EQ(sound->soundCount, SoundSystem::kMaxSounds);
}

// Which effect slots carry the alias after a series of requests.
TEST_F(SoundSystemTest, EffectLimits) {
  const std::string N = "NULL";
  const struct {
    const char* name;
    std::vector<std::string> messages;
    std::vector<std::string> slots;  // the first four effect slots
  } cases[] = {
      {"limit 1 keeps one", {"play_sfx fx 1 1 0 1", "play_sfx fx 1 1 0 1"}, {"fx", N, N, N}},
      {"limit 2 keeps two",
       {"play_sfx fx 1 1 0 2", "play_sfx fx 1 1 0 2", "play_sfx fx 1 1 0 2"},
       {"fx", "fx", N, N}},
      {"limit 0 has none",
       {"play_sfx fx 1 1 0 0", "play_sfx fx 1 1 0 0", "play_sfx blip 1 1 0 -3"},
       {"fx", "fx", "blip", N}},
      {"unknown alias", {"play_sfx nothing 1 1 0 0"}, {N, N, N, N}},
  };
  // In the third case a negative limit acts like 0: three requests take three slots, so neither 0
  // nor -3 caps anything.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from free slots.
    Post("stop_all");
    for (const auto& message : c.messages) Post(message);
    const auto aliases = EffectAliases();
    EXPECT_EQ(std::vector<std::string>(aliases.begin(), aliases.begin() + 4), c.slots);
  }
}

// At the limit a request restarts the sound in the limit-th slot carrying it; the replaced
// sound plays out, unless it loops.
TEST_F(SoundSystemTest, RestartAtTheLimitReplacesTheLastSlot) {
  for (const char* alias : {"fx", "loopfx"}) {
    SCOPED_TRACE(alias);
    Post("stop_all");
    const std::string message = std::string("play_sfx ") + alias + " 1 1 0 2";
    Post(message);
    Post(message);
    // With limit 2 the first two requests take slots 16 and 17.
    FMOD_CHANNEL* first = sound->slots[16].channel;
    FMOD_CHANNEL* second = sound->slots[17].channel;
    // Two slots already carry the alias, so slot 17, the second, gets a new channel and slot 16
    // keeps its own.
    Post(message);
    EXPECT_EQ(sound->slots[16].channel, first);
    EXPECT_NE(sound->slots[17].channel, second);
    EXPECT_EQ(sound->slots[18].alias, "NULL");
    FMOD_BOOL replacedPlaying = 0;
    FMOD_Channel_IsPlaying(second, &replacedPlaying);
    // The replaced channel of fx plays out; the replaced channel of loopfx is stopped.
    EXPECT_EQ(replacedPlaying != 0, std::string(alias) == "fx");
  }
}

// With limit 1 a slot still carrying the alias blocks a new start after the sound ended.
TEST_F(SoundSystemTest, LimitOneCountsSlotsWhoseSoundEnded) {
  Post("play_sfx blip 1 1 0 1");
  // Ten steps of 1/60 s outlast the short tone.
  for (int i = 0; i < 10; ++i) Step();
  ASSERT_FALSE(Sounding(16));
  // Slot 16 still carries blip after its sound ended, so with limit 1 this request is dropped and
  // slot 17 stays free.
  Post("play_sfx blip 1 1 0 1");
  EXPECT_FALSE(Sounding(16));
  EXPECT_EQ(EffectAliases()[1], "NULL");
}

TEST_F(SoundSystemTest, AllEffectSlotsPlayingDropsTheRequest) {
  // Sixteen requests with no limit fill all sixteen effect slots.
  for (int i = 0; i < 16; ++i) Post("play_sfx fx 1 1 0 0");
  FMOD_CHANNEL* before = sound->slots[16].channel;
  // With no free slot, the request is dropped rather than replacing a playing sound.
  Post("play_sfx blip 1 1 0 0");
  for (const auto& alias : EffectAliases()) EXPECT_EQ(alias, "fx");
  EXPECT_EQ(sound->slots[16].channel, before);
}

TEST_F(SoundSystemTest, EffectVolumeAndMuteGateEffects) {
  // Three blanks after the name give the fields "", "", "0.5", "", so only the effect volume
  // becomes 0.5, and 0.8 × 0.5 gives the slot volume 0.4.
  Post("mixer   0.5  ");
  Post("play_sfx fx 1 0.8 0 0");
  EXPECT_FLOAT_EQ(sound->slots[16].volume, 0.4f);
  // Fields "", "0", "0", "": ambience and effects become 0, and an effect at volume 0 takes no
  // slot.
  Post("mixer  0 0  ");
  Post("play_sfx blip 1 1 0 0");
  EXPECT_EQ(EffectAliases()[1], "NULL");
  Post("mixer 1 1 1 1");
  // With the mixer back at 1, mute alone blocks new effects until unmute.
  Post("mute");
  Post("play_sfx blip 1 1 0 0");
  EXPECT_EQ(EffectAliases()[1], "NULL");
  Post("unmute");
  Post("play_sfx blip 1 1 0 0");
  EXPECT_EQ(EffectAliases()[1], "blip");
}

// Fields are split at every blank, so "mixer 0.5" followed by four blanks sets the music
// volume alone; a message ends with at most one empty field dropped.
TEST_F(SoundSystemTest, MixerFields) {
  const struct {
    const char* message;
    float music, ambience, effects, master;
  } cases[] = {
      {"mixer 0.1 0.2 0.3 0.4", 0.1f, 0.2f, 0.3f, 0.4f},
      {"mix 0.5    ", 0.5f, 1, 1, 1},
      {"mixer  0.6   ", 1, 0.6f, 1, 1},
      {"mixer     ", 1, 1, 1, 1},
      {"mixer    0.7", 1, 1, 1, 0.7f},
      {"mixer 0.1 0.2 0.3", 1, 1, 1, 1},
      {"mixer 0.1 0.2 0.3 0.4 0.5", 1, 1, 1, 1},
      {"mixer 0.1 loud 0.3 0.4", 1, 1, 1, 1},
      {"mixer", 1, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // All four volumes reset to 1 before each case, so a 1 in the table means the field was
    // skipped or the whole message was dropped.
    sound->musicVolume = sound->ambienceVolume = sound->effectVolume = sound->masterVolume = 1;
    Post(c.message);
    EXPECT_FLOAT_EQ(sound->musicVolume, c.music);
    EXPECT_FLOAT_EQ(sound->ambienceVolume, c.ambience);
    EXPECT_FLOAT_EQ(sound->effectVolume, c.effects);
    EXPECT_FLOAT_EQ(sound->masterVolume, c.master);
  }
  // This sets only the master volume, to 0.3; the next update replaces it with 1 - scene timer,
  // here 1.
  Post("mixer    0.3");
  Step();
  EXPECT_FLOAT_EQ(sound->masterVolume, 1.0f) << "the update recomputes the master volume";
}

TEST_F(SoundSystemTest, MalformedMessagesAreIgnored) {
  // Too few or too many fields, words where numbers go, 1e40 beyond the float range and nan: each
  // message is dropped without throwing and takes no slot.
  for (const char* message :
       {"play_sfx fx 1.0 1.0 0.0", "play_sfx fx 1.0 1.0 0.0 1 extra", "play_sfx fx one 1 0 1",
        "play_sfx fx 1 1 0 x", "play_sfx fx 1 1e40 0 1", "play_emitted BGMtheme 1 1",
        "play_emitted BGMtheme 1 nan 0", "stop_emitted", "play_sfx"}) {
    SCOPED_TRACE(message);
    EXPECT_NO_THROW(Post(message));
    for (const auto& slot : sound->slots) EXPECT_EQ(slot.alias, "NULL");
  }
}

// Emitted sounds take the category volume of their alias and are refreshed in place.
TEST_F(SoundSystemTest, EmittedSoundsAreRefreshedInPlace) {
  // Fields "0.5", "0.25", "", "" set music to 0.5 and ambience to 0.25, so BGMtheme plays at 0.8 ×
  // 0.5 = 0.4 and AMBrain at 0.8 × 0.25 = 0.2.
  Post("mixer 0.5 0.25   ");
  Post("play_emitted BGMtheme 1 0.8 0");
  Post("play_emitted AMBrain 1 0.8 0");
  Post("play_emitted hum 1 0.8 0");
  EXPECT_FLOAT_EQ(sound->slots[0].volume, 0.4f);
  EXPECT_FLOAT_EQ(sound->slots[1].volume, 0.2f);
  EXPECT_FLOAT_EQ(sound->slots[2].volume, 1.0f) << "no category: the stored volume stays";
  FMOD_CHANNEL* channel = sound->slots[0].channel;
  // The refresh keeps the channel and applies the new volume, 0.2 × 0.5 = 0.1, without taking a
  // fourth slot.
  Post("play_emitted BGMtheme 1.5 0.2 0.3");
  EXPECT_EQ(sound->slots[0].channel, channel) << "not restarted";
  EXPECT_FLOAT_EQ(sound->slots[0].volume, 0.1f);
  EXPECT_EQ(sound->slots[3].alias, "NULL");
}

// "stop_emitted" fades along 3t^2 - 2t^3 over one second, standing still while paused, then
// stops the channel and frees the slot.
TEST_F(SoundSystemTest, FadeOutTimeline) {
  Post("play_emitted AMBrain 1 1 0");
  Step();
  Post("stop_emitted AMBrain");
  // Traced: 1 - (3t² - 2t³) at t = 0.25, 0.25 again while paused, 0.5 and 0.75 gives 0.84375,
  // 0.84375, 0.5 and 0.15625.
  const struct {
    float dt;
    bool paused;
    float fade;
  } timeline[] = {
      {0.25f, false, 1.0f - (3 * 0.0625f - 2 * 0.015625f)},
      {0.25f, true, 1.0f - (3 * 0.0625f - 2 * 0.015625f)},
      {0.25f, false, 0.5f},
      {0.25f, false, 1.0f - (3 * 0.5625f - 2 * 0.421875f)},
  };
  for (const auto& step : timeline) {
    // decs->paused holds the fade still for the whole step.
    decs->paused = step.paused;
    Step(step.dt);
    EXPECT_NEAR(sound->slots[0].fade, step.fade, 1e-4f);
    EXPECT_EQ(sound->slots[0].alias, "AMBrain");
    EXPECT_TRUE(Sounding(0));
  }
  // At t = 1 the fade reaches 0, the channel stops and the slot's alias returns to NULL.
  Step(0.25f);
  EXPECT_EQ(sound->slots[0].fade, 0.0f);
  EXPECT_EQ(sound->slots[0].alias, "NULL");
  EXPECT_FALSE(Sounding(0));

  // A new start after the fade-out plays at full fade.
  Post("play_emitted AMBrain 1 1 0");
  EXPECT_EQ(sound->slots[0].fade, 1.0f);
  // The output level shows that the restarted sound is heard, not only marked at full fade.
  EXPECT_GT(OutputLevel(), 0.05f);
}

// A slot restarted while fading keeps its new sound: the old fade is cancelled.
TEST_F(SoundSystemTest, RestartingASlotCancelsItsFade) {
  Post("play_sfx fx 1 1 0 0");
  // stop_emitted also starts a fade on an effect slot.
  Post("stop_emitted fx");
  Step(0.5f);
  Post("stop_all_sfx");
  Post("play_sfx fx 1 1 0 0");
  // Together 0.5 + 0.6 s passes the one-second end of the old fade, so a surviving fade would have
  // freed slot 16 by now.
  Step(0.6f);
  EXPECT_EQ(sound->slots[16].fade, 1.0f);
  EXPECT_EQ(sound->slots[16].alias, "fx");
  EXPECT_TRUE(Sounding(16));
}

TEST_F(SoundSystemTest, StopMessagesFreeTheirSlots) {
  const struct {
    const char* message;
    bool emittedFreed;
  } cases[] = {{"stop_all", true}, {"scene_load forest_scene", true}, {"stop_all_sfx", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Each round starts hum and fx anew; in the stop_all_sfx round, hum was freed by the
    // scene_load round before it.
    Post("play_emitted hum 1 1 0");
    Post("play_sfx fx 1 1 0 0");
    Post(c.message);
    EXPECT_EQ(sound->slots[16].alias, "NULL");
    EXPECT_FALSE(Sounding(16));
    // stop_all and scene_load free the emitted slot too; stop_all_sfx leaves it playing.
    EXPECT_EQ(sound->slots[0].alias == "NULL", c.emittedFreed);
    EXPECT_EQ(Sounding(0), !c.emittedFreed);
  }
}

// The master volume is 1 - the scene timer, clamped; a missing or malformed reply counts as 0.
TEST_F(SoundSystemTest, MasterVolumeFollowsTheSceneTimer) {
  // Traced: 0.25 gives 0.75; 1.0 gives 0; 1.5 gives -0.5, clamped to 0; -0.5 gives 1.5, clamped to
  // 1; an empty, worded or absent reply counts as 0 and gives 1.
  const struct {
    const char* reply;
    bool answer;
    float master;
  } cases[] = {
      {"0.250000", true, 0.75f}, {"1.000000", true, 0.0f}, {"1.500000", true, 0.0f},
      {"-0.5", true, 1.0f},      {"", true, 1.0f},         {"soon", true, 1.0f},
      {"", false, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    sceneTimer.reply = c.reply;
    sceneTimer.answer = c.answer;
    // Each case needs one update, since the update is what asks for the timer.
    Step();
    EXPECT_FLOAT_EQ(sound->masterVolume, c.master);
  }
  sceneTimer.reply = "0.5";
  sceneTimer.answer = true;
  Step();
  // With master 1 - 0.5 = 0.5 and effect volume 1, volume 0.8 becomes 0.4.
  Post("play_sfx fx 1 0.8 0 0");
  EXPECT_FLOAT_EQ(sound->slots[16].volume, 0.4f);
}

// Mute and loss of focus silence sounds already playing, and they come back afterwards.
TEST_F(SoundSystemTest, MuteAndFocusReachPlayingSounds) {
  Post("play_emitted AMBrain 1 1 0");
  const float audible = OutputLevel();
  EXPECT_GT(audible, 0.05f);
  // Mute silences the sound already playing and zeroes the master volume at once.
  Post("mute");
  EXPECT_EQ(OutputLevel(), 0.0f);
  EXPECT_EQ(sound->masterVolume, 0.0f);
  // The master volume comes back with the next update and reaches the sound when the emitter
  // refreshes it.
  Post("unmute");
  Step();
  Post("play_emitted AMBrain 1 1 0");
  EXPECT_NEAR(OutputLevel(), audible, 0.01f);
  // The updates inside OutputLevel read the cleared focus flag and silence the output.
  focused = false;
  EXPECT_EQ(OutputLevel(), 0.0f);
  EXPECT_FALSE(sound->windowFocused);
  focused = true;
  // Focus comes back the way unmute does: one update, then a refresh of the emitter.
  Step();
  Post("play_emitted AMBrain 1 1 0");
  EXPECT_NEAR(OutputLevel(), audible, 0.01f);
}

TEST_F(SoundSystemTest, WithoutLinksTheWindowCountsAsFocusedAndFadesEndAtOnce) {
  // Empty links give no focus callback and no tweener.
  sound->SetLinks({});
  Post("play_emitted hum 1 1 0");
  Step();
  EXPECT_TRUE(sound->windowFocused);
  Post("stop_emitted hum");
  // Without a tweener the stop frees the slot and stops the channel within the same message.
  EXPECT_EQ(sound->slots[0].alias, "NULL");
  EXPECT_FALSE(Sounding(0));
}

}  // namespace
