// References in a packet: a class as its index (network) or its id (files), an object as its id,
// and ids that name nothing or an object of another class, which are damaged data.
#include "engine/core/stream/Packet.h"

#include "engine/core/object/ClassRecord.h"
#include "engine/core/object/NetRoleBase.h"
#include "engine/core/object/RuntimeClassManager.h"
#include "engine/core/object/ZeqBasePointer.h"

#include "support/TestSupport.h"

#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

Bytes referenceBytes(const Packet& p)
{
    return Bytes(p.data(), p.data() + p.getLength());
}

Packet referenceReader(const Bytes& bytes, int32_t flags = 0)
{
    return Packet(flags, bytes.data(), static_cast<int32_t>(bytes.size()));
}

// A role that knows objects by id and nothing more.
struct IdRole : NetRoleBase {
    IdRole() : NetRoleBase(false) { setCurrent(this); }
    ~IdRole() override { setCurrent(nullptr); }
    void registerObject(ZeqBase*, int32_t) override {}
    void unregisterObject(ZeqBase*) override {}
    ZeqBase* findObject(int32_t id) override { return lookupObject(id); }
    ZeqBase* lookupObject(int32_t id) const override
    {
        for (ZeqBase* o : objects)
            if (o->objectUID == id) return o;
        return nullptr;
    }
    void sendRPC(RPC&) override {}
    void netDeleteObject(ZeqBase*) override {}
    std::vector<ZeqBase*> objects;
};

TEST(PacketReferenceTest, ClassesTravelAsIndexOrId)
{
    RuntimeClassManager* registry = RuntimeClassManager::getInstance();
    registry->sortClasses();
    ClassRecord* record = ZeqBase::staticClass();
    ASSERT_GE(record->index, 0);

    Packet byIndex(0, 16), byId(PACKET_FILEFORM, 16);
    byIndex.doClassID(record);
    byId.doClassID(record);
    Bytes index;
    for (uint32_t i = static_cast<uint32_t>(record->index);; i >>= 7) {
        index.push_back(static_cast<uint8_t>((i & 0x7F) | (i >= 0x80 ? 0x80 : 0)));
        if (i < 0x80) break;
    }
    EXPECT_EQ(referenceBytes(byIndex), index);
    EXPECT_EQ(referenceBytes(byId), (Bytes{0x2B, 0x11, 0xB5, 0x03}));
    for (Packet* p : {&byIndex, &byId}) {
        p->rewindToRead();
        ClassRecord* back = nullptr;
        p->doClassID(back);
        EXPECT_EQ(back, record);
    }

    // Nothing registered under the index or id: null and the read error.
    Packet noIndex = referenceReader({0xFF, 0xFF, 0x03});
    Packet noId = referenceReader({0x78, 0x56, 0x34, 0x12}, PACKET_FILEFORM);
    for (Packet* p : {&noIndex, &noId}) {
        ClassRecord* back = record;
        p->doClassID(back);
        EXPECT_EQ(back, nullptr);
        EXPECT_TRUE(p->hasReadError());
    }
}

TEST(PacketReferenceTest, ObjectsTravelAsTheirIds)
{
    ZeqBase registered, zero, unregistered;
    IdRole role; // gone before the objects, which may then die without a role
    registered.objectUID = 300;
    zero.objectUID = 0;
    role.objects = {&registered};

    Packet p(PACKET_NETWORK, 16);
    ZeqBase *a = &registered, *b = &zero, *none = nullptr;
    EXPECT_TRUE(p.doPointer2(a));
    EXPECT_FALSE(p.doPointer2(b)); // id 0 reads back as null
    EXPECT_FALSE(p.doPointer2(none));
    EXPECT_EQ(referenceBytes(p), (Bytes{0xAC, 0x02, 0x00, 0x00}));
    ZeqBase* notRegistered = &unregistered;
    EXPECT_FATAL(p.doPointer2(notRegistered), "objectUID>=0");

    p.rewindToRead();
    ZeqBase *x = nullptr, *y = &zero;
    EXPECT_TRUE(p.doPointer2(x));
    EXPECT_FALSE(p.doPointer2(y));
    EXPECT_EQ(x, &registered);
    EXPECT_EQ(y, nullptr);

    // An id nobody holds is damaged data; so is a typed reference to an object of another class.
    Packet unknown = referenceReader({0x05});
    ZeqBase* missing = &zero;
    EXPECT_FALSE(unknown.doPointer2(missing));
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(unknown.hasReadError());

    Packet typed = referenceReader({0xAC, 0x02});
    ZeqBasePointer* wrong = nullptr;
    EXPECT_FALSE(typed.doPointer(wrong));
    EXPECT_TRUE(typed.hasReadError());
}

} // namespace
