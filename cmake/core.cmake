# The show's core as every build of it sees it: the language standard and
# warnings, the source lists, the catalogue of embedded files and how they
# are embedded. Included by the desktop build (CMakeLists.txt), the browser
# build (tools/web) and the fuzz targets (tests/fuzz).
get_filename_component(QUILLMOOR_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release CACHE STRING "" FORCE)
endif()
# No code reads errno after maths, so lrint and nearbyint can be inlined.
add_compile_options(-Wall -Wextra -fno-math-errno)

# Shell, scenes and the platform core (platform/ itself, draw/, sound/); a
# device (platform/device/), the operating system's file (platform/os/), the
# scaler and an entry point are added by each executable that needs them.
file(GLOB QUILLMOOR_PLATFORM_SRC CONFIGURE_DEPENDS ${QUILLMOOR_ROOT}/platform/*.cpp
  ${QUILLMOOR_ROOT}/platform/draw/*.cpp ${QUILLMOOR_ROOT}/platform/sound/*.cpp)
file(GLOB QUILLMOOR_SHOW_SRC CONFIGURE_DEPENDS ${QUILLMOOR_ROOT}/shell/*.cpp ${QUILLMOOR_ROOT}/scenes/*/*.cpp)
list(REMOVE_ITEM QUILLMOOR_SHOW_SRC ${QUILLMOOR_ROOT}/shell/main.cpp)
set(QUILLMOOR_CORE_SRC ${QUILLMOOR_SHOW_SRC} ${QUILLMOOR_PLATFORM_SRC})
set(QUILLMOOR_DEVICE ${QUILLMOOR_ROOT}/platform/device)
set(QUILLMOOR_HEADLESS_SRC ${QUILLMOOR_DEVICE}/headless.cpp)
file(GLOB QUILLMOOR_SDL_SRC CONFIGURE_DEPENDS ${QUILLMOOR_DEVICE}/sdl_*.cpp)
# The desktop's own PulseAudio, PipeWire and ALSA outputs, where there are such
# to have; their libraries are opened at run time, so only headers are needed.
if(WIN32)
  list(APPEND QUILLMOOR_SDL_SRC ${QUILLMOOR_DEVICE}/outputs_none.cpp)
else()
  list(APPEND QUILLMOOR_SDL_SRC ${QUILLMOOR_DEVICE}/pulse_output.cpp ${QUILLMOOR_DEVICE}/pipewire_output.cpp
    ${QUILLMOOR_DEVICE}/alsa_output.cpp)
endif()
set(QUILLMOOR_WEB_SRC ${QUILLMOOR_DEVICE}/web.cpp)
# The sharp 4:3 scaler: the desktop device and the capture's video.
set(QUILLMOOR_SCALER_SRC ${QUILLMOOR_DEVICE}/sharp_scale.cpp)
# What the operating system does for the platform, linked with each device
# (a page has its own, platform/os/web.cpp), and for the capture alone:
# starting other programs (ffmpeg; none under WebAssembly).
if(WIN32)
  set(QUILLMOOR_OS windows)
else()
  set(QUILLMOOR_OS posix)
endif()
set(QUILLMOOR_OS_SRC ${QUILLMOOR_ROOT}/platform/os/${QUILLMOOR_OS}.cpp)
if(EMSCRIPTEN)
  set(QUILLMOOR_CHILD_OS web)
else()
  set(QUILLMOOR_CHILD_OS ${QUILLMOOR_OS})
endif()
set(QUILLMOOR_CHILD_SRC ${QUILLMOOR_ROOT}/tools/capture/child/child_${QUILLMOOR_CHILD_OS}.cpp
  ${QUILLMOOR_ROOT}/tools/capture/child/child_text.cpp)
file(GLOB QUILLMOOR_CAPTURE_SRC CONFIGURE_DEPENDS ${QUILLMOOR_ROOT}/tools/capture/*.cpp)

# ---- the catalogue ------------------------------------------------------------
# The files each asset generator writes, then the embedded table in its order:
# one row per file, and NAME=FILE where a name shares another file's bytes
# (BloodCellFrame7 is BloodCellFrame3, loaded a second time).
set(QUILLMOOR_PICTURE_FILES LoadingPicture SlabsPicture LogoWordA LogoWordB ChromeFontSheet
  FleshTexture NoiseTexture CloudsPicture SkullPicture BatSprite1 BatSprite2 BatSprite3
  BatSprite4 BatSprite5 GhoulPortrait NeonFontSheet BloodDrop BloodPuddle PuddleSplash
  SplashFrame1 SplashFrame2 SplashFrame3 SplashFrame4 FloppyPicture FacesWallpaper
  HeartStrip CreditCodeLabel CreditCodeName CreditGraphicsLabel CreditGraphicsName
  CreditMusicLabel CreditMusicName BloodyHand BiohazardPicture BloodCellsPicture
  BloodCellFrame0 BloodCellFrame1 BloodCellFrame2 BloodCellFrame3 BloodCellFrame4
  BloodCellFrame5 BloodCellFrame6)
list(TRANSFORM QUILLMOOR_PICTURE_FILES APPEND .png)
set(QUILLMOOR_EFFECT_FILES LoadDisk.wav TurnOffTV.ogg Horror.ogg InsertDisk.wav ClavierEntry.wav)
set(QUILLMOOR_MUSIC_FILES Music.ogg)
set(QUILLMOOR_ASSET_FILES ${QUILLMOOR_PICTURE_FILES} ${QUILLMOOR_EFFECT_FILES} ${QUILLMOOR_MUSIC_FILES})
set(QUILLMOOR_EMBEDDED ${QUILLMOOR_ASSET_FILES})
list(FIND QUILLMOOR_EMBEDDED BloodCellFrame3.png at)
math(EXPR at "${at} + 1")
list(INSERT QUILLMOOR_EMBEDDED ${at} BloodCellFrame7.png=BloodCellFrame3.png)

# quillmoor_embed_assets(ASSET_DIR OUT_DIR): writes OUT_DIR/embedded_assets.S
# (one .incbin per file) and OUT_DIR/embedded_table.cpp (the table of names)
# from the catalogue, and sets EMBEDDED_SOURCES to the two. The assembly
# names its read-only section the way the object format does.
function(quillmoor_embed_assets asset_dir out_dir)
  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    set(s_text "    .section .rodata\n")
    set(s_end "    .section .note.GNU-stack,\"\",@progbits\n")
  else()
    set(s_text "    .section .rdata,\"dr\"\n")
    set(s_end "")
  endif()
  set(cpp_decl "// Written by CMake from the catalogue in cmake/core.cmake.\n#include \"shell/assets.h\"\nextern \"C\" {\n")
  set(cpp_rows "")
  set(paths "")
  foreach(row ${QUILLMOOR_EMBEDDED})
    string(REPLACE "=" ";" parts ${row})
    list(GET parts 0 name)
    list(GET parts -1 file)
    list(FIND QUILLMOOR_ASSET_FILES ${file} index)
    if(row STREQUAL file)
      string(APPEND s_text "    .balign 16\n    .global qm_asset_${index}\nqm_asset_${index}:\n    .incbin \"${asset_dir}/${file}\"\n    .global qm_asset_${index}_end\nqm_asset_${index}_end:\n    .byte 0\n")
      string(APPEND cpp_decl "extern const uint8_t qm_asset_${index}[];\nextern const uint8_t qm_asset_${index}_end[];\n")
      list(APPEND paths ${asset_dir}/${file})
    endif()
    string(APPEND cpp_rows "    {\"${name}\", qm_asset_${index}, size_t(qm_asset_${index}_end - qm_asset_${index})},\n")
  endforeach()
  set(out_s ${out_dir}/embedded_assets.S)
  set(out_cpp ${out_dir}/embedded_table.cpp)
  file(WRITE ${out_s}.in "${s_text}${s_end}")
  file(WRITE ${out_cpp}.in "${cpp_decl}}\nextern const EmbeddedFile EmbeddedFiles[];\nextern const int EmbeddedFilesCount;\nconst EmbeddedFile EmbeddedFiles[] = {\n${cpp_rows}};\nconst int EmbeddedFilesCount = int(sizeof EmbeddedFiles / sizeof EmbeddedFiles[0]);\n")
  configure_file(${out_s}.in ${out_s} COPYONLY)
  configure_file(${out_cpp}.in ${out_cpp} COPYONLY)
  set_source_files_properties(${out_s} PROPERTIES OBJECT_DEPENDS "${paths}")
  set(EMBEDDED_SOURCES ${out_s} ${out_cpp} PARENT_SCOPE)
endfunction()

# quillmoor_version_source(OUT_DIR): OUT_DIR/version.cpp from the VERSION
# file, the one place the version is written, and sets VERSION_CPP to it.
# The build date honours SOURCE_DATE_EPOCH, so a release built twice from one
# commit carries the same date.
function(quillmoor_version_source out_dir)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUILLMOOR_ROOT}/VERSION)
  file(STRINGS ${QUILLMOOR_ROOT}/VERSION version LIMIT_COUNT 1)
  string(TIMESTAMP date "%Y-%m-%d" UTC)
  set(out ${out_dir}/version.cpp)
  file(WRITE ${out}.in "// Written by CMake from the VERSION file.\n#include \"shell/version.h\"\nconst char* const QuillmoorVersion = \"${version}\";\nconst char* const QuillmoorBuildDate = \"${date}\";\n")
  configure_file(${out}.in ${out} COPYONLY)
  set(VERSION_CPP ${out} PARENT_SCOPE)
endfunction()
