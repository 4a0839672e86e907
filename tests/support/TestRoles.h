// Network roles for the tests. NullRole only has a side: it registers, finds, sends and deletes
// nothing. MapRole keeps the objects registered with it in a small map under the ids it is
// given, finds them there, sends nothing, deletes at once, and is the current role from the
// moment it is made.
#pragma once

#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/ZeqBase.h"

#include <map>

namespace testsupport
{

struct NullRole : NetRoleBase {
    explicit NullRole(bool isServerRole = true) : NetRoleBase(isServerRole) {}
    void registerObject(ZeqBase*, int32_t) override {}
    void unregisterObject(ZeqBase*) override {}
    ZeqBase* findObject(int32_t) override { return nullptr; }
    ZeqBase* lookupObject(int32_t) const override { return nullptr; }
    void sendRPC(RPC&) override {}
    void netDeleteObject(ZeqBase*) override {}
};

struct MapRole : NetRoleBase {
    explicit MapRole(bool isServerRole) : NetRoleBase(isServerRole) { setCurrent(this); }
    void registerObject(ZeqBase* o, int32_t id) override
    {
        o->objectUID = id;
        objects[id] = o;
    }
    void unregisterObject(ZeqBase* o) override
    {
        objects.erase(o->objectUID);
        o->objectUID = -1;
    }
    ZeqBase* findObject(int32_t id) override { return lookupObject(id); }
    ZeqBase* lookupObject(int32_t id) const override
    {
        auto it = objects.find(id);
        return it == objects.end() ? nullptr : it->second;
    }
    void sendRPC(RPC&) override {}
    void netDeleteObject(ZeqBase* o) override
    {
        unregisterObject(o);
        delete o;
    }
    std::map<int32_t, ZeqBase*> objects;
};

} // namespace testsupport
