# The host layers, in dependency order. A layer's folder holds its .cpp files and internal headers.
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)

host_layer(core LIBS PkgConfig::UUID)
host_layer(math DEPENDS core)
host_layer(mesh DEPENDS math LIBS tinyobjloader)
host_layer(scene DEPENDS mesh)
host_layer(mel DEPENDS core)
host_layer(app DEPENDS scene mel)
host_layer(view DEPENDS app)
pkg_check_modules(OIIO REQUIRED IMPORTED_TARGET OpenImageIO)
host_layer(image DEPENDS core LIBS PkgConfig::OIIO)
host_layer(render DEPENDS view)
