// Runs the output command tests inside one application object, offscreen, with a home,
// settings, data and temporary folders of their own.

#include "EditorTestMain.h"

int main(int argc, char** argv)
{
    TEditorTestSetup setup;
    setup.OwnHomeAndTemp = true;
    return RunEditorTests(argc, argv, setup);
}
