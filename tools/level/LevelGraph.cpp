// A level graph and the level file's bytes: reading a file into a graph with the game's own
// reader, writing a graph back, and the stand-ins that keep the resource names a file holds.
#include "tools/level/LevelText.h"

#include "engine/core/properties/PropertyUString.h"
#include "engine/core/stream/Packet.h"
#include "engine/media/images/Quad.h"
#include "game/level/model/LevelFile.h"
#include "tools/level/LevelTextRecord.h"

#include <algorithm>
#include <climits>

namespace leveltext
{

NamedResources::~NamedResources()
{
    for (ZeqBase* r : owned)
        delete r;
}

ZeqBase* NamedResources::findOrAdd(const UString& name)
{
    if (ZeqBase* found = find(false, name)) return found;
    // A quad stands in for every kind of skin a field may ask for.
    auto* standIn = new Quad;
    owned.push_back(standIn);
    addResource(standIn, name);
    return standIn;
}

LevelPacket::LevelPacket(NamedResources& n) : ObjectPacket(PACKET_FILEFORM, -1), names(n)
{
    pResources = &names;
}

LevelPacket::LevelPacket(NamedResources& n, const std::vector<uint8_t>& bytes)
    : ObjectPacket(PACKET_FILEFORM, bytes.data(), static_cast<int32_t>(bytes.size())), names(n)
{
    pResources = &names;
    bFromFile = true;
}

LevelGraph::~LevelGraph()
{
    // The tops of the trees first, before any goes: deleting one takes its whole tree with it.
    std::vector<ZeqBase*> tops;
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (!(*it)->parent) tops.push_back(*it);
    for (ZeqBase* top : tops)
        delete top;
}

bool readFile(const std::vector<uint8_t>& bytes, LevelGraph& graph, std::string& error)
{
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        error = "the file is too large";
        return false;
    }
    LevelPacket packet(graph.resources, bytes);
    UString reason;
    graph.root = LevelFile::readGraph(packet, reason);
    if (!graph.root) {
        error = wideToUtf8(reason);
        return false;
    }
    graph.objects = packet.getReadObjects();
    if (packet.offset() != static_cast<int32_t>(bytes.size())) {
        error = "byte " + std::to_string(packet.offset()) + ": data after the level's last object";
        return false;
    }
    return true;
}

std::vector<uint8_t> writeFile(LevelGraph& graph)
{
    // Room for every object's record: a packet never grows.
    size_t room = 1 << 20;
    for (ZeqBase* object : graph.objects) {
        Record record(object);
        room += 64 + record.leaves.size() * 16;
        for (Leaf& leaf : record.leaves)
            if (auto* s = dynamic_cast<PropertyUString*>(leaf.property))
                room += s->value->size() * 3;
            else if (isResource(leaf.property))
                room += Packet::BUFFERSIZE + 8;
        for (BasicLink* c = object->firstChild; c; c = c->next)
            room += 8;
    }
    ObjectPacket sized(PACKET_FILEFORM, static_cast<int32_t>(std::min<size_t>(room, INT32_MAX / 2)));
    sized.pResources = &graph.resources;
    ZeqBase* root = graph.root;
    sized.doPointer2(root);
    return std::vector<uint8_t>(sized.data(), sized.data() + sized.getLength());
}

int64_t firstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return static_cast<int64_t>(i);
    return a.size() == b.size() ? -1 : static_cast<int64_t>(n);
}

} // namespace leveltext
