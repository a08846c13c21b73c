# Tests of the output commands, the build windows and the installation wizard (included by
# CMakeLists.txt). The wizard's end-to-end test reads its output with the installer program.
tavolin_test(tavolin_editor_output_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TestOutputMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/OutputFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/TestOutputCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestOutputTargets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestOutputProgress.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestOutputWizard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestOutputLayout.cpp
  LINK tavolin_widgets)
target_include_directories(tavolin_editor_output_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
if(TARGET tavolin-setup)
  add_dependencies(tavolin_editor_output_tests tavolin-setup)
endif()
