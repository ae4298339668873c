// The ZBD login: the authorize URL and what it stores, which redirects are accepted, the
// "getUserData" call and when it counts as a login, and a redirect before the wallet's login.
#include "rewards/zbd_controllers_fixture.h"

#include "engine/log.h"
#include "engine/prefs.h"

namespace Testing {
namespace {

TEST(ZBDLoginControllerTest, StartLoginStoresTheSecretsAndOpensTheAuthorizePage) {
    // Created before the world so that it also captures what is logged during setup, which the
    // search for leaked secrets then covers.
    Engine::CapturingLog log;
    ZbdWorld w;
    w.StartLogin();
    // Verifier from 32 bytes of 0x01; challenge its S256; state from 16 bytes of 0x22.
    Services::OpenSslCrypto real;
    // The expected pair is worked out with the real crypto from the same 32 bytes, so the test
    // holds the URL and the stored verifier to an actual S256 challenge.
    ZBDLoginController::PKCE pair =
        ZBDLoginController::PKCEFromBytes(real, std::vector<uint8_t>(32, 0x01));
    EXPECT_EQ(w.world.prefs->GetString("verifier"), pair.verifier);
    EXPECT_EQ(w.world.prefs->GetString("state"), kKnownState);
    ASSERT_EQ(w.world.device.openedUrls.size(), 1u);
    // The redirect is percent-encoded inside the query, its colon and slashes as %3A and %2F, so
    // that it stays a single parameter value.
    EXPECT_EQ(w.world.device.openedUrls[0],
              "http://127.0.0.1:9/zbd/v0/oauth2/authorize?redirect_uri=orbelle%3A%2F%2Fzbd"
              "&scope=user&client_id=client-1&response_type=code&code_challenge=" +
                  pair.challenge + "&code_challenge_method=S256&state=" + kKnownState);
    // Logged without the query: neither the challenge nor the state reaches a log.
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Info,
                             "zbdOauthUrl:http://127.0.0.1:9/zbd/v0/oauth2/authorize"));
    for (const auto& entry : log.entries) {
        EXPECT_EQ(entry.text.find(kKnownState), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find(pair.challenge), std::string::npos) << entry.text;
    }
}

TEST(ZBDLoginControllerTest, TheAuthorizePathIsASetting) {
    ZbdWorld w;
    w.zbd->authorizePath = "v1/oauth2/authorize";
    w.StartLogin();
    ASSERT_EQ(w.world.device.openedUrls.size(), 1u);
    // rfind from position 0 can match at the start alone, so this is a prefix check that ignores
    // the query.
    EXPECT_EQ(w.world.device.openedUrls[0].rfind("http://127.0.0.1:9/zbd/v1/oauth2/authorize?", 0),
              0u);
}

TEST(ZBDLoginControllerTest, NoLoginStartsWithoutABaseUrl) {
    Engine::CapturingLog log;
    ZbdWorld w;
    // The URL is checked when the login starts, before anything is stored, so a refused start
    // leaves no state behind for a redirect to match.
    w.zbd->baseUrl.clear();
    w.StartLogin();
    EXPECT_TRUE(w.world.device.openedUrls.empty());
    EXPECT_FALSE(w.world.prefs->HasKey("state"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no ZBD base URL is set"));
}

TEST(ZBDLoginControllerTest, NoLoginStartsWithoutASecureSource) {
    Engine::CapturingLog log;
    ZbdWorld w;
    w.crypto.failing = true;
    // Calls the controller directly, since the fixture's helper would first queue bytes. Without
    // random bytes neither secret is stored and no page opens, instead of a login going ahead with
    // guessable values.
    w.zbd->StartLogin();
    EXPECT_TRUE(w.world.device.openedUrls.empty());
    EXPECT_FALSE(w.world.prefs->HasKey("verifier"));
    EXPECT_FALSE(w.world.prefs->HasKey("state"));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no login without secure random values"));
}

TEST(ZBDLoginControllerTest, AnAcceptedRedirectSendsTheCodeAndVerifierOnce) {
    ZbdWorld w;
    w.StartLogin();
    // Read before the redirect arrives, because accepting the redirect deletes it from the prefs.
    std::string verifier = w.world.prefs->GetString("verifier");
    w.zbd->onDeepLinkActivated(w.Redirect(kKnownState, "the-code"));
    ASSERT_EQ(w.ScriptNames(), std::vector<std::string>{"getUserData"});
    EXPECT_TRUE(w.backend.scripts.back().generatePlayStreamEvent);
    // Compares the whole object, so an added, missing or renamed argument fails as well as a wrong
    // value.
    EXPECT_EQ(w.LastArgs(), nlohmann::json({{"client_id", "client-1"},
                                            {"code_verifier", verifier},
                                            {"grant_type", "authorization_code"},
                                            {"redirect_uri", kRedirect},
                                            {"code", "the-code"}}));
    // Deleted the moment the URL was accepted: the same redirect again reaches nobody.
    EXPECT_FALSE(w.world.prefs->HasKey("verifier"));
    EXPECT_FALSE(w.world.prefs->HasKey("state"));
    // With the stored state gone there is nothing left for the link to match, so a repeated link
    // sends no second call.
    w.zbd->onDeepLinkActivated(w.Redirect(kKnownState, "the-code"));
    EXPECT_EQ(w.backend.scripts.size(), 1u);

    // Sending the code is not yet a login; the flag and the two texts change when the server's
    // answer arrives.
    EXPECT_FALSE(w.zbd->LoggedIn);
    ASSERT_TRUE(w.Answer({{"type", "getUserData"},
                          {"success", true},
                          {"data", {{"email", "p@example.com"}, {"gamertag", "player1"}}}}));
    EXPECT_TRUE(w.zbd->LoggedIn);
    EXPECT_EQ(w.email->text, "p@example.com");
    EXPECT_EQ(w.gamerTag->text, "player1");
}

// A redirect counts only if it begins with the redirect URL and carries the stored state. The
// cases without a pending login make sure that an empty state in the link does not match a state
// that was never stored.
TEST(ZBDLoginControllerTest, RedirectsThatAnswerNoPendingLoginAreIgnored) {
    struct Case {
        const char* name;
        bool startLogin;
        std::string url;
    };
    const Case cases[] = {
        {"another link", true, std::string("https://example.com/?code=1&state=") + kKnownState},
        {"a wrong state", true, std::string(kRedirect) + "?code=1&state=other"},
        {"no state", true, std::string(kRedirect) + "?code=1"},
        {"an empty state", true, std::string(kRedirect) + "?code=1&state="},
        // An attacker's link on a device with no login pending.
        {"no pending login", false, std::string(kRedirect) + "?code=1&state="},
        {"no pending login, any state", false,
         std::string(kRedirect) + "?code=1&state=" + kKnownState},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZbdWorld w;
        if (c.startLogin) {
            w.StartLogin();
        }
        w.zbd->ContinueLogin(c.url);
        EXPECT_TRUE(w.backend.scripts.empty());
        // An ignored link must not be kept for later either, or it would be tried again on a
        // following frame.
        EXPECT_FALSE(w.zbd->HasWaitingRedirect());
        // A pending login still waits for its own redirect.
        EXPECT_EQ(w.world.prefs->HasKey("state"), c.startLogin);
    }
}

TEST(ZBDLoginControllerTest, ANewLoginReplacesThePendingOne) {
    ZbdWorld w;
    w.StartLogin();
    // Different bytes give the second login its own state; 0x33 with the variant bits set becomes
    // 0xb3, hence the group b333 in the redirect below.
    w.crypto.queued = {std::vector<uint8_t>(32, 0x05), std::vector<uint8_t>(16, 0x33)};
    w.zbd->StartLogin();
    // The first login's redirect is now a stranger. It must be ignored without using up the second
    // login, whose redirect is accepted right after.
    w.zbd->ContinueLogin(w.Redirect(kKnownState));
    EXPECT_TRUE(w.backend.scripts.empty());
    w.zbd->ContinueLogin(w.Redirect("33333333-3333-4333-b333-333333333333"));
    EXPECT_EQ(w.ScriptNames(), std::vector<std::string>{"getUserData"});
}

TEST(ZBDLoginControllerTest, OnlyATrueSuccessLogsIn) {
    // In turn: an explicit false, data that is no object, success as the text "true" instead of a
    // boolean, no success field at all, and a result that is no object.
    const nlohmann::json refusals[] = {
        {{"type", "getUserData"}, {"success", false}, {"data", "please login again"}},
        {{"type", "getUserData"}, {"success", true}, {"data", "not an object"}},
        {{"type", "getUserData"}, {"success", "true"}, {"data", nlohmann::json::object()}},
        {{"type", "getUserData"}, {"data", {{"email", "e"}, {"gamertag", "g"}}}},
        nlohmann::json::array(),
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.dump());
        Engine::CapturingLog log;
        ZbdWorld w;
        w.StartLogin();
        w.zbd->ContinueLogin(w.Redirect(kKnownState));
        ASSERT_TRUE(w.Answer(refusal));
        // Two separate outcomes are logged: the script call itself went through, yet its result
        // does not amount to a login.
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "Successfully executed cloud script."));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "the ZBD login did not complete"));
        EXPECT_FALSE(w.zbd->LoggedIn);
        // The placeholders are still there, so no part of a refused record reached the screen, not
        // even from the record that has an email but no success.
        EXPECT_EQ(w.email->text, "-");
        EXPECT_EQ(w.gamerTag->text, "-");
    }
}

TEST(ZBDLoginControllerTest, AFailedCallLeavesTheLoginAsItWas) {
    Engine::CapturingLog log;
    ZbdWorld w;
    w.StartLogin();
    w.zbd->ContinueLogin(w.Redirect(kKnownState));
    // Here the call itself fails, unlike the refusals above, where it succeeds with a result that
    // is no login.
    ASSERT_TRUE(
        w.backend.Fail("ExecuteCloudScript", {200, "JavascriptException", 1, "the code was used"}));
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "Failed to execute cloud script. Error: "));
    EXPECT_FALSE(w.zbd->LoggedIn);
}

TEST(ZBDLoginControllerTest, ADeniedLoginStillAsksTheServerWithoutACode) {
    ZbdWorld w;
    w.StartLogin();
    // The state matches, so the redirect is accepted even though it brings an error in place of a
    // code; the call goes out with no code value.
    w.zbd->ContinueLogin(std::string(kRedirect) + "?error=access_denied&state=" + kKnownState);
    ASSERT_EQ(w.ScriptNames(), std::vector<std::string>{"getUserData"});
    EXPECT_TRUE(w.LastArgs()["code"].is_null());
}

TEST(ZBDLoginControllerTest, AStoredVerifierThatIsNoVerifierIsRefused) {
    Engine::CapturingLog log;
    ZbdWorld w;
    w.StartLogin();
    // Swapped after the login has begun, so the state still matches and the verifier's own check
    // is what stops the call. PKCE asks for at least 43 characters, and this has 5.
    w.world.prefs->SetString("verifier", "short");
    w.zbd->ContinueLogin(w.Redirect(kKnownState));
    EXPECT_TRUE(w.backend.scripts.empty());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "not a PKCE verifier"));
}

// A link any local program can send: bytes that are no JSON text (invalid UTF-8, controls) once
// ended the app while the script's arguments were written.
TEST(ZBDLoginControllerTest, ACodeThatIsNotPrintableAsciiIsRefusedWithoutACall) {
    const std::string redirect = kRedirect;
    // A stray byte with a control character, a space, and an accented letter in valid UTF-8 are
    // all refused. The first link has no & before its state, yet it must be turned down for its
    // bytes like the others.
    for (const std::string& url :
         {redirect + "?code=0e9f3c1\xff\x17state=" + kKnownState,
          redirect + "?code=a b&state=" + kKnownState,
          redirect + "?code=caf\xc3\xa9&state=" + kKnownState}) {
        Engine::CapturingLog log;
        ZbdWorld w;
        w.StartLogin();
        w.zbd->ContinueLogin(url);
        EXPECT_TRUE(w.backend.scripts.empty());
        // The pending login is used up even though no call was made, so a fresh login has to be
        // started after such a link.
        EXPECT_FALSE(w.world.prefs->HasKey("state"));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "bytes other than printable ASCII"));
    }
}

TEST(ZBDLoginControllerTest, ARedirectBeforeTheWalletsLoginWaitsForIt) {
    ZbdWorld w(false);
    w.StartLogin();
    // The link is accepted but held back, because the script call needs the wallet to be logged
    // in.
    w.zbd->onDeepLinkActivated(w.Redirect(kKnownState));
    EXPECT_TRUE(w.zbd->HasWaitingRedirect());
    EXPECT_TRUE(w.backend.scripts.empty());
    // Passing time alone does not release it; the call has to wait for the wallet, not for a
    // number of frames.
    w.world.Frames(3);
    EXPECT_TRUE(w.backend.scripts.empty());
    w.LogInWallet(0);
    // The held redirect is sent on the first frame after the login, with its original code, and is
    // then cleared so that it goes out once.
    w.world.Frames(1);
    EXPECT_FALSE(w.zbd->HasWaitingRedirect());
    ASSERT_EQ(w.ScriptNames(), std::vector<std::string>{"getUserData"});
    EXPECT_EQ(w.LastArgs()["code"], "code-1");
}

TEST(ZBDLoginControllerTest, ALaunchUrlIsHandledAtStart) {
    TestWorld world;
    FakeBackend backend;
    FixedCrypto crypto;
    world.services.backend = &backend;
    world.services.crypto = &crypto;
    // Stands for a login begun in an earlier run of the app: the secrets come from the prefs and
    // StartLogin is not called here.
    world.prefs->SetString("state", kKnownState);
    // 43 characters is the shortest verifier that PKCE allows, so this one passes the check that
    // refuses "short".
    world.prefs->SetString("verifier", std::string(43, 'v'));
    // Set before the component enters the scene, because the launch URL is looked at when the
    // component starts.
    world.device.SetLaunchUrl(std::string(kRedirect) + "?code=c9&state=" + kKnownState);
    auto object = Engine::GameObject::Create("ZBDLoginController");
    auto* zbd = object->AddComponent<ZBDLoginController>();
    zbd->redirectUrl = kRedirect;
    world.scene().Instantiate(std::move(object));
    world.Frames(1);
    // No wallet in this scene: nothing to wait for.
    ASSERT_EQ(backend.scripts.size(), 1u);
    // The verifier sent is the stored one, so a login survives the app being closed while the
    // browser is open.
    EXPECT_EQ(nlohmann::json::parse(backend.scripts[0].functionParameterJson)["code_verifier"],
              std::string(43, 'v'));
}

}  // namespace
}  // namespace Testing
