// The room protocol, declared once. Included several times by Messages.h and
// Messages.cpp with different meanings of the three macros, which generate the
// message structs, their encoders and their range-checked decoders. Hence no
// include guard.
//
// ROOMS_MESSAGE(Name, id, channel, direction): channel 0 is reliable and ordered,
//   channel 1 unreliable and sequenced; direction says who may send it.
// ROOMS_FIELD(type, name, min, max): for Int the allowed value range, for Str the
//   allowed length in bytes, for Props/Ints/Strs/PropsList the allowed entry count;
//   ignored for Bool, Any, V3 and Q (vectors must be finite).
// ROOMS_END closes a message.

ROOMS_MESSAGE(Connect, 1, 0, ToServer)
ROOMS_FIELD(Int, protocolVersion, 0, 65535)
ROOMS_FIELD(Str, appVersion, 1, 32)
ROOMS_FIELD(Str, playerId, 1, 64)
ROOMS_FIELD(Str, token, 0, 4096)
ROOMS_END

ROOMS_MESSAGE(Connected, 2, 0, ToClient)
ROOMS_FIELD(Str, region, 0, 64)
ROOMS_FIELD(Str, playerId, 1, 64)
ROOMS_FIELD(Int, serverTimeMs, 0, kMaxInt)
ROOMS_END

ROOMS_MESSAGE(Refused, 3, 0, ToClient)
ROOMS_FIELD(Int, code, 0, 1000)
ROOMS_FIELD(Str, reason, 0, 256)
ROOMS_END

ROOMS_MESSAGE(Ping, 4, 0, ToServer)
ROOMS_FIELD(Int, clientTimeMs, kMinInt, kMaxInt)
ROOMS_END

ROOMS_MESSAGE(Pong, 5, 0, ToClient)
ROOMS_FIELD(Int, clientTimeMs, kMinInt, kMaxInt)
ROOMS_FIELD(Int, serverTimeMs, 0, kMaxInt)
ROOMS_END

ROOMS_MESSAGE(GetStats, 6, 0, ToServer)
ROOMS_END

ROOMS_MESSAGE(Stats, 7, 0, ToClient)
ROOMS_FIELD(Int, rooms, 0, kMaxInt)
ROOMS_FIELD(Int, players, 0, kMaxInt)
ROOMS_FIELD(Int, playersInRooms, 0, kMaxInt)
ROOMS_FIELD(Int, playersOnMaster, 0, kMaxInt)
ROOMS_END

ROOMS_MESSAGE(GetRegions, 8, 0, ToServer)
ROOMS_END

ROOMS_MESSAGE(Regions, 9, 0, ToClient)
ROOMS_FIELD(Strs, names, 0, 64)
ROOMS_FIELD(Strs, addresses, 0, 64)
ROOMS_END

ROOMS_MESSAGE(CreateRoom, 10, 0, ToServer)
ROOMS_FIELD(Str, name, 0, 64)
ROOMS_FIELD(Bool, joinIfExists, 0, 0)
ROOMS_FIELD(Int, maxPlayers, 0, 255)
ROOMS_FIELD(Bool, visible, 0, 0)
ROOMS_FIELD(Bool, open, 0, 0)
ROOMS_FIELD(Int, playerTtlMs, 0, 86400000)
ROOMS_FIELD(Int, emptyRoomTtlMs, 0, 86400000)
ROOMS_FIELD(Props, properties, 0, 256)
ROOMS_FIELD(Strs, lobbyKeys, 0, 32)
ROOMS_FIELD(Str, lobby, 0, 64)
ROOMS_END

ROOMS_MESSAGE(JoinRoom, 11, 0, ToServer)
ROOMS_FIELD(Str, name, 1, 64)
ROOMS_END

ROOMS_MESSAGE(JoinRandom, 12, 0, ToServer)
ROOMS_FIELD(Str, lobby, 0, 64)
ROOMS_FIELD(Str, filter, 0, 1024)
ROOMS_FIELD(Int, expectedMaxPlayers, 0, 255)
ROOMS_END

ROOMS_MESSAGE(LeaveRoom, 13, 0, ToServer)
ROOMS_END

ROOMS_MESSAGE(JoinedRoom, 14, 0, ToClient)
ROOMS_FIELD(Int, operation, 0, 255)
ROOMS_FIELD(Bool, created, 0, 0)
ROOMS_FIELD(Str, name, 1, 64)
ROOMS_FIELD(Str, lobby, 0, 64)
ROOMS_FIELD(Int, actor, 1, kMaxInt)
ROOMS_FIELD(Int, master, 1, kMaxInt)
ROOMS_FIELD(Int, maxPlayers, 0, 255)
ROOMS_FIELD(Bool, visible, 0, 0)
ROOMS_FIELD(Bool, open, 0, 0)
ROOMS_FIELD(Props, properties, 0, 256)
ROOMS_FIELD(Strs, lobbyKeys, 0, 32)
ROOMS_FIELD(Ints, actors, 1, 255)
ROOMS_FIELD(Strs, playerIds, 1, 255)
ROOMS_FIELD(PropsList, playerProperties, 1, 255)
ROOMS_END

ROOMS_MESSAGE(OperationFailed, 15, 0, ToClient)
ROOMS_FIELD(Int, operation, 0, 255)
ROOMS_FIELD(Int, code, 0, 1000)
ROOMS_FIELD(Str, reason, 0, 256)
ROOMS_END

ROOMS_MESSAGE(LeftRoom, 16, 0, ToClient)
ROOMS_FIELD(Int, code, 0, 1000)
ROOMS_END

ROOMS_MESSAGE(PlayerEntered, 17, 0, ToClient)
ROOMS_FIELD(Int, actor, 1, kMaxInt)
ROOMS_FIELD(Str, playerId, 1, 64)
ROOMS_FIELD(Props, properties, 0, 256)
ROOMS_END

ROOMS_MESSAGE(PlayerLeft, 18, 0, ToClient)
ROOMS_FIELD(Int, actor, 1, kMaxInt)
ROOMS_END

ROOMS_MESSAGE(SetRoomProperties, 19, 0, ToServer)
ROOMS_FIELD(Props, properties, 1, 256)
ROOMS_END

ROOMS_MESSAGE(RoomPropertiesChanged, 20, 0, ToClient)
ROOMS_FIELD(Int, actor, 0, kMaxInt)
ROOMS_FIELD(Props, properties, 1, 256)
ROOMS_END

ROOMS_MESSAGE(SetPlayerProperties, 21, 0, ToServer)
ROOMS_FIELD(Int, actor, 0, kMaxInt)
ROOMS_FIELD(Props, properties, 1, 256)
ROOMS_END

ROOMS_MESSAGE(PlayerPropertiesChanged, 22, 0, ToClient)
ROOMS_FIELD(Int, actor, 1, kMaxInt)
ROOMS_FIELD(Props, properties, 1, 256)
ROOMS_END

ROOMS_MESSAGE(SetRoomOptions, 23, 0, ToServer)
ROOMS_FIELD(Int, maxPlayers, 0, 255)
ROOMS_FIELD(Bool, visible, 0, 0)
ROOMS_FIELD(Bool, open, 0, 0)
ROOMS_END

ROOMS_MESSAGE(RoomOptionsChanged, 24, 0, ToClient)
ROOMS_FIELD(Int, actor, 1, kMaxInt)
ROOMS_FIELD(Int, maxPlayers, 0, 255)
ROOMS_FIELD(Bool, visible, 0, 0)
ROOMS_FIELD(Bool, open, 0, 0)
ROOMS_END

ROOMS_MESSAGE(SetMaster, 25, 0, ToServer)
ROOMS_FIELD(Int, actor, 1, kMaxInt)
ROOMS_END

ROOMS_MESSAGE(MasterChanged, 26, 0, ToClient)
ROOMS_FIELD(Int, master, 1, kMaxInt)
ROOMS_FIELD(Int, previous, 0, kMaxInt)
ROOMS_END

ROOMS_MESSAGE(Instantiate, 27, 0, ToServer)
ROOMS_FIELD(Str, templateName, 1, 64)
ROOMS_FIELD(V3, position, 0, 0)
ROOMS_FIELD(Q, rotation, 0, 0)
ROOMS_FIELD(Int, group, 0, 255)
ROOMS_FIELD(Any, data, 0, 0)
ROOMS_FIELD(Bool, roomOwned, 0, 0)
ROOMS_END

ROOMS_MESSAGE(ObjectCreated, 28, 0, ToClient)
ROOMS_FIELD(Int, viewId, 1, kMaxInt)
ROOMS_FIELD(Int, owner, 0, kMaxInt)
ROOMS_FIELD(Int, creator, 0, kMaxInt)
ROOMS_FIELD(Str, templateName, 1, 64)
ROOMS_FIELD(V3, position, 0, 0)
ROOMS_FIELD(Q, rotation, 0, 0)
ROOMS_FIELD(Int, group, 0, 255)
ROOMS_FIELD(Any, data, 0, 0)
ROOMS_END

ROOMS_MESSAGE(Destroy, 29, 0, ToServer)
ROOMS_FIELD(Int, viewId, 1, kMaxInt)
ROOMS_END

ROOMS_MESSAGE(ObjectDestroyed, 30, 0, ToClient)
ROOMS_FIELD(Int, viewId, 1, kMaxInt)
ROOMS_FIELD(Int, actor, 0, kMaxInt)
ROOMS_END

ROOMS_MESSAGE(TransferOwnership, 31, 0, ToServer)
ROOMS_FIELD(Int, viewId, 1, kMaxInt)
ROOMS_FIELD(Int, owner, 0, kMaxInt)
ROOMS_END

ROOMS_MESSAGE(OwnershipChanged, 32, 0, ToClient)
ROOMS_FIELD(Int, viewId, 1, kMaxInt)
ROOMS_FIELD(Int, owner, 0, kMaxInt)
ROOMS_FIELD(Int, previous, 0, kMaxInt)
ROOMS_END

ROOMS_MESSAGE(RemoteCall, 33, 0, ToServer)
ROOMS_FIELD(Int, viewId, 0, kMaxInt)
ROOMS_FIELD(Str, method, 1, 64)
ROOMS_FIELD(Any, args, 0, 0)
ROOMS_END

ROOMS_MESSAGE(RemoteCallEvent, 34, 0, ToClient)
ROOMS_FIELD(Int, sender, 1, kMaxInt)
ROOMS_FIELD(Int, viewId, 0, kMaxInt)
ROOMS_FIELD(Str, method, 1, 64)
ROOMS_FIELD(Any, args, 0, 0)
ROOMS_END

ROOMS_MESSAGE(Transform, 35, 1, ToServer)
ROOMS_FIELD(Int, viewId, 1, kMaxInt)
ROOMS_FIELD(V3, position, 0, 0)
ROOMS_FIELD(Q, rotation, 0, 0)
ROOMS_END

ROOMS_MESSAGE(PlayerInactive, 37, 0, ToClient)
ROOMS_FIELD(Int, actor, 1, kMaxInt)
ROOMS_END

ROOMS_MESSAGE(TransformEvent, 36, 1, ToClient)
ROOMS_FIELD(Int, sender, 1, kMaxInt)
ROOMS_FIELD(Int, viewId, 1, kMaxInt)
ROOMS_FIELD(V3, position, 0, 0)
ROOMS_FIELD(Q, rotation, 0, 0)
ROOMS_END
