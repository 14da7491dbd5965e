#pragma once
// INetworkInstantiated: a component of a networked object's root that wants to hear when its
// copy is created on this client. Called once, after the object's NetworkView is filled (id,
// owner, creation data), on every client: the creator, the others and late joiners alike.

#include "services/rooms/protocol/Value.h"

namespace zephurra {

class INetworkInstantiated {
  public:
    virtual ~INetworkInstantiated() = default;
    virtual void OnNetworkInstantiate(const rooms::Value& data, bool isMine) = 0;
};

}  // namespace zephurra
