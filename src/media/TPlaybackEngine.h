#pragma once
// The playback engine: movies, sound files and MIDI music played inside the process by
// libmpv. Video frames come out as QImage pictures from mpv's software renderer (no
// OpenGL, no native window), so any widget can paint them and the engine works offscreen.
// MIDI music is rendered to sound with the synthesiser first and then played like a WAV.
//
// Every item is read through the engine's own byte source (a whole file or a byte range
// of a file, such as an item packed into a bigger file); mpv never opens a path or an
// address by itself. Only regular files are opened.
//
// Use from one thread (the one that created the engine, with a running event loop):
// signals and frame callbacks arrive there. Create the engine after the application
// object. One engine plays one item at a time; loading another replaces it.
//
//   TPlaybackEngine engine(TPlaybackEngine::TAudioOutput::Device);
//   engine.SetFrameCallback([&](const QImage& frame) { view.SetPicture(frame); });
//   QObject::connect(&engine, &TPlaybackEngine::Loaded, [&] { engine.Play(); });
//   engine.Load(path);

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class TPlaybackEngine : public QObject {
    Q_OBJECT
public:
    enum class TAudioOutput {
        Device,  // the system's sound output; none found plays silently
        Null,    // no sound device is opened; time still runs as when playing
    };
    enum class TStart { Paused, Playing };

    explicit TPlaybackEngine(TAudioOutput audio = TAudioOutput::Device, QObject* parent = nullptr);
    ~TPlaybackEngine() override;
    TPlaybackEngine(const TPlaybackEngine&) = delete;
    TPlaybackEngine& operator=(const TPlaybackEngine&) = delete;

    // False when libmpv could not be started; every load then fails. StartError says why.
    bool IsReady() const;
    QString StartError() const;

    // Loads a file, replacing the current item. False at once (see LastError) when the
    // engine is not ready or the path is not a readable regular file; otherwise Loaded or
    // Failed follows. Paused items show their first frame.
    bool Load(const QString& path, TStart start = TStart::Paused);
    // Loads the bytes [offset, offset + size) of a file; nameHint is the item's own file
    // name (its extension helps recognise the format). size -1 reads to the end.
    bool LoadRange(const QString& path, qint64 offset, qint64 size, const QString& nameHint,
                   TStart start = TStart::Paused);
    // Plays a web address (a movie channel). Only http and https addresses are taken
    // (others fail at once); one that does not answer within kNetworkTimeout_s fails.
    bool LoadAddress(const QString& address, TStart start = TStart::Paused);
    static constexpr int kNetworkTimeout_s = 10;
    // Unloads the current item; no frame is delivered afterwards.
    void Close();
    QString LastError() const;

    void Play();  // from where it is; at the end, from the beginning
    void Pause();
    void Stop();     // pause and go back to the beginning
    void Restart();  // from the beginning, playing
    // Silences the sound; kept for the items loaded afterwards until changed.
    void SetMuted(bool muted);
    bool Muted() const;

    // True between Loaded and the next Load or Close.
    bool IsLoaded() const;
    bool IsPlaying() const;
    double Position_s() const;  // 0 when nothing is loaded
    double Duration_s() const;  // 0 when unknown
    QSize VideoSize() const;    // display size of the video; empty for sound

    // Size of the frames delivered; an empty size (the default) means the video's own
    // display size. The picture is scaled with its proportions kept, bars in black.
    void SetFrameSize(const QSize& size);
    // Called with each new frame on the engine's thread.
    void SetFrameCallback(std::function<void(const QImage& frame)> callback);
    QImage LastFrame() const;

signals:
    // The item was opened: duration and video size are known.
    void Loaded();
    // Playback reached the end; the last frame stays until Restart, Play or another item.
    void Ended();
    // The item cannot be played (damaged, unknown format, no audio or video); reason is
    // one line.
    void Failed(const QString& reason);

private:
    class TCore;
    std::unique_ptr<TCore> m_core;
};
