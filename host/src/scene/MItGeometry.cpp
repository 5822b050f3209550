// MItGeometry: the point iterator deformers use, over the kernel mesh behind its object.
#include <maya/MItGeometry.h>

#include <string>
#include <vector>

#include "mesh/ApiConvert.h"
#include "mesh/Mesh.h"
#include "scene/MeshAccess.h"

using host::Mesh;
using host::Vec3d;
using host::Vec3f;

namespace {

MStatus noMesh() { return MStatus(MS::kInvalidParameter, "The iterator is not on a mesh"); }

MStatus readOnly() { return MStatus(MS::kFailure, "The geometry iterator is read-only"); }

void setStatus(MStatus* status, const MStatus& s)
{
    if (status) *status = s;
}

}  // namespace

MItGeometry::MItGeometry(const MObject& geometry, MStatus* status) : object_(geometry)
{
    if (!host::meshOf(object_)) {
        object_ = MObject();
        setStatus(status, noMesh());
        return;
    }
    if (host::isMeshShape(object_)) MDagPath::getAPathTo(object_, path_);
    setStatus(status, MS::kSuccess);
}

MItGeometry::MItGeometry(const MDagPath& path, MStatus* status)
{
    MDagPath p = path;
    if (p.isValid() && !host::isMeshShape(p.node())) p.extendToShape();
    if (!p.isValid() || !host::isMeshShape(p.node())) {
        setStatus(status, noMesh());
        return;
    }
    object_ = p.node();
    path_ = p;
    setStatus(status, MS::kSuccess);
}

MItGeometry::MItGeometry(MDataHandle& dataHandle, bool readOnlyHandle, MStatus* status)
    : object_(dataHandle.data()), readOnly_(readOnlyHandle)
{
    if (!host::meshOf(object_)) {
        object_ = MObject();
        setStatus(status, noMesh());
        return;
    }
    setStatus(status, MS::kSuccess);
}

MItGeometry::MItGeometry(MDataHandle& dataHandle, unsigned int, bool readOnlyHandle, MStatus* status)
    : MItGeometry(dataHandle, readOnlyHandle, status)
{
}

bool MItGeometry::isDone(MStatus* status) const
{
    const Mesh* m = host::meshOf(object_);
    setStatus(status, m ? MStatus() : noMesh());
    return !m || index_ >= m->numVertices();
}

MStatus MItGeometry::next()
{
    if (!host::meshOf(object_)) return noMesh();
    ++index_;
    return MS::kSuccess;
}

MStatus MItGeometry::reset()
{
    index_ = 0;
    return host::meshOf(object_) ? MStatus() : noMesh();
}

int MItGeometry::count(MStatus* status) const
{
    const Mesh* m = host::meshOf(object_);
    setStatus(status, m ? MStatus() : noMesh());
    return m ? m->numVertices() : 0;
}

int MItGeometry::index(MStatus* status) const
{
    setStatus(status, host::meshOf(object_) ? MStatus() : noMesh());
    return index_;
}

MPoint MItGeometry::position(MSpace::Space space, MStatus* status) const
{
    const Mesh* m = host::meshOf(object_);
    if (!m || index_ >= m->numVertices()) {
        setStatus(status, m ? MStatus(MS::kFailure, "The iterator is past the last point") : noMesh());
        return MPoint();
    }
    setStatus(status, MS::kSuccess);
    MPoint p = host::toMPoint(m->position(index_));
    if (space == MSpace::kWorld && path_.isValid()) p = p * path_.inclusiveMatrix();
    return p;
}

MStatus MItGeometry::setPosition(const MPoint& point, MSpace::Space space)
{
    if (readOnly_) return readOnly();
    Mesh* m = host::editMeshOf(object_);
    if (!m) return noMesh();
    if (index_ >= m->numVertices()) return MStatus(MS::kFailure, "The iterator is past the last point");
    Vec3d p = host::toVec3d(point);
    if (space == MSpace::kWorld && path_.isValid()) p = host::transformPoint(p, path_.inclusiveMatrixInverse());
    if (!host::storable(p)) return MStatus(MS::kInvalidParameter, "The point is not finite");
    m->setPosition(index_, p.toFloat());
    host::meshEdited(object_);
    return MS::kSuccess;
}

MStatus MItGeometry::allPositions(MPointArray& positions, MSpace::Space space) const
{
    const Mesh* m = host::meshOf(object_);
    if (!m) return noMesh();
    const bool world = space == MSpace::kWorld && path_.isValid();
    const MMatrix w = world ? path_.inclusiveMatrix() : MMatrix();
    positions.setLength(unsigned(m->numVertices()));
    for (int v = 0; v < m->numVertices(); ++v) {
        const MPoint p = host::toMPoint(m->position(v));
        positions[unsigned(v)] = world ? p * w : p;
    }
    return MS::kSuccess;
}

MStatus MItGeometry::setAllPositions(const MPointArray& positions, MSpace::Space space)
{
    if (readOnly_) return readOnly();
    Mesh* m = host::editMeshOf(object_);
    if (!m) return noMesh();
    if (positions.length() != unsigned(m->numVertices()))
        return MStatus(MS::kInvalidParameter,
                       MString("setAllPositions needs ") + MString(std::to_string(m->numVertices()).c_str()) +
                           " points, got " + MString(std::to_string(positions.length()).c_str()));
    const bool world = space == MSpace::kWorld && path_.isValid();
    const MMatrix toObject = world ? path_.inclusiveMatrixInverse() : MMatrix();
    std::size_t moved = 0;
    const long bad = host::writePoints(*m, positions, world ? &toObject : nullptr, moved);
    if (bad >= 0)
        return MStatus(MS::kInvalidParameter, MString("Point ") + MString(std::to_string(bad).c_str()) +
                                                  " is not finite; no point was set");
    if (moved > 0) host::meshEdited(object_);
    return MS::kSuccess;
}
