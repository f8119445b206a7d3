# The maths must give the same bits at every optimisation level: one hash test, built from the maths sources at
# -O0 and at -O2 (the float flags come from the root's compile options). Both must match the pinned hash.
set(MATHS_HASH_SOURCES
  ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/StdMath.cpp
  ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/Vector.cpp
  ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/Matrix.cpp
  ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/QuatRotation.cpp
  ${PROJECT_SOURCE_DIR}/SolvieCommon/Source/Str.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Determinism/MathsHash_test.cpp)
foreach(level O0 O2)
  add_executable(maths_hash_${level} ${MATHS_HASH_SOURCES})
  target_include_directories(maths_hash_${level} PRIVATE ${PROJECT_SOURCE_DIR}/SolvieCommon/Source)
  target_compile_options(maths_hash_${level} PRIVATE -${level})
  target_link_libraries(maths_hash_${level} PRIVATE GTest::gtest GTest::gtest_main)
  add_test(NAME MathsHash.${level} COMMAND maths_hash_${level})
  set_tests_properties(MathsHash.${level} PROPERTIES ENVIRONMENT "${SOLVIE_TEST_ENV}" TIMEOUT 300)
endforeach()
