/*
 * Bakes triangles and solid volumes into one Detour tile by way of Recast. Each stage feeds the
 * next: heightfield, compact heightfield, regions, contours, polygons, detail mesh, tile. Slope is
 * judged on the triangles before rasterising, while solids are cut out after compacting and before
 * erosion, so the agent's radius is kept from them too. A stage that fails puts its reason in the
 * optional error text and ends the build with nullptr.
 */
#include "engine/nav/NavMeshBuilder.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshGeometry.h"

namespace engine {
namespace {

// Detour refuses a tile with more than DT_VERTS_PER_POLYGON vertices per polygon, which is 6, so
// raising this alone breaks tile creation.
constexpr int kMaxVertsPerPoly = 6;

// Keeps Recast's first error for the caller.
class BuildContext : public rcContext {
  public:
    // The argument turns logging on; without it Recast would not call doLog.
    BuildContext() : rcContext(true) {}
    std::string firstError;

  protected:
    void doLog(const rcLogCategory category, const char* message, const int length) override {
        if (category == RC_LOG_ERROR && firstError.empty())
            firstError.assign(message, static_cast<std::size_t>(length));
    }
};

// Owns a Recast object and frees it with the matching Recast function on every return path.
// Copying is deleted because two owners would free the same object twice.
template <typename T, void (*Free)(T*)>
struct RecastPtr {
    T* ptr;
    explicit RecastPtr(T* p) : ptr(p) {}
    ~RecastPtr() { Free(ptr); }
    RecastPtr(const RecastPtr&) = delete;
    RecastPtr& operator=(const RecastPtr&) = delete;
    T& operator*() const { return *ptr; }
    T* operator->() const { return ptr; }
};

bool Fail(std::string* error, std::string reason) {
    if (error != nullptr)
        *error = std::move(reason);
    return false;
}

// Walkable: ground whose front face (the engine's winding) looks up no steeper than the slope.
std::vector<unsigned char> MarkAreas(const NavMeshGeometry& geometry, float slopeDegrees) {
    const std::vector<float>& v = geometry.vertices();
    // Comparing cosines avoids computing an angle per triangle: 45 degrees gives about 0.707, and
    // a flat floor scores 1.
    const float minUp = std::cos(slopeDegrees * 3.14159265f / 180.0f);
    std::vector<unsigned char> areas(geometry.triangleCount(), RC_NULL_AREA);
    for (std::size_t t = 0; t < areas.size(); ++t) {
        // Obstacle triangles keep the null area but are still rasterised, so they block without
        // being walkable.
        if (geometry.kinds()[t] != NavMeshGeometry::Kind::Ground)
            continue;
        // Nine floats per triangle, three vertices of x, y, z: triangle 2 starts at index 18.
        const float* a = &v[9 * t];
        const float e0[3] = {a[3] - a[0], a[4] - a[1], a[5] - a[2]};
        const float e1[3] = {a[6] - a[0], a[7] - a[1], a[8] - a[2]};
        // The cross product e0 x e1. Vertices (0,0,0), (0,0,1), (1,0,0) give n[1] = 1, facing up;
        // swapping the last two gives -1, which fails the test below.
        const float n[3] = {e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2],
                            e0[0] * e1[1] - e0[1] * e1[0]};
        const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Scaling minUp by the length saves normalizing n. A degenerate triangle has length 0 and
        // stays unwalkable.
        if (length > 0 && n[1] >= minUp * length)
            areas[t] = RC_WALKABLE_AREA;
    }
    return areas;
}

}  // namespace

std::shared_ptr<NavMeshData> NavMeshBuilder::Build(const NavMeshGeometry& geometry,
                                                   const NavMeshBuildSettings& settings,
                                                   std::string* error) {
    if (geometry.empty()) {
        Fail(error, "no geometry");
        return nullptr;
    }
    // Written as negated comparisons so that NaN is rejected too; a plain cellSize <= 0 would let
    // it pass.
    if (!(settings.cellSize > 0) || !(settings.cellHeight > 0) || !(settings.agentRadius >= 0) ||
        !(settings.agentHeight > 0) || !(settings.agentClimb >= 0) ||
        !(settings.agentSlope >= 0 && settings.agentSlope < 90)) {
        Fail(error, "settings out of range");
        return nullptr;
    }

    const float* verts = geometry.vertices().data();
    const int vertCount = static_cast<int>(geometry.vertices().size() / 3);
    const int triCount = static_cast<int>(geometry.triangleCount());
    // Recast takes indexed triangles; ours are unshared, three vertices each.
    std::vector<int> indices(static_cast<std::size_t>(vertCount));
    for (int i = 0; i < vertCount; ++i)
        indices[static_cast<std::size_t>(i)] = i;

    rcConfig config{};
    config.cs = settings.cellSize;
    config.ch = settings.cellHeight;
    config.walkableSlopeAngle = settings.agentSlope;
    // Rounding goes to the strict side: height and radius up, climb down. With cells of 0.1, a
    // radius of 0.65 becomes 7 cells; with a cell height of 0.05, a climb of 0.12 becomes 2.
    config.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / config.ch));
    config.walkableClimb = static_cast<int>(std::floor(settings.agentClimb / config.ch));
    config.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / config.cs));
    // 12 world units expressed in cells, 120 at a cell size of 0.1.
    config.maxEdgeLen = static_cast<int>(12.0f / config.cs);
    config.maxSimplificationError = 1.3f;
    config.minRegionArea =
        static_cast<int>(std::ceil(settings.minRegionArea / (config.cs * config.cs)));
    config.mergeRegionArea = config.minRegionArea * 4;
    config.maxVertsPerPoly = kMaxVertsPerPoly;
    // The two detail values are world lengths, unlike the cell counts above.
    config.detailSampleDist = config.cs * 6;
    config.detailSampleMaxError = config.ch;
    rcCalcBounds(verts, vertCount, config.bmin, config.bmax);
    // Room above the highest surface for its clearance test.
    config.bmax[1] += settings.agentHeight;
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);

    BuildContext context;
    const auto recastFailed = [&](const char* step) {
        Fail(error,
             std::string(step) + (context.firstError.empty() ? "" : ": " + context.firstError));
        return nullptr;
    };

    RecastPtr<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!rcCreateHeightfield(&context, *solid, config.width, config.height, config.bmin,
                             config.bmax, config.cs, config.ch))
        return recastFailed("heightfield");
    const std::vector<unsigned char> areas = MarkAreas(geometry, settings.agentSlope);
    if (!rcRasterizeTriangles(&context, verts, vertCount, indices.data(), areas.data(), triCount,
                              *solid, config.walkableClimb))
        return recastFailed("rasterising");
    // This filter can make a low obstacle walkable again when its step is within the climb, so it
    // runs before the ledge and headroom filters, and the volumes are cut out only later.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield, rcFreeCompactHeightfield> compact(rcAllocCompactHeightfield());
    if (!rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *solid,
                                   *compact))
        return recastFailed("compacting");
    // Solids: nothing inside is walkable (the floor under a box, the rim of a wall's top);
    // the margins catch the spans Recast rounds to the cell above or below a face.
    const float margin = settings.agentClimb + settings.cellHeight;
    for (const NavMeshGeometry::Volume& volume : geometry.volumes()) {
        if (volume.outline.size() < 3)
            continue;
        std::vector<float> outline;
        for (const Vector3& p : volume.outline)
            outline.insert(outline.end(), {p.x, volume.minY, p.z});
        // With the default margin of 0.15, a ground box from 0 to 1 is cut from -0.15 to 0.85,
        // which keeps its top walkable; an obstacle of the same size is cut up to 1.15 and loses
        // its top.
        const float top = volume.kind == NavMeshGeometry::Kind::Ground ? volume.maxY - margin
                                                                       : volume.maxY + margin;
        rcMarkConvexPolyArea(&context, outline.data(), static_cast<int>(volume.outline.size()),
                             volume.minY - margin, top, RC_NULL_AREA, *compact);
    }
    // Runs after the cuts, so the border shrinks around solids as well as around outer edges.
    if (!rcErodeWalkableArea(&context, config.walkableRadius, *compact))
        return recastFailed("eroding");
    // The region step grows its regions from this distance field, so it has to exist first.
    if (!rcBuildDistanceField(&context, *compact))
        return recastFailed("distance field");
    // The border size is 0 because the whole mesh is one tile with no neighbours to join.
    if (!rcBuildRegions(&context, *compact, 0, config.minRegionArea, config.mergeRegionArea))
        return recastFailed("regions");

    RecastPtr<rcContourSet, rcFreeContourSet> contours(rcAllocContourSet());
    if (!rcBuildContours(&context, *compact, config.maxSimplificationError, config.maxEdgeLen,
                         *contours))
        return recastFailed("contours");
    RecastPtr<rcPolyMesh, rcFreePolyMesh> polys(rcAllocPolyMesh());
    if (!rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *polys))
        return recastFailed("polygons");
    RecastPtr<rcPolyMeshDetail, rcFreePolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!rcBuildPolyMeshDetail(&context, *polys, *compact, config.detailSampleDist,
                               config.detailSampleMaxError, *detail))
        return recastFailed("detail mesh");
    // Recast does not treat an empty result as an error, so it is caught here with a clear reason.
    if (polys->npolys == 0) {
        Fail(error, "no walkable surface");
        return nullptr;
    }
    // One area (0) and its flag bit, which the query filter matches against area masks.
    for (int i = 0; i < polys->npolys; ++i) {
        polys->areas[i] = 0;
        // A flag of 0 would match no include mask, and queries would skip the polygon.
        polys->flags[i] = 1;
    }

    dtNavMeshCreateParams params;
    // Zero leaves the unused inputs empty, such as off-mesh connections and the tile position.
    std::memset(&params, 0, sizeof(params));
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Detour takes the agent's size in world units, not in the cell counts of config.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentClimb;
    rcVcopy(params.bmin, polys->bmin);
    rcVcopy(params.bmax, polys->bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;
    unsigned char* tileData = nullptr;
    int tileSize = 0;
    if (!dtCreateNavMeshData(&params, &tileData, &tileSize)) {
        Fail(error, "tile");
        return nullptr;
    }
    // Detour allocated the buffer, so it is copied into a vector and given back through dtFree.
    std::vector<unsigned char> tile(tileData, tileData + tileSize);
    dtFree(tileData);

    // Erosion leaves the mesh about one radius away from walls; two radii plus a cell span that
    // gap. The defaults give 1.3 sideways and 0.6 vertically.
    const float reach = 2 * settings.agentRadius + settings.cellSize;
    auto mesh = NavMeshData::FromTile(std::move(tile),
                                      {reach, settings.agentHeight + settings.agentClimb, reach});
    if (mesh == nullptr)
        Fail(error, "Detour refused the tile");
    return mesh;
}

}  // namespace engine
