/*
 * Holds the whole text, read from a file or given directly, and hands out whitespace-separated
 * tokens from a moving position, counting the newlines it skips to know each token's line. The
 * typed readers take one token each and accept it only when all of it parses. A token that fails
 * to parse has still been consumed. Tokens longer than maxTokenLength are returned shortened by
 * ReadWord and refused by the number readers.
 */
#include "engine/text_scanner.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "engine/whole_file.h"
#include "os/file_path.h"

namespace {

// The characters the C library counts as white space in the "C" locale.
bool IsWhiteSpace(char character) {
  // A fixed set, so tokens split the same way whatever locale the program runs in.
  return character == ' ' || character == '\t' || character == '\n' || character == '\r' ||
         character == '\v' || character == '\f';
}

}  // namespace

TextScanner::TextScanner(std::string text, bool opened, std::size_t maxTokenLength)
    : text(std::move(text)), maxTokenLength(maxTokenLength), opened(opened) {}

TextScanner::TextScanner(std::string_view path, std::size_t maxTokenLength)
    : maxTokenLength(maxTokenLength), opened(false) {
  const std::string file = os::NormalizePath(path);
  const WholeFileRead result = ReadWholeFile(file, text);
  opened = result == WholeFileRead::kRead;
  // Only these two results are logged; opened is false for every result other than kRead.
  if (result == WholeFileRead::kTooLarge || result == WholeFileRead::kNotRegular) {
    std::printf("TextScanner : '%s' %s; read as empty text\n", file.c_str(),
                DescribeWholeFileRead(result).c_str());
  }
}

TextScanner TextScanner::FromText(std::string text, std::size_t maxTokenLength) {
  return TextScanner(std::move(text), true, maxTokenLength);
}

bool TextScanner::AtEnd() const {
  // Looks ahead without moving position or counting lines.
  for (std::size_t i = position; i < text.size(); ++i) {
    if (!IsWhiteSpace(text[i])) return false;
  }
  return true;
}

void TextScanner::SkipWhiteSpace() {
  while (position < text.size() && IsWhiteSpace(text[position])) {
    // Newlines are white space, so a token never spans lines and counting them here is enough.
    if (text[position] == '\n') ++line;
    ++position;
  }
}

bool TextScanner::NextToken(std::string& token, bool& cut) {
  SkipWhiteSpace();
  if (position >= text.size()) return false;
  const std::size_t start = position;
  while (position < text.size() && !IsWhiteSpace(text[position])) ++position;
  const std::size_t length = position - start;
  // With maxTokenLength 8, "abcdefghij" gives "abcdefgh" with cut true; position is already past
  // all ten characters, so the rest is not read as the next token.
  cut = length > maxTokenLength;
  token.assign(text, start, cut ? maxTokenLength : length);
  tokenLine = line;
  return true;
}

bool TextScanner::ReadWord(std::string& word) {
  std::string token;
  bool cut = false;
  if (!NextToken(token, cut)) return false;
  word = std::move(token);
  return true;
}

bool TextScanner::ReadInt(int& value, int base) {
  std::string token;
  bool cut = false;
  // On failure the token stays consumed and cannot be read again.
  if (!NextToken(token, cut) || cut || token.empty()) return false;
  char* end = nullptr;
  // strtol sets errno only on error, so it is reset first to tell an old value from a new range
  // error.
  errno = 0;
  const long parsed = std::strtol(token.c_str(), &end, base);
  // "12abc" stops parsing at 'a' and is refused; long can be wider than int, hence the range
  // check.
  if (end != token.c_str() + token.size() || errno == ERANGE || parsed < INT_MIN ||
      parsed > INT_MAX) {
    return false;
  }
  value = static_cast<int>(parsed);
  return true;
}

bool TextScanner::ReadFloat(float& value) {
  std::string token;
  bool cut = false;
  if (!NextToken(token, cut) || cut || token.empty()) return false;
  // Overflow gives infinity and is refused; underflow gives a tiny number or 0 and is kept.
  char* end = nullptr;
  // Tokens such as "nan" or "inf" parse but are not finite, so they are refused too.
  const float parsed = std::strtof(token.c_str(), &end);
  if (end != token.c_str() + token.size() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

bool TextScanner::ReadCount(int& count, int maximum) {
  int parsed = 0;
  // The count must lie in 0..maximum; with a maximum of 100, "-1" and "101" are both refused.
  if (!ReadInt(parsed) || parsed < 0 || parsed > maximum) return false;
  count = parsed;
  return true;
}

bool TextScanner::ReadChar(char& character) {
  SkipWhiteSpace();
  if (position >= text.size()) return false;
  // Takes a single character rather than a token, so with "(x" this gives '(' and the next token
  // read is "x".
  character = text[position++];
  tokenLine = line;
  return true;
}
