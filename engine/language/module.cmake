# The text table is generated from engine/language/texts.tsv at build time: the data file and
# its generator are the only sources of the ids, keys and English texts.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(languageTable ${CMAKE_SOURCE_DIR}/engine/language/texts.tsv)
set(languageGenerator ${CMAKE_SOURCE_DIR}/tools/language/generate_language_table.py)
set(languageOut ${CMAKE_BINARY_DIR}/generated/engine/language)
add_custom_command(
    OUTPUT ${languageOut}/LanguageStringId.h ${languageOut}/LanguageTexts.cpp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${languageOut}
    COMMAND Python3::Interpreter ${languageGenerator} ${languageTable}
            ${languageOut}/LanguageStringId.h ${languageOut}/LanguageTexts.cpp
    DEPENDS ${languageTable} ${languageGenerator}
    COMMENT "Generating the text table from texts.tsv"
    VERBATIM)
target_sources(${target} PRIVATE ${languageOut}/LanguageStringId.h ${languageOut}/LanguageTexts.cpp)

# Layers above the language include its generated header, so it must
# exist before any engine source compiles, whatever order the build picks.
add_custom_target(kz5_language_table DEPENDS ${languageOut}/LanguageStringId.h ${languageOut}/LanguageTexts.cpp)
add_dependencies(${target} kz5_language_table)
add_dependencies(kz5_engine_core kz5_language_table)
