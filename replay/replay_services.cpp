/*
 * Plays the ad network and the games service for a replay: the game's requests are kept with their
 * callbacks, and no callback runs until a recorded Event reaches Reply. Ad requests are answered
 * in the order they were made, games requests by the number Ask gave them. An ad that is shown
 * registers with the network, which passes it the replies that follow. An event with no matching
 * request makes Reply return an error text.
 */
#include "replay/replay_services.h"

namespace tw::replay {

// A loaded ad of the replay. Its handlers are the game's; the recorded replies call them.
class ReplayedAd : public RewardedAd, public std::enable_shared_from_this<ReplayedAd> {
 public:
  ReplayedAd(ReplayAdNetwork& network, std::string responseInfo)
      : network_(network), responseInfo_(std::move(responseInfo)) {}
  bool CanShowAd() const override { return !destroyed_ && !shown_; }
  void Show(std::function<void(const AdReward&)> onUserEarnedReward) override {
    if (!CanShowAd()) return;
    shown_ = true;
    onReward_ = std::move(onUserEarnedReward);
    // shared_from_this needs the ad to be owned by a shared_ptr, so ads are created with
    // make_shared. The network's copy keeps the ad alive for later replies even if the game lets
    // go of it.
    network_.Shown(shared_from_this());
  }
  void Destroy() override { destroyed_ = true; }
  std::string ResponseInfo() const override { return responseInfo_; }

  void Reply(const Event& e) {
    switch (e.kind) {
      case EventKind::AdOpened:
        if (OnAdFullScreenContentOpened) OnAdFullScreenContentOpened();
        break;
      case EventKind::AdClosed:
        if (OnAdFullScreenContentClosed) OnAdFullScreenContentClosed();
        break;
      case EventKind::AdShowFailed:
        if (OnAdFullScreenContentFailed) OnAdFullScreenContentFailed({e.text});
        break;
      case EventKind::AdReward:
        // Show may have been given an empty function, and calling one would throw.
        if (onReward_) onReward_({e.text, e.amount});
        break;
      case EventKind::AdPaid:
        if (OnAdPaid) OnAdPaid({e.integer, e.text});
        break;
      case EventKind::AdImpression:
        if (OnAdImpressionRecorded) OnAdImpressionRecorded();
        break;
      case EventKind::AdClicked:
        if (OnAdClicked) OnAdClicked();
        break;
      default:
        break;
    }
  }

 private:
  ReplayAdNetwork& network_;
  std::string responseInfo_;
  bool destroyed_ = false, shown_ = false;
  std::function<void(const AdReward&)> onReward_;
};

void ReplayAdNetwork::Initialize(std::function<void(const AdInitStatus&)> onDone) {
  initializing_.push_back(std::move(onDone));
}

void ReplayAdNetwork::LoadRewardedAd(const std::string&, const AdRequest&,
                                     AdLoadCallback onLoaded) {
  loading_.push_back(std::move(onLoaded));
}

std::optional<std::string> ReplayAdNetwork::Reply(const Event& e) {
  switch (e.kind) {
    case EventKind::AdInitialized: {
      if (initializing_.empty()) return "the ad network answers an initialisation never asked for";
      // Taken out of the queue before it is called, so a callback that asks again finds the queue
      // already up to date.
      auto done = std::move(initializing_.front());
      initializing_.pop_front();
      if (done) done({e.flag});
      return std::nullopt;
    }
    case EventKind::AdLoaded:
    case EventKind::AdLoadFailed: {
      if (loading_.empty()) return "an ad loads that the game never asked for";
      AdLoadCallback done = std::move(loading_.front());
      loading_.pop_front();
      if (!done) return std::nullopt;
      if (e.kind == EventKind::AdLoaded)
        done(std::make_shared<ReplayedAd>(*this, e.text), std::nullopt);
      else
        done(nullptr, AdError{e.text});
      return std::nullopt;
    }
    default:
      // onScreen_ is not cleared when an ad closes, so a reply recorded after AdClosed still
      // reaches that ad.
      if (!onScreen_) return "an ad replies that the game never showed";
      onScreen_->Reply(e);
      return std::nullopt;
  }
}

// The numbering and the waiting requests are reset together; otherwise a callback from before the
// run could answer to a number of the run.
void ReplayGamesService::BeginRun(bool signedIn) {
  signedIn_ = signedIn;
  nextRequest_ = 0;
  asked_.clear();
  reported_.reset();
}

void ReplayGamesService::Ask(GamesResultCallback onDone) {
  // A request without a callback takes a number too, or the later ones would no longer match the
  // recording.
  asked_[nextRequest_++] = std::move(onDone);
}

void ReplayGamesService::ReportScore(long long score, const std::string&,
                                     GamesResultCallback onDone) {
  reported_ = score;
  Ask(std::move(onDone));
}

std::optional<std::string> ReplayGamesService::Reply(const Event& e) {
  if (e.kind == EventKind::SignedIn) {
    signedIn_ = e.flag;
    return std::nullopt;
  }
  auto it = asked_.find(e.request);
  if (it == asked_.end())
    return "the games service answers request " + std::to_string(e.request) +
           ", which the game never made";
  GamesResultCallback done = std::move(it->second);
  // Erased before the call, so a request is answered once at most and the callback may make new
  // ones.
  asked_.erase(it);
  if (done) done(e.flag);
  return std::nullopt;
}

}  // namespace tw::replay
