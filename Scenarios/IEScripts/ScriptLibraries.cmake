# The tutorial script libraries: each "<name>.iel" is a module built from
# Scenarios/IEScripts/<name>/ with the script library frame (Frame/), against
# the script interface's headers of Code/Source/scenario/ alone, and staged in
# the stage's Scenarios/IEScripts/ (in the scenario folder Data/ has).
#
#   add_script_library(<name> <version> <source>...
#                      [SOURCE_DIR <dir>] [OUTPUT_DIRECTORY <dir>])
#
# <version> is the script interface version the library answers from
# GetSIVersion (kLibraryInterfaceVersion). Relative sources are taken from
# SOURCE_DIR (Scenarios/IEScripts/<name>/ unless given). A library built into
# another OUTPUT_DIRECTORY than the stage's (a test installation's) is not part
# of the stage.
set(SCRIPT_LIBRARY_FRAME_DIR ${CMAKE_CURRENT_LIST_DIR}/Frame)
set(SCRIPT_LIBRARIES_DIR ${CMAKE_CURRENT_LIST_DIR})

# The stage's scenario folder keeps the letter case Data/ gives it: the game
# finds "Scenarios\IEScripts\" in it without regard to case, but prefers a
# folder of the exact case, so a second folder "Scenarios" beside "scenarios"
# would hide every scenario file.
set(SCRIPT_LIBRARY_STAGE_FOLDER Scenarios)
file(GLOB data_entries RELATIVE ${CMAKE_SOURCE_DIR}/Data ${CMAKE_SOURCE_DIR}/Data/*)
foreach(entry ${data_entries})
  string(TOLOWER "${entry}" folded)
  if(folded STREQUAL "scenarios" AND IS_DIRECTORY ${CMAKE_SOURCE_DIR}/Data/${entry})
    set(SCRIPT_LIBRARY_STAGE_FOLDER ${entry})
  endif()
endforeach()

function(add_script_library name version)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SOURCE_DIR;OUTPUT_DIRECTORY" "")
  if(NOT arg_SOURCE_DIR)
    set(arg_SOURCE_DIR ${SCRIPT_LIBRARIES_DIR}/${name})
  endif()
  set(staged OFF)
  if(NOT arg_OUTPUT_DIRECTORY)
    set(arg_OUTPUT_DIRECTORY ${GAME_STAGE_DIR}/${SCRIPT_LIBRARY_STAGE_FOLDER}/IEScripts)
    set(staged ON)
  endif()
  set(sources)
  foreach(src ${arg_UNPARSED_ARGUMENTS})
    if(NOT IS_ABSOLUTE ${src})
      set(src ${arg_SOURCE_DIR}/${src})
    endif()
    list(APPEND sources ${src})
  endforeach()
  add_library(${name} MODULE ${sources} ${SCRIPT_LIBRARY_FRAME_DIR}/ScriptLibraryFrame.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/Code/Source ${SCRIPT_LIBRARY_FRAME_DIR})
  target_compile_definitions(${name} PRIVATE IE_SCRIPT_INTERFACE_VERSION=${version})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".iel"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${arg_OUTPUT_DIRECTORY})
  if(GAME_FUZZ)
    # Its code is not a fuzz target's: no coverage hooks to resolve when loaded.
    target_compile_options(${name} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
  if(staged)
    add_dependencies(stage ${name})
  endif()
endfunction()

# The tutorials.
add_script_library(FieldLesson1 81 FieldLesson1.cpp)
add_script_library(BattleLesson2 78 BattleLesson2.cpp)
add_script_library(BattleLesson3 78 BattleLesson3.cpp)
if(TARGET test_scenario)
  add_dependencies(test_scenario BattleLesson2 BattleLesson3)
endif()
if(TARGET test_scenario)
  add_dependencies(test_scenario FieldLesson1)
endif()
if(TARGET test_startup)
  add_dependencies(test_startup FieldLesson1)
endif()
add_script_library(FieldLesson2 78 FieldLesson2.cpp)
if(TARGET test_scenario)
  add_dependencies(test_scenario FieldLesson2)
endif()

# The recording interface of the tests offers a library the older interface
# order (version 78): its file is compiled alone, never in a unity batch with
# files that see the order of version 81. Its test library is built for that
# order into the test installation.
if(TARGET test_scenario)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/Code/Tests/scenario/RecordingInterface78.cpp
    TARGET_DIRECTORY test_scenario PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  add_script_library(RecorderTestScript 78 RecorderTestScript.cpp
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/Code/Tests/fixtures/RecorderTestScript
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/ietest/Scenarios/IEScripts)
  add_dependencies(test_scenario RecorderTestScript)
endif()
add_script_library(Tutorial 78 Tutorial.cpp)
if(TARGET test_scenario)
  add_dependencies(test_scenario Tutorial)
endif()
