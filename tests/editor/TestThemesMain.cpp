// Runs the theme, tip and About tests inside one application object, offscreen, with
// settings and data folders of their own.

#include "EditorTestMain.h"

int main(int argc, char** argv)
{
    TEditorTestSetup setup;
    setup.CLocale = false;
    return RunEditorTests(argc, argv, setup);
}
