/*
 * Stands between the game and its ad and games services so that replies pass through the Recorder.
 * Each call goes on to the inner service with a callback that turns the reply into an Event and
 * gives it to the recorder along with the game's own callback, which the recorder runs at once or
 * at the start of the next frame. The callbacks share ownership of the recorder, so a late reply
 * still finds it. A loaded ad is wrapped in turn, and a reported score may take the run's
 * recording with it.
 */
#include "replay/recorded_services.h"

namespace tw::replay {

namespace {

// Fills in the kind alone; the recorder adds the frame when it writes the event down.
Event Reply(EventKind kind) {
  Event e;
  e.kind = kind;
  return e;
}

// A loaded ad as the game holds it. The game sets its handlers on this one; they are handed to
// the network's ad when it is shown, since the game may let go of this one right after Show.
class RecordedAd : public RewardedAd {
 public:
  RecordedAd(std::shared_ptr<RewardedAd> inner, std::shared_ptr<Recorder> recorder)
      : inner_(std::move(inner)), recorder_(std::move(recorder)) {}

  bool CanShowAd() const override { return inner_->CanShowAd(); }
  void Show(std::function<void(const AdReward&)> onUserEarnedReward) override {
    // Handlers are copied at this moment, so one the game sets after Show is not passed on. It
    // comes before the inner Show, which may start calling them.
    HandOverHandlers();
    // The callbacks capture this copy and not `this`, because the wrapper may be gone by the time
    // the reward arrives.
    auto recorder = recorder_;
    inner_->Show([recorder, onUserEarnedReward](const AdReward& reward) {
      Event e = Reply(EventKind::AdReward);
      e.text = reward.type;
      e.amount = reward.amount;
      // The inner lambda holds its own copy of the reward: it may run a frame later, when the
      // reference is no longer valid.
      recorder->Deliver(std::move(e), [onUserEarnedReward, reward] {
        if (onUserEarnedReward) onUserEarnedReward(reward);
      });
    });
  }
  void Destroy() override { inner_->Destroy(); }
  std::string ResponseInfo() const override { return inner_->ResponseInfo(); }

 private:
  void HandOverHandlers() {
    auto recorder = recorder_;
    // Wraps a handler that takes no arguments. The event is recorded even when the game set no
    // handler, so the empty check sits inside the delivered call.
    auto plain = [recorder](EventKind kind, std::function<void()> handler) {
      return [recorder, kind, handler] {
        recorder->Deliver(Reply(kind), [handler] {
          if (handler) handler();
        });
      };
    };
    inner_->OnAdImpressionRecorded = plain(EventKind::AdImpression, OnAdImpressionRecorded);
    inner_->OnAdClicked = plain(EventKind::AdClicked, OnAdClicked);
    inner_->OnAdFullScreenContentOpened = plain(EventKind::AdOpened, OnAdFullScreenContentOpened);
    inner_->OnAdFullScreenContentClosed = plain(EventKind::AdClosed, OnAdFullScreenContentClosed);
    inner_->OnAdPaid = [recorder, handler = OnAdPaid](const AdValue& paid) {
      Event e = Reply(EventKind::AdPaid);
      e.integer = paid.value;
      e.text = paid.currencyCode;
      recorder->Deliver(std::move(e), [handler, paid] {
        if (handler) handler(paid);
      });
    };
    inner_->OnAdFullScreenContentFailed =
        [recorder, handler = OnAdFullScreenContentFailed](const AdError& error) {
          Event e = Reply(EventKind::AdShowFailed);
          e.text = error.message;
          recorder->Deliver(std::move(e), [handler, error] {
            if (handler) handler(error);
          });
        };
  }

  std::shared_ptr<RewardedAd> inner_;
  std::shared_ptr<Recorder> recorder_;
};

}  // namespace

void RecordedAdNetwork::Initialize(std::function<void(const AdInitStatus&)> onDone) {
  auto recorder = recorder_;
  inner_.Initialize([recorder, onDone](const AdInitStatus& status) {
    Event e = Reply(EventKind::AdInitialized);
    e.flag = status.ready;
    recorder->Deliver(std::move(e), [onDone, status] {
      if (onDone) onDone(status);
    });
  });
}

void RecordedAdNetwork::LoadRewardedAd(const std::string& adUnitId, const AdRequest& request,
                                       AdLoadCallback onLoaded) {
  auto recorder = recorder_;
  inner_.LoadRewardedAd(
      adUnitId, request,
      [recorder, onLoaded](std::shared_ptr<RewardedAd> ad, std::optional<AdError> error) {
        // Loading counts as successful only with an ad and no error; any other mix is recorded as
        // a failure.
        Event e = Reply(ad && !error ? EventKind::AdLoaded : EventKind::AdLoadFailed);
        if (ad && !error) {
          // Read before the next line moves the ad into its wrapper.
          e.text = ad->ResponseInfo();
          ad = std::make_shared<RecordedAd>(std::move(ad), recorder);
        } else {
          e.text = error ? error->message : "";
        }
        recorder->Deliver(std::move(e), [onLoaded, ad, error] {
          if (onLoaded) onLoaded(ad, error);
        });
      });
}

RecordedGamesService::RecordedGamesService(GamesService& inner, std::shared_ptr<Recorder> recorder)
    : inner_(inner), recorder_(std::move(recorder)) {
  // The recorder asks the source at once and again between frames, through `this`, so this service
  // has to live until the recorder's session is finished.
  recorder_->SetSignInSource([this] { return inner_.IsAuthenticated(); });
}

GamesResultCallback RecordedGamesService::Replied(GamesResultCallback onDone) {
  // The number is taken when the request is made, not when it is answered, which lets the recorder
  // tell old requests apart. If a run's first request is 5, a reply to 4 is not recorded and a
  // reply to 7 is recorded as request 2.
  const uint32_t request = recorder_->NextGamesRequest();
  auto recorder = recorder_;
  return [recorder, request, onDone](bool success) {
    recorder->GamesReplied(request, success, [onDone, success] {
      if (onDone) onDone(success);
    });
  };
}

void RecordedGamesService::Authenticate(GamesResultCallback onDone) {
  inner_.Authenticate(Replied(std::move(onDone)));
}

void RecordedGamesService::ReportScore(long long score, const std::string& leaderboardId,
                                       GamesResultCallback onDone) {
  GamesResultCallback replied = Replied(std::move(onDone));
  // Encoded before the score is sent on, so the recording holds what led up to the report and not
  // the reply to it. It is empty when no run is being recorded.
  std::optional<std::vector<uint8_t>> recording = recorder_->ScoreReported(static_cast<int>(score));
  // Without a recording, or with a service that cannot take one, the score goes out as a plain
  // report. Just one of the two paths uses `replied`.
  if (auto* provable = dynamic_cast<ProvableScores*>(&inner_); provable && recording) {
    provable->ReportProvenScore(score, leaderboardId, std::move(*recording), std::move(replied));
    return;
  }
  inner_.ReportScore(score, leaderboardId, std::move(replied));
}

void RecordedGamesService::ReportProgress(const std::string& achievementId, double percent,
                                          GamesResultCallback onDone) {
  inner_.ReportProgress(achievementId, percent, Replied(std::move(onDone)));
}

}  // namespace tw::replay
