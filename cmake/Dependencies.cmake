# Third-party libraries the engine links (all from the distribution's packages,
# installed by scripts/install-deps.sh).
add_library(vel_deps INTERFACE)
find_package(ZLIB REQUIRED)
target_link_libraries(vel_deps INTERFACE ZLIB::ZLIB)

# Image file codecs of the imaging library.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(TIFF REQUIRED)
find_package(GIF REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(IMAGEQUANT REQUIRED IMPORTED_TARGET imagequant)
# The quantiser runs OpenMP regions; the engine keeps them to the calling
# thread, which needs the runtime's interface.
find_package(OpenMP REQUIRED COMPONENTS CXX)
target_link_libraries(vel_deps INTERFACE PNG::PNG JPEG::JPEG TIFF::TIFF GIF::GIF PkgConfig::IMAGEQUANT
                                         OpenMP::OpenMP_CXX)

# The X11 clipboard selection and screen capture of the POSIX backend.
if(NOT WIN32)
  find_package(X11 REQUIRED)
  find_package(Threads REQUIRED)
  target_link_libraries(vel_deps INTERFACE X11::X11 Threads::Threads ${CMAKE_DL_LIBS})
  # Scanning.
  pkg_check_modules(SANE REQUIRED IMPORTED_TARGET sane-backends)
  target_link_libraries(vel_deps INTERFACE PkgConfig::SANE)
endif()

# PDF documents, on every target. The Windows build links libharu statically,
# so the target names the libraries it needs, for the linker to take after it.
find_path(HPDF_INCLUDE_DIR hpdf.h)
find_library(HPDF_LIBRARY NAMES hpdf libhpdf)
if(NOT HPDF_INCLUDE_DIR OR NOT HPDF_LIBRARY)
  message(FATAL_ERROR "libharu not found: run scripts/install-deps.sh (libhpdf-dev), "
                      "or scripts/windows/build-deps.sh for the Windows build")
endif()
add_library(vel_hpdf UNKNOWN IMPORTED)
set_target_properties(vel_hpdf PROPERTIES IMPORTED_LOCATION ${HPDF_LIBRARY} INTERFACE_INCLUDE_DIRECTORIES
                                          ${HPDF_INCLUDE_DIR} INTERFACE_LINK_LIBRARIES "PNG::PNG;ZLIB::ZLIB")
target_link_libraries(vel_deps INTERFACE vel_hpdf)

# Text: FreeType rasterises every glyph on both targets; on POSIX fontconfig
# finds the installed faces (Windows asks GDI for them instead).
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(vel_deps INTERFACE PkgConfig::FREETYPE)
if(NOT WIN32)
  pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
  target_link_libraries(vel_deps INTERFACE PkgConfig::FONTCONFIG)
endif()
# The free sans face built into the engine as the fallback when a requested
# face is missing (fonts-dejavu-core), the same file for every target.
find_file(VEL_FALLBACK_FONT DejaVuSans.ttf PATHS /usr/share/fonts/truetype/dejavu NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/platform/text/fallback_font.cpp PROPERTIES
  COMPILE_DEFINITIONS "VEL_FALLBACK_FONT=\"${VEL_FALLBACK_FONT}\"" OBJECT_DEPENDS "${VEL_FALLBACK_FONT}")

# The interpreter of filter scripts: Lua 5.1, or LuaJIT (the same interface)
# for native builds that want faster scripts.
option(VEL_LUAJIT "Run filter scripts on LuaJIT instead of Lua 5.1" OFF)
if(VEL_LUAJIT)
  pkg_check_modules(LUA REQUIRED IMPORTED_TARGET luajit)
else()
  pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1)
endif()
target_link_libraries(vel_deps INTERFACE PkgConfig::LUA)
