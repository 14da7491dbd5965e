/*
 * Follows the sign-in from Login to the home view, with its failures and renewals, and then the
 * calls that need a session. LoginLoading marks a running sign-in, while views_ records the
 * overlay and dialog requests that the tests count and whose buttons they press through the stored
 * callbacks. Failures are staged by pointing the client at a dead port, overriding the
 * reachability or dropping the session. Tests of SignInTest start signed out and sign in
 * themselves; those of SessionCallsTest start with a session.
 */
#include "BackendFixture.h"

#include "game/match/Main.h"

#include <fstream>

namespace zephurra::testing {
namespace {

using Kind = ViewManager::Request::Kind;

// Adds no sign-in of its own, so each test decides when and how the first one happens.
class SignInTest : public BackendFixture {};

// True only for an item that came with the new-player answer: its display name is the fixed prefix
// plus the id, and it has an instance id. The same item loaded from the server later has another
// name and gives false.
bool HasInitialItem(const std::string& itemId) {
    // The inventory is an optional that stays unset until it is loaded; looping over it before
    // that would be undefined.
    if (!DataManager::UserInventory)
        return false;
    for (const auto& item : *DataManager::UserInventory)
        if (item.itemId == itemId && item.displayName == std::string("初期アイテム") + itemId &&
            !item.itemInstanceId.empty())
            return true;
    return false;
}

TEST_F(SignInTest, NewDeviceIsSetUpBeforeTheHomeViewOpens) {
    std::vector<std::string> order;
    bool setUpBeforeHooks = false;
    BackendManager::pushRegistrationHook = [&] {
        order.push_back("push");
        // Sampled inside the hook, because after the sign-in it could no longer be told whether
        // the items were there before the hook ran or came later.
        setUpBeforeHooks = HasInitialItem("gun1") && HasInitialItem("cat1") &&
                           HasInitialItem("perk1") && DataManager::CurrentGunID() == "gun1" &&
                           DataManager::UserReadOnlyData->contains("cat");
    };
    BackendManager::advertisingInitHook = [&] { order.push_back("ads"); };

    BackendManager::Login(false);
    // Checked without a step in between: the flag and the overlay are set before Login returns.
    EXPECT_TRUE(BackendManager::LoginLoading);
    EXPECT_TRUE(views_->loadingShown());
    ASSERT_TRUE(StepUntil([] { return ViewManager::currentView == VIEW::HomeView; }));

    EXPECT_EQ(order, (std::vector<std::string>{"push", "ads"}));
    EXPECT_TRUE(setUpBeforeHooks);
    EXPECT_FALSE(BackendManager::LoginLoading);
    EXPECT_FALSE(views_->loadingShown());
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_FALSE(BackendManager::BackendPlayerId.empty());
    EXPECT_NE(BackendManager::LoginDateTime, DateTime{});
    EXPECT_EQ(DataManager::CurrentCatID(), "cat1");
    ASSERT_TRUE(DataManager::CatalogItems.has_value());
    // "gun2" is not one of the starting items, so finding it shows that the catalog was loaded and
    // not just the inventory.
    EXPECT_TRUE(DataManager::FindCatalogItemByID("gun2").has_value());
    // The title data and balances of the login are in the profile store.
    ASSERT_TRUE(DataManager::TitleData.has_value());
    EXPECT_TRUE(DataManager::TitleData->contains("andVer"));
    EXPECT_EQ(DataManager::GetVC("CA"), 0);
    // The player id and the token are handed over once per sign-in.
    ASSERT_EQ(roomCredentials_.size(), 1u);
    EXPECT_EQ(roomCredentials_[0].first, BackendManager::BackendPlayerId);
    EXPECT_FALSE(roomCredentials_[0].second.empty());

    // The server kept the set-up: a second sign-in of this device needs no new-player script.
    DataManager::ResetForTests();
    // The local store was just cleared, so what is found now comes from the server. The starting
    // items must be back without the prefix that the new-player answer gives them.
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(DataManager::UserInventory.has_value());
    for (const auto& item : *DataManager::UserInventory)
        EXPECT_EQ(item.displayName.find("初期アイテム"), std::string::npos) << item.displayName;
    EXPECT_EQ(DataManager::CurrentGunID(), "gun1");
}

TEST_F(SignInTest, AccountWithItemsButNoGunRunsTheNewPlayerScriptAgain) {
    // An account that bought a cat but was never set up.
    auto session = server_->Login(DeviceId());
    ASSERT_FALSE(session.playerId.empty());
    // The grant covers the price of "cat2" exactly, 1200.
    ASSERT_EQ(server_->Command({"player", "grant", session.playerId, "CA", "1200"}), 0);
    auto bought = server_->Post(
        "/v1/purchases",
        {{"storeId", "default"}, {"itemId", "cat2"}, {"price", 1200}, {"virtualCurrency", "CA"}},
        session.ticket);
    ASSERT_EQ(bought.status, 200) << bought.body;

    ASSERT_TRUE(SignIn());
    // The inventory already holds the cat, so an empty inventory cannot be the condition for the
    // new-player script; the missing "gun" entry has to trigger it.
    EXPECT_TRUE(HasInitialItem("gun1"));
    ASSERT_TRUE(DataManager::UserReadOnlyData.has_value());
    ASSERT_TRUE(DataManager::UserReadOnlyData->contains("gun"));
    EXPECT_EQ(DataManager::UserReadOnlyData->at("gun").value, "gun1");
}

TEST_F(SignInTest, BannedAccountGetsTheUnableToLoginDialogAndNoHomeView) {
    // The account must exist before it can be banned, so this login creates it.
    auto session = server_->Login(DeviceId());
    ASSERT_EQ(server_->Command({"player", "ban", session.playerId}), 0);

    BackendManager::Login(false);
    ASSERT_TRUE(StepUntil([&] { return !Dialogs().empty(); }));
    const auto* dialog = Dialogs().front();
    EXPECT_EQ(dialog->message, "Temporarily unable to login.");
    EXPECT_EQ(dialog->yesText, "Retry");
    EXPECT_TRUE(dialog->yesOnly);
    EXPECT_FALSE(dialog->transparentBG);
    EXPECT_EQ(dialog->alignment, ViewManager::kMiddleCenter);
    // The flag has to be down again, since Login does nothing while it is up and the Retry button
    // would have no effect.
    EXPECT_FALSE(BackendManager::LoginLoading);
    EXPECT_EQ(BackendManager::LoginDateTime, DateTime{});
    EXPECT_EQ(ViewManager::currentView, VIEW::None);
}

TEST_F(SignInTest, NoNetworkShowsUnableToConnectAndRetrySignsInAgain) {
    // The dead port makes the request fail, and the reachability override decides which message is
    // shown: false gives the text about the connection, true the general error text.
    PointAt(DeadPort());
    platform::Reachability::SetOverride(false);
    BackendManager::Login(false);
    ASSERT_TRUE(StepUntil([&] { return !Dialogs().empty(); }));
    EXPECT_EQ(Dialogs().front()->message,
              "Unable to detect a connection,\nplease check your network.");
    EXPECT_EQ(Dialogs().front()->yesText, "Retry");
    EXPECT_FALSE(BackendManager::LoginLoading);

    // Still offline: the retry tries once more and fails the same way.
    auto retry = Dialogs().front()->callback;
    retry(true);
    EXPECT_TRUE(BackendManager::LoginLoading);
    // Recorded dialogs add up and pressing a button removes none, so the second failure shows as a
    // count of 2 and its dialog is the last one.
    ASSERT_TRUE(StepUntil([&] { return Dialogs().size() == 2; }));

    // Back online: the next retry reaches the home view.
    PointAt(server_->Port());
    // An empty optional lifts the override, which is different from setting it to true.
    platform::Reachability::SetOverride(std::nullopt);
    auto again = Dialogs().back()->callback;
    again(true);
    ASSERT_TRUE(StepUntil([] { return ViewManager::currentView == VIEW::HomeView; }));
    EXPECT_EQ(Dialogs().size(), 2u);
}

TEST_F(SignInTest, ErrorWithNetworkShowsTheErrorMessage) {
    // The device is online but the service answers with an error of its own.
    platform::Reachability::SetOverride(true);
    // The data directory is placed below a path that is a plain file, so nothing can be created or
    // read there and the sign-in fails on the device itself. The reachability set to true leads to
    // the general error text.
    BackendManager::dataDirectory = dataDir_ / "not-a-folder" / "x";
    std::filesystem::create_directories(dataDir_);
    {
        // The inner scope closes the stream, so the file is on disk before Login runs.
        std::ofstream blocker(dataDir_ / "not-a-folder");
        blocker << "a file where a folder should be";
    }
    BackendManager::Login(false);
    ASSERT_TRUE(StepUntil([&] { return !Dialogs().empty(); }));
    EXPECT_EQ(Dialogs().front()->message.rfind("An error has occurred.\n", 0), 0u)
        << Dialogs().front()->message;
    // Longer than the fixed first line, so some detail of the error has to follow it.
    EXPECT_GT(Dialogs().front()->message.size(), std::string("An error has occurred.\n").size());
}

TEST_F(SignInTest, SecondLoginWhileOneRunsDoesNothing) {
    // The count may include logins made before this test, so only the difference is checked.
    const long loginsBefore = LoginRequests();
    BackendManager::Login(false);
    BackendManager::Login(false);
    // The other argument makes no difference: while one sign-in runs, this call is dropped too.
    BackendManager::Login(true);
    // Counted before any step, so the extra calls must have been turned away at once and not
    // queued.
    EXPECT_EQ(Count(Kind::ShowLoading), 1);
    ASSERT_TRUE(StepUntil([] { return ViewManager::currentView == VIEW::HomeView; }));
    // One sign-in ran: one token handed over, and the server made one account for the device.
    EXPECT_EQ(roomCredentials_.size(), 1u);
    EXPECT_EQ(LoginRequests() - loginsBefore, 1);
    EXPECT_TRUE(Dialogs().empty());
}

TEST_F(SignInTest, StartUpHookAndDisplayNameRequestAreInstalledByTheComponent) {
    // Cleared first, so that finding the hook set afterwards proves that adding the component
    // installed it.
    Main::backendLogin = nullptr;
    engine::GameObject::Create("Backend")->AddComponent<BackendManager>();
    ASSERT_TRUE(static_cast<bool>(Main::backendLogin));
    Main::backendLogin(false);
    EXPECT_TRUE(BackendManager::LoginLoading);
    ASSERT_TRUE(StepUntil([] { return ViewManager::currentView == VIEW::HomeView; }));

    std::string answer = "unset";
    bool answered = false;
    const std::string name = "Cat" + BackendManager::BackendPlayerId.substr(0, 8);
    // Goes through DataManager and not BackendManager, to show that the component has connected
    // the two.
    DataManager::UpdateDisplayName(name, [&](const std::string& text) {
        answer = text;
        answered = true;
    });
    ASSERT_TRUE(StepUntil([&] { return answered; }));
    EXPECT_EQ(answer, "");
    EXPECT_EQ(DataManager::DisplayName, name);
    // The hook is static and would otherwise stay set for later tests.
    Main::backendLogin = nullptr;
}

TEST_F(SignInTest, ExtendSessionSignsInSilentlyOnlyAfterTwelveHours) {
    const DateTime signedIn = std::chrono::system_clock::now();
    DateTime now = signedIn;
    BackendManager::nowSource = [&] { return now; };
    // The sign-in time is set by hand instead of signing in, so the handed-over tokens and the
    // view requests counted below belong to the renewal alone.
    BackendManager::LoginDateTime = signedIn;

    now = signedIn + std::chrono::hours(11);
    BackendManager::ExtendSession();
    EXPECT_FALSE(BackendManager::LoginLoading);

    // 13 hours are past the limit of twelve, 11 were not. The second call falls into the running
    // renewal and must not start another, hence the single token below.
    now = signedIn + std::chrono::hours(13);
    BackendManager::ExtendSession();
    BackendManager::ExtendSession();
    EXPECT_TRUE(BackendManager::LoginLoading);
    ASSERT_TRUE(StepUntil([] { return !BackendManager::LoginLoading; }));
    // Exact equality holds because the sign-in time is read from nowSource, which returns this
    // unchanged variable.
    EXPECT_EQ(BackendManager::LoginDateTime, now);
    EXPECT_EQ(roomCredentials_.size(), 1u);
    // Silent: no overlay, no dialog, no view change, no catalog.
    EXPECT_TRUE(views_->requests().empty());
    EXPECT_FALSE(DataManager::CatalogItems.has_value());

    // Renewed: another hour later it stays quiet.
    now += std::chrono::hours(1);
    // The clock is now 14 hours past the first sign-in but only one past the renewal, so the age
    // has to be measured from the renewal.
    BackendManager::ExtendSession();
    EXPECT_FALSE(BackendManager::LoginLoading);
}

// IsNeedLogin does more than answer: for 1074 and 1002 it also shows the dialog that leads to a
// new sign-in. Other codes must give false and leave the screen alone.
TEST_F(SignInTest, IsNeedLoginAnswersOnlyTheSignInCodes) {
    const struct {
        int code;
        bool needsLogin;
    } cases[] = {{1074, true}, {1002, true}, {1000, false}, {1059, false}, {0, false}, {2, false}};
    for (const auto& c : cases) {
        // Cleared for each code, so that the dialog count below is that of this code alone.
        views_->ClearRequests();
        EXPECT_EQ(BackendManager::IsNeedLogin(c.code), c.needsLogin) << c.code;
        ASSERT_EQ(Dialogs().size(), c.needsLogin ? 1u : 0u) << c.code;
        if (!c.needsLogin)
            continue;
        const auto* dialog = Dialogs().front();
        EXPECT_EQ(dialog->message, "Unable to load data.\nPlease try logging in again.");
        EXPECT_EQ(dialog->yesText, "Login");
        EXPECT_TRUE(dialog->yesOnly);
        EXPECT_TRUE(dialog->transparentBG);
        EXPECT_EQ(dialog->alignment, ViewManager::kMiddleCenter);
    }
    // Its button signs in visibly, whatever the answer.
    views_->ClearRequests();
    BackendManager::IsNeedLogin(1074);
    // A copy: the press adds requests, which may move the recorded dialog.
    auto press = Dialogs().front()->callback;
    press(false);
    EXPECT_TRUE(BackendManager::LoginLoading);
    EXPECT_TRUE(views_->loadingShown());
    ASSERT_TRUE(StepUntil([] { return ViewManager::currentView == VIEW::HomeView; }));
}

TEST_F(SignInTest, CatalogFailureOffersRetryAndLogs) {
    // Signed in while the server is reachable, so that the catalog request is the only thing left
    // to fail.
    ASSERT_TRUE(SignIn());
    PointAt(DeadPort());
    platform::Reachability::SetOverride(true);
    BackendManager::GetCatalog();
    ASSERT_TRUE(StepUntil([&] { return !Dialogs().empty(); }));
    EXPECT_EQ(Dialogs().front()->message.rfind("An error has occurred.\n", 0), 0u);
    EXPECT_EQ(Dialogs().front()->yesText, "Retry");
    EXPECT_FALSE(Dialogs().front()->transparentBG);
    EXPECT_NE(ViewManager::currentView, VIEW::HomeView);
    // "No" leaves the dialog closed without a new attempt.
    auto press = Dialogs().front()->callback;
    press(false);
    // The one overlay is that of GetCatalog itself. Pressing "No" must not add another, while the
    // retry below raises the count to 2 at once.
    EXPECT_EQ(Count(Kind::ShowLoading), 1);
    press(true);
    EXPECT_EQ(Count(Kind::ShowLoading), 2);
}

}  // namespace
}  // namespace zephurra::testing

namespace zephurra::testing {
namespace {

using Kind = ViewManager::Request::Kind;

// Signs in before each test, since the calls checked here need a session; a test that wants a
// stale one drops it itself.
class SessionCallsTest : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        if (!HasFatalFailure()) {
            ASSERT_TRUE(SignIn());
        }
    }
};

TEST_F(SessionCallsTest, GetTimeKeepsTheOverlayOnSuccessAndAsksForLoginWhenStale) {
    bool succeeded = false;
    BackendManager::GetTime([&] { succeeded = true; });
    ASSERT_TRUE(StepUntil([&] { return succeeded; }));
    // On success the overlay stays up, so hiding it is left to whoever asked for the time.
    EXPECT_TRUE(views_->loadingShown());

    BackendManager::client().ForgetSession();
    succeeded = false;
    BackendManager::GetTime([&] { succeeded = true; });
    ASSERT_TRUE(StepUntil([&] { return !Dialogs().empty(); }));
    EXPECT_EQ(Dialogs().front()->yesText, "Login");
    EXPECT_FALSE(succeeded);
}

TEST_F(SessionCallsTest, GetTimeHidesTheOverlayOnOtherErrors) {
    PointAt(DeadPort());
    bool succeeded = false;
    BackendManager::GetTime([&] { succeeded = true; });
    EXPECT_TRUE(views_->loadingShown());
    // This failure brings neither a callback nor a dialog, so the hidden overlay is the only sign
    // that the call has ended.
    ASSERT_TRUE(StepUntil([&] { return Count(Kind::HideLoading) == 1; }));
    EXPECT_FALSE(views_->loadingShown());
    EXPECT_TRUE(Dialogs().empty());
    EXPECT_FALSE(succeeded);
}

TEST_F(SessionCallsTest, CountUpDisconnectAndSendLog) {
    std::optional<BackendManager::Error> error;
    BackendManager::CountUpDisconnect([&](BackendManager::Error e) { error = e; });
    ASSERT_TRUE(StepUntil([&] { return error.has_value(); }));
    EXPECT_FALSE(error->has_value());
    // Asks the server directly, so the check is on the stored statistic and not on the client's
    // word.
    auto login =
        server_->Post("/v1/login/device",
                      {{"deviceId", DeviceId()}, {"infoRequest", {{"getPlayerStatistics", true}}}});
    bool counted = false;
    for (const auto& statistic : login.body["infoResult"]["playerStatistics"])
        counted = counted || (statistic["name"] == "disconnect" && statistic["value"] == 1);
    EXPECT_TRUE(counted) << login.body;

    // Unset means no answer yet, false means the log was not accepted; a plain bool could not tell
    // the two apart.
    std::optional<bool> logged;
    BackendManager::SendLog("test_error", "report_Name", [&](bool ok) { logged = ok; });
    ASSERT_TRUE(StepUntil([&] { return logged.has_value(); }));
    EXPECT_TRUE(*logged);

    BackendManager::client().ForgetSession();
    logged.reset();
    BackendManager::SendLog("test_error", "report_Name", [&](bool ok) { logged = ok; });
    ASSERT_TRUE(StepUntil([&] { return logged.has_value(); }));
    EXPECT_FALSE(*logged);
    error.reset();
    BackendManager::CountUpDisconnect([&](BackendManager::Error e) { error = e; });
    ASSERT_TRUE(StepUntil([&] { return error.has_value(); }));
    ASSERT_TRUE(error->has_value());
    // The caller receives the code itself, one of the two that IsNeedLogin reacts to.
    EXPECT_EQ((*error)->code, 1074);
}

TEST_F(SessionCallsTest, StoreLoadFailureOffersRetryUntilItLoads) {
    PointAt(DeadPort());
    platform::Reachability::SetOverride(true);
    // A counter and not a flag: the failed attempt must not call back, and the later success must
    // do so once.
    int loaded = 0;
    BackendManager::GetStoreItems([&] { ++loaded; });
    ASSERT_TRUE(StepUntil([&] { return !Dialogs().empty(); }));
    const auto* dialog = Dialogs().front();
    EXPECT_EQ(dialog->message.rfind("An error has occurred.\n", 0), 0u);
    EXPECT_EQ(dialog->yesText, "Retry");
    EXPECT_TRUE(dialog->transparentBG);
    EXPECT_FALSE(views_->loadingShown());
    // Copied out before the sign-in and the retry, because both may add requests and move the
    // dialog that the pointer refers to.
    auto retry = dialog->callback;

    // Closing it in any way tries again; now the server is there.
    PointAt(server_->Port());
    ASSERT_TRUE(SignIn());
    // False stands for closing the dialog without agreeing, and here it retries all the same. In
    // the catalog dialog the same answer ends the matter.
    retry(false);
    ASSERT_TRUE(StepUntil([&] { return loaded == 1; }));
    EXPECT_TRUE(DataManager::FindStoreItemByID("gun2").has_value());
}

}  // namespace
}  // namespace zephurra::testing
