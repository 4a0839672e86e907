// leveltool: prints a level file as text, writes text into a level file, and checks either.
//
//   leveltool print <file.lev>          the text, or the reasons the file cannot be shown (exit 1)
//   leveltool write <text> <file.lev>   the file, unless the text or the level has errors (exit 1)
//   leveltool check <file>              a level file, or a text when the name ends in ".txt":
//                                       warnings, then "OK: <n> objects, <r> rail nodes, <w> waves,
//                                       <t> triggers", or one line per error (exit 1)
//   leveltool edit <file.lev>           the level editor on the file (LevelEditSession.h)
//
// A file is taken only if our writer gives back its very bytes from what was read; otherwise the
// first differing byte is reported.
#include "engine/core/object/RuntimeClassManager.h"
#include "game/level/model/EditorCameraRailNode.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/EditorTriggerPoint.h"
#include "game/level/model/LevelFile.h"
#include "tools/level/LevelEditSession.h"
#include "tools/level/LevelText.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace leveltext;

namespace
{

// Files larger than this are not level files.
constexpr std::streamoff MAX_FILE_SIZE = 64 << 20;

bool readWhole(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > MAX_FILE_SIZE) {
        error = path + " is not a level file (size)";
        return false;
    }
    in.seekg(0);
    bytes.resize(static_cast<size_t>(size));
    if (size > 0) in.read(reinterpret_cast<char*>(bytes.data()), size);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Reads a level file and makes sure it comes back byte for byte; errors as lines.
bool loadFile(const std::string& path, LevelGraph& graph, std::vector<std::string>& errors)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readWhole(path, bytes, error)) {
        errors.push_back(error);
        return false;
    }
    if (!readFile(bytes, graph, error)) {
        errors.push_back(path + ": " + error);
        return false;
    }
    const int64_t at = firstDifference(bytes, writeFile(graph));
    if (at >= 0) {
        errors.push_back(path + ": byte " + std::to_string(at) + ": the file would not come back the same");
        return false;
    }
    return true;
}

// Text to a graph read back from its own bytes (so that objects are in the file's order).
bool loadText(const std::string& path, LevelGraph& graph, std::vector<uint8_t>& bytes, std::vector<std::string>& errors)
{
    std::vector<uint8_t> raw;
    std::string error;
    if (!readWhole(path, raw, error)) {
        errors.push_back(error);
        return false;
    }
    LevelGraph parsed;
    std::vector<std::string> lines;
    if (!parseText(std::string(raw.begin(), raw.end()), parsed, lines)) {
        for (const std::string& l : lines)
            errors.push_back(path + ":" + l.substr(5));
        return false;
    }
    bytes = writeFile(parsed);
    if (!readFile(bytes, graph, error)) {
        errors.push_back(path + ": " + error);
        return false;
    }
    return true;
}

std::vector<std::string> checkGraph(const std::string& path, LevelGraph& graph, std::vector<std::string>& warnings)
{
    std::vector<UString> w;
    std::vector<std::string> errors;
    for (const UString& e : LevelFile::check(graph.root, graph.objects, &w))
        errors.push_back(path + ": " + wideToUtf8(e));
    for (const UString& line : w)
        warnings.push_back(path + ": warning: " + wideToUtf8(line));
    return errors;
}

int report(FILE* to, const std::vector<std::string>& lines)
{
    for (const std::string& l : lines)
        std::fprintf(to, "%s\n", l.c_str());
    return lines.empty() ? 0 : 1;
}

int print(const std::string& path)
{
    LevelGraph graph;
    std::vector<std::string> errors;
    if (!loadFile(path, graph, errors)) return report(stderr, errors);
    std::string text, error;
    if (!printText(graph, text, error)) return report(stderr, {path + ": " + error});
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int write(const std::string& textPath, const std::string& filePath)
{
    LevelGraph graph;
    std::vector<uint8_t> bytes;
    std::vector<std::string> errors, warnings;
    if (!loadText(textPath, graph, bytes, errors)) return report(stderr, errors);
    errors = checkGraph(textPath, graph, warnings);
    report(stderr, warnings);
    if (!errors.empty()) return report(stderr, errors);
    std::ofstream out(filePath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return report(stderr, {"cannot write " + filePath});
    return 0;
}

int check(const std::string& path)
{
    LevelGraph graph;
    std::vector<uint8_t> bytes;
    std::vector<std::string> errors, warnings;
    const bool bRead = endsWith(path, ".txt") ? loadText(path, graph, bytes, errors) : loadFile(path, graph, errors);
    if (bRead) errors = checkGraph(path, graph, warnings);
    report(stdout, warnings);
    if (!errors.empty()) return report(stdout, errors);
    auto* level = static_cast<EditorLevel*>(graph.root);
    int32_t nodes = 0, waves = 0, triggers = 0;
    for (ZeqBase* c = level->cameraRailNodeList->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (auto* node = dynamic_cast<EditorCameraRailNode*>(c); node && !node->bDead) {
            ++nodes;
            if (node->nodeType == 2) ++waves;
        }
    for (ZeqBase* c = level->triggerList->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (dynamic_cast<EditorTriggerPoint*>(c)) ++triggers;
    std::printf("OK: %d objects, %d rail nodes, %d waves, %d triggers\n", static_cast<int>(graph.objects.size()), nodes,
                waves, triggers);
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: leveltool print <file.lev>\n"
                         "       leveltool write <text> <file.lev>\n"
                         "       leveltool check <file>\n"
                         "       leveltool edit <file.lev>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    RuntimeClassManager::getInstance()->sortClasses();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "print") return print(args[1]);
    if (args.size() == 3 && args[0] == "write") return write(args[1], args[2]);
    if (args.size() == 2 && args[0] == "check") return check(args[1]);
    if (args.size() == 2 && args[0] == "edit") return leveledit::run(args[1]);
    return usage();
}
