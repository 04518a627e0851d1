/*
 * Forwards a toast only while a screen host exists.
 */
#include "client/flows/ClientRoot.h"

#include "client/screens/GameUi.h"

namespace vh::client {

void ClientRoot::toast(const std::string& text, bool ok) {
  if (GameUi* u = ui()) u->toast(text, ok);
}

}  // namespace vh::client
