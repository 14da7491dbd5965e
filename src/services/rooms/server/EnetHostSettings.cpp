/*
 * Writes the few ENet host fields that RoomServer has to change, so that knowledge of ENet's
 * structure stays in one place.
 */
#include "services/rooms/server/EnetHostSettings.h"

namespace rooms {

void EnetHostSettings::LimitMessageSize(ENetHost* host, std::size_t maxMessageBytes) {
    host->maximumPacketSize = maxMessageBytes;
    // Leaves room for 64 messages of the largest size: a cap of 4096 bytes gives 262144.
    host->maximumWaitingData = maxMessageBytes * 64;
}

void EnetHostSettings::SetIntercept(ENetHost* host, ENetInterceptCallback intercept) {
    host->intercept = intercept;
}

void EnetHostSettings::SkipBandwidthAnnouncement(ENetHost* host) {
    if (host->incomingBandwidth == 0 && host->outgoingBandwidth == 0) {
        host->recalculateBandwidthLimits = 0;
    }
}

}  // namespace rooms
