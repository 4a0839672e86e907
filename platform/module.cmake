# The platform layer is the one place that sees the system libraries.
target_link_libraries(${target} PUBLIC Threads::Threads ZLIB::ZLIB JPEG::JPEG
    PkgConfig::SDL2 PkgConfig::EPOXY PkgConfig::OPENAL PkgConfig::VORBIS PkgConfig::CURL
    PkgConfig::FREETYPE PkgConfig::FONTCONFIG ${CMAKE_DL_LIBS})
target_include_directories(${target} PUBLIC ${GLM_INCLUDE_DIR})
