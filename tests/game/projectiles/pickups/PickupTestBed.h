// What the pickup tests share: a solo game on the two-peer bed with the pickups' pictures, items
// made on the server as their creators make them, and the collecting ship's circle.
#pragma once

#include "game/effects/BonusPopup.h"
#include "game/level/CollisionCircle.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerObject.h"
#include "game/projectiles/pickups/Collectible.h"
#include "game/session/GameController.h"
#include "support/NetHarness.h"
#include "support/PeerGame.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pickuptest
{

using testsupport::Peer;

struct PickupTest : ::testing::Test {
    PickupTest() : engine(::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
        game = std::make_unique<testsupport::PeerGame>(engine);
        game->addSprite(u"coin", 256, 64, 4);
        game->addSprite(u"food", 640, 64, 10);
        game->addSprite(u"giftbox", 256, 64, 4);
        game->addSprite(u"giftbow", 256, 64, 4);
        game->addSprite(u"key", 256, 64, 4);
        game->addSprite(u"atom", 256, 64, 4);
        game->addSprite(u"popcorn", 192, 64, 3);
        game->addSprite(u"cavePlant", 384, 64, 6);
        game->addSprite(u"circleBlur", 128, 64, 2);
    }
    ~PickupTest() override { game.reset(); }

    GameController* gc(Peer peer) const { return game->controller(peer); }
    PlayerInfo* player(Peer peer) const { return game->player(peer); }
    PlayerObject* ship(Peer peer) const { return dynamic_cast<PlayerObject*>(player(peer)->ship.get()); }

    // Made as the creators make an item: register, the spawn call, the post-replication calls,
    // then the pickup layer; a frame later the client holds it.
    template <class T> T* make(const std::function<void(T*)>& spawn)
    {
        T* item = nullptr;
        game->on(Peer::SERVER, [&] {
            item = new T;
            game->server->registerObject(item, 0);
            spawn(item);
            item->netCallPostReplicate();
            item->netCallPostReplicateTree();
            gc(Peer::SERVER)->pickupLayer->netAddChild(item);
        });
        game->frame();
        return item;
    }

    // The server decides that the player's ship takes the item; every peer runs the collect body.
    void collect(Collectible* item)
    {
        game->on(Peer::SERVER, [&] { item->pickUp(ship(Peer::SERVER)->findPrimaryCircle()); });
        game->frames(2);
    }

    // Runs the code on both peers with that peer's copy of the item.
    template <class T> void onBoth(T* item, const std::function<void(T*)>& code)
    {
        for (Peer peer : {Peer::SERVER, Peer::CLIENT}) {
            T* copy = game->copyOn(peer, item);
            ASSERT_NE(copy, nullptr);
            game->on(peer, [&] { code(copy); });
        }
    }

    // From now on, the bonus popups the local player's client shows (colour and second line, and
    // the titles) are those its HUD's list holds beyond what it holds now.
    void watchPopups() { popupsBefore = shownPopups().size(); }
    std::vector<BonusPopup*> shownPopups()
    {
        std::vector<BonusPopup*> shown;
        if (ZeqBase* list = gc(Peer::CLIENT)->hudBonusList.get())
            for (ZeqBase* c = list->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
                if (auto* popup = dynamic_cast<BonusPopup*>(c)) shown.push_back(popup);
        return shown;
    }
    std::vector<std::pair<uint32_t, UString>> popups()
    {
        std::vector<std::pair<uint32_t, UString>> shown;
        std::vector<BonusPopup*> all = shownPopups();
        for (size_t i = popupsBefore; i < all.size(); ++i)
            shown.emplace_back(all[i]->color, all[i]->value);
        return shown;
    }
    std::vector<UString> popupTitles()
    {
        std::vector<UString> shown;
        std::vector<BonusPopup*> all = shownPopups();
        for (size_t i = popupsBefore; i < all.size(); ++i)
            shown.push_back(all[i]->caption);
        return shown;
    }

    testsupport::NetTestEngine engine;
    std::unique_ptr<testsupport::PeerGame> game;
    size_t popupsBefore = 0;
};

} // namespace pickuptest
