#pragma once
// The owner of the client's services and catalogues for one run: each is
// built once from the data folder the client was given, and the context
// handed to the screens points at them. The client's root owns one; the
// screenshot tool and the tests build theirs the same way.

#include <string>

#include "client/cosmetics/KingSkins.h"
#include "client/services/ClientContext.h"
#include "client/services/Emotes.h"
#include "client/services/HeroRoster.h"
#include "client/services/Progression.h"

namespace vh::client {

class ClientServices {
 public:
  /// Every reader given that data folder and that pictures' folder (the
  /// packaged ones when empty).
  explicit ClientServices(const std::string& data_dir = {}, const std::string& assets_dir = {});
  ClientServices(const ClientServices&) = delete;
  ClientServices& operator=(const ClientServices&) = delete;

  ClientContext& context() { return context_; }

 private:
  std::string data_dir_;  // first: the readers below are built from it

 public:
  HeroRoster heroes;
  Progression progression;
  Emotes emotes;
  KingSkins skins;

 private:
  ClientContext context_;
};

}  // namespace vh::client
