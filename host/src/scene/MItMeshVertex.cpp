// MItMeshVertex: the vertex iterator, reading the kernel mesh behind its object at every call.
#include <maya/MItMeshVertex.h>

#include <string>

#include "mesh/ApiConvert.h"
#include "mesh/Mesh.h"
#include "scene/MeshAccess.h"

using host::Mesh;
using host::Vec3d;

namespace {

MStatus noMesh() { return MStatus(MS::kInvalidParameter, "The iterator is not on a mesh"); }

MStatus offEnd() { return MStatus(MS::kFailure, "The iterator is past the last vertex"); }

// The mesh and a valid current index, or the reason why not.
const Mesh* meshAt(const MObject& object, int index, MStatus& status)
{
    const Mesh* m = host::meshOf(object);
    if (!m) {
        status = noMesh();
        return nullptr;
    }
    if (index < 0 || index >= m->numVertices()) {
        status = offEnd();
        return nullptr;
    }
    status = MS::kSuccess;
    return m;
}

void setStatus(MStatus* status, const MStatus& s)
{
    if (status) *status = s;
}

}  // namespace

MItMeshVertex::MItMeshVertex(const MObject& polyObject, MStatus* status) : object_(polyObject)
{
    if (!host::meshOf(object_)) {
        object_ = MObject();
        setStatus(status, noMesh());
        return;
    }
    if (host::isMeshShape(object_)) MDagPath::getAPathTo(object_, path_);
    setStatus(status, MS::kSuccess);
}

MItMeshVertex::MItMeshVertex(const MDagPath& polyObject, const MObject&, MStatus* status)
{
    MDagPath path = polyObject;
    if (path.isValid() && !host::isMeshShape(path.node())) path.extendToShape();
    if (!path.isValid() || !host::isMeshShape(path.node())) {
        setStatus(status, noMesh());
        return;
    }
    object_ = path.node();
    path_ = path;
    setStatus(status, MS::kSuccess);
}

bool MItMeshVertex::isDone(MStatus* status) const
{
    const Mesh* m = host::meshOf(object_);
    setStatus(status, m ? MStatus() : noMesh());
    return !m || index_ >= m->numVertices();
}

MStatus MItMeshVertex::next()
{
    if (!host::meshOf(object_)) return noMesh();
    ++index_;
    return MS::kSuccess;
}

MStatus MItMeshVertex::reset()
{
    index_ = 0;
    return host::meshOf(object_) ? MStatus() : noMesh();
}

int MItMeshVertex::count(MStatus* status) const
{
    const Mesh* m = host::meshOf(object_);
    setStatus(status, m ? MStatus() : noMesh());
    return m ? m->numVertices() : 0;
}

int MItMeshVertex::index(MStatus* status) const
{
    setStatus(status, host::meshOf(object_) ? MStatus() : noMesh());
    return index_;
}

MStatus MItMeshVertex::setIndex(int index, int& prevIndex)
{
    prevIndex = index_;
    const Mesh* m = host::meshOf(object_);
    if (!m) return noMesh();
    if (index < 0 || index >= m->numVertices())
        return MStatus(MS::kInvalidParameter, MString("Vertex ") + MString(std::to_string(index).c_str()) +
                                                  " is out of range");
    index_ = index;
    return MS::kSuccess;
}

MPoint MItMeshVertex::position(MSpace::Space space, MStatus* status) const
{
    MStatus s;
    const Mesh* m = meshAt(object_, index_, s);
    setStatus(status, s);
    if (!m) return MPoint();
    MPoint p = host::toMPoint(m->position(index_));
    if (space == MSpace::kWorld && path_.isValid()) p = p * path_.inclusiveMatrix();
    return p;
}

MStatus MItMeshVertex::setPosition(const MPoint& point, MSpace::Space space)
{
    MStatus s;
    if (!meshAt(object_, index_, s)) return s;
    Vec3d p = host::toVec3d(point);
    if (space == MSpace::kWorld && path_.isValid()) p = host::transformPoint(p, path_.inclusiveMatrixInverse());
    if (!host::storable(p)) return MStatus(MS::kInvalidParameter, "The point is not finite");
    Mesh* m = host::editMeshOf(object_);
    m->setPosition(index_, p.toFloat());
    host::meshEdited(object_);
    return MS::kSuccess;
}

MStatus MItMeshVertex::getNormal(MVector& normal, MSpace::Space space) const
{
    MStatus s;
    const Mesh* m = meshAt(object_, index_, s);
    if (!m) return s;
    normal = host::toMVector(m->vertexNormal(index_));
    if (space == MSpace::kWorld && path_.isValid()) {
        normal = normal.transformAsNormal(path_.inclusiveMatrix());
        if (normal.length() > 0) normal.normalize();
    }
    return MS::kSuccess;
}

MStatus MItMeshVertex::getConnectedVertices(MIntArray& vertexList) const
{
    MStatus s;
    const Mesh* m = meshAt(object_, index_, s);
    if (!m) return s;
    const auto n = m->neighbours(index_);
    vertexList.values().assign(n.begin(), n.end());
    return MS::kSuccess;
}

MStatus MItMeshVertex::getConnectedFaces(MIntArray& faceList) const
{
    MStatus s;
    const Mesh* m = meshAt(object_, index_, s);
    if (!m) return s;
    faceList.values() = m->connectedFaces(index_);
    return MS::kSuccess;
}

MStatus MItMeshVertex::numConnectedFaces(int& faceCount) const
{
    MStatus s;
    const Mesh* m = meshAt(object_, index_, s);
    if (!m) return s;
    faceCount = int(m->connectedFaces(index_).size());
    return MS::kSuccess;
}

MStatus MItMeshVertex::numConnectedEdges(int& edgeCount) const
{
    MStatus s;
    const Mesh* m = meshAt(object_, index_, s);
    if (!m) return s;
    edgeCount = int(m->neighbours(index_).size());
    return MS::kSuccess;
}

bool MItMeshVertex::onBoundary(MStatus* status) const
{
    MStatus s;
    const Mesh* m = meshAt(object_, index_, s);
    setStatus(status, s);
    if (!m) return false;
    // On a manifold mesh a boundary vertex has more edges than faces.
    return m->neighbours(index_).size() > m->connectedFaces(index_).size();
}
