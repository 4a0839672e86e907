// The network statistics overlay of a role: engine work during its tick and render, the traffic
// of its connection, its registry, every peer with its queues, the calls of the last network tick
// and three traffic graphs along the bottom of the screen.
#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/media/fonts/FontQuad.h"
#include "engine/media/graphics/Renderable.h"
#include "engine/media/graphics/ZeqGraphics.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetRole.h"
#include "engine/net/Node.h"

namespace
{

// Works in two steps: statisticsLines turns the role's counters, the connection's records, the
// peer list and the last call counts into positioned text, and drawStatistics renders that text
// and then adds the graphs. Building the lines needs neither a font nor a screen, so they can be
// had without drawing. Entry i of this table formats slot i of both tickCounters and
// renderCounters, so its order has to follow theirs.
const char16_t* const WORK_LABELS[NetRole::WORK_COUNTERS] = {
    u"renderablesVisible: %4d %4d", u"renderablesTotal: %4d %4d", u"verticesTotal: %4d %4d",
    u"vbufferWrites: %4d %4d",      u"updateVisuals: %4d %4d",    u"matrixInversions: %4d %4d",
    u"collisionChecks: %4d %4d",
};

} // namespace

std::vector<NetRole::StatisticsLine> NetRole::statisticsLines(const V3& at) const
{
    std::vector<StatisticsLine> lines;
    V3 p(at.x + 150.0f, at.y, at.z);
    // Moves down first and then stores, so `down` is the gap above the new line. With at.y = 300
    // the heading lands at 280, the first counter at 270 and the seventh at 210. Because p is
    // captured by reference, assigning it starts a new column.
    auto line = [&](float down, const UString& text) {
        p.y -= down;
        lines.push_back({p, text});
    };
    line(20.0f, u"ZEQ (tick/render)");
    for (int i = 0; i < WORK_COUNTERS; ++i)
        line(10.0f, formatString(WORK_LABELS[i], tickCounters[i], renderCounters[i]));

    // Back to the caller's corner: the work counters stand 150 units to the right, and the rest
    // runs down the left from the same height.
    p = at;
    line(20.0f, formatString(u"hostUID: %08x", hostUID));
    // Stands in for both records below when the role has no connection, so the overlay then shows
    // zeros instead of reading through null.
    const NetStats none;
    const NetStats& total = connection ? connection->statsTotal : none;
    line(20.0f, u"STATS (in/out)");
    line(10.0f, formatString(u"packets: %8d %8d", total.packetsIn, total.packetsOut));
    line(10.0f, formatString(u"bytes:   %8d %8d", total.bytesIn, total.bytesOut));
    line(10.0f, formatString(u"packetsLost: %d", total.packetsLost));
    line(10.0f, formatString(u"resendRequests: %d", total.resendRequests));
    line(10.0f, formatString(u"resends: %d", total.resends));
    line(10.0f, formatString(u"outOfOrder: %d", total.outOfOrder));
    line(20.0f, formatString(u"STATE: %d", state));
    line(20.0f, formatString(isServer() ? u"--- SERVER objectMap (%d) ---" : u"--- CLIENT objectMap (%d) ---",
                             int(objectMap.size())));
    line(20.0f, u"--- PACKET CONTENTS ---");
    // The command counts come from getStats(), not from statsTotal as the traffic figures above
    // do.
    const NetStats* now = connection ? connection->getStats() : &none;
    line(10.0f, formatString(u"SPAWNOBJ: %d ", now->commandCounts[SPAWNOBJ]));
    line(10.0f, formatString(u"SPAWNNAMED: %d ", now->commandCounts[SPAWNNAMED]));
    line(10.0f, formatString(u"COPYOBJ: %d ", now->commandCounts[COPYOBJ]));
    line(10.0f, formatString(u"RPC: %d ", now->commandCounts[COMMAND_RPC]));
    line(10.0f, formatString(u"  -- inQsimulated %d", connection ? connection->countSimulated() : 0));
    line(20.0f, formatString(u"--- %d NODES ---", getNumNodes()));
    for (Node* n = firstNode(); n; n = static_cast<Node*>(static_cast<ZeqBase*>(n->next))) {
        line(10.0f,
             formatString(u"nodeUID: %08x (%s) ping: %.3lf", n->nodeUID, n->address.toString().c_str(), n->ping));
        line(10.0f, formatString(u"  -- sequenceIn %d", n->sequenceIn));
        line(10.0f, formatString(u"  -- outQunacked %d", n->countUnacked()));
        line(10.0f, formatString(u"  -- inQarrived %d", n->countArrived()));
        line(10.0f, formatString(u"  -- inQcontiguous %d", n->countContiguous()));
    }
    line(10.0f, formatString(u"  -- inQready %d", inQready.countChildren()));
    line(20.0f, u"OUTGOING RPCs");
    const auto& classes = RuntimeClassManager::getInstance()->classArray;
    for (int i = 0; i < RPCCOUNT; ++i) {
        if (rpcCountsLast[i] <= 0) continue;
        // The slot number is the class index. The counters have a fixed length of RPCCOUNT while
        // the class array may be shorter, so a slot past its end is shown as "?".
        const UString name = size_t(i) < classes.size() ? classes[size_t(i)]->name : UString(u"?");
        line(10.0f, formatString(u"%d x %s", rpcCountsLast[i], name.c_str()));
    }
    return lines;
}

void NetRole::drawStatistics(const V3& at, FontQuad* font)
{
    if (!zeq || !(zeq->debugLevel & STATISTICS_OVERLAY_BIT) || !font) return;
    Renderable placement;
    for (const StatisticsLine& l : statisticsLines(at)) {
        placement.position = l.position;
        placement.updateXform();
        font->render(placement, TextAlignFlags(4), l.text);
    }
    // The text above needs no connection; the graphs do, and they need the graphics object for the
    // screen height.
    if (!connection || !zeq->pZeqGraphics) return;
    // Half the height below zero is the lower edge: a height of 768 gives -384, and the graphs
    // then span -334 to -382.
    const float bottom = -float(zeq->pZeqGraphics->screenHeight) / 2.0f;
    const struct {
        NetStatsCounter counter;
        const char16_t* title;
    } graphs[] = {
        {&NetStats::bytesIn, u"bytes in"}, {&NetStats::bytesOut, u"bytes out"}, {&NetStats::resends, u"resends"}};
    float left = at.x;
    for (const auto& g : graphs) {
        // Each graph is 98 wide in a step of 100, which leaves a gap of 2: from at.x = -500 they
        // start at -500, -400 and -300.
        connection->drawStatsGraph(font, g.counter, left, bottom + 50.0f, left + 98.0f, bottom + 2.0f, g.title);
        left += 100.0f;
    }
}
