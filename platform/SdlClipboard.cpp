/*
 * Copies SDL's clipboard text into a string and frees SDL's buffer; null becomes empty text.
 */
#include "platform/SdlClipboard.h"

#include <SDL.h>

namespace vh::ui {

std::string SdlClipboard::text() const {
  char* t = SDL_GetClipboardText();
  std::string out = t ? t : "";
  SDL_free(t);
  return out;
}

void SdlClipboard::set_text(const std::string& t) { SDL_SetClipboardText(t.c_str()); }

}  // namespace vh::ui
