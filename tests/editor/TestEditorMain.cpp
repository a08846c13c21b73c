// Runs the editor window tests inside one application object, offscreen, with settings and
// data folders of their own.

#include "EditorTestMain.h"

int main(int argc, char** argv)
{
    return RunEditorTests(argc, argv);
}
