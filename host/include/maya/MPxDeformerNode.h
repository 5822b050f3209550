// MPxDeformerNode: the base of plug-in deformers. The standard attributes are input[i]
// (inputGeometry, groupId), outputGeometry[i] and envelope; the default compute copies
// input[i].inputGeometry into outputGeometry[i] and calls deform() on the copy.
#pragma once

#include <maya/MMatrix.h>
#include <maya/MObject.h>
#include <maya/MPxNode.h>
#include <maya/MStatus.h>

class MItGeometry;
class MDataBlock;

class MPxDeformerNode : public MPxNode {
 public:
  MPxDeformerNode() = default;
  ~MPxDeformerNode() override = default;

  Type type() const override { return kDeformerNode; }
  // For outputGeometry[i]: the input geometry of element i is copied to the output and handed
  // to deform(); when deform() fails the output is the unchanged input. An input without
  // geometry leaves the output as it was.
  MStatus compute(const MPlug& plug, MDataBlock& block) override;
  // Moves the points of `iter` (the output copy of geometry `multiIndex`). localToWorld is the
  // world matrix of the shape the output feeds (identity when it feeds no shape). The default
  // leaves the points as they are.
  virtual MStatus deform(MDataBlock& block, MItGeometry& iter, const MMatrix& localToWorld,
                         unsigned int multiIndex);
  // Per-point weights are not painted in this host: always 1.
  float weightValue(MDataBlock& block, unsigned int multiIndex, unsigned int weightIndex) {
    return 1.0f;
  }

  static MObject input;
  static MObject inputGeom;
  static MObject groupId;
  static MObject outputGeom;
  static MObject envelope;
};
