// The game's global object and its start-up step before the loader.
#include "game/shell/Global.h"

#include "engine/core/Console.h"
#include "engine/core/ErrorManager.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/core/Zeq.h"
#include "game/shell/ContextManager.h"

Global* global = nullptr;

Global::Global() = default;

Global::~Global()
{
    delete contextManager;
    contextManager = nullptr;
}

void Global::initPreLoader()
{
    RuntimeClassManager* m = RuntimeClassManager::getInstance();
    m->sortClasses();
    ZEQ_ASSERT(!m->bBadClasses);
    if (zeq && !zeq->bRelease && zeq->pConsole) {
        for (size_t i = 0; i < m->classArray.size(); ++i) {
            const ClassRecord* record = m->classArray[i];
            zeq->pConsole->print(u"%d (%08x): %s", static_cast<int>(i), record->classId, record->name.c_str());
        }
    }
    contextManager = new ContextManager();
    createFirstScreens();
}
