#pragma once
// Reading a file whole into memory, with a ceiling on its size: the engine's names for the
// operating-system layer's one way of reading a file (os/whole_file.h), which opens
// without blocking and refuses anything but a regular file.
//
//   std::string text;
//   const WholeFileRead result = ReadWholeFile("GAME/Shaders/Vertex/Sprite.glsl", text);
//   if (result != WholeFileRead::kRead) Report(path, DescribeWholeFileRead(result));
//
// Every data file the game reads whole (shader sources, the plain-text formats, JSON, scripts,
// the diary) goes through here, so no file can hold the game or make it read without end.

#include "os/whole_file.h"

using os::DescribeWholeFileRead;
using os::kMaxWholeFileBytes;
using os::ReadWholeFile;
using os::WholeFileRead;
