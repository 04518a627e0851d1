/*
 * Answers each request with one theme texture, leaving the argument unread.
 */
#include "client/KingAvatar.h"

#include "client/UiTheme.h"

namespace vh::client {

std::shared_ptr<ui::Texture> KingAvatar::head_of(const Value&) { return UiTheme::tex("king_head_default"); }

}  // namespace vh::client
