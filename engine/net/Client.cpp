// The client role.
#include "engine/net/Client.h"

#include "engine/core/system/Log.h"
#include "engine/net/Server.h"

Client::Client(int32_t type, const UString& tag, double programVersion, const UString& name, double period)
    : NetRole(type, false, tag, programVersion, name, period)
{
}

Client::~Client()
{
    if (pLocalServer) pLocalServer->disconnectLocalClient(*this);
    ZEQ_LOG(u"CLIENT stop");
}

void Client::onMessage(Packet& data)
{
    NetRole::onMessage(data);
    if (bAwaitingInitialState) {
        postReplicateAll();
        bAwaitingInitialState = false;
    }
}
