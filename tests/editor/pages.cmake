# Tests of the Option and Settings pages and their controls (included by CMakeLists.txt).
tavolin_test(tavolin_pages_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TestPagesMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestPagesControls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestPagesOption.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestPagesSettings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestPagesLayout.cpp
  LINK tavolin_widgets)
