/*
 * Connects menu elements to callables through the event handler, and sends menu text to the
 * messaging manager, either posted for delivery at once or queued.
 */
#include "ui/screens/menu_events.h"

#include <utility>

#include "engine/decs.h"
#include "engine/messaging_manager.h"
#include "rml/rml.h"

void ListenToMenuElement(RMLEventHandler* handler, Rml::ElementDocument* document,
                         const std::string& id, const std::string& type,
                         RMLEventHandler::Callable callable) {
  // Both are needed even to register: without a document the callable is not registered either.
  if (handler == nullptr || document == nullptr) return;
  handler->RegisterHandler(id, type, std::move(callable));
  RMLEventHandler::AddRmlEventListener(handler, document, id, type);
}

std::string PostMenuMessage(const std::string& text, int deliveryLevel) {
  if (!DECS::HasInstance()) return {};
  if (const auto messaging = DECS::Instance().GetManager<MessagingManager>()) {
    // The text is the argument of "%s", so a percent sign in it is sent as written.
    return messaging->PostFormatted("%s", deliveryLevel, text.c_str());
  }
  return {};
}

void QueueMenuMessage(const std::string& text, int deliveryLevel) {
  if (!DECS::HasInstance()) return;
  if (const auto messaging = DECS::Instance().GetManager<MessagingManager>()) {
    messaging->QueueFormatted("%s", deliveryLevel, text.c_str());
  }
}
