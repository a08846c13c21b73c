# Tests of the Media and Music pages: their commands, the progress window, drops, the
# preview player and the media open dialog (included by CMakeLists.txt).
tavolin_test(tavolin_media_editor_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TestMediaEditorMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EditorFixture.h
    ${CMAKE_CURRENT_LIST_DIR}/TestMediaCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestMediaPreview.cpp
  LINK tavolin_widgets)
# Channels are played from a small web server on the loopback.
find_package(Qt6 REQUIRED COMPONENTS Network)
target_link_libraries(tavolin_media_editor_tests PRIVATE Qt6::Network)
target_include_directories(tavolin_media_editor_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")
