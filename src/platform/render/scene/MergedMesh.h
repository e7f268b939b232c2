// Draws the mesh renderers below its object as one mesh with one material: on creation it bakes the
// parts (each placed as it stands relative to this object, in its material's colour relative to the
// first part's) into one geometry shared by every object with the same parts, puts it on a mesh
// renderer of this object, and switches the parts' renderers off. A block made of a body, a plate and
// studs becomes one draw instead of three. Part colours are baked: a part whose material changes
// later keeps the colour it was merged with.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/render/MeshData.h"
#include "platform/scene/Component.h"

namespace Platform {

class MeshRenderer;

class MergedMesh : public Component {
public:
    // Bakes now; nothing happens when fewer than two enabled parts are left (already merged, say).
    void Merge();

    // The geometry of parts as they stand, relative to `root`: the first part's material colour is the
    // reference, every other part's vertices carry its colour divided by that one.
    static MeshData Bake(const std::vector<const MeshRenderer*>& parts, const glm::mat4& rootWorldToLocal);

    void OnCreate() override { Merge(); }
};

}  // namespace Platform
