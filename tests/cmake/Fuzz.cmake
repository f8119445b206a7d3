# libFuzzer targets for the data-file decoders and parsers and the game's own files (SOLVIE_FUZZ=ON, clang only):
# fuzz/*_fuzz.cpp, each linked with those modules built with fuzzer coverage, AddressSanitizer and UBSan.
# scripts/fuzz.sh builds and runs them.
if(SOLVIE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SOLVIE_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  set(FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  set(FUZZ_ENGINE_SOURCES
    ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/Animation.cpp
    ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/Assert.cpp
    ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/BytePair.cpp
    ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/FileSys.cpp
    ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/Heap.cpp
    ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/ImageFixup.cpp
    ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/Matrix.cpp
    ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/QuatRotation.cpp
    ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/StdMath.cpp
    ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/Str.cpp
    ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/Translation.cpp
    ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/TyndoIni.cpp
    ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/Vector.cpp
    ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/VNAnimScript.cpp
    ${PROJECT_SOURCE_DIR}/SolvieCommon/PC/File.cpp
    ${PROJECT_SOURCE_DIR}/SolvieCommon/PC/Image.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/DebugOptionsFallback.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/DisplaySettingsFallback.cpp)
  add_library(solvie_fuzz_data STATIC ${FUZZ_ENGINE_SOURCES})
  target_compile_options(solvie_fuzz_data PRIVATE -fsanitize=fuzzer-no-link ${FUZZ_SANITIZERS})
  target_include_directories(solvie_fuzz_data PUBLIC
    ${PROJECT_SOURCE_DIR}/SolvieCommon/Source ${PROJECT_SOURCE_DIR}/SolvieCommon/PC
    ${PROJECT_SOURCE_DIR}/SolvieCommon/include)
  target_link_libraries(solvie_fuzz_data PUBLIC solvie_platform)
  # The game's own files: configuration and levels, profiles ("Game.dat"), replays and the level path files.
  add_library(solvie_fuzz_game STATIC
    ${PROJECT_SOURCE_DIR}/Source/GameData.cpp
    ${PROJECT_SOURCE_DIR}/Source/PathFile.cpp
    ${PROJECT_SOURCE_DIR}/Source/PlayerData.cpp
    ${PROJECT_SOURCE_DIR}/Source/Replay.cpp
    ${PROJECT_SOURCE_DIR}/Source/SkatingPath.cpp
    ${PROJECT_SOURCE_DIR}/Source/Spline.cpp)
  target_compile_options(solvie_fuzz_game PRIVATE -fsanitize=fuzzer-no-link ${FUZZ_SANITIZERS})
  target_include_directories(solvie_fuzz_game PUBLIC ${PROJECT_SOURCE_DIR}/Source)
  target_link_libraries(solvie_fuzz_game PUBLIC solvie_fuzz_data)

  file(GLOB FUZZ_TARGET_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  set(FUZZ_TARGETS "")
  foreach(source ${FUZZ_TARGET_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${FUZZ_SANITIZERS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer ${FUZZ_SANITIZERS})
    target_link_libraries(${name} PRIVATE solvie_fuzz_game solvie_fuzz_data)
    list(APPEND FUZZ_TARGETS ${name})
  endforeach()

  add_executable(MakeFuzzSeeds ${PROJECT_SOURCE_DIR}/fuzz/MakeFuzzSeeds.cpp)
  target_link_libraries(MakeFuzzSeeds PRIVATE solvie_fixtures solvie_engine)
  add_custom_target(fuzzers DEPENDS ${FUZZ_TARGETS} MakeFuzzSeeds)
endif()
