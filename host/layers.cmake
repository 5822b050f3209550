# The host layers, in dependency order. A layer's folder holds its .cpp files and internal headers.
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)

host_layer(core LIBS PkgConfig::UUID)
host_layer(math DEPENDS core)
host_layer(mesh DEPENDS math)
# Scene files checksum their mesh data with zlib's CRC-32.
find_package(ZLIB REQUIRED)
host_layer(scene DEPENDS mesh LIBS ZLIB::ZLIB)
host_layer(mel DEPENDS core)
# The evaluator recurses through a few large functions; -O3's extra inlining makes every level's
# frame bigger and the interpreter about a tenth slower than at -O2.
target_compile_options(host_mel PRIVATE $<$<CONFIG:Release>:-O2>)
host_layer(app DEPENDS scene mel)
host_layer(view DEPENDS app)
host_layer(image DEPENDS core LIBS ${CMAKE_DL_LIBS})
# The draw layer: the drawing API (draw overrides, UI drawables, the OpenGL function table,
# MQtUtil) and the commands that draw. It neither links Qt nor OpenGL: their headers give the
# types, and the drawing itself is the render library's (below), loaded on first use.
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)
find_package(Qt5 REQUIRED COMPONENTS Core Gui Widgets)
host_layer(draw DEPENDS view)
target_include_directories(host_draw PRIVATE ${Qt5Widgets_INCLUDE_DIRS} ${OPENGL_INCLUDE_DIR})
# Qt's headers would otherwise make every object that includes them ask for Qt's version symbol.
target_compile_definitions(host_draw PRIVATE QT_NO_VERSION_TAGGING)

# The picture library (OpenImageIO) lives in its own module beside the host library, loaded by
# MImage on first use: linked in, it would cost every program a noticeable start-up. PNG files are
# read with libpng itself, whose warnings OpenImageIO drops.
pkg_check_modules(OIIO REQUIRED IMPORTED_TARGET OpenImageIO)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
add_library(KelpraImageIO MODULE ${CMAKE_CURRENT_SOURCE_DIR}/src/imageio/OiioPictureCodec.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/imageio/PngPictureReader.cpp)
target_include_directories(KelpraImageIO PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(KelpraImageIO PRIVATE PkgConfig::OIIO PkgConfig::PNG)
set_target_properties(KelpraImageIO PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
add_dependencies(host_image KelpraImageIO)
