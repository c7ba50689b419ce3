#pragma once
// The device's share sheet: a file, a subject, a text and a link, with the outcome reported later
// on the main thread.
#include <functional>
#include <string>

namespace tw {

enum class ShareOutcome { Undetermined, Shared, NotShared };

// "Undetermined", "Shared", "NotShared": the outcome's name as the log writes it.
const char* ShareOutcomeName(ShareOutcome outcome);

struct ShareRequest {
  std::string filePath;      // empty: nothing attached
  std::string fileMimeType;  // empty: none given
  std::string subject;
  std::string text;
  std::string url;
  // The outcome and the name of the app the player picked (empty when none is reported).
  std::function<void(ShareOutcome outcome, const std::string& app)> onResult;

  ShareRequest& AddFile(std::string path, std::string mimeType = "") {
    filePath = std::move(path);
    fileMimeType = std::move(mimeType);
    return *this;
  }
  ShareRequest& SetSubject(std::string s) {
    subject = std::move(s);
    return *this;
  }
  ShareRequest& SetText(std::string s) {
    text = std::move(s);
    return *this;
  }
  ShareRequest& SetUrl(std::string s) {
    url = std::move(s);
    return *this;
  }
  ShareRequest& SetCallback(std::function<void(ShareOutcome, const std::string&)> callback) {
    onResult = std::move(callback);
    return *this;
  }
};

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual void Share(ShareRequest request) = 0;
};

inline const char* ShareOutcomeName(ShareOutcome outcome) {
  switch (outcome) {
    case ShareOutcome::Shared:
      return "Shared";
    case ShareOutcome::NotShared:
      return "NotShared";
    case ShareOutcome::Undetermined:
      break;
  }
  return "Undetermined";
}

}  // namespace tw
