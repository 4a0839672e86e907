// The scenery file's packet.
#include "game/level/SavePacket.h"

SavePacket::SavePacket(int32_t size) : ObjectPacket(PACKET_OBJECTS | PACKET_FILEFORM, size)
{
    bFromFile = true;
}
