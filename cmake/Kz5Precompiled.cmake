# Precompiled headers: the standard headers and the project headers that most sources of the
# game's areas and of the test programs include, parsed once per set instead of once per source
# (docs/CI.md has the figures). Each set holds only headers its targets may include, so no source
# sees a layer above its own. The first target of a set builds its header; the others of the set
# reuse it, as their compile settings are the same. A source that forgets an include of one of
# these headers still compiles with them. The game's set serves only the sanitized pass
# (KZ5_PRECOMPILE): the header CMake makes is a system header, which silences warnings in the
# headers it holds, and GCC inlines differently with it (false -Warray-bounds warnings), so the
# warnings gate builds the engine and the game without, each source proving its own includes. The
# test programs' set serves the first pass too (KZ5_PRECOMPILE_TESTS, on): it takes about 29 % off
# a test source's compile there (GoogleTest and the game's headers are most of what a test source
# parses), at the price that a test source's forgotten include of one of its headers goes unnoticed
# in both passes (docs/CI.md). The engine's and the game's own sources still prove theirs.

# The game's areas: the heavy standard headers, the engine headers they include most and the
# game's own most included (any area may include another's).
set(KZ5_PCH_game
    <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <map> <memory> <string>
    <string_view> <utility> <vector>
    engine/core/object/RuntimeClassManager.h
    engine/core/object/ZeqBase.h
    engine/core/stream/Packet.h
    engine/core/stream/RPC.h
    engine/core/system/ErrorManager.h
    engine/core/system/Log.h
    engine/core/system/ZeqServices.h
    engine/core/text/GameRandom.h
    engine/core/text/UString.h
    engine/media/graphics/Renderable.h
    engine/media/graphics/ZeqGraphics.h
    engine/media/images/Quad.h
    engine/media/images/Texture.h
    engine/net/NetRole.h
    game/level/GameControllerView.h
    game/player/PlayerInfo.h
    game/session/GameController.h
    game/shell/Global.h)
# The test programs: the game's set, GoogleTest and the test support most tests include.
set(KZ5_PCH_tests ${KZ5_PCH_game}
    <gtest/gtest.h>
    support/NetHarness.h
    support/TestSupport.h)

# kz5_precompile(<target> <set>): compiles <target> against the precompiled header of <set>.
function(kz5_precompile target set)
    if(NOT KZ5_PRECOMPILE AND NOT (set STREQUAL "tests" AND KZ5_PRECOMPILE_TESTS))
        return()
    endif()
    # At -O2, GCC 12 inlines the standard strings' copies differently against a precompiled header
    # and then warns of reads and writes past their end that cannot happen (char16_t literals into
    # std::u16string). The test sources compile at -Og by default (KZ5_TEST_OPTIMIZE), where it
    # does not, and keep every warning; only test sources at the build type's level (or a sanitized
    # pass built by GCC) drop these three. The engine and the game compile without the header in
    # the first pass and keep them either way; the sanitized pass checks every test's reads and
    # writes at run time.
    if(set STREQUAL "tests" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND (KZ5_SANITIZE OR NOT KZ5_TEST_OPTIMIZE))
        target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overread -Wno-stringop-overflow)
    endif()
    get_property(owner GLOBAL PROPERTY KZ5_PCH_OWNER_${set})
    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
        set(headers "")
        foreach(header ${KZ5_PCH_${set}})
            if(header MATCHES "^<")
                list(APPEND headers ${header})
            else()
                list(APPEND headers "\"${header}\"")
            endif()
        endforeach()
        target_precompile_headers(${target} PRIVATE ${headers})
        # Clang stamps the headers' times into the precompiled header and refuses it when they
        # differ; in a fresh clone with a warm compiler cache they always do.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
            target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
        endif()
        set_property(GLOBAL PROPERTY KZ5_PCH_OWNER_${set} ${target})
    endif()
endfunction()
