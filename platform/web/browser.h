#pragma once
// What the browser build asks of the page around it (platform/web/site/page.js) and of the
// browser.
#include <string>

#include "platform/engine/engine.h"
#include "platform/share.h"

namespace tw::web {

// Called after every frame: the page writes the data folder back to the browser's storage when a
// file in it changed (the store's flush at the end of the frame, the games service's list).
void AfterFrame();

// The game cannot start or go on (`why`, the lines it printed on standard error): the page shows
// so in place of the game.
void CannotStart(const std::string& why);

// A short buzz, where the phone and its browser can (navigator.vibrate).
void Vibrate();

// The browser's share sheet (navigator.share): the screenshot goes along as a file where the
// browser takes files, and the link is the page's own address (the store page means nothing to
// a player of the page). Without a share sheet the text and the address go to the clipboard,
// which a note on screen says. The outcome arrives on the main thread between frames.
class BrowserShareSheet : public ShareSheet {
 public:
  explicit BrowserShareSheet(Engine& engine) : engine_(engine) {}
  void Share(ShareRequest request) override;

 private:
  Engine& engine_;
};

}  // namespace tw::web
