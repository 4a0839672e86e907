// Runtime class records: one static record per registered class (name, 32-bit class id, parent,
// factory), filled in by static initialisers before main runs. They let the engine test kinds,
// create objects named by a packet, a save or a level, and number classes compactly on the wire.
#pragma once

#include "engine/core/text/UString.h"

#include <cstdint>
#include <string_view>
#include <type_traits>

class RuntimeClassManager;

// The class id of a class registered under its own name: h = h * 33 + unit over the name's
// 16-bit units, modulo 2^32, from 0. "RPC" is 0x00016765, "Context" 0x30726545.
constexpr uint32_t classIdOf(std::u16string_view name)
{
    uint32_t h = 0;
    for (char16_t c : name)
        h = h * 33u + static_cast<uint32_t>(c);
    return h;
}

// The name of a class registered under a fixed id: "_" and the id's eight lower-case hex digits.
UString fixedClassIdName(uint32_t classId);

class ClassRecord
{
public:
    // Creates an object with its default constructor. The pointer is the object converted to
    // its root class (`RootType`), so that `create<T>` can convert it back safely.
    using Factory = void* (*)();

    // A class that names its own record as parent is a root (null `parent`). A null `name`
    // names the class from its fixed id. The record joins `manager`'s list, or the program's.
    // `sourceName` is the class's name in the code, which a fixed id's name does not show.
    ClassRecord(uint32_t classId, const UChar* name, ClassRecord* parent, Factory factory,
                RuntimeClassManager* manager = nullptr, const UChar* sourceName = nullptr);
    virtual ~ClassRecord();
    ClassRecord(const ClassRecord&) = delete;
    ClassRecord& operator=(const ClassRecord&) = delete;

    // True when `other` is this record or one of its ancestors.
    bool isKindOf(const ClassRecord* other) const;
    UString getName() const { return name; }
    // The name a person reads in logs: the class's name in the code, also for a class registered
    // under a fixed id (whose registry name is "_" and the id).
    UString getReadableName() const { return sourceName ? UString(sourceName) : name; }
    bool hasFactory() const { return factory != nullptr; }

    // A new object of this class seen as a `T`. Fatal when the class has no factory or does not
    // derive from `T`: callers handling outside input use `tryCreate` and reject on null.
    template <class T> T* create() const;
    template <class T> T* tryCreate() const;

    UString name;
    uint32_t classId;
    int32_t index = -1;
    Factory factory;
    ClassRecord* next = nullptr;
    ClassRecord* parent;
    const UChar* sourceName;

private:
    RuntimeClassManager* pManager;
    void* createChecked(const ClassRecord* base, bool bFatal) const;
};

// ---------------------------------------------------------------------------------------------
// Declaring and registering a class
//
// In the class body (header), pick one:
//     ZEQ_DECLARE_ROOT_CLASS(BasicLink)   // a root class: its record is its own parent
//     ZEQ_DECLARE_CLASS()                 // any class below a root
// Both declare `static ClassRecord* staticClass()` and `virtual ClassRecord* getClass() const`,
// and leave the class body in `public:`. A root also names itself `RootType`, which its
// descendants inherit; every class with a factory must have a root declared this way.
//
// In exactly one source file, at namespace scope (unqualified class names only), pick one:
//     ZEQ_REGISTER_CLASS(ZeqBase, BasicLink)                  // own name, with factory
//     ZEQ_REGISTER_CLASS_NO_FACTORY(Texture, ZeqBase)         // own name, never created by id
//     ZEQ_REGISTER_CLASS_ID(RPCZeqBaseAddChild, RPC, 0x02468b57)          // fixed id, "_02468b57"
//     ZEQ_REGISTER_CLASS_ID_NO_FACTORY(SomeAbstractThing, ZeqBase, 0x12345678)
// A root passes itself as parent: ZEQ_REGISTER_CLASS(BasicLink, BasicLink).
//
// Where a class id is quoted for a class, register it with the _ID form and that exact id, at its
// registration line and nowhere else: the names were changed after the ids were fixed, so the hash
// of the current name would be wrong. Classes used only by tests must never be registered in a
// source folder of the game; tests may register a few in their own sources.
// ---------------------------------------------------------------------------------------------

#define ZEQ_DECLARE_CLASS()                                                                                            \
public:                                                                                                                \
    static ClassRecord* staticClass();                                                                                 \
    virtual ClassRecord* getClass() const

#define ZEQ_DECLARE_ROOT_CLASS(Class)                                                                                  \
public:                                                                                                                \
    using RootType = Class;                                                                                            \
    static ClassRecord* staticClass();                                                                                 \
    virtual ClassRecord* getClass() const

#define ZEQ_REGISTER_CLASS_WITH(Class, Parent, id, name, factory)                                                      \
    namespace                                                                                                          \
    {                                                                                                                  \
    ClassRecord zeqClassRecord_##Class(id, name, Parent::staticClass(), factory, nullptr, u"" #Class);                 \
    }                                                                                                                  \
    ClassRecord* Class::staticClass()                                                                                  \
    {                                                                                                                  \
        return &zeqClassRecord_##Class;                                                                                \
    }                                                                                                                  \
    ClassRecord* Class::getClass() const                                                                               \
    {                                                                                                                  \
        return &zeqClassRecord_##Class;                                                                                \
    }                                                                                                                  \
    static_assert(true, "")

#define ZEQ_REGISTER_CLASS(Class, Parent)                                                                              \
    ZEQ_REGISTER_CLASS_WITH(Class, Parent, ::classIdOf(u"" #Class), u"" #Class, &::zeqCreateInstance<Class>)
#define ZEQ_REGISTER_CLASS_NO_FACTORY(Class, Parent)                                                                   \
    ZEQ_REGISTER_CLASS_WITH(Class, Parent, ::classIdOf(u"" #Class), u"" #Class, nullptr)
#define ZEQ_REGISTER_CLASS_ID(Class, Parent, id)                                                                       \
    ZEQ_REGISTER_CLASS_WITH(Class, Parent, id, nullptr, &::zeqCreateInstance<Class>)
#define ZEQ_REGISTER_CLASS_ID_NO_FACTORY(Class, Parent, id) ZEQ_REGISTER_CLASS_WITH(Class, Parent, id, nullptr, nullptr)

// ---------------------------------------------------------------------------------------------

template <class T, class = void> struct ZeqHasRootType : std::false_type {
};
template <class T> struct ZeqHasRootType<T, std::void_t<typename T::RootType>> : std::true_type {
};

template <class T> void* zeqCreateInstance()
{
    static_assert(ZeqHasRootType<T>::value, "a class with a factory needs a root declared with ZEQ_DECLARE_ROOT_CLASS");
    return static_cast<typename T::RootType*>(new T());
}

template <class T> T* ClassRecord::create() const
{
    static_assert(ZeqHasRootType<T>::value, "objects are created as a class below a declared root");
    return static_cast<T*>(static_cast<typename T::RootType*>(createChecked(T::staticClass(), true)));
}

template <class T> T* ClassRecord::tryCreate() const
{
    static_assert(ZeqHasRootType<T>::value, "objects are created as a class below a declared root");
    return static_cast<T*>(static_cast<typename T::RootType*>(createChecked(T::staticClass(), false)));
}
