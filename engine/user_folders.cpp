/*
 * Appends one fixed game subfolder to the operating system's user data and documents folders.
 */
#include "engine/user_folders.h"

#include "os/known_folders.h"

namespace {
constexpr const char* kGameSubfolder = "/Corvane/Kelvaris";
}

std::string GetSaveDataFolder() { return os::UserDataFolder() + kGameSubfolder; }

std::string GetDocumentsFolder() { return os::UserDocumentsFolder() + kGameSubfolder; }
