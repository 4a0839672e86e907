// Runtime class records.
#include "engine/core/object/ClassRecord.h"

#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/system/ErrorManager.h"

// Links class records into their manager's list and follows parent pointers to test kinds. Each
// record joins at the head when constructed and is unlinked when destroyed; an object is created
// only if its class has a factory and descends from the requested base.
UString fixedClassIdName(uint32_t classId)
{
    return formatString(u"_%08x", classId);
}

// A root passes its own address as parent. Storing null instead is what ends the walk in
// `isKindOf`.
ClassRecord::ClassRecord(uint32_t id, const UChar* className, ClassRecord* parentRecord, Factory create,
                         RuntimeClassManager* manager, const UChar* readable)
    : name(className ? UString(className) : fixedClassIdName(id)), classId(id), factory(create),
      parent(parentRecord == this ? nullptr : parentRecord), sourceName(readable),
      pManager(manager ? manager : RuntimeClassManager::getInstance())
{
    next = pManager->firstRecord;
    pManager->firstRecord = this;
}

ClassRecord::~ClassRecord()
{
    pManager->unlink(this);
}

bool ClassRecord::isKindOf(const ClassRecord* other) const
{
    for (const ClassRecord* r = this; r; r = r->parent) {
        if (r == other) return true;
    }
    return false;
}

void* ClassRecord::createChecked(const ClassRecord* base, bool bFatal) const
{
    if (!factory || !isKindOf(base)) {
        if (bFatal) {
            ZEQ_ERROR(u"Class '%s' cannot be created as '%s'.", name.c_str(), base ? base->name.c_str() : u"?");
        }
        return nullptr;
    }
    return factory();
}
