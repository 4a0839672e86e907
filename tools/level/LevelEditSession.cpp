// The level editor's program: the game's loop and loader, the file as the edited level, saving
// and the question on closing.
#include "tools/level/LevelEditSession.h"

#include "engine/core/files/ResourceManager.h"
#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"
#include "engine/core/system/ZeqServices.h"
#include "engine/input/ZeqInput.h"
#include "game/frontend/gui/ContextPopup.h"
#include "game/level/editor/EditorContext.h"
#include "game/level/model/EditorLevel.h"
#include "game/level/model/LevelFile.h"
#include "game/shell/ContextManager.h"
#include "game/shell/MessageLoop.h"
#include "game/shell/MyGlobal.h"
#include "platform/Headless.h"
#include "platform/InputScript.h"
#include "platform/MainWindow.h"
#include "tools/level/LevelText.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace leveledit
{

namespace
{

const char* const WINDOW_TITLE = "KZ5 level editor";
// Level files larger than this are refused.
constexpr std::streamoff MAX_FILE_SIZE = 64 << 20;
constexpr uint32_t LEVEL_CLEAR_COLOUR = 0xff000000u;

// The files the editor reads and writes, the level it shows and what was last saved.
class Session
{
public:
    explicit Session(std::string path_) : path(std::move(path_)) {}

    // Before the engine goes: the stand-ins are engine objects. The level itself belongs to the
    // screens.
    void close()
    {
        level = nullptr;
        graph.reset();
    }

    // Reads the file into the edited level and shows it; false (and the program quits with
    // status 1) when the file cannot be used.
    bool open();
    bool save();
    // The file's bytes of the level as it is now.
    std::vector<uint8_t> currentBytes();
    bool hasUnsavedChanges() { return level && graph && currentBytes() != savedBytes; }

    // Each frame, after the screens: F5, and the answer to the closing question.
    void tick();
    // The window asks to close: at once without unsaved changes, else after the question.
    bool mayClose();

    int status = 0;

private:
    void fail(const std::string& message);
    void collect(ZeqBase* object);

    std::string path;
    // Its resources hold the loaded ones by name and stand-ins for the names the file keeps that
    // are not loaded; its root is the level while the editor shows it.
    std::unique_ptr<leveltext::LevelGraph> graph = std::make_unique<leveltext::LevelGraph>();
    EditorLevel* level = nullptr;
    std::vector<uint8_t> savedBytes;
    int answer = -1;
    ObjectRef question;
    bool bQuitting = false;
};

// F5 and the closing question, ticked after the screens.
class SessionHook : public ZeqBase
{
public:
    explicit SessionHook(Session& s) : session(s) {}
    void tick(double, double) override { session.tick(); }

private:
    Session& session;
};

// The game's global object without the main menu and the start-up screens: its first screen is
// the edited level.
class EditorGlobal : public MyGlobal
{
public:
    explicit EditorGlobal(Session& s) : session(s) {}
    ~EditorGlobal() override
    {
        if (contextManager) contextManager->postHook = nullptr;
        delete hook;
        session.close();
    }
    void createFirstScreens() override
    {
        hook = new SessionHook(session);
        contextManager->postHook = hook;
        session.open();
    }
    bool showsStartUpScreens() const override { return false; }

private:
    Session& session;
    SessionHook* hook = nullptr;
};

bool readWhole(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > MAX_FILE_SIZE) return false;
    in.seekg(0);
    bytes.resize(static_cast<size_t>(size));
    if (size > 0) in.read(reinterpret_cast<char*>(bytes.data()), size);
    return static_cast<bool>(in);
}

void Session::fail(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    ZEQ_LOG(u"%s", utf8ToWide(message).c_str());
    status = 1;
    bQuitting = true;
    if (global && global->contextManager) global->contextManager->bQuit = true;
}

bool Session::open()
{
    std::vector<uint8_t> bytes;
    if (!readWhole(path, bytes)) {
        fail("cannot read " + path);
        return false;
    }
    // Names the game has loaded are those resources; the others get stand-ins, kept as names.
    if (ResourceManager* loaded = zeq ? zeq->pResourceManager : nullptr)
        for (const auto& [name, resource] : loaded->map)
            graph->resources.addResource(resource, name);
    leveltext::LevelPacket packet(graph->resources, bytes);
    UString reason;
    ZeqBase* root = LevelFile::readGraph(packet, reason);
    if (!root) {
        fail(path + ": " + wideToUtf8(reason));
        return false;
    }
    std::vector<ZeqBase*> objects = packet.getReadObjects();
    std::vector<UString> errors = LevelFile::check(root, objects);
    if (packet.offset() != static_cast<int32_t>(bytes.size()))
        errors.insert(errors.begin(), formatString(u"byte %d: data after the level's last object", packet.offset()));
    if (!errors.empty()) {
        fail(path + ": " + wideToUtf8(errors.front()));
        std::vector<ZeqBase*> tops;
        for (ZeqBase* object : objects)
            if (!object->parent) tops.push_back(object);
        for (ZeqBase* top : tops)
            delete top;
        return false;
    }
    level = static_cast<EditorLevel*>(root);
    EditorContext* added = nullptr;
    if (!level->editor) {
        added = new EditorContext;
        level->editor = level->addChild(added);
    }
    // The objects take their editing-view set-up (home lists, the editor camera) as they are
    // told they were read.
    EditorContext::setEditedLevel(level);
    packet.postReplicateAll();
    if (added) added->netPostReplicate();
    // What the writer makes of the level as read is what counts as saved.
    if (!added) savedBytes = currentBytes();

    level->bEscapeCloses = false;
    level->clearColour = LEVEL_CLEAR_COLOUR;
    global->contextManager->addChildContext(level);
    ZEQ_LOG(u"Editing %s.", utf8ToWide(path).c_str());
    return true;
}

void Session::collect(ZeqBase* object)
{
    graph->objects.push_back(object);
    for (ZeqBase* c = object->getFirstChild(); c; c = static_cast<ZeqBase*>(c->next))
        if (!c->bNoSerialize) collect(c);
}

std::vector<uint8_t> Session::currentBytes()
{
    graph->root = level;
    graph->objects.clear();
    collect(level);
    std::vector<uint8_t> bytes = leveltext::writeFile(*graph);
    graph->root = nullptr;
    graph->objects.clear();
    return bytes;
}

bool Session::save()
{
    if (!level || !graph) return false;
    const std::vector<uint8_t> bytes = currentBytes();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        ZEQ_LOG(u"Cannot write %s.", utf8ToWide(path).c_str());
        return false;
    }
    savedBytes = bytes;
    ZEQ_LOG(u"Saved %s.", utf8ToWide(path).c_str());
    return true;
}

void Session::tick()
{
    ZeqInput* input = zeq ? zeq->pZeqInput : nullptr;
    if (level && input && input->wasKeyPressed(DIK_F5)) save();
    if (!question.isSet() && answer == -1) return;
    // 0 Save, 1 Discard; Escape (-1 with the question gone) keeps editing.
    if (answer == 0 && !save()) {
        answer = -1;
        return;
    }
    if (answer == 0 || answer == 1) {
        bQuitting = true;
        global->contextManager->bQuit = true;
    }
    auto* popup = question.as<Context>();
    if (answer != -1 || !popup || popup->bDone) question.set(nullptr);
    answer = -1;
}

bool Session::mayClose()
{
    if (bQuitting || !global || !global->contextManager) return true;
    if (question.isSet()) return false;
    if (!hasUnsavedChanges()) return true;
    auto* popup = new ContextPopup();
    popup->text = utf8ToWide("Save the changes to " + path + "?");
    popup->okCaption = u"Save";
    popup->cancelCaption = u"Discard";
    popup->result = &answer;
    popup->bDeleteWhenDone = true;
    popup->buildLayout();
    answer = -1;
    question.set(popup);
    global->contextManager->addChildContext(popup);
    return false;
}

long readQuitAfterFrames()
{
    const char* text = std::getenv("KZ5_QUIT_AFTER_FRAMES");
    if (!text || !*text) return 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    return (end && *end == '\0' && n > 0) ? n : 0;
}

} // namespace

int run(const std::string& path)
{
    platform::applyHeadlessEnvironment();
    installCrashReporter();
    platform::InputScript script;
    const char* scriptPath = std::getenv("KZ5_INPUT_SCRIPT");
    const bool bHasScript = scriptPath && *scriptPath;
    if (bHasScript) {
        std::string error;
        if (!script.load(scriptPath, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    platform::MainWindow mainWindow;
    if (!mainWindow.create(WINDOW_TITLE, 50, 50, 100, 100)) {
        std::fprintf(stderr, "leveltool: could not create the main window: %s\n", mainWindow.lastError().c_str());
        return 1;
    }
    mainWindow.show();

    Session session(path);
    MessageLoop loop(mainWindow);
    loop.quitAfterFrames = readQuitAfterFrames();
    if (bHasScript) loop.inputScript = &script;
    loop.makeGlobal = [&session] { return new EditorGlobal(session); };
    loop.mayClose = [&session] { return session.mayClose(); };
    const int loopStatus = loop.run();
    return session.status != 0 ? session.status : loopStatus;
}

} // namespace leveledit
