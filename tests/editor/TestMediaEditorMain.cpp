// Runs the tests of the Media and Music pages inside one application object, offscreen,
// with settings and data folders of their own. Movies and sound play without a sound
// device; the playback engines start once and serve every test.

#include "EditorTestMain.h"

#include "controls/TMovieView.h"
#include "media/PlaybackSupport.h"

int main(int argc, char** argv)
{
    TEditorTestSetup setup;
    setup.BeforeTests = [] {
        SetPlaybackFlags(ProbePlaybackSupport());
        TMovieView::AudioOutput = TPlaybackEngine::TAudioOutput::Null;
    };
    return RunEditorTests(argc, argv, setup);
}
