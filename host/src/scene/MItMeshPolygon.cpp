// MItMeshPolygon: the face iterator, reading the kernel mesh behind its object at every call.
#include <maya/MItMeshPolygon.h>

#include <string>

#include "mesh/ApiConvert.h"
#include "mesh/Mesh.h"
#include "scene/MeshAccess.h"

using host::Mesh;
using host::Vec3d;

namespace {

MStatus noMesh() { return MStatus(MS::kInvalidParameter, "The iterator is not on a mesh"); }

const Mesh* meshAt(const MObject& object, int index, MStatus& status)
{
    const Mesh* m = host::meshOf(object);
    if (!m) {
        status = noMesh();
        return nullptr;
    }
    if (index < 0 || index >= m->numFaces()) {
        status = MStatus(MS::kFailure, "The iterator is past the last polygon");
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

MItMeshPolygon::MItMeshPolygon(const MObject& polyObject, MStatus* status) : object_(polyObject)
{
    if (!host::meshOf(object_)) {
        object_ = MObject();
        setStatus(status, noMesh());
        return;
    }
    if (host::isMeshShape(object_)) MDagPath::getAPathTo(object_, path_);
    setStatus(status, MS::kSuccess);
}

MItMeshPolygon::MItMeshPolygon(const MDagPath& polyObject, const MObject&, MStatus* status)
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

bool MItMeshPolygon::isDone(MStatus* status) const
{
    const Mesh* m = host::meshOf(object_);
    setStatus(status, m ? MStatus() : noMesh());
    return !m || index_ >= m->numFaces();
}

MStatus MItMeshPolygon::next()
{
    if (!host::meshOf(object_)) return noMesh();
    ++index_;
    return MS::kSuccess;
}

MStatus MItMeshPolygon::reset()
{
    index_ = 0;
    return host::meshOf(object_) ? MStatus() : noMesh();
}

int MItMeshPolygon::count(MStatus* status) const
{
    const Mesh* m = host::meshOf(object_);
    setStatus(status, m ? MStatus() : noMesh());
    return m ? m->numFaces() : 0;
}

int MItMeshPolygon::index(MStatus* status) const
{
    setStatus(status, host::meshOf(object_) ? MStatus() : noMesh());
    return index_;
}

MStatus MItMeshPolygon::setIndex(int index, int& prevIndex)
{
    prevIndex = index_;
    const Mesh* m = host::meshOf(object_);
    if (!m) return noMesh();
    if (index < 0 || index >= m->numFaces())
        return MStatus(MS::kInvalidParameter, MString("Polygon ") + MString(std::to_string(index).c_str()) +
                                                  " is out of range");
    index_ = index;
    return MS::kSuccess;
}

MStatus MItMeshPolygon::getVertices(MIntArray& vertices) const
{
    MStatus s;
    const Mesh* m = meshAt(object_, index_, s);
    if (!m) return s;
    const auto ids = m->faceVertices(index_);
    vertices.values().assign(ids.begin(), ids.end());
    return MS::kSuccess;
}

unsigned int MItMeshPolygon::polygonVertexCount(MStatus* status) const
{
    MStatus s;
    const Mesh* m = meshAt(object_, index_, s);
    setStatus(status, s);
    return m ? unsigned(m->faceVertexCount(index_)) : 0u;
}

int MItMeshPolygon::vertexIndex(int localIndex, MStatus* status) const
{
    MStatus s;
    const Mesh* m = meshAt(object_, index_, s);
    if (m && (localIndex < 0 || localIndex >= m->faceVertexCount(index_)))
        s = MStatus(MS::kInvalidParameter, "Face-vertex index out of range");
    setStatus(status, s);
    return s ? m->faceVertices(index_)[localIndex] : -1;
}

MStatus MItMeshPolygon::getNormal(MVector& normal, MSpace::Space space) const
{
    MStatus s;
    const Mesh* m = meshAt(object_, index_, s);
    if (!m) return s;
    normal = host::toMVector(m->faceNormal(index_));
    if (space == MSpace::kWorld && path_.isValid()) {
        normal = normal.transformAsNormal(path_.inclusiveMatrix());
        if (normal.length() > 0) normal.normalize();
    }
    return MS::kSuccess;
}

MPoint MItMeshPolygon::center(MSpace::Space space, MStatus* status) const
{
    MStatus s;
    const Mesh* m = meshAt(object_, index_, s);
    setStatus(status, s);
    if (!m) return MPoint();
    Vec3d c;
    for (const int v : m->faceVertices(index_)) c += Vec3d(m->position(v));
    MPoint p = host::toMPoint(c * (1.0 / m->faceVertexCount(index_)));
    if (space == MSpace::kWorld && path_.isValid()) p = p * path_.inclusiveMatrix();
    return p;
}

MStatus MItMeshPolygon::numTriangles(int& triangleCount) const
{
    MStatus s;
    const Mesh* m = meshAt(object_, index_, s);
    if (!m) return s;
    triangleCount = m->faceVertexCount(index_) - 2;
    return MS::kSuccess;
}
