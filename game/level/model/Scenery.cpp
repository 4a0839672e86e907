// Scenery: the registration under its class id (it adds nothing to its record) and the skins
// that the kinds make for themselves after loading.
#include "game/level/model/Scenery.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/stream/Packet.h"
#include "engine/media/images/Skin.h"
#include "game/level/model/EditorLayer.h"
#include "game/level/model/EditorLevel.h"

ZEQ_REGISTER_CLASS_ID(Scenery, A99Object, 0xa6361220);

Scenery::~Scenery()
{
    if (madeSkin) {
        if (pSkin == madeSkin) pSkin = nullptr;
        madeSkin->netDelete();
        madeSkin = nullptr;
    }
}

void Scenery::adoptMadeSkin(Skin* skin)
{
    Skin* old = madeSkin;
    madeSkin = skin;
    setSkin(skin);
    if (old && old != skin) old->netDelete();
}

void Scenery::netSerialize(Packet& packet)
{
    if (!packet.isWriting() || !madeSkin || pSkin != madeSkin) {
        A99Object::netSerialize(packet);
        return;
    }
    pSkin = nullptr;
    A99Object::netSerialize(packet);
    pSkin = madeSkin;
}

void Scenery::setHomeList(EditorLevel* level)
{
    EditorObject::setHomeList(level);
    homeList = level->layers[EditorLevel::LAYER_FRONT];
}
