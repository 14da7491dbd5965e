#pragma once

#include <enet/enet.h>

#include <cstddef>

// Every write this server makes into ENet's own host structure is here. ENet 1.3 has no
// setter for these; the fields and what ENet does with them were checked against 1.3.17
// (Debian 12). Another version must be checked again before this builds.
static_assert(ENET_VERSION >= ENET_VERSION_CREATE(1, 3, 12) &&
                  ENET_VERSION < ENET_VERSION_CREATE(1, 4, 0),
              "EnetHostSettings writes ENet 1.3's host fields; check them for this version");

namespace rooms {

class EnetHostSettings {
  public:
    // ENet would otherwise reassemble fragments up to 32 MB per message, and let a peer hold
    // 32 MB waiting for delivery. ENet 1.3 documents both fields as the application's to set.
    static void LimitMessageSize(ENetHost* host, std::size_t maxMessageBytes);
    // Our screen in front of ENet's own datagram handling (also documented as the
    // application's to set).
    static void SetIntercept(ENetHost* host, ENetInterceptCallback intercept);

    // After a peer connects or leaves, ENet's next bandwidth throttle (once a second) queues
    // a reliable bandwidth-limit command to every connected peer. With players arriving all
    // the time that was a burst of thousands of datagrams and acknowledgements every second,
    // which held up everyone's messages by milliseconds.
    //
    // Invariant: the host is created with no bandwidth limit either way (0, 0) and never
    // given one, so each of those commands repeats the limits the peers were told at their
    // connect, and skipping them changes nothing a peer knows. ENet raises the flag inside
    // a service call, next to the connect or disconnect event it returns; clearing it after
    // the events of each call (before the next call's throttle reads it) skips exactly
    // those commands. With a limit set, the flag is left alone.
    static void SkipBandwidthAnnouncement(ENetHost* host);
};

}  // namespace rooms
