# Included by CMakeLists.txt when QUILLMOOR_PORTABLE is on: the release links
# libpng, zlib, Vorbis, Ogg, SDL2 (the static build of tools/release/
# sdl2_static.sh, found through PKG_CONFIG_PATH), libstdc++ and libgcc
# statically, so the executable needs only glibc's own libraries.

# glibc's libraries stay dynamic: a static glibc cannot dlopen the desktop's
# X11, Wayland or sound libraries that SDL looks for at run time.
set(GLIBC_LIBS m dl pthread rt c)

# An interface target from pkg-config's --static answer, each library but
# glibc's resolved to its .a archive.
function(static_target var prefix)
  set(libs "")
  foreach(lib ${${prefix}_STATIC_LIBRARIES})
    if(lib IN_LIST GLIBC_LIBS)
      list(APPEND libs ${lib})
    else()
      find_library(STATIC_${lib} NAMES lib${lib}.a HINTS ${${prefix}_STATIC_LIBRARY_DIRS} REQUIRED NO_CACHE)
      list(APPEND libs ${STATIC_${lib}})
    endif()
  endforeach()
  add_library(Static::${prefix} INTERFACE IMPORTED)
  target_link_libraries(Static::${prefix} INTERFACE ${libs})
  target_include_directories(Static::${prefix} INTERFACE ${${prefix}_STATIC_INCLUDE_DIRS})
  target_compile_options(Static::${prefix} INTERFACE ${${prefix}_STATIC_CFLAGS_OTHER})
  set(${var} Static::${prefix} PARENT_SCOPE)
endfunction()

static_target(LIB_SDL2 SDL2)
static_target(LIB_PNG PNG)
static_target(LIB_VORBIS VORBIS)
add_link_options(-static-libstdc++ -static-libgcc)
# No path of the machine that built it ends up in the binary.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=quillmoor -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
# Nothing to debug in a release, and no symbol names of the build machine.
# Dropping unused sections also drops static libstdc++'s random_device,
# whose arc4random would raise the glibc needed from 2.35 to 2.36.
add_link_options(-s -Wl,--gc-sections)
