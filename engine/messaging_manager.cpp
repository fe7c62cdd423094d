/*
 * Formats printf-style messages into the one shared buffer, copies them out, and hands them to a
 * receiver, either at once (PostFormatted, PostFormattedTo) or later through the queue that
 * DeliverQueued drains. Deliver clears the reply, times the receiver's handling on the engine
 * clock, and returns whatever ReplyFormatted stored while the receiver ran. Cut texts and
 * carried-over queue entries are reported to the refusal lines under short source names, so a
 * flood of them is counted rather than printed line by line.
 */
#include "engine/messaging_manager.h"

#include <algorithm>
#include <cstdio>

#include "engine/engine_clock.h"
#include "engine/refusal_lines.h"

namespace {

// The first word of a message (its command), at most 32 bytes of it: what a cut is counted
// under, so that one flood of long messages is one source however its text varies after it.
std::string_view CommandWord(std::string_view text) {
  // find returns npos when there is no space, so min caps the word at 32 bytes; "scene level1 x"
  // gives "scene", and a 600-byte text without spaces gives its first 32 bytes.
  return text.substr(0, std::min<std::size_t>(text.find(' '), 32));
}

}  // namespace

MessagingManager::MessagingManager(MessageReciever* root, const EngineClock* clock,
                                   RefusalLines& refusals)
    : decs(root), clock(clock), refusals(refusals) {}

std::string MessagingManager::Format(const char* format, va_list arguments) {
  // vsnprintf returns the length the whole text would have had, while it writes at most 511
  // characters plus the terminating NUL.
  const int length = std::vsnprintf(formatBuffer, kFormatBufferSize, format, arguments);
  if (length < 0) {
    std::printf("MessagingManager : could not format message '%s'\n", format);
    return {};
  }
  // A 600-character text gives a length of 600, at least 512, so only its first 511 characters are
  // in the buffer and ReportCut is told 600.
  if (static_cast<std::size_t>(length) >= kFormatBufferSize) {
    ReportCut(static_cast<std::size_t>(length), formatBuffer);
  }
  // The copy lets nested posts reuse the buffer while this message is delivered.
  return std::string(formatBuffer);
}

void MessagingManager::ReportCut(std::size_t length, std::string_view start) {
  char line[160];
  // The log line quotes at most 48 bytes of the text, and snprintf keeps the whole line within 160
  // bytes.
  std::snprintf(line, sizeof line,
                "MessagingManager : message of %zu characters cut to %zu: '%.*s...'", length,
                kFormatBufferSize - 1, static_cast<int>(std::min<std::size_t>(start.size(), 48)),
                start.data());
  // Cuts are counted per command word, so repeated long "scene ..." posts share one source however
  // their later text differs.
  refusals.Report("MessagingManager cut '" + std::string(CommandWord(start)) + "'", line, stdout);
}

std::string MessagingManager::FitText(std::string_view text) {
  const std::size_t most = kFormatBufferSize - 1;
  // A text of exactly 511 bytes fits and is returned whole, without a report.
  if (text.size() <= most) return std::string(text);
  ReportCut(text.size(), text);
  return std::string(text.substr(0, most));
}

std::string MessagingManager::Deliver(MessageReciever* receiver, const std::string& text,
                                      int level) {
  // Cleared first so that a reply left by an earlier post is never returned. A nested post made by
  // a handler clears it too, so a handler must reply after any post it makes.
  replyText.clear();
  const double start = clock->Now();
  receiver->Deliver(text, level);
  deliverySeconds += clock->Now() - start;
  return replyText;
}

std::string MessagingManager::PostFormatted(const char* format, int level, ...) {
  va_list arguments;
  va_start(arguments, level);
  const std::string text = Format(format, arguments);
  va_end(arguments);
  return Deliver(decs, text, level);
}

std::string MessagingManager::PostFormattedTo(MessageReciever* receiver, const char* format,
                                              int level, ...) {
  va_list arguments;
  va_start(arguments, level);
  const std::string text = Format(format, arguments);
  va_end(arguments);
  return Deliver(receiver, text, level);
}

void MessagingManager::QueueFormatted(const char* format, int level, ...) {
  va_list arguments;
  va_start(arguments, level);
  std::string text = Format(format, arguments);
  va_end(arguments);
  messageQueue.push_back({std::move(text), level});
}

void MessagingManager::DeliverQueued() {
  // Messages queued by handlers during this loop go to the back of the queue and are delivered in
  // the same call while the limit allows.
  for (std::size_t delivered = 0; !messageQueue.empty(); ++delivered) {
    // With 5000 messages waiting, 4096 are delivered and the line reports 904 carried over; those
    // wait for the next call.
    if (delivered == kMaxDeliveriesPerPass) {
      char line[96];
      std::snprintf(line, sizeof line,
                    "MessagingManager : %zu queued messages carried over to the next pass",
                    messageQueue.size());
      refusals.Report("MessagingManager queue", line, stdout);
      return;
    }
    // The message is taken off the queue before delivery, so a handler that queues more messages
    // finds the queue already without it.
    const QueuedMessage message = std::move(messageQueue.front());
    messageQueue.pop_front();
    Deliver(decs, message.text, message.level);
  }
}

void MessagingManager::ReplyFormatted(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // Deliver returns this stored text once the receiver it called has returned.
  replyText = Format(format, arguments);
  va_end(arguments);
}
