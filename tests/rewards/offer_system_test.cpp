// The offer wall against a backend that answers when told: which catalogue items become rows,
// what a take records (newest first, Private) and credits, and which links open.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/fake_backend.h"
#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/ui/text.h"
#include "rewards/button_offer_system.h"
#include "rewards/offer_system.h"
#include "rewards/playfab_auth.h"

namespace Testing {
namespace {

// Answers the offer wall's requests by hand and looks at the rows and records that follow.
// OfferWorld puts a wallet and a wall into one scene; the wallet's login sets off the wall's
// GetUserData, and only its success leads to GetCatalogItems, the order in which Load answers
// them. Taking a row with OpenLink writes the list of taken ids, runs the wallet's award script
// and opens the link if it is https. An Item carries that link in its description and the reward
// as its "LC" price.
Engine::CatalogItem Item(const std::string& id, int64_t price, const std::string& link) {
    Engine::CatalogItem item;
    item.itemId = id;
    item.displayName = "Offer " + id;
    item.description = link;
    item.virtualCurrencyPrices = {{"LC", price}};
    return item;
}

class OfferWorld {
  public:
    OfferWorld() {
        // Set before the first frame, in which the wallet sends its login through it.
        world.services.backend = &backend;
        auto walletRoot = Engine::GameObject::Create("PlayfabAuth");
        wallet = walletRoot->AddComponent<PlayfabAuth>();
        world.scene().Instantiate(std::move(walletRoot));
        auto wallRoot = Engine::GameObject::Create("offers");
        wall = wallRoot->AddComponent<OfferSystem>();
        list = wallRoot->CreateChild("rows");
        wall->T = list;
        // A factory rather than a shared object: each call builds a new row with its texts wired
        // and hands over its ownership.
        wall->button = [] {
            auto row = Engine::GameObject::Create("offer");
            auto* view = row->AddComponent<ButtonOfferSystem>();
            view->Name = row->CreateChild("Name")->AddComponent<Engine::Text>();
            view->dimonds = row->CreateChild("dimonds")->AddComponent<Engine::Text>();
            return row;
        };
        world.scene().Instantiate(std::move(wallRoot));
        // Starts both components; the login request answered next does not exist before this
        // frame.
        world.Frames(1);
        backend.Succeed("LoginWithCustomID", FakeBackend::Login("ACC1", 0));
        backend.Succeed("GetTitleData", std::map<std::string, std::string>{});
    }

    // The wall's load with `stored` as "OfferSystem" (none: no such key) and the catalogue a, b, c.
    void Load(std::optional<std::string> stored) {
        // The login started one load already; it is answered here.
        std::map<std::string, Engine::UserDataRecord> data;
        // No value leaves the key out altogether, which is a different answer from a key with an
        // empty text. The tests expect a full wall from both.
        if (stored) {
            data["OfferSystem"] = {*stored, "", "Private"};
        }
        ASSERT_TRUE(backend.Succeed("GetUserData", data));
        ASSERT_TRUE(backend.Succeed(
            "GetCatalogItems",
            std::vector<Engine::CatalogItem>{Item("a", 10, "https://a.example/"),
                                             Item("b", 20, "HTTPS://b.example/"),
                                             Item("c", 30, "javascript:alert(1)")}));
        world.Frames(1);
    }

    // Returns the offer ids in list order, not the names on show. A taken row can still be a child
    // of the list after its removal, so removed rows are passed over.
    std::vector<std::string> RowNames() {
        std::vector<std::string> names;
        for (size_t i = 0; i < list->ChildCount(); ++i) {
            Engine::GameObject* row = list->GetChild(i);
            if (!row->IsRemoved()) {
                names.push_back(row->GetComponent<ButtonOfferSystem>()->offer.id);
            }
        }
        return names;
    }

    // Gives nullptr when no remaining row has the id, so a test may use the result directly only
    // for an offer that Load has put on the wall.
    ButtonOfferSystem* Row(const std::string& id) {
        for (size_t i = 0; i < list->ChildCount(); ++i) {
            if (list->GetChild(i)->IsRemoved()) {
                continue;
            }
            auto* view = list->GetChild(i)->GetComponent<ButtonOfferSystem>();
            if (view && view->offer.id == id) {
                return view;
            }
        }
        return nullptr;
    }

    TestWorld world;
    FakeBackend backend;
    PlayfabAuth* wallet = nullptr;
    OfferSystem* wall = nullptr;
    Engine::GameObject* list = nullptr;
};

TEST(OfferSystemTest, TakenIdsAreLeftOutOfTheWall) {
    struct Case {
        std::optional<std::string> stored;
        std::vector<std::string> rows;
    };
    // The stored text is split at commas and the pieces are compared exactly. "b,a," gives "b",
    // "a" and an empty piece, leaving only c. In "A,b ," the capital letter and the trailing space
    // keep both pieces from matching, so all three rows stay.
    const Case cases[] = {
        {std::nullopt, {"a", "b", "c"}},
        // The empty piece after the last comma matches no item.
        {"b,a,", {"c"}},
        {"", {"a", "b", "c"}},
        {"c", {"a", "b"}},
        {"A,b ,", {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        OfferWorld w;
        w.Load(c.stored);
        EXPECT_EQ(w.RowNames(), c.rows) << c.stored.value_or("(none)");
    }
}

TEST(OfferSystemTest, ARowShowsItsNameAndReward) {
    OfferWorld w;
    w.Load(std::nullopt);
    ButtonOfferSystem* row = w.Row("b");
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Name->text, "Offer b");
    EXPECT_EQ(row->dimonds->text, "20");
}

TEST(OfferSystemTest, TakesAreRecordedNewestFirstPrivatelyAndPaidWithTheirSource) {
    OfferWorld w;
    w.Load(std::nullopt);
    w.Row("a")->OpenLink();
    ASSERT_EQ(w.backend.userDataWrites.size(), 1u);
    // Comparing the whole map also proves that no other key is written. The comma after the id is
    // part of the format, so a newer id can simply be put in front.
    EXPECT_EQ(w.backend.userDataWrites[0].data,
              (std::map<std::string, std::string>{{"OfferSystem", "a,"}}));
    EXPECT_EQ(w.backend.userDataWrites[0].permission, "Private");
    auto args = nlohmann::json::parse(w.backend.scripts.back().functionParameterJson);
    // The amount is the item's "LC" price, and the source names the offer by its id.
    EXPECT_EQ(args["Amount"], 10);
    EXPECT_EQ(args["source"], "offer:a");
    // The first take's requests are still unanswered, so "b,a," must come from the wall's own
    // list, not from reading the stored one again.
    w.Row("b")->OpenLink();
    EXPECT_EQ(w.backend.userDataWrites[1].data.at("OfferSystem"), "b,a,");
    w.world.Frames(1);
    EXPECT_EQ(w.RowNames(), std::vector<std::string>{"c"});
}

TEST(OfferSystemTest, OnlyHttpsLinksOpen) {
    OfferWorld w;
    w.Load(std::nullopt);
    for (const char* id : {"a", "b", "c"}) {
        w.Row(id)->OpenLink();
    }
    EXPECT_EQ(w.world.device.openedUrls,
              (std::vector<std::string>{"https://a.example/", "HTTPS://b.example/"}));
    // The take itself is the same for every link.
    EXPECT_EQ(w.backend.scripts.size(), 3u);
}

TEST(OfferSystemTest, AFailedReadOfTheTakenListBuildsNothing) {
    OfferWorld w;
    // Answers the read that the login started, so Load is not used here. Without the taken list
    // the wall cannot tell which offers to leave out, so it must not even ask for the catalogue.
    ASSERT_TRUE(w.backend.Fail("GetUserData", FakeBackend::NoConnection()));
    EXPECT_EQ(w.backend.OpenCount("GetCatalogItems"), 0u);
    EXPECT_TRUE(w.RowNames().empty());
}

}  // namespace
}  // namespace Testing
