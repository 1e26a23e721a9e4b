# The Windows target: velcore.dll for 32-bit hosts.

# The Win32 backend of the operating-system services (avifil32: video files
# and their compression options dialog).
target_link_libraries(vel_deps INTERFACE user32 gdi32 comdlg32 avifil32)

# The host loads velcore.dll and finds every export by its plain name. The
# module-definition file lists exactly the implemented exports (the same scan
# as the export check) under their stdcall symbols, and --kill-at strips the
# @bytes suffix from the names in the export table.
set(VEL_DEF_FILE ${CMAKE_BINARY_DIR}/velcore.def)
include(${PROJECT_SOURCE_DIR}/cmake/ExportList.cmake)
vel_export_list_rule(DEF_OUTPUT ${VEL_DEF_FILE} "Listing the exports of velcore.dll")
target_sources(velcore PRIVATE ${VEL_DEF_FILE})
target_link_options(velcore PRIVATE -Wl,--kill-at)
set_target_properties(velcore PROPERTIES PREFIX "" IMPORT_PREFIX "")
# The linker's own import library would carry the stripped names too; callers
# compiled against velcore.h reference name@bytes, so the import library is
# made again from the same definitions, mapping each decorated symbol to the
# plain exported name.
find_program(VEL_DLLTOOL NAMES ${VEL_MINGW_HOST}-dlltool REQUIRED)
add_custom_command(
  TARGET velcore POST_BUILD
  COMMAND ${VEL_DLLTOOL} --kill-at --def ${VEL_DEF_FILE} --dllname velcore.dll
          --output-lib $<TARGET_LINKER_FILE:velcore>
  VERBATIM)
