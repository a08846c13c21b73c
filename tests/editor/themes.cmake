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

# A contact sheet of every look, for looking at them side by side (not a test).
add_executable(tavolin-theme-sheet
  ${CMAKE_CURRENT_LIST_DIR}/ThemeSheetTool.cpp
  ${PROJECT_SOURCE_DIR}/src/editor/TdlgTipOfTheDay.cpp
  ${PROJECT_SOURCE_DIR}/src/editor/TdlgTipOfTheDay.h)
set_target_properties(tavolin-theme-sheet PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
target_link_libraries(tavolin-theme-sheet PRIVATE tavolin_theme tavolin_system Qt6::Widgets)

# The same for the editor itself: its main window, About, tip and a message box in every look.
add_executable(tavolin-theme-sheet-main ${CMAKE_CURRENT_LIST_DIR}/ThemeSheetMainTool.cpp)
set_target_properties(tavolin-theme-sheet-main PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
target_link_libraries(tavolin-theme-sheet-main PRIVATE tavolin_widgets)
target_compile_definitions(tavolin-theme-sheet-main PRIVATE TAVOLIN_APP_DIR="${TAVOLIN_APP_DIR}")
