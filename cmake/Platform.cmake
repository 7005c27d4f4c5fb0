# Libraries of the platform layers under Code/Source/platform. Only those
# layers include their headers; the engine links them privately.
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED)
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)   # stb_image and stb_image_write
find_package(TinyGLTF REQUIRED)                       # glTF 2.0 reader and writer
find_package(Freetype REQUIRED)                       # font rasterising (platform/font)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswscale libswresample libavutil)  # movies
# Sound output (platform/audio); its headers are included as <AL/al.h>.
find_library(OPENAL_LIBRARY openal REQUIRED)
# Sound file decoding (platform/miles): WAV with libsndfile, MP3 with mpg123.
pkg_check_modules(SOUNDFILES REQUIRED IMPORTED_TARGET sndfile libmpg123)
pkg_check_modules(STROPHE REQUIRED IMPORTED_TARGET libstrophe)  # the online service (platform/online)
pkg_check_modules(LIBSECRET IMPORTED_TARGET libsecret-1)  # the remembered password (platform/secret)

function(game_link_platform target)
  target_link_libraries(${target} PRIVATE Threads::Threads ${CMAKE_DL_LIBS} SDL2::SDL2 OpenGL::GL
                        PkgConfig::STB TinyGLTF::TinyGLTF Freetype::Freetype PkgConfig::FFMPEG
                        ${OPENAL_LIBRARY} PkgConfig::SOUNDFILES PkgConfig::STROPHE)
  if(LIBSECRET_FOUND)
    target_link_libraries(${target} PRIVATE PkgConfig::LIBSECRET)
    target_compile_definitions(${target} PRIVATE GAME_HAVE_LIBSECRET=1)
  endif()
endfunction()
