#pragma once
// Reading a file of the library whole (a document, a style sheet, a font), with a ceiling on its
// size. The file is opened without blocking and must be a regular file: a link to a FIFO (which
// would hold the open until a writer came) or to a device such as /dev/zero is refused at once,
// and a file far larger than any document is refused once the ceiling has been read.

#include <cstddef>

#include "rml/types.h"

namespace Rml {

// Largest document or style sheet read: 8 MiB, many times any the game ships.
constexpr std::size_t kMaxFileBytes = 8u * 1024u * 1024u;

// Replaces contents with the bytes of the file at path. Returns false with contents empty and
// the reason in error ("cannot be opened", "is not a regular file", "cannot be read", "is larger
// than 8388608 bytes").
bool ReadFileWhole(const String& path, String& contents, String& error,
                   std::size_t max_bytes = kMaxFileBytes);

}  // namespace Rml
