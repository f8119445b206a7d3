# The call trace of the order tests: every CALLTRACE_WRAP in a wrapper file puts a recorder in front of the
# function of that linker name, through the linker's --wrap (tests/support/CallTrace.h).
function(solvie_call_trace target)
  foreach(wrappers ${ARGN})
    file(READ ${wrappers} text)
    string(REGEX MATCHALL "CALLTRACE_WRAP\\([^,]+, *[A-Za-z0-9_]+" uses "${text}")
    foreach(use ${uses})
      string(REGEX REPLACE ".*, *" "" name "${use}")
      target_link_options(${target} PRIVATE "LINKER:--wrap=${name}")
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${wrappers})
  endforeach()
endfunction()

set(ENGINE_CALL_TRACE ${CMAKE_CURRENT_SOURCE_DIR}/support/EngineCallTrace.cpp)
solvie_call_trace(engine_tests ${ENGINE_CALL_TRACE})
if(TARGET game_tests)
  solvie_call_trace(game_tests ${ENGINE_CALL_TRACE} ${CMAKE_CURRENT_SOURCE_DIR}/support/game/GameCallTrace.cpp)
endif()
