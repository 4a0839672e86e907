// The registry of runtime classes: a list that the static class records join before main runs,
// and, once sorted, an array ordered by class name whose positions are the classes' indices on
// the wire. Two programs agree on indices only when they register the same set of classes.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/text/UString.h"

class ClassRecord;

class RuntimeClassManager
{
public:
    // The program's registry, created on first use and destroyed at exit.
    static RuntimeClassManager* getInstance();

    // A separate registry; tests use one to register classes without touching the program's.
    RuntimeClassManager() = default;
    RuntimeClassManager(const RuntimeClassManager&) = delete;
    RuntimeClassManager& operator=(const RuntimeClassManager&) = delete;

    // Fills `classArray` sorted by name and numbers the records; does nothing the second time.
    // Raises `bBadClasses` when two classes have the same name.
    void sortClasses();

    // Registry walks; null when nothing matches.
    ClassRecord* findClassId(uint32_t classId) const;
    ClassRecord* findClassName(const UString& name) const;
    // Null before sorting and for an index outside the array.
    ClassRecord* findClassIndex(int64_t index) const;
    int countRegistered() const;

    // Takes the classes whose code names are listed (null-terminated) out of the registry, before
    // it is sorted; returns how many went. For programs that register classes of their own beside
    // the game's (test programs): a role refuses more than `RPCCOUNT` - 1 classes, so such a program
    // makes room by withdrawing game classes it never creates. A withdrawn class cannot be created
    // by id or name. Fatal once the registry is sorted, as indices are then in use.
    int withdraw(const UChar* const* sourceNames);

    bool bBadClasses = false;
    std::vector<ClassRecord*> classArray;
    ClassRecord* firstRecord = nullptr;

private:
    friend class ClassRecord;
    void unlink(ClassRecord* record);
};
