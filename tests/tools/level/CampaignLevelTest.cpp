// The campaign's level as the content build writes it: its bytes round-trip through the tool's
// text, it passes the tool's checks, and the campaign check adds what the game's play of the level
// needs: ten wave sections on the rail and a closing wave node, a hold before every section's node,
// triggers inside their sections, a boss that flies in only after its wave's title has gone,
// enough enemies in every section and a navigator for each whose
// holding commands all end, only resources the content manifest lists, and curves and hazards inside
// what the game accepts. The check fails on copies whose rail, triggers or navigation break those
// rules.
#include "engine/core/files/ResourceManager.h"
#include "engine/core/stream/ObjectPacket.h"
#include "engine/core/text/UString.h"
#include "engine/media/images/Quad.h"
#include "game/level/curves/EditorBezierOffsetter.h"
#include "game/level/curves/EditorBezierPath.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorTriggerPoint.h"
#include "game/level/model/LevelFile.h"
#include "game/level/placements/EditorEnemy.h"
#include "game/waves/Wave.h"
#include "tools/ToolRun.h"
#include "tools/content/ContentManifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace campaign_level_test
{

constexpr int SECTIONS = 10;
// The sections whose wave is a boss fight, and the boss placement each must hold.
const std::map<int, std::string> BOSS_SECTIONS = {{7, "EditorBossJellyfish"}, {9, "EditorBossCave"}};
constexpr int MIN_PRIMARY_ENEMIES = 20;
constexpr int MIN_TRIGGERS = 3;
constexpr float MIN_TRIGGER_PAST_NODE = 10.0f;
constexpr double MIN_LEAD_IN_SECONDS = 8.0;
constexpr float MIN_SPEED = 40.0f, MAX_SPEED = 100.0f;
constexpr float NORMAL_ZOOM = 1.0f, ARENA_ZOOM = 1.25f;
// The bosses that fly into view by themselves come up only once their wave's title has gone: at
// the section's fastest camera they are spawned at least this many seconds into it.
const std::map<std::string, double> ENTERING_BOSSES = {{"EditorBossJellyfish", Wave::MESSAGE_SECONDS}};
// The longest curve a tentacle grows along, and a thunder's.
constexpr float MAX_TENTACLE_CURVE = 16384.0f, MAX_THUNDER_CURVE = 36864.0f;

std::string sourceFile(const std::string& rel)
{
    const char* root = std::getenv("KZ5_TEST_SOURCE_DIR");
    return std::string(root ? root : "../..") + "/" + rel;
}

std::string narrow(const UString& s)
{
    return wideToUtf8(s.c_str());
}

std::string classOf(const ZeqBase* o)
{
    return o && o->getClass() ? narrow(o->getClass()->getReadableName()) : "?";
}

std::string format(const char* f, double a = 0, double b = 0, double c = 0, double d = 0)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, f, a, b, c, d);
    return buffer;
}

// One object line of the printed text: its class, its name and its fields as printed.
struct PrintedObject {
    std::string cls, name;
    std::map<std::string, std::string> fields;
    std::string field(const std::string& k) const
    {
        auto it = fields.find(k);
        return it == fields.end() ? "" : it->second;
    }
};

// The printed text's objects, in order. Quoted values keep their quotes.
std::vector<PrintedObject> parsePrinted(const std::string& text)
{
    std::vector<PrintedObject> objects;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.find_first_not_of(' ');
        if (at == std::string::npos || line[at] == '#' || line[at] == '.') continue;
        std::vector<std::string> words;
        std::string word;
        bool quoted = false;
        for (size_t i = at; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"' && (i == 0 || line[i - 1] != '\\')) quoted = !quoted;
            if (c == ' ' && !quoted) {
                if (!word.empty()) words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        if (!word.empty()) words.push_back(word);
        PrintedObject o;
        o.cls = words[0];
        for (size_t i = 1; i < words.size(); ++i) {
            const size_t eq = words[i].find('=');
            if (eq == std::string::npos)
                o.name = words[i];
            else
                o.fields[words[i].substr(0, eq)] = words[i].substr(eq + 1);
        }
        objects.push_back(o);
    }
    return objects;
}

// The resources a level names, as the game's loader would have them: a stand-in for every name
// the file asks for, each name kept.
class CampaignResources : public ResourceManager
{
public:
    ~CampaignResources() override
    {
        for (ZeqBase* r : owned)
            delete r;
    }
    ZeqBase* standIn(const UString& name)
    {
        if (ZeqBase* found = find(false, name)) return found;
        auto* quad = new Quad;
        owned.push_back(quad);
        addResource(quad, name);
        names.push_back(narrow(name));
        return quad;
    }
    std::vector<std::string> names;

private:
    std::vector<ZeqBase*> owned;
};

class CampaignPacket : public ObjectPacket
{
public:
    CampaignPacket(CampaignResources& r, const std::string& bytes)
        : ObjectPacket(PACKET_OBJECTS | PACKET_FILEFORM, bytes.data(), static_cast<int32_t>(bytes.size())), resources(r)
    {
        pResources = &resources;
        bFromFile = true;
    }
    ZeqBase* findUnknownResource(const UString& name) override { return resources.standIn(name); }

private:
    CampaignResources& resources;
};

// The game's reading of a level file (read, check, post-load) with the stand-in resources.
struct LoadedLevel {
    CampaignResources resources;
    std::unique_ptr<EditorLevel> level;
    std::string error;
    explicit LoadedLevel(const std::string& bytes)
    {
        CampaignPacket packet(resources, bytes);
        UString reason;
        ZeqBase* root = LevelFile::readGraph(packet, reason);
        if (!root) {
            error = narrow(reason);
            return;
        }
        const std::vector<ZeqBase*> objects = packet.getReadObjects();
        const std::vector<UString> errors = LevelFile::check(root, objects);
        if (!errors.empty()) {
            error = narrow(errors.front());
            for (auto it = objects.rbegin(); it != objects.rend(); ++it)
                delete *it;
            return;
        }
        packet.postReplicateAll();
        level.reset(static_cast<EditorLevel*>(root));
    }
};

struct Report {
    std::vector<std::string> errors;
    std::vector<std::string> lines;
    bool hasError(const std::string& part) const
    {
        for (const std::string& e : errors)
            if (e.find(part) != std::string::npos) return true;
        return false;
    }
    std::string text() const
    {
        std::string t;
        for (const std::string& l : lines)
            t += l + "\n";
        for (const std::string& e : errors)
            t += "error: " + e + "\n";
        return t;
    }
};

template <class T> std::vector<T*> liveChildren(ZeqBase* list)
{
    std::vector<T*> found;
    for (ZeqBase* c = list ? list->getFirstChild() : nullptr; c; c = static_cast<ZeqBase*>(c->next))
        if (auto* t = dynamic_cast<T*>(c); t && !t->bDead) found.push_back(t);
    return found;
}

// The enemies one spawn of the placement makes, by class, `times` over: a spawner's or group's
// instances in its place, a mixer as itself (it stands for one of its types).
void countSpawned(EditorEnemy* placement, int64_t times, std::map<std::string, int64_t>& byClass, int depth = 0)
{
    if (classOf(placement) == "EditorEnemyMixer") {
        byClass["EditorEnemyMixer"] += times;
        return;
    }
    bool contains = false;
    if (depth < 16)
        placement->forEachContained([&](const UChar*, EditorEnemy* inner, int64_t instances) {
            contains = true;
            if (inner) countSpawned(inner, times * instances, byClass, depth + 1);
        });
    if (!contains) byClass[classOf(placement)] += times;
}

bool isPrimary(const std::string& cls)
{
    return cls != "EditorPlainEnemy";
}

// The campaign check over a level file's bytes and its printed text.
Report checkCampaign(const std::string& bytes, const std::string& printed)
{
    Report report;
    LoadedLevel loaded(bytes);
    EditorLevel* level = loaded.level.get();
    if (!level) {
        report.errors.push_back("the file does not load: " + loaded.error);
        return report;
    }

    // ---- The rail ----
    const std::vector<EditorCameraRailNode*> nodes = liveChildren<EditorCameraRailNode>(level->cameraRailNodeList);
    std::vector<EditorCameraRailNode*> waveNodes;
    for (EditorCameraRailNode* n : nodes)
        if (n->nodeType == 2) waveNodes.push_back(n);
    std::string indices;
    for (EditorCameraRailNode* n : waveNodes)
        indices += (indices.empty() ? "" : " ") + std::to_string(n->waveIndex);
    report.lines.push_back(std::to_string(waveNodes.size()) + " type-2 nodes, wave indices " + indices);
    if (waveNodes.size() != SECTIONS + 1)
        report.errors.push_back(format("%.0f type-2 nodes: the rail needs one per section and a closing one (11)",
                                       static_cast<double>(waveNodes.size())));
    for (size_t i = 0; i < waveNodes.size(); ++i)
        if (waveNodes[i]->waveIndex != static_cast<int32_t>(i))
            report.errors.push_back(
                format("type-2 node %.0f has wave index %.0f", static_cast<double>(i), waveNodes[i]->waveIndex));
    if (nodes.empty() || nodes.back()->nodeType != 2 || nodes.back()->waveIndex != SECTIONS)
        report.errors.push_back("the last node is not the closing wave node (type 2, wave index 10): the last "
                                "section's wave would never end");

    // The lead-in: at least 8 s of travel before the first section's node.
    double leadIn = 0.0;
    for (EditorCameraRailNode* n : nodes) {
        if (n->nodeType == 2) break;
        if (n->nodeType != 0) report.errors.push_back(format("lead-in node %.0f holds", n->index));
        if (n->cameraSpeed > 0.0f) leadIn += n->lengthToNext / n->cameraSpeed;
    }
    report.lines.push_back(format("lead-in %.1f s", leadIn));
    if (leadIn < MIN_LEAD_IN_SECONDS)
        report.errors.push_back(format("the lead-in takes %.1f s, less than 8 s", leadIn));

    for (EditorCameraRailNode* n : nodes) {
        const int section = std::min(n->waveIndex, SECTIONS - 1);
        const float zoom = BOSS_SECTIONS.count(section) ? ARENA_ZOOM : NORMAL_ZOOM;
        if (n->cameraSpeed < MIN_SPEED || n->cameraSpeed > MAX_SPEED)
            report.errors.push_back(format("node %.0f: speed %.0f outside 40-100", n->index, n->cameraSpeed));
        if (n->directionOfTravel >= -9.0f) report.errors.push_back(format("node %.0f: a heading of its own", n->index));
        if (n->waveIndex >= 0 && n->cameraZoomFactor != zoom)
            report.errors.push_back(
                format("node %.0f: zoom %.2f where %.2f belongs", n->index, n->cameraZoomFactor, zoom));
    }

    // The node before each next section's node holds, and where each section's triggers must lie.
    std::vector<float> sectionStart(SECTIONS, -1.0f), sectionHold(SECTIONS, -1.0f);
    for (int k = 0; k < SECTIONS && k < static_cast<int>(waveNodes.size()); ++k) {
        sectionStart[k] = waveNodes[k]->distanceFromStart;
        if (k + 1 >= static_cast<int>(waveNodes.size())) break;
        EditorCameraRailNode* before = nodes[waveNodes[k + 1]->index - 1];
        if (before->nodeType == 0) {
            report.errors.push_back(
                format("no hold before section %.0f's node: node %.0f is plain", k + 1, before->index));
        } else {
            report.lines.push_back(
                format("section %.0f: hold at node %.0f (%.0f)", k, before->index, before->distanceFromStart));
        }
        sectionHold[k] = before == waveNodes[k] ? waveNodes[k + 1]->distanceFromStart : before->distanceFromStart;
    }

    // ---- The triggers and what they spawn ----
    std::vector<int> triggers(SECTIONS, 0);
    std::vector<std::map<std::string, int64_t>> spawned(SECTIONS);
    for (EditorTriggerPoint* t : liveChildren<EditorTriggerPoint>(level->triggerList)) {
        const float at = t->railActivationLength;
        int k = -1;
        for (int s = 0; s < SECTIONS; ++s)
            if (sectionStart[s] >= 0.0f && at >= sectionStart[s]) k = s;
        if (k < 0) {
            report.errors.push_back(
                format("trigger @%.0f at %.0f lies before section 0's node", t->editorObjectUID, at));
            continue;
        }
        if (sectionHold[k] < 0.0f) {
            report.errors.push_back(format("trigger @%.0f at %.0f lies in section %.0f, which no wave node ends",
                                           t->editorObjectUID, at, k));
            continue;
        }
        if (at < sectionStart[k] + MIN_TRIGGER_PAST_NODE)
            report.errors.push_back(
                format("trigger @%.0f at %.0f lies less than 10 units past section %.0f's node (%.0f)",
                       t->editorObjectUID, at, k, sectionStart[k]));
        if (at >= sectionHold[k]) {
            const std::string next = k + 1 < SECTIONS ? format(", before section %.0f's node", k + 1) : "";
            report.errors.push_back(format("trigger @%.0f at %.0f lies past section %.0f's hold node (%.0f)",
                                           t->editorObjectUID, at, k, sectionHold[k]) +
                                    next);
            continue;
        }
        ++triggers[k];
        for (const ObjectRef& slot : t->pSpawned)
            if (auto* placement = dynamic_cast<EditorEnemy*>(slot.as<A99Object>())) {
                countSpawned(placement, 1, spawned[k]);
                auto entering = ENTERING_BOSSES.find(classOf(placement));
                if (entering == ENTERING_BOSSES.end()) continue;
                float fastest = 0.0f;
                for (EditorCameraRailNode* n : nodes)
                    if (n->distanceFromStart >= sectionStart[k] && n->distanceFromStart <= at)
                        fastest = std::max(fastest, n->cameraSpeed);
                const double seconds = fastest > 0.0f ? double(at - sectionStart[k]) / double(fastest) : 0.0;
                report.lines.push_back(format("section %.0f: ", k) + entering->first +
                                       format(" comes up %.1f s into the wave", seconds));
                if (seconds < entering->second)
                    report.errors.push_back(format("section %.0f: ", k) + entering->first +
                                            format(" comes up %.1f s into its wave, under the wave's title (%.1f s)",
                                                   seconds, entering->second));
            }
    }
    for (int k = 0; k < SECTIONS; ++k) {
        int64_t primary = 0;
        std::string classes;
        for (const auto& [cls, n] : spawned[k]) {
            classes += " " + cls + " " + std::to_string(n);
            if (isPrimary(cls)) primary += n;
        }
        report.lines.push_back(
            format("section %.0f: %.0f triggers, %.0f primary enemies:", k, triggers[k], static_cast<double>(primary)) +
            classes);
        if (triggers[k] < MIN_TRIGGERS)
            report.errors.push_back(format("section %.0f has %.0f triggers, fewer than 3", k, triggers[k]));
        auto boss = BOSS_SECTIONS.find(k);
        if (boss != BOSS_SECTIONS.end()) {
            if (!spawned[k].count(boss->second))
                report.errors.push_back(format("section %.0f spawns no ", k) + boss->second);
        } else if (primary < MIN_PRIMARY_ENEMIES) {
            report.errors.push_back(
                format("section %.0f spawns %.0f primary enemies, fewer than 20", k, static_cast<double>(primary)));
        }
    }

    // ---- Placements, curves and resources ----
    const std::vector<EditorEnemy*> placements = liveChildren<EditorEnemy>(level->miscList);
    for (EditorEnemy* e : placements) {
        // A thunder follows its own curve: its spawn never asks for a navigator.
        if (!e->canSpawn() || !e->advancesSpawnSequence || !e->usesNavigator() || e->navigator()) continue;
        const bool partial = std::any_of(placements.begin(), placements.end(),
                                         [&](EditorEnemy* other) { return other->spawnsPartially(e); });
        if (!partial)
            report.errors.push_back(format("@%.0f (", e->editorObjectUID) + classOf(e) +
                                    ") has no navigator: its enemy would wait off screen");
    }
    std::map<int32_t, float> curveLength;
    for (EditorBezierPath* path : liveChildren<EditorBezierPath>(level->bezierList)) {
        curveLength[path->editorObjectUID] = path->totalLength;
        if (dynamic_cast<EditorBezierOffsetter*>(path)) continue; // its curves are its two paths
        if (!(path->totalLength > 0.0f) || path->totalLength > MAX_TENTACLE_CURVE)
            report.errors.push_back(
                format("curve @%.0f: length %.0f outside 0-16384", path->editorObjectUID, path->totalLength));
    }

    const std::vector<PrintedObject> objects = parsePrinted(printed);
    std::set<std::string> manifest;
    for (const contentmanifest::Line& line : contentmanifest::read())
        manifest.insert(line.name);
    std::map<std::string, const PrintedObject*> byName;
    for (const PrintedObject& o : objects)
        byName["@" + o.name] = &o;
    auto number = [](const std::string& v, float fallback) {
        return v.empty() ? fallback : std::strtof(v.c_str(), nullptr);
    };
    for (const std::string& name : loaded.resources.names)
        if (!manifest.count(name.substr(0, name.find(':'))))
            report.errors.push_back("the resource " + name + " is not in the content manifest");
    for (const PrintedObject& o : objects) {
        // Hazards: a tentacle's thickness and speeds above 0 and its curve at most 16384 units; a
        // thunder's curve at most 36864.
        if (o.cls == "EditorTentacle") {
            for (const char* k : {"overallScaling", "movementSpeed"})
                if (!(number(o.field(k), 1.0f) > 0.0f))
                    report.errors.push_back("tentacle " + o.name + ": " + k + " not above 0");
            const std::string curve = o.field("pBezier");
            if (curve.size() > 1 && curveLength[std::atoi(curve.c_str() + 1)] > MAX_TENTACLE_CURVE)
                report.errors.push_back("tentacle " + o.name + ": its curve is longer than 16384");
        }
        if (o.cls == "EditorThunder")
            for (const auto& [key, value] : o.fields)
                if (value.rfind("@", 0) == 0 && curveLength.count(std::atoi(value.c_str() + 1)) &&
                    curveLength[std::atoi(value.c_str() + 1)] > MAX_THUNDER_CURVE)
                    report.errors.push_back("thunder " + o.name + ": its curve is longer than 36864");
        // A command that only holds its enemy (fires, stands on a spot of the screen or the level, or
        // keeps to a grid knot) ends only after a duration: without one the enemy never flies on
        // to the navigator's end, and its section's wave waits for it until the autoplay limit.
        if (o.cls == "EditorNavigator")
            for (const auto& [k, v] : o.fields) {
                auto command = byName.find(v);
                if (k.rfind("pCommand", 0) != 0 || k == "pCommand9" || command == byName.end()) continue;
                const std::string& kind = command->second->cls;
                const bool holds = kind == "EditorNavAttack" || kind == "EditorNavOrient" ||
                                   kind == "EditorNavSetPosition" || kind == "EditorNavCameraRelative" ||
                                   kind == "EditorNavGlueToGrid";
                if (holds && !(number(command->second->field("duration"), -1.0f) >= 0.0f))
                    report.errors.push_back("navigator @" + o.name + ": " + v + " (" + kind +
                                            ") has no duration: its enemies would never leave");
            }
        // A glue-to-grid command walked in reverse writes the knot's sequence back into the spawn
        // sequence, which a spawner group steps on from: its instances would restart the walk.
        if (o.cls == "EditorNavGlueToGrid" && o.field("bSpawnInReverse") == "true") {
            const std::string command = "@" + o.name;
            for (const PrintedObject& nav : objects) {
                bool names = false;
                for (const auto& [k, v] : nav.fields)
                    if (k.rfind("pCommand", 0) == 0 && v == command) names = true;
                if (nav.cls != "EditorNavigator" || !names) continue;
                for (const PrintedObject& placement : objects) {
                    if (placement.field("pNavigator") != "@" + nav.name) continue;
                    for (const PrintedObject& group : objects)
                        for (const auto& [k, v] : group.fields)
                            if ((k == "pContainedEnemy" || k.rfind("pMember", 0) == 0) && v == "@" + placement.name)
                                report.errors.push_back("reversed glue-to-grid " + command + " under spawner group @" +
                                                        group.name);
                }
            }
        }
    }
    report.lines.push_back(std::to_string(loaded.resources.names.size()) + " resource names");
    return report;
}

struct CampaignLevelTest : ::testing::Test {
    CampaignLevelTest()
    {
        dir = testsupport::makeTempDir(std::string("campaign-") +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    toolrun::Result tool(std::vector<std::string> args) { return toolrun::run(dir, "leveltool", std::move(args)); }
    // The level of a text, written and printed by the tool, checked.
    Report checkText(const std::string& text)
    {
        testsupport::writeBytes(dir + "/copy.txt", text);
        toolrun::Result written = tool({"write", dir + "/copy.txt", dir + "/copy.lev"});
        EXPECT_EQ(written.status, 0) << written.err;
        toolrun::Result printed = tool({"print", dir + "/copy.lev"});
        EXPECT_EQ(printed.status, 0) << printed.err;
        return checkCampaign(testsupport::readBytes(dir + "/copy.lev"), printed.out);
    }
    std::string dir;
};

TEST_F(CampaignLevelTest, TheBuiltLevelRoundTripsAndPassesTheCampaignCheck)
{
    const std::string text = sourceFile("tools/level/levels/editorstate.txt");
    const std::string built = contentmanifest::binaryDir() + "/content/KZ5.dat.levels/levels/editorstate.lev";
    const std::string bytes = testsupport::readBytes(built);
    ASSERT_GE(bytes.size(), 5u) << built;
    EXPECT_EQ(bytes.substr(0, 5), std::string("\x01\x1f\x76\x01\xcb", 5));
    // The content build's file is the text's, and its print writes the same bytes again.
    ASSERT_EQ(tool({"write", text, dir + "/fresh.lev"}).status, 0);
    EXPECT_EQ(testsupport::readBytes(dir + "/fresh.lev"), bytes);
    toolrun::Result printed = tool({"print", built});
    ASSERT_EQ(printed.status, 0) << printed.err;
    testsupport::writeBytes(dir + "/printed.txt", printed.out);
    ASSERT_EQ(tool({"write", dir + "/printed.txt", dir + "/again.lev"}).status, 0);
    EXPECT_EQ(testsupport::readBytes(dir + "/again.lev"), bytes);

    toolrun::Result checked = tool({"check", built});
    EXPECT_EQ(checked.status, 0) << checked.out;
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(checked.out, m, std::regex("OK: \\d+ objects, \\d+ rail nodes, 11 waves, (\\d+) triggers")))
        << checked.out;
    EXPECT_GE(std::stoi(m[1].str()), 30);
    EXPECT_EQ(checked.out.find("warning"), std::string::npos) << checked.out;

    const Report report = checkCampaign(bytes, printed.out);
    EXPECT_TRUE(report.errors.empty()) << report.text();
    EXPECT_NE(report.text().find("11 type-2 nodes, wave indices 0 1 2 3 4 5 6 7 8 9 10"), std::string::npos)
        << report.text();
    for (int k = 0; k < SECTIONS; ++k)
        EXPECT_NE(report.text().find(format("section %.0f: hold at node", k)), std::string::npos) << k;
    std::cout << report.text();
}

TEST_F(CampaignLevelTest, TheCheckFailsWithoutTheClosingNodeOrWithATriggerBeforeItsSection)
{
    const std::string text = testsupport::readBytes(sourceFile("tools/level/levels/editorstate.txt"));
    const Report original = checkText(text);
    ASSERT_TRUE(original.errors.empty()) << original.text();
    LoadedLevel loaded(testsupport::readBytes(dir + "/copy.lev"));
    EditorLevel* level = loaded.level.get();
    ASSERT_TRUE(level) << loaded.error;

    // Without the closing node.
    const size_t lastNode = text.rfind("    EditorCameraRailNode ");
    ASSERT_NE(lastNode, std::string::npos);
    const size_t lineEnd = text.find('\n', lastNode);
    const Report withoutLast = checkText(text.substr(0, lastNode) + text.substr(lineEnd + 1));
    EXPECT_TRUE(withoutLast.hasError("10 type-2 nodes")) << withoutLast.text();
    EXPECT_TRUE(withoutLast.hasError("the last node is not the closing wave node")) << withoutLast.text();

    // A trigger of section 3 moved 20 units before its section's node.
    const float node3 = level->findWaveStartNode(3)->distanceFromStart;
    EditorTriggerPoint* moved = nullptr;
    for (EditorTriggerPoint* t : liveChildren<EditorTriggerPoint>(level->triggerList))
        if (!moved && t->railActivationLength > node3) moved = t;
    ASSERT_NE(moved, nullptr);
    const std::regex line("(EditorTriggerPoint " + std::to_string(moved->editorObjectUID) +
                          " [^\\n]*railActivationLength=)[0-9.]+");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(text, found, line));
    const std::string early = text.substr(0, static_cast<size_t>(found.position(0))) + found[1].str() +
                              format("%.0f", node3 - 20.0f) + found.suffix().str();
    ASSERT_NE(early, text);
    const Report before = checkText(early);
    EXPECT_TRUE(before.hasError(
        format("trigger @%.0f at %.0f lies past section 2's hold node", moved->editorObjectUID, node3 - 20.0f)))
        << before.text();
    EXPECT_TRUE(before.hasError("before section 3's node")) << before.text();

    // An attack on the way that never ends.
    const std::regex attack("(EditorNavAttack ([0-9]+)[^\\n]*) duration=[0-9.]+");
    ASSERT_TRUE(std::regex_search(text, found, attack));
    const std::string endless =
        text.substr(0, static_cast<size_t>(found.position(0))) + found[1].str() + found.suffix().str();
    const Report holding = checkText(endless);
    EXPECT_TRUE(holding.hasError("@" + found[2].str() + " (EditorNavAttack) has no duration")) << holding.text();
}

TEST_F(CampaignLevelTest, TheCheckFailsWhenTheJellyfishBossComesUpUnderTheWavesTitle)
{
    const std::string text = testsupport::readBytes(sourceFile("tools/level/levels/editorstate.txt"));
    const Report original = checkText(text);
    ASSERT_TRUE(original.errors.empty()) << original.text();
    LoadedLevel loaded(testsupport::readBytes(dir + "/copy.lev"));
    ASSERT_TRUE(loaded.level) << loaded.error;
    // The boss's trigger 40 units past its section's node: a second into the wave at 40 units a
    // second.
    const float node7 = loaded.level->findWaveStartNode(7)->distanceFromStart;
    const std::regex boss("(EditorTriggerPoint [0-9]+ [^\\n]*railActivationLength=)[0-9.]+( pSpawned0=@18002)");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(text, found, boss));
    const std::string early = text.substr(0, static_cast<size_t>(found.position(0))) + found[1].str() +
                              format("%.0f", node7 + 40.0f) + found[2].str() + found.suffix().str();
    const Report under = checkText(early);
    EXPECT_TRUE(under.hasError("section 7: EditorBossJellyfish comes up 1.0 s into its wave")) << under.text();
}

} // namespace campaign_level_test
