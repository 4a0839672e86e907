// The formation log.
#include "game/waves/FormationLog.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/ZeqBase.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/navigation/PathRunner.h"

#include <map>
#include <set>

namespace FormationLog
{

namespace
{

// Walks the object trees below the given layers, tallies enemies and path runners by readable
// class name and turns the tally into one line of text. count hands each layer's children to one
// Counter, whose visit recurses into children and into what an enemy holds. The seen set is shared
// by all layers, so an object reached by two ways counts once.
struct Counter {
    std::map<std::string, int32_t> byClass;
    std::set<const ZeqBase*> seen;

    void visit(ZeqBase* object)
    {
        // A dead-marked object is leaving with its parent's next pass: no part of the formation.
        if (!object || object->bDead || !seen.insert(object).second) return;
        auto* enemy = dynamic_cast<Enemy*>(object);
        // Other objects add no count, but their children are still searched.
        if (enemy || dynamic_cast<PathRunner*>(object)) ++byClass[wideToUtf8(object->getClass()->getReadableName())];
        for (ZeqBase* child = object->getFirstChild(); child; child = static_cast<ZeqBase*>(child->next))
            visit(child);
        if (enemy) enemy->forEachHeldObject([this](ZeqBase* held) { visit(held); });
    }
};

} // namespace

std::vector<ClassCount> count(std::initializer_list<ZeqBase*> layers)
{
    Counter counter;
    for (ZeqBase* layer : layers) {
        if (!layer) continue;
        // The layer is marked as seen without being counted, so a later path back to it stops
        // there.
        counter.seen.insert(layer);
        for (ZeqBase* child = layer->getFirstChild(); child; child = static_cast<ZeqBase*>(child->next))
            counter.visit(child);
    }
    // std::map orders std::string keys by their bytes.
    std::vector<ClassCount> rows;
    for (const auto& [name, n] : counter.byClass)
        rows.push_back(ClassCount{name, n});
    return rows;
}

std::string line(int32_t globalWave, const std::string& waveClass, const std::vector<ClassCount>& counts)
{
    int32_t total = 0;
    std::string list;
    for (const ClassCount& row : counts) {
        total += row.count;
        list += (list.empty() ? "" : ", ") + std::to_string(row.count) + " " + row.className;
    }
    // Without rows, wave 4 of class X gives "Wave 4 (X): 0 objects:" with no space at the end.
    return "Wave " + std::to_string(globalWave) + " (" + waveClass + "): " + std::to_string(total) +
           " objects:" + (list.empty() ? "" : " " + list);
}

} // namespace FormationLog
