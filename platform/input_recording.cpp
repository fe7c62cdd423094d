/*
 * Builds the paths under the documents folder where input recordings live: the recording folder,
 * and the trigger file, recording file and folder of kept copies inside it.
 */
#include "platform/input_recording.h"

#include "engine/user_folders.h"

std::string RecordingFolder() {
  return GetDocumentsFolder() + "/recordedMacros4617QUIETPLACENOTFORPLAYERSXY870253";
}
std::string RecordingTriggerPath() { return RecordingFolder() + "/doRecordMacro.txt"; }
std::string RecordingPath() { return RecordingFolder() + "/macro.txt"; }
std::string SavedRecordingsFolder() { return RecordingFolder() + "/SavedMacros/"; }
