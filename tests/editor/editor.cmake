# Tests of the main window, its project commands, the form binding and its two controls
# (included by CMakeLists.txt).
tavolin_test(tavolin_editor_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TestEditorMain.cpp ${CMAKE_CURRENT_LIST_DIR}/EditorTestMain.h
    ${CMAKE_CURRENT_LIST_DIR}/EditorFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/TestEditorWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestEditorCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestEditorBinding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestEditorControls.cpp
  LINK tavolin_widgets)
target_include_directories(tavolin_editor_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
