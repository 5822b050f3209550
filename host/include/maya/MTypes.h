// Basic host API types: status codes, coordinate spaces, the API version and export macros.
#pragma once

// The host API version the plug-in is built against.
#define MAYA_API_VERSION 201414

// Marks the plug-in entry points (initializePlugin, uninitializePlugin) for export.
#define PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace MS {
enum StatusCode {
  kSuccess = 0,
  kFailure,
  kInsufficientMemory,
  kInvalidParameter,
  kLicenseFailure,
  kUnknownParameter,
  kNotImplemented,
  kNotFound,
  kEndOfFile,
};
}  // namespace MS

namespace MSpace {
// The space a transform component or a geometry value is given or read in.
enum Space {
  kInvalid = 0,
  kTransform = 1,  // the node's own space: its values before its transform applies
  kPreTransform = kTransform,
  kPostTransform = 2,  // after the node's own transform: the parent's space
  kWorld = 3,          // after every transform above the node
  kObject = kPreTransform,
  kLast = 4,
};
}  // namespace MSpace
