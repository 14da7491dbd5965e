#pragma once
// NavMeshBuildSettings: the agent a mesh is baked for and the voxel grid it is baked on.
// Lengths are world units, angles degrees. The mesh keeps the agent's centre agentRadius away
// from every obstacle, so a route never scrapes a wall; a gap narrower than 2 * agentRadius
// is closed.

namespace engine {

struct NavMeshBuildSettings {
    float agentRadius = 0.6f;    // a tank is 0.8 x 1.0: its half-diagonal plus a little
    float agentHeight = 0.5f;    // clearance needed above the surface
    float agentClimb = 0.1f;     // highest step walked up or down
    float agentSlope = 45.0f;    // steepest walkable surface
    float cellSize = 0.1f;       // horizontal voxel size; finer is slower and closer to walls
    float cellHeight = 0.05f;    // vertical voxel size
    float minRegionArea = 1.0f;  // islands smaller than this (square units) are dropped
    // Scene bakes: the upward faces of colliders on walkableLayers may be walked on; colliders
    // on obstacleLayers (and not walkable) only block, their tops included. Triggers and
    // colliders that move with a rigidbody are left out.
    int walkableLayers = ~0;
    int obstacleLayers = 0;
};

}  // namespace engine
