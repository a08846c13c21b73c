# Tests of the looks, the tip of the day and the About window (included by CMakeLists.txt).
# The tip and About windows are compiled in directly so these tests do not wait for the rest
# of the editor; the main window's Theme and Help menus are tested against the editor library.
tavolin_test(tavolin_themes_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TestThemesMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestThemesEngine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestThemesTips.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestThemesAbout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestThemesUrlCatcher.h
    ${PROJECT_SOURCE_DIR}/src/editor/TdlgTipOfTheDay.cpp
    ${PROJECT_SOURCE_DIR}/src/editor/TdlgTipOfTheDay.h
    ${PROJECT_SOURCE_DIR}/src/editor/TFormAbout.cpp
    ${PROJECT_SOURCE_DIR}/src/editor/TFormAbout.h
  LINK tavolin_theme tavolin_system Qt6::Widgets)
target_include_directories(tavolin_themes_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests")

tavolin_test(tavolin_themes_menu_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TestThemesMain.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestThemesMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestThemesUrlCatcher.h
  LINK tavolin_widgets)
target_include_directories(tavolin_themes_menu_tests PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_LIST_DIR}")
