// The registry of runtime classes.
#include "engine/core/object/RuntimeClassManager.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/core/system/ErrorManager.h"
#include "engine/core/system/Log.h"

// Searches and trims the linked list of class records and, on request, copies it into an array
// ordered by name. Lookups by id and by name walk the list, so they work before sorting;
// findClassIndex reads the array and answers null until then. withdraw has to run before
// sortClasses, which does its work once and stores each position in its record. unlink takes a
// record out of both.
RuntimeClassManager* RuntimeClassManager::getInstance()
{
    // Constructed by the first record's constructor, so it outlives every static record.
    static RuntimeClassManager instance;
    return &instance;
}

void RuntimeClassManager::sortClasses()
{
    if (!classArray.empty()) return;
    for (ClassRecord* r = firstRecord; r; r = r->next)
        classArray.push_back(r);

    // Selection sort as the registry has always done it: every pair is compared once, so two
    // equal names are always seen, and the order never depends on the registration order.
    const size_t n = classArray.size();
    // The names C, A, B become A, C, B after the first round and A, B, C after the second, giving
    // indices 0, 1 and 2. The bound is p + 1 < n because n - 1 would wrap around for an empty
    // registry.
    for (size_t p = 0; p + 1 < n; ++p) {
        size_t m = p;
        for (size_t i = p + 1; i < n; ++i) {
            int c = classArray[i]->name.compare(classArray[m]->name);
            if (c == 0) {
                bBadClasses = true;
                zeqLog(u"Class name '%s' is registered twice.", classArray[i]->name.c_str());
            } else if (c < 0) {
                m = i;
            }
        }
        std::swap(classArray[p], classArray[m]);
    }
    for (size_t i = 0; i < n; ++i)
        classArray[i]->index = static_cast<int32_t>(i);
}

ClassRecord* RuntimeClassManager::findClassId(uint32_t classId) const
{
    for (ClassRecord* r = firstRecord; r; r = r->next) {
        if (r->classId == classId) return r;
    }
    return nullptr;
}

ClassRecord* RuntimeClassManager::findClassName(const UString& name) const
{
    for (ClassRecord* r = firstRecord; r; r = r->next) {
        if (r->name == name) return r;
    }
    return nullptr;
}

ClassRecord* RuntimeClassManager::findClassIndex(int64_t index) const
{
    // The range is checked in signed 64 bits before the cast, so a negative index cannot turn into
    // a huge position.
    if (index < 0 || index >= static_cast<int64_t>(classArray.size())) return nullptr;
    return classArray[static_cast<size_t>(index)];
}

int RuntimeClassManager::countRegistered() const
{
    int count = 0;
    for (ClassRecord* r = firstRecord; r; r = r->next)
        ++count;
    return count;
}

int RuntimeClassManager::withdraw(const UChar* const* sourceNames)
{
    ZEQ_ASSERT_TEXT(classArray.empty(), "classArray.empty()");
    int count = 0;
    for (const UChar* const* n = sourceNames; n && *n; ++n) {
        const UString wanted(*n);
        // `link` points at the pointer leading to the record, so the first record needs no special
        // case: in A, B, C, withdrawing B makes A's next point at C.
        for (ClassRecord** link = &firstRecord; *link; link = &(*link)->next) {
            if ((*link)->sourceName && wanted == (*link)->sourceName) {
                *link = (*link)->next;
                ++count;
                break;
            }
        }
    }
    return count;
}

void RuntimeClassManager::unlink(ClassRecord* record)
{
    // Matches by address, so another record of the same name stays.
    for (ClassRecord** link = &firstRecord; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            break;
        }
    }
    for (auto it = classArray.begin(); it != classArray.end(); ++it) {
        if (*it == record) {
            classArray.erase(it);
            break;
        }
    }
}
