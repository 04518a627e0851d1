#pragma once
// The screenshot tool's staging of the social page, with its prepared
// friends, squads and conversations (ScreenshotSocialScenes.cpp). Each
// staging function is named in its scene's row of ScreenshotTool::SCENES().

#include "core/Value.h"

namespace vh::client {

class ScreenshotTool;

/// Three friends (a favourite in a ranked match with unread messages, one
/// looking for a match, one offline), a request each way, a blocked player.
Value staged_friends();
/// A complete duo and an incomplete trio, both led by the player.
Value staged_squads();
/// The id of the staged duo and trio.
constexpr int64_t STAGED_DUO = 41;
constexpr int64_t STAGED_TRIO = 42;

void stage_social(ScreenshotTool& t);
void stage_squads(ScreenshotTool& t);
void stage_squadinvite(ScreenshotTool& t);
void stage_squadleave(ScreenshotTool& t);

}  // namespace vh::client
