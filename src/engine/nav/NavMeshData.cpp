/*
 * Wraps one Detour tile in a mesh and a query object, and answers route, nearest-point and ray
 * requests on it. FromTile takes over the tile bytes and binds mesh and query to them, so an
 * object that reaches a caller has both ready. Each query then resets its output, turns away
 * non-finite input, builds a filter from the area mask and snaps its position to a polygon before
 * it does its own work. Polygon reference 0 means that nothing was found.
 */
#include "engine/nav/NavMeshData.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>

namespace engine {
namespace {

// Enough for a full search over a single-tile stage mesh.
constexpr int kMaxSearchNodes = 2048;
// Limits the corners one route can return; a route cut off here is reported as Partial.
constexpr int kMaxCorners = 128;

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Detour reads three floats from this pointer, so x, y and z must lie next to each other in that
// order. The pointer lives no longer than the vector passed in.
const float* Raw(const Vector3& v) {
    return &v.x;
}

// A polygon passes when its flags share a bit with the mask. Area 0 has flag 1, so mask 1 accepts
// it and mask 2 rejects it; AllAreas (-1) becomes 0xffff and accepts any flagged polygon, while
// mask 0 accepts none.
dtQueryFilter MakeFilter(int areaMask) {
    dtQueryFilter filter;
    // The baker flags each polygon with the bit of its area.
    filter.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    filter.setExcludeFlags(0);
    return filter;
}

}  // namespace

struct NavMeshData::Detour {
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    // The query holds a pointer to the mesh, so it is freed first.
    ~Detour() {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

static_assert(sizeof(Vector3) == 3 * sizeof(float), "Detour reads positions as float[3]");

std::shared_ptr<NavMeshData> NavMeshData::FromTile(std::vector<unsigned char> tile,
                                                   Vector3 searchExtents) {
    std::shared_ptr<NavMeshData> data(new NavMeshData());
    // The bytes move into the member before init sees them, because the mesh keeps pointers into
    // this buffer. Don't resize or replace tile_ afterwards.
    data->tile_ = std::move(tile);
    data->searchExtents_ = searchExtents;
    data->detour_ = std::make_unique<Detour>();
    Detour& detour = *data->detour_;
    if (detour.mesh == nullptr || detour.query == nullptr || data->tile_.empty())
        return nullptr;
    // Detour links the tile's polygons inside the buffer, which the mesh keeps owning.
    if (dtStatusFailed(
            detour.mesh->init(data->tile_.data(), static_cast<int>(data->tile_.size()), 0)))
        return nullptr;
    if (dtStatusFailed(detour.query->init(detour.mesh, kMaxSearchNodes)))
        return nullptr;
    return data;
}

// Defined here because unique_ptr needs the complete Detour type to delete it. Members go in
// reverse order of declaration, so detour_ is released while tile_ still exists.
NavMeshData::~NavMeshData() = default;

int NavMeshData::polygonCount() const {
    const dtNavMesh& mesh = *detour_->mesh;
    int count = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        // A tile slot without a header holds no tile.
        if (tile != nullptr && tile->header != nullptr)
            count += tile->header->polyCount;
    }
    return count;
}

NavStatus NavMeshData::CalculatePath(Vector3 from, Vector3 to, int areaMask,
                                     NavMeshPath& path) const {
    path.Clear();
    if (!Finite(from) || !Finite(to)) {
        path.status = NavStatus::InvalidParam;
        return path.status;
    }
    const dtNavMeshQuery& query = *detour_->query;
    const dtQueryFilter filter = MakeFilter(areaMask);
    Vector3 start, end;
    dtPolyRef startRef = 0, endRef = 0;
    // The returned status is not looked at: startRef begins at 0 and stays 0 when no accepted
    // polygon is in the box.
    query.findNearestPoly(Raw(from), Raw(searchExtents_), &filter, &startRef, &start.x);
    if (startRef == 0) {
        path.status = NavStatus::StartOffMesh;
        return path.status;
    }
    query.findNearestPoly(Raw(to), Raw(searchExtents_), &filter, &endRef, &end.x);
    if (endRef == 0) {
        path.status = NavStatus::EndOffMesh;
        return path.status;
    }

    dtPolyRef polys[kMaxPathPolygons];
    int polyCount = 0;
    const dtStatus found = query.findPath(startRef, endRef, Raw(start), Raw(end), &filter, polys,
                                          &polyCount, kMaxPathPolygons);
    if (dtStatusFailed(found) || polyCount == 0) {
        path.status = NavStatus::NoPath;
        return path.status;
    }
    NavStatus status = NavStatus::Success;
    // The route is complete only if its last polygon is the goal's.
    if (polys[polyCount - 1] != endRef) {
        // Detour reports a partial result both when the goal is unreachable and when the
        // search ran short; only a search that ran short may lead somewhere.
        if (!dtStatusDetail(found, DT_OUT_OF_NODES) &&
            !dtStatusDetail(found, DT_BUFFER_TOO_SMALL)) {
            path.status = NavStatus::NoPath;
            return path.status;
        }
        status = NavStatus::Partial;
        // The goal is outside the polygons found, so the end moves to the point of the last one
        // that is closest to it.
        query.closestPointOnPoly(polys[polyCount - 1], Raw(to), &end.x, nullptr);
    }

    // Pulls the polygon corridor tight into corners, stored as x, y, z triples: corner 2 sits at
    // indices 6, 7 and 8.
    float corners[kMaxCorners * 3];
    int cornerCount = 0;
    const dtStatus straight =
        query.findStraightPath(Raw(start), Raw(end), polys, polyCount, corners, nullptr, nullptr,
                               &cornerCount, kMaxCorners);
    if (dtStatusFailed(straight) || cornerCount == 0) {
        path.status = NavStatus::NoPath;
        return path.status;
    }
    if (dtStatusDetail(straight, DT_BUFFER_TOO_SMALL))
        status = NavStatus::Partial;
    path.corners.reserve(static_cast<std::size_t>(cornerCount));
    for (int i = 0; i < cornerCount; ++i)
        path.corners.push_back({corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]});
    path.status = status;
    return status;
}

bool NavMeshData::SamplePosition(Vector3 point, NavMeshHit& hit, float maxDistance,
                                 int areaMask) const {
    hit = {};
    hit.position = point;
    // Written as a negated comparison so that a NaN distance is refused too.
    if (!Finite(point) || !(maxDistance >= 0))
        return false;
    const dtQueryFilter filter = MakeFilter(areaMask);
    const Vector3 extents{maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    Vector3 nearest;
    detour_->query->findNearestPoly(Raw(point), Raw(extents), &filter, &ref, &nearest.x);
    if (ref == 0)
        return false;
    // The search area is a box, whose corners lie further off than maxDistance. With maxDistance
    // 1, a point offset by (0.9, 0, 0.9) is inside the box but about 1.27 away, and is refused
    // here.
    const float distance = Vector3::Distance(point, nearest);
    if (distance > maxDistance)
        return false;
    hit.position = nearest;
    hit.distance = distance;
    hit.hit = true;
    return true;
}

bool NavMeshData::Raycast(Vector3 from, Vector3 to, NavMeshHit& hit, int areaMask) const {
    hit = {};
    hit.position = from;
    if (!Finite(from) || !Finite(to))
        return false;
    const dtNavMeshQuery& query = *detour_->query;
    const dtQueryFilter filter = MakeFilter(areaMask);
    dtPolyRef startRef = 0;
    Vector3 start;
    query.findNearestPoly(Raw(from), Raw(searchExtents_), &filter, &startRef, &start.x);
    if (startRef == 0)
        return false;
    float t = 0;
    Vector3 normal;
    dtPolyRef visited[kMaxPathPolygons];
    int visitedCount = 0;
    if (dtStatusFailed(query.raycast(startRef, Raw(start), Raw(to), &filter, &t, &normal.x, visited,
                                     &visitedCount, kMaxPathPolygons)))
        return false;
    // t is the fraction of start -> to walked; FLT_MAX when nothing was in the way.
    const bool blocked = t <= 1.0f;
    // With start.x 0, to.x 10 and t 0.25 the ray ends at x 2.5. If the height lookup below fails,
    // the y from this line stays.
    Vector3 end = blocked ? Vector3::Lerp(start, to, t) : to;
    // The ray runs in the ground plane; put its end back on the surface it reached.
    float height = end.y;
    if (visitedCount > 0 &&
        dtStatusSucceed(query.getPolyHeight(visited[visitedCount - 1], Raw(end), &height)))
        end.y = height;
    hit.position = end;
    hit.normal = blocked ? normal : Vector3::zero;
    // Measured from the snapped start, not from the caller's `from`.
    hit.distance = Vector3::Distance(start, end);
    hit.hit = blocked;
    return blocked;
}

}  // namespace engine
