# Third-party libraries the engine links (all from the distribution's packages,
# installed by scripts/install-deps.sh).
add_library(vel_deps INTERFACE)
find_package(ZLIB REQUIRED)
target_link_libraries(vel_deps INTERFACE ZLIB::ZLIB)
