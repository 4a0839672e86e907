// The controllers of the running worlds, one per role.
#include "game/level/GameControllerView.h"

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/system/TimeKeeper.h"
#include "engine/core/system/ZeqServices.h"

#include <algorithm>
#include <vector>

namespace
{
std::vector<GameControllerView*>& controllers()
{
    static std::vector<GameControllerView*> list;
    return list;
}
} // namespace

GameControllerView::GameControllerView() : role(NetRoleBase::current())
{
    controllers().push_back(this);
}

GameControllerView::~GameControllerView()
{
    auto& list = controllers();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

GameControllerView* GameControllerView::current()
{
    NetRoleBase* role = NetRoleBase::current();
    auto& list = controllers();
    // The newest first: a world rebuilt for the same role replaces the old one.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->role == role) return *it;
    return nullptr;
}

int32_t gameFrameNumber()
{
    return zeq ? zeq->frameCount : 0;
}

double gamePhysicalTime()
{
    return zeq && zeq->pTimeKeeper ? zeq->pTimeKeeper->getPhysicalTime() : 0.0;
}
