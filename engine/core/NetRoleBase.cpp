// The current network role as the object model sees it.
#include "engine/core/NetRoleBase.h"

NetRoleBase* NetRoleBase::currentRole = nullptr;

NetRoleBase::~NetRoleBase()
{
    if (currentRole == this) currentRole = nullptr;
}
