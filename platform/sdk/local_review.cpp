/*
 * Acts out the store's review flow with operations that complete later. A request finishes through
 * RunLater after a fixed wait, while a launch puts up a dialog and stays open until the player or
 * a scene change ends it. The ReviewDialog component holds the launch operation and completes it,
 * either in Finish when a button is pressed or in OnDestroy when the page goes away first.
 */
#include "platform/sdk/local_review.h"

#include "platform/sdk/main_thread.h"

namespace tw::sdk {

namespace {

class LocalReviewClient : public ReviewClient {
 public:
  explicit LocalReviewClient(Engine& engine) : engine_(engine) {}

  std::shared_ptr<ReviewOperation> RequestReviewFlow() override {
    auto request = std::make_shared<ReviewOperation>();
    // The lambda shares ownership of the operation, so it stays alive until it completes even if
    // the caller drops its copy.
    RunLater(engine_, LocalReviewApi::kRequestSeconds,
             [request] { request->Complete(ReviewErrorCode::NoError, {1}); });
    return request;
  }

  std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo&) override {
    auto launch = std::make_shared<ReviewOperation>();
    // The dialog is up before the caller receives the operation, which is completed only when the
    // dialog ends.
    ShowDialog(launch);
    return launch;
  }

 private:
  void ShowDialog(const std::shared_ptr<ReviewOperation>& launch) {
    GameObject& page = engine_.CreateObject("ReviewDialog");
    auto& shade = page.AddComponent<Image>();
    shade.rect = {0, 0, 1080, 1920};
    shade.color = {0, 0, 0, 0.6f};
    page.AddComponent<ScreenLayer>().layer = UiLayer::FullScreen;
    auto& dialog = page.AddComponent<ReviewDialog>();
    dialog.launch = launch;
    // The card holds the dialog's texts and buttons, so they are drawn on it.
    GameObject& cardObject = engine_.CreateObject("ReviewCard", &page);
    auto& card = cardObject.AddComponent<Image>();
    card.rect = {90, 640, 900, 560};
    card.color = {0.95f, 0.95f, 0.97f, 1};
    auto& title = engine_.CreateObject("ReviewTitle", &cardObject).AddComponent<Text>();
    // Positions are measured on the screen, not from the card: the title starts at 680, which is
    // 40 below the card's top at 640. Moving the card means moving its contents too.
    title.rect = {90, 680, 900, 110};
    title.text = "Enjoying Tarnwick?";
    title.color = {0.1f, 0.1f, 0.12f, 1};
    title.fontSize = 64;
    ReviewDialog* owner = &dialog;
    for (int star = 1; star <= 5; ++star) {
      auto& button = engine_.CreateObject("ReviewStar" + std::to_string(star), &cardObject)
                         .AddComponent<Button>();
      // Steps of 165 leave 25 between buttons 140 wide. Star 1 starts at 140 and star 5 at 140 + 4
      // * 165 = 800, ending at 940, so the row keeps 50 from either edge of the card (90 to 990).
      button.rect = {140.0f + (star - 1) * 165.0f, 840, 140, 140};
      button.label = std::to_string(star);
      button.normalColor = {0.98f, 0.75f, 0.15f, 1};
      button.pressedColor = {0.80f, 0.60f, 0.12f, 1};
      button.textColor = {0.08f, 0.09f, 0.16f, 1};  // dark: white does not read on gold
      button.onClick = [owner] { owner->Finish(); };
    }
    auto& notNow = engine_.CreateObject("ReviewNotNow", &cardObject).AddComponent<Button>();
    notNow.rect = {340, 1030, 400, 140};
    notNow.label = "NOT NOW";
    notNow.normalColor = {0.45f, 0.45f, 0.5f, 1};
    notNow.onClick = [owner] { owner->Finish(); };
  }

  Engine& engine_;
};

}  // namespace

std::unique_ptr<ReviewClient> LocalReviewApi::NewClient() {
  return std::make_unique<LocalReviewClient>(engine_);
}

// The store never tells the game what the player chose, so the stars go nowhere.
void ReviewDialog::Finish() {
  if (launch) launch->Complete(ReviewErrorCode::NoError);
  // Letting go of the operation keeps OnDestroy from completing it a second time.
  launch.reset();
  gameObject->engine().Destroy(*gameObject);
}

// The store's card ends its flow however it goes away, a scene change included.
void ReviewDialog::OnDestroy() {
  // Still set only when the dialog goes away without Finish.
  if (launch) launch->Complete(ReviewErrorCode::NoError);
}

}  // namespace tw::sdk
