// The game's global object and its start-up step before the loader.
#include "game/shell/Global.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/files/ResourceManager.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/system/AppIdentity.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/media/images/Skin.h"
#include "engine/media/images/Texture.h"
#include "engine/runtime/Console.h"
#include "engine/runtime/Zeq.h"
#include "game/shell/ContextManager.h"

Global* global = nullptr;

Global::Global() = default;

Global::~Global()
{
    delete contextManager;
    contextManager = nullptr;
    delete resourceHolder;
    resourceHolder = nullptr;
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
    resourceHolder = new ZeqBase();
    if (zeq && zeq->pFileManager) {
        zeq->pFileManager->useWad(getProgramFolder() + getGameName() + u".dat");
        addTextureResource(Texture::createFromFile(u"gfx/gui/game/progressbar.tga", Texture::HALVE_TO_FIT),
                           u"gui-game-progressBar");
        addTextureResource(Texture::createFromFile(u"gfx/gui/game/mousepointer.tga", 0), u"mousePointer");
    }
    contextManager = new ContextManager();
    createFirstScreens();
}

void Global::addTextureResource(Texture* texture, const UString& name)
{
    resourceHolder->addChild(texture);
    zeq->pResourceManager->addResource(texture, name);
    for (size_t i = 0; i < texture->skins.size(); ++i)
        zeq->pResourceManager->addResource(texture->skins[i], formatString(u"%s:%d", name.c_str(), int(i)));
}
