#include "platform/recording_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/json_file.h"
#include "os/file_path.h"
#include "os/whole_file.h"

namespace {

constexpr const char* kFrames = "Frames";
constexpr const char* kFrameIndex = "Frame Index";
constexpr const char* kButtonStates = "Button States";
constexpr const char* kRangeValues = "Range Values";
constexpr const char* kStandardSeed = "Standard RNG Seed";
constexpr const char* kGameplaySeed = "Gameplay RNG Seed";

constexpr std::size_t kValuesPerFrame = static_cast<std::size_t>(kGameActionCount);

// A file is read, and text written, in pieces of this size.
constexpr std::size_t kChunkBytes = 64 * 1024;

// The written form of a frame takes at least this many bytes (an idle frame takes 1,099), so a
// written file of N bytes holds at most N / 1,000 frames: room for them is reserved up front
// instead of growing the list by copies. Pages reserved beyond the frames read are never touched.
constexpr std::uint64_t kFewestBytesPerWrittenFrame = 1000;

// ---------------------------------------------------------------------------------------------
// Reading: the JSON library's parser takes the bytes one at a time through an input iterator and
// reports what it finds (SAX events) to RecordingReader, which fills the frames as they come.

// LoadJsonFile's refusal of a file larger than `maxBytes`.
std::runtime_error TooLarge(const std::string& path, std::uint64_t maxBytes) {
  return std::runtime_error(
      "Unable to read file: " + path + " (it " +
      os::DescribeWholeFileRead(os::WholeFileRead::kTooLarge, static_cast<std::size_t>(maxBytes)) +
      ")");
}

// Follows a JSON text's strings and numbers as the JSON library's lexer sees them in valid JSON
// (where the text is not valid, the lexer stops at the first fault), to find the byte at which a
// stretch the lexer keeps whole passes kMaxRecordingTokenBytes: the lexer keeps the bytes from
// the start of a string or a number on, until the next one starts. The text is followed piece by
// piece, in a loop of its own, so that the parser takes its bytes by a pointer increment.
class StretchFollower {
 public:
  // Follows the text's bytes from byte `first` on, [begin, end), which come right after those
  // followed before; returns the byte at which the stretch passes the bound, or `end`. Once the
  // bound is passed, TooLong() names the stretch and nothing more is to be followed.
  const char* Follow(const char* begin, const char* end, std::uint64_t first) {
    const auto positionOf = [begin, first](const char* byte) {
      return first + static_cast<std::uint64_t>(byte - begin);
    };
    const char* quote = nullptr;  // the first '"' from `byte` on, or `end`, once looked up
    for (const char* byte = begin; byte != end; ++byte) {
      if (!inString) {
        // A quote outside a string starts a stretch. When the next one comes within the bound,
        // the numbers before it can only start shorter stretches: the bytes up to it are passed
        // over (in a recording, all but its keys).
        if (quote == nullptr || quote < byte) {
          quote = static_cast<const char*>(
              std::memchr(byte, '"', static_cast<std::size_t>(end - byte)));
          if (quote == nullptr) quote = end;
        }
        if (quote != end && positionOf(quote) - stretchStart <= kMaxRecordingTokenBytes) {
          byte = quote;
        }
      }
      Take(*byte, positionOf(byte));
      if (positionOf(byte) - stretchStart >= kMaxRecordingTokenBytes) return byte;
    }
    return end;
  }

  // While the string or number that started the stretch is still being read, the refusal names
  // it (a later one would have started a new stretch); else the stretch is what came after it.
  std::runtime_error TooLong() const {
    const std::string bound = std::to_string(kMaxRecordingTokenBytes);
    const std::string start = std::to_string(stretchStart);
    if (inString || inNumber) {
      return std::runtime_error(std::string("a ") + (inString ? "string" : "number") +
                                " longer than " + bound + " bytes at byte " + start);
    }
    return std::runtime_error("more than " + bound + " bytes from byte " + start +
                              " start no new string or number");
  }

 private:
  static bool StartsNumber(char byte) { return byte == '-' || (byte >= '0' && byte <= '9'); }
  static bool ContinuesNumber(char byte) {
    return StartsNumber(byte) || byte == '.' || byte == 'e' || byte == 'E' || byte == '+';
  }

  // Follows `byte`, at `position` of the text.
  void Take(char byte, std::uint64_t position) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (byte == '\\') {
        escaped = true;
      } else if (byte == '"') {
        inString = false;
      }
    } else if (byte == '"') {
      inString = true;
      inNumber = false;
      stretchStart = position;
    } else if (!ContinuesNumber(byte)) {
      inNumber = false;
    } else if (!inNumber && StartsNumber(byte)) {
      inNumber = true;
      stretchStart = position;
    }
  }

  bool inString = false;
  bool escaped = false;  // the byte before was a backslash in a string
  bool inNumber = false;
  std::uint64_t stretchStart = 0;  // where the stretch the lexer holds starts
};

// The bytes to parse: text held by the caller, or a file read in chunks. Each chunk is followed
// through the JSON text's strings and numbers when it is read (StretchFollower), and the parser
// is handed its bytes up to the one at which a stretch passes kMaxRecordingTokenBytes. The text
// is refused when the parser asks for that byte, before the lexer gathers it: a fault the parser
// or the reader finds earlier in the chunk is still the one reported, as when each byte was
// followed as the parser took it.
class ByteSource {
 public:
  explicit ByteSource(std::string_view text)
      : chunkStart(text.data()), at(text.data()), chunkEnd(text.data() + text.size()) {
    limit = stretches.Follow(at, chunkEnd, 0);
  }

  // Reads the open file `descriptor` (closed by the destructor); more than `limits.maxBytes`
  // bytes are refused, naming `path`, and `limits.stopRequested` is asked before each chunk.
  ByteSource(int fileDescriptor, std::string filePath, const RecordingLimits& limits)
      : descriptor(fileDescriptor),
        path(std::move(filePath)),
        maxBytes(limits.maxBytes),
        stopRequested(limits.stopRequested),
        buffer(kChunkBytes) {
    chunkStart = at = limit = chunkEnd = buffer.data();
  }

  ~ByteSource() {
    if (descriptor >= 0) ::close(descriptor);
  }
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;

  // Bytes handed out so far.
  std::uint64_t Position() const { return consumed + static_cast<std::uint64_t>(at - chunkStart); }

  // The iterator the parser reads through; a default one is the end.
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    Iterator() = default;
    explicit Iterator(ByteSource* from) : source(from) {}
    // Valid once a comparison with the end has said there is a byte.
    const char& operator*() const { return *source->at; }
    Iterator& operator++() {
      ++source->at;
      return *this;
    }
    bool operator==(const Iterator& other) const { return AtEnd() == other.AtEnd(); }

   private:
    bool AtEnd() const { return source == nullptr || source->AtEnd(); }
    ByteSource* source = nullptr;
  };

  Iterator begin() { return Iterator(this); }
  static Iterator end() { return Iterator(); }

 private:
  bool AtEnd() { return at == limit && !Refill(); }

  // Reads the next chunk of the file; false at its end (and always for text). Throws when the
  // parser asks for the byte at which a stretch passes the bound.
  bool Refill() {
    if (limit != chunkEnd) throw stretches.TooLong();
    if (descriptor < 0) return false;
    consumed += static_cast<std::uint64_t>(chunkEnd - chunkStart);
    chunkStart = at = limit = chunkEnd = buffer.data();
    if (stopRequested && stopRequested()) {
      throw std::runtime_error("the read stopped at byte " + std::to_string(consumed) +
                               " as the game is closing");
    }
    ssize_t got = 0;
    do {
      got = ::read(descriptor, buffer.data(), buffer.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) throw std::runtime_error("Unable to read file: " + path);
    if (consumed + static_cast<std::uint64_t>(got) > maxBytes) throw TooLarge(path, maxBytes);
    chunkEnd = buffer.data() + got;
    limit = stretches.Follow(chunkStart, chunkEnd, consumed);
    return got > 0;
  }

  int descriptor = -1;
  std::string path;
  std::uint64_t maxBytes = 0;
  std::function<bool()> stopRequested;
  std::vector<char> buffer;
  std::uint64_t consumed = 0;  // bytes of the chunks before the current one
  const char* chunkStart = nullptr;
  const char* at = nullptr;
  const char* limit = nullptr;     // the parser is handed the bytes before it
  const char* chunkEnd = nullptr;  // the end of the bytes read; `limit` unless a stretch is
                                   // too long
  StretchFollower stretches;
};

// The JSON library's type error for `value` where a number belongs, located by its JSON pointer.
nlohmann::json::type_error NotANumber(const std::string& pointer, const nlohmann::json& value) {
  return nlohmann::json::type_error::create(
      302, "(" + pointer + ") type must be number, but is " + value.type_name(), nullptr);
}

enum class NumberRead { kRead, kNotANumber, kOutOfRange };

// A number of any JSON kind as an integer from `low` to `high`; floats truncate toward zero.
NumberRead ReadInteger(const nlohmann::json& value, std::int64_t low, std::int64_t high,
                       std::int64_t& result) {
  if (value.is_number_float()) {
    // Compared as doubles before the conversion, which is undefined for values out of range;
    // the bounds are 32-bit numbers, exact as doubles.
    const double number = std::trunc(value.get<double>());
    if (!(number >= static_cast<double>(low) && number <= static_cast<double>(high))) {
      return NumberRead::kOutOfRange;
    }
    result = static_cast<std::int64_t>(number);
    return NumberRead::kRead;
  }
  if (value.is_number_unsigned()) {
    const std::uint64_t number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(high)) return NumberRead::kOutOfRange;
    result = static_cast<std::int64_t>(number);
    return NumberRead::kRead;
  }
  if (value.is_number_integer()) {
    const std::int64_t number = value.get<std::int64_t>();
    if (number < low || number > high) return NumberRead::kOutOfRange;
    result = number;
    return NumberRead::kRead;
  }
  return NumberRead::kNotANumber;
}

// The SAX handler: keeps the recording's frames and seeds and refuses, by throwing, the first
// thing that keeps the recording from being replayed.
class RecordingReader {
 public:
  RecordingReader(const ByteSource& bytes, const RecordingLimits& limits,
                  std::size_t expectedFrames)
      : source(bytes), maxFrames(limits.maxFrames) {
    recording.frames.reserve(std::min(expectedFrames, maxFrames));
  }

  InputRecording Take() { return std::move(recording); }

  bool null() { return Scalar(nlohmann::json()); }
  bool boolean(bool value) { return Scalar(nlohmann::json(value)); }
  bool number_integer(std::int64_t value) { return Scalar(nlohmann::json(value)); }
  bool number_unsigned(std::uint64_t value) { return Scalar(nlohmann::json(value)); }
  bool number_float(double value, const std::string&) { return Scalar(nlohmann::json(value)); }
  bool string(std::string& value) { return Scalar(nlohmann::json(std::move(value))); }
  bool binary(nlohmann::json::binary_t& value) {
    return Scalar(nlohmann::json::binary(std::move(value)));
  }
  bool start_object(std::size_t) { return Open(/*isArray=*/false); }
  bool start_array(std::size_t) { return Open(/*isArray=*/true); }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }
  bool key(std::string& name);

  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

 private:
  // Where the parser is in the recording's shape.
  enum class Level { kDocument, kRoot, kFrames, kFrame, kStates, kRanges, kDone };
  // The key whose value comes next, at the root or in a frame.
  enum class Key { kOther, kFrames, kStandardSeed, kGameplaySeed, kFrameIndex, kStates, kRanges };

  bool Scalar(const nlohmann::json& value);
  bool Open(bool isArray);
  bool Close();

  void ReadSeed(const nlohmann::json& value);
  void ReadFrameIndex(const nlohmann::json& value);
  void ReadState(const nlohmann::json& value);
  void ReadRange(const nlohmann::json& value);
  void FinishFrame();
  void FinishDocument() const;

  // "frame N", N counted from 0 in the "Frames" array.
  std::string FrameName() const { return "frame " + std::to_string(recording.frames.size()); }
  std::string FramePointer() const {
    return std::string("/") + kFrames + "/" + std::to_string(recording.frames.size());
  }
  std::string ElementPointer(const char* array) const {
    return FramePointer() + "/" + array + "/" + std::to_string(element);
  }
  std::runtime_error NotAnArray(const char* array) const {
    return std::runtime_error(FrameName() + " \"" + array + "\" is not an array");
  }
  // An empty value of the kind just opened, for the error that names it.
  static nlohmann::json Kind(bool isArray) {
    return isArray ? nlohmann::json::array() : nlohmann::json::object();
  }
  static std::runtime_error NoFrames() {
    return std::runtime_error("the document has no \"Frames\" array");
  }

  const ByteSource& source;
  const std::size_t maxFrames;
  InputRecording recording;

  Level level = Level::kDocument;
  Key pending = Key::kOther;
  int depth = 0;            // arrays and objects open
  int skipDepth = 0;        // arrays and objects open inside a value that is ignored
  std::size_t element = 0;  // values seen in the state or range array being read

  bool hasFrames = false;
  bool hasStandardSeed = false;
  bool hasGameplaySeed = false;

  RecordedFrame frame;
  bool hasFrameIndex = false;
  bool hasStates = false;
  bool hasRanges = false;
};

bool RecordingReader::key(std::string& name) {
  if (skipDepth > 0) return true;
  pending = Key::kOther;
  if (level == Level::kRoot) {
    if (name == kFrames) pending = Key::kFrames;
    if (name == kStandardSeed) pending = Key::kStandardSeed;
    if (name == kGameplaySeed) pending = Key::kGameplaySeed;
  } else if (level == Level::kFrame) {
    if (name == kFrameIndex) pending = Key::kFrameIndex;
    if (name == kButtonStates) pending = Key::kStates;
    if (name == kRangeValues) pending = Key::kRanges;
  }
  return true;
}

bool RecordingReader::Scalar(const nlohmann::json& value) {
  if (skipDepth > 0) return true;
  switch (level) {
    case Level::kDocument:
      throw NoFrames();
    case Level::kRoot:
      if (pending == Key::kFrames) throw NoFrames();
      if (pending == Key::kStandardSeed || pending == Key::kGameplaySeed) ReadSeed(value);
      return true;
    case Level::kFrames:
      throw std::runtime_error(FrameName() + " is not an object");
    case Level::kFrame:
      if (pending == Key::kFrameIndex) ReadFrameIndex(value);
      if (pending == Key::kStates) throw NotAnArray(kButtonStates);
      if (pending == Key::kRanges) throw NotAnArray(kRangeValues);
      return true;
    case Level::kStates:
      if (element < kValuesPerFrame) ReadState(value);
      ++element;
      return true;
    case Level::kRanges:
      if (element < kValuesPerFrame) ReadRange(value);
      ++element;
      return true;
    case Level::kDone:
      return true;
  }
  return true;
}

bool RecordingReader::Open(bool isArray) {
  if (++depth > kMaxJsonDepth) {
    // The bracket is the last byte the parser took.
    throw std::runtime_error("arrays and objects are nested deeper than " +
                             std::to_string(kMaxJsonDepth) + " levels at byte " +
                             std::to_string(source.Position() - 1));
  }
  if (skipDepth > 0) {
    ++skipDepth;
    return true;
  }
  switch (level) {
    case Level::kDocument:
      if (isArray) throw NoFrames();
      level = Level::kRoot;
      return true;
    case Level::kRoot:
      if (pending == Key::kFrames) {
        if (!isArray) throw NoFrames();
        // A repeated key replaces the earlier value, as in a parsed document.
        recording.frames.clear();
        hasFrames = true;
        level = Level::kFrames;
      } else if (pending == Key::kStandardSeed || pending == Key::kGameplaySeed) {
        ReadSeed(Kind(isArray));
      } else {
        skipDepth = 1;
      }
      return true;
    case Level::kFrames:
      if (isArray) throw std::runtime_error(FrameName() + " is not an object");
      frame = RecordedFrame{};
      hasFrameIndex = hasStates = hasRanges = false;
      level = Level::kFrame;
      return true;
    case Level::kFrame:
      if (pending == Key::kStates || pending == Key::kRanges) {
        if (!isArray) throw NotAnArray(pending == Key::kStates ? kButtonStates : kRangeValues);
        level = pending == Key::kStates ? Level::kStates : Level::kRanges;
        element = 0;
      } else if (pending == Key::kFrameIndex) {
        ReadFrameIndex(Kind(isArray));
      } else {
        skipDepth = 1;
      }
      return true;
    case Level::kStates:
    case Level::kRanges:
      if (element < kValuesPerFrame) {
        if (level == Level::kStates) ReadState(Kind(isArray));
        ReadRange(Kind(isArray));  // a state or a range value, never an array or an object
      }
      ++element;
      skipDepth = 1;
      return true;
    case Level::kDone:
      return true;
  }
  return true;
}

bool RecordingReader::Close() {
  --depth;
  if (skipDepth > 0) {
    --skipDepth;
    return true;
  }
  switch (level) {
    case Level::kRoot:
      FinishDocument();
      level = Level::kDone;
      break;
    case Level::kFrames:
      level = Level::kRoot;
      break;
    case Level::kFrame:
      FinishFrame();
      level = Level::kFrames;
      break;
    case Level::kStates:
    case Level::kRanges: {
      const bool states = level == Level::kStates;
      if (element < kValuesPerFrame) {
        throw std::runtime_error(FrameName() + " \"" + (states ? kButtonStates : kRangeValues) +
                                 "\" holds fewer than 24 values");
      }
      (states ? hasStates : hasRanges) = true;
      level = Level::kFrame;
      break;
    }
    case Level::kDocument:
    case Level::kDone:
      break;
  }
  return true;
}

void RecordingReader::ReadSeed(const nlohmann::json& value) {
  // Seeds are written as signed 32-bit numbers; either spelling of the 32 bits reads back.
  constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHigh = std::numeric_limits<std::uint32_t>::max();
  const bool standard = pending == Key::kStandardSeed;
  const char* name = standard ? kStandardSeed : kGameplaySeed;
  std::int64_t seed = 0;
  switch (ReadInteger(value, kLow, kHigh, seed)) {
    case NumberRead::kNotANumber:
      throw NotANumber(std::string("/") + name, value);
    case NumberRead::kOutOfRange:
      throw std::runtime_error(std::string("\"") + name + "\" " + value.dump() + " is outside " +
                               std::to_string(kLow) + ".." + std::to_string(kHigh));
    case NumberRead::kRead:
      break;
  }
  (standard ? recording.standardSeed : recording.gameplaySeed) = static_cast<std::uint32_t>(seed);
  (standard ? hasStandardSeed : hasGameplaySeed) = true;
}

void RecordingReader::ReadFrameIndex(const nlohmann::json& value) {
  constexpr std::int64_t kLow = std::numeric_limits<int>::min();
  constexpr std::int64_t kHigh = std::numeric_limits<int>::max();
  std::int64_t index = 0;
  switch (ReadInteger(value, kLow, kHigh, index)) {
    case NumberRead::kNotANumber:
      throw NotANumber(FramePointer() + "/" + kFrameIndex, value);
    case NumberRead::kOutOfRange:
      throw std::runtime_error(FrameName() + " \"Frame Index\" " + value.dump() + " is outside " +
                               std::to_string(kLow) + ".." + std::to_string(kHigh));
    case NumberRead::kRead:
      break;
  }
  frame.frameIndex = static_cast<int>(index);
  hasFrameIndex = true;
}

void RecordingReader::ReadState(const nlohmann::json& value) {
  std::int64_t state = 0;
  switch (ReadInteger(value, 0, 3, state)) {
    case NumberRead::kNotANumber:
      throw NotANumber(ElementPointer(kButtonStates), value);
    case NumberRead::kOutOfRange:
      throw std::runtime_error(FrameName() + " holds a button state " + value.dump() +
                               " outside 0..3");
    case NumberRead::kRead:
      break;
  }
  frame.states[element] = static_cast<ButtonState>(state);
}

void RecordingReader::ReadRange(const nlohmann::json& value) {
  if (value.is_boolean()) {
    frame.ranges[element] = value.get<bool>() ? 1.0f : 0.0f;
    return;
  }
  if (!value.is_number()) throw NotANumber(ElementPointer(kRangeValues), value);
  const double number = value.get<double>();
  if (!(std::fabs(number) <= static_cast<double>(std::numeric_limits<float>::max()))) {
    throw std::runtime_error(FrameName() + " holds a range value " + value.dump() +
                             " that is not a finite float");
  }
  frame.ranges[element] = static_cast<float>(number);
}

void RecordingReader::FinishFrame() {
  // A missing index reads as null, which is not a number.
  if (!hasFrameIndex) ReadFrameIndex(nlohmann::json());
  if (!hasStates) throw NotAnArray(kButtonStates);
  if (!hasRanges) throw NotAnArray(kRangeValues);
  if (recording.frames.size() >= maxFrames) {
    throw std::runtime_error("the recording holds more than " + std::to_string(maxFrames) +
                             " frames");
  }
  recording.frames.push_back(frame);
}

void RecordingReader::FinishDocument() const {
  if (!hasFrames) throw NoFrames();
  if (!hasStandardSeed)
    throw std::runtime_error(std::string("\"") + kStandardSeed + "\" is missing");
  if (!hasGameplaySeed)
    throw std::runtime_error(std::string("\"") + kGameplaySeed + "\" is missing");
}

InputRecording Parse(ByteSource& bytes, const RecordingLimits& limits, std::size_t expectedFrames) {
  RecordingReader reader(bytes, limits, expectedFrames);
  nlohmann::json::sax_parse(bytes.begin(), ByteSource::end(), &reader,
                            nlohmann::json::input_format_t::json, /*strict=*/true,
                            /*ignore_comments=*/false);
  return reader.Take();
}

// ---------------------------------------------------------------------------------------------
// Writing: the document's text around the frames is fixed; each frame is printed by the JSON
// library on its own, from one small document reused for all of them, and indented to its depth.

// Collects text and hands it on in pieces of about kChunkBytes.
class ChunkedWriter {
 public:
  explicit ChunkedWriter(const std::function<bool(std::string_view)>& sink) : write(sink) {
    pending.reserve(kChunkBytes + 4096);
  }
  std::string& Text() { return pending; }
  // Hands the text on when a chunk is full (or always when `force`); false once a write failed.
  bool Flush(bool force) {
    if (failed || pending.empty() || (!force && pending.size() < kChunkBytes)) return !failed;
    failed = !write(pending);
    pending.clear();
    return !failed;
  }

 private:
  const std::function<bool(std::string_view)>& write;
  std::string pending;
  bool failed = false;
};

// Appends `text` with `indent` blanks after each line end.
void AppendIndented(std::string& out, std::string_view text, std::size_t indent) {
  std::size_t start = 0;
  for (std::size_t end = text.find('\n'); end != std::string_view::npos;
       end = text.find('\n', start)) {
    out.append(text.substr(start, end + 1 - start));
    out.append(indent, ' ');
    start = end + 1;
  }
  out.append(text.substr(start));
}

}  // namespace

InputRecording LoadRecordingFile(std::string& path, const RecordingLimits& limits) {
  path = os::NormalizePath(path);
  os::WholeFileRead problem = os::WholeFileRead::kRead;
  const int descriptor = os::OpenFileForReading(path, problem);
  if (descriptor < 0) {
    if (problem == os::WholeFileRead::kNotRegular) {
      throw std::runtime_error("Unable to read file: " + path + " (it " +
                               os::DescribeWholeFileRead(problem) + ")");
    }
    throw std::runtime_error("Unable to open file for reading: " + path);
  }
  ByteSource bytes(descriptor, path, limits);
  struct stat status {};
  const std::uint64_t size =
      ::fstat(descriptor, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
  if (size > limits.maxBytes) throw TooLarge(path, limits.maxBytes);

  InputRecording recording =
      Parse(bytes, limits, static_cast<std::size_t>(size / kFewestBytesPerWrittenFrame));
  std::cout << "\nSuccessfully loaded from " << path << "\n" << std::endl;
  return recording;
}

InputRecording ParseRecording(std::string_view text, const RecordingLimits& limits) {
  ByteSource bytes(text);
  return Parse(bytes, limits, text.size() / kFewestBytesPerWrittenFrame);
}

bool WriteRecordingText(const InputRecording& recording,
                        const std::function<bool(std::string_view)>& write) {
  ChunkedWriter out(write);
  std::string& text = out.Text();
  text += "{\n    \"Frames\": [";
  if (!recording.frames.empty()) {
    nlohmann::json document = {{kButtonStates, nlohmann::json::array()},
                               {kFrameIndex, 0},
                               {kRangeValues, nlohmann::json::array()}};
    nlohmann::json& states = document[kButtonStates];
    nlohmann::json& ranges = document[kRangeValues];
    nlohmann::json& index = document[kFrameIndex];
    for (std::size_t action = 0; action < kValuesPerFrame; ++action) {
      states.push_back(0);
      ranges.push_back(0.0);
    }
    const char* separator = "\n        ";
    for (const RecordedFrame& frame : recording.frames) {
      index = frame.frameIndex;
      for (std::size_t action = 0; action < kValuesPerFrame; ++action) {
        states[action] = static_cast<int>(frame.states[action]);
        ranges[action] = static_cast<double>(frame.ranges[action]);
      }
      text += separator;
      separator = ",\n        ";
      AppendIndented(text, document.dump(4), 8);
      if (!out.Flush(/*force=*/false)) return false;
    }
    text += "\n    ";
  }
  // Seeds are written as signed 32-bit numbers; reading takes either spelling back.
  text += "],\n    \"Gameplay RNG Seed\": ";
  text += std::to_string(static_cast<std::int32_t>(recording.gameplaySeed));
  text += ",\n    \"Standard RNG Seed\": ";
  text += std::to_string(static_cast<std::int32_t>(recording.standardSeed));
  text += "\n}";
  return out.Flush(/*force=*/true);
}

std::string RecordingText(const InputRecording& recording) {
  std::string text;
  WriteRecordingText(recording, [&text](std::string_view piece) {
    text.append(piece);
    return true;
  });
  return text;
}

namespace {

// Puts the recording's text into an open file, for the atomic writes.
std::function<bool(std::FILE*)> RecordingWriter(const InputRecording& recording) {
  return [&recording](std::FILE* file) {
    return WriteRecordingText(recording, [file](std::string_view piece) {
      return std::fwrite(piece.data(), 1, piece.size(), file) == piece.size();
    });
  };
}

}  // namespace

void SaveRecordingFile(const InputRecording& recording, std::string& path) {
  path = os::NormalizePath(path);
  WriteFileAtomically(path, RecordingWriter(recording));
  std::cout << "\nSuccessfully saved to " << path << "\n" << std::endl;
}

std::string SaveNewRecordingFile(const InputRecording& recording,
                                 const std::vector<std::string>& names) {
  const std::string path = WriteNewFileAtomically(names, RecordingWriter(recording));
  if (!path.empty()) std::cout << "\nSuccessfully saved to " << path << "\n" << std::endl;
  return path;
}
