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
// The space a transform component is given or read in.
enum Space {
    kInvalid = 0,
    kTransform = 1,                // relative to the parent, with the node's own transform applied
    kPreTransform = kTransform,    // object space: before the node's transform
    kPostTransform = 2,            // after the node's transform
    kWorld = 3,                    // after every transform above the node
    kObject = kPreTransform,
    kLast = 4,
};
}  // namespace MSpace
